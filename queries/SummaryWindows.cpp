/*
 * Builds the purchase, sales and transfer summary windows on QueryWindow. Each constructor adds
 * its filter controls, its three buttons, its grid columns and its document opener. Each runQuery
 * reads those controls into a filter struct and hands it to SummaryQueries. The base search()
 * calls runQuery, puts the table on the grid, applies the columns and then calls afterSearch. The
 * sales window uses afterSearch to hide the per-document columns when its last shown result was
 * per customer.
 */
#include "SummaryWindows.h"

#include "AppContext.h"
#include "DataTable.h"
#include "Lookups.h"
#include "Progress.h"
#include "SummaryQueries.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Progress text shown while any of the three statements runs.
const QString searching = u"查询数据......"_s;

// Red-row rule for the purchase and sales windows: a true isth draws the row red, and a null isth
// reads as false.
bool returnRow(const DataTable &table, int row)
{
    return table.value(row, u"isth"_s).toBool();
}

// The window is the context of every connection, so the lambdas stop being called once the window
// is gone.
void addCommonButtons(QWidget *window, QPushButton *search, QPushButton *excel, QPushButton *close,
                      const std::function<void()> &onSearch, const std::function<void()> &onExcel)
{
    QObject::connect(search, &QPushButton::clicked, window, onSearch);
    QObject::connect(excel, &QPushButton::clicked, window, onExcel);
    QObject::connect(close, &QPushButton::clicked, window, [window] { closeWindowOf(window); });
}

} // namespace

// Filters are laid out four to a row in the order they are added, so the two dates, the number and
// the supplier fill the first row.
TRkhzF::TRkhzF(AppContext &app, QWidget *parent)
    : QueryWindow(app, GridKind::Plain, parent)
{
    setObjectName(u"RkhzF"_s);
    setWindowTitle(u"采购汇总"_s);
    m_date1 = addDate(u"EditDate1"_s, u"开始日期"_s);
    m_date2 = addDate(u"EditDate2"_s, u"结束日期"_s);
    m_number = addLineEdit(u"EditRkbh"_s, u"入库编号"_s);
    m_supplier = addCombo(u"cmbGhs"_s, u"供货商"_s, app.lookups().GetSupplierList());
    // One statement each: the order of the buttons is the order they are made in.
    QPushButton *searchButton = addButton(u"btnSearch"_s, u"查询"_s);
    QPushButton *excelButton = addButton(u"btnExcel"_s, u"导出"_s);
    QPushButton *closeButton = addButton(u"btnClose"_s, u"退出"_s);
    addCommonButtons(this, searchButton, excelButton, closeButton, [this] { search(); }, [this] { exportExcel(u"入库汇总.xlsx"_s); });
    // AutoID, ck and isth have no column, so they stay hidden, but they remain in the table, where
    // the red rule and the opener read them.
    setColumns({
        {u"xh"_s, u"序号"_s, {}, DataGrid::Footer::Count},
        {u"bh"_s, u"入库单编号"_s},
        {u"rq"_s, u"入库日期"_s},
        {u"ghs"_s, u"供货商名称"_s},
        {u"zl"_s, u"总重量"_s, {}, DataGrid::Footer::Sum, u"0.00"_s},
        {u"je"_s, u"入库金额"_s, u"#,##0.00"_s, DataGrid::Footer::Sum, u"#,##0.00"_s},
        {u"czr"_s, u"操作人"_s},
    });
    setRedRows(returnRow);
    // A double-click opens the purchase document whose id is in AutoID.
    setDocumentOpener(WindowKind::PurchaseEditor, u"AutoID"_s, u"查看入库单"_s);
}

std::optional<DataTable> TRkhzF::runQuery()
{
    ProgressScope progress(app().progress(), searching);
    PurchaseSummaryFilter filter;
    // An end left unset stays open, and a set end includes its whole day.
    filter.dates = {m_date1->value(), m_date2->value()};
    filter.number = m_number->text();
    filter.supplier = m_supplier->currentText();
    return SummaryQueries::purchase(app().db(), filter);
}

// The two dates, the number and the customer fill the first filter row; the mnemonic and the check
// box go on the second.
TXshzF::TXshzF(AppContext &app, QWidget *parent)
    : QueryWindow(app, GridKind::Plain, parent)
{
    setObjectName(u"XshzF"_s);
    setWindowTitle(u"销售汇总"_s);
    m_date1 = addDate(u"EditDate1"_s, u"开始日期"_s);
    m_date2 = addDate(u"EditDate2"_s, u"结束日期"_s);
    // Made by hand rather than with addLineEdit so that the label returned by addFilter can be
    // kept and disabled together with the edit.
    m_number = new QLineEdit(filterBox());
    m_number->setObjectName(u"EditRkbh"_s);
    m_numberLabel = addFilter(u"销售编号"_s, m_number, u"Label3"_s);
    m_customer = addCombo(u"cmbGhs"_s, u"客户名称"_s, app.lookups().GetCustomerList());
    m_mnemonic = addLineEdit(u"edtZJM"_s, u"客户助记码"_s);
    m_perCustomer = addCheck(u"chkHZ"_s, u"汇总"_s, false);
    // clicked comes only from a click by the user, not from setChecked, so the number box follows
    // what the user did.
    connect(m_perCustomer, &QCheckBox::clicked, this, &TXshzF::chkHZClick);
    // One statement each: the order of the buttons is the order they are made in.
    QPushButton *searchButton = addButton(u"btnSearch"_s, u"查询"_s);
    QPushButton *excelButton = addButton(u"btnExcel"_s, u"导出"_s);
    QPushButton *closeButton = addButton(u"btnClose"_s, u"退出"_s);
    addCommonButtons(this, searchButton, excelButton, closeButton, [this] { search(); }, [this] { exportExcel(u"销售汇总.xlsx"_s); });
    setColumns({
        {u"xh"_s, u"序号"_s, {}, DataGrid::Footer::Count},
        {u"bh"_s, u"销售单编号"_s},
        {u"ck"_s, u"仓库"_s},
        {u"rq"_s, u"销售日期"_s},
        {u"ghs"_s, u"客户"_s},
        {u"je"_s, u"销售金额"_s, u"#,##0.00"_s, DataGrid::Footer::Sum, u"#,##0.00"_s},
        {u"zl"_s, u"销售理论重量"_s, u"#,##0.####"_s, DataGrid::Footer::Sum, u"0.00"_s},
        {u"sjzl"_s, u"销售实际重量"_s, u"#,##0.####"_s, DataGrid::Footer::Sum, u"0.00"_s},
        {u"czr"_s, u"操作人"_s},
        {u"fhr"_s, u"发货人"_s},
    });
    // czr starts hidden and stays hidden, since afterSearch only toggles bh, rq, fhr and ck.
    setFieldHidden(u"czr"_s, true);
    setRedRows(returnRow);
    setDocumentOpener(WindowKind::SalesEditor, u"AutoID"_s, u"查看销售单"_s);
}

// The per-customer statement does not use the number, so the box is locked and emptied while the
// check box is ticked.
void TXshzF::chkHZClick()
{
    const bool perCustomer = m_perCustomer->isChecked();
    m_numberLabel->setEnabled(!perCustomer);
    m_number->setEnabled(!perCustomer);
    if (perCustomer)
        m_number->clear();
}

// m_shownPerCustomer changes only after sales() returns. If the statement throws, search() keeps
// the old rows, and the flag still describes them.
std::optional<DataTable> TXshzF::runQuery()
{
    ProgressScope progress(app().progress(), searching);
    SalesSummaryFilter filter;
    filter.dates = {m_date1->value(), m_date2->value()};
    filter.number = m_number->text();
    filter.customer = m_customer->currentText();
    filter.mnemonic = m_mnemonic->text();
    filter.perCustomer = m_perCustomer->isChecked();
    DataTable table = SummaryQueries::sales(app().db(), filter);
    m_shownPerCustomer = filter.perCustomer;
    return table;
}

// Per-customer rows leave these fields empty, so they are hidden for such a result and shown again
// after a per-document one. m_hasResult is already set here, so each call reapplies the columns.
void TXshzF::afterSearch()
{
    for (const QString &field : {u"bh"_s, u"rq"_s, u"fhr"_s, u"ck"_s})
        setFieldHidden(field, m_shownPerCustomer);
}

// Fields and columns use the names the transfer statement gives. No red-row rule is set, so every
// row keeps the default color.
TdbhzF::TdbhzF(AppContext &app, QWidget *parent)
    : QueryWindow(app, GridKind::Plain, parent)
{
    setObjectName(u"dbhzF"_s);
    setWindowTitle(u"调拨汇总"_s);
    m_begin = addDate(u"edtBegin"_s, u"开始日期"_s);
    m_end = addDate(u"edtEnd"_s, u"结束日期"_s);
    m_number = addLineEdit(u"edtBH"_s, u"调拨编号"_s);
    // The warehouse list is read once and feeds both the source and the destination combo.
    const QStringList warehouses = app.lookups().GetWarehouseList();
    m_source = addCombo(u"cbbDCCK"_s, u"调出仓库"_s, warehouses);
    m_destination = addCombo(u"cbbDRCK"_s, u"调入仓库"_s, warehouses);
    // One statement each: the order of the buttons is the order they are made in.
    QPushButton *searchButton = addButton(u"btnSearch"_s, u"查询"_s);
    QPushButton *excelButton = addButton(u"btnExcel"_s, u"导出"_s);
    QPushButton *closeButton = addButton(u"btnClose"_s, u"退出"_s);
    addCommonButtons(this, searchButton, excelButton, closeButton, [this] { search(); }, [this] { exportExcel(u"调拨汇总.xlsx"_s); });
    setColumns({
        {u"序号"_s, u"序号"_s, {}, DataGrid::Footer::Count},
        {u"调拨日期"_s, u"调拨日期"_s},
        {u"调拨编号"_s, u"调拨单编号"_s},
        {u"调出仓库"_s, u"调出仓库"_s},
        {u"调入仓库"_s, u"调入仓库"_s},
        {u"调拨金额"_s, u"调拨金额"_s, u"#,##0.00"_s, DataGrid::Footer::Sum, u"#,##0.00"_s},
        {u"调拨人"_s, u"调拨人"_s},
    });
    setDocumentOpener(WindowKind::TransferEditor, u"AutoID"_s, u"查看调拨单"_s);
}

std::optional<DataTable> TdbhzF::runQuery()
{
    // The filters are read only while the progress text is shown, and the order in which they are
    // assigned does not matter.
    ProgressScope progress(app().progress(), searching);
    TransferSummaryFilter filter;
    filter.dates = {m_begin->value(), m_end->value()};
    filter.source = m_source->currentText();
    filter.destination = m_destination->currentText();
    filter.number = m_number->text();
    return SummaryQueries::transfer(app().db(), filter);
}
