#pragma once

#include "DocumentList.h"
#include "WindowRegistry.h"

#include <QWidget>

#include <memory>

class AppContext;
class DataGrid;
class DataTableModel;
class QCheckBox;
class QDateEdit;
namespace Ui {
class DocumentListFrm;
}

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
    DataGrid *grid() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setUpForm();
    void updateCommands();
    // The focused row's source row, or -1.
    int focusedRow() const;
    QVariant focusedValue(const QString &field) const;
    bool loadDefault();
    QString failedText() const;
    // Documents of the kind changed in another window: the list reloads as it was.
    void documentsChanged(WindowKind list);
    // After a change, here or elsewhere: the rows of the filter the person chose, at
    // the document they were at where it is still listed.
    void reloadInPlace();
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
    const DocumentKindInfo &m_info;
    std::unique_ptr<Ui::DocumentListFrm> m_ui;
    bool m_shown = false;
    // The filter of the rows shown, once there are some.
    std::optional<DocumentListFilter> m_filter;
    // While the list changes documents itself it reloads once, afterwards.
    bool m_changing = false;
    DataTableModel *m_model = nullptr;
    // The date filter of this kind's pair (the form holds the transfer's and the others').
    QCheckBox *m_ckDate = nullptr;
    QDateEdit *m_date1 = nullptr;
    QDateEdit *m_date2 = nullptr;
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
