#include "XsdEditFrm.h"
#include "ui_XsdEditFrm.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "Db.h"
#include "DisplayFormat.h"
#include "DocumentEditing.h"
#include "DocumentLinesModel.h"
#include "GridEnterKey.h"
#include "LineMath.h"
#include "Lookups.h"
#include "Messages.h"
#include "NumberInput.h"
#include "PurchaseStore.h"
#include "StockServices.h"
#include "TextLimits.h"
#include "VanishedRow.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace {

// The code cell: a drop-down of the codes the editor offers, typing allowed.
class CodeDelegate : public QStyledItemDelegate
{
public:
    CodeDelegate(std::function<QStringList()> items, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_items(std::move(items))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setMaxVisibleItems(15);
        combo->addItems(m_items());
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
    std::function<QStringList()> m_items;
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
    return {name, name, [field](const DocumentLine &l) { return l.*field > 0 ? QVariant(l.*field) : QVariant(); }, {}, false};
}

QList<LineColumn> profileColumns()
{
    LineColumn stock{u"kcsl"_s, u"库存数量"_s,
                     [](const DocumentLine &l) { return l.stockQuantity ? QVariant(*l.stockQuantity) : QVariant(); },
                     {}, false};
    return {idColumn(u"AutoID"_s, &DocumentLine::id),
            textColumn(u"ys"_s, u"表面及颜色"_s, &DocumentLine::colour),
            textColumn(u"cj"_s, u"厂家"_s, &DocumentLine::maker),
            textColumn(u"xl"_s, u"系列"_s, &DocumentLine::series, true),
            textColumn(u"dm"_s, u"代码"_s, &DocumentLine::code, true),
            textColumn(u"xc"_s, u"型材"_s, &DocumentLine::name),
            textColumn(u"dw"_s, u"单位"_s, &DocumentLine::unit),
            textColumn(u"bh"_s, u"壁厚"_s, &DocumentLine::wall),
            numberColumn(u"xccd"_s, u"型材长度"_s, &DocumentLine::length, true),
            idColumn(u"cpid"_s, &DocumentLine::cpId),
            numberColumn(u"xscd"_s, u"销售长度"_s, &DocumentLine::soldLength, true),
            numberColumn(u"rksl"_s, u"数量"_s, &DocumentLine::quantity, true),
            numberColumn(u"llmz"_s, u"理论米重"_s, &DocumentLine::meterWeight),
            numberColumn(u"zl"_s, u"理论重量"_s, &DocumentLine::weight),
            // Spread from the actual total weight: a typed value would be replaced at once.
            numberColumn(u"SJZL"_s, u"实际重量"_s, &DocumentLine::actualWeight),
            numberColumn(u"bzshl"_s, u"包装损耗率"_s, &DocumentLine::lossRate, true),
            numberColumn(u"dj"_s, u"单价"_s, &DocumentLine::price, true),
            numberColumn(u"je"_s, u"金额"_s, &DocumentLine::amount),
            textColumn(u"bz"_s, u"备注"_s, &DocumentLine::remark, true),
            stock};
}

QList<LineColumn> hardwareColumns()
{
    return {idColumn(u"AutoID"_s, &DocumentLine::id),
            textColumn(u"dm"_s, u"五金代码"_s, &DocumentLine::code, true),
            textColumn(u"pm"_s, u"五金名称"_s, &DocumentLine::name),
            textColumn(u"gg"_s, u"规格"_s, &DocumentLine::gg),
            textColumn(u"dw"_s, u"单位"_s, &DocumentLine::unit),
            numberColumn(u"sl"_s, u"数量"_s, &DocumentLine::quantity, true),
            numberColumn(u"dj"_s, u"单价"_s, &DocumentLine::price, true),
            numberColumn(u"zj"_s, u"总金额"_s, &DocumentLine::amount),
            textColumn(u"ys"_s, u"颜色"_s, &DocumentLine::colour),
            textColumn(u"cj"_s, u"厂家"_s, &DocumentLine::maker),
            idColumn(u"cpid"_s, &DocumentLine::cpId),
            textColumn(u"xl"_s, u"系列"_s, &DocumentLine::series),
            textColumn(u"bz"_s, u"备注"_s, &DocumentLine::remark, true)};
}

int col(DocumentLinesModel *model, const char *name)
{
    return model->column(QString::fromLatin1(name));
}

void selectText(QComboBox *combo, const QString &text)
{
    combo->setCurrentIndex(combo->findText(text));
}

} // namespace

TXsdEditF::TXsdEditF(AppContext &app, const WindowRequest &request, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TXsdEditF>())
{
    m_ui->setupUi(this);
    m_ui->cmbYwy->lineEdit()->setMaxLength(TextLimits::forColumn(u"xsd_m", u"ywy"));
    m_editMode = request.mode == WindowRequest::Mode::Edit ? 2 : request.mode == WindowRequest::Mode::View ? 3 : 1;
    const QString defaultCaption = m_editMode == 1 ? u"添加销售单"_s : m_editMode == 2 ? u"修改销售单"_s : u"查看销售单"_s;
    setWindowTitle(request.caption.isEmpty() ? defaultCaption : request.caption);

    if (m_editMode == 1) {
        const QVariantMap &p = request.preset;
        m_header.xsbh = p.value(u"xsbh"_s).toString();
        m_header.zxzt = p.value(u"zxzt"_s, u"未执行"_s).toString();
        m_header.jszt = p.value(u"jszt"_s, u"未结算"_s).toString();
        const QVariant date = p.value(u"xsrq"_s, QDate::currentDate());
        m_header.xsrq = date.typeId() == QMetaType::QDateTime ? date.toDateTime() : QDateTime(date.toDate(), QTime(0, 0));
        m_header.fhr = p.value(u"fhr"_s, app.LoginUserName()).toString();
        m_header.bzshl = p.value(u"bzshl"_s).toDouble();
        m_header.zzl = p.value(u"zzl"_s).toDouble();
    }
    m_profileModel = new DocumentLinesModel(m_lines.profiles, profileColumns(), this);
    m_hardwareModel = new DocumentLinesModel(m_lines.hardware, hardwareColumns(), this);
    m_refusals = new DocumentEditing::NumberRefusals(app.messages(), this);
    setUpGrids();

    QStringList notices;
    try {
        // The pick lists are read once per opening.
        const Lookups lookups = m_app.lookups();
        m_ui->cmbYwy->addItems(lookups.GetStaffList());
        m_ui->EditKh->addItems(lookups.GetCustomerList());
        {
            const QSignalBlocker block(m_ui->cmbCJ);
            m_ui->cmbCJ->addItems(lookups.GetMakerListByKind(1));
            m_ui->cmbCJ->setCurrentIndex(-1);
        }
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e, u"打开单据失败: "_s + windowTitle());
        m_unreadable = true;
    }
    if (m_editMode != 1 && !m_unreadable) {
        try {
            SalesDocument doc = SalesStore(m_app.db()).load(request.id);
            m_header = doc.header;
            m_lines = doc.lines;
            notices = doc.notices;
        } catch (const DbError &e) {
            showFailure(m_app.messages(), e, u"打开单据失败: "_s + windowTitle());
            m_unreadable = true;
        }
    }
    if (m_header.khId > 0 && !m_header.khmc.isEmpty()) {
        m_chosenCustomerId = m_header.khId;
        m_chosenCustomerName = m_header.khmc;
    }
    m_ui->EditRkbh->setText(m_header.xsbh);
    m_ui->EditRksj->setDate(m_header.xsrq.date());
    m_ui->EditCk->setText(m_header.ckmc);
    m_ui->EditKh->setCurrentText(m_header.khmc);
    m_ui->EditCzr->setText(m_header.fhr);
    m_ui->cmbYwy->setCurrentText(m_header.ywy);
    selectText(m_ui->cmbThfs, m_header.thfs);
    selectText(m_ui->RzDBComboBox1, m_header.sfxyjg);
    m_ui->EditYf->setText(DisplayFormat::text(m_header.yf));
    {
        const QSignalBlocker block(m_ui->edtZZL);
        m_ui->edtZZL->setText(DisplayFormat::text(m_header.zzl));
    }
    m_ui->RzDBCheckBox1->setChecked(m_header.isth);
    m_ui->EditZxzt->setText(m_header.zxzt);
    LoadLines();
    m_savedState = savedState();
    for (const QString &notice : notices)
        m_app.messages().warn(notice);
}

TXsdEditF::~TXsdEditF() = default;

int TXsdEditF::exec()
{
    // Shown empty, the editor would save a new document in place of the one it could not read.
    return m_unreadable ? int(QDialog::Rejected) : QDialog::exec();
}

void TXsdEditF::setUpGrids()
{
    Ui::TXsdEditF &ui = *m_ui;
    // The customer is typed or picked from the list, never completed for the user.
    ui.EditKh->setCompleter(nullptr);
    ui.cmbThfs->setCurrentIndex(-1);
    ui.RzDBComboBox1->setCurrentIndex(-1);

    for (auto [grid, model] : {std::pair{ui.cxTreeList1, m_profileModel}, std::pair{ui.cxTreeList2, m_hardwareModel}}) {
        grid->setSortingEnabled(false);
        grid->setModel(model);
        grid->verticalHeader()->show();
        DocumentEditing::editableColumns(*grid, *model, *m_refusals);
    }
    GridEnterKey::install(ui.cxTreeList1, [this](const QModelIndex &current) { return profileEnter(current); });
    DataGrid *g1 = ui.cxTreeList1;
    DataGrid *g2 = ui.cxTreeList2;
    for (const char *hidden : {"AutoID", "cj", "cpid", "kcsl"})
        g1->setColumnHidden(col(m_profileModel, hidden), true);
    g1->setColumnFormat(col(m_profileModel, "rksl"), u"0.####"_s);
    g1->setFooter(col(m_profileModel, "rksl"), DataGrid::Footer::Sum);
    g1->setColumnFormat(col(m_profileModel, "zl"), u"0.####"_s);
    g1->setFooter(col(m_profileModel, "zl"), DataGrid::Footer::Sum, u"0.00"_s);
    g1->setColumnFormat(col(m_profileModel, "SJZL"), u"0.####"_s);
    g1->setFooter(col(m_profileModel, "SJZL"), DataGrid::Footer::Sum, u"0.00"_s);
    g1->setColumnFormat(col(m_profileModel, "dj"), u"#,##0.00##"_s);
    g1->setColumnFormat(col(m_profileModel, "je"), u"#,##0.00"_s);
    g1->setFooter(col(m_profileModel, "je"), DataGrid::Footer::Sum, u"0.00"_s);
    for (const char *hidden : {"AutoID", "cpid"})
        g2->setColumnHidden(col(m_hardwareModel, hidden), true);
    g2->setFooter(col(m_hardwareModel, "sl"), DataGrid::Footer::Sum);
    g2->setColumnFormat(col(m_hardwareModel, "dj"), u"0.00##"_s);
    g2->setColumnFormat(col(m_hardwareModel, "zj"), u"0.00"_s);
    g2->setFooter(col(m_hardwareModel, "zj"), DataGrid::Footer::Sum, u"0.00"_s);
    // A line the warehouse has no stock for is drawn red; one not looked up yet is not.
    g1->setRowColorRule([this](const QAbstractItemModel &, int row) {
        const DocumentLine &line = m_lines.profiles.at(row);
        return line.cpId > 0 && line.stockQuantity && *line.stockQuantity <= 0 ? QColor(Qt::red) : QColor();
    });
    // The profile codes offered are those of the quick-add series; hardware codes are all of them.
    g1->setItemDelegateForColumn(col(m_profileModel, "dm"), new CodeDelegate(
                                                                [this] {
                                                                    QStringList items;
                                                                    for (int i = 0; i < m_ui->cmbXC->count(); ++i)
                                                                        items << m_ui->cmbXC->itemText(i);
                                                                    return items;
                                                                },
                                                                this));
    g2->setItemDelegateForColumn(col(m_hardwareModel, "dm"),
                                 new CodeDelegate([this] { return m_app.pickLists().hardwareCodes; }, this));

    const Choosers &choosers = m_app.choosers();
    ui.btnCk->setEnabled(bool(choosers.warehouse));
    ui.btnGys->setEnabled(bool(choosers.customer));
    ui.btnAdd->setEnabled(bool(choosers.product));
    ui.RzToolButton1->setEnabled(bool(choosers.product));
    ui.RzToolButton3->setEnabled(bool(choosers.stockRow));
    ui.RzToolButton4->setEnabled(bool(choosers.stockRow));

    connect(ui.btnCk, &QToolButton::clicked, this, &TXsdEditF::btnCkClick);
    connect(ui.btnGys, &QToolButton::clicked, this, &TXsdEditF::btnGysClick);
    connect(ui.btnAdd, &QToolButton::clicked, this, &TXsdEditF::btnAddClick);
    connect(ui.RzToolButton1, &QToolButton::clicked, this, &TXsdEditF::RzToolButton1Click);
    connect(ui.RzToolButton3, &QToolButton::clicked, this, &TXsdEditF::RzToolButton3Click);
    connect(ui.RzToolButton4, &QToolButton::clicked, this, &TXsdEditF::RzToolButton4Click);
    connect(ui.btnDel, &QToolButton::clicked, this, &TXsdEditF::btnDelClick);
    connect(ui.RzToolButton2, &QToolButton::clicked, this, &TXsdEditF::RzToolButton2Click);
    connect(ui.RzSeparator1, &QToolButton::clicked, ui.PanelShow, &QWidget::hide);
    connect(ui.RzSeparator2, &QToolButton::clicked, ui.PanelShow2, &QWidget::hide);
    connect(ui.cmbCJ, &QComboBox::currentTextChanged, this, &TXsdEditF::cmbCJChange);
    connect(ui.cmbXL, &QComboBox::currentTextChanged, this, &TXsdEditF::cmbXLChange);
    connect(ui.edtZZL, &QLineEdit::textChanged, this, &TXsdEditF::edtZZLChange);
    connect(ui.edtZZL, &QLineEdit::editingFinished, this, &TXsdEditF::ShowTotal);
    connect(ui.EditYf, &QLineEdit::editingFinished, this, &TXsdEditF::ShowTotal);
    connect(ui.btnSave, &QPushButton::clicked, this, &TXsdEditF::btnSaveClick);
    connect(ui.btnClose, &QPushButton::clicked, this, &TXsdEditF::reject);
    connect(m_profileModel, &DocumentLinesModel::lineEdited, this, &TXsdEditF::profileEdited);
    connect(m_hardwareModel, &DocumentLinesModel::lineEdited, this, &TXsdEditF::hardwareEdited);
    connect(g1->selectionModel(), &QItemSelectionModel::currentChanged, this, &TXsdEditF::profileFocusChanged);
    connect(g2->selectionModel(), &QItemSelectionModel::currentChanged, this, &TXsdEditF::hardwareFocusChanged);
    // A double-click on either grid opens the profile chooser.
    for (DataGrid *grid : {g1, g2}) {
        connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
            if (!(index.flags() & Qt::ItemIsEditable) && m_ui->btnAdd->isEnabled())
                btnAddClick();
        });
    }
}

void TXsdEditF::LoadLines()
{
    m_profileModel->reload();
    m_hardwareModel->reload();
    if (!m_lines.profiles.isEmpty() || !m_lines.hardware.isEmpty())
        ShowTotal();
    if (m_editMode == 3) {
        DocumentEditing::showReadOnly(*m_ui->RzPanel1, {m_ui->cxTreeList1, m_ui->cxTreeList2});
        m_ui->btnSave->setEnabled(false);
        m_ui->RzToolbar1->setEnabled(false);
        m_ui->RzToolbar2->setEnabled(false);
        m_ui->edtZZL->setEnabled(false);
    }
    m_lines.profiles.append(DocumentLine());
    m_lines.hardware.append(DocumentLine());
    m_profileModel->reload();
    m_hardwareModel->reload();
    m_ui->RzPageControl1->setCurrentWidget(m_ui->TabSheet1);
}

bool TXsdEditF::HasWarehouse() const
{
    return !m_ui->EditCk->text().isEmpty();
}

int TXsdEditF::customerId() const
{
    const QString name = m_ui->EditKh->currentText().trimmed();
    if (m_chosenCustomerId > 0 && name == m_chosenCustomerName.trimmed())
        return m_chosenCustomerId;
    if (name.isEmpty())
        return -1;
    return m_app.lookups().GetCustomerID(name);
}

double TXsdEditF::GetDefaultPrice(int productId) const
{
    return SalesStore(m_app.db()).defaultPrice(customerId(), productId);
}

double TXsdEditF::stockQuantity(int productId, std::optional<double> length) const
{
    return m_app.stock().GetStockQuantity(m_ui->EditCk->text(), productId, length);
}

void TXsdEditF::AddChosenProfile(const ProductRow &product)
{
    try {
        const Lookups lookups = m_app.lookups();
        DocumentLine line = DocumentLine::newProfile(product, lookups.GetProductMakerName(product.AutoID),
                                                     lookups.GetProductSeriesName(product.AutoID));
        line.soldLength = line.length;
        line.price = GetDefaultPrice(product.AutoID);
        line.stockQuantity = stockQuantity(product.AutoID, line.length);
        m_lines.profiles.append(line);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_profileModel->reload();
}

void TXsdEditF::AddChosenHardware(const ProductRow &product)
{
    try {
        const Lookups lookups = m_app.lookups();
        DocumentLine line = DocumentLine::newHardware(product, lookups.GetSeriesMakerName(product.xlID),
                                                      lookups.GetSeriesName(product.xlID));
        line.price = GetDefaultPrice(product.AutoID);
        m_lines.hardware.append(line);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_hardwareModel->reload();
}

void TXsdEditF::AddStockProfile(int kcInfoId)
{
    std::optional<StockPick> pick;
    try {
        pick = SalesStore(m_app.db()).stockRow(kcInfoId);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    if (!pick)
        return;
    DocumentLine line = DocumentLine::newProfile(pick->product, pick->maker, pick->series);
    // Code and name share one cell until the line is saved and read back.
    line.code.clear();
    line.name = pick->product.xcdm + pick->product.pm;
    line.length = pick->xccd;
    line.soldLength = pick->xccd;
    m_lines.profiles.append(line);
    m_profileModel->reload();
}

void TXsdEditF::AddStockHardware(int kcInfoId)
{
    std::optional<StockPick> pick;
    try {
        pick = SalesStore(m_app.db()).stockRow(kcInfoId);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    if (!pick)
        return;
    m_lines.hardware.append(DocumentLine::newHardware(pick->product, pick->maker, pick->series));
    m_hardwareModel->reload();
}

void TXsdEditF::SetWarehouse(int id)
{
    m_header.ckId = id;
    try {
        m_ui->EditCk->setText(m_app.lookups().GetWarehouseName(id));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TXsdEditF::SetCustomer(int id)
{
    m_header.khId = id;
    try {
        m_chosenCustomerName = m_app.lookups().GetCustomerName(id);
        m_chosenCustomerId = id;
        m_ui->EditKh->setCurrentText(m_chosenCustomerName);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TXsdEditF::btnCkClick()
{
    if (const auto &choose = m_app.choosers().warehouse) {
        if (const std::optional<int> id = choose(this, u"仓库选择-销售单"_s))
            SetWarehouse(*id);
    }
}

void TXsdEditF::btnGysClick()
{
    if (const auto &choose = m_app.choosers().customer) {
        if (const std::optional<int> id = choose(this, u"客户选择-销售单"_s))
            SetCustomer(*id);
    }
}

void TXsdEditF::btnAddClick()
{
    if (!HasWarehouse()) {
        m_app.messages().warn(u"请先选择仓库!"_s);
        return;
    }
    if (const auto &choose = m_app.choosers().product) {
        choose(this, {u"型材产品选择-销售"_s, u"1"_s, false}, [this](const ProductRow &p) { AddChosenProfile(p); });
        ShowTotal();
    }
}

void TXsdEditF::RzToolButton1Click()
{
    if (!HasWarehouse()) {
        m_app.messages().warn(u"请先选择仓库!"_s);
        return;
    }
    if (const auto &choose = m_app.choosers().product) {
        choose(this, {u"五金产品选择-销售"_s, u"2"_s, false}, [this](const ProductRow &p) { AddChosenHardware(p); });
        ShowTotal();
    }
}

void TXsdEditF::RzToolButton3Click()
{
    if (!HasWarehouse()) {
        m_app.messages().warn(u"请先选择仓库!"_s);
        return;
    }
    if (const auto &choose = m_app.choosers().stockRow) {
        choose(this, {u"库存综合查询-型材选择"_s, u"1"_s, false}, [this](int id) { AddStockProfile(id); });
        ShowTotal();
    }
}

void TXsdEditF::RzToolButton4Click()
{
    if (!HasWarehouse()) {
        m_app.messages().warn(u"请先选择仓库!"_s);
        return;
    }
    if (const auto &choose = m_app.choosers().stockRow) {
        choose(this, {u"库存综合查询-五金选择"_s, u"2"_s, false}, [this](int id) { AddStockHardware(id); });
        ShowTotal();
    }
}

void TXsdEditF::btnDelClick()
{
    m_ui->PanelShow->hide();
    const QModelIndex current = m_ui->cxTreeList1->currentIndex();
    if (!current.isValid())
        return;
    finishEditing();
    const bool hadId = m_lines.removeProfile(m_ui->cxTreeList1->sourceRow(current.row()));
    m_profileModel->reload();
    if (hadId)
        ShowTotal();
}

void TXsdEditF::RzToolButton2Click()
{
    m_ui->PanelShow2->hide();
    const QModelIndex current = m_ui->cxTreeList2->currentIndex();
    if (!current.isValid())
        return;
    finishEditing();
    const bool hadId = m_lines.removeHardware(m_ui->cxTreeList2->sourceRow(current.row()));
    m_hardwareModel->reload();
    if (hadId)
        ShowTotal();
}

void TXsdEditF::cmbCJChange()
{
    try {
        const Lookups lookups = m_app.lookups();
        const QSignalBlocker block(m_ui->cmbXL);
        m_ui->cmbXL->clear();
        if (const auto series = lookups.GetSeriesListOfMaker(lookups.GetMakerID(m_ui->cmbCJ->currentText()).toInt()))
            m_ui->cmbXL->addItems(*series);
        m_ui->cmbXL->setCurrentIndex(-1);
        m_ui->cmbXC->clear();
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TXsdEditF::cmbXLChange()
{
    try {
        m_ui->cmbXC->clear();
        m_ui->cmbXC->addItems(m_app.lookups().GetSeriesCodeList(m_ui->cmbXL->currentText()));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TXsdEditF::profileEdited(int row, int column)
{
    const QString name = m_profileModel->columnAt(column).name;
    if (name == u"dm"_s) {
        profileCodeEntered(row);
        return;
    }
    // The sold length counts too: the weight and amount saved must follow it.
    static const QStringList recalculating{u"rksl"_s, u"dj"_s, u"xccd"_s, u"bzshl"_s, u"xscd"_s};
    if (recalculating.contains(name) && !m_lines.profiles[row].name.isEmpty())
        CalcProfileLine(row);
}

void TXsdEditF::hardwareEdited(int row, int column)
{
    const QString name = m_hardwareModel->columnAt(column).name;
    if (name == u"dm"_s)
        hardwareCodeEntered(row);
    else if ((name == u"sl"_s || name == u"dj"_s) && !m_lines.hardware[row].name.isEmpty())
        CalcHardwareLine(row);
}

void TXsdEditF::profileCodeEntered(int row)
{
    if (m_ui->cmbXL->currentText().isEmpty()) {
        m_app.messages().warn(u"请先选择好快速添加选项!"_s);
        return;
    }
    const QString code = m_lines.profiles[row].code;
    if (code.isEmpty())
        return;
    std::optional<ProductRow> product;
    try {
        const Lookups lookups = m_app.lookups();
        const QString makerId = lookups.GetMakerID(m_ui->cmbCJ->currentText());
        const int seriesId = lookups.GetSeriesID(m_ui->cmbXL->currentText(), makerId).toInt();
        product = PurchaseStore(m_app.db()).productByCode(code, seriesId);
        if (product) {
            DocumentLine line = DocumentLine::newProfile(*product, lookups.GetProductMakerName(product->AutoID),
                                                         lookups.GetProductSeriesName(product->AutoID));
            line.soldLength = line.length;
            line.stockQuantity = stockQuantity(product->AutoID, line.length);
            m_lines.replaceProfile(row, line);
        }
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    if (!product) {
        m_app.messages().warn(u"该代码无数据!"_s);
        return;
    }
    // The edit is still being committed; the grid is rebuilt once it has finished.
    QMetaObject::invokeMethod(this, [this] {
        m_lines.profiles.append(DocumentLine());
        m_profileModel->reload();
        focusLine(m_ui->cxTreeList1, int(m_lines.profiles.size()) - 1, u"dm"_s);
    }, Qt::QueuedConnection);
}

void TXsdEditF::hardwareCodeEntered(int row)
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
    QMetaObject::invokeMethod(this, [this] {
        m_lines.hardware.append(DocumentLine());
        m_hardwareModel->reload();
        focusLine(m_ui->cxTreeList2, int(m_lines.hardware.size()) - 1, u"dm"_s);
    }, Qt::QueuedConnection);
}

double TXsdEditF::actualTotal() const
{
    return LineMath::actualTotalOf(m_ui->edtZZL->text());
}

void TXsdEditF::edtZZLChange()
{
    // Text that is no number spreads nothing, and 保存 refuses it; it is not replaced by
    // "0" on the way, which would undo a sign or a point before its digits.
    const NumberInput::Reading reading = NumberInput::read(m_ui->edtZZL->text());
    if (!reading.isNumber() && !reading.isBlank())
        return;
    LineMath::distributeSalesWeight(m_lines.profiles, LineMath::sumTheoryWeight(m_lines.profiles), 0, actualTotal());
    m_profileModel->rowsChanged();
}

void TXsdEditF::CalcProfileLine(int row)
{
    if (row < 0 || row >= m_lines.profiles.size() || m_lines.profiles[row].isEntry())
        return;
    LineMath::calcSalesProfileLine(m_lines.profiles, row, actualTotal());
    DocumentLine &line = m_lines.profiles[row];
    try {
        line.stockQuantity = stockQuantity(line.cpId, line.length);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    m_profileModel->rowsChanged();
    ShowTotal();
}

void TXsdEditF::CalcHardwareLine(int row)
{
    if (row < 0 || row >= m_lines.hardware.size() || m_lines.hardware[row].isEntry())
        return;
    LineMath::calcHardwareLine(m_lines.hardware[row]);
    m_hardwareModel->rowsChanged();
    ShowTotal();
}

void TXsdEditF::ShowTotal()
{
    const double total =
        LineMath::salesEditorTotal(m_lines, m_header.bzshl, LineMath::actualTotalOf(m_ui->EditYf->text()));
    m_ui->labZJE->setText(u"总金额:"_s + DisplayFormat::number(total, u"#,##0.00"_s));
}

QString TXsdEditF::focusedColumn(DataGrid *grid) const
{
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid())
        return {};
    return static_cast<DocumentLinesModel *>(grid->sourceModel())->columnAt(current.column()).name;
}

void TXsdEditF::profileFocusChanged()
{
    // A return takes goods back: the stock on hand does not limit it.
    if (m_ui->RzDBCheckBox1->isChecked())
        return;
    if (focusedColumn(m_ui->cxTreeList1) != u"rksl"_s) {
        m_ui->PanelShow->hide();
        return;
    }
    const DocumentLine &line = m_lines.profiles.at(m_ui->cxTreeList1->sourceRow(m_ui->cxTreeList1->currentIndex().row()));
    if (line.name.isEmpty())
        return;
    try {
        m_ui->labKcsl->setText(DisplayFormat::number(stockQuantity(line.cpId, line.length), u"0.0000"_s));
        m_ui->PanelShow->show();
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TXsdEditF::hardwareFocusChanged()
{
    if (focusedColumn(m_ui->cxTreeList2) != u"sl"_s) {
        m_ui->PanelShow2->hide();
        return;
    }
    const DocumentLine &line = m_lines.hardware.at(m_ui->cxTreeList2->sourceRow(m_ui->cxTreeList2->currentIndex().row()));
    if (line.name.isEmpty())
        return;
    try {
        m_ui->Label5->setText(DisplayFormat::number(stockQuantity(line.cpId, std::nullopt), u"0.0000"_s));
        m_ui->PanelShow2->show();
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TXsdEditF::finishEditing()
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

void TXsdEditF::focusLine(DataGrid *grid, int row, const QString &column)
{
    auto *model = static_cast<DocumentLinesModel *>(grid->sourceModel());
    grid->setCurrentIndex(grid->model()->index(row, model->column(column)));
    grid->setFocus();
}

bool TXsdEditF::profileEnter(const QModelIndex &current)
{
    // Enter in the quantity of a profile line goes on to its price.
    if (m_editMode == 3 || focusedColumn(m_ui->cxTreeList1) != u"rksl"_s)
        return false;
    focusLine(m_ui->cxTreeList1, m_ui->cxTreeList1->sourceRow(current.row()), u"dj"_s);
    return true;
}

QVariantList TXsdEditF::savedState() const
{
    const Ui::TXsdEditF &ui = *m_ui;
    return {m_header.ckId,
            ui.EditKh->currentText(),
            ui.EditCzr->text(),
            ui.cmbYwy->currentText(),
            ui.cmbThfs->currentText(),
            ui.RzDBComboBox1->currentText(),
            ui.EditRksj->date(),
            ui.RzDBCheckBox1->isChecked(),
            DocumentEditing::numberState(ui.EditYf->text()),
            DocumentEditing::numberState(ui.edtZZL->text()),
            m_lines.savedState(true)};
}

void TXsdEditF::reject()
{
    const bool modified = m_editMode != 3 && savedState() != m_savedState;
    if (DocumentEditing::mayClose(m_app.messages(), u"销售单"_s, modified, [this] { btnSaveClick(); }))
        QDialog::reject();
}

void TXsdEditF::btnSaveClick()
{
    finishEditing();
    // A number the person typed was refused: its message is on its way, nothing is saved.
    if (m_refusals->pending())
        return;
    Messages &messages = m_app.messages();
    QString refusal;
    const std::optional<double> yf = NumberInput::field(m_ui->EditYf->text(), u"运费"_s, &refusal);
    const std::optional<double> zzl = yf ? NumberInput::field(m_ui->edtZZL->text(), u"实际总重量"_s, &refusal)
                                         : std::nullopt;
    if (!zzl) {
        messages.warn(refusal);
        (yf ? m_ui->edtZZL : m_ui->EditYf)->setFocus();
        return;
    }
    if (m_ui->EditCk->text().isEmpty()) {
        messages.warn(u"请选择仓库!"_s);
        return;
    }
    if (m_ui->EditKh->currentText().trimmed().isEmpty()) {
        messages.warn(u"请选择客户!"_s);
        return;
    }
    int khId = -1;
    try {
        khId = customerId();
    } catch (const DbError &) {
        khId = -1;
    }
    if (khId <= 0) {
        messages.warn(u"客户名称填写错误,请核对后重新填写"_s);
        return;
    }
    for (int r = 0; r < m_lines.profiles.size(); ++r) {
        const DocumentLine &line = m_lines.profiles[r];
        if (line.isEntry())
            continue;
        QString refusal;
        QString column;
        if (line.quantity == 0) {
            refusal = u"的出库数量为0,请填写!"_s;
            column = u"rksl"_s;
        } else if (!(line.actualWeight > 0)) {
            refusal = u"的型材销售实际重量必须大于0!"_s;
            column = u"SJZL"_s;
        } else if (!(line.soldLength > 0)) {
            refusal = u"的型材销售长度必须大于0!"_s;
            column = u"xscd"_s;
        } else if (line.soldLength > line.length) {
            refusal = u"的型材销售长度必须小于等于库存型材长度!"_s;
            column = u"xscd"_s;
        }
        if (!refusal.isEmpty()) {
            messages.warn(u"型材["_s + line.name + u"]"_s + refusal);
            m_ui->RzPageControl1->setCurrentWidget(m_ui->TabSheet1);
            focusLine(m_ui->cxTreeList1, r, column);
            return;
        }
    }
    for (int r = 0; r < m_lines.hardware.size(); ++r) {
        const DocumentLine &line = m_lines.hardware[r];
        if (!line.isEntry() && line.quantity == 0) {
            messages.warn(u"品名["_s + line.name + u"]的出库数量为0,请填写!"_s);
            m_ui->RzPageControl1->setCurrentWidget(m_ui->TabSheet2);
            focusLine(m_ui->cxTreeList2, r, u"sl"_s);
            return;
        }
    }

    SalesHeader header = m_header;
    header.khId = khId;
    header.fhr = m_ui->EditCzr->text();
    header.ywy = m_ui->cmbYwy->currentText();
    header.thfs = m_ui->cmbThfs->currentText();
    header.sfxyjg = m_ui->RzDBComboBox1->currentText();
    const QDate date = m_ui->EditRksj->date();
    header.xsrq = QDateTime(date, m_header.xsrq.date() == date ? m_header.xsrq.time() : QTime(0, 0));
    header.isth = m_ui->RzDBCheckBox1->isChecked();
    header.yf = *yf;
    header.zzl = *zzl;
    SalesSaveResult result;
    try {
        result = SalesStore(m_app.db()).save(header, m_lines);
    } catch (const DbError &e) {
        showFailure(messages, e);
        return;
    }
    if (!result.saved()) {
        messages.warn(result.refusal);
        return;
    }
    // Only a committed save hands out ids, so a failed one can simply be repeated.
    header.id = result.headerId;
    header.xsbh = result.number;
    m_header = header;
    for (int r = 0; r < result.profileIds.size(); ++r)
        m_lines.profiles[r].id = result.profileIds[r];
    for (int r = 0; r < result.hardwareIds.size(); ++r)
        m_lines.hardware[r].id = result.hardwareIds[r];
    m_lines.deletedProfileIds.clear();
    m_lines.deletedHardwareIds.clear();
    m_ui->EditRkbh->setText(result.number);
    if (!result.takenNumber.isEmpty())
        messages.info(u"订单编号[%1]已被其他单据使用,本单已保存为[%2]!"_s.arg(result.takenNumber, result.number));
    messages.info(u"销售单保存成功!"_s);
    accept();
}
