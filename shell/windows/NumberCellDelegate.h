#pragma once

#include <QStyledItemDelegate>

class Messages;

// Edits a number cell of a grid as text, read the one way typed numbers are read.
// The editor shows the value with the column's decimals, and a cell whose text is
// left as shown keeps the value it had, so opening a cell never changes it. Text that
// is not a number leaves the cell as it was and is refused with a message naming the
// row and the column.
class NumberCellDelegate : public QStyledItemDelegate
{
public:
    // decimals < 0 takes numbers as typed and shows up to 15 significant digits.
    NumberCellDelegate(Messages &messages, int decimals, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QString shown(const QVariant &value) const;

    Messages &m_messages;
    int m_decimals;
};
