/*
 * Lists stock rows outside their limits in a dialog. The constructor fills the warehouse combo,
 * gives the grid the model and a rule that paints rows below the lower limit red, and wires the
 * two combos, export and close. The first query runs from showEvent. After that, a change of case
 * or warehouse re-lists only while the dialog is visible, so presets made with setLimitItem before
 * showing do not run a query. RunQuery replaces the model's table and then applies captions,
 * hiding AutoID and cpid.
 */
#include "KcyjSearchFrm.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "Db.h"
#include "Lookups.h"
#include "Messages.h"
#include "Progress.h"
#include "QueryWindow.h"
#include "StockQueries.h"

#include "ui_KcyjSearchFrm.h"

#include <QShowEvent>

using namespace Qt::StringLiterals;

TKcyjSearchF::TKcyjSearchF(AppContext &app, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TKcyjSearchF>())
{
    m_ui->setupUi(this);
    setObjectName(u"KcyjSearchF"_s);
    m_ui->cmbCk->addItems(app.lookups().GetWarehouseList());
    m_ui->cmbCk->setCurrentIndex(-1);
    m_ui->cxTreeList1->setModel(&m_model);
    // Rows whose type cell equals StockQueries::belowText get red. All other rows get an invalid
    // QColor.
    m_ui->cxTreeList1->setRowColorRule([this](const QAbstractItemModel &, int row) {
        return m_model.table().value(row, u"type"_s).toString() == StockQueries::belowText ? QColor(Qt::red)
                                                                                           : QColor();
    });
    // The choice before showing is the opener's preset; the list follows it when shown.
    connect(m_ui->cbb1, &QComboBox::currentIndexChanged, this, [this] {
        if (isVisible())
            RunQuery();
    });
    connect(m_ui->cmbCk, &QComboBox::currentIndexChanged, this, [this] {
        if (isVisible())
            RunQuery();
    });
    connect(m_ui->btnExport, &QPushButton::clicked, this, &TKcyjSearchF::btnExportClick);
    connect(m_ui->RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TKcyjSearchF::~TKcyjSearchF() = default;

DataGrid *TKcyjSearchF::grid() const
{
    return m_ui->cxTreeList1;
}

void TKcyjSearchF::setLimitItem(int item)
{
    // An out-of-range item is ignored and the current case stays.
    if (item >= 0 && item < m_ui->cbb1->count())
        m_ui->cbb1->setCurrentIndex(item);
}

void TKcyjSearchF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show made by the application lists again.
    if (!event->spontaneous())
        RunQuery();
}

void TKcyjSearchF::RunQuery()
{
    try {
        ProgressScope progress(m_app.progress(), u"正在查询，请稍候..."_s);
        // The model is emptied first, so a failing query leaves an empty list instead of the
        // previous rows.
        m_model.setTable(DataTable());
        std::optional<int> warehouseId;
        // Index -1 means no warehouse was chosen, and the warning covers all warehouses.
        if (m_ui->cmbCk->currentIndex() >= 0)
            warehouseId = m_app.lookups().GetWarehouseID(m_ui->cmbCk->currentText());
        // The combo index is passed straight through as the StockLimitCase value, so the combo
        // items must stay in that enum's order.
        m_model.setTable(StockQueries::warning(m_app.db(), StockLimitCase(m_ui->cbb1->currentIndex()), warehouseId));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        // On a database error the column captions are not reapplied.
        return;
    }
    applyQueryColumns(*m_ui->cxTreeList1, m_model,
                      {
                          {u"AutoID"_s, {}},
                          {u"xh"_s, u"序号"_s},
                          {u"ys"_s, u"表面及颜色"_s},
                          {u"dm"_s, u"代码"_s},
                          {u"xc"_s, u"型材"_s},
                          {u"dw"_s, u"单位"_s},
                          {u"bh"_s, u"壁厚"_s},
                          {u"xccd"_s, u"型材长度"_s},
                          {u"kcsl"_s, u"库存数量"_s},
                          {u"MinSL"_s, u"最小数"_s},
                          {u"MaxSL"_s, u"最大数"_s},
                          {u"type"_s, u"类型"_s},
                          {u"cpid"_s, {}},
                          {u"llmz"_s, u"理论米重"_s},
                          {u"zl"_s, u"重量"_s},
                          {u"cj"_s, u"厂家"_s},
                          {u"ck"_s, u"仓库"_s},
                      },
                      {u"AutoID"_s, u"cpid"_s});
}

bool TKcyjSearchF::exportTo(const QString &fileName)
{
    const DataTable &table = m_model.table();
    QList<int> rows;
    // Every row is exported in model order, not in the grid's view order, limited to the grid's
    // visible columns.
    for (int r = 0; r < table.rowCount(); ++r)
        rows << r;
    ProgressScope progress(m_app.progress(), u"导出数据..."_s);
    return exportQueryTable(m_app, visibleTable(table, m_ui->cxTreeList1->visibleColumns(), rows), fileName);
}

void TKcyjSearchF::btnExportClick()
{
    // An empty list exports nothing, silently.
    if (m_model.table().rowCount() == 0)
        return;
    const QString file = askExportFile(m_app, this, u"库存预警"_s, u"导出为"_s);
    if (!file.isEmpty())
        exportTo(file);
}
