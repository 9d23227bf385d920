/*
 * Builds the in/out detail dialog in code: a filter panel where each filter is switched on by its
 * own check box, a column of buttons, and a DataGrid showing a DataTableModel. BtnSearchClick
 * checks the switched-on filters, turns them into an InOutFilter, loads InOutDetail::rows into the
 * model and then sets footers and number formats by column position. The product filter gets its
 * product only through setChosenProduct, which the chooser button calls, and keeps the id as text.
 * exportTo and btnExportClick write out what the grid currently shows, in its order.
 */
#include "CRKMXBUnt.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "Db.h"
#include "InOutDetail.h"
#include "Lookups.h"
#include "Messages.h"
#include "Progress.h"
#include "QueryWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QComboBox *combo(QWidget *parent, const QString &name, const QStringList &items, bool editable)
{
    // Editable boxes never add typed text as items, so a typed name is read as free text through
    // currentText.
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(editable);
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    // Every list starts with nothing selected, so a switched-on filter must be picked or typed
    // before it matches anything.
    box->setCurrentIndex(-1);
    return box;
}

QCheckBox *check(QWidget *parent, const QString &name, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QDateEdit *dateEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(name);
    // The date is picked from a calendar popup and shown as year-month-day.
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(u"yyyy-MM-dd"_s);
    return edit;
}

} // namespace

TCRKMXBFrm::TCRKMXBFrm(AppContext &app, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
{
    setObjectName(u"CRKMXBFrm"_s);
    setWindowTitle(u"出入库明细表"_s);
    resize(1000, 600);
    // The warehouse, supplier and customer lists are filled once here; names added later appear
    // only in a newly opened dialog.
    const Lookups lookups = app.lookups();

    auto *panel = new QWidget(this);
    panel->setObjectName(u"RzPanel1"_s);
    auto *grid = new QGridLayout(panel);
    m_profile = new QRadioButton(u"型材"_s, panel);
    m_profile->setObjectName(u"rb_xc"_s);
    // Profiles are the default kind, giving filter kind 1.
    m_profile->setChecked(true);
    m_hardware = new QRadioButton(u"五金"_s, panel);
    m_hardware->setObjectName(u"rb_wj"_s);
    grid->addWidget(m_profile, 0, 0);
    grid->addWidget(m_hardware, 0, 1);

    m_productOn = check(panel, u"chkWZ"_s, u"物  资"_s);
    m_product = new QLineEdit(panel);
    m_product->setObjectName(u"edtWZ"_s);
    // The name box is read-only to the user, so its text and the stored product id are always set
    // together by setChosenProduct.
    m_product->setEnabled(false);
    m_chooseProduct = new QToolButton(panel);
    m_chooseProduct->setObjectName(u"btn1"_s);
    m_chooseProduct->setText(u"..."_s);
    // Without a product chooser there is nothing to pick with.
    m_chooseProduct->setEnabled(bool(app.choosers().product));
    grid->addWidget(m_productOn, 0, 2);
    grid->addWidget(m_product, 0, 3);
    grid->addWidget(m_chooseProduct, 0, 4);

    m_warehouseOn = check(panel, u"ck_Ck"_s, u"仓库"_s);
    m_warehouse = combo(panel, u"cmbCk"_s, lookups.GetWarehouseList(), false);
    grid->addWidget(m_warehouseOn, 0, 5);
    grid->addWidget(m_warehouse, 0, 6);

    m_datesOn = check(panel, u"rzchckbx1"_s, u"日期"_s);
    m_from = dateEdit(panel, u"dtp1"_s);
    m_to = dateEdit(panel, u"dtp2"_s);
    grid->addWidget(m_datesOn, 1, 0);
    grid->addWidget(m_from, 1, 1);
    grid->addWidget(m_to, 1, 2);

    m_supplierOn = check(panel, u"chkGYS"_s, u"供应商"_s);
    m_supplier = combo(panel, u"cbbGYS"_s, lookups.GetSupplierList(), true);
    m_customerOn = check(panel, u"chkKH"_s, u"客  户"_s);
    m_customer = combo(panel, u"cbbKH"_s, lookups.GetCustomerList(), true);
    grid->addWidget(m_supplierOn, 1, 3);
    grid->addWidget(m_supplier, 1, 4);
    grid->addWidget(m_customerOn, 1, 5);
    grid->addWidget(m_customer, 1, 6);

    auto *buttons = new QHBoxLayout;
    // The buttons are found again by object name in the connect calls below, so these names must
    // match those.
    for (auto [name, text] : {std::pair{u"BtnSearch"_s, u"查询"_s}, std::pair{u"btnExport"_s, u"导出"_s},
                              std::pair{u"RzBitBtn2"_s, u"退出"_s}}) {
        auto *button = new QPushButton(text, panel);
        button->setObjectName(name);
        // Keeps Enter in an editable list or field from pressing one of these buttons.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    // The button row spans both filter rows in the last column.
    grid->addLayout(buttons, 0, 7, 2, 1);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"grd1"_s);
    m_grid->setModel(&m_model);
    m_grid->setRowColorRule([this](const QAbstractItemModel &, int row) {
        // Both return kinds from InOutDetail end with 退货, so purchase and sales returns are drawn
        // red; other rows get an invalid color, meaning the grid's default.
        return m_model.table().value(row, u"类别"_s).toString().endsWith(u"退货"_s) ? QColor(Qt::red) : QColor();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(m_grid, 1);

    connect(m_chooseProduct, &QToolButton::clicked, this, &TCRKMXBFrm::btn1Click);
    connect(findChild<QPushButton *>(u"BtnSearch"_s), &QPushButton::clicked, this, &TCRKMXBFrm::BtnSearchClick);
    connect(findChild<QPushButton *>(u"btnExport"_s), &QPushButton::clicked, this, &TCRKMXBFrm::btnExportClick);
    connect(findChild<QPushButton *>(u"RzBitBtn2"_s), &QPushButton::clicked, this, &QDialog::reject);
}

TCRKMXBFrm::~TCRKMXBFrm() = default;

void TCRKMXBFrm::showEvent(QShowEvent *event)
{
    // Each time the program shows the dialog both dates reset to today; a spontaneous show, such
    // as restoring a minimized window, keeps them.
    if (!event->spontaneous()) {
        m_from->setDate(QDate::currentDate());
        m_to->setDate(QDate::currentDate());
    }
    QDialog::showEvent(event);
}

void TCRKMXBFrm::setChosenProduct(int productId, const QString &name)
{
    // The id is stored as text; BtnSearchClick turns it back into a number.
    m_chosenProductId = QString::number(productId);
    m_product->setText(name);
}

void TCRKMXBFrm::btn1Click()
{
    if (!m_app.choosers().product)
        return;
    ChooserOptions options;
    const bool profile = m_profile->isChecked();
    options.caption = profile ? u"型材产品选择-入库"_s : u"五金产品选择-入库"_s;
    // The chooser lists only products of the kind selected by the radio buttons.
    options.kindFilter = profile ? u"1"_s : u"2"_s;
    options.returnOnChoose = true;
    const std::optional<ProductRow> product = m_app.choosers().product(this, options, [](const ProductRow &) {});
    // A cancelled chooser returns nothing and keeps the previous product.
    if (product)
        setChosenProduct(product->AutoID, product->pm);
}

void TCRKMXBFrm::BtnSearchClick()
{
    Messages &messages = m_app.messages();
    // An empty name means no product was ever chosen, so the stored id would not name one.
    if (m_productOn->isChecked() && m_product->text().trimmed().isEmpty()) {
        messages.warn(u"没有选择物资"_s);
        return;
    }
    if (m_warehouseOn->isChecked() && m_warehouse->currentIndex() < 0) {
        messages.warn(u"没有选择仓库"_s);
        return;
    }
    // InOutDetail keeps only the sales part when a customer is given and only the purchases when a
    // supplier is given, so both at once cannot be met.
    if (m_supplierOn->isChecked() && m_customerOn->isChecked()) {
        messages.warn(u"不能同时选择供应商和客户"_s);
        return;
    }
    // A filter whose box is unchecked stays unset and does not restrict the rows.
    InOutFilter filter;
    filter.kind = m_profile->isChecked() ? 1 : 2;
    if (m_productOn->isChecked())
        filter.productId = m_chosenProductId.toInt();
    if (m_warehouseOn->isChecked())
        filter.warehouse = m_warehouse->currentText();
    if (m_datesOn->isChecked())
        filter.dates = DateFilter{m_from->date(), m_to->date()};
    if (m_supplierOn->isChecked())
        filter.supplier = m_supplier->currentText();
    if (m_customerOn->isChecked())
        filter.customer = m_customer->currentText();
    try {
        // The progress scope ends while the exception unwinds, before the catch shows the error
        // box.
        ProgressScope progress(m_app.progress(), u"查询数据..."_s);
        DataTable table = InOutDetail::rows(m_app.db(), filter);
        m_model.setTable(std::move(table));
    } catch (const DbError &e) {
        messages.error(e.text());
        // After an error the grid keeps the previous result.
        return;
    }
    // Clearing the sort indicator shows the new rows in the statement's order: date, purchases
    // before sales, then line.
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    QList<QueryColumn> columns;
    for (const QString &field : InOutDetail::fields())
        columns << QueryColumn{field, field};
    // Positions follow InOutDetail::fields: 6 and 7 are the purchase and sales quantities, 8 the
    // price and 9 the amount. The price format shows two to four decimals, so 12.5 shows as 12.50.
    columns[6].footer = DataGrid::Footer::Sum;
    columns[7].footer = DataGrid::Footer::Sum;
    columns[8].format = u"#,##0.00##"_s;
    columns[9].format = u"#,##0.00"_s;
    columns[9].footer = DataGrid::Footer::Sum;
    columns[9].footerFormat = u"#,##0.00"_s;
    applyQueryColumns(*m_grid, m_model, columns);
}

bool TCRKMXBFrm::exportTo(const QString &fileName)
{
    QList<int> rows;
    for (int viewRow : m_grid->exportViewRows())
        rows << m_grid->sourceRow(viewRow);
    ProgressScope progress(m_app.progress(), u"导出文件..."_s);
    // Only the columns visible in the grid are written.
    return exportQueryTable(m_app, visibleTable(m_model.table(), m_grid->visibleColumns(), rows), fileName);
}

void TCRKMXBFrm::btnExportClick()
{
    // An empty result gives no file dialog and no message.
    if (m_model.table().rowCount() == 0)
        return;
    const QString file = askExportFile(m_app, this, u"出入库明细.xlsx"_s);
    // An empty name means the file dialog was cancelled.
    if (!file.isEmpty())
        exportTo(file);
}
