/*
 * Builds the real-time stock window and runs its one query. The constructor puts an enlarged bold
 * title above the inherited layout and adds an optional warehouse filter, the 汇总, 打印 and 关闭
 * buttons, and fifteen grid columns, five of them summed in the footer. 汇总 is wired to the
 * inherited search, and runQuery is the override that turns the warehouse choice into an id and
 * passes it to StockQueries::realTime.
 */
#include "KcTjFrm.h"

#include "AppContext.h"
#include "DataTable.h"
#include "Lookups.h"
#include "Messages.h"
#include "Progress.h"
#include "StockQueries.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TKcTjF::TKcTjF(AppContext &app, QWidget *parent)
    : QueryWindow(app, GridKind::Plain, parent)
{
    setObjectName(u"KcTjF"_s);
    setWindowTitle(u"实时库存统计"_s);
    auto *title = new QLabel(u"实时库存统计"_s, this);
    title->setObjectName(u"RzLabel1"_s);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(font.pointSize() + 6);
    font.setBold(true);
    title->setFont(font);
    // The cast assumes the base window's layout is a QVBoxLayout. Inserting at index 0 puts the
    // title above everything the base placed there.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, title);

    m_warehouseOn = addCheck(u"ck_Ck"_s, u"仓库"_s, false);
    m_warehouse = new QComboBox(filterBox());
    m_warehouse->setObjectName(u"cmbCk"_s);
    m_warehouse->addItems(app.lookups().GetWarehouseList());
    // Index -1 leaves no warehouse selected. Ticking 仓库 without picking one is then refused in
    // runQuery.
    m_warehouse->setCurrentIndex(-1);
    addFilter({}, m_warehouse);

    m_summarise = addButton(u"btnHZ"_s, u"汇总"_s);
    connect(m_summarise, &QPushButton::clicked, this, &QueryWindow::search);
    connect(addButton(u"btnPrint"_s, u"打印"_s), &QPushButton::clicked, this,
            [this] { print(u"实时库存统计"_s, u"实时库存统计"_s); });
    connect(addButton(u"btnClose"_s, u"关闭"_s), &QPushButton::clicked, this, [this] { closeWindowOf(this); });

    // Quantity cells show thousands separators and up to four decimals. The footer sums use the
    // same pattern.
    const QString amount = u"#,##0.####"_s;
    setColumns({
        {u"序号"_s, u"序号"_s},
        {u"所在仓库"_s, u"所在仓库"_s},
        {u"厂家"_s, u"厂家"_s},
        {u"系列"_s, u"系列"_s},
        {u"型材五金名称"_s, u"型材五金名称"_s},
        {u"规格"_s, u"规格"_s},
        {u"型材长度"_s, u"型材长度"_s},
        {u"包装方式"_s, u"包装方式"_s},
        {u"单位"_s, u"单位"_s},
        {u"颜色"_s, u"颜色"_s},
        {u"库存数量"_s, u"库存数量"_s, amount, DataGrid::Footer::Sum, amount},
        {u"总重量"_s, u"总重量"_s, amount, DataGrid::Footer::Sum, amount},
        {u"在途数"_s, u"在途数"_s, amount, DataGrid::Footer::Sum, amount},
        {u"已销售未提交数量"_s, u"已销售未提交数量"_s, amount, DataGrid::Footer::Sum, amount},
        {u"可销售量"_s, u"可销售量"_s, amount, DataGrid::Footer::Sum, amount},
    });
}

std::optional<DataTable> TKcTjF::runQuery()
{
    std::optional<int> warehouseId;
    // With the box unticked, warehouseId stays empty and the statement covers every warehouse.
    if (m_warehouseOn->isChecked()) {
        if (m_warehouse->currentText().isEmpty()) {
            app().messages().warn(u"请选择要查询的仓库!"_s);
            return std::nullopt;
        }
        warehouseId = app().lookups().GetWarehouseID(m_warehouse->currentText());
    }
    // The button stays disabled while the query runs, so a second click cannot start another
    // query. The scope guard re-enables it on every exit, including an exception thrown by the
    // query.
    m_summarise->setEnabled(false);
    const auto enable = qScopeGuard([this] { m_summarise->setEnabled(true); });
    ProgressScope progress(app().progress(), u"查询数据中，请稍候..."_s);
    return StockQueries::realTime(app().db(), warehouseId);
}
