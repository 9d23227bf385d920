#pragma once

#include "ListEditStore.h"
#include "PickLists.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace Ui { class TListEditF; }

class AppContext;
class Db;
class QStandardItemModel;

// What makes one list editor of the family: its table and text columns, captions,
// the menu right, the message after saving and the cached pick list it refills.
struct ListEditConfig
{
    QString table;
    // What one row is, to name it in messages.
    QString noun;
    QStringList columns;
    QStringList labels;
    QString caption;
    QString right;
    QString savedMessage;
    void (PickLists::*refill)(const Db &) = nullptr;
    // The warehouse editor, which doubles as the warehouse chooser.
    bool warehouse = false;
    bool resizable = false;

    static ListEditConfig units();        // TDwEditF
    static ListEditConfig colours();      // TColorEditF
    static ListEditConfig packagings();   // TBzfsEditF
    static ListEditConfig processings();  // TBzfsF
    static ListEditConfig warehouses();   // TCkEditF
    static ListEditConfig staff();        // TYgEditF
};

// The list editor of the small master tables: the table is copied into an editable
// list, rows are added, typed into and removed there, and 保存 writes them all and
// deletes the removed ones in one transaction.
class TListEditF : public QDialog
{
    Q_OBJECT
public:
    TListEditF(AppContext &app, ListEditConfig config, QWidget *owner = nullptr);
    ~TListEditF() override;

    // The warehouse chooser: shows 选择 and the filter under the opener's caption;
    // saving then needs the right of the maintenance command.
    void setChooser(const QString &caption);
    std::optional<int> chosenId() const { return m_chosen; }

    // Rebuilds the list from the table, dropping every unsaved change.
    void LoadList(const QString &filter = {});
    QList<int> DeletedIDs() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnSaveClick();
    void btnAddClick();
    void btnDelClick();
    void btnChooseClick();
    void edtFilterChange();
    void finishEditing();
    ListEditRow listedRow(int row) const;

    AppContext &m_app;
    ListEditConfig m_config;
    std::unique_ptr<Ui::TListEditF> m_ui;
    QStandardItemModel *m_model;
    // The stored rows removed since the list was loaded, as they were listed.
    QList<ListEditRow> m_deleted;
    // The stored rows' values as the list read or last saved them, by id: a save
    // writes what was changed since.
    QHash<int, QStringList> m_loaded;
    std::optional<int> m_chosen;
};
