#pragma once

#include "Choosers.h"
#include "DocumentLines.h"
#include "SalesStore.h"
#include "WindowRequest.h"

#include <QDialog>
#include <QVariant>

#include <memory>

class AppContext;
class DataGrid;
class DocumentLinesModel;

namespace Ui {
class TXsdEditF;
}
namespace DocumentEditing { class NumberRefusals; }

// The sales document editor: one document's header and its profile and hardware
// lines, held in memory and written by 保存 in one transaction. Opened in add mode
// with a prepared header (preset xsbh, zxzt, jszt, xsrq, fhr, bzshl, zzl), or in
// edit or view mode on a document id.
class TXsdEditF : public QDialog
{
    Q_OBJECT
public:
    TXsdEditF(AppContext &app, const WindowRequest &request, QWidget *owner = nullptr);
    ~TXsdEditF() override;

    int EditMode() const { return m_editMode; }
    int DocID() const { return m_header.id; }
    const DocumentLines &lines() const { return m_lines; }
    const SalesHeader &header() const { return m_header; }
    // Opens nothing when the document could not be read (deleted on another
    // workstation); the reason has been shown already.
    int exec() override;

    // The price a new line of the product starts with, for the customer the save
    // would book the document on.
    double GetDefaultPrice(int productId) const;
    bool HasWarehouse() const;

public slots:
    void AddChosenProfile(const ProductRow &product);
    void AddChosenHardware(const ProductRow &product);
    void AddStockProfile(int kcInfoId);
    void AddStockHardware(int kcInfoId);
    void SetWarehouse(int id);
    void SetCustomer(int id);
    void ShowTotal();
    // Closing with unsaved changes asks first.
    void reject() override;

private:
    void setUpGrids();
    void LoadLines();
    void btnCkClick();
    void btnGysClick();
    void btnAddClick();
    void RzToolButton1Click();
    void RzToolButton3Click();
    void RzToolButton4Click();
    void btnDelClick();
    void RzToolButton2Click();
    void cmbCJChange();
    void cmbXLChange();
    void profileEdited(int row, int column);
    void hardwareEdited(int row, int column);
    void profileCodeEntered(int row);
    void hardwareCodeEntered(int row);
    void edtZZLChange();
    void btnSaveClick();
    void CalcProfileLine(int row);
    void CalcHardwareLine(int row);
    bool profileEnter(const QModelIndex &current);
    // What a save would write, to tell unsaved changes.
    QVariantList savedState() const;
    void profileFocusChanged();
    void hardwareFocusChanged();
    double stockQuantity(int productId, std::optional<double> length) const;
    // The customer the document belongs to: the chosen one while its name is still
    // shown, else the first customer of the typed name; -1 when no customer has it.
    int customerId() const;
    void finishEditing();
    void focusLine(DataGrid *grid, int row, const QString &column);
    QString focusedColumn(DataGrid *grid) const;
    double actualTotal() const;

    AppContext &m_app;
    std::unique_ptr<Ui::TXsdEditF> m_ui;
    int m_editMode = 1;
    bool m_unreadable = false;
    SalesHeader m_header;
    DocumentLines m_lines;
    DocumentLinesModel *m_profileModel = nullptr;
    DocumentLinesModel *m_hardwareModel = nullptr;
    DocumentEditing::NumberRefusals *m_refusals = nullptr;
    QVariantList m_savedState;
    // The customer picked in the chooser (or stored on the document) and its name.
    int m_chosenCustomerId = 0;
    QString m_chosenCustomerName;
};
