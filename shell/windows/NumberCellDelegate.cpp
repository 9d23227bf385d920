/*
 * Edits numeric grid cells through a plain line edit. setEditorData shows the value as formatted
 * by shown and records that text on the editor. setModelData writes only when the text differs
 * from it, storing the parsed number or queuing a refusal.
 */
#include "NumberCellDelegate.h"

#include "Messages.h"
#include "Money.h"
#include "NumberInput.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// What the editor showed when it opened; text still equal to it was not typed.
constexpr char shownProperty[] = "shownText";

} // namespace

NumberCellDelegate::NumberCellDelegate(Messages &messages, int decimals, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_messages(messages)
    , m_decimals(decimals)
{
}

QWidget *NumberCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    return edit;
}

QString NumberCellDelegate::shown(const QVariant &value) const
{
    const NumberInput::Reading r = NumberInput::read(value);
    if (!r.isNumber())
        return value.isNull() ? QString() : value.toString();
    // Negative decimals give up to 15 significant digits, so 0.1 shows as 0.1.
    if (m_decimals < 0)
        return QString::number(r.value, 'g', 15);
    QString text = QString::number(Money::round(r.value, m_decimals), 'f', m_decimals);
    // Trailing zeros are removed only after a point: with 2 decimals, 3.10 shows as 3.1 and 5.00
    // as 5, while 100 with no decimals stays 100.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A negative value that rounds to zero prints as -0 once its zeros are chopped.
    return text == u"-0"_s ? u"0"_s : text;
}

void NumberCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = static_cast<QLineEdit *>(editor);
    const QString text = shown(index.data(Qt::EditRole));
    edit->setText(text);
    edit->setProperty(shownProperty, text);
    edit->selectAll();
}

void NumberCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = static_cast<QLineEdit *>(editor);
    // Untouched text writes nothing, so a stored value with more digits than are shown is not
    // rounded just by opening the cell.
    if (edit->text() == edit->property(shownProperty).toString())
        return;
    const NumberInput::Reading r = NumberInput::read(edit->text());
    if (r.isNumber()) {
        model->setData(index, m_decimals < 0 ? r.value : Money::round(r.value, m_decimals));
        return;
    }
    // Names the cell by its 1-based row number and its column header.
    const QString field = u"第%1行%2"_s.arg(index.row() + 1).arg(model->headerData(index.column(), Qt::Horizontal).toString());
    const QString refusal = NumberInput::refusal(field, edit->text(), r.kind);
    // Said once, however often the editor is committed.
    edit->setProperty(shownProperty, edit->text());
    // Shown once the editor has closed: a message box taking the focus from an open
    // editor would commit it again.
    QMetaObject::invokeMethod(
        const_cast<NumberCellDelegate *>(this), [this, refusal]() { m_messages.warn(refusal); },
        Qt::QueuedConnection);
}
