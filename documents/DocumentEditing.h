#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>

class DataGrid;
class DocumentLinesModel;
class Messages;
class NumberDelegate;
class QAbstractItemView;
class QWidget;

// What the purchase, sales and transfer editors share in how a person edits a
// document: the cells that take input, the refusals of typed numbers, the view mode
// and the question before unsaved changes are dropped.
namespace DocumentEditing {

// Tells a person what a number cell refused once the edit has ended (a box shown
// while the cell commits would take the focus from it), and keeps a save started
// meanwhile from writing the value the cell still holds.
class NumberRefusals : public QObject
{
    Q_OBJECT
public:
    NumberRefusals(Messages &messages, QObject *parent);

    void watch(const NumberDelegate *delegate);
    // A refusal that has not been shown yet.
    bool pending() const { return !m_waiting.isEmpty(); }

private:
    void refused(const QString &message);
    void showWaiting();

    Messages &m_messages;
    QStringList m_waiting;
};

// Makes the columns of the grid that take input editable; number columns edit
// through a NumberDelegate with the column's decimals, the remark within its limit.
void editableColumns(DataGrid &grid, const DocumentLinesModel &model, NumberRefusals &refusals);

// The view mode: the header's fields read-only, its choosers and boxes disabled,
// the grids without editors.
void showReadOnly(QWidget &header, const QList<QAbstractItemView *> &grids);

// Whether the editor may close now. With unsaved changes it asks 保存 / 不保存 / 取消:
// 保存 runs save, which closes the editor itself once the document is saved.
bool mayClose(Messages &messages, const QString &document, bool modified, const std::function<void()> &save);

// A number field of the header as it counts for unsaved changes: "20" and "20.00"
// are the same, text that is not a number is itself.
QVariant numberState(const QString &text);

} // namespace DocumentEditing
