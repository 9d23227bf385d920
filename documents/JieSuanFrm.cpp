#include "JieSuanFrm.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DataTableModel.h"
#include "Db.h"
#include "JsEditFrm.h"
#include "Lookups.h"
#include "Messages.h"
#include "OptionalDateEdit.h"
#include "Settlement.h"
#include "VanishedRow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

enum OrderColumn { OrdAutoID, OrdXh, OrdDdbh, OrdKhmc, OrdLx, OrdJszt };

QDateEdit *dateEdit(const QString &name, QWidget *parent)
{
    auto *edit = new OptionalDateEdit(parent);
    edit->setObjectName(name);
    return edit;
}

bool isEmpty(const QDateEdit *edit)
{
    return edit->date() == edit->minimumDate();
}

QString plainNumber(const QVariant &value)
{
    return QString::number(value.toDouble(), 'g', 15);
}

} // namespace

TJieSuanF::TJieSuanF(AppContext &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_from(dateEdit(u"EditRq1"_s, this))
    , m_to(dateEdit(u"EditRq2"_s, this))
    , m_type(new QComboBox(this))
    , m_party(new QComboBox(this))
    , m_codeLabel(new QLabel(u"助 记 码"_s, this))
    , m_code(new QLineEdit(this))
    , m_orders(new DataGrid(this))
    , m_orderModel(new DataTableModel(this))
    , m_rate(new QLabel(u"0"_s, this))
    , m_freight(new QLabel(u"0"_s, this))
    , m_purchaseLines(new DataGrid(this))
    , m_purchaseModel(new DataTableModel(this))
    , m_salesLines(new DataGrid(this))
    , m_salesModel(new DataTableModel(this))
    , m_settlements(new DataGrid(this))
    , m_settlementModel(new DataTableModel(this))
{
    setWindowTitle(u"结算"_s);
    m_type->setObjectName(u"cmbDjlx"_s);
    m_type->addItems(SettlementType::all());
    m_type->setCurrentIndex(-1);
    m_party->setObjectName(u"cbbKH"_s);
    m_party->setEditable(true);
    m_codeLabel->setObjectName(u"Label3"_s);
    m_code->setObjectName(u"edtZJM"_s);
    m_orders->setObjectName(u"cxTreeList_ddlb"_s);
    m_rate->setObjectName(u"LabBzshl"_s);
    m_freight->setObjectName(u"labyf"_s);
    m_purchaseLines->setObjectName(u"cxTreeListRKMX"_s);
    m_salesLines->setObjectName(u"cxTreeListXSMX"_s);
    m_settlements->setObjectName(u"cxTreeListJS"_s);

    auto *conditions = new QGroupBox(u"条件"_s, this);
    conditions->setObjectName(u"RzGroupBox1"_s);
    auto *c = new QGridLayout(conditions);
    c->addWidget(new QLabel(u"查询日期"_s, this), 0, 0);
    c->addWidget(m_from, 0, 1);
    c->addWidget(new QLabel(u"到"_s, this), 1, 0);
    c->addWidget(m_to, 1, 1);
    c->addWidget(new QLabel(u"单据类型"_s, this), 2, 0);
    c->addWidget(m_type, 2, 1);
    c->addWidget(new QLabel(u"客户"_s, this), 3, 0);
    c->addWidget(m_party, 3, 1);
    c->addWidget(m_codeLabel, 4, 0);
    c->addWidget(m_code, 4, 1);
    auto *search = new QPushButton(u"查询"_s, this);
    search->setObjectName(u"btnSearch"_s);
    c->addWidget(search, 5, 1);

    auto *orderBox = new QGroupBox(u"订单列表"_s, this);
    (new QVBoxLayout(orderBox))->addWidget(m_orders);
    auto *left = new QVBoxLayout;
    left->addWidget(conditions);
    left->addWidget(orderBox, 1);

    auto *headerBox = new QGroupBox(u"订单信息"_s, this);
    headerBox->setObjectName(u"RzGroupBox3"_s);
    auto *h = new QGridLayout(headerBox);
    const QStringList labelNames{u"LabDDBH"_s, u"LabDDRQ"_s, u"LabCKMC"_s, u"LabFHR"_s, u"LabKH"_s, u"LabBZ"_s};
    for (int i = 0; i < labelNames.size(); ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(labelNames[i]);
        label->hide();
        h->addWidget(label, i / 3, i % 3);
        m_valueLabels << label;
    }
    auto *label1 = new QLabel(u"包装损耗率"_s, this);
    label1->setObjectName(u"Label1"_s);
    auto *label2 = new QLabel(u"运费"_s, this);
    label2->setObjectName(u"Label2"_s);
    h->addWidget(label1, 2, 0);
    h->addWidget(m_rate, 2, 1);
    h->addWidget(label2, 3, 0);
    h->addWidget(m_freight, 3, 1);

    auto *linesBox = new QGroupBox(u"订单明细"_s, this);
    linesBox->setObjectName(u"RzGroupBox6"_s);
    auto *l = new QVBoxLayout(linesBox);
    l->addWidget(m_purchaseLines);
    l->addWidget(m_salesLines);
    m_salesLines->hide();

    auto *settlementBox = new QGroupBox(u"结算详细信息"_s, this);
    (new QVBoxLayout(settlementBox))->addWidget(m_settlements);

    auto *buttonBox = new QGroupBox(u"基本操作"_s, this);
    auto *b = new QHBoxLayout(buttonBox);
    auto *add = new QPushButton(u"添加结算信息"_s, this);
    add->setObjectName(u"btnAdd"_s);
    auto *exit = new QPushButton(u"退出"_s, this);
    exit->setObjectName(u"btnExit"_s);
    b->addWidget(add);
    b->addWidget(exit);
    b->addStretch();

    auto *right = new QVBoxLayout;
    right->addWidget(headerBox);
    right->addWidget(linesBox, 2);
    right->addWidget(settlementBox, 1);
    right->addWidget(buttonBox);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 3);

    for (DataGrid *grid : {m_orders, m_purchaseLines, m_salesLines, m_settlements}) {
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    m_orders->setModel(m_orderModel);
    m_purchaseLines->setModel(m_purchaseModel);
    m_salesLines->setModel(m_salesModel);
    m_settlements->setModel(m_settlementModel);

    connect(m_type, &QComboBox::currentIndexChanged, this, &TJieSuanF::cmbDjlxChange);
    connect(search, &QPushButton::clicked, this, &TJieSuanF::btnSearchClick);
    connect(add, &QPushButton::clicked, this, &TJieSuanF::btnAddClick);
    connect(exit, &QPushButton::clicked, this, [this] {
        // Inside the MDI area the sub-window is what closes.
        if (QWidget *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
            frame->close();
        else
            close();
    });
    connect(m_orders->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TJieSuanF::cxTreeList_ddlbFocusedNodeChanged);
    FormShow();
}

TJieSuanF::~TJieSuanF() = default;

void TJieSuanF::FormShow()
{
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    m_orderId = -1;
}

void TJieSuanF::cmbDjlxChange()
{
    m_party->clear();
    const bool purchase = SettlementType::isPurchase(m_type->currentText());
    m_codeLabel->setEnabled(!purchase);
    m_code->setEnabled(!purchase);
    if (purchase)
        m_code->clear();
    try {
        const Lookups lookups(m_app.db());
        m_party->addItems(purchase ? lookups.GetSupplierList() : lookups.GetCustomerList());
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    m_party->setCurrentIndex(-1);
    m_party->clearEditText();
}

void TJieSuanF::btnSearchClick()
{
    if (isEmpty(m_from) || isEmpty(m_to)) {
        m_app.messages().warn(u"请输入日期查询条件!"_s);
        return;
    }
    const QString type = m_type->currentText();
    if (m_type->currentIndex() < 0 || type.isEmpty()) {
        m_app.messages().warn(u"请选择单据类型!"_s);
        return;
    }
    try {
        const Lookups lookups(m_app.db());
        const QString name = m_party->currentText().trimmed();
        const QString code = m_code->text().trimmed();
        int party = 0;
        if (SettlementType::isPurchase(type)) {
            if (!name.isEmpty())
                party = lookups.GetSupplierID(name);
        } else if (!code.isEmpty()) {
            party = lookups.GetCustomerIDByZjm(code);
        } else if (!name.isEmpty()) {
            party = lookups.GetCustomerID(name);
        }
        const QList<SettlementOrder> orders = Settlement(m_app.db()).findOrders(type, m_from->date(), m_to->date(), party);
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
        m_docType = SettlementType::SalesOrder;
        showOrders(orders);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TJieSuanF::showDueCustomers(const QList<int> &customerIds)
{
    m_type->setCurrentIndex(int(SettlementType::all().indexOf(SettlementType::SalesOrder)));
    ShowDueSalesOrders(customerIds);
}

void TJieSuanF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QWidget *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow") && !frame->isMaximized())
        frame->showMaximized();
}

void TJieSuanF::showOrders(const QList<SettlementOrder> &orders)
{
    DataTable table({u"AutoID"_s, u"xh"_s, u"ddbh"_s, u"khmc"_s, u"lx"_s, u"jszt"_s});
    const QStringList labels{u"AutoID"_s, u"序号"_s, u"订单编号"_s, u"客户名称"_s, u"lx"_s, u"结算状态"_s};
    for (int c = 0; c < labels.size(); ++c)
        table.setLabel(c, labels[c]);
    const QString kind = SettlementType::isPurchase(m_docType) ? SettlementType::PurchaseOrder
                                                               : SettlementType::SalesOrder;
    int xh = 0;
    for (const SettlementOrder &order : orders)
        table.appendRow({order.id, ++xh, order.number, order.partyName, kind, order.jszt});
    m_orderModel->setTable(std::move(table));
    m_orders->setColumnHidden(OrdAutoID, true);
    m_orders->setColumnHidden(OrdLx, true);
}

int TJieSuanF::focusedRow() const
{
    const QModelIndex current = m_orders->currentIndex();
    return current.isValid() ? m_orders->sourceRow(current.row()) : -1;
}

void TJieSuanF::cxTreeList_ddlbFocusedNodeChanged()
{
    const int row = focusedRow();
    if (row < 0)
        return;
    const int id = m_orderModel->table().value(row, OrdAutoID).toInt();
    const bool purchase = SettlementType::isPurchase(m_docType);
    m_purchaseLines->setVisible(purchase);
    m_salesLines->setVisible(!purchase);
    if (purchase)
        ShowPurchaseOrder(id);
    else
        ShowSalesOrder(id);
    LoadSettlements(id);
    m_orderId = id;
}

void TJieSuanF::HideOrderLabels()
{
    for (QLabel *label : m_valueLabels)
        label->hide();
    m_rate->hide();
    m_freight->hide();
}

void TJieSuanF::showLines(DataTableModel *model, DataTable table, const QStringList &labels)
{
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
    m_purchaseLines->setColumnFormat(5, u"0.####"_s);
    m_purchaseLines->setColumnFormat(6, u"0.####"_s);
    m_purchaseLines->setColumnFormat(7, u"0.####"_s);
    m_purchaseLines->setColumnFormat(8, u"0.00"_s);
    m_purchaseLines->setFooter(5, DataGrid::Footer::Sum);
    m_purchaseLines->setFooter(8, DataGrid::Footer::Sum);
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
            m_freight->setText(plainNumber(header.value(0, u"yf"_s)));
            m_rate->setText(plainNumber(header.value(0, u"bzshl"_s)));
            for (QWidget *label : {m_valueLabels[0], m_valueLabels[1], m_valueLabels[2], m_valueLabels[3],
                                   m_valueLabels[4], static_cast<QLabel *>(m_freight), m_rate})
                label->show();
        }
        showLines(m_salesModel, settlement.lines(m_docType, id),
                  {u"序号"_s, u"厂家"_s, u"系列"_s, u"名称"_s, u"型材长度"_s, u"销售长度"_s, u"数量"_s, u"理论重量"_s,
                   u"实际重量"_s, u"包装损耗率"_s, u"单价"_s, u"合计金额"_s, u"备注"_s});
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_salesLines->setFooter(6, DataGrid::Footer::Sum);
    m_salesLines->setFooter(7, DataGrid::Footer::Sum, u"0.00"_s);
    m_salesLines->setFooter(8, DataGrid::Footer::Sum, u"0.00"_s);
    m_salesLines->setColumnFormat(10, u"0.00"_s);
    m_salesLines->setColumnFormat(11, u"0.00"_s);
    m_salesLines->setFooter(11, DataGrid::Footer::Sum);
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
            row.insert(1, r + 1);
            row[8] = dbDateTime(row[8]).toString(u"yyyy-MM-dd hh:mm:ss"_s);
            table.appendRow(row);
        }
        m_settlementModel->setTable(std::move(table));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_settlements->setColumnHidden(0, true);
    for (int c : {5, 6, 7})
        m_settlements->setColumnFormat(c, u"0.00"_s);
}

void TJieSuanF::btnAddClick()
{
    const int row = focusedRow();
    if (row < 0) {
        m_app.messages().warn(u"请先选择一个订单!"_s);
        return;
    }
    if (m_orderModel->table().value(row, OrdJszt).toString() == u"已结算"_s) {
        m_app.messages().warn(u"此订单已经结算,无法在进行结算!"_s);
        return;
    }
    if (!m_app.messages().ask(u"确定要结算该订单?"_s))
        return;
    std::optional<SettlementResult> booked;
    try {
        const Settlement settlement(m_app.db());
        const QString number = m_orderModel->table().value(row, OrdDdbh).toString();
        if (settlement.header(m_docType, m_orderId).rowCount() == 0)
            throw VanishedRow(SettlementType::isPurchase(m_docType) ? u"入库单"_s : u"销售单"_s, number);
        const double open = settlement.openAmount(m_docType, m_orderId);
        TJsEditF dialog(m_app, m_docType, m_orderId, number, open, this);
        if (dialog.exec() == QDialog::Accepted)
            booked = dialog.result();
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
    }
    LoadSettlements(m_orderId);
    btnSearchClick();
    // Said once the lists behind show the payment.
    if (booked)
        m_app.messages().info(booked->settled ? u"结算成功,此订单已结清!"_s
                                              : u"结算成功,未结算金额为[%1]!"_s.arg(QString::number(booked->remaining, 'f', 2)));
}
