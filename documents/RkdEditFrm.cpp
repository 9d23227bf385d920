#include "RkdEditFrm.h"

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
#include "TextLimits.h"
#include "VanishedRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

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

QString text(const QVariant &v)
{
    return v.toString();
}

LineColumn textColumn(const QString &name, const QString &caption, QString DocumentLine::*field, bool editable = false)
{
    LineColumn c{name, caption, [field](const DocumentLine &l) { return QVariant(l.*field); }, {}, false};
    if (editable)
        c.set = [field](DocumentLine &l, const QVariant &v) { l.*field = text(v); };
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
            numberColumn(u"rksl"_s, u"入库数量"_s, &DocumentLine::quantity, true),
            idColumn(u"cpid"_s, &DocumentLine::cpId),
            numberColumn(u"llmz"_s, u"理论米重"_s, &DocumentLine::meterWeight),
            numberColumn(u"zl"_s, u"重量"_s, &DocumentLine::weight),
            // Spread from the actual total weight: a typed value would be replaced at once.
            numberColumn(u"sjzl"_s, u"实际重量"_s, &DocumentLine::actualWeight),
            numberColumn(u"dj"_s, u"单价"_s, &DocumentLine::price, true),
            numberColumn(u"je"_s, u"金额"_s, &DocumentLine::amount),
            textColumn(u"bz"_s, u"备注"_s, &DocumentLine::remark, true)};
}

QList<LineColumn> hardwareColumns()
{
    return {idColumn(u"AutoID"_s, &DocumentLine::id),
            textColumn(u"dm"_s, u"五金代码"_s, &DocumentLine::code, true),
            textColumn(u"pm"_s, u"五金名称"_s, &DocumentLine::name),
            textColumn(u"gg"_s, u"规格"_s, &DocumentLine::gg),
            numberColumn(u"sl"_s, u"数量"_s, &DocumentLine::quantity, true),
            numberColumn(u"dj"_s, u"单价"_s, &DocumentLine::price, true),
            numberColumn(u"zj"_s, u"总金额"_s, &DocumentLine::amount),
            textColumn(u"ys"_s, u"颜色"_s, &DocumentLine::colour),
            textColumn(u"dw"_s, u"单位"_s, &DocumentLine::unit),
            textColumn(u"cj"_s, u"厂家"_s, &DocumentLine::maker),
            idColumn(u"cpid"_s, &DocumentLine::cpId),
            textColumn(u"xl"_s, u"系列"_s, &DocumentLine::series),
            textColumn(u"bz"_s, u"备注"_s, &DocumentLine::remark, true)};
}

QToolButton *toolButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QLineEdit *lineEdit(QWidget *parent, const QString &name, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

TRkdEditF::TRkdEditF(AppContext &app, const WindowRequest &request, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
{
    setObjectName(u"RkdEditF"_s);
    m_editMode = request.mode == WindowRequest::Mode::Edit ? 2 : request.mode == WindowRequest::Mode::View ? 3 : 1;
    const QString defaultCaption = m_editMode == 1 ? u"添加入库单"_s : m_editMode == 2 ? u"修改入库单"_s : u"查看入库单"_s;
    setWindowTitle(request.caption.isEmpty() ? defaultCaption : request.caption);

    if (m_editMode == 1) {
        const QVariantMap &p = request.preset;
        m_header.rkbh = p.value(u"rkbh"_s).toString();
        m_header.zxzt = p.value(u"zxzt"_s, u"未执行"_s).toString();
        m_header.jszt = p.value(u"jszt"_s, u"未结算"_s).toString();
        const QVariant date = p.value(u"rksj"_s, QDate::currentDate());
        m_header.rksj = date.typeId() == QMetaType::QDateTime ? date.toDateTime() : QDateTime(date.toDate(), QTime(0, 0));
        m_header.czr = p.value(u"czr"_s, app.LoginUserName()).toString();
        m_header.zzl = p.value(u"zzl"_s).toDouble();
    }
    m_profileModel = new DocumentLinesModel(m_lines.profiles, profileColumns(), this);
    m_hardwareModel = new DocumentLinesModel(m_lines.hardware, hardwareColumns(), this);
    m_refusals = new DocumentEditing::NumberRefusals(app.messages(), this);
    buildForm();

    QStringList notices;
    if (m_editMode != 1) {
        try {
            PurchaseDocument doc = PurchaseStore(m_app.db()).load(request.id);
            m_header = doc.header;
            m_lines = doc.lines;
            notices = doc.notices;
        } catch (const DbError &e) {
            showFailure(m_app.messages(), e, u"打开单据失败: "_s + windowTitle());
            m_unreadable = true;
        }
    }
    EditRkbh->setText(m_header.rkbh);
    EditCzr->setText(m_header.czr);
    EditZxzt->setText(m_header.zxzt);
    EditRksj->setDate(m_header.rksj.date());
    EditCk->setText(m_header.ckmc);
    EditGys->setText(m_header.gysmc);
    edtEditYf->setText(DisplayFormat::text(m_header.yf));
    {
        const QSignalBlocker block(edtZZL);
        edtZZL->setText(DisplayFormat::text(m_header.zzl));
    }
    RzDBCheckBox1->setChecked(m_header.isth);
    LoadLines();
    m_savedState = savedState();
    for (const QString &notice : notices)
        m_app.messages().warn(notice);
}

TRkdEditF::~TRkdEditF() = default;

int TRkdEditF::exec()
{
    // Shown empty, the editor would save a new document in place of the one it could not read.
    return m_unreadable ? int(QDialog::Rejected) : QDialog::exec();
}

void TRkdEditF::buildForm()
{
    auto *root = new QVBoxLayout(this);
    RzPanel1 = new QWidget(this);
    RzPanel1->setObjectName(u"RzPanel1"_s);
    auto *grid = new QGridLayout(RzPanel1);
    auto label = [&](const QString &caption, int row, int col) { grid->addWidget(new QLabel(caption, RzPanel1), row, col); };

    EditRkbh = lineEdit(RzPanel1, u"EditRkbh"_s, true);
    EditRkbh->setStyleSheet(u"background: #ffffe1"_s);
    EditCzr = lineEdit(RzPanel1, u"EditCzr"_s);
    EditCzr->setMaxLength(TextLimits::forColumn(u"rkd_m", u"czr"));
    EditZxzt = lineEdit(RzPanel1, u"EditZxzt"_s, true);
    EditRksj = new QDateEdit(RzPanel1);
    EditRksj->setObjectName(u"EditRksj"_s);
    EditRksj->setCalendarPopup(true);
    EditRksj->setDisplayFormat(u"yyyy-MM-dd"_s);
    EditCk = lineEdit(RzPanel1, u"EditCk"_s, true);
    btnCk = toolButton(RzPanel1, u"btnCk"_s, u"..."_s);
    EditGys = lineEdit(RzPanel1, u"EditGys"_s, true);
    btnGys = toolButton(RzPanel1, u"btnGys"_s, u"..."_s);
    edtEditYf = lineEdit(RzPanel1, u"edtEditYf"_s);
    edtZZL = lineEdit(RzPanel1, u"edtZZL"_s);
    RzDBCheckBox1 = new QCheckBox(u"退货"_s, RzPanel1);
    RzDBCheckBox1->setObjectName(u"RzDBCheckBox1"_s);
    RzDBCheckBox1->setStyleSheet(u"color: red; font-weight: bold"_s);

    label(u"入库编号"_s, 0, 0);
    grid->addWidget(EditRkbh, 0, 1);
    label(u"操作人"_s, 0, 2);
    grid->addWidget(EditCzr, 0, 3);
    label(u"执行状态"_s, 0, 4);
    grid->addWidget(EditZxzt, 0, 5);
    label(u"入库时间"_s, 1, 0);
    grid->addWidget(EditRksj, 1, 1);
    label(u"仓库名称"_s, 1, 2);
    auto *ck = new QHBoxLayout;
    ck->addWidget(EditCk);
    ck->addWidget(btnCk);
    grid->addLayout(ck, 1, 3);
    label(u"供 应 商"_s, 1, 4);
    auto *gys = new QHBoxLayout;
    gys->addWidget(EditGys);
    gys->addWidget(btnGys);
    grid->addLayout(gys, 1, 5);
    label(u"运费"_s, 2, 0);
    grid->addWidget(edtEditYf, 2, 1);
    label(u"实际总重量"_s, 2, 2);
    grid->addWidget(edtZZL, 2, 3);
    grid->addWidget(RzDBCheckBox1, 2, 4);

    auto *quick = new QGroupBox(u"快速添加"_s, RzPanel1);
    auto *quickLayout = new QHBoxLayout(quick);
    cmbCJ = new QComboBox(quick);
    cmbCJ->setObjectName(u"cmbCJ"_s);
    cmbXL = new QComboBox(quick);
    cmbXL->setObjectName(u"cmbXL"_s);
    quickLayout->addWidget(new QLabel(u"厂家"_s, quick));
    quickLayout->addWidget(cmbCJ);
    quickLayout->addWidget(new QLabel(u"颜色"_s, quick));
    quickLayout->addWidget(cmbXL);
    grid->addWidget(quick, 0, 6, 3, 1);
    root->addWidget(RzPanel1);

    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(u"RzPageControl1"_s);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(u"TabSheet1"_s);
    auto *tab1 = new QVBoxLayout(TabSheet1);
    RzToolbar1 = new QWidget(TabSheet1);
    RzToolbar1->setObjectName(u"RzToolbar1"_s);
    auto *bar1 = new QHBoxLayout(RzToolbar1);
    btnAdd = toolButton(RzToolbar1, u"btnAdd"_s, u"添加型材"_s);
    btnDel = toolButton(RzToolbar1, u"btnDel"_s, u"删除型材"_s);
    bar1->addWidget(btnAdd);
    bar1->addWidget(btnDel);
    bar1->addStretch();
    cmbXC = new QComboBox(TabSheet1);
    cmbXC->setObjectName(u"cmbXC"_s);
    cmbXC->hide();
    tab1->addWidget(RzToolbar1);
    cxTreeList1 = buildGrid(u"cxTreeList1"_s, m_profileModel);
    tab1->addWidget(cxTreeList1);
    RzPageControl1->addTab(TabSheet1, u" 型 材 "_s);

    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(u"TabSheet2"_s);
    auto *tab2 = new QVBoxLayout(TabSheet2);
    RzToolbar2 = new QWidget(TabSheet2);
    RzToolbar2->setObjectName(u"RzToolbar2"_s);
    auto *bar2 = new QHBoxLayout(RzToolbar2);
    RzToolButton1 = toolButton(RzToolbar2, u"RzToolButton1"_s, u"添加五金"_s);
    RzToolButton2 = toolButton(RzToolbar2, u"RzToolButton2"_s, u"删除五金"_s);
    bar2->addWidget(RzToolButton1);
    bar2->addWidget(RzToolButton2);
    bar2->addStretch();
    tab2->addWidget(RzToolbar2);
    cxTreeList2 = buildGrid(u"cxTreeList2"_s, m_hardwareModel);
    tab2->addWidget(cxTreeList2);
    RzPageControl1->addTab(TabSheet2, u" 五 金 "_s);
    root->addWidget(RzPageControl1, 1);

    auto *RzPanel2 = new QWidget(this);
    RzPanel2->setObjectName(u"RzPanel2"_s);
    auto *bottom = new QHBoxLayout(RzPanel2);
    labZJE = new QLabel(u"总金额:0.00"_s, RzPanel2);
    labZJE->setObjectName(u"labZJE"_s);
    labZJE->setStyleSheet(u"color: red; font-weight: bold"_s);
    btnSave = new QPushButton(u"保存[&S]"_s, RzPanel2);
    btnSave->setObjectName(u"btnSave"_s);
    btnClose = new QPushButton(u"关闭[&X]"_s, RzPanel2);
    btnClose->setObjectName(u"btnClose"_s);
    bottom->addWidget(labZJE);
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnClose);
    root->addWidget(RzPanel2);
    resize(1000, 600);

    // Profile grid: hidden columns, formats, footers.
    auto col = [](DocumentLinesModel *m, const char *name) { return m->column(QString::fromLatin1(name)); };
    for (const char *hidden : {"AutoID", "cj", "cpid"})
        cxTreeList1->setColumnHidden(col(m_profileModel, hidden), true);
    cxTreeList1->setColumnFormat(col(m_profileModel, "rksl"), u"0.####"_s);
    cxTreeList1->setFooter(col(m_profileModel, "rksl"), DataGrid::Footer::Sum);
    cxTreeList1->setColumnFormat(col(m_profileModel, "zl"), u"0.####"_s);
    cxTreeList1->setFooter(col(m_profileModel, "zl"), DataGrid::Footer::Sum, u"#,##0.####"_s);
    cxTreeList1->setColumnFormat(col(m_profileModel, "sjzl"), u"0.####"_s);
    cxTreeList1->setFooter(col(m_profileModel, "sjzl"), DataGrid::Footer::Sum);
    cxTreeList1->setColumnFormat(col(m_profileModel, "dj"), u"0.00"_s);
    cxTreeList1->setColumnFormat(col(m_profileModel, "je"), u"0.00"_s);
    cxTreeList1->setFooter(col(m_profileModel, "je"), DataGrid::Footer::Sum, u"#,##0.00"_s);
    for (const char *hidden : {"AutoID", "cpid"})
        cxTreeList2->setColumnHidden(col(m_hardwareModel, hidden), true);
    cxTreeList2->setFooter(col(m_hardwareModel, "sl"), DataGrid::Footer::Sum);
    cxTreeList2->setColumnFormat(col(m_hardwareModel, "zj"), u"0.00"_s);
    cxTreeList2->setFooter(col(m_hardwareModel, "zj"), DataGrid::Footer::Sum, u"0.00"_s);
    // The profile codes offered are those of the quick-add series; hardware codes are all of them.
    auto *profileCodes = new CodeDelegate(
        [this] {
            QStringList items;
            for (int i = 0; i < cmbXC->count(); ++i)
                items << cmbXC->itemText(i);
            return items;
        },
        this);
    cxTreeList1->setItemDelegateForColumn(col(m_profileModel, "dm"), profileCodes);
    cxTreeList2->setItemDelegateForColumn(col(m_hardwareModel, "dm"),
                                          new CodeDelegate([this] { return m_app.pickLists().hardwareCodes; }, this));

    btnCk->setEnabled(bool(m_app.choosers().warehouse));
    btnGys->setEnabled(bool(m_app.choosers().supplier));
    btnAdd->setEnabled(bool(m_app.choosers().product));
    RzToolButton1->setEnabled(bool(m_app.choosers().product));

    connect(btnCk, &QToolButton::clicked, this, &TRkdEditF::btnCkClick);
    connect(btnGys, &QToolButton::clicked, this, &TRkdEditF::btnGysClick);
    connect(btnAdd, &QToolButton::clicked, this, &TRkdEditF::btnAddClick);
    connect(RzToolButton1, &QToolButton::clicked, this, &TRkdEditF::RzToolButton1Click);
    connect(btnDel, &QToolButton::clicked, this, &TRkdEditF::btnDelClick);
    connect(RzToolButton2, &QToolButton::clicked, this, &TRkdEditF::RzToolButton2Click);
    connect(cmbCJ, &QComboBox::currentTextChanged, this, &TRkdEditF::cmbCJChange);
    connect(cmbXL, &QComboBox::currentTextChanged, this, &TRkdEditF::cmbXLChange);
    connect(edtZZL, &QLineEdit::textChanged, this, &TRkdEditF::edtZZLChange);
    connect(edtZZL, &QLineEdit::editingFinished, this, &TRkdEditF::ShowTotal);
    connect(edtEditYf, &QLineEdit::editingFinished, this, &TRkdEditF::ShowTotal);
    connect(btnSave, &QPushButton::clicked, this, &TRkdEditF::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TRkdEditF::reject);
    connect(m_profileModel, &DocumentLinesModel::lineEdited, this, &TRkdEditF::profileEdited);
    connect(m_hardwareModel, &DocumentLinesModel::lineEdited, this, &TRkdEditF::hardwareEdited);
    // A double-click on either grid opens the profile chooser.
    connect(cxTreeList1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!(index.flags() & Qt::ItemIsEditable) && btnAdd->isEnabled())
            btnAddClick();
    });
    connect(cxTreeList2, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!(index.flags() & Qt::ItemIsEditable) && btnAdd->isEnabled())
            btnAddClick();
    });
}

DataGrid *TRkdEditF::buildGrid(const QString &name, DocumentLinesModel *model)
{
    auto *grid = new DataGrid(this);
    grid->setObjectName(name);
    grid->setSortingEnabled(false);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setModel(model);
    grid->verticalHeader()->show();
    DocumentEditing::editableColumns(*grid, *model, *m_refusals);
    GridEnterKey::install(grid, [this, grid](const QModelIndex &current) { return gridEnter(grid, current); });
    return grid;
}

void TRkdEditF::LoadLines()
{
    m_profileModel->reload();
    m_hardwareModel->reload();
    if (!m_lines.profiles.isEmpty() || !m_lines.hardware.isEmpty())
        ShowTotal();
    try {
        const QSignalBlocker block(cmbCJ);
        cmbCJ->clear();
        cmbCJ->addItems(m_app.lookups().GetMakerListByKind(1));
        cmbCJ->setCurrentIndex(-1);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    if (m_editMode == 3) {
        DocumentEditing::showReadOnly(*RzPanel1, {cxTreeList1, cxTreeList2});
        btnSave->setEnabled(false);
        RzToolbar1->setEnabled(false);
        RzToolbar2->setEnabled(false);
        edtZZL->setEnabled(false);
    }
    RzPageControl1->setCurrentWidget(TabSheet1);
    appendEntryLines();
}

void TRkdEditF::appendEntryLines()
{
    m_lines.profiles.append(DocumentLine());
    m_lines.hardware.append(DocumentLine());
    m_profileModel->reload();
    m_hardwareModel->reload();
}

void TRkdEditF::AddChosenProfile(const ProductRow &product)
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

void TRkdEditF::AddChosenHardware(const ProductRow &product)
{
    try {
        const Lookups lookups = m_app.lookups();
        m_lines.hardware.append(DocumentLine::newHardware(product, lookups.GetSeriesMakerName(product.xlID),
                                                          lookups.GetSeriesName(product.xlID)));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_hardwareModel->reload();
}

void TRkdEditF::SetWarehouse(int id)
{
    m_header.ckId = id;
    try {
        EditCk->setText(m_app.lookups().GetWarehouseName(id));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TRkdEditF::SetSupplier(int id)
{
    m_header.gysId = id;
    try {
        EditGys->setText(m_app.lookups().GetSupplierName(id));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TRkdEditF::btnCkClick()
{
    if (const auto &choose = m_app.choosers().warehouse) {
        if (const std::optional<int> id = choose(this, u"仓库选择-入库单"_s))
            SetWarehouse(*id);
    }
}

void TRkdEditF::btnGysClick()
{
    if (const auto &choose = m_app.choosers().supplier) {
        if (const std::optional<int> id = choose(this, u"供应商选择"_s))
            SetSupplier(*id);
    }
}

void TRkdEditF::btnAddClick()
{
    if (const auto &choose = m_app.choosers().product) {
        choose(this, {u"型材产品选择-入库"_s, u"1"_s, false}, [this](const ProductRow &p) { AddChosenProfile(p); });
        ShowTotal();
    }
}

void TRkdEditF::RzToolButton1Click()
{
    if (const auto &choose = m_app.choosers().product) {
        choose(this, {u"五金产品选择-入库"_s, u"2"_s, false}, [this](const ProductRow &p) { AddChosenHardware(p); });
        ShowTotal();
    }
}

void TRkdEditF::btnDelClick()
{
    const QModelIndex current = cxTreeList1->currentIndex();
    if (!current.isValid())
        return;
    finishEditing();
    const bool hadId = m_lines.removeProfile(cxTreeList1->sourceRow(current.row()));
    m_profileModel->reload();
    if (hadId)
        ShowTotal();
}

void TRkdEditF::RzToolButton2Click()
{
    const QModelIndex current = cxTreeList2->currentIndex();
    if (!current.isValid())
        return;
    finishEditing();
    const bool hadId = m_lines.removeHardware(cxTreeList2->sourceRow(current.row()));
    m_hardwareModel->reload();
    if (hadId)
        ShowTotal();
}

void TRkdEditF::cmbCJChange()
{
    try {
        const Lookups lookups = m_app.lookups();
        const QSignalBlocker block(cmbXL);
        cmbXL->clear();
        if (const auto series = lookups.GetSeriesListOfMaker(lookups.GetMakerID(cmbCJ->currentText()).toInt()))
            cmbXL->addItems(*series);
        cmbXL->setCurrentIndex(-1);
        cmbXC->clear();
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TRkdEditF::cmbXLChange()
{
    try {
        cmbXC->clear();
        cmbXC->addItems(m_app.lookups().GetSeriesCodeList(cmbXL->currentText()));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TRkdEditF::profileEdited(int row, int column)
{
    if (m_calculating)
        return;
    const QString name = m_profileModel->columnAt(column).name;
    if (name == u"dm"_s)
        profileCodeEntered(row);
    else if (name == u"rksl"_s || name == u"dj"_s || name == u"xccd"_s)
        CalcProfileLine(row);
}

void TRkdEditF::hardwareEdited(int row, int column)
{
    if (m_calculating)
        return;
    const QString name = m_hardwareModel->columnAt(column).name;
    if (name == u"dm"_s)
        hardwareCodeEntered(row);
    else if (name == u"sl"_s || name == u"dj"_s)
        CalcHardwareLine(row);
}

void TRkdEditF::profileCodeEntered(int row)
{
    const QString code = m_lines.profiles[row].code;
    if (code.isEmpty())
        return;
    std::optional<ProductRow> product;
    try {
        const Lookups lookups = m_app.lookups();
        const QString makerId = lookups.GetMakerID(cmbCJ->currentText());
        const int seriesId = lookups.GetSeriesID(cmbXL->currentText(), makerId).toInt();
        product = PurchaseStore(m_app.db()).productByCode(code, seriesId);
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
    // The edit is still being committed; the grid is rebuilt once it has finished.
    QMetaObject::invokeMethod(this, [this] {
        m_lines.profiles.append(DocumentLine());
        m_profileModel->reload();
        focusLine(cxTreeList1, int(m_lines.profiles.size()) - 1, u"dm"_s);
    }, Qt::QueuedConnection);
}

void TRkdEditF::hardwareCodeEntered(int row)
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
        focusLine(cxTreeList2, int(m_lines.hardware.size()) - 1, u"dm"_s);
    }, Qt::QueuedConnection);
}

double TRkdEditF::actualTotal() const
{
    return LineMath::actualTotalOf(edtZZL->text());
}

void TRkdEditF::edtZZLChange()
{
    // Text that is no number spreads nothing, and 保存 refuses it; it is not replaced by
    // "0" on the way, which would undo a sign or a point before its digits.
    const NumberInput::Reading reading = NumberInput::read(edtZZL->text());
    if (!reading.isNumber() && !reading.isBlank())
        return;
    LineMath::distributeActualWeight(m_lines.profiles, LineMath::sumTheoryWeight(m_lines.profiles), 0, actualTotal());
    m_profileModel->rowsChanged();
}

void TRkdEditF::CalcProfileLine(int row)
{
    if (row < 0 || row >= m_lines.profiles.size() || m_lines.profiles[row].isEntry())
        return;
    LineMath::calcProfileLine(m_lines.profiles, row, actualTotal());
    m_profileModel->rowsChanged();
    ShowTotal();
}

void TRkdEditF::CalcHardwareLine(int row)
{
    if (row < 0 || row >= m_lines.hardware.size() || m_lines.hardware[row].isEntry())
        return;
    LineMath::calcHardwareLine(m_lines.hardware[row]);
    m_hardwareModel->rowsChanged();
    ShowTotal();
}

void TRkdEditF::ShowTotal()
{
    const double total = LineMath::purchaseEditorTotal(m_lines, LineMath::actualTotalOf(edtEditYf->text()));
    labZJE->setText(u"总金额:"_s + DisplayFormat::number(total, u"#,##0.00"_s));
}

void TRkdEditF::finishEditing()
{
    for (DataGrid *grid : {cxTreeList1, cxTreeList2}) {
        const QModelIndex current = grid->currentIndex();
        if (QWidget *editor = grid->indexWidget(current)) {
            QAbstractItemDelegate *delegate = grid->itemDelegateForIndex(current);
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor);
        }
    }
}

void TRkdEditF::focusLine(DataGrid *grid, int row, const QString &column)
{
    auto *model = static_cast<DocumentLinesModel *>(grid->sourceModel());
    const QModelIndex source = model->index(row, model->column(column));
    grid->setCurrentIndex(grid->model()->index(row, source.column()));
    grid->setFocus();
}

bool TRkdEditF::gridEnter(DataGrid *grid, const QModelIndex &current)
{
    if (m_editMode == 3)
        return false;
    const int row = grid->sourceRow(current.row());
    auto *model = static_cast<DocumentLinesModel *>(grid->sourceModel());
    const QString column = model->columnAt(current.column()).name;
    const bool profiles = grid == cxTreeList1;
    const QString quantity = profiles ? u"rksl"_s : u"sl"_s;
    if (profiles)
        CalcProfileLine(row);
    else
        CalcHardwareLine(row);
    if (column == quantity) {
        focusLine(grid, row, u"dj"_s);
        return true;
    }
    if (column == u"dj"_s && row + 1 < model->rowCount()) {
        focusLine(grid, row + 1, quantity);
        return true;
    }
    return false;
}

QVariantList TRkdEditF::savedState() const
{
    return {m_header.ckId,
            m_header.gysId,
            EditCzr->text(),
            EditRksj->date(),
            RzDBCheckBox1->isChecked(),
            DocumentEditing::numberState(edtEditYf->text()),
            DocumentEditing::numberState(edtZZL->text()),
            m_lines.savedState(true)};
}

void TRkdEditF::reject()
{
    const bool modified = m_editMode != 3 && savedState() != m_savedState;
    if (DocumentEditing::mayClose(m_app.messages(), u"入库单"_s, modified, [this] { btnSaveClick(); }))
        QDialog::reject();
}

void TRkdEditF::btnSaveClick()
{
    finishEditing();
    // A number the person typed was refused: its message is on its way, nothing is saved.
    if (m_refusals->pending())
        return;
    QString refusal;
    const std::optional<double> yf = NumberInput::field(edtEditYf->text(), u"运费"_s, &refusal);
    const std::optional<double> zzl = yf ? NumberInput::field(edtZZL->text(), u"实际总重量"_s, &refusal) : std::nullopt;
    if (!zzl) {
        m_app.messages().warn(refusal);
        (yf ? edtZZL : edtEditYf)->setFocus();
        return;
    }
    if (EditCk->text().isEmpty()) {
        m_app.messages().warn(u"请选择仓库!"_s);
        return;
    }
    if (EditGys->text().isEmpty()) {
        m_app.messages().warn(u"请选择供应商!"_s);
        return;
    }
    for (int r = 0; r < m_lines.profiles.size(); ++r) {
        const DocumentLine &line = m_lines.profiles[r];
        if (line.isEntry())
            continue;
        QString refusal;
        QString column;
        if (line.quantity == 0) {
            refusal = u"型材["_s + line.name + u"]的入库数量为0,请填写!"_s;
            column = u"rksl"_s;
        } else if (!(line.length > 0)) {
            refusal = u"型材["_s + line.name + u"]的型材长度必须大于0!"_s;
            column = u"xccd"_s;
        }
        if (!refusal.isEmpty()) {
            m_app.messages().warn(refusal);
            RzPageControl1->setCurrentWidget(TabSheet1);
            focusLine(cxTreeList1, r, column);
            return;
        }
    }
    for (int r = 0; r < m_lines.hardware.size(); ++r) {
        const DocumentLine &line = m_lines.hardware[r];
        if (!line.isEntry() && line.quantity == 0) {
            m_app.messages().warn(u"品名["_s + line.name + u"]的入库数量为0,请填写!"_s);
            RzPageControl1->setCurrentWidget(TabSheet2);
            focusLine(cxTreeList2, r, u"sl"_s);
            return;
        }
    }

    PurchaseHeader header = m_header;
    header.czr = EditCzr->text();
    header.rksj = QDateTime(EditRksj->date(), m_header.rksj.date() == EditRksj->date() ? m_header.rksj.time() : QTime(0, 0));
    header.isth = RzDBCheckBox1->isChecked();
    header.yf = *yf;
    header.zzl = *zzl;
    PurchaseSaveResult result;
    try {
        result = PurchaseStore(m_app.db()).save(header, m_lines);
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    if (!result.saved()) {
        m_app.messages().warn(result.refusal);
        return;
    }
    // Only a committed save hands out ids, so a failed one can simply be repeated.
    header.id = result.headerId;
    header.rkbh = result.number;
    m_header = header;
    for (int r = 0; r < result.profileIds.size(); ++r)
        m_lines.profiles[r].id = result.profileIds[r];
    for (int r = 0; r < result.hardwareIds.size(); ++r)
        m_lines.hardware[r].id = result.hardwareIds[r];
    m_lines.deletedProfileIds.clear();
    m_lines.deletedHardwareIds.clear();
    EditRkbh->setText(result.number);
    if (!result.takenNumber.isEmpty())
        m_app.messages().info(u"入库编号[%1]已被其他单据使用,本单已保存为[%2]!"_s.arg(result.takenNumber, result.number));
    m_app.messages().info(u"入库单保存成功!"_s);
    accept();
}
