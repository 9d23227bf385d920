#pragma once

#include "PartyStore.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui { class TKeHuF; }

class AppContext;
class DataTableModel;

// The customer list with its search panel: adds, edits, shows, deletes and prints
// customers and opens their points exchange; opened as a chooser it also returns the
// chosen customer.
class TKeHuF : public QDialog
{
    Q_OBJECT
public:
    explicit TKeHuF(AppContext &app, QWidget *owner = nullptr);
    ~TKeHuF() override;

    // Shows 选择 under the opener's caption. Adding, editing, deleting and the points
    // exchange then need the right of the menu command that opens the list.
    void setChooser(const QString &caption);
    std::optional<int> chosenId() const { return m_chosen; }

    // Lists the customers the last 查询 asked for; adding, editing and deleting keep it.
    void LoadList();

private:
    void btnChooseClick();
    void btnAddClick();
    void btnEditClick();
    void btnViewClick();
    void btnDelClick();
    void RzToolButton2Click();
    void btnSearchClick();
    void btnokClick();
    void RzToolButton1Click();
    void cellDblClick();
    void openEditor(int mode, int id, const QString &caption);
    void enableCommands();
    std::optional<int> currentId() const;
    QString currentText(const QString &field) const;
    void selectId(int id);

    AppContext &m_app;
    std::unique_ptr<Ui::TKeHuF> m_ui;
    DataTableModel *m_model;
    bool m_maintenanceAllowed = true;
    std::optional<int> m_chosen;
    CustomerSearch m_search;
};
