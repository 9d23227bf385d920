/*
 * Provides the modal dialog that hosts a query window, and two query windows: the salesman
 * commission list and the points-exchange list. Each window builds its filters, buttons and
 * columns in its constructor and supplies rows through runQuery, which QueryWindow's search calls.
 * TYwytcSearchF reads the commission rule from the database at most once per window, on first show
 * or first query, and uses it for every later search.
 */
#include "CommissionWindows.h"

#include "AppContext.h"
#include "DataTable.h"
#include "Db.h"
#include "Lookups.h"
#include "Messages.h"
#include "PrintSettings.h"
#include "ReportFormFrm.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The two ends of the day range under one "日期" label.
QWidget *dayRange(QWidget *parent, OptionalDateEdit *&from, OptionalDateEdit *&to)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    // No margins, so the two date fields line up with the other filter widgets.
    layout->setContentsMargins(0, 0, 0, 0);
    from = new OptionalDateEdit(box);
    from->setObjectName(u"date1"_s);
    to = new OptionalDateEdit(box);
    to->setObjectName(u"date2"_s);
    layout->addWidget(from);
    layout->addWidget(to);
    return box;
}

} // namespace

QueryDialog::QueryDialog(QWidget *owner)
    : QDialog(owner)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(960, 600);
}

void QueryDialog::setBody(QueryWindow *body)
{
    m_body = body;
    // The dialog owns and frees it.
    body->setAttribute(Qt::WA_DeleteOnClose, false);
    layout()->addWidget(body);
    // The title is copied once; later changes to the body's title are not followed.
    setWindowTitle(body->windowTitle());
}

TYwytcSearchF::TYwytcSearchF(AppContext &app, QWidget *parent)
    : QueryWindow(app, GridKind::Plain, parent)
{
    setObjectName(u"YwytcSearchF"_s);
    setWindowTitle(u"业务员查询统计"_s);
    grid()->setObjectName(u"grd1"_s);
    // Every title sorts: ascending, descending, back to the statement's order.
    grid()->setSortingEnabled(true);
    m_salesman = addCombo(u"cmbYwy"_s, u"业务员"_s, app.lookups().GetStaffList());
    addFilter(u"日期"_s, dayRange(filterBox(), m_date1, m_date2));
    const QDate today = QDate::currentDate();
    // The default range runs from day 1 of the current month to today.
    m_date1->setDate(QDate(today.year(), today.month(), 1));
    m_date2->setDate(today);
    connect(addButton(u"RzBitBtn1"_s, u"查询"_s), &QPushButton::clicked, this, [this] { search(); });
    connect(addButton(u"btnPrint"_s, u"打印"_s), &QPushButton::clicked, this, &TYwytcSearchF::btnPrintClick);
    connect(addButton(u"btnExport"_s, u"导出"_s), &QPushButton::clicked, this,
            [this] { exportExcel(u"业务员提成信息.xlsx"_s); });
    connect(addButton(u"RzBitBtn2"_s, u"关闭"_s), &QPushButton::clicked, this, [this] { closeWindowOf(this); });
    // The salesman column's footer shows 合计, and the tonnage, amount and commission columns show
    // their sums.
    setColumns({
        {u"业务员"_s, u"业务员"_s, {}, DataGrid::Footer::Text, u"合计"_s},
        {u"销售吨数"_s, u"销售吨数"_s, u"#,##0.####"_s, DataGrid::Footer::Sum},
        {u"销售金额"_s, u"销售金额"_s, u"#,##0.00"_s, DataGrid::Footer::Sum},
        {u"提成方式"_s, u"提成方式"_s},
        {u"提成金额"_s, u"提成金额"_s, u"#,##0.00"_s, DataGrid::Footer::Sum},
        {u"日期"_s, u"日期"_s},
        {u"单号"_s, u"单号"_s},
    });
    // The sales document is opened by the AutoID field, which salesLines fills with the document's
    // id.
    setDocumentOpener(WindowKind::SalesEditor, u"AutoID"_s, u"查看销售单"_s);
}

void TYwytcSearchF::showEvent(QShowEvent *event)
{
    QueryWindow::showEvent(event);
    if (!m_ruleRead)
        readRule();
}

void TYwytcSearchF::readRule()
{
    // The flag is set before reading, so a failed read is not retried; the default rule then
    // applies, the amount rule with zero rate, giving 0 for every line.
    m_ruleRead = true;
    try {
        m_rule = CommissionRule::read(app().db());
    } catch (const DbError &e) {
        app().messages().error(e.text());
    }
}

std::optional<DataTable> TYwytcSearchF::runQuery()
{
    // A query may run before the window is first shown, so the rule is read here as well.
    if (!m_ruleRead)
        readRule();
    CommissionFilter filter;
    // An empty text means all salesmen.
    filter.salesman = m_salesman->currentText();
    filter.dates = {m_date1->value(), m_date2->value()};
    return CommissionQueries::salesLines(app().db(), m_rule, filter);
}

void TYwytcSearchF::btnPrintClick()
{
    if (!hasResult() || result().rowCount() == 0)
        return;
    // The report gets the rows in the order the user sorted them.
    QList<int> order;
    for (int viewRow = 0; viewRow < grid()->model()->rowCount(); ++viewRow)
        order << grid()->sourceRow(viewRow);
    DataTable rows = result().rowsAt(order);
    for (int c = 0; c < rows.columnCount(); ++c)
        rows.setLabel(c, rows.fields().at(c));
    ReportData data;
    data.master = rows;
    data.masterIsDetail = true;
    try {
        // The print settings are read before the report opens; a database error in either step is
        // shown as a message.
        data.printSettings = OpenPrintSettings(app().db());
        TReportFormF::run(app(), this, u"业务员提成"_s, u"业务员提成"_s, std::move(data));
    } catch (const DbError &e) {
        app().messages().error(e.text());
    }
}

TJfdhSearchF::TJfdhSearchF(AppContext &app, QWidget *parent)
    : QueryWindow(app, GridKind::Plain, parent)
{
    setObjectName(u"JfdhSearchF"_s);
    setWindowTitle(u"积分兑换查询分析"_s);
    grid()->setObjectName(u"grd1"_s);
    m_customer = new QComboBox(filterBox());
    m_customer->setObjectName(u"cmbKh"_s);
    m_customer->addItems(app.lookups().GetCustomerList());
    addFilter(u"客户"_s, m_customer);
    addFilter(u"日期"_s, dayRange(filterBox(), m_date1, m_date2));
    connect(addButton(u"RzBitBtn1"_s, u"查询"_s), &QPushButton::clicked, this, [this] { search(); });
    connect(addButton(u"BtnCancel"_s, u"关闭"_s), &QPushButton::clicked, this, [this] { closeWindowOf(this); });
    setColumns({
        {u"khmc"_s, u"客户名称"_s},
        {u"dhrq"_s, u"兑换日期"_s},
        {u"dhjf"_s, u"兑换积分"_s, {}, DataGrid::Footer::Sum},
        {u"dqdhje"_s, u"兑换金额"_s, u"#,##0.00"_s, DataGrid::Footer::Sum, u"#,##0.00"_s},
        {u"bz"_s, u"备注"_s},
    });
    // The filters start empty, so this lists every exchange.
    search();
}

std::optional<DataTable> TJfdhSearchF::runQuery()
{
    PointsExchangeFilter filter;
    // The text is matched exactly against khmc; empty text adds no condition.
    filter.customer = m_customer->currentText();
    filter.dates = {m_date1->value(), m_date2->value()};
    return CommissionQueries::pointsExchanges(app().db(), filter);
}
