#pragma once

#include <QStyledItemDelegate>

// Edits a number cell as text with a fixed number of decimals. The cell's value is
// shown with at most that many; what a person types is read by NumberInput and
// rounded to them. Leaving the cell without typing writes nothing, so a value with
// more decimals than the editor shows is never rounded by looking at it. Text that
// is not a number writes nothing either: refused() says why, naming the column by
// its caption.
class NumberDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit NumberDelegate(int decimals, QObject *parent = nullptr);

    int decimals() const { return m_decimals; }
    // The text the editor starts with for a value.
    QString editText(const QVariant &value) const;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

signals:
    // Emitted while the edit is being committed; show it once the edit has ended.
    void refused(const QString &message);

private:
    int m_decimals;
};
