#pragma once

#include "Choosers.h"
#include "DocumentLines.h"
#include "PurchaseStore.h"
#include "WindowRequest.h"

#include <QDialog>
#include <QVariant>

class AppContext;
class DataGrid;
class DocumentLinesModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace DocumentEditing { class NumberRefusals; }

// The purchase document editor: one document's header and its profile and hardware
// lines, held in memory and written by 保存 in one transaction. Opened in add mode
// with a prepared header, or in edit or view mode on a document id.
class TRkdEditF : public QDialog
{
    Q_OBJECT
public:
    TRkdEditF(AppContext &app, const WindowRequest &request, QWidget *owner = nullptr);
    ~TRkdEditF() override;

    int EditMode() const { return m_editMode; }
    int DocID() const { return m_header.id; }
    const DocumentLines &lines() const { return m_lines; }
    const PurchaseHeader &header() const { return m_header; }
    // Opens nothing when the document could not be read (deleted on another
    // workstation); the reason has been shown already.
    int exec() override;

public slots:
    void AddChosenProfile(const ProductRow &product);
    void AddChosenHardware(const ProductRow &product);
    void SetWarehouse(int id);
    void SetSupplier(int id);
    void ShowTotal();
    // Closing with unsaved changes asks first.
    void reject() override;

private:
    void buildForm();
    DataGrid *buildGrid(const QString &name, DocumentLinesModel *model);
    void LoadLines();
    void btnCkClick();
    void btnGysClick();
    void btnAddClick();
    void RzToolButton1Click();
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
    bool gridEnter(DataGrid *grid, const QModelIndex &current);
    // What a save would write, to tell unsaved changes.
    QVariantList savedState() const;
    void finishEditing();
    void focusLine(DataGrid *grid, int row, const QString &column);
    double actualTotal() const;
    void appendEntryLines();

    AppContext &m_app;
    int m_editMode = 1;
    bool m_unreadable = false;
    PurchaseHeader m_header;
    DocumentLines m_lines;
    DocumentLinesModel *m_profileModel = nullptr;
    DocumentLinesModel *m_hardwareModel = nullptr;
    bool m_calculating = false;
    DocumentEditing::NumberRefusals *m_refusals = nullptr;
    QVariantList m_savedState;

    QWidget *RzPanel1 = nullptr;
    QLineEdit *EditRkbh = nullptr;
    QLineEdit *EditCzr = nullptr;
    QLineEdit *EditZxzt = nullptr;
    QDateEdit *EditRksj = nullptr;
    QLineEdit *EditCk = nullptr;
    QToolButton *btnCk = nullptr;
    QLineEdit *EditGys = nullptr;
    QToolButton *btnGys = nullptr;
    QLineEdit *edtEditYf = nullptr;
    QLineEdit *edtZZL = nullptr;
    QCheckBox *RzDBCheckBox1 = nullptr;
    QComboBox *cmbCJ = nullptr;
    QComboBox *cmbXL = nullptr;
    QComboBox *cmbXC = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;
    QLabel *labZJE = nullptr;
    QTabWidget *RzPageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *RzToolbar1 = nullptr;
    QWidget *RzToolbar2 = nullptr;
    QToolButton *btnAdd = nullptr;
    QToolButton *btnDel = nullptr;
    QToolButton *RzToolButton1 = nullptr;
    QToolButton *RzToolButton2 = nullptr;
    DataGrid *cxTreeList1 = nullptr;
    DataGrid *cxTreeList2 = nullptr;
};
