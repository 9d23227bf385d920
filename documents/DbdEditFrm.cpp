#include "DbdEditFrm.h"
#include "ui_DbdEditFrm.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "Db.h"
#include "DisplayFormat.h"
#include "DocumentEditing.h"
#include "DocumentLinesModel.h"
#include "Lookups.h"
#include "Messages.h"
#include "PurchaseStore.h"
#include "StockServices.h"
#include "VanishedRow.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStyledItemDelegate>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The code cell: a drop-down of the codes stocked at the source warehouse, typing allowed.
class CodeDelegate : public QStyledItemDelegate
{
public:
    CodeDelegate(const QStringList &items, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_items(items)
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->addItems(m_items);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QComboBox *>(editor)->setEditText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText().trimmed());
    }

private:
    const QStringList &m_items;
};

LineColumn textColumn(const QString &name, const QString &caption, QString DocumentLine::*field, bool editable = false)
{
    LineColumn c{name, caption, [field](const DocumentLine &l) { return QVariant(l.*field); }, {}, false};
    if (editable)
        c.set = [field](DocumentLine &l, const QVariant &v) { l.*field = v.toString(); };
    return c;
}

LineColumn numberColumn(const QString &name, const QString &caption, double DocumentLine::*field, bool editable = false)
{
    LineColumn c{name, caption, [field](const DocumentLine &l) { return QVariant(l.*field); }, {}, true};
    if (editable)
        c.set = [field](DocumentLine &l, const QVariant &v) { l.*field = v.toDouble(); };
    return c;
}

LineColumn idColumn(const QString &name, int DocumentLine::*field)
{
    return {name, name, [field](const DocumentLine &l) { return QVariant(l.*field); }, {}, false};
}

// Empty until the line's stock has been looked up.
LineColumn stockColumn(const QString &name, const QString &caption)
{
    return {name, caption, [](const DocumentLine &l) { return l.stock ? QVariant(*l.stock) : QVariant(); }, {}, true};
}

QList<LineColumn> profileColumns()
{
    return {idColumn(u"AutoID"_s, &DocumentLine::id),
            textColumn(u"ys"_s, u"表面及颜色"_s, &DocumentLine::colour),
            textColumn(u"cj"_s, u"厂家"_s, &DocumentLine::maker),
            textColumn(u"xl"_s, u"系列"_s, &DocumentLine::series),
            textColumn(u"dm"_s, u"代码"_s, &DocumentLine::code, true),
            textColumn(u"xc"_s, u"型材"_s, &DocumentLine::name),
            textColumn(u"dw"_s, u"单位"_s, &DocumentLine::unit),
            textColumn(u"bh"_s, u"壁厚"_s, &DocumentLine::wall),
            numberColumn(u"xccd"_s, u"型材长度"_s, &DocumentLine::length, true),
            idColumn(u"cpid"_s, &DocumentLine::cpId),
            numberColumn(u"sl"_s, u"数量"_s, &DocumentLine::quantity, true),
            numberColumn(u"llmz"_s, u"理论米重"_s, &DocumentLine::meterWeight),
            numberColumn(u"zl"_s, u"理论重量"_s, &DocumentLine::weight),
            numberColumn(u"dj"_s, u"单价"_s, &DocumentLine::price),
            numberColumn(u"je"_s, u"金额"_s, &DocumentLine::amount),
            stockColumn(u"kczl"_s, u"库存重量"_s),
            textColumn(u"bz"_s, u"备注"_s, &DocumentLine::remark, true)};
}

QList<LineColumn> hardwareColumns()
{
    // The price is shown with two decimals and never stored: its editor takes two.
    LineColumn price = numberColumn(u"dj"_s, u"单价"_s, &DocumentLine::price, true);
    price.decimals = 2;
    return {idColumn(u"AutoID"_s, &DocumentLine::id),
            textColumn(u"dm"_s, u"五金代码"_s, &DocumentLine::code, true),
            textColumn(u"pm"_s, u"五金名称"_s, &DocumentLine::name),
            textColumn(u"gg"_s, u"规格"_s, &DocumentLine::gg),
            numberColumn(u"sl"_s, u"数量"_s, &DocumentLine::quantity, true),
            price,
            numberColumn(u"je"_s, u"金额"_s, &DocumentLine::amount),
            stockColumn(u"KCSL"_s, u"库存数量"_s),
            textColumn(u"ys"_s, u"颜色"_s, &DocumentLine::colour),
            textColumn(u"dw"_s, u"单位"_s, &DocumentLine::unit),
            textColumn(u"cj"_s, u"厂家"_s, &DocumentLine::maker),
            idColumn(u"cpid"_s, &DocumentLine::cpId),
            textColumn(u"xl"_s, u"系列"_s, &DocumentLine::series),
            textColumn(u"bz"_s, u"备注"_s, &DocumentLine::remark, true)};
}

} // namespace

TDbdEditF::TDbdEditF(AppContext &app, const WindowRequest &request, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TDbdEditF>())
{
    m_ui->setupUi(this);
    m_editMode = request.mode == WindowRequest::Mode::Edit ? 2 : request.mode == WindowRequest::Mode::View ? 3 : 1;
    const QString defaultCaption = m_editMode == 1 ? u"添加调拨单"_s : m_editMode == 2 ? u"修改调拨单"_s : u"查看调拨单"_s;
    setWindowTitle(request.caption.isEmpty() ? defaultCaption : request.caption);

    if (m_editMode == 1) {
        const QVariantMap &p = request.preset;
        m_header.dbdh = p.value(u"dbdh"_s).toString();
        m_header.zxzt = p.value(u"zxzt"_s, u"未执行"_s).toString();
        const QVariant date = p.value(u"dbrq"_s, QDate::currentDate());
        m_header.dbrq = date.typeId() == QMetaType::QDateTime ? date.toDateTime() : QDateTime(date.toDate(), QTime(0, 0));
        m_header.dbr = p.value(u"dbr"_s, app.LoginUserName()).toString();
    }
    m_profileModel = new DocumentLinesModel(m_lines.profiles, profileColumns(), this);
    m_hardwareModel = new DocumentLinesModel(m_lines.hardware, hardwareColumns(), this);
    m_refusals = new DocumentEditing::NumberRefusals(app.messages(), this);
    setUpGrids();

    QStringList notices;
    if (m_editMode != 1) {
        try {
            TransferDocument doc = TransferStore(m_app.db()).load(request.id);
            m_header = doc.header;
            m_lines = doc.lines;
            notices = doc.notices;
        } catch (const DbError &e) {
            showFailure(m_app.messages(), e, u"打开单据失败: "_s + windowTitle());
            m_unreadable = true;
        }
    }
    m_ui->EditRkbh->setText(m_header.dbdh);
    m_ui->EditDbr->setText(m_header.dbr);
    m_ui->EditDbrq->setDate(m_header.dbrq.date());
    m_ui->EditdcCk->setText(m_header.dcckmc);
    m_ui->EditDrck->setText(m_header.drckmc);
    m_ui->EditZxzt->setText(m_header.zxzt);
    LoadLines();
    m_savedState = savedState();
    for (const QString &notice : notices)
        m_app.messages().warn(notice);
}

TDbdEditF::~TDbdEditF() = default;

int TDbdEditF::exec()
{
    // Shown empty, the editor would save a new document in place of the one it could not read.
    return m_unreadable ? int(QDialog::Rejected) : QDialog::exec();
}

void TDbdEditF::setUpGrids()
{
    const std::pair<DataGrid *, DocumentLinesModel *> grids[] = {{m_ui->cxTreeList1, m_profileModel},
                                                                 {m_ui->cxTreeList2, m_hardwareModel}};
    for (const auto &[grid, model] : grids) {
        grid->setSortingEnabled(false);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        grid->setModel(model);
        grid->verticalHeader()->show();
        DocumentEditing::editableColumns(*grid, *model, *m_refusals);
        grid->setItemDelegateForColumn(model->column(u"dm"_s), new CodeDelegate(m_codes, this));
    }
    auto p = [this](const QString &name) { return m_profileModel->column(name); };
    auto h = [this](const QString &name) { return m_hardwareModel->column(name); };
    DataGrid *profiles = m_ui->cxTreeList1;
    DataGrid *hardware = m_ui->cxTreeList2;
    for (const QString &hidden : {u"AutoID"_s, u"cj"_s, u"cpid"_s})
        profiles->setColumnHidden(p(hidden), true);
    profiles->setColumnFormat(p(u"zl"_s), u"0.####"_s);
    profiles->setFooter(p(u"zl"_s), DataGrid::Footer::Sum, u"0.####"_s);
    profiles->setColumnFormat(p(u"je"_s), u"#,##0.00"_s);
    profiles->setFooter(p(u"je"_s), DataGrid::Footer::Sum, u"#,##0.00"_s);
    profiles->setFooter(p(u"kczl"_s), DataGrid::Footer::Sum, u"0.####"_s);
    for (const QString &hidden : {u"AutoID"_s, u"cpid"_s})
        hardware->setColumnHidden(h(hidden), true);
    hardware->setColumnFormat(h(u"sl"_s), u"0.00"_s);
    hardware->setFooter(h(u"sl"_s), DataGrid::Footer::Sum, u"0.00"_s);
    hardware->setColumnFormat(h(u"dj"_s), u"0.00"_s);
    hardware->setColumnFormat(h(u"je"_s), u"#,##0.00"_s);
    hardware->setFooter(h(u"je"_s), DataGrid::Footer::Sum, u"#,##0.00"_s);
    hardware->setColumnFormat(h(u"KCSL"_s), u"0.####"_s);

    const Choosers &choosers = m_app.choosers();
    m_ui->btnCk->setEnabled(bool(choosers.warehouse));
    m_ui->RzToolButton5->setEnabled(bool(choosers.warehouse));
    m_ui->btnAdd->setEnabled(bool(choosers.product));
    m_ui->RzToolButton1->setEnabled(bool(choosers.product));
    m_ui->RzToolButton3->setEnabled(bool(choosers.stockRow));
    m_ui->RzToolButton4->setEnabled(bool(choosers.stockRow));

    connect(m_ui->btnCk, &QToolButton::clicked, this, &TDbdEditF::btnCkClick);
    connect(m_ui->RzToolButton5, &QToolButton::clicked, this, &TDbdEditF::RzToolButton5Click);
    connect(m_ui->btnAdd, &QToolButton::clicked, this, &TDbdEditF::btnAddClick);
    connect(m_ui->RzToolButton1, &QToolButton::clicked, this, &TDbdEditF::RzToolButton1Click);
    connect(m_ui->RzToolButton3, &QToolButton::clicked, this, &TDbdEditF::RzToolButton3Click);
    connect(m_ui->RzToolButton4, &QToolButton::clicked, this, &TDbdEditF::RzToolButton4Click);
    connect(m_ui->btnDel, &QToolButton::clicked, this, &TDbdEditF::btnDelClick);
    connect(m_ui->RzToolButton2, &QToolButton::clicked, this, &TDbdEditF::RzToolButton2Click);
    connect(m_ui->RzSeparator1, &QToolButton::clicked, m_ui->PanelShow, &QWidget::hide);
    connect(m_ui->btnSave, &QPushButton::clicked, this, &TDbdEditF::btnSaveClick);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &TDbdEditF::reject);
    connect(m_profileModel, &DocumentLinesModel::lineEdited, this, &TDbdEditF::profileEdited);
    connect(m_hardwareModel, &DocumentLinesModel::lineEdited, this, &TDbdEditF::hardwareEdited);
    connect(profiles->selectionModel(), &QItemSelectionModel::currentChanged, this, &TDbdEditF::profileFocusChanged);
    connect(profiles, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!(index.flags() & Qt::ItemIsEditable) && m_ui->btnAdd->isEnabled() && m_ui->RzToolbar1->isEnabled())
            btnAddClick();
    });
}

void TDbdEditF::LoadLines()
{
    m_profileModel->reload();
    m_hardwareModel->reload();
    if (m_editMode == 3) {
        DocumentEditing::showReadOnly(*m_ui->RzPanel1, {m_ui->cxTreeList1, m_ui->cxTreeList2});
        m_ui->btnSave->setEnabled(false);
        m_ui->RzToolbar1->setEnabled(false);
        m_ui->RzToolbar2->setEnabled(false);
    }
    m_ui->RzPageControl1->setCurrentWidget(m_ui->TabSheet1);
    m_lines.profiles.append(DocumentLine());
    m_lines.hardware.append(DocumentLine());
    m_profileModel->reload();
    m_hardwareModel->reload();
}

bool TDbdEditF::sourceChosen() const
{
    return !m_ui->EditdcCk->text().trimmed().isEmpty();
}

void TDbdEditF::FillCodeLists()
{
    m_codes.clear();
    try {
        m_codes = TransferStore(m_app.db()).stockedCodes(m_header.dcckId);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TDbdEditF::btnCkClick()
{
    const auto &choose = m_app.choosers().warehouse;
    if (!choose)
        return;
    const std::optional<int> id = choose(this, u"仓库选择-调拨单-调出仓库"_s);
    if (!id)
        return;
    m_header.dcckId = *id;
    try {
        m_ui->EditdcCk->setText(m_app.lookups().GetWarehouseName(*id));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    // Lines already entered keep their figures until their quantity is edited again.
    FillCodeLists();
}

void TDbdEditF::RzToolButton5Click()
{
    const auto &choose = m_app.choosers().warehouse;
    if (!choose)
        return;
    const std::optional<int> id = choose(this, u"仓库选择-调拨单-调入仓库"_s);
    if (!id)
        return;
    m_header.drckId = *id;
    try {
        m_ui->EditDrck->setText(m_app.lookups().GetWarehouseName(*id));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TDbdEditF::btnAddClick()
{
    if (m_ui->EditdcCk->text().isEmpty()) {
        m_app.messages().warn(u"请先选择调出仓库!"_s);
        return;
    }
    if (const auto &choose = m_app.choosers().product)
        choose(this, {u"型材产品选择-调拨"_s, u"1"_s, false}, [this](const ProductRow &p) { AddChosenProfile(p); });
}

void TDbdEditF::RzToolButton1Click()
{
    if (const auto &choose = m_app.choosers().product)
        choose(this, {u"五金产品选择-调拨"_s, u"2"_s, false}, [this](const ProductRow &p) { AddChosenHardware(p); });
}

void TDbdEditF::RzToolButton3Click()
{
    if (!sourceChosen()) {
        m_app.messages().warn(u"请先选择调出仓库!"_s);
        return;
    }
    if (const auto &choose = m_app.choosers().stockRow)
        choose(this, {u"调拨查询-型材选择"_s, u"1"_s, false}, [this](int id) { AddStockProfile(id); });
}

void TDbdEditF::RzToolButton4Click()
{
    if (!sourceChosen()) {
        m_app.messages().warn(u"请先选择调出仓库!"_s);
        return;
    }
    if (const auto &choose = m_app.choosers().stockRow)
        choose(this, {u"调拨查询-五金选择"_s, u"2"_s, false}, [this](int id) { AddStockHardware(id); });
}

void TDbdEditF::AddChosenProfile(const ProductRow &product)
{
    try {
        const Lookups lookups = m_app.lookups();
        m_lines.profiles.append(DocumentLine::newProfile(product, lookups.GetProductMakerName(product.AutoID),
                                                         lookups.GetProductSeriesName(product.AutoID)));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_profileModel->reload();
}

void TDbdEditF::AddChosenHardware(const ProductRow &product)
{
    try {
        const Lookups lookups = m_app.lookups();
        DocumentLine line = DocumentLine::newHardware(product, lookups.GetSeriesMakerName(product.xlID),
                                                      lookups.GetSeriesName(product.xlID));
        const TransferStore store(m_app.db());
        store.priceHardware(line);
        line.stock = store.hardwareStock(line.cpId, m_ui->EditdcCk->text());
        m_lines.hardware.append(line);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_hardwareModel->reload();
}

void TDbdEditF::AddStockProfile(int kcInfoId)
{
    try {
        const std::optional<TransferStockRow> row = TransferStore(m_app.db()).stockRow(kcInfoId);
        if (!row)
            return;
        DocumentLine line = DocumentLine::newProfile(row->product, row->maker, row->series);
        line.length = row->xccd;
        m_lines.profiles.append(line);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_profileModel->reload();
}

void TDbdEditF::AddStockHardware(int kcInfoId)
{
    try {
        const TransferStore store(m_app.db());
        const std::optional<TransferStockRow> row = store.stockRow(kcInfoId);
        if (!row)
            return;
        DocumentLine line = DocumentLine::newHardware(row->product, row->maker, row->series);
        store.priceHardware(line);
        line.stock = store.hardwareStock(line.cpId, m_ui->EditdcCk->text());
        m_lines.hardware.append(line);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_hardwareModel->reload();
}

void TDbdEditF::btnDelClick()
{
    const QModelIndex current = m_ui->cxTreeList1->currentIndex();
    if (!current.isValid())
        return;
    finishEditing();
    m_lines.removeProfile(m_ui->cxTreeList1->sourceRow(current.row()));
    m_profileModel->reload();
}

void TDbdEditF::RzToolButton2Click()
{
    const QModelIndex current = m_ui->cxTreeList2->currentIndex();
    if (!current.isValid())
        return;
    finishEditing();
    m_lines.removeHardware(m_ui->cxTreeList2->sourceRow(current.row()));
    m_hardwareModel->reload();
}

void TDbdEditF::profileEdited(int row, int column)
{
    const QString name = m_profileModel->columnAt(column).name;
    // A changed bar length is taken in when the quantity is edited next.
    if (name == u"dm"_s)
        profileCodeEntered(row);
    else if (name == u"sl"_s)
        CalcProfileLine(row);
}

void TDbdEditF::hardwareEdited(int row, int column)
{
    const QString name = m_hardwareModel->columnAt(column).name;
    if (name == u"dm"_s)
        hardwareCodeEntered(row);
    else if (name == u"sl"_s)
        CalcHardwareLine(row);
}

void TDbdEditF::profileCodeEntered(int row)
{
    if (!sourceChosen()) {
        m_app.messages().warn(u"没有选择调出仓库!"_s);
        return;
    }
    const QString code = m_lines.profiles[row].code;
    if (code.isEmpty())
        return;
    std::optional<ProductRow> product;
    try {
        const Lookups lookups = m_app.lookups();
        product = PurchaseStore(m_app.db()).productByCode(code);
        if (product) {
            m_lines.replaceProfile(row, DocumentLine::newProfile(*product, lookups.GetProductMakerName(product->AutoID),
                                                                 lookups.GetProductSeriesName(product->AutoID)));
        }
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    if (!product) {
        m_app.messages().warn(u"该代码无数据!"_s);
        return;
    }
    appendEntryLine(m_ui->cxTreeList1);
}

void TDbdEditF::hardwareCodeEntered(int row)
{
    const QString code = m_lines.hardware[row].code;
    if (code.isEmpty())
        return;
    std::optional<ProductRow> product;
    try {
        const Lookups lookups = m_app.lookups();
        product = PurchaseStore(m_app.db()).productByCode(code);
        if (product) {
            m_lines.replaceHardware(row, DocumentLine::newHardware(*product, lookups.GetSeriesMakerName(product->xlID),
                                                                   lookups.GetSeriesName(product->xlID)));
        }
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    if (!product) {
        m_app.messages().warn(u"该代码无数据!"_s);
        return;
    }
    appendEntryLine(m_ui->cxTreeList2);
}

void TDbdEditF::appendEntryLine(DataGrid *grid)
{
    // The edit is still being committed; the grid is rebuilt once it has finished.
    QMetaObject::invokeMethod(this, [this, grid] {
        const bool profiles = grid == m_ui->cxTreeList1;
        QList<DocumentLine> &lines = profiles ? m_lines.profiles : m_lines.hardware;
        lines.append(DocumentLine());
        (profiles ? m_profileModel : m_hardwareModel)->reload();
        focusLine(grid, int(lines.size()) - 1, u"dm"_s);
    }, Qt::QueuedConnection);
}

void TDbdEditF::CalcProfileLine(int row)
{
    if (row < 0 || row >= m_lines.profiles.size() || m_lines.profiles[row].cpId <= 0)
        return;
    try {
        TransferStore(m_app.db()).priceProfile(m_lines.profiles[row], m_header.dcckId, m_ui->EditdcCk->text());
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    m_profileModel->rowsChanged();
}

void TDbdEditF::CalcHardwareLine(int row)
{
    if (row < 0 || row >= m_lines.hardware.size() || m_lines.hardware[row].cpId <= 0)
        return;
    try {
        TransferStore(m_app.db()).priceHardware(m_lines.hardware[row]);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    m_hardwareModel->rowsChanged();
}

QString TDbdEditF::stockFigure(int row, const QString &pattern) const
{
    // The entry line has no product, so there is nothing to show for it.
    if (row < 0 || row >= m_lines.profiles.size() || m_lines.profiles[row].cpId <= 0)
        return {};
    const DocumentLine &line = m_lines.profiles[row];
    try {
        return DisplayFormat::number(m_app.stock().GetStockQuantity(m_ui->EditdcCk->text(), line.cpId, line.length),
                                     pattern);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return {};
    }
}

void TDbdEditF::profileFocusChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (!current.isValid())
        return;
    const int row = m_ui->cxTreeList1->sourceRow(current.row());
    if (!previous.isValid() || current.column() != previous.column()) {
        if (m_profileModel->columnAt(current.column()).name != u"sl"_s) {
            m_ui->PanelShow->hide();
            return;
        }
        m_ui->labKcsl->setText(stockFigure(row, u"0.0000"_s));
        m_ui->PanelShow->show();
    } else if (current.row() != previous.row() && m_ui->PanelShow->isVisible()) {
        m_ui->labKcsl->setText(stockFigure(row, u"0.0"_s));
    }
}

void TDbdEditF::DropEmptyLines()
{
    m_lines.profiles.removeIf([](const DocumentLine &line) { return line.isEntry(); });
    m_lines.hardware.removeIf([](const DocumentLine &line) { return line.isEntry(); });
    m_profileModel->reload();
    m_hardwareModel->reload();
}

void TDbdEditF::finishEditing()
{
    for (DataGrid *grid : {m_ui->cxTreeList1, m_ui->cxTreeList2}) {
        const QModelIndex current = grid->currentIndex();
        if (QWidget *editor = grid->indexWidget(current)) {
            QAbstractItemDelegate *delegate = grid->itemDelegateForIndex(current);
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor);
        }
    }
}

void TDbdEditF::focusLine(DataGrid *grid, int row, const QString &column)
{
    auto *model = static_cast<DocumentLinesModel *>(grid->sourceModel());
    grid->setCurrentIndex(grid->model()->index(row, model->column(column)));
    grid->setFocus();
}

QVariantList TDbdEditF::savedState() const
{
    // A transfer stores no prices: they are shown from the stock.
    return {m_header.dcckId, m_header.drckId, m_ui->EditDbr->text(), m_ui->EditDbrq->date(), m_lines.savedState(false)};
}

void TDbdEditF::reject()
{
    const bool modified = m_editMode != 3 && savedState() != m_savedState;
    if (DocumentEditing::mayClose(m_app.messages(), u"调拨单"_s, modified, [this] { btnSaveClick(); }))
        QDialog::reject();
}

void TDbdEditF::btnSaveClick()
{
    finishEditing();
    // A number the person typed was refused: its message is on its way, nothing is saved.
    if (m_refusals->pending())
        return;
    if (m_ui->EditdcCk->text().isEmpty()) {
        m_app.messages().warn(u"请选择调出仓库!"_s);
        return;
    }
    if (m_ui->EditDrck->text().isEmpty()) {
        m_app.messages().warn(u"请选择调入仓库!"_s);
        return;
    }
    auto hasLines = [](const QList<DocumentLine> &lines) {
        return std::any_of(lines.begin(), lines.end(), [](const DocumentLine &l) { return !l.isEntry(); });
    };
    if (!hasLines(m_lines.profiles) && !hasLines(m_lines.hardware)) {
        m_app.messages().warn(u"请添加调拨物资明细!"_s);
        return;
    }
    DropEmptyLines();
    for (int r = 0; r < m_lines.profiles.size(); ++r) {
        const DocumentLine &line = m_lines.profiles[r];
        QString refusal;
        QString column;
        if (line.quantity == 0) {
            refusal = u"型材["_s + line.name + u"]的入库数量为0,请填写!"_s;
            column = u"sl"_s;
        } else if (!(line.length > 0)) {
            refusal = u"型材["_s + line.name + u"]的型材长度必须大于0!"_s;
            column = u"xccd"_s;
        }
        if (!refusal.isEmpty()) {
            m_app.messages().warn(refusal);
            m_ui->RzPageControl1->setCurrentWidget(m_ui->TabSheet1);
            focusLine(m_ui->cxTreeList1, r, column);
            return;
        }
    }
    for (int r = 0; r < m_lines.hardware.size(); ++r) {
        if (m_lines.hardware[r].quantity == 0) {
            m_app.messages().warn(u"品名["_s + m_lines.hardware[r].name + u"]的入库数量为0,请填写!"_s);
            m_ui->RzPageControl1->setCurrentWidget(m_ui->TabSheet2);
            focusLine(m_ui->cxTreeList2, r, u"sl"_s);
            return;
        }
    }

    TransferHeader header = m_header;
    header.dbr = m_ui->EditDbr->text();
    const QDate date = m_ui->EditDbrq->date();
    header.dbrq = QDateTime(date, m_header.dbrq.date() == date ? m_header.dbrq.time() : QTime(0, 0));
    TransferSaveResult result;
    try {
        result = TransferStore(m_app.db()).save(header, m_lines);
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    if (!result.saved()) {
        m_app.messages().warn(result.refusal);
        return;
    }
    // Ids are taken only from a committed save: after a rollback the lines still say
    // "new" and the queues still hold their ids, so saving again writes everything once.
    header.id = result.headerId;
    header.dbdh = result.number;
    m_header = header;
    for (int r = 0; r < result.profileIds.size(); ++r)
        m_lines.profiles[r].id = result.profileIds[r];
    for (int r = 0; r < result.hardwareIds.size(); ++r)
        m_lines.hardware[r].id = result.hardwareIds[r];
    m_lines.deletedProfileIds.clear();
    m_lines.deletedHardwareIds.clear();
    m_ui->EditRkbh->setText(result.number);
    if (!result.takenNumber.isEmpty())
        m_app.messages().info(u"调拨编号[%1]已被其他单据使用,本单已保存为[%2]!"_s.arg(result.takenNumber, result.number));
    m_app.messages().info(u"调拨单保存成功!"_s);
    accept();
}
