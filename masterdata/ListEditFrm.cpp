/*
 * Runs one editor for several small master tables. A ListEditConfig factory describes each one:
 * table, text columns, labels, messages and an optional pick-list refill. The list is a
 * QStandardItemModel with a hidden id in column 0 and one text column for each configured column;
 * new rows carry id -1 until saved. LoadList copies the stored rows into the model and into
 * m_loaded, and removals of stored rows collect in m_deleted. btnSaveClick passes all rows, the
 * removals and m_loaded to ListEditStore::save, then writes the returned ids back. The warehouse
 * configuration also serves as a chooser that returns a saved row's id.
 */
#include "ListEditFrm.h"
#include "ui_ListEditFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "GridEnterKey.h"
#include "Messages.h"
#include "TextDelegate.h"
#include "TextLimits.h"
#include "VanishedRow.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QShowEvent>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;

namespace {

const QString warehouseMaintenance = u"仓库信息维护"_s;

QStandardItem *idItem(int id)
{
    // The id cell is not editable, so typing can never change the hidden key; an id of -1 marks a
    // row not yet saved.
    auto *item = new QStandardItem;
    item->setData(id, Qt::DisplayRole);
    item->setEditable(false);
    return item;
}

} // namespace

ListEditConfig ListEditConfig::units()
{
    return {u"dwInfo"_s, u"计量单位"_s, {u"jldw"_s}, {u"计量单位"_s}, u"产品单位维护"_s, u"产品单位维护"_s,
            u"产品单位信息保存成功!"_s, &PickLists::FillUnitCombo};
}

ListEditConfig ListEditConfig::colours()
{
    return {u"ColorInfo"_s, u"颜色"_s, {u"ysmc"_s}, {u"颜色名称"_s}, u"产品颜色维护"_s, u"产品颜色维护"_s,
            u"产品颜色信息保存成功!"_s, &PickLists::FillColorCombo};
}

ListEditConfig ListEditConfig::packagings()
{
    return {u"BzfsInfo"_s, u"包装方式"_s, {u"bzfs"_s}, {u"包装方式"_s}, u"包装方式维护"_s, u"包装方式维护"_s,
            u"包装方式信息保存成功!"_s, &PickLists::FillPackagingCombo};
}

ListEditConfig ListEditConfig::processings()
{
    return {u"jgyqInfo"_s, u"加工要求"_s, {u"jgyq"_s}, {u"加工要求"_s}, u"加工要求维护"_s, u"加工要求维护"_s,
            u"加工要求信息保存成功!"_s, &PickLists::FillProcessingCombo};
}

ListEditConfig ListEditConfig::warehouses()
{
    // Only the warehouses set the warehouse flag, and they refill no pick list. Only the staff set
    // resizable, with four columns.
    return {u"ckInfo"_s, u"仓库"_s, {u"ckmc"_s}, {u"仓库名称"_s}, warehouseMaintenance, warehouseMaintenance,
            u"仓库信息保存成功!"_s, nullptr, true};
}

ListEditConfig ListEditConfig::staff()
{
    return {u"ygInfo"_s, u"员工"_s, {u"ygmc"_s, u"bm"_s, u"tel"_s, u"bz"_s}, {u"员工名称"_s, u"部门"_s, u"电话"_s, u"备注"_s},
            u"员工信息编辑"_s, u"员工信息维护"_s, u"员工信息保存成功!"_s, nullptr, false, true};
}

TListEditF::TListEditF(AppContext &app, ListEditConfig config, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_config(std::move(config))
    , m_ui(std::make_unique<Ui::TListEditF>())
    , m_model(new QStandardItemModel(0, int(m_config.columns.size()) + 1, this))
{
    m_ui->setupUi(this);
    setWindowTitle(m_config.caption);
    if (m_config.warehouse) {
        m_ui->btnSave->setObjectName(u"RzToolButton1"_s);
        m_ui->btnDel->setObjectName(u"RzToolButton3"_s);
        m_ui->btnClose->setObjectName(u"RzToolButton4"_s);
    }
    // Lists with several columns are widened to 560 pixels. Of the factories above, only staff has
    // more than one column.
    if (m_config.columns.size() > 1)
        resize(560, height());
    // Fixed after widening, so the widened size is the one kept.
    if (!m_config.resizable)
        setFixedSize(size());
    m_model->setHorizontalHeaderLabels(QStringList{u"AutoID"_s} + m_config.labels);
    m_ui->cxTreeList1->setModel(m_model);
    m_ui->cxTreeList1->setColumnHidden(0, true);
    for (int c = 0; c < m_config.columns.size(); ++c)
        m_ui->cxTreeList1->setItemDelegateForColumn(
            c + 1, new TextDelegate(TextLimits::forColumn(m_config.table, m_config.columns[c]), this));
    m_ui->cxTreeList1->horizontalHeader()->setStretchLastSection(true);

    connect(m_ui->btnChoose, &QToolButton::clicked, this, &TListEditF::btnChooseClick);
    connect(m_ui->btnSave, &QToolButton::clicked, this, &TListEditF::btnSaveClick);
    connect(m_ui->btnAdd, &QToolButton::clicked, this, &TListEditF::btnAddClick);
    connect(m_ui->btnDel, &QToolButton::clicked, this, &TListEditF::btnDelClick);
    connect(m_ui->btnClose, &QToolButton::clicked, this, &TListEditF::close);
    connect(m_ui->edtFilter, &QLineEdit::textChanged, this, &TListEditF::edtFilterChange);
    connect(m_ui->cxTreeList1, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_ui->btnChoose->isVisible())
            btnChooseClick();
    });
    // A chooser picks on Enter as on a double-click; the editing list keeps Enter for its cells.
    GridEnterKey::install(m_ui->cxTreeList1, [this](const QModelIndex &) {
        if (!m_ui->btnChoose->isVisible())
            return false;
        btnChooseClick();
        return true;
    });
}

TListEditF::~TListEditF() = default;

void TListEditF::setChooser(const QString &caption)
{
    setWindowTitle(caption);
    m_ui->btnChoose->setVisible(true);
    bool allowed = false;
    try {
        // The right checked here is always warehouse maintenance, whatever the configuration; a
        // failed check leaves saving disabled.
        allowed = m_app.HasPermission(warehouseMaintenance);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    m_ui->btnSave->setEnabled(allowed);
}

void TListEditF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as restoring from minimised, skips the reload, so unsaved edits
    // survive; only a show from the program reloads.
    if (event->spontaneous())
        return;
    LoadList();
    // The filter panel appears only when the warehouse editor carries another caption, as
    // setChooser gives it.
    if (m_config.warehouse && windowTitle() != warehouseMaintenance) {
        m_ui->pnl1->setVisible(true);
        m_ui->edtFilter->setFocus();
    }
}

void TListEditF::LoadList(const QString &filter)
{
    // Whatever the list held is gone, so a removal left unsaved must not reach a later save.
    m_deleted.clear();
    m_model->removeRows(0, m_model->rowCount());
    QList<ListEditRow> rows;
    try {
        rows = ListEditStore(m_app.db(), m_config.table, m_config.columns).load(filter);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_loaded.clear();
    for (const ListEditRow &row : rows) {
        // The values are kept by id so that save can compare each row with what was read.
        m_loaded.insert(row.id, row.values);
        QList<QStandardItem *> items{idItem(row.id)};
        for (const QString &value : row.values)
            items << new QStandardItem(value);
        m_model->appendRow(items);
    }
    if (m_model->rowCount() > 0)
        m_ui->cxTreeList1->setCurrentIndex(m_model->index(0, 1));
}

QList<int> TListEditF::DeletedIDs() const
{
    QList<int> ids;
    for (const ListEditRow &row : m_deleted)
        ids << row.id;
    return ids;
}

ListEditRow TListEditF::listedRow(int row) const
{
    ListEditRow listed;
    listed.id = m_model->index(row, 0).data().toInt();
    for (int c = 1; c < m_model->columnCount(); ++c)
        listed.values << m_model->index(row, c).data().toString();
    return listed;
}

void TListEditF::edtFilterChange()
{
    // Each keystroke reloads through the filter, and like any LoadList this drops unsaved edits
    // and removals.
    LoadList(m_ui->edtFilter->text().trimmed());
}

void TListEditF::btnAddClick()
{
    QList<QStandardItem *> items{idItem(-1)};
    for (qsizetype c = 0; c < m_config.columns.size(); ++c)
        items << new QStandardItem;
    m_model->appendRow(items);
    m_ui->cxTreeList1->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 1));
    m_ui->cxTreeList1->setFocus();
}

void TListEditF::btnDelClick()
{
    const QModelIndex current = m_ui->cxTreeList1->currentIndex();
    if (!current.isValid())
        return;
    const int id = m_model->index(current.row(), 0).data().toInt();
    // Only stored rows are remembered. An unsaved row simply disappears, since nothing of it
    // exists in the table. The listed values name the row in messages.
    if (id != -1)
        m_deleted.append(listedRow(current.row()));
    m_model->removeRow(current.row());
}

void TListEditF::finishEditing()
{
    // The toolbar buttons take no focus, so an open cell editor would keep what was typed.
    QAbstractItemView *view = m_ui->cxTreeList1;
    const QModelIndex current = view->currentIndex();
    if (QWidget *editor = view->indexWidget(current)) {
        QAbstractItemDelegate *delegate = view->itemDelegateForIndex(current);
        // commitData writes the open editor's text into the model before the rows are read;
        // closeEditor then closes the editor.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor);
    }
}

void TListEditF::btnSaveClick()
{
    finishEditing();
    QList<ListEditRow> rows;
    for (int r = 0; r < m_model->rowCount(); ++r)
        rows << listedRow(r);
    QList<int> ids;
    try {
        ids = ListEditStore(m_app.db(), m_config.table, m_config.columns, m_config.noun)
                  .save(rows, m_deleted, m_loaded);
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    // The removed rows no longer exist after the commit, so they leave m_loaded.
    for (const ListEditRow &row : std::as_const(m_deleted))
        m_loaded.remove(row.id);
    // save returns one id for each row in order, so ids[r] belongs to rows[r]. A new row at
    // position 3 gets its AutoID written into column 0 of row 3, so a second save updates it
    // instead of inserting it again.
    for (int r = 0; r < ids.size(); ++r) {
        m_model->setData(m_model->index(r, 0), ids[r]);
        // What the list holds now is what it saved, or left as it was read.
        m_loaded.insert(ids[r], rows[r].values);
    }
    m_deleted.clear();
    if (m_config.refill) {
        try {
            (m_app.pickLists().*m_config.refill)(m_app.db());
        } catch (const DbError &e) {
            m_app.messages().error(e.text());
        }
    }
    m_app.messages().info(m_config.savedMessage);
}

void TListEditF::btnChooseClick()
{
    const QModelIndex current = m_ui->cxTreeList1->currentIndex();
    if (!current.isValid()) {
        m_app.messages().warn(u"请选择一个仓库!"_s);
        return;
    }
    const int id = m_model->index(current.row(), 0).data().toInt();
    // An unsaved row has no stored id to return.
    if (id == -1) {
        m_app.messages().warn(u"请先保存新添加的仓库后在选择!"_s);
        return;
    }
    m_chosen = id;
    accept();
}
