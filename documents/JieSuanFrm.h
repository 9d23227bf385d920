#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class AppContext;
class DataTable;
class DataTableModel;
class QLabel;
struct SettlementOrder;

namespace Ui { class TJieSuanF; }

// The settlement window: finds the executed, unsettled documents of one type, shows
// the chosen one with its lines and earlier settlements, and records a payment
// against it in TJsEditF.
class TJieSuanF : public QWidget
{
    Q_OBJECT
public:
    TJieSuanF(AppContext &app, QWidget *parent = nullptr);
    ~TJieSuanF() override;

    const QString &DocType() const { return m_docType; }
    int OrderID() const { return m_orderId; }

    // Lists the executed, unsettled sales orders of the customers, whatever their dates.
    void ShowDueSalesOrders(const QList<int> &customerIds);
    // As the reminder opens the window: type "销售订单", the customers' due orders listed.
    void showDueCustomers(const QList<int> &customerIds);

    void cmbDjlxChange();
    void btnSearchClick();
    void btnAddClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void showOrders(const QList<SettlementOrder> &orders);
    void cxTreeList_ddlbFocusedNodeChanged();
    void ShowPurchaseOrder(int id);
    void ShowSalesOrder(int id);
    void HideOrderLabels();
    void LoadSettlements(int id);
    void showLines(DataTableModel *model, DataTable table, const QStringList &labels);
    int focusedRow() const;

    AppContext &m_app;
    QString m_docType;
    int m_orderId = -1;
    std::unique_ptr<Ui::TJieSuanF> m_ui;
    DataTableModel *m_orderModel;
    QList<QLabel *> m_valueLabels;
    DataTableModel *m_purchaseModel;
    DataTableModel *m_salesModel;
    DataTableModel *m_settlementModel;
};
