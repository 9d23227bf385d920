#pragma once

#include <QStyledItemDelegate>

#include <optional>

class Messages;

// Edits a number cell as text. The cell's value is shown with at most the column's
// decimals; what a person types is read by NumberInput and rounded to them. Leaving
// the cell without typing writes nothing, so a value with more decimals than the
// editor shows is never rounded by looking at it. Text that is not a number writes
// nothing either: refused() says why, naming the column by its caption.
class NumberDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // decimals < 0 takes numbers as typed and shows up to 15 significant digits.
    explicit NumberDelegate(int decimals, QObject *parent = nullptr);

    int decimals() const { return m_decimals; }
    // What an emptied cell writes; nothing refuses it. 0 unless set.
    void setBlankValue(std::optional<double> value) { m_blank = value; }
    // Refusals name the row too ("第2行数量"), for grids whose rows have no other name.
    void setNamesRows(bool on) { m_namesRows = on; }
    // Shows each refusal through messages once the edit has ended: a box shown while
    // the cell commits would take the focus from it and commit it again.
    void showRefusals(Messages &messages);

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
    std::optional<double> m_blank = 0.0;
    bool m_namesRows = false;
};
