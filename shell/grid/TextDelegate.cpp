/*
 * Lets the base delegate build its usual editor and caps the length only when that editor is a
 * QLineEdit; other editors stay unchanged.
 */
#include "TextDelegate.h"

#include <QLineEdit>

TextDelegate::TextDelegate(int maxLength, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_maxLength(maxLength)
{
}

QWidget *TextDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setMaxLength(m_maxLength);
    return editor;
}
