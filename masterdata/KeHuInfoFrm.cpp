/*
 * Lists customers in a grid fed from PartyStore through a DataTableModel and runs every command on
 * the current row. Add, edit and view open TKeHuEditF; afterwards the list reloads with the same
 * search and the affected customer is selected again. Delete asks first, lets the store refuse,
 * and reloads. As a chooser, a double-click or Enter puts the current customer in m_chosen and
 * accepts, and the maintenance commands follow the user's right. The search panel sets m_search
 * for later reloads, and printing hands the loaded table to the report form.
 */
#include "KeHuInfoFrm.h"
#include "ui_KeHuInfoFrm.h"

#include "AppContext.h"
#include "DataTableModel.h"
#include "Db.h"
#include "GridEnterKey.h"
#include "KeHuEditFrm.h"
#include "Messages.h"
#include "PrintSettings.h"
#include "ReportFormFrm.h"
#include "VanishedRow.h"

using namespace Qt::StringLiterals;

namespace {

const QString maintenanceRight = u"客户资料维护"_s;

// Labels, formats and footers are applied by these positions, so the order has to match the
// columns the customers query returns.
enum Column { ColAutoID, ColDwmc, ColZjm, ColZhje, ColAccountDate, ColJlr, ColLxr, ColLxdh, ColCz, ColSj, ColYx, ColJf };

} // namespace

TKeHuF::TKeHuF(AppContext &app, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TKeHuF>())
    , m_model(new DataTableModel(this))
{
    m_ui->setupUi(this);
    m_ui->Spancer->setVisible(false);
    m_ui->cxGrid1->setModel(m_model);
    connect(m_ui->btnChoose, &QToolButton::clicked, this, &TKeHuF::btnChooseClick);
    connect(m_ui->btnAdd, &QToolButton::clicked, this, &TKeHuF::btnAddClick);
    connect(m_ui->btnEdit, &QToolButton::clicked, this, &TKeHuF::btnEditClick);
    connect(m_ui->btnView, &QToolButton::clicked, this, &TKeHuF::btnViewClick);
    connect(m_ui->btnDel, &QToolButton::clicked, this, &TKeHuF::btnDelClick);
    connect(m_ui->RzToolButton2, &QToolButton::clicked, this, &TKeHuF::RzToolButton2Click);
    connect(m_ui->btnSearch, &QToolButton::clicked, this, &TKeHuF::btnSearchClick);
    connect(m_ui->btnok, &QPushButton::clicked, this, &TKeHuF::btnokClick);
    connect(m_ui->RzToolButton1, &QToolButton::clicked, this, &TKeHuF::RzToolButton1Click);
    connect(m_ui->btnClose, &QToolButton::clicked, this, &TKeHuF::close);
    connect(m_ui->cxGrid1, &QAbstractItemView::doubleClicked, this, &TKeHuF::cellDblClick);
    // Returning false outside chooser mode leaves Enter to the grid's own handling.
    GridEnterKey::install(m_ui->cxGrid1, [this](const QModelIndex &) {
        if (!m_ui->btnChoose->isVisible())
            return false;
        btnChooseClick();
        return true;
    });
    // m_maintenanceAllowed starts true, so a list not opened as a chooser enables every command;
    // the exchange button still waits for its registration.
    enableCommands();
    LoadList();
}

TKeHuF::~TKeHuF() = default;

void TKeHuF::setChooser(const QString &caption)
{
    setWindowTitle(caption);
    m_ui->btnChoose->setVisible(true);
    m_ui->Spancer->setVisible(true);
    try {
        // A failed permission check counts as no right. Choosing still works, while adding,
        // editing, deleting and the exchange stay off.
        m_maintenanceAllowed = m_app.HasPermission(maintenanceRight);
    } catch (const DbError &e) {
        m_maintenanceAllowed = false;
        m_app.messages().error(e.text());
    }
    enableCommands();
}

void TKeHuF::enableCommands()
{
    for (QWidget *button : {m_ui->btnAdd, m_ui->btnEdit, m_ui->btnDel})
        button->setEnabled(m_maintenanceAllowed);
    // The exchange window belongs to the documents; until they register it the button stays off.
    m_ui->RzToolButton2->setEnabled(m_maintenanceAllowed && bool(m_app.choosers().pointsExchange));
}

void TKeHuF::LoadList()
{
    DataTable table;
    try {
        table = PartyStore(m_app.db()).customers(m_search);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    const QStringList labels{u"AutoID"_s, u"单位名称"_s, u"助记码"_s, u"账户金额"_s, u"下次结算日期"_s, u"经理人"_s,
                             u"联系人"_s, u"联系电话"_s, u"传真"_s, u"手机"_s, u"地址"_s, u"积分"_s};
    // Twelve labels for the twelve columns of Column, given by position.
    for (int c = 0; c < labels.size(); ++c)
        table.setLabel(c, labels[c]);
    m_model->setTable(table);
    DataGrid *grid = m_ui->cxGrid1;
    grid->setColumnHidden(ColAutoID, true);
    grid->setColumnFormat(ColZhje, u"#,##0.00"_s);
    grid->setFooter(ColDwmc, DataGrid::Footer::Count);
    grid->setFooter(ColZhje, DataGrid::Footer::Sum, u"#,##0.00"_s);
    grid->setFooter(ColJf, DataGrid::Footer::Sum);
    // Each reload selects the first row so the commands have a current customer. An empty list
    // leaves no current index, and currentId then returns nothing.
    if (m_model->rowCount() > 0)
        grid->setCurrentIndex(grid->model()->index(0, ColDwmc));
}

std::optional<int> TKeHuF::currentId() const
{
    const QModelIndex current = m_ui->cxGrid1->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    // The view row is mapped through sourceRow because the grid's order can differ from the
    // table's row order.
    return m_model->table().value(m_ui->cxGrid1->sourceRow(current.row()), ColAutoID).toInt();
}

QString TKeHuF::currentText(const QString &field) const
{
    const QModelIndex current = m_ui->cxGrid1->currentIndex();
    // Looks the value up by field name, such as dwmc, rather than by Column position. With no
    // current row it returns an empty string.
    return current.isValid() ? m_model->table().value(m_ui->cxGrid1->sourceRow(current.row()), field).toString()
                             : QString();
}

void TKeHuF::selectId(int id)
{
    DataGrid *grid = m_ui->cxGrid1;
    // If the id is not listed, for example because the search hides it, the selection stays on the
    // first row that LoadList chose.
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        if (m_model->table().value(grid->sourceRow(r), ColAutoID).toInt() == id) {
            grid->setCurrentIndex(grid->model()->index(r, ColDwmc));
            return;
        }
    }
}

void TKeHuF::btnChooseClick()
{
    const std::optional<int> id = currentId();
    if (!id)
        return;
    m_chosen = id;
    accept();
}

void TKeHuF::cellDblClick()
{
    if (m_ui->btnChoose->isVisible())
        btnChooseClick();
    else
        btnViewClick();
}

void TKeHuF::openEditor(int mode, int id, const QString &caption)
{
    TKeHuEditF editor(m_app, TKeHuEditF::Mode(mode), id, this);
    editor.setWindowTitle(caption);
    editor.exec();
    // Nothing can change in View, so the list is not reloaded.
    if (mode == int(TKeHuEditF::Mode::View))
        return;
    LoadList();
    // After several continuous adds the last added customer is selected. For Add with nothing
    // stored, id is 0 and no selection is made.
    if (editor.lastAddedId())
        selectId(*editor.lastAddedId());
    else if (id)
        selectId(id);
}

void TKeHuF::btnAddClick()
{
    openEditor(int(TKeHuEditF::Mode::Add), 0, u"添加客户资料"_s);
}

void TKeHuF::btnEditClick()
{
    if (const std::optional<int> id = currentId())
        openEditor(int(TKeHuEditF::Mode::Edit), *id, u"修改客户资料"_s);
}

void TKeHuF::btnViewClick()
{
    if (const std::optional<int> id = currentId())
        openEditor(int(TKeHuEditF::Mode::View), *id, u"查看客户资料"_s);
}

void TKeHuF::btnDelClick()
{
    const std::optional<int> id = currentId();
    if (!id)
        return;
    // The name is read from the current row before deleting; it is used in the question and passed
    // to the store.
    if (!m_app.messages().ask(u"您确定要删除单位名称为["_s + currentText(u"dwmc"_s) + u"]的客户信息吗?"_s))
        return;
    try {
        const QString refusal = PartyStore(m_app.db()).deleteCustomer(*id, currentText(u"dwmc"_s));
        // A non-empty text is the store's reason for keeping the customer. It is shown as a
        // warning, and the list is left as it was.
        if (!refusal.isEmpty()) {
            m_app.messages().warn(refusal);
            return;
        }
    } catch (const VanishedRow &e) {
        // The customer is already gone, so the list reloads to drop it; any other DbError leaves
        // the list unchanged.
        showFailure(m_app.messages(), e);
        LoadList();
        return;
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    LoadList();
    m_app.messages().info(u"单位信息删除成功!"_s);
}

void TKeHuF::RzToolButton2Click()
{
    const std::optional<int> id = currentId();
    if (!id || !m_app.choosers().pointsExchange)
        return;
    m_app.choosers().pointsExchange(this, *id);
    // All customers again, whatever the search showed, so that the new points show.
    m_search = {};
    LoadList();
    selectId(*id);
}

void TKeHuF::btnSearchClick()
{
    m_ui->pancelSearch->setVisible(!m_ui->pancelSearch->isVisible());
}

void TKeHuF::btnokClick()
{
    CustomerSearch search;
    // An unchecked box leaves that field at its default, so with all three unchecked every
    // customer is listed.
    if (m_ui->ckDwmc->isChecked())
        search.dwmc = m_ui->EditDwmc->text();
    if (m_ui->ckJlr->isChecked())
        search.jlr = m_ui->EditJlr->text();
    if (m_ui->ckLxr->isChecked())
        search.lxr = m_ui->EditLxr->text();
    m_search = search;
    LoadList();
}

void TKeHuF::RzToolButton1Click()
{
    // An empty list is refused here rather than printed as an empty report.
    if (m_model->rowCount() == 0) {
        m_app.messages().warn(u"无数据!"_s);
        return;
    }
    ReportData data;
    data.master = m_model->table();
    data.masterIsDetail = true;
    try {
        // Print settings are read fresh for each print; a read failure cancels it.
        data.printSettings = OpenPrintSettings(m_app.db());
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    TReportFormF::run(m_app, this, u"客户信息"_s, u"客户信息"_s, std::move(data));
}
