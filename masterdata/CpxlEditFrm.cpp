/*
 * Maintains the catalogue of makers, series and products, and can also act as a product chooser.
 * The tree shows the makers of the current kind (rb1 gives 1, rb2 gives 2) with their series as
 * children. Moving the tree's current node loads that maker's or that series' products into the
 * grid. Tree menu items and tool buttons open the maker, series, copy and product dialogs, and the
 * tree or grid is reloaded after each one. In chooser mode, double-click or Enter picks the
 * current product, passes it to the pick callback, and with ReturnOnChoose closes the window
 * returning it.
 */
#include "CpxlEditFrm.h"
#include "ui_CpxlEditFrm.h"

#include "AFrm.h"
#include "AppContext.h"
#include "CjEditFrm.h"
#include "CpEditFrm.h"
#include "DataSetExport.h"
#include "DataTable.h"
#include "DataTableModel.h"
#include "Db.h"
#include "GridEnterKey.h"
#include "GridExport.h"
#include "Messages.h"
#include "ProductCatalog.h"
#include "WindowRegistry.h"
#include "VanishedRow.h"
#include "XlEditFrm.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QShowEvent>
#include <QSqlRecord>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;

namespace {

// The grid's columns, in the order ProductCatalog::productColumns() gives them.
enum Column {
    // The order must match ProductCatalog::productColumns(). These indices address both grid
    // columns and table values.
    ColAutoID, ColXcdm, ColPm, ColGg, ColYs, ColBh, ColBzfs, ColDw, ColKcdw, ColBzdw, ColDbzzs,
    ColXlID, ColMz, ColLsdj, ColMinSL, ColMaxSL, ColXl, ColKcsl,
};

const char maintenanceRight[] = "产品及系列维护";

// Where a tree node keeps what it stands for.
constexpr int idRole = Qt::UserRole + 1;
// levelRole holds a Level value (maker or series), and idRole holds that row's id.
constexpr int levelRole = Qt::UserRole + 2;

} // namespace

TCpxlEditF::TCpxlEditF(AppContext &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TCpxlEditF>())
    , m_tree(new QStandardItemModel(this))
    , m_products(new DataTableModel(this))
{
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    m_ui->RzSplitter1->setStretchFactor(1, 1);
    m_ui->RzSplitter1->setSizes({220, 760});

    m_ui->cxTreeList1->setModel(m_tree);
    m_ui->cxTreeList1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_treeMenu = new QMenu(this);
    m_treeMenu->setObjectName(u"PopupMenu1"_s);
    // Each action gets an object name so cxTreeList1MouseUp can find it and show or hide it.
    auto treeItem = [this](const char *name, const QString &text, void (TCpxlEditF::*handler)()) {
        QAction *action = m_treeMenu->addAction(text, this, handler);
        action->setObjectName(QLatin1StringView(name));
    };
    treeItem("N1", u"添加品牌及颜色"_s, &TCpxlEditF::btnCjAddClick);
    treeItem("N2", u"修改品牌及颜色"_s, &TCpxlEditF::btnCjEditClick);
    treeItem("N3", u"删除品牌及颜色"_s, &TCpxlEditF::btnCjDelClick);
    treeItem("N4", u"添加系列"_s, &TCpxlEditF::btnXlAddClick);
    treeItem("N5", u"修改系列"_s, &TCpxlEditF::btnXlEditClick);
    treeItem("N6", u"删除系列"_s, &TCpxlEditF::btnXlDelClick);
    treeItem("k1", u"复制系列"_s, &TCpxlEditF::k1Click);
    connect(m_ui->cxTreeList1, &QWidget::customContextMenuRequested, this, &TCpxlEditF::cxTreeList1MouseUp);
    // While the tree is being rebuilt, m_buildingTree blocks a product load for every
    // current-index change. LoadMakerSeriesTree loads the products once, at the end.
    connect(m_ui->cxTreeList1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this]() {
        if (!m_buildingTree)
            loadProducts();
    });

    DataGrid *grid = m_ui->cxGrid1;
    grid->setModel(m_products);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setColumnFormat(ColMz, u"#,##0.####"_s);
    grid->setColumnFormat(ColLsdj, u"#,##0.00"_s);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_gridMenu = new QMenu(this);
    m_gridMenu->setObjectName(u"pm1"_s);
    m_gridMenu->addAction(u"复制产品"_s, this, &TCpxlEditF::mniN7Click)->setObjectName(u"mniN7"_s);
    connect(grid, &QWidget::customContextMenuRequested, this, &TCpxlEditF::pm1Popup);
    connect(grid, &QAbstractItemView::doubleClicked, this, &TCpxlEditF::cxGrid1DBTableView1DblClick);
    // Enter picks a product only in chooser or return mode. Otherwise the handler returns false
    // and does not take the key.
    GridEnterKey::install(grid, [this](const QModelIndex &) {
        if (!ReturnOnChoose && !m_chooser)
            return false;
        btnChooseClick();
        return true;
    });

    // The choose button appears only through setChooser. The maker and series buttons stay hidden,
    // so those actions are reached through the tree menu.
    m_ui->btnChoose->hide();
    m_ui->SpacerChoose->hide();
    for (QWidget *w : {m_ui->btnCjAdd, m_ui->btnCjEdit, m_ui->btnCjDel, m_ui->btnXlAdd, m_ui->btnXlEdit, m_ui->btnXlDel})
        w->hide();

    connect(m_ui->rb1, &QRadioButton::clicked, this, &TCpxlEditF::rb1Click);
    connect(m_ui->rb2, &QRadioButton::clicked, this, &TCpxlEditF::rb2Click);
    connect(m_ui->btnChoose, &QToolButton::clicked, this, &TCpxlEditF::btnChooseClick);
    connect(m_ui->btnCjAdd, &QToolButton::clicked, this, &TCpxlEditF::btnCjAddClick);
    connect(m_ui->btnCjEdit, &QToolButton::clicked, this, &TCpxlEditF::btnCjEditClick);
    connect(m_ui->btnCjDel, &QToolButton::clicked, this, &TCpxlEditF::btnCjDelClick);
    connect(m_ui->btnXlAdd, &QToolButton::clicked, this, &TCpxlEditF::btnXlAddClick);
    connect(m_ui->btnXlEdit, &QToolButton::clicked, this, &TCpxlEditF::btnXlEditClick);
    connect(m_ui->btnXlDel, &QToolButton::clicked, this, &TCpxlEditF::btnXlDelClick);
    connect(m_ui->btnCpAdd, &QToolButton::clicked, this, &TCpxlEditF::btnCpAddClick);
    connect(m_ui->btnCpEdit, &QToolButton::clicked, this, &TCpxlEditF::btnCpEditClick);
    connect(m_ui->btnCpDel, &QToolButton::clicked, this, &TCpxlEditF::btnCpDelClick);
    connect(m_ui->btnImport1, &QToolButton::clicked, this, &TCpxlEditF::btnImport1Click);
    connect(m_ui->RzToolButton1, &QToolButton::clicked, this, &TCpxlEditF::RzToolButton1Click);
    connect(m_ui->btnClose, &QToolButton::clicked, this, &TCpxlEditF::reject);
}

TCpxlEditF::~TCpxlEditF() = default;

void TCpxlEditF::setChooser(Choosers::ProductPick onPick)
{
    // m_chooser also makes applyRights check the maintenance right.
    m_chooser = true;
    m_onPick = std::move(onPick);
    m_ui->btnChoose->show();
    m_ui->SpacerChoose->show();
}

void TCpxlEditF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    centreWindow(this, parentWidget());
    applyRights();
    // KindFilter "1" or "2" fixes the kind and disables the other radio button. Any other value
    // loads whichever kind the radio buttons currently show.
    if (KindFilter == u"1"_s) {
        m_ui->rb1->setChecked(true);
        m_ui->rb2->setEnabled(false);
        rb1Click();
    } else if (KindFilter == u"2"_s) {
        m_ui->rb2->setChecked(true);
        m_ui->rb1->setEnabled(false);
        rb2Click();
    } else {
        rb1Click();
    }
}

// This runs for accept, reject and close alike. A failure to refresh the code lists is reported,
// but the window still closes.
void TCpxlEditF::done(int result)
{
    // Product codes added here must reach the other windows' pick lists.
    try {
        m_app.pickLists().FillProfileCodeCombo(m_app.db());
        m_app.pickLists().FillHardwareCodeCombo(m_app.db());
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    QDialog::done(result);
}

void TCpxlEditF::applyRights()
{
    // A chooser is opened from the document windows; maintaining the catalogue from
    // there needs the same right as the menu command.
    m_canMaintain = true;
    if (m_chooser) {
        try {
            m_canMaintain = m_app.HasPermission(QString::fromUtf8(maintenanceRight));
        } catch (const DbError &e) {
            m_canMaintain = false;
            m_app.messages().error(e.text());
        }
    }
    for (QWidget *w : {m_ui->btnCjAdd, m_ui->btnCjEdit, m_ui->btnCjDel, m_ui->btnXlAdd, m_ui->btnXlEdit,
                       m_ui->btnXlDel, m_ui->btnCpAdd, m_ui->btnCpEdit, m_ui->btnCpDel})
        w->setEnabled(m_canMaintain);
    // Import also needs a product-import window to be registered.
    m_ui->btnImport1->setEnabled(m_canMaintain && m_app.windows().isRegistered(WindowKind::ProductImport));
}

int TCpxlEditF::kind() const
{
    // Kind 2 only when rb2 is checked; in every other case, kind 1.
    return m_ui->rb2->isChecked() ? 2 : 1;
}

void TCpxlEditF::rb1Click()
{
    LoadMakerSeriesTree();
}

void TCpxlEditF::rb2Click()
{
    LoadMakerSeriesTree();
}

void TCpxlEditF::applyKindColumns()
{
    DataGrid *grid = m_ui->cxGrid1;
    // These columns are hidden for every kind. Then profiles hide the size column, and hardware
    // hides the wall-thickness and metre-weight columns.
    for (int column : {ColAutoID, ColKcdw, ColBzdw, ColXlID, ColXl, ColKcsl})
        grid->setColumnHidden(column, true);
    const bool profiles = kind() == 1;
    grid->setColumnHidden(ColGg, profiles);
    grid->setColumnHidden(ColBh, !profiles);
    grid->setColumnHidden(ColMz, !profiles);
}

void TCpxlEditF::LoadMakerSeriesTree()
{
    // The focused node is remembered so it can be found again after the rebuild by level and id.
    // For example, series 7 stays current if a series with id 7 is still there. When it is not
    // found, the first maker becomes current.
    const std::optional<Node> before = focusedNode();
    QList<MakerNode> makers;
    try {
        makers = ProductCatalog(m_app.db()).makerTree(kind());
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    m_buildingTree = true;
    m_tree->clear();
    QModelIndex focus;
    for (const MakerNode &maker : makers) {
        auto *makerItem = new QStandardItem(maker.name);
        makerItem->setData(maker.id, idRole);
        makerItem->setData(int(Level::Maker), levelRole);
        // The second column holds the id as text, and that column is hidden below.
        auto *makerId = new QStandardItem(QString::number(maker.id));
        for (const auto &[seriesId, seriesName] : maker.series) {
            auto *seriesItem = new QStandardItem(seriesName);
            seriesItem->setData(seriesId, idRole);
            seriesItem->setData(int(Level::Series), levelRole);
            makerItem->appendRow({seriesItem, new QStandardItem(QString::number(seriesId))});
        }
        m_tree->appendRow({makerItem, makerId});
        if (before && before->level == Level::Maker && before->id == maker.id)
            focus = makerItem->index();
        for (int r = 0; r < makerItem->rowCount(); ++r) {
            QStandardItem *series = makerItem->child(r);
            if (before && before->level == Level::Series && before->id == series->data(idRole).toInt())
                focus = series->index();
        }
    }
    m_tree->setHorizontalHeaderLabels({u"name"_s, u"AutoID"_s});
    m_ui->cxTreeList1->setColumnHidden(1, true);
    m_ui->cxTreeList1->expandAll();
    if (!focus.isValid())
        focus = m_tree->index(0, 0);
    // This runs while m_buildingTree is still set, so it triggers no load. loadProducts follows
    // explicitly once the flag is cleared.
    m_ui->cxTreeList1->setCurrentIndex(focus);
    m_buildingTree = false;
    loadProducts();
}

std::optional<TCpxlEditF::Node> TCpxlEditF::focusedNode() const
{
    const QModelIndex current = m_ui->cxTreeList1->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    const QModelIndex item = current.siblingAtColumn(0);
    // A maker node has parentId -1 and an empty parent name.
    Node node{Level(item.data(levelRole).toInt()), item.data(idRole).toInt(), item.data().toString(), -1, {}};
    if (node.level == Level::Series) {
        node.parentId = item.parent().data(idRole).toInt();
        node.parentName = item.parent().data().toString();
    }
    return node;
}

void TCpxlEditF::loadProducts(int selectId)
{
    const std::optional<Node> node = focusedNode();
    // The table starts empty but with its columns, so the grid keeps its headers when there is no
    // node or the read fails. m_productsOpen stays false in those cases, which turns off adding,
    // copying and reading values.
    DataTable table(ProductCatalog::productColumns());
    m_productsOpen = false;
    if (node) {
        try {
            ProductCatalog catalog(m_app.db());
            table = node->level == Level::Maker ? catalog.productsOfMaker(node->id) : catalog.productsOfSeries(node->id);
            m_productsOpen = true;
        } catch (const DbError &e) {
            m_app.messages().error(e.text());
        }
    }
    const bool profiles = kind() == 1;
    // Each caption sits at the index of its Column. The hidden columns get no caption.
    const QStringList captions{
        QString(), profiles ? u"型材代码"_s : u"五金代码"_s, profiles ? u"型材名称"_s : u"五金名称"_s,
        u"规格"_s, u"颜色"_s, u"壁厚"_s, u"包装方式"_s, u"单位"_s, u"库存单位"_s, u"包装单位"_s, u"单包装支数"_s,
        QString(), u"米重"_s, u"零售单价"_s, u"库存最小"_s, u"库存最大"_s, QString(), QString(),
    };
    for (int c = 0; c < captions.size(); ++c)
        table.setLabel(c, captions.at(c));
    m_products->setTable(table);
    applyKindColumns();
    DataGrid *grid = m_ui->cxGrid1;
    int row = 0;
    // A selectId of 0 or less selects the first row. If the id is not found, the first row is
    // selected too. For example, after a delete, loadProducts() lands on the first remaining
    // product.
    for (int r = 0; r < table.rowCount() && selectId > 0; ++r) {
        if (table.value(r, ColAutoID).toInt() == selectId)
            row = r;
    }
    if (table.rowCount() > 0)
        grid->setCurrentIndex(grid->model()->index(row, ColXcdm));
}

int TCpxlEditF::currentProductId() const
{
    // With no product the value is empty and toInt gives 0, which is why callers test for id <= 0.
    return currentProductValue(u"AutoID"_s).toInt();
}

QString TCpxlEditF::currentProductValue(const QString &column) const
{
    const QModelIndex current = m_ui->cxGrid1->currentIndex();
    if (!m_productsOpen || !current.isValid())
        return {};
    // The view row is mapped through sourceRow before the table is read, so the grid's row order
    // does not change which product is meant.
    return m_products->table().value(m_ui->cxGrid1->sourceRow(current.row()), column).toString();
}

void TCpxlEditF::cxTreeList1MouseUp(const QPoint &pos)
{
    if (!m_canMaintain)
        return;
    const std::optional<Node> node = focusedNode();
    const bool empty = m_tree->rowCount() == 0;
    const bool maker = node && node->level == Level::Maker;
    const bool series = node && node->level == Level::Series;
    auto show = [this](const char *name, bool visible) {
        m_treeMenu->findChild<QAction *>(QLatin1StringView(name))->setVisible(visible);
    };
    // Add maker is shown when the tree is empty, on a maker, or when no node is current. Add
    // series is shown whenever there is any maker. The series items are shown only on a series.
    show("N1", empty || maker || !node);
    show("N2", maker);
    show("N3", maker);
    show("N4", !empty);
    show("N5", series);
    show("N6", series);
    show("k1", series);
    m_treeMenu->popup(m_ui->cxTreeList1->viewport()->mapToGlobal(pos));
}

void TCpxlEditF::pm1Popup(const QPoint &pos)
{
    if (!m_canMaintain)
        return;
    // Copy product needs at least one product in the grid.
    m_gridMenu->findChild<QAction *>(u"mniN7"_s)->setEnabled(m_productsOpen && m_products->rowCount() > 0);
    m_gridMenu->popup(m_ui->cxGrid1->viewport()->mapToGlobal(pos));
}

void TCpxlEditF::cxGrid1DBTableView1DblClick()
{
    if (ReturnOnChoose || m_chooser)
        btnChooseClick();
    else
        btnCpEditClick();
}

void TCpxlEditF::btnChooseClick()
{
    const int id = currentProductId();
    if (id <= 0)
        return;
    std::optional<ProductRow> row;
    try {
        // The full row is read fresh by id rather than from the grid, so the pick carries the
        // current values. A row deleted in the meantime is reported, and the grid is reloaded.
        QSqlQuery q = m_app.db().query(u"select * from cpInfo where AutoID = ?"_s, {id});
        if (q.next())
            row = ProductRow::fromRecord(q.record());
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    if (!row) {
        showFailure(m_app.messages(), VanishedRow(u"产品"_s, currentProductValue(u"pm"_s)));
        loadProducts();
        return;
    }
    // Every pick goes to the callback. Only ReturnOnChoose closes the window, so without it the
    // chooser stays open for more picks.
    if (m_onPick)
        m_onPick(*row);
    if (ReturnOnChoose) {
        m_chosen = row;
        accept();
    }
}

void TCpxlEditF::btnCjAddClick()
{
    if (!m_canMaintain)
        return;
    TCjEditF dialog(m_app, this);
    dialog.setWindowTitle(u"添加厂家"_s);
    dialog.EditMode = 1;
    dialog.Kind = QString::number(kind());
    dialog.exec();
    LoadMakerSeriesTree();
}

void TCpxlEditF::btnCjEditClick()
{
    if (!m_canMaintain)
        return;
    const std::optional<Node> node = focusedNode();
    if (!node || node->level != Level::Maker) {
        m_app.messages().warn(u"请选则要修改的厂家!"_s);
        return;
    }
    bool found = false;
    try {
        // A missing maker is reported by name, and no dialog opens. The tree is reloaded either
        // way.
        found = ProductCatalog(m_app.db()).maker(node->id).has_value();
        if (!found)
            showFailure(m_app.messages(), VanishedRow(u"厂家"_s, node->name));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    if (found) {
        TCjEditF dialog(m_app, this);
        dialog.setWindowTitle(u"修改厂家"_s);
        dialog.EditMode = 2;
        dialog.MakerID = node->id;
        dialog.Kind = QString::number(kind());
        dialog.exec();
    }
    LoadMakerSeriesTree();
}

void TCpxlEditF::btnCjDelClick()
{
    if (!m_canMaintain)
        return;
    const std::optional<Node> node = focusedNode();
    if (!node || node->level != Level::Maker) {
        m_app.messages().warn(u"请选则要删除的厂家!"_s);
        return;
    }
    if (!m_app.messages().ask(u"删除厂家则会删除下属品名的全部规格,您确定继续吗?"_s))
        return;
    try {
        const Refusal refusal = ProductCatalog(m_app.db()).deleteMaker(node->id, node->name);
        if (refusal.refused())
            m_app.messages().warn(refusal.text);
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
    }
    LoadMakerSeriesTree();
}

void TCpxlEditF::btnXlAddClick()
{
    if (!m_canMaintain)
        return;
    const std::optional<Node> node = focusedNode();
    TXlEditF dialog(m_app, this);
    dialog.setWindowTitle(u"添加系列"_s);
    dialog.EditMode = 1;
    // The new series goes to the current maker, or to the parent maker of the current series. It
    // is -1 when no node is current.
    dialog.MakerID = !node ? -1 : node->level == Level::Maker ? node->id : node->parentId;
    dialog.Kind = kind();
    dialog.exec();
    LoadMakerSeriesTree();
}

void TCpxlEditF::btnXlEditClick()
{
    if (!m_canMaintain)
        return;
    const std::optional<Node> node = focusedNode();
    if (!node || node->level != Level::Series) {
        m_app.messages().warn(u"请选择一个品名进行修改!"_s);
        return;
    }
    std::optional<SeriesRow> row;
    try {
        row = ProductCatalog(m_app.db()).series(node->id);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    if (!row) {
        showFailure(m_app.messages(), VanishedRow(u"系列"_s, node->name));
        LoadMakerSeriesTree();
        return;
    }
    TXlEditF dialog(m_app, this);
    dialog.setWindowTitle(u"修改系列"_s);
    dialog.EditMode = 2;
    dialog.SeriesID = node->id;
    // The maker comes from the stored series row, not from the tree.
    dialog.MakerID = row->cjInfoId;
    dialog.Kind = kind();
    dialog.exec();
    LoadMakerSeriesTree();
}

void TCpxlEditF::btnXlDelClick()
{
    if (!m_canMaintain)
        return;
    const std::optional<Node> node = focusedNode();
    if (!node || node->level != Level::Series) {
        m_app.messages().warn(u"请选则要删除的品名!"_s);
        return;
    }
    if (!m_app.messages().ask(u"删除品名则会删除该品名的全部规格,您确定继续吗?"_s))
        return;
    try {
        const Refusal refusal = ProductCatalog(m_app.db()).deleteSeries(node->id, node->name);
        if (refusal.refused())
            m_app.messages().warn(refusal.text);
        else
            m_app.messages().info(u"删除成功!"_s);
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
    }
    LoadMakerSeriesTree();
}

void TCpxlEditF::k1Click()
{
    if (!m_canMaintain)
        return;
    const std::optional<Node> node = focusedNode();
    if (!node || node->level != Level::Series)
        return;
    TAF dialog(m_app, this);
    dialog.Kind = kind();
    // The target is preset to the series' own maker and can be changed in the dialog.
    dialog.TargetMakerID = node->parentId;
    dialog.MakerName = node->parentName;
    dialog.SeriesID = node->id;
    dialog.SeriesName = node->name;
    dialog.exec();
    LoadMakerSeriesTree();
}

void TCpxlEditF::btnCpAddClick()
{
    // m_productsOpen is false after a failed load, which stops adding to a series whose products
    // could not be read.
    if (!m_canMaintain || !m_productsOpen)
        return;
    const std::optional<Node> node = focusedNode();
    if (!node || node->level != Level::Series) {
        m_app.messages().warn(u"请选择品名!"_s);
        return;
    }
    TCpEditF dialog(m_app, this);
    dialog.setWindowTitle(u"添加"_s);
    dialog.EditMode = 1;
    dialog.Kind = kind();
    dialog.SeriesID = node->id;
    dialog.exec();
    // The last product saved becomes current. If none was saved, the id is 0 and the first row is
    // selected.
    loadProducts(dialog.savedProductId());
}

void TCpxlEditF::btnCpEditClick()
{
    if (!m_canMaintain)
        return;
    const int id = currentProductId();
    // productStillThere reports a product that has vanished and reloads the grid. No dialog opens
    // for it.
    if (id <= 0 || !productStillThere())
        return;
    TCpEditF dialog(m_app, this);
    dialog.setWindowTitle(u"修改规格"_s);
    dialog.EditMode = 2;
    dialog.Kind = kind();
    dialog.ProductID = id;
    dialog.exec();
    loadProducts(id);
}

bool TCpxlEditF::productStillThere()
{
    try {
        if (ProductCatalog(m_app.db()).product(currentProductId()))
            return true;
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return false;
    }
    // Reached only when the read succeeded but found no row.
    showFailure(m_app.messages(), VanishedRow(u"产品"_s, currentProductValue(u"pm"_s)));
    loadProducts();
    return false;
}

void TCpxlEditF::btnCpDelClick()
{
    if (!m_canMaintain)
        return;
    const int id = currentProductId();
    if (id <= 0)
        return;
    if (!m_app.messages().ask(u"您确定要删除规格为["_s + currentProductValue(u"pm"_s) + u"]的产品吗?"_s))
        return;
    try {
        const Refusal refusal = ProductCatalog(m_app.db()).deleteProduct(id, currentProductValue(u"pm"_s));
        if (refusal.refused()) {
            m_app.messages().warn(refusal.text);
            return;
        }
        m_app.messages().info(u"删除成功!"_s);
    } catch (const VanishedRow &e) {
        // Reloaded below, without the product.
        showFailure(m_app.messages(), e);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    // Reached after a successful delete, or when the product was already gone.
    loadProducts();
}

void TCpxlEditF::mniN7Click()
{
    if (!m_canMaintain || !m_productsOpen)
        return;
    const std::optional<Node> node = focusedNode();
    if (!node || node->level != Level::Series) {
        m_app.messages().warn(u"请选择品名!"_s);
        return;
    }
    const int source = currentProductId();
    if (source <= 0 || !productStillThere())
        return;
    TCpEditF dialog(m_app, this);
    dialog.setWindowTitle(u"复制"_s);
    dialog.EditMode = 1;
    dialog.Copying = true;
    dialog.ProductID = source;
    dialog.Kind = kind();
    dialog.SeriesID = node->id;
    dialog.exec();
    // Selects the new copy if one was saved, otherwise the source product.
    loadProducts(dialog.savedProductId() > 0 ? dialog.savedProductId() : source);
}

void TCpxlEditF::btnImport1Click()
{
    if (!m_canMaintain)
        return;
    WindowRequest request;
    request.preset.insert(u"kind"_s, kind());
    const std::optional<int> result = m_app.windows().exec(WindowKind::ProductImport, request, this);
    // Only an accepted import reloads the grid, and the current product stays selected.
    if (result && *result == QDialog::Accepted)
        loadProducts(currentProductId());
}

void TCpxlEditF::RzToolButton1Click()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The overwrite question is asked below, in the program's own words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!m_app.paths().ExportPath.isEmpty() && QDir().mkpath(m_app.paths().ExportPath))
        dialog.setDirectory(m_app.paths().ExportPath);
    dialog.setNameFilter(u"Excel文件(*.xlsx)"_s);
    dialog.selectFile(u"材料导出"_s);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().value(0).isEmpty())
        return;
    // The existence check uses the name after xlsxFileName, so the overwrite question is about the
    // file that will actually be written.
    const QString fileName = xlsxFileName(dialog.selectedFiles().constFirst());
    if (QFile::exists(fileName) && !m_app.messages().ask(u"该文件已经存在,要覆盖吗"_s))
        return;
    // The sheet carries the table's column names, as the product import expects them.
    DataTable data = m_products->table();
    for (int c = 0; c < data.columnCount(); ++c)
        data.setLabel(c, data.fields().at(c));
    QStringList warnings;
    // A non-empty result means the export failed. The detail is only logged, and the user sees a
    // general warning.
    const QString error = ExportDataSetToExcel(data, fileName, &warnings);
    if (!error.isEmpty()) {
        qWarning("product export: %s", qPrintable(error));
        m_app.messages().warn(u"文件导出失败!"_s);
        return;
    }
    // Export warnings are shown before the success message.
    ShowExportWarnings(m_app, warnings);
    m_app.messages().info(u"文件导出成功!"_s);
}

void registerProductWindows(AppContext &app)
{
    app.windows().registerDialog(WindowKind::Products, [](AppContext &app, QWidget *owner) {
        return new TCpxlEditF(app, owner);
    });
    // Each chooser call builds its own window. The row is returned only when the window is
    // accepted, and in this file accept is called only from btnChooseClick after it has stored the
    // row. Picks made without returnOnChoose reach the caller only through onPick, and the call
    // returns nothing.
    app.choosers().product = [&app](QWidget *owner, const ChooserOptions &options,
                                    const Choosers::ProductPick &onPick) -> std::optional<ProductRow> {
        TCpxlEditF chooser(app, owner);
        if (!options.caption.isEmpty())
            chooser.setWindowTitle(options.caption);
        chooser.KindFilter = options.kindFilter;
        chooser.ReturnOnChoose = options.returnOnChoose;
        chooser.setChooser(onPick);
        if (chooser.exec() != QDialog::Accepted)
            return std::nullopt;
        return chooser.chosen();
    };
}
