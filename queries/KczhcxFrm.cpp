/*
 * Runs the stock dialog: listing, correcting in place, export, import and choosing. StockListModel
 * holds the listed DataTable. The constructor fixes the grid, puts one number delegate on the
 * quantity and actual-weight columns, and wires the controls. The first application-driven show
 * calls FormShow, which reads the permission, fills the lists and runs RunQuery. RunQuery builds a
 * StockFilter, keeps a copy of the rows in m_loaded and records the shown kind and grouping.
 * btnCalcClick writes the differences between m_loaded and the edited model through
 * StockCorrection, then makes the edited table the new baseline. Export goes through StockSheet in
 * view order; import re-lists after a successful write.
 */
#include "KczhcxFrm.h"
#include "ui_KczhcxFrm.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "GridEnterKey.h"
#include "DataTableModel.h"
#include "Db.h"
#include "Lookups.h"
#include "Messages.h"
#include "NumberDelegate.h"
#include "Progress.h"
#include "QueryWindow.h"
#include "StockCorrection.h"
#include "StockQuery.h"
#include "StockSheet.h"
#include "VanishedRow.h"

#include <QHeaderView>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace F = StockListFields;

namespace {

// Converts a StockListFields name (a Latin-1 C string) to QString so it can be compared with the
// table's field names.
QString field(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

// The list's rows, with the two correctable columns drawn green.
class StockListModel : public DataTableModel
{
public:
    using DataTableModel::DataTableModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the background of the two columns is changed; every other role comes from the base
        // model.
        if (role == Qt::BackgroundRole) {
            const QString name = table().fields().value(index.column());
            if (name == field(F::sl) || name == field(F::zzl))
                return QColor(192, 220, 192);
        }
        return DataTableModel::data(index, role);
    }
};

TKczhcxF::TKczhcxF(AppContext &app, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TKczhcxF>())
    , m_model(std::make_unique<StockListModel>(DataTable(StockQuery::fields())))
{
    m_ui->setupUi(this);
    // 选择 stays hidden until setChooser is called. 计算 stays disabled until FormShow knows whether
    // the user may correct.
    m_ui->btnChoose->hide();
    m_ui->btnCalc->setEnabled(false);
    // Without the import dialog there is nothing to read the parameters with.
    m_ui->BtnImport->setEnabled(bool(app.choosers().stockImportParams));
    DataGrid *grid = m_ui->cxTreeList1;
    // Rows keep the statement's order.
    grid->setSortingEnabled(false);
    grid->setModel(m_model.get());
    grid->setRowColorRule([this](const QAbstractItemModel &, int row) {
        return m_model->table().value(row, field(F::sl)).toDouble() < 0 ? QColor(Qt::red) : QColor();
    });
    // The quantity and weight are entered with the four decimals the list shows.
    auto *delegate = new NumberDelegate(4, grid);
    delegate->setBlankValue(std::nullopt);
    delegate->setNamesRows(true);
    delegate->showRefusals(m_app.messages());
    // One delegate instance serves both columns. columnOf finds them because the empty table
    // already carries StockQuery::fields.
    grid->setItemDelegateForColumn(m_model->table().columnOf(field(F::sl)), delegate);
    grid->setItemDelegateForColumn(m_model->table().columnOf(field(F::zzl)), delegate);
    applyColumns();

    connect(m_ui->rb_xc, &QRadioButton::clicked, this, &TKczhcxF::applyView);
    connect(m_ui->rb_wj, &QRadioButton::clicked, this, &TKczhcxF::applyView);
    connect(m_ui->cbbCJ, &QComboBox::currentIndexChanged, this, &TKczhcxF::cbbCJChange);
    connect(m_ui->chkSum, &QCheckBox::clicked, this, &TKczhcxF::chkSumClick);
    connect(m_ui->BtnSearch, &QPushButton::clicked, this, &TKczhcxF::RunQuery);
    connect(m_ui->btnCalc, &QPushButton::clicked, this, &TKczhcxF::btnCalcClick);
    connect(m_ui->btnExport, &QPushButton::clicked, this, &TKczhcxF::btnExportClick);
    connect(m_ui->BtnImport, &QPushButton::clicked, this, &TKczhcxF::BtnImportClick);
    connect(m_ui->btnChoose, &QPushButton::clicked, this, &TKczhcxF::btnChooseClick);
    connect(m_ui->RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Double-click and Enter choose a row only when the dialog was opened as a chooser. Otherwise
    // the Enter handler returns false and declines the key.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this]() {
        if (m_onPick || m_returnOnChoose)
            btnChooseClick();
    });
    GridEnterKey::install(grid, [this](const QModelIndex &) {
        if (!m_onPick && !m_returnOnChoose)
            return false;
        btnChooseClick();
        return true;
    });
}

TKczhcxF::~TKczhcxF() = default;

const DataTable &TKczhcxF::result() const
{
    return m_model->table();
}

DataGrid *TKczhcxF::grid() const
{
    return m_ui->cxTreeList1;
}

void TKczhcxF::setChooser(Choosers::StockPick onPick, bool returnOnChoose)
{
    m_onPick = std::move(onPick);
    m_returnOnChoose = returnOnChoose;
    m_ui->btnChoose->show();
}

void TKczhcxF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_shown makes FormShow run only once, even if the dialog is hidden and shown again.
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        FormShow();
    }
}

void TKczhcxF::FormShow()
{
    // "1" or "2" ticks the matching radio and locks both radios. Any other value leaves the user
    // free to switch kinds.
    if (KindFilter == u"1"_s || KindFilter == u"2"_s) {
        (KindFilter == u"1"_s ? m_ui->rb_xc : m_ui->rb_wj)->setChecked(true);
        m_ui->rb_xc->setEnabled(false);
        m_ui->rb_wj->setEnabled(false);
    }
    // If HasPermission throws, m_mayCorrect keeps its initial false, the warehouse list stays
    // empty, and the rest of the setup still runs.
    try {
        m_mayCorrect = m_app.HasPermission(u"库存数据导入导出"_s);
        m_ui->cmbCk->addItems(m_app.lookups().GetWarehouseList());
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    m_ui->cmbCk->setCurrentIndex(-1);
    m_ui->btnCalc->setEnabled(m_mayCorrect);
    m_ui->cbbYS->addItems(m_app.pickLists().colors);
    m_ui->cbbYS->setCurrentIndex(-1);
    // applyView fills the maker list for the locked or default kind before the first query.
    applyView();
    RunQuery();
}

void TKczhcxF::applyView()
{
    applyColumns();
    // The series list depends on the maker, so it is cleared too. Clearing cbbCJ drops its index
    // to -1, and cbbCJChange returns early on that.
    m_ui->cbbCJ->clear();
    m_ui->cbbXL->clear();
    try {
        m_ui->cbbCJ->addItems(m_app.lookups().GetMakerListByKind(m_ui->rb_xc->isChecked() ? 1 : 2));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    m_ui->cbbCJ->setCurrentIndex(-1);
}

void TKczhcxF::applyColumns()
{
    // The captions follow the radio's current state. After a radio click they change before the
    // rows are queried again.
    const bool profiles = m_ui->rb_xc->isChecked();
    const QString none;
    const QString weight = u"0.####"_s;
    const QList<QueryColumn> columns = {
        {field(F::kcid), u"AutoID"_s},
        {field(F::xh), u"序号"_s},
        {field(F::ys), u"表面及颜色"_s},
        {field(F::xcdm), u"代码"_s},
        {field(F::pm), profiles ? u"型材"_s : u"五金"_s},
        {field(F::gg), u"规格"_s},
        {field(F::dw), u"单位"_s},
        {field(F::bh), u"壁厚"_s},
        {field(F::xccd), u"型材长度"_s},
        {field(F::sl), u"库存数量"_s, weight, DataGrid::Footer::Sum},
        {field(F::dj), u"单价"_s, u"0.00"_s},
        {field(F::je), u"金额"_s, u"0.00"_s, DataGrid::Footer::Sum},
        {field(F::cpid), u"cpid"_s},
        {field(F::mz), u"理论米重"_s, weight, DataGrid::Footer::Sum},
        {field(F::zl), u"理论重量"_s, weight, DataGrid::Footer::Sum},
        {field(F::zzl), u"实际重量"_s, weight, DataGrid::Footer::Sum},
        {field(F::ckmc), u"仓库"_s},
        {field(F::xlmc), u"系列"_s},
        {field(F::cjmc), u"厂家"_s},
    };
    // Both ids are always hidden. Profiles hide price and amount. Hardware hides wall thickness,
    // bar length, metre weight and theoretical weight. Summed rows also hide the warehouse,
    // because they add up all warehouses.
    QSet<QString> hidden{field(F::kcid), field(F::cpid)};
    if (profiles)
        hidden << field(F::dj) << field(F::je);
    else
        hidden << field(F::bh) << field(F::xccd) << field(F::mz) << field(F::zl);
    if (m_ui->chkSum->isChecked())
        hidden << field(F::ckmc);
    applyQueryColumns(*m_ui->cxTreeList1, *m_model, columns, hidden);
    // Editability depends on m_shownGrouped, which RunQuery sets, so it is refreshed after every
    // column change.
    updateEditable();
}

void TKczhcxF::updateEditable()
{
    // Grouped rows are sums of several stock rows: there is no one row to correct.
    const bool editable = m_mayCorrect && !m_shownGrouped;
    DataGrid *grid = m_ui->cxTreeList1;
    grid->setColumnEditable(m_model->table().columnOf(field(F::sl)), editable);
    grid->setColumnEditable(m_model->table().columnOf(field(F::zzl)), editable);
    // Nor one row to hand to a chooser's opener.
    m_ui->btnChoose->setEnabled(!m_shownGrouped);
}

void TKczhcxF::cbbCJChange()
{
    // The combo is at -1 after being cleared or before any pick, so there is no maker to look
    // series up for.
    if (m_ui->cbbCJ->currentIndex() < 0)
        return;
    m_ui->cbbXL->clear();
    try {
        const Lookups lookups = m_app.lookups();
        // A maker with no series list (nullopt) leaves the series combo empty.
        const std::optional<QStringList> series =
            lookups.GetSeriesListOfMaker(lookups.GetMakerID(m_ui->cbbCJ->currentText()).toInt());
        if (series)
            m_ui->cbbXL->addItems(*series);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    m_ui->cbbXL->setCurrentIndex(-1);
}

void TKczhcxF::chkSumClick()
{
    // Correcting is switched off while 汇总 is ticked. RunQuery then also makes the grid cells
    // read-only through updateEditable.
    m_ui->btnCalc->setEnabled(!m_ui->chkSum->isChecked());
    RunQuery();
}

void TKczhcxF::RunQuery()
{
    Messages &messages = m_app.messages();
    // The model and the baseline are emptied first. A refused or failed query then shows nothing,
    // and no old rows remain to be compared for corrections.
    m_model->setTable(DataTable(StockQuery::fields()));
    m_loaded = m_model->table();
    StockFilter filter;
    filter.kind = m_ui->rb_xc->isChecked() ? 1 : 2;
    filter.grouped = m_ui->chkSum->isChecked();
    // The name filter applies only when the name radio is chosen; the text is passed as typed.
    if (m_ui->rb_xcmc->isChecked())
        filter.name = m_ui->EditXcmc->text();
    try {
        if (m_ui->ck_Ck->isChecked()) {
            if (m_ui->cmbCk->currentText().isEmpty()) {
                messages.warn(u"请选择仓库!"_s);
                // On a refusal the columns are re-applied, but m_shownKind and m_shownGrouped keep
                // their earlier values.
                applyColumns();
                return;
            }
            filter.warehouseId = m_app.lookups().GetWarehouseID(m_ui->cmbCk->currentText());
        }
        // The three arrays run in parallel, indexed by i. For example, with chkXL ticked and no
        // series picked, i is 1: the warning 请选择系列! is shown and no query runs.
        const std::pair<QCheckBox *, QComboBox *> picks[] = {
            {m_ui->chkCJ, m_ui->cbbCJ}, {m_ui->chkXL, m_ui->cbbXL}, {m_ui->chkYS, m_ui->cbbYS}};
        const QString refusals[] = {u"请选择厂家!"_s, u"请选择系列!"_s, u"请选择颜色!"_s};
        std::optional<QString> *values[] = {&filter.maker, &filter.series, &filter.colour};
        for (int i = 0; i < 3; ++i) {
            if (!picks[i].first->isChecked())
                continue;
            if (picks[i].second->currentIndex() < 0) {
                messages.warn(refusals[i]);
                applyColumns();
                return;
            }
            *values[i] = picks[i].second->currentText();
        }
        ProgressScope progress(m_app.progress(), u"查找数据中，请稍候..."_s);
        DataTable rows = StockQuery::rows(m_app.db(), filter);
        // The baseline is copied before the rows move into the model. Edits in the grid change
        // only the model's table, so the two can be compared later.
        m_loaded = rows;
        m_model->setTable(std::move(rows));
    } catch (const DbError &e) {
        messages.error(e.text());
    }
    // These are recorded even after a database error. Export and editability then follow the
    // filter that was asked for.
    m_shownKind = filter.kind;
    m_shownGrouped = filter.grouped;
    applyColumns();
}

void TKczhcxF::btnCalcClick()
{
    Messages &messages = m_app.messages();
    // The right is checked again on the click, because the button's state was set only once, at
    // show.
    if (!m_app.checkPermission(u"库存数据导入导出"_s))
        return;
    if (!messages.ask(u"更新库存信息只会更新[库存数量]和[实际重量]两列，确认更新？"_s, u"提示"_s))
        return;
    // changedRows compares the baseline with the edited table. A refusal text stops the write
    // before anything reaches the database.
    const StockCorrection::Changes changes = StockCorrection::changedRows(m_loaded, m_model->table());
    if (!changes.refusal.isEmpty()) {
        messages.warn(changes.refusal);
        return;
    }
    // With no changed rows nothing is written and no message is shown.
    if (changes.rows.isEmpty())
        return;
    try {
        ProgressScope progress(m_app.progress(), u"更新数据中..."_s);
        const QString refusal = StockCorrection::write(m_app.db(), changes.rows);
        if (!refusal.isEmpty()) {
            messages.warn(refusal);
            return;
        }
    } catch (const DbError &e) {
        showFailure(messages, e);
        return;
    }
    // After a successful write the edited table becomes the baseline, so the same edits are not
    // written a second time.
    m_loaded = m_model->table();
}

void TKczhcxF::btnChooseClick()
{
    const QModelIndex index = m_ui->cxTreeList1->currentIndex();
    if (!index.isValid())
        return;
    // The view row is mapped to the model row before the id is read.
    const int row = m_ui->cxTreeList1->sourceRow(index.row());
    const QVariant id = m_model->table().value(row, field(F::kcid));
    // A null or non-positive stock id gives no pick.
    if (id.isNull() || id.toInt() <= 0)
        return;
    // onPick is called first. With returnOnChoose the id is also kept and the dialog closes after
    // this first pick.
    if (m_onPick)
        m_onPick(id.toInt());
    if (m_returnOnChoose) {
        m_chosen = id.toInt();
        accept();
    }
}

bool TKczhcxF::exportTo(const QString &fileName)
{
    // The rows in the order shown.
    DataGrid *grid = m_ui->cxTreeList1;
    QList<int> rows;
    // Rows are exported in view order. m_shownKind and m_shownGrouped tell the sheet the layout of
    // the rows actually listed, not the radio's current state.
    for (int viewRow = 0; viewRow < grid->model()->rowCount(); ++viewRow)
        rows << grid->sourceRow(viewRow);
    const DataTable shown = m_model->table().rowsAt(rows);
    ProgressScope progress(m_app.progress(), u"导出数据..."_s);
    const QString error = StockSheet::exportRows(fileName, m_shownKind == 1, m_shownGrouped, shown);
    if (!error.isEmpty()) {
        m_app.messages().error(error);
        return false;
    }
    return true;
}

void TKczhcxF::btnExportClick()
{
    // An empty list is skipped silently. The permission is checked before any file is asked for.
    if (m_model->table().rowCount() == 0)
        return;
    if (!m_app.checkPermission(u"库存数据导入导出"_s))
        return;
    const QString file = askExportFile(m_app, this, u"库存数据.xlsx"_s, u"导出为"_s);
    if (!file.isEmpty())
        exportTo(file);
}

void TKczhcxF::importFrom(const StockImportParams &params)
{
    StockImportResult result;
    try {
        ProgressScope progress(m_app.progress(), u"导入数据中，请稍候..."_s);
        // If importRows throws, result keeps its default value and the function returns before it
        // is checked. Only an ok result leads to the completion message and a new listing.
        result = StockSheet::importRows(m_app.db(), params);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    if (!result.ok()) {
        m_app.messages().warn(result.refusal, u"提示"_s);
        return;
    }
    m_app.messages().info(u"导入库存数据完成！"_s, u"提示"_s);
    RunQuery();
}

void TKczhcxF::BtnImportClick()
{
    const auto &chooser = m_app.choosers().stockImportParams;
    // Without an import chooser, or without the right, nothing happens.
    if (!chooser || !m_app.checkPermission(u"库存数据导入导出"_s))
        return;
    if (const std::optional<StockImportParams> params = chooser(this))
        importFrom(*params);
}
