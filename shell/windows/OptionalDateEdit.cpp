#include "OptionalDateEdit.h"

#include <QKeyEvent>

using namespace Qt::StringLiterals;

OptionalDateEdit::OptionalDateEdit(QWidget *parent)
    : QDateEdit(parent)
{
    // The minimum stands for "no date" and shows as the blank special value.
    setMinimumDate(QDate(1900, 1, 1));
    setSpecialValueText(u" "_s);
    setDisplayFormat(u"yyyy-MM-dd"_s);
    setCalendarPopup(true);
    setOptionalDate({});
}

QDate OptionalDateEdit::optionalDate() const
{
    return isEmpty() ? QDate() : date();
}

std::optional<QDate> OptionalDateEdit::value() const
{
    if (isEmpty())
        return std::nullopt;
    return date();
}

void OptionalDateEdit::setOptionalDate(const QDate &value)
{
    setDate(value.isValid() && value > minimumDate() ? value : minimumDate());
}

void OptionalDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete || (event->key() == Qt::Key_Backspace && isEmpty())) {
        setOptionalDate({});
        return;
    }
    // The blank has no sections to type into: the digits start on today's year.
    if (isEmpty() && !event->text().trimmed().isEmpty()) {
        setDate(QDate::currentDate());
        setSelectedSection(QDateTimeEdit::YearSection);
    }
    QDateEdit::keyPressEvent(event);
}

void OptionalDateEdit::mousePressEvent(QMouseEvent *event)
{
    if (isEmpty())
        setDate(QDate::currentDate());
    QDateEdit::mousePressEvent(event);
}
