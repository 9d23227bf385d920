/*
 * Edits number cells through a frameless, right-aligned QLineEdit. setEditorData fills it with
 * editText's rendering of the cell's edit-role value and stores that text on the editor, and
 * setModelData compares against it to tell typing from looking. Typed text is read by NumberInput;
 * a refusal is emitted as refused, which showRefusals hands to Messages.
 */
#include "NumberDelegate.h"

#include "DisplayFormat.h"
#include "Messages.h"
#include "Money.h"
#include "NumberInput.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// The text the editor was given, to tell a typed value from one only looked at.
constexpr const char *shownText = "pldrShownText";

} // namespace

NumberDelegate::NumberDelegate(int decimals, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_decimals(decimals)
{
}

void NumberDelegate::showRefusals(Messages &messages)
{
    // Queued, so the warning appears after setModelData has returned; messages is captured by
    // reference and must outlive this connection.
    connect(this, &NumberDelegate::refused, this, [&messages](const QString &message) { messages.warn(message); },
            Qt::QueuedConnection);
}

QString NumberDelegate::editText(const QVariant &value) const
{
    double number = 0;
    if (!DisplayFormat::toNumber(value, &number))
        return {};
    // Negative decimals: up to 15 significant digits, with no rounding to a column.
    if (m_decimals < 0)
        return QString::number(number, 'g', 15);
    // Two decimals give the pattern "0.##" and zero decimals give "0".
    const QString pattern = m_decimals > 0 ? u"0."_s + QString(m_decimals, u'#') : u"0"_s;
    return DisplayFormat::number(number, pattern);
}

QWidget *NumberDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

void NumberDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = static_cast<QLineEdit *>(editor);
    const QString text = editText(index.data(Qt::EditRole));
    edit->setText(text);
    edit->setProperty(shownText, text);
}

void NumberDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = static_cast<QLineEdit *>(editor);
    // The check compares text, so retyping exactly what was shown also writes nothing.
    if (edit->text() == edit->property(shownText).toString())
        return;
    QString refusal;
    QString field = model->headerData(index.column(), Qt::Horizontal).toString();
    if (m_namesRows)
        field = u"第%1行%2"_s.arg(index.row() + 1).arg(field);
    const std::optional<double> value = NumberInput::field(edit->text(), field, &refusal, m_blank);
    if (!value) {
        // Said once, however often the editor is committed before it closes.
        edit->setProperty(shownText, edit->text());
        // setModelData is const but emitting a signal is not, hence the const_cast.
        emit const_cast<NumberDelegate *>(this)->refused(refusal);
        return;
    }
    // Rounded to the column's decimals only when decimals is not negative.
    model->setData(index, m_decimals < 0 ? *value : Money::round(*value, m_decimals));
}
