/*
 * Builds four query windows on QueryWindow: profit analysis, purchase settlement statistics, the
 * payment ledger and sales settlement statistics. Each constructor adds named filter widgets,
 * buttons and grid columns. Each runQuery copies the widgets into the matching SettlementStats
 * filter and returns that function's table. The purchase and sales windows also record the filter
 * that produced the shown rows, which their afterSearch uses to hide columns. The helpers below
 * are shared by these windows.
 */
#include "SettlementStatsWindows.h"

#include "AppContext.h"
#include "DataTable.h"
#include "GridExport.h"
#include "Lookups.h"
#include "Messages.h"
#include "Progress.h"
#include "SettlementStats.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// Display and footer-sum pattern for money columns: thousands separators and two fixed decimals.
const QString money = u"#,##0.00"_s;
// Weight pattern: thousands separators and up to four decimals, so 1234.5 shows as 1,234.5.
const QString weight = u"#,##0.####"_s;
// The wait text used by the purchase and sales windows; the profit window passes its own text.
const QString searching = u"查询数据中，请稍候..."_s;

// "查询" stays disabled while its query runs, and comes back whatever happens.
class DisabledWhileRunning
{
public:
    explicit DisabledWhileRunning(QPushButton *button)
        : m_button(button)
    {
        m_button->setEnabled(false);
    }
    ~DisabledWhileRunning() { m_button->setEnabled(true); }
    // A copy would re-enable the same button a second time, so one guard stays tied to one
    // disable.
    Q_DISABLE_COPY_MOVE(DisabledWhileRunning)

private:
    QPushButton *m_button;
};

// A drop-down list without an empty item: once chosen, a value stays in force.
void makeDropDown(QComboBox *combo)
{
    // The list is not editable, so only listed names can reach the filter, where a name that is
    // not found gives no rows.
    combo->setEditable(false);
    // Starting with no item chosen leaves currentText empty, which the filters read as "all" until
    // the user picks an entry.
    combo->setCurrentIndex(-1);
}

// The top panel and the grid carry the names the forms give them.
void nameParts(QGroupBox *panel, QWidget *grid, const QString &gridName)
{
    panel->setObjectName(u"RzPanel1"_s);
    panel->setTitle({});
    grid->setObjectName(gridName);
}

// rb1 "已结算" (chosen) and rb2 "未结算"; returns rb1.
QRadioButton *addSettledRadios(QGroupBox *box, const std::function<QWidget *(const QString &, QWidget *)> &add)
{
    // Both radios need one parent because Qt makes sibling radio buttons exclusive, so checking
    // one clears the other.
    auto *holder = new QWidget(box);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *settled = new QRadioButton(u"已结算"_s, holder);
    settled->setObjectName(u"rb1"_s);
    settled->setChecked(true);
    auto *open = new QRadioButton(u"未结算"_s, holder);
    open->setObjectName(u"rb2"_s);
    layout->addWidget(settled);
    layout->addWidget(open);
    // An empty label is passed, so the pair stands in the filter panel without a caption.
    add({}, holder);
    // Only rb1 is returned, because "not checked" on it already means rb2 is chosen.
    return settled;
}

// Returns true after warning when nothing has been searched yet or the last search gave zero rows;
// the print buttons print only on false.
bool nothingToPrint(AppContext &app, bool hasResult, const DataTable &table)
{
    if (hasResult && table.rowCount() > 0)
        return false;
    app.messages().warn(u"无数据!"_s);
    return true;
}

} // namespace

TLrfxF::TLrfxF(AppContext &app, QWidget *parent)
    : QueryWindow(app, GridKind::Plain, parent)
{
    setObjectName(u"LrfxF"_s);
    setWindowTitle(u"利润分析"_s);
    nameParts(filterBox(), grid(), u"grd1"_s);
    m_customer = addCombo(u"cmbKH"_s, u"客户"_s, app.lookups().GetCustomerList());
    m_state = addCombo(u"cmbJSZT"_s, u"结算状态"_s, {u"已结算"_s, u"未结算"_s});
    makeDropDown(m_state);
    m_date1 = addDate(u"date1"_s, u"日期"_s);
    m_date2 = addDate(u"date2"_s, u"---"_s);
    // This window has no DisabledWhileRunning guard, so its "查询" stays enabled while the query
    // runs.
    connect(addButton(u"RzBitBtn1"_s, u"查询"_s), &QPushButton::clicked, this, [this] { search(); });
    connect(addButton(u"RzBitBtn2"_s, u"打印"_s), &QPushButton::clicked, this, &TLrfxF::RzBitBtn2Click);
    connect(addButton(u"RzBitBtn3"_s, u"退出"_s), &QPushButton::clicked, this, [this] { closeWindowOf(this); });
    setColumns({
        {u"序号"_s, u"序号"_s},
        {u"订单编号"_s, u"订单编号"_s},
        {u"销售日期"_s, u"销售日期"_s},
        {u"名称"_s, u"名称"_s},
        {u"客户名称"_s, u"客户名称"_s},
        {u"结算状态"_s, u"结算状态"_s},
        {u"理论重量"_s, u"理论重量"_s, weight},
        {u"实际重量"_s, u"实际重量"_s, weight},
        {u"成本价"_s, u"成本价"_s, money},
        {u"销售价"_s, u"销售价"_s, money},
        {u"成本金额"_s, u"成本金额"_s, money},
        {u"销售金额"_s, u"销售金额"_s, money, DataGrid::Footer::Sum, money},
        {u"利润金额"_s, u"利润金额"_s, money, DataGrid::Footer::Sum, money},
    });
}

std::optional<DataTable> TLrfxF::runQuery()
{
    ProgressScope progress(app().progress(), u"查找数据中，请稍候..."_s);
    ProfitFilter filter;
    filter.customer = m_customer->currentText();
    // Before a state is chosen the text is empty, and the profit filter then takes both settled
    // and unsettled rows.
    filter.settleState = m_state->currentText();
    // Each date edit can be empty, which leaves that end of the range open.
    filter.dates = {m_date1->value(), m_date2->value()};
    return SettlementStats::profit(app().db(), filter);
}

void TLrfxF::RzBitBtn2Click()
{
    if (!nothingToPrint(app(), hasResult(), result()))
        print(u"利润分析"_s, u"利润分析"_s, PrintSettings::With);
}

TJhjstjF::TJhjstjF(AppContext &app, QWidget *parent)
    : QueryWindow(app, GridKind::Plain, parent)
{
    setObjectName(u"JhjstjF"_s);
    setWindowTitle(u"采购结算统计"_s);
    nameParts(filterBox(), grid(), u"grd1"_s);
    const Lookups lookups = app.lookups();
    m_warehouse = addCombo(u"cmbCK"_s, u"仓库"_s, lookups.GetWarehouseList());
    makeDropDown(m_warehouse);
    m_supplier = addCombo(u"cmbGYS"_s, u"供应商"_s, lookups.GetSupplierList());
    makeDropDown(m_supplier);
    m_date1 = addDate(u"date1"_s, u"日期"_s);
    m_date2 = addDate(u"date2"_s, u"---"_s);
    m_settled = addSettledRadios(filterBox(), [this](const QString &l, QWidget *w) { return addFilter(l, w); });
    m_search = addButton(u"RzBitBtn1"_s, u"查询"_s);
    connect(m_search, &QPushButton::clicked, this, [this] { search(); });
    connect(addButton(u"RzBitBtn2"_s, u"打印"_s), &QPushButton::clicked, this, &TJhjstjF::RzBitBtn2Click);
    connect(addButton(u"btnExport"_s, u"导出"_s), &QPushButton::clicked, this,
            [this] { ExportGridToExcel(this->app(), *grid(), u"采购结算统计"_s); });
    connect(addButton(u"RzBitBtn3"_s, u"退出"_s), &QPushButton::clicked, this, [this] { closeWindowOf(this); });
    setColumns({
        {u"序号"_s, u"序号"_s},
        {u"订单编号"_s, u"订单编号"_s},
        {u"供应商"_s, u"供应商"_s},
        {u"应付款"_s, u"应付款"_s, money, DataGrid::Footer::Sum, money},
        {u"实付款"_s, u"实付款"_s, money, DataGrid::Footer::Sum, money},
        {u"余额"_s, u"余额"_s, money, DataGrid::Footer::Sum, money},
        {u"结算日期"_s, u"结算日期"_s},
        {u"销售日期"_s, u"销售日期"_s},
        {u"仓库"_s, u"仓库"_s},
        {u"类型"_s, u"类型"_s},
    });
}

std::optional<DataTable> TJhjstjF::runQuery()
{
    ProgressScope progress(app().progress(), searching);
    DisabledWhileRunning busy(m_search);
    PurchaseSettlementFilter filter;
    filter.warehouse = m_warehouse->currentText();
    filter.supplier = m_supplier->currentText();
    filter.dates = {m_date1->value(), m_date2->value()};
    // Checked rb1 asks for settled documents; otherwise rb2 is chosen and unsettled ones are
    // listed.
    filter.settled = m_settled->isChecked();
    DataTable table = SettlementStats::purchase(app().db(), filter);
    // Set only after the query returns a table, so a failed query leaves it describing the rows
    // still shown, not the radio the user has since changed.
    m_shownSettled = filter.settled;
    return table;
}

void TJhjstjF::afterSearch()
{
    // The settlement date is filled only for settled documents, so for an unsettled result the
    // column would be blank and is hidden.
    setFieldHidden(u"结算日期"_s, !m_shownSettled);
}

void TJhjstjF::RzBitBtn2Click()
{
    if (!nothingToPrint(app(), hasResult(), result()))
        print(u"采购结算统计"_s, u"进货结算统计"_s, PrintSettings::With);
}

TFklsztjF::TFklsztjF(AppContext &app, QWidget *parent)
    : QueryWindow(app, GridKind::Plain, parent)
{
    setObjectName(u"FklsztjF"_s);
    setWindowTitle(u"收付款统计"_s);
    // The grid name differs from the other three windows, where it is grd1.
    nameParts(filterBox(), grid(), u"cxGrid1"_s);
    m_begin = addDate(u"EditKsrq"_s, u"开始日期:"_s);
    m_end = addDate(u"EditJzrq"_s, u"截止日期:"_s);
    connect(addButton(u"RzBitBtn1"_s, u"查询"_s), &QPushButton::clicked, this, [this] { search(); });
    connect(addButton(u"RzBitBtn2"_s, u"打印"_s), &QPushButton::clicked, this, &TFklsztjF::RzBitBtn2Click);
    connect(addButton(u"RzBitBtn3"_s, u"退出"_s), &QPushButton::clicked, this, [this] { closeWindowOf(this); });
    setColumns({
        {u"序号"_s, u"序号"_s},
        {u"订单编号"_s, u"订单编号"_s},
        {u"结算日期"_s, u"结算日期"_s},
        {u"类型"_s, u"类型"_s},
        {u"客户/供应商"_s, u"客户/供应商"_s},
        {u"金额"_s, u"金额"_s, money, DataGrid::Footer::Sum, money},
        {u"仓库"_s, u"仓库"_s},
    });
}

std::optional<DataTable> TFklsztjF::runQuery()
{
    // The two edits form the DateFilter directly; this query runs without a progress message or a
    // disabled button.
    return SettlementStats::payments(app().db(), {m_begin->value(), m_end->value()});
}

void TFklsztjF::RzBitBtn2Click()
{
    if (!nothingToPrint(app(), hasResult(), result()))
        print(u"付款流水账"_s, u"付款流水账"_s, PrintSettings::With);
}

TXsjstjF::TXsjstjF(AppContext &app, QWidget *parent)
    : QueryWindow(app, GridKind::Plain, parent)
{
    setObjectName(u"XsjstjF"_s);
    setWindowTitle(u"销售结算统计"_s);
    nameParts(filterBox(), grid(), u"grd1"_s);
    const Lookups lookups = app.lookups();
    m_warehouse = addCombo(u"cmbCK"_s, u"仓库"_s, lookups.GetWarehouseList());
    makeDropDown(m_warehouse);
    // A mnemonic takes precedence over the chosen customer name in the sales filter.
    m_mnemonic = addLineEdit(u"edtZJM"_s, u"客户助记码"_s);
    // The empty first item takes the customer filter away again.
    m_customer = addCombo(u"cmbKH"_s, u"客户名称"_s, QStringList{QString()} + lookups.GetCustomerList());
    makeDropDown(m_customer);
    m_date1 = addDate(u"date1"_s, u"日期"_s);
    m_date2 = addDate(u"date2"_s, u"-"_s);
    m_settled = addSettledRadios(filterBox(), [this](const QString &l, QWidget *w) { return addFilter(l, w); });
    // 汇总 starts unchecked, so a search lists one row per document until it is ticked.
    m_perCustomer = addCheck(u"chkHZ"_s, u"汇总"_s, false);
    m_search = addButton(u"RzBitBtn1"_s, u"查询"_s);
    connect(m_search, &QPushButton::clicked, this, [this] { search(); });
    connect(addButton(u"RzBitBtn2"_s, u"打印"_s), &QPushButton::clicked, this, &TXsjstjF::RzBitBtn2Click);
    connect(addButton(u"btnExport"_s, u"导出"_s), &QPushButton::clicked, this,
            [this] { ExportGridToExcel(this->app(), *grid(), u"销售结算统计"_s); });
    connect(addButton(u"RzBitBtn3"_s, u"退出"_s), &QPushButton::clicked, this, [this] { closeWindowOf(this); });
    setColumns({
        {u"序号"_s, u"序号"_s},
        {u"订单编号"_s, u"订单编号"_s},
        {u"客户"_s, u"客户"_s},
        {u"应付款"_s, u"应付款"_s, money, DataGrid::Footer::Sum, money},
        {u"实付款"_s, u"实付款"_s, money, DataGrid::Footer::Sum, money},
        {u"优惠金额"_s, u"优惠金额"_s, money},
        {u"余额"_s, u"余额"_s, money, DataGrid::Footer::Sum, money},
        {u"结算日期"_s, u"结算日期"_s},
        {u"销售日期"_s, u"销售日期"_s},
        {u"仓库"_s, u"仓库"_s},
        {u"类型"_s, u"类型"_s},
    });
}

std::optional<DataTable> TXsjstjF::runQuery()
{
    ProgressScope progress(app().progress(), searching);
    DisabledWhileRunning busy(m_search);
    SalesSettlementFilter filter;
    filter.warehouse = m_warehouse->currentText();
    filter.mnemonic = m_mnemonic->text();
    filter.customer = m_customer->currentText();
    filter.dates = {m_date1->value(), m_date2->value()};
    filter.settled = m_settled->isChecked();
    filter.perCustomer = m_perCustomer->isChecked();
    DataTable table = SettlementStats::sales(app().db(), filter);
    // Both flags are recorded only after the table comes back, so afterSearch shapes the columns
    // to the rows actually shown.
    m_shownSettled = filter.settled;
    m_shownPerCustomer = filter.perCustomer;
    return table;
}

void TXsjstjF::afterSearch()
{
    // Per-customer rows fill only 序号, 客户 and the sums, so the document-level columns are hidden
    // for them.
    for (const QString &field : {u"订单编号"_s, u"销售日期"_s, u"仓库"_s, u"类型"_s})
        setFieldHidden(field, m_shownPerCustomer);
    // The date stays visible only for settled per-document results. For example, settled with 汇总
    // hides it, and unsettled without 汇总 hides it too.
    setFieldHidden(u"结算日期"_s, m_shownPerCustomer || !m_shownSettled);
}

void TXsjstjF::RzBitBtn2Click()
{
    if (!nothingToPrint(app(), hasResult(), result()))
        print(u"销售结算统计"_s, u"销售结算统计"_s, PrintSettings::With);
}
