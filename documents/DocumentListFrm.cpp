#include "DocumentListFrm.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DataTableModel.h"
#include "Db.h"
#include "DocumentNumbers.h"
#include "Lookups.h"
#include "Messages.h"
#include "OptionalDateEdit.h"
#include "PrintSettings.h"
#include "Progress.h"
#include "ReportFormFrm.h"
#include "VanishedRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A date edit that can be left empty: its lowest date shows as blank.
QDateEdit *dateEdit(QWidget *parent, const QString &name)
{
    auto *edit = new OptionalDateEdit(parent);
    edit->setObjectName(name);
    return edit;
}

bool isBlank(const QDateEdit *edit)
{
    return edit->date() == edit->minimumDate();
}

QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QComboBox *dropDown(QWidget *parent, const QString &name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setMinimumWidth(120);
    return combo;
}

} // namespace

DocumentListFrm::DocumentListFrm(AppContext &app, DocumentKind kind, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_kind(kind)
    , m_model(new DataTableModel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildForm();
    connect(&m_app.windows(), &WindowRegistry::registrationsChanged, this, &DocumentListFrm::updateCommands);
    updateCommands();
}

DocumentListFrm::~DocumentListFrm() = default;

QString DocumentListFrm::noun() const
{
    switch (m_kind) {
    case DocumentKind::Purchase:
        return u"入库单"_s;
    case DocumentKind::Sales:
        return u"销售单"_s;
    case DocumentKind::Transfer:
        return u"调拨单"_s;
    }
    return {};
}

WindowKind DocumentListFrm::editorKind() const
{
    switch (m_kind) {
    case DocumentKind::Purchase:
        return WindowKind::PurchaseEditor;
    case DocumentKind::Sales:
        return WindowKind::SalesEditor;
    case DocumentKind::Transfer:
        return WindowKind::TransferEditor;
    }
    return WindowKind::PurchaseEditor;
}

void DocumentListFrm::buildForm()
{
    const bool purchase = m_kind == DocumentKind::Purchase;
    const bool transfer = m_kind == DocumentKind::Transfer;
    setWindowTitle(purchase ? u"采购审核"_s : transfer ? u"调拨单列表"_s : u"销售审核"_s);
    auto *root = new QVBoxLayout(this);
    auto *RzToolbar1 = new QWidget(this);
    RzToolbar1->setObjectName(u"RzToolbar1"_s);
    auto *bar = new QHBoxLayout(RzToolbar1);
    auto button = [&](const QString &name, const QString &caption) {
        auto *b = new QToolButton(RzToolbar1);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->addWidget(b);
        return b;
    };
    const QString n = noun();
    btnAdd = button(u"btnAdd"_s, u"新增"_s + n);
    btnEdit = button(u"btnEdit"_s, u"修改"_s + n);
    btnView = button(u"btnView"_s, u"查看"_s + n);
    btnDel = button(u"btnDel"_s, u"删除"_s + n);
    btnExec = button(u"btnExec"_s, u"执行"_s + n);
    btnSearch = button(u"btnSearch"_s, u"查询"_s);
    btnPrint = button(u"btnPrint"_s, purchase ? u"打印入库单"_s : u"打印"_s);
    btnClose = button(u"btnClose"_s, u"关闭"_s);
    bar->addStretch();
    root->addWidget(RzToolbar1);

    panelSearch = new QWidget(this);
    panelSearch->setObjectName(u"panelSearch"_s);
    auto *grid = new QGridLayout(panelSearch);
    int row = 0;
    auto addRow = [&](QCheckBox *box, QWidget *a, QWidget *b = nullptr) {
        grid->addWidget(box, row, 0);
        if (a)
            grid->addWidget(a, row, 1);
        if (b)
            grid->addWidget(b, row, 2);
        ++row;
    };
    if (transfer) {
        ckDate = checkBox(panelSearch, u"ck_dbrq"_s, u"调拨日期"_s);
        date1 = dateEdit(panelSearch, u"EditDbrq1"_s);
        date2 = dateEdit(panelSearch, u"EditDbrq2"_s);
        addRow(ckDate, date1, date2);
        ck_zxzt = checkBox(panelSearch, u"ck_zxzt"_s, u"执行状态"_s);
        cmbZxzt = dropDown(panelSearch, u"cmbZxzt"_s);
        addRow(ck_zxzt, cmbZxzt);
        ck_dcck = checkBox(panelSearch, u"ck_dcck"_s, u"调出仓库"_s);
        cmbDcck = dropDown(panelSearch, u"cmbDcck"_s);
        addRow(ck_dcck, cmbDcck);
        ck_drck = checkBox(panelSearch, u"ck_drck"_s, u"调入仓库"_s);
        cmbDrck = dropDown(panelSearch, u"cmbDrck"_s);
        addRow(ck_drck, cmbDrck);
        ckOperator = checkBox(panelSearch, u"ck_dbr"_s, u"调拨人"_s);
        EditDbr = new QLineEdit(panelSearch);
        EditDbr->setObjectName(u"EditDbr"_s);
        addRow(ckOperator, EditDbr);
    } else {
        ckDate = checkBox(panelSearch, u"ck_rksj"_s, purchase ? u"入库时间"_s : u"销售时间"_s);
        date1 = dateEdit(panelSearch, u"cmbRksj1"_s);
        date2 = dateEdit(panelSearch, u"cmbRksj2"_s);
        addRow(ckDate, date1, date2);
        ckParty = checkBox(panelSearch, u"ck_ghs"_s, purchase ? u"供货商"_s : u"客户"_s);
        cmbParty = dropDown(panelSearch, u"cmbGhs"_s);
        addRow(ckParty, cmbParty);
        ckWarehouse = checkBox(panelSearch, u"ck_ck"_s, u"仓库"_s);
        cmbWarehouse = dropDown(panelSearch, u"cmbCk"_s);
        addRow(ckWarehouse, cmbWarehouse);
        ck_zxzt = checkBox(panelSearch, u"ck_zxzt"_s, u"执行状态"_s);
        cmbZxzt = dropDown(panelSearch, u"cmbZxzt"_s);
        addRow(ck_zxzt, cmbZxzt);
        ckOperator = checkBox(panelSearch, u"ck_czr"_s, purchase ? u"操 作 人"_s : u"发货人"_s);
        cmbOperator = dropDown(panelSearch, u"cmbCzr"_s);
        addRow(ckOperator, cmbOperator);
        ck_isth = checkBox(panelSearch, u"ck_isth"_s, u"退货"_s);
        ck_isth->setStyleSheet(u"color: red"_s);
        addRow(ck_isth, nullptr);
    }
    cmbZxzt->addItems({u"已执行"_s, u"未执行"_s});
    cmbZxzt->setCurrentIndex(-1);
    auto *RzBitBtn1 = new QPushButton(u"筛选结果"_s, panelSearch);
    RzBitBtn1->setObjectName(u"RzBitBtn1"_s);
    auto *RzBitBtn2 = new QPushButton(u"清空条件"_s, panelSearch);
    RzBitBtn2->setObjectName(u"RzBitBtn2"_s);
    grid->addWidget(RzBitBtn1, row, 1);
    grid->addWidget(RzBitBtn2, row, 2);
    grid->setColumnStretch(3, 1);
    panelSearch->hide();
    root->addWidget(panelSearch);

    cxTreeList1 = new DataGrid(this);
    cxTreeList1->setObjectName(u"cxTreeList1"_s);
    cxTreeList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxTreeList1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxTreeList1->setModel(m_model);
    root->addWidget(cxTreeList1, 1);
    if (!transfer) {
        cxTreeList1->setRowColorRule([](const QAbstractItemModel &model, int sourceRow) {
            const auto &table = static_cast<const DataTableModel &>(model).table();
            return table.value(sourceRow, u"lx"_s).toString() == u"退货"_s ? QColor(Qt::red) : QColor();
        });
    }
    resize(900, 500);

    connect(btnAdd, &QToolButton::clicked, this, &DocumentListFrm::btnAddClick);
    connect(btnEdit, &QToolButton::clicked, this, &DocumentListFrm::btnEditClick);
    connect(btnView, &QToolButton::clicked, this, &DocumentListFrm::btnViewClick);
    connect(btnDel, &QToolButton::clicked, this, &DocumentListFrm::btnDelClick);
    connect(btnExec, &QToolButton::clicked, this, &DocumentListFrm::btnExecClick);
    connect(btnSearch, &QToolButton::clicked, this, &DocumentListFrm::btnSearchClick);
    connect(btnPrint, &QToolButton::clicked, this, &DocumentListFrm::btnPrintClick);
    connect(btnClose, &QToolButton::clicked, this, &DocumentListFrm::btnCloseClick);
    connect(RzBitBtn1, &QPushButton::clicked, this, &DocumentListFrm::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &DocumentListFrm::ClearFilter);
    connect(cxTreeList1, &QAbstractItemView::doubleClicked, this, &DocumentListFrm::btnViewClick);
}

void DocumentListFrm::updateCommands()
{
    const bool editor = m_app.windows().isRegistered(editorKind());
    btnAdd->setEnabled(editor);
    btnEdit->setEnabled(editor);
    btnView->setEnabled(editor);
}

void DocumentListFrm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    const bool opened = m_kind == DocumentKind::Purchase ? loadDefault() && FillFilterLists()
                                                         : FillFilterLists() && loadDefault();
    // A list that cannot be read does not open, as an editor that cannot read its document.
    if (!opened) {
        QWidget *window = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
        QTimer::singleShot(0, window, &QWidget::close);
    }
}

bool DocumentListFrm::loadDefault()
{
    return LoadList(DocumentListFilter::defaultFor(m_kind));
}

QString DocumentListFrm::failedText() const
{
    return u"执行查询失败: "_s + windowTitle();
}

bool DocumentListFrm::LoadList(const DocumentListFilter &filter)
{
    try {
        std::optional<ProgressScope> progress;
        if (m_kind == DocumentKind::Transfer)
            progress.emplace(m_app.progress(), u"查询数据中，请稍候..."_s);
        DataTable table = DocumentList(m_app.db(), m_kind).load(filter);
        m_model->setTable(std::move(table));
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e, failedText());
        return false;
    }
    cxTreeList1->setColumnHidden(0, true);
    if (m_kind == DocumentKind::Transfer) {
        const int value = m_model->table().columnOf(u"dbje"_s);
        cxTreeList1->setColumnFormat(value, u"#,##0.00"_s);
        cxTreeList1->setFooter(value, DataGrid::Footer::Sum, u"#,##0.00"_s);
        cxTreeList1->setColumnHidden(m_model->table().columnOf(u"bz"_s), true);
    }
    return true;
}

void DocumentListFrm::ClearFilter()
{
    for (QCheckBox *box : {ckDate, ckParty, ckWarehouse, ck_zxzt, ckOperator, ck_dcck, ck_drck}) {
        if (box)
            box->setChecked(false);
    }
}

bool DocumentListFrm::FillFilterLists()
{
    try {
        const Lookups lookups = m_app.lookups();
        const QStringList warehouses = lookups.GetWarehouseList();
        if (m_kind == DocumentKind::Transfer) {
            cmbDcck->addItems(warehouses);
            cmbDrck->addItems(warehouses);
            cmbDcck->setCurrentIndex(-1);
            cmbDrck->setCurrentIndex(-1);
            return true;
        }
        cmbParty->addItems(m_kind == DocumentKind::Purchase ? lookups.GetSupplierList() : lookups.GetCustomerList());
        cmbWarehouse->addItems(warehouses);
        cmbOperator->addItems(columnValues(m_app.db(), u"select utruename from userInfo order by AutoID"_s));
        for (QComboBox *combo : {cmbParty, cmbWarehouse, cmbOperator})
            combo->setCurrentIndex(-1);
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e, failedText());
        return false;
    }
    return true;
}

int DocumentListFrm::focusedRow() const
{
    const QModelIndex current = cxTreeList1->currentIndex();
    return current.isValid() ? cxTreeList1->sourceRow(current.row()) : -1;
}

QVariant DocumentListFrm::focusedValue(const QString &field) const
{
    const int row = focusedRow();
    return row < 0 ? QVariant() : m_model->table().value(row, field);
}

void DocumentListFrm::afterChange()
{
    // The transfer list keeps its filter boxes.
    if (m_kind != DocumentKind::Transfer)
        ClearFilter();
    loadDefault();
}

void DocumentListFrm::btnAddClick()
{
    const QDate today = QDate::currentDate();
    WindowRequest request;
    try {
        const DocumentNumbers numbers = m_app.documentNumbers();
        switch (m_kind) {
        case DocumentKind::Purchase:
            request = WindowRequest::add({{u"rkbh"_s, numbers.NewPurchaseNo(today)},
                                          {u"zxzt"_s, u"未执行"_s},
                                          {u"jszt"_s, u"未结算"_s},
                                          {u"rksj"_s, today},
                                          {u"czr"_s, m_app.LoginUserName()}},
                                         u"添加入库单"_s);
            break;
        case DocumentKind::Sales:
            request = WindowRequest::add({{u"xsbh"_s, numbers.NewSalesNo(today)},
                                          {u"zxzt"_s, u"未执行"_s},
                                          {u"jszt"_s, u"未结算"_s},
                                          {u"xsrq"_s, today},
                                          {u"fhr"_s, m_app.LoginUserName()},
                                          {u"bzshl"_s, 0}},
                                         u"添加销售单"_s);
            break;
        case DocumentKind::Transfer:
            request = WindowRequest::add({{u"dbdh"_s, numbers.NewTransferNo(today)},
                                          {u"zxzt"_s, u"未执行"_s},
                                          {u"dbrq"_s, today},
                                          {u"dbr"_s, m_app.LoginUserName()}},
                                         u"添加调拨单"_s);
            break;
        }
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_app.windows().exec(editorKind(), request, this);
    afterChange();
}

void DocumentListFrm::btnEditClick()
{
    const int row = focusedRow();
    if (row < 0)
        return;
    const QString number = m_model->table().value(row, 1).toString();
    if (focusedValue(u"zxzt"_s).toString() == u"已执行"_s) {
        m_app.messages().warn((m_kind == DocumentKind::Sales ? u"此销售单号["_s : u"此单号["_s) + number
                              + u"]已执行,无法进行编辑!"_s);
        return;
    }
    WindowRequest request = WindowRequest::edit(focusedValue(u"AutoID"_s).toInt());
    request.caption = u"修改"_s + noun();
    m_app.windows().exec(editorKind(), request, this);
    afterChange();
}

void DocumentListFrm::btnViewClick()
{
    if (focusedRow() < 0 || !btnView->isEnabled())
        return;
    WindowRequest request = WindowRequest::view(focusedValue(u"AutoID"_s).toInt());
    request.caption = u"查看"_s + noun();
    m_app.windows().exec(editorKind(), request, this);
}

void DocumentListFrm::btnDelClick()
{
    const int row = focusedRow();
    if (row < 0)
        return;
    const QString number = m_model->table().value(row, 1).toString();
    if (focusedValue(u"zxzt"_s).toString() == u"已执行"_s) {
        m_app.messages().warn(u"此单号[%1]已执行,无法进行删除!"_s.arg(number));
        return;
    }
    const QString question = m_kind == DocumentKind::Purchase ? u"您确定要删除入库编号[%1]这条记录?"_s
                             : m_kind == DocumentKind::Sales  ? u"您确定要删除销售编号[%1]这条记录?"_s
                                                              : u"您确定要删除调拨单号[%1]这条记录?"_s;
    if (!m_app.messages().ask(question.arg(number)))
        return;
    try {
        const QString refusal = DocumentList(m_app.db(), m_kind).remove(focusedValue(u"AutoID"_s).toInt(), number);
        if (!refusal.isEmpty())
            m_app.messages().warn(refusal);
    } catch (const VanishedRow &e) {
        // The list reloads below, without the document.
        showFailure(m_app.messages(), e);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    afterChange();
}

void DocumentListFrm::btnExecClick()
{
    const int id = focusedRow() < 0 ? 0 : focusedValue(u"AutoID"_s).toInt();
    ExecuteDocument(m_app).execute(m_kind, id, [this] {
        if (m_kind == DocumentKind::Transfer) {
            loadDefault();
            return;
        }
        ClearFilter();
        // The month whatever the state, so the executed document stays in view.
        DocumentListFilter filter = DocumentListFilter::defaultFor(m_kind);
        filter.state.reset();
        LoadList(filter);
    });
}

void DocumentListFrm::btnSearchClick()
{
    panelSearch->setVisible(!panelSearch->isVisible());
}

void DocumentListFrm::btnPrintClick()
{
    if (focusedRow() < 0)
        return;
    const int id = focusedValue(u"AutoID"_s).toInt();
    ReportData data;
    try {
        const DocumentList list(m_app.db(), m_kind);
        data.master = list.printHeader(id);
        data.detail = list.printLines(id);
        data.printSettings = OpenPrintSettings(m_app.db());
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    TReportFormF::run(m_app, this, noun(), noun(), std::move(data));
}

void DocumentListFrm::btnCloseClick()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void DocumentListFrm::RzBitBtn1Click()
{
    DocumentListFilter filter;
    const bool transfer = m_kind == DocumentKind::Transfer;
    if (ckDate->isChecked()) {
        if (isBlank(date1)) {
            m_app.messages().warn(transfer ? u"请输入开始日期!"_s : u"请输入开始时间!"_s);
            return;
        }
        if (isBlank(date2)) {
            m_app.messages().warn(transfer ? u"请输入结束日期!"_s : u"请输入结束时间!"_s);
            return;
        }
        filter.from = date1->date();
        filter.to = date2->date();
    }
    try {
        const Lookups lookups = m_app.lookups();
        if (transfer) {
            if (ck_zxzt->isChecked()) {
                if (cmbZxzt->currentText().isEmpty()) {
                    m_app.messages().warn(u"请选择执行状态!"_s);
                    return;
                }
                filter.state = cmbZxzt->currentText();
            }
            if (ck_dcck->isChecked()) {
                if (cmbDcck->currentText().isEmpty()) {
                    m_app.messages().warn(u"请选择调出仓库!"_s);
                    return;
                }
                filter.sourceWarehouseId = lookups.GetWarehouseID(cmbDcck->currentText());
            }
            if (ck_drck->isChecked()) {
                if (cmbDrck->currentText().isEmpty()) {
                    m_app.messages().warn(u"请选择调入仓库!"_s);
                    return;
                }
                filter.destinationWarehouseId = lookups.GetWarehouseID(cmbDrck->currentText());
            }
            if (ckOperator->isChecked())
                filter.operatorName = EditDbr->text();
        } else {
            const bool purchase = m_kind == DocumentKind::Purchase;
            if (ckParty->isChecked()) {
                if (cmbParty->currentText().isEmpty()) {
                    m_app.messages().warn(purchase ? u"请选择供货商!"_s : u"请选择客户!"_s);
                    return;
                }
                filter.partyId = purchase ? lookups.GetSupplierID(cmbParty->currentText())
                                          : lookups.GetCustomerID(cmbParty->currentText());
            }
            if (ckWarehouse->isChecked()) {
                if (cmbWarehouse->currentText().isEmpty()) {
                    m_app.messages().warn(u"请选择仓库!"_s);
                    return;
                }
                filter.warehouseId = lookups.GetWarehouseID(cmbWarehouse->currentText());
            }
            if (ck_zxzt->isChecked()) {
                if (cmbZxzt->currentText().isEmpty()) {
                    m_app.messages().warn(u"请选择执行状态!"_s);
                    return;
                }
                filter.state = cmbZxzt->currentText();
            }
            if (ckOperator->isChecked()) {
                if (cmbOperator->currentText().isEmpty()) {
                    m_app.messages().warn(purchase ? u"请选择操作人!"_s : u"请选择发货人!"_s);
                    return;
                }
                filter.operatorName = cmbOperator->currentText();
            }
            filter.returnsOnly = ck_isth->isChecked();
        }
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e, failedText());
        return;
    }
    LoadList(filter);
}
