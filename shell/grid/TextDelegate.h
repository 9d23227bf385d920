#pragma once

#include <QStyledItemDelegate>

// Edits a text cell that is stored, taking no more characters than its column holds.
class TextDelegate : public QStyledItemDelegate
{
public:
    TextDelegate(int maxLength, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_maxLength;
};
