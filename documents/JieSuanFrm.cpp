/*
 * Lists the documents of one settlement type that Settlement::findOrders returns for a date range
 * and an optional supplier or customer. When a row gets focus, the window shows that document's
 * header labels, its lines in the purchase or sales grid, and its earlier settlements. m_docType
 * is set only when a search or the due-orders list succeeds, and every later read uses it rather
 * than the combo box. m_orderId follows the focused row and is the document btnAddClick settles
 * through TJsEditF. After that dialog the settlements and the order list are reloaded, and the
 * list windows of the matching document kind are told of the change.
 */
#include "JieSuanFrm.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DataTableModel.h"
#include "Db.h"
#include "DocumentKindInfo.h"
#include "DocumentStates.h"
#include "JsEditFrm.h"
#include "Lookups.h"
#include "Messages.h"
#include "Settlement.h"
#include "VanishedRow.h"
#include "ui_JieSuanFrm.h"

#include <QItemSelectionModel>

using namespace Qt::StringLiterals;

namespace {

// Columns of the table showOrders builds; focusedRow's results are read through these indexes.
enum OrderColumn { OrdAutoID, OrdXh, OrdDdbh, OrdKhmc, OrdLx, OrdJszt };

bool isEmpty(const QDateEdit *edit)
{
    // A date edit left at its minimum date counts as having no date.
    return edit->date() == edit->minimumDate();
}

QString plainNumber(const QVariant &value)
{
    // Same 15-significant-digit form as elsewhere, read from a QVariant; a value that is not a
    // number shows as 0.
    return QString::number(value.toDouble(), 'g', 15);
}

} // namespace

TJieSuanF::TJieSuanF(AppContext &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TJieSuanF>())
    , m_orderModel(new DataTableModel(this))
    , m_purchaseModel(new DataTableModel(this))
    , m_salesModel(new DataTableModel(this))
    , m_settlementModel(new DataTableModel(this))
{
    m_ui->setupUi(this);
    m_ui->cmbDjlx->addItems(SettlementType::all());
    // No type is chosen at first, so a search warns until one is picked.
    m_ui->cmbDjlx->setCurrentIndex(-1);
    // Index order matters: ShowPurchaseOrder fills the first four labels and ShowSalesOrder the
    // first five, by position.
    m_valueLabels = {m_ui->LabDDBH, m_ui->LabDDRQ, m_ui->LabCKMC, m_ui->LabFHR, m_ui->LabKH, m_ui->LabBZ};

    m_ui->cxTreeList_ddlb->setModel(m_orderModel);
    m_ui->cxTreeListRKMX->setModel(m_purchaseModel);
    m_ui->cxTreeListXSMX->setModel(m_salesModel);
    m_ui->cxTreeListJS->setModel(m_settlementModel);

    connect(m_ui->cmbDjlx, &QComboBox::currentIndexChanged, this, &TJieSuanF::cmbDjlxChange);
    connect(m_ui->btnSearch, &QPushButton::clicked, this, &TJieSuanF::btnSearchClick);
    connect(m_ui->btnAdd, &QPushButton::clicked, this, &TJieSuanF::btnAddClick);
    // Closing the MDI sub-window also removes its frame; closing only this widget would leave an
    // empty frame behind.
    connect(m_ui->btnExit, &QPushButton::clicked, this, [this] {
        // Inside the MDI area the sub-window is what closes.
        if (QWidget *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
            frame->close();
        else
            close();
    });
    // This must follow setModel: setting a model gives the view a new selection model, and a
    // connection to the old one would never fire.
    connect(m_ui->cxTreeList_ddlb->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TJieSuanF::cxTreeList_ddlbFocusedNodeChanged);
    FormShow();
}

TJieSuanF::~TJieSuanF() = default;

void TJieSuanF::FormShow()
{
    m_ui->EditRq1->setDate(QDate::currentDate());
    m_ui->EditRq2->setDate(QDate::currentDate());
    // -1 marks that no document has been focused yet.
    m_orderId = -1;
}

void TJieSuanF::cmbDjlxChange()
{
    // The party list is reloaded for the new type: suppliers for purchases, customers otherwise.
    // The code box serves customers only, so it is disabled and cleared for purchases.
    m_ui->cbbKH->clear();
    const bool purchase = SettlementType::isPurchase(m_ui->cmbDjlx->currentText());
    m_ui->Label3->setEnabled(!purchase);
    m_ui->edtZJM->setEnabled(!purchase);
    if (purchase)
        m_ui->edtZJM->clear();
    try {
        const Lookups lookups(m_app.db());
        m_ui->cbbKH->addItems(purchase ? lookups.GetSupplierList() : lookups.GetCustomerList());
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    // No party is preselected, so a search names no party until the user picks or types one.
    m_ui->cbbKH->setCurrentIndex(-1);
    m_ui->cbbKH->clearEditText();
}

void TJieSuanF::btnSearchClick()
{
    if (isEmpty(m_ui->EditRq1) || isEmpty(m_ui->EditRq2)) {
        m_app.messages().warn(u"请输入日期查询条件!"_s);
        return;
    }
    const QString type = m_ui->cmbDjlx->currentText();
    // A combo box with no current item is refused even if its edit text is not empty.
    if (m_ui->cmbDjlx->currentIndex() < 0 || type.isEmpty()) {
        m_app.messages().warn(u"请选择单据类型!"_s);
        return;
    }
    try {
        const Lookups lookups(m_app.db());
        const QString name = m_ui->cbbKH->currentText().trimmed();
        const QString code = m_ui->edtZJM->text().trimmed();
        // party stays 0 when nothing is entered; for customers a code takes precedence over a
        // name.
        int party = 0;
        if (SettlementType::isPurchase(type)) {
            if (!name.isEmpty())
                party = lookups.GetSupplierID(name);
        } else if (!code.isEmpty()) {
            party = lookups.GetCustomerIDByZjm(code);
        } else if (!name.isEmpty()) {
            party = lookups.GetCustomerID(name);
        }
        const QList<SettlementOrder> orders = Settlement(m_app.db()).findOrders(type, m_ui->EditRq1->date(), m_ui->EditRq2->date(), party);
        // The type is recorded only after findOrders succeeds, so after an error the old list and
        // its type still match.
        m_docType = type;
        showOrders(orders);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TJieSuanF::ShowDueSalesOrders(const QList<int> &customerIds)
{
    try {
        const QList<SettlementOrder> orders = Settlement(m_app.db()).findDueSalesOrders(customerIds);
        // The type is set without touching the combo box; showDueCustomers sets the combo box as
        // well.
        m_docType = SettlementType::SalesOrder;
        showOrders(orders);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TJieSuanF::showDueCustomers(const QList<int> &customerIds)
{
    // Changing the index fires cmbDjlxChange, which reloads the customer list before the due
    // orders are shown.
    m_ui->cmbDjlx->setCurrentIndex(int(SettlementType::all().indexOf(SettlementType::SalesOrder)));
    ShowDueSalesOrders(customerIds);
}

void TJieSuanF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each show maximizes the MDI sub-window if it is not already maximized.
    if (QWidget *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow") && !frame->isMaximized())
        frame->showMaximized();
}

void TJieSuanF::showOrders(const QList<SettlementOrder> &orders)
{
    // The table is built in memory, with sequence numbers from 1 in list order.
    DataTable table({u"AutoID"_s, u"xh"_s, u"ddbh"_s, u"khmc"_s, u"lx"_s, u"jszt"_s});
    const QStringList labels{u"AutoID"_s, u"序号"_s, u"订单编号"_s, u"客户名称"_s, u"lx"_s, u"结算状态"_s};
    for (int c = 0; c < labels.size(); ++c)
        table.setLabel(c, labels[c]);
    // Every row gets the same lx value derived from m_docType, which is why that column is hidden.
    const QString kind = SettlementType::isPurchase(m_docType) ? SettlementType::PurchaseOrder
                                                               : SettlementType::SalesOrder;
    int xh = 0;
    for (const SettlementOrder &order : orders)
        table.appendRow({order.id, ++xh, order.number, order.partyName, kind, order.jszt});
    m_orderModel->setTable(std::move(table));
    m_ui->cxTreeList_ddlb->setColumnHidden(OrdAutoID, true);
    m_ui->cxTreeList_ddlb->setColumnHidden(OrdLx, true);
}

int TJieSuanF::focusedRow() const
{
    const QModelIndex current = m_ui->cxTreeList_ddlb->currentIndex();
    // Returns the model table's row for the view's current row, or -1 when there is none.
    return current.isValid() ? m_ui->cxTreeList_ddlb->sourceRow(current.row()) : -1;
}

void TJieSuanF::cxTreeList_ddlbFocusedNodeChanged()
{
    const int row = focusedRow();
    // With no current row the detail grids and labels keep what they last showed.
    if (row < 0)
        return;
    const int id = m_orderModel->table().value(row, OrdAutoID).toInt();
    const bool purchase = SettlementType::isPurchase(m_docType);
    // Only the lines grid for the document's type is visible.
    m_ui->cxTreeListRKMX->setVisible(purchase);
    m_ui->cxTreeListXSMX->setVisible(!purchase);
    if (purchase)
        ShowPurchaseOrder(id);
    else
        ShowSalesOrder(id);
    LoadSettlements(id);
    // m_orderId follows the focus even if one of the loads above failed and showed an error.
    m_orderId = id;
}

void TJieSuanF::HideOrderLabels()
{
    // Every value label is hidden first, so text left from a document of the other type is never
    // shown; labels come back only when a header row is found.
    for (QLabel *label : m_valueLabels)
        label->hide();
    m_ui->LabBzshl->hide();
    m_ui->labyf->hide();
}

void TJieSuanF::showLines(DataTableModel *model, DataTable table, const QStringList &labels)
{
    // The table is taken by value, so labels go on this copy, which is then moved into the model.
    for (int c = 0; c < labels.size() && c < table.columnCount(); ++c)
        table.setLabel(c, labels[c]);
    model->setTable(std::move(table));
}

void TJieSuanF::ShowPurchaseOrder(int id)
{
    HideOrderLabels();
    try {
        const Settlement settlement(m_app.db());
        const DataTable header = settlement.header(m_docType, id);
        // An empty header, for a document no longer there, leaves the labels hidden, but the lines
        // are still loaded.
        if (header.rowCount() > 0) {
            m_valueLabels[0]->setText(u"入库编号:"_s + header.value(0, u"rkbh"_s).toString());
            m_valueLabels[1]->setText(u"入库时间:"_s + dbDateTime(header.value(0, u"rksj"_s)).toString(u"yyyy-MM-dd hh:mm:ss"_s));
            m_valueLabels[2]->setText(u"仓库:"_s + header.value(0, u"ckmc"_s).toString());
            m_valueLabels[3]->setText(u"操作人:"_s + header.value(0, u"czr"_s).toString());
            for (int i = 0; i < 4; ++i)
                m_valueLabels[i]->show();
        }
        showLines(m_purchaseModel, settlement.lines(m_docType, id),
                  {u"序号"_s, u"厂家"_s, u"系列"_s, u"名称"_s, u"型材长度"_s, u"入库数量"_s, u"实际重量"_s, u"单价"_s,
                   u"金额"_s, u"备注"_s});
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    // Indexes follow the labels above: 5 quantity, 6 actual weight, 7 unit price and 8 amount;
    // quantity and amount are summed in the footer.
    m_ui->cxTreeListRKMX->setColumnFormat(5, u"0.####"_s);
    m_ui->cxTreeListRKMX->setColumnFormat(6, u"0.####"_s);
    m_ui->cxTreeListRKMX->setColumnFormat(7, u"0.####"_s);
    m_ui->cxTreeListRKMX->setColumnFormat(8, u"0.00"_s);
    m_ui->cxTreeListRKMX->setFooter(5, DataGrid::Footer::Sum);
    m_ui->cxTreeListRKMX->setFooter(8, DataGrid::Footer::Sum);
}

void TJieSuanF::ShowSalesOrder(int id)
{
    HideOrderLabels();
    try {
        const Settlement settlement(m_app.db());
        const DataTable header = settlement.header(m_docType, id);
        if (header.rowCount() > 0) {
            m_valueLabels[0]->setText(u"销售单号:"_s + header.value(0, u"xsbh"_s).toString());
            m_valueLabels[1]->setText(u"销售日期:"_s + dbDateTime(header.value(0, u"xsrq"_s)).toString(u"yyyy-MM-dd hh:mm:ss"_s));
            m_valueLabels[2]->setText(u"仓库:"_s + header.value(0, u"ckmc"_s).toString());
            m_valueLabels[3]->setText(u"发货人:"_s + header.value(0, u"fhr"_s).toString());
            m_valueLabels[4]->setText(u"客户:"_s + header.value(0, u"partyName"_s).toString());
            // Freight and packaging loss rate are shown as plain numbers in their own labels.
            m_ui->labyf->setText(plainNumber(header.value(0, u"yf"_s)));
            m_ui->LabBzshl->setText(plainNumber(header.value(0, u"bzshl"_s)));
            // The cast gives every element of the list the same pointer type, so all seven labels
            // are shown in one loop.
            for (QWidget *label : {m_valueLabels[0], m_valueLabels[1], m_valueLabels[2], m_valueLabels[3],
                                   m_valueLabels[4], static_cast<QLabel *>(m_ui->labyf), m_ui->LabBzshl})
                label->show();
        }
        showLines(m_salesModel, settlement.lines(m_docType, id),
                  {u"序号"_s, u"厂家"_s, u"系列"_s, u"名称"_s, u"型材长度"_s, u"销售长度"_s, u"数量"_s, u"理论重量"_s,
                   u"实际重量"_s, u"包装损耗率"_s, u"单价"_s, u"合计金额"_s, u"备注"_s});
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    // By the labels above, the footers sum quantity (6), theoretical weight (7) and actual weight
    // (8), the last two at two decimals; column 11, the total amount, is formatted and summed.
    m_ui->cxTreeListXSMX->setFooter(6, DataGrid::Footer::Sum);
    m_ui->cxTreeListXSMX->setFooter(7, DataGrid::Footer::Sum, u"0.00"_s);
    m_ui->cxTreeListXSMX->setFooter(8, DataGrid::Footer::Sum, u"0.00"_s);
    m_ui->cxTreeListXSMX->setColumnFormat(10, u"0.00"_s);
    m_ui->cxTreeListXSMX->setColumnFormat(11, u"0.00"_s);
    m_ui->cxTreeListXSMX->setFooter(11, DataGrid::Footer::Sum);
}

void TJieSuanF::LoadSettlements(int id)
{
    try {
        const DataTable rows = Settlement(m_app.db()).settlements(m_docType, id);
        DataTable table({u"AutoID"_s, u"xh"_s, u"DDBH"_s, u"GYS"_s, u"JSFS"_s, u"YJSJE"_s, u"yhje"_s, u"WJSJE"_s,
                         u"jsrq"_s, u"bz"_s});
        const QStringList labels{u"AutoID"_s, u"序号"_s,     u"订单编号"_s,   u"供应商"_s,   u"结算方式"_s,
                                 u"已结算金额"_s, u"优惠金额"_s, u"未结算金额"_s, u"结算日期"_s, u"备注"_s};
        for (int c = 0; c < labels.size(); ++c)
            table.setLabel(c, labels[c]);
        for (int r = 0; r < rows.rowCount(); ++r) {
            QVariantList row = rows.row(r);
            // Inserting the sequence number at position 1 moves every later field right by one, so
            // the stored row's field 7 lands at 8. For example [AutoID, DDBH, GYS, JSFS, YJSJE,
            // yhje, WJSJE, jsrq, bz] becomes [AutoID, 1, DDBH, …, jsrq, bz], and index 8 is then
            // the settlement date that gets formatted.
            row.insert(1, r + 1);
            row[8] = dbDateTime(row[8]).toString(u"yyyy-MM-dd hh:mm:ss"_s);
            table.appendRow(row);
        }
        m_settlementModel->setTable(std::move(table));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    // Column 0 holds the AutoID; 5 to 7 are the settled, discount and open amounts.
    m_ui->cxTreeListJS->setColumnHidden(0, true);
    for (int c : {5, 6, 7})
        m_ui->cxTreeListJS->setColumnFormat(c, u"0.00"_s);
}

void TJieSuanF::btnAddClick()
{
    const int row = focusedRow();
    if (row < 0) {
        m_app.messages().warn(u"请先选择一个订单!"_s);
        return;
    }
    // A document already marked Settled is refused before the question is asked.
    if (m_orderModel->table().value(row, OrdJszt).toString() == SettlementState::Settled) {
        m_app.messages().warn(u"此订单已经结算,无法在进行结算!"_s);
        return;
    }
    if (!m_app.messages().ask(u"确定要结算该订单?"_s))
        return;
    std::optional<SettlementResult> booked;
    try {
        const Settlement settlement(m_app.db());
        const QString number = m_orderModel->table().value(row, OrdDdbh).toString();
        // The header is read again through m_orderId, which was set when this row got focus. If
        // the document is gone, VanishedRow is thrown and shown like any other DbError.
        if (settlement.header(m_docType, m_orderId).rowCount() == 0)
            throw VanishedRow(SettlementType::isPurchase(m_docType) ? u"入库单"_s : u"销售单"_s, number);
        // The open amount is read fresh and becomes the dialog's orderTotal.
        const double open = settlement.openAmount(m_docType, m_orderId);
        TJsEditF dialog(m_app, m_docType, m_orderId, number, open, this);
        if (dialog.exec() == QDialog::Accepted)
            booked = dialog.result();
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
    }
    // Both reloads run even after a cancel or an error, so settlements and settlement states
    // written elsewhere are picked up. The search re-runs with whatever is now in the filter
    // boxes.
    LoadSettlements(m_orderId);
    btnSearchClick();
    // Only an accepted dialog leads to the announcement and the message.
    if (!booked)
        return;
    const DocumentKind kind = SettlementType::isPurchase(m_docType) ? DocumentKind::Purchase : DocumentKind::Sales;
    // The list windows of the purchase or sales kind are told first, so the message appears once
    // they show the payment.
    m_app.windows().announceDocumentsChanged(DocumentKindInfo::of(kind).list);
    // Said once the lists behind show the payment.
    m_app.messages().info(booked->settled ? u"结算成功,此订单已结清!"_s
                                          : u"结算成功,未结算金额为[%1]!"_s.arg(QString::number(booked->remaining, 'f', 2)));
}
