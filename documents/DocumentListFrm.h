#pragma once

#include "DocumentList.h"
#include "WindowRegistry.h"

#include <QWidget>

class AppContext;
class DataGrid;
class DataTableModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

// The list window of one kind of document (purchase, sales, transfer): the filter
// panel, the list, and the commands that add, edit, view, delete, execute and print
// the focused document. TRkdF, TXsdF and TDbdF are its three configurations.
class DocumentListFrm : public QWidget
{
    Q_OBJECT
public:
    DocumentListFrm(AppContext &app, DocumentKind kind, QWidget *parent = nullptr);
    ~DocumentListFrm() override;

    DocumentKind kind() const { return m_kind; }
    // Both tell a failure and return false.
    bool LoadList(const DocumentListFilter &filter);
    void ClearFilter();
    bool FillFilterLists();
    DataGrid *grid() const { return cxTreeList1; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void updateCommands();
    WindowKind editorKind() const;
    QString noun() const;
    // The focused row's source row, or -1.
    int focusedRow() const;
    QVariant focusedValue(const QString &field) const;
    bool loadDefault();
    QString failedText() const;
    void afterChange();
    void btnAddClick();
    void btnEditClick();
    void btnViewClick();
    void btnDelClick();
    void btnExecClick();
    void btnSearchClick();
    void btnPrintClick();
    void btnCloseClick();
    void RzBitBtn1Click();

    AppContext &m_app;
    DocumentKind m_kind;
    bool m_shown = false;
    DataTableModel *m_model = nullptr;

    QToolButton *btnAdd = nullptr;
    QToolButton *btnEdit = nullptr;
    QToolButton *btnView = nullptr;
    QToolButton *btnDel = nullptr;
    QToolButton *btnExec = nullptr;
    QToolButton *btnSearch = nullptr;
    QToolButton *btnPrint = nullptr;
    QToolButton *btnClose = nullptr;
    QWidget *panelSearch = nullptr;
    QCheckBox *ckDate = nullptr;
    QDateEdit *date1 = nullptr;
    QDateEdit *date2 = nullptr;
    QCheckBox *ckParty = nullptr;
    QComboBox *cmbParty = nullptr;
    QCheckBox *ckWarehouse = nullptr;
    QComboBox *cmbWarehouse = nullptr;
    QCheckBox *ck_zxzt = nullptr;
    QComboBox *cmbZxzt = nullptr;
    QCheckBox *ckOperator = nullptr;
    QComboBox *cmbOperator = nullptr;
    QLineEdit *EditDbr = nullptr;
    QCheckBox *ck_isth = nullptr;
    QCheckBox *ck_dcck = nullptr;
    QComboBox *cmbDcck = nullptr;
    QCheckBox *ck_drck = nullptr;
    QComboBox *cmbDrck = nullptr;
    DataGrid *cxTreeList1 = nullptr;
};

// 采购审核: the purchase documents.
class TRkdF : public DocumentListFrm
{
    Q_OBJECT
public:
    explicit TRkdF(AppContext &app, QWidget *parent = nullptr)
        : DocumentListFrm(app, DocumentKind::Purchase, parent)
    {
    }
};

// 销售审核: the sales documents.
class TXsdF : public DocumentListFrm
{
    Q_OBJECT
public:
    explicit TXsdF(AppContext &app, QWidget *parent = nullptr)
        : DocumentListFrm(app, DocumentKind::Sales, parent)
    {
    }
};

// 调拨单列表: the transfer documents.
class TDbdF : public DocumentListFrm
{
    Q_OBJECT
public:
    explicit TDbdF(AppContext &app, QWidget *parent = nullptr)
        : DocumentListFrm(app, DocumentKind::Transfer, parent)
    {
    }
};
