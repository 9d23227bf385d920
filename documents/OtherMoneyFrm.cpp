/*
 * Dialog that lists other costs, with a name and date filter, a sum footer, and adding, editing,
 * deleting, exporting and printing. Every action that changes data reloads the list with the last
 * filter, which LoadCosts keeps in m_filter. Editing and deleting work on the grid's current row,
 * through its AutoID and name. Database errors are shown as messages rather than passed on.
 */
#include "OtherMoneyFrm.h"

#include "AppContext.h"
#include "CostEditFrm.h"
#include "DataGrid.h"
#include "DataTableModel.h"
#include "Db.h"
#include "GridExport.h"
#include "Messages.h"
#include "PrintSettings.h"
#include "ReportFormFrm.h"
#include "VanishedRow.h"
#include "ui_OtherMoneyFrm.h"

using namespace Qt::StringLiterals;

namespace {

// The column order follows the select in OtherCosts::load.
enum Column { ColAutoID, ColName, ColDate, ColAmount, ColUser, ColRemark };

std::optional<QDate> dateOf(const QDateEdit *edit)
{
    // A date edit left at its minimum date means "no bound" for that end of the filter.
    if (edit->date() == edit->minimumDate())
        return std::nullopt;
    return edit->date();
}

} // namespace

TOtherMoneyF::TOtherMoneyF(AppContext &app, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TOtherMoneyF>())
    , m_model(new DataTableModel(this))
{
    m_ui->setupUi(this);
    m_ui->grd1->setModel(m_model);

    connect(m_ui->btnAdd, &QToolButton::clicked, this, &TOtherMoneyF::btnAddClick);
    connect(m_ui->btnEdit, &QToolButton::clicked, this, &TOtherMoneyF::btnEditClick);
    connect(m_ui->btnDel, &QToolButton::clicked, this, &TOtherMoneyF::btnDelClick);
    connect(m_ui->btnExport, &QToolButton::clicked, this, &TOtherMoneyF::btnExportClick);
    connect(m_ui->btnPrint, &QToolButton::clicked, this, &TOtherMoneyF::btnPrintClick);
    connect(m_ui->btnClose, &QToolButton::clicked, this, &TOtherMoneyF::close);
    connect(m_ui->RzBitBtn1, &QPushButton::clicked, this, &TOtherMoneyF::RzBitBtn1Click);
    connect(m_ui->RzBitBtn2, &QPushButton::clicked, this, &TOtherMoneyF::RzBitBtn2Click);
}

TOtherMoneyF::~TOtherMoneyF() = default;

const DataTable &TOtherMoneyF::costs() const
{
    return m_model->table();
}

void TOtherMoneyF::LoadCosts(const CostFilter &filter)
{
    // The filter is stored before loading, so after a failed load the next reload still uses it.
    // On failure the grid keeps its previous rows.
    m_filter = filter;
    try {
        m_model->setTable(OtherCosts(m_app.db()).load(filter));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_ui->grd1->setColumnHidden(ColAutoID, true);
    m_ui->grd1->setColumnFormat(ColAmount, u"#,##0.00"_s);
    m_ui->grd1->setFooter(ColName, DataGrid::Footer::Text, u"合计"_s);
    m_ui->grd1->setFooter(ColAmount, DataGrid::Footer::Sum, u"#,##0.00"_s);
    // Selecting the first row gives Edit and Delete a current row without a click.
    if (m_model->rowCount() > 0)
        m_ui->grd1->selectRow(0);
}

int TOtherMoneyF::currentId() const
{
    const QModelIndex current = m_ui->grd1->currentIndex();
    if (!current.isValid())
        return 0;
    // The grid's row is mapped back to the table row before the value is read. 0 stands for "no
    // current row", and the callers stop on it.
    return m_model->table().value(m_ui->grd1->sourceRow(current.row()), ColAutoID).toInt();
}

QString TOtherMoneyF::currentName() const
{
    const QModelIndex current = m_ui->grd1->currentIndex();
    return current.isValid() ? m_model->table().value(m_ui->grd1->sourceRow(current.row()), ColName).toString() : QString();
}

void TOtherMoneyF::btnAddClick()
{
    CostRow row;
    // A new cost starts with the current moment and the logged-in user.
    row.date = QDateTime::currentDateTime();
    row.userName = m_app.LoginUserName();
    TCostEditF edit(m_app, row, this);
    edit.setWindowTitle(u"添加其它费用"_s);
    // The list is reloaded only when the edit dialog was accepted.
    if (edit.exec() == QDialog::Accepted)
        LoadCosts(m_filter);
}

void TOtherMoneyF::btnEditClick()
{
    const int id = currentId();
    if (id == 0)
        return;
    std::optional<CostRow> row;
    try {
        // The row is read again from the database instead of from the grid, so the dialog starts
        // from its stored values and a row deleted meanwhile is caught here.
        row = OtherCosts(m_app.db()).row(id);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    if (!row) {
        showFailure(m_app.messages(), VanishedRow(u"费用"_s, currentName()));
        // Reloading drops the vanished cost from the list.
        LoadCosts(m_filter);
        return;
    }
    TCostEditF edit(m_app, *row, this);
    edit.setWindowTitle(u"修改其它费用"_s);
    // Also after a refusal: the cost may have been deleted meanwhile.
    edit.exec();
    LoadCosts(m_filter);
}

void TOtherMoneyF::btnDelClick()
{
    const int id = currentId();
    if (id == 0 || !m_app.messages().ask(u"确定要删除吗?"_s))
        return;
    try {
        OtherCosts(m_app.db()).remove(id, currentName());
    } catch (const VanishedRow &e) {
        // Reloaded below, without the cost.
        showFailure(m_app.messages(), e);
    } catch (const DbError &e) {
        // Any other database error leaves the list as it was, without a reload.
        m_app.messages().error(e.text());
        return;
    }
    LoadCosts(m_filter);
}

void TOtherMoneyF::btnExportClick()
{
    if (m_model->rowCount() > 0)
        ExportGridToExcel(m_app, *m_ui->grd1, u"其他费用明细表"_s);
}

void TOtherMoneyF::btnPrintClick()
{
    if (m_model->rowCount() == 0)
        return;
    try {
        ReportData data;
        // The same table serves as both the master and the detail data of the report.
        data.master = m_model->table();
        data.detail = m_model->table();
        data.printSettings = OpenPrintSettings(m_app.db());
        TReportFormF::run(m_app, this, u"其他费用"_s, u"其他费用"_s, std::move(data));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TOtherMoneyF::RzBitBtn1Click()
{
    // An empty name text sets no name bound, and dates at their minimum set no date bound.
    LoadCosts({m_ui->CostName->text(), dateOf(m_ui->date1), dateOf(m_ui->date2)});
}

void TOtherMoneyF::RzBitBtn2Click()
{
    // An empty filter lists every cost.
    LoadCosts({});
}
