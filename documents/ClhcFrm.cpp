/*
 * Runs the material synthesis dialog, which has two grids: scrap stock rows to use up and product
 * bars to make from them. A double-click on empty space in a grid opens the stock-row or product
 * chooser. Each pick is fetched through MaterialSynthesis and appended as a row, and editing a
 * quantity recomputes that row's weight. The button asks a question, reads both tables back into
 * ScrapRow and TargetRow lists and hands them to MaterialSynthesis::run. A refusal text or DbError
 * is shown and keeps the dialog open; success accepts it.
 */
#include "ClhcFrm.h"

#include "AppContext.h"
#include "Choosers.h"
#include "DataGrid.h"
#include "DataTableModel.h"
#include "Db.h"
#include "Lookups.h"
#include "Messages.h"
#include "NumberDelegate.h"
#include "VanishedRow.h"
#include "ui_ClhcFrm.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace {

// Positions of the fields of scrapTable, in the same order; LlAutoID holds the stock row id, which
// scrapRows reads back as kcId.
enum ScrapColumn {
    LlAutoID, LlXh, LlYs, LlDm, LlGg, LlDj, LlJe, LlCpid, LlCkid, LlXc, LlDw, LlBh, LlXccd, LlKcsl, LlSxsl, LlLlmz,
    LlZl, LlCk, LlCj
};
// Positions of the fields of targetTable; there is no warehouse id column, so the target warehouse
// travels by name in ClCk.
enum TargetColumn {
    ClAutoID, ClXh, ClYs, ClDm, ClGg, ClDj, ClJe, ClCpid, ClXc, ClDw, ClBh, ClXccd, ClKcsl, ClHcsl, ClLlmz, ClZl,
    ClCk, ClCj
};

DataTable scrapTable()
{
    // The field order must match ScrapColumn, since every cell is reached through those indexes.
    DataTable table({u"AutoID"_s, u"xh"_s, u"ys"_s, u"dm"_s, u"gg"_s, u"dj"_s, u"je"_s, u"cpid"_s, u"ckid"_s, u"xc"_s,
                     u"dw"_s, u"bh"_s, u"xccd"_s, u"kcsl"_s, u"sxsl"_s, u"llmz"_s, u"zl"_s, u"ck"_s, u"cj"_s});
    const QStringList labels{u"AutoID"_s, u"序号"_s,     u"表面及颜色"_s, u"代码"_s,     u"规格"_s,
                             u"单价"_s,   u"金额"_s,     u"cpid"_s,       u"ckid"_s,     u"型材"_s,
                             u"单位"_s,   u"壁厚"_s,     u"型材长度"_s,   u"库存数量"_s, u"所需数量"_s,
                             u"理论米重"_s, u"重量"_s,   u"仓库"_s,       u"厂家"_s};
    // There are as many labels as fields (19), so each column gets its header in the same order.
    for (int c = 0; c < labels.size(); ++c)
        table.setLabel(c, labels[c]);
    return table;
}

DataTable targetTable()
{
    // The field order must match TargetColumn: hcsl takes the place of sxsl and there is no ckid.
    DataTable table({u"AutoID"_s, u"xh"_s, u"ys"_s, u"dm"_s, u"gg"_s, u"dj"_s, u"je"_s, u"cpid"_s, u"xc"_s, u"dw"_s,
                     u"bh"_s, u"xccd"_s, u"kcsl"_s, u"hcsl"_s, u"llmz"_s, u"zl"_s, u"ck"_s, u"cj"_s});
    const QStringList labels{u"AutoID"_s, u"序号"_s,     u"表面及颜色"_s, u"代码"_s,     u"规格"_s,   u"单价"_s,
                             u"金额"_s,   u"cpid"_s,     u"型材"_s,       u"单位"_s,     u"壁厚"_s,   u"型材长度"_s,
                             u"库存数量"_s, u"合成数量"_s, u"理论米重"_s, u"重量"_s,     u"仓库"_s,   u"厂家"_s};
    for (int c = 0; c < labels.size(); ++c)
        table.setLabel(c, labels[c]);
    return table;
}

// The warehouse cell offers the warehouse names of the moment it is edited.
class WarehouseDelegate : public QStyledItemDelegate
{
public:
    WarehouseDelegate(AppContext &app, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_app(app)
    {
    }

    // The list is read from the database each time an editor opens, so a warehouse added meanwhile
    // is offered; on a DbError the error is shown and the box is returned empty.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setMaxVisibleItems(20);
        try {
            box->addItems(Lookups(m_app.db()).GetWarehouseList());
        } catch (const DbError &e) {
            m_app.messages().error(e.text());
        }
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The box is not editable, so setCurrentText selects only an entry with exactly that name;
        // otherwise the box keeps its first entry.
        static_cast<QComboBox *>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }

private:
    AppContext &m_app;
};

// The model is given a whole new table: the current one is copied, the row is appended and the
// result is set back.
void appendRow(DataTableModel *model, const QVariantList &row)
{
    DataTable table = model->table();
    table.appendRow(row);
    model->setTable(std::move(table));
}

} // namespace

TClhcF::TClhcF(AppContext &app, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint
                         | Qt::WindowCloseButtonHint)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TClhcF>())
    , m_scrapModel(new DataTableModel(scrapTable(), this))
    , m_targetModel(new DataTableModel(targetTable(), this))
{
    m_ui->setupUi(this);
    m_ui->cxTreeList_ll->setModel(m_scrapModel);
    m_ui->cxTreeList_cl->setModel(m_targetModel);
    // Ids, position, price and amount stay hidden; scrapRows still reads the ids from the table.
    for (int c : {LlAutoID, LlXh, LlDj, LlJe, LlCpid, LlCkid})
        m_ui->cxTreeList_ll->setColumnHidden(c, true);
    for (int c : {LlKcsl, LlSxsl, LlLlmz, LlZl})
        m_ui->cxTreeList_ll->setFooter(c, DataGrid::Footer::Sum);
    m_ui->cxTreeList_ll->setColumnEditable(LlSxsl, true);
    // Each call makes a new NumberDelegate owned by the dialog, whose refusals of typed numbers
    // are shown through the app's messages.
    auto numbers = [this] {
        auto *delegate = new NumberDelegate(-1, this);
        delegate->setBlankValue(std::nullopt);
        delegate->setNamesRows(true);
        delegate->showRefusals(m_app.messages());
        return delegate;
    };
    m_ui->cxTreeList_ll->setItemDelegateForColumn(LlSxsl, numbers());
    for (int c : {ClAutoID, ClXh, ClDj, ClJe, ClCpid, ClKcsl})
        m_ui->cxTreeList_cl->setColumnHidden(c, true);
    for (int c : {ClHcsl, ClLlmz, ClZl})
        m_ui->cxTreeList_cl->setFooter(c, DataGrid::Footer::Sum);
    for (int c : {ClXccd, ClHcsl, ClCk})
        m_ui->cxTreeList_cl->setColumnEditable(c, true);
    // One delegate serves both the bar length and the quantity columns of the target grid.
    NumberDelegate *targetNumbers = numbers();
    m_ui->cxTreeList_cl->setItemDelegateForColumn(ClXccd, targetNumbers);
    m_ui->cxTreeList_cl->setItemDelegateForColumn(ClHcsl, targetNumbers);
    m_ui->cxTreeList_cl->setItemDelegateForColumn(ClCk, new WarehouseDelegate(m_app, this));

    connect(m_ui->RzBitBtn1, &QPushButton::clicked, this, &TClhcF::RzBitBtn1Click);
    // Only topLeft is passed on, so a change is judged by its first cell. The weight written by
    // the handler raises dataChanged again for the weight column, and the column check there stops
    // the repetition.
    connect(m_scrapModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft) { cxTreeList_llEdited(topLeft); });
    connect(m_targetModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft) { cxTreeList_clEdited(topLeft); });
    // A double-click on an empty part of a list opens its chooser; on a row it edits the cell.
    connect(m_ui->cxTreeList_ll, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // Double-clicks on editable columns are left to the view's own cell editing.
        if (!m_ui->cxTreeList_ll->isColumnEditable(index.column()))
            cxTreeList_llDblClick();
    });
    connect(m_ui->cxTreeList_cl, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!m_ui->cxTreeList_cl->isColumnEditable(index.column()))
            cxTreeList_clDblClick();
    });
    // The views report double-clicks on rows only, and both lists start without rows.
    m_ui->cxTreeList_ll->viewport()->installEventFilter(this);
    m_ui->cxTreeList_cl->viewport()->installEventFilter(this);
}

bool TClhcF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        // Returning true keeps the view from handling the same double-click as well.
        if (watched == m_ui->cxTreeList_ll->viewport() && !m_ui->cxTreeList_ll->indexAt(at).isValid()) {
            cxTreeList_llDblClick();
            return true;
        }
        if (watched == m_ui->cxTreeList_cl->viewport() && !m_ui->cxTreeList_cl->indexAt(at).isValid()) {
            cxTreeList_clDblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TClhcF::~TClhcF() = default;

void TClhcF::cxTreeList_llDblClick()
{
    // Without a registered stock-row chooser the double-click does nothing.
    const auto &chooser = m_app.choosers().stockRow;
    if (!chooser)
        return;
    chooser(this, {u"库存综合查询-零料选择"_s, u"1"_s, false}, [this](int kcId) { AddScrapStockRow(kcId); });
}

void TClhcF::cxTreeList_clDblClick()
{
    const auto &chooser = m_app.choosers().product;
    if (!chooser)
        return;
    chooser(this, {u"型材产品选择-零料选择"_s, u"1"_s, false},
            [this](const ProductRow &product) { AddTargetProductRow(product); });
}

// A stock row that no longer exists is reported as vanished and adds nothing.
void TClhcF::AddScrapStockRow(int kcId)
{
    std::optional<ScrapRow> row;
    try {
        row = MaterialSynthesis(m_app.db()).scrapRow(kcId);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    if (!row) {
        showFailure(m_app.messages(), VanishedRow(u"库存"_s));
        return;
    }
    // The stock row id goes into AutoID; the needed quantity and the weight start at 0.0 until a
    // quantity is typed.
    appendRow(m_scrapModel, {row->kcId, QVariant(), row->ys, QVariant(), row->gg, 0, 0, row->cpId, row->ckId, row->xc,
                             row->dw, row->bh, row->xccd, row->kcsl, 0.0, row->llmz, 0.0, row->ck, row->cj});
}

void TClhcF::AddTargetProductRow(const ProductRow &product)
{
    TargetRow row;
    try {
        row = MaterialSynthesis(m_app.db()).targetRow(product);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    // Target rows get AutoID -1 and an empty warehouse, which the user picks in the ClCk cell.
    appendRow(m_targetModel, {-1, QVariant(), row.ys, row.dm, QVariant(), QVariant(), QVariant(), row.cpId, row.xc,
                              row.dw, row.bh, row.xccd, QVariant(), 0.0, row.llmz, 0.0, QString(), row.cj});
}

// The weight is worked out by MaterialSynthesis::weight from the theoretical metre weight, the
// quantity and the bar length; edits to other columns are ignored.
void TClhcF::cxTreeList_llEdited(const QModelIndex &index)
{
    if (!index.isValid() || index.column() != LlSxsl)
        return;
    const DataTable &t = m_scrapModel->table();
    const int r = index.row();
    m_scrapModel->setData(m_scrapModel->index(r, LlZl),
                          MaterialSynthesis::weight(t.value(r, LlLlmz).toDouble(), t.value(r, LlSxsl).toDouble(),
                                                    t.value(r, LlXccd).toDouble()));
}

void TClhcF::cxTreeList_clEdited(const QModelIndex &index)
{
    // A changed bar length leaves the weight as it was until the quantity is edited again.
    if (!index.isValid() || index.column() != ClHcsl)
        return;
    const DataTable &t = m_targetModel->table();
    const int r = index.row();
    m_targetModel->setData(m_targetModel->index(r, ClZl),
                           MaterialSynthesis::weight(t.value(r, ClLlmz).toDouble(), t.value(r, ClHcsl).toDouble(),
                                                     t.value(r, ClXccd).toDouble()));
}

QList<ScrapRow> TClhcF::scrapRows() const
{
    QList<ScrapRow> rows;
    const DataTable &t = m_scrapModel->table();
    for (int r = 0; r < t.rowCount(); ++r) {
        ScrapRow row;
        row.kcId = t.value(r, LlAutoID).toInt();
        row.cpId = t.value(r, LlCpid).toInt();
        row.ckId = t.value(r, LlCkid).toInt();
        row.xc = t.value(r, LlXc).toString();
        row.xccd = t.value(r, LlXccd).toDouble();
        row.kcsl = t.value(r, LlKcsl).toDouble();
        row.sxsl = t.value(r, LlSxsl).toDouble();
        row.llmz = t.value(r, LlLlmz).toDouble();
        rows << row;
    }
    return rows;
}

// A target row whose warehouse was never picked is passed on with an empty ck.
QList<TargetRow> TClhcF::targetRows() const
{
    QList<TargetRow> rows;
    const DataTable &t = m_targetModel->table();
    for (int r = 0; r < t.rowCount(); ++r) {
        TargetRow row;
        row.cpId = t.value(r, ClCpid).toInt();
        row.xc = t.value(r, ClXc).toString();
        row.xccd = t.value(r, ClXccd).toDouble();
        row.hcsl = t.value(r, ClHcsl).toDouble();
        row.llmz = t.value(r, ClLlmz).toDouble();
        row.ck = t.value(r, ClCk).toString();
        rows << row;
    }
    return rows;
}

void TClhcF::RzBitBtn1Click()
{
    // The question warns that submitted synthesis data cannot be changed; No leaves everything as
    // it is.
    if (!m_app.messages().ask(u"合成材料信息提交后无法修改,确定继续吗?"_s))
        return;
    QString refusal;
    try {
        refusal = MaterialSynthesis(m_app.db()).run(scrapRows(), targetRows());
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    // A non-empty refusal from run is shown as a warning, and both grids keep their rows for
    // another try.
    if (!refusal.isEmpty()) {
        m_app.messages().warn(refusal);
        return;
    }
    m_app.messages().info(u"材料合成成功!"_s);
    accept();
}
