#pragma once

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui { class TGysF; }

class AppContext;
class DataTableModel;

// The supplier list: adds, edits, deletes and prints suppliers; opened as a chooser
// it also returns the chosen supplier.
class TGysF : public QDialog
{
    Q_OBJECT
public:
    explicit TGysF(AppContext &app, QWidget *owner = nullptr);
    ~TGysF() override;

    // Shows 选择 under the opener's caption. Adding, editing and deleting then need
    // the right of the menu command that opens the list for maintenance.
    void setChooser(const QString &caption);
    // The AutoID chosen with 选择.
    std::optional<int> chosenId() const { return m_chosen; }

    void LoadList();

private:
    void btnChooseClick();
    void btnAddClick();
    void RzToolButton1Click();
    void RzToolButton3Click();
    void RzToolButton2Click();
    void grd1DblClick();
    std::optional<int> currentId() const;
    QString currentText(const QString &field) const;
    void selectId(int id);

    AppContext &m_app;
    std::unique_ptr<Ui::TGysF> m_ui;
    DataTableModel *m_model;
    std::optional<int> m_chosen;
};
