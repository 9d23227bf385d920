/*
 * Three query windows list purchase, sales and transfer document lines. Each constructor adds its
 * filter controls, buttons and grid columns. Each runQuery reads those controls into a filter
 * struct and returns the table from the matching LineQueries function, or nothing. Purchase and
 * sales rows whose isth value is true are painted red as returns. All three export through
 * exportLineQuery, and only the purchase and transfer windows print. The transfer window also
 * hides the columns that its grouped rows leave empty, after each search.
 */
#include "LineQueryWindows.h"

#include "AppContext.h"
#include "DataTable.h"
#include "LineQueries.h"
#include "Lookups.h"
#include "Messages.h"
#include "Progress.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Row predicate for setRedRows. The line queries make a return line's quantities, weights and
// amounts negative, so the red rows are the ones that subtract from the footer sums.
bool returnRow(const DataTable &table, int row)
{
    return table.value(row, u"isth"_s).toBool();
}

// With both boxes unchecked, KindFilter::any() is false, and each query then gives nothing.
KindFilter kinds(const QCheckBox *profile, const QCheckBox *hardware)
{
    return {profile->isChecked(), hardware->isChecked()};
}

} // namespace

// Before the first query it returns silently. After a query with no rows it warns instead of
// asking for a file. If the file dialog returns an empty name, for example on cancel, nothing is
// written.
void exportLineQuery(QueryWindow &window, AppContext &app)
{
    if (!window.hasResult())
        return;
    if (window.result().rowCount() == 0) {
        app.messages().warn(u"无数据,无法导出!"_s);
        return;
    }
    const QString file = askExportFile(app, &window, {}, u"导出为"_s);
    if (!file.isEmpty())
        window.exportTo(file);
}

// The columns are declared by field name, so their order here need not follow the statement's
// field order.
TRkSearchF::TRkSearchF(AppContext &app, QWidget *parent)
    : QueryWindow(app, GridKind::Grouping, parent)
{
    setObjectName(u"RkSearchF"_s);
    setWindowTitle(u"采购查询"_s);
    m_date1 = addDate(u"EditDate1"_s, u"开始日期"_s);
    m_date2 = addDate(u"EditDate2"_s, u"结束日期"_s);
    m_profile = addCheck(u"Ck_xc"_s, u"型材"_s, true);
    m_hardware = addCheck(u"RzCheckBox1"_s, u"五金"_s, true);
    m_supplier = addCombo(u"cmbGhs"_s, u"供货商"_s, app.lookups().GetSupplierList());
    m_warehouse = addCombo(u"cbbCK"_s, u"仓  库"_s, app.lookups().GetWarehouseList());
    m_code = addLineEdit(u"edtDM"_s, u"代码"_s);
    m_name = addLineEdit(u"EditPm"_s, u"品名"_s);
    connect(addButton(u"btnSearch"_s, u"查询"_s), &QPushButton::clicked, this, [this] { search(); });
    connect(addButton(u"RzBitBtn1"_s, u"导出Excel"_s), &QPushButton::clicked, this, &TRkSearchF::RzBitBtn1Click);
    connect(addButton(u"btn1"_s, u"打印"_s), &QPushButton::clicked, this, &TRkSearchF::btn1Click);
    connect(addButton(u"btnClose"_s, u"退出"_s), &QPushButton::clicked, this, [this] { closeWindowOf(this); });
    const QString money = u"#,##0.00"_s;
    // Quantity, weight, actual weight and amount show footer sums, and a return line's negative
    // values net out of them.
    setColumns({
        {u"xh"_s, u"序号"_s},
        {u"rkrq"_s, u"入库日期"_s},
        {u"gysmc"_s, u"供应商名称"_s},
        {u"ys"_s, u"表面颜色"_s},
        {u"pp"_s, u"品牌"_s},
        {u"xl"_s, u"系列"_s},
        {u"dm"_s, u"代码"_s},
        {u"xc"_s, u"产品名称"_s},
        {u"gg"_s, u"规格"_s},
        {u"dw"_s, u"单位"_s},
        {u"bh"_s, u"壁厚"_s},
        {u"xccd"_s, u"型材长度"_s},
        {u"rksl"_s, u"数量"_s, {}, DataGrid::Footer::Sum, {}, true},
        {u"llmz"_s, u"理论米重"_s},
        {u"zl"_s, u"重量"_s, {}, DataGrid::Footer::Sum, {}, true},
        {u"cj"_s, u"厂家"_s},
        {u"sjzl"_s, u"实际重量"_s, {}, DataGrid::Footer::Sum},
        {u"dj"_s, u"单价"_s, money},
        {u"je"_s, u"金额"_s, money, DataGrid::Footer::Sum},
        {u"ck"_s, u"仓库"_s},
        {u"bz"_s, u"备注"_s},
    });
    // The maker column is still filled by the purchase query but stays hidden.
    setFieldHidden(u"cj"_s, true);
    setRedRows(returnRow);
}

// The progress scope covers the whole query and closes when the table is returned. No kind check
// is needed here, because LineQueries::purchase itself gives nothing when neither kind is chosen.
std::optional<DataTable> TRkSearchF::runQuery()
{
    ProgressScope progress(app().progress(), u"查询数据..."_s);
    PurchaseLineFilter filter;
    filter.kinds = kinds(m_profile, m_hardware);
    filter.dates = {m_date1->value(), m_date2->value()};
    filter.name = m_name->text();
    filter.code = m_code->text();
    // Only the warehouse text is trimmed here. The supplier goes as the combo shows it, and the
    // code is trimmed by the query.
    filter.warehouse = m_warehouse->currentText().trimmed();
    filter.supplier = m_supplier->currentText();
    return LineQueries::purchase(app().db(), filter);
}

void TRkSearchF::RzBitBtn1Click()
{
    exportLineQuery(*this, app());
}

// On no result or no rows, printing is skipped silently, whereas export warns on an empty result.
void TRkSearchF::btn1Click()
{
    if (!hasResult() || result().rowCount() == 0)
        return;
    print(u"采购查询"_s, u"采购查询"_s);
}

// Same layout as the purchase window, plus a customer mnemonic field, and with no print button.
TXsSearchF::TXsSearchF(AppContext &app, QWidget *parent)
    : QueryWindow(app, GridKind::Grouping, parent)
{
    setObjectName(u"XsSearchF"_s);
    setWindowTitle(u"销售查询"_s);
    m_date1 = addDate(u"EditDate1"_s, u"开始日期"_s);
    m_date2 = addDate(u"EditDate2"_s, u"结束日期"_s);
    m_profile = addCheck(u"Ck_xc"_s, u"型材"_s, true);
    m_hardware = addCheck(u"Ck_wj"_s, u"五金"_s, true);
    m_mnemonic = addLineEdit(u"edtZJM"_s, u"客户助记码"_s);
    m_customer = addCombo(u"cmbKh"_s, u"客户名称"_s, app.lookups().GetCustomerList());
    m_code = addLineEdit(u"edtDM"_s, u"产品代码"_s);
    m_name = addLineEdit(u"EditPm"_s, u"产品名称"_s);
    connect(addButton(u"btnSearch"_s, u"查询"_s), &QPushButton::clicked, this, [this] { search(); });
    connect(addButton(u"RzBitBtn1"_s, u"导出Excel"_s), &QPushButton::clicked, this,
            [this] { exportLineQuery(*this, this->app()); });
    connect(addButton(u"btnClose"_s, u"退出"_s), &QPushButton::clicked, this, [this] { closeWindowOf(this); });
    const QString money = u"#,##0.00"_s;
    setColumns({
        {u"xh"_s, u"序号"_s},
        {u"rkrq"_s, u"出库日期"_s},
        {u"khmc"_s, u"客户名称"_s},
        {u"ys"_s, u"表面颜色"_s},
        {u"pp"_s, u"品牌"_s},
        {u"xl"_s, u"系列"_s},
        {u"dm"_s, u"代码"_s},
        {u"xc"_s, u"产品名称"_s},
        {u"gg"_s, u"规格"_s},
        {u"dw"_s, u"单位"_s},
        {u"rksl"_s, u"数量"_s, {}, DataGrid::Footer::Sum, {}, true},
        {u"bh"_s, u"壁厚"_s},
        {u"xccd"_s, u"型材长度"_s},
        {u"llmz"_s, u"理论米重"_s},
        {u"zl"_s, u"重量"_s, {}, DataGrid::Footer::Sum, {}, true},
        {u"cj"_s, u"厂家"_s},
        {u"sjzl"_s, u"实际重量"_s, {}, DataGrid::Footer::Sum},
        {u"shl"_s, u"包装损耗率"_s},
        {u"dj"_s, u"单价"_s, money},
        {u"je"_s, u"金额"_s, money, DataGrid::Footer::Sum, money},
        {u"ck"_s, u"仓库"_s},
        {u"bz"_s, u"备注"_s},
    });
    setFieldHidden(u"cj"_s, true);
    setRedRows(returnRow);
}

// When neither kind is checked it returns before any progress is shown.
std::optional<DataTable> TXsSearchF::runQuery()
{
    SalesLineFilter filter;
    filter.kinds = kinds(m_profile, m_hardware);
    if (!filter.kinds.any())
        return std::nullopt;
    ProgressScope progress(app().progress(), u"查询数据中..."_s);
    // Hardware has no colour, series, wall, bar length or weights.
    const bool hardwareOnly = !filter.kinds.profile;
    // The hiding is decided from the checkboxes before the query runs, so it applies even if the
    // query then returns nothing. Checking profile again shows the columns on the next search.
    for (const QString &field : {u"ys"_s, u"xl"_s, u"bh"_s, u"xccd"_s, u"llmz"_s, u"zl"_s, u"sjzl"_s, u"shl"_s})
        setFieldHidden(field, hardwareOnly);
    filter.dates = {m_date1->value(), m_date2->value()};
    filter.name = m_name->text();
    // Both mnemonic and customer are passed, and the query lets a non-empty mnemonic win over the
    // customer.
    filter.mnemonic = m_mnemonic->text();
    filter.customer = m_customer->currentText();
    filter.code = m_code->text();
    return LineQueries::sales(app().db(), filter);
}

// Both warehouse combos are filled from the same list. The summary box starts unchecked, which
// gives one row per transfer line.
TDbSearchF::TDbSearchF(AppContext &app, QWidget *parent)
    : QueryWindow(app, GridKind::Grouping, parent)
{
    setObjectName(u"DbSearchF"_s);
    setWindowTitle(u"调拨查询"_s);
    m_date1 = addDate(u"EditDate1"_s, u"开始日期"_s);
    m_date2 = addDate(u"EditDate2"_s, u"结束日期"_s);
    m_profile = addCheck(u"Ck_xc"_s, u"型材"_s, true);
    m_hardware = addCheck(u"Ck_wj"_s, u"五金"_s, true);
    const QStringList warehouses = app.lookups().GetWarehouseList();
    m_destination = addCombo(u"cbbDRCK"_s, u"调入仓库"_s, warehouses);
    m_source = addCombo(u"cbbDCCK"_s, u"调出仓库"_s, warehouses);
    m_code = addLineEdit(u"edtDM"_s, u"代码"_s);
    m_grouped = addCheck(u"chkHZ"_s, u"汇总"_s, false);
    connect(addButton(u"btnSearch"_s, u"查询"_s), &QPushButton::clicked, this, [this] { search(); });
    connect(addButton(u"RzBitBtn1"_s, u"导出Excel"_s), &QPushButton::clicked, this,
            [this] { exportLineQuery(*this, this->app()); });
    // This print runs even without a result or rows, unlike the purchase window's print.
    connect(addButton(u"btn1"_s, u"打印"_s), &QPushButton::clicked, this,
            [this] { print(u"调拨明细"_s, u"调拨明细"_s); });
    connect(addButton(u"btnClose"_s, u"退出"_s), &QPushButton::clicked, this, [this] { closeWindowOf(this); });
    const QString money = u"#,##0.00"_s;
    // No red rows are set here, because the transfer query neither negates return lines nor
    // returns isth.
    setColumns({
        {u"xh"_s, u"序号"_s},
        {u"ckck"_s, u"调出仓库"_s},
        {u"rkck"_s, u"调入仓库"_s},
        {u"dbrq"_s, u"调拨日期"_s},
        {u"dm"_s, u"代码"_s},
        {u"xc"_s, u"品名"_s},
        {u"gg"_s, u"规格"_s},
        {u"dw"_s, u"单位"_s},
        {u"rksl"_s, u"数量"_s, {}, DataGrid::Footer::Sum},
        {u"dj"_s, u"单价"_s, u"#,##0.####"_s},
        {u"je"_s, u"金额"_s, money, DataGrid::Footer::Sum, money},
        {u"pp"_s, u"厂家"_s},
        {u"bz"_s, u"备注"_s},
    });
}

std::optional<DataTable> TDbSearchF::runQuery()
{
    TransferLineFilter filter;
    filter.kinds = kinds(m_profile, m_hardware);
    if (!filter.kinds.any())
        return std::nullopt;
    ProgressScope progress(app().progress(), u"查询数据中..."_s);
    filter.dates = {m_date1->value(), m_date2->value()};
    filter.destination = m_destination->currentText();
    filter.source = m_source->currentText();
    filter.code = m_code->text();
    // When grouped is set, the statement sums per source, destination and product and fills only
    // some fields.
    filter.grouped = m_grouped->isChecked();
    return LineQueries::transfer(app().db(), filter);
}

// It hides date, maker and remark, which grouped rows leave empty. It reads the checkbox at this
// point, so toggling it alone changes the columns only after the next search.
void TDbSearchF::afterSearch()
{
    const bool grouped = m_grouped->isChecked();
    for (const QString &field : {u"dbrq"_s, u"pp"_s, u"bz"_s})
        setFieldHidden(field, grouped);
}
