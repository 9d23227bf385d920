/*
 * Keeps two dynamic properties on a QLineEdit, the value it last showed and the text it showed, so
 * unchanged can give back the exact stored value while the text is untouched.
 */
#include "NumberEdit.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *shownValue = "pldrShownValue";
constexpr const char *shownText = "pldrShownText";

} // namespace

namespace NumberEdit {

void show(QLineEdit *edit, const QVariant &value)
{
    const QString text = value.isNull() || !value.isValid() ? QString() : QString::number(value.toDouble(), 'g', 15);
    edit->setText(text);
    // An invalid value is kept as a null double.
    edit->setProperty(shownValue, value.isValid() ? value : QVariant(QMetaType(QMetaType::Double)));
    edit->setProperty(shownText, text);
}

std::optional<QVariant> unchanged(const QLineEdit *edit)
{
    const QVariant text = edit->property(shownText);
    if (!text.isValid() || edit->text() != text.toString())
        return std::nullopt;
    return edit->property(shownValue);
}

} // namespace NumberEdit
