/*
 * A supplier list dialog. LoadList reads all suppliers through PartyStore into a DataTableModel
 * shown in grd1, hides the AutoID column, and formats and sums the account amount. Add and edit
 * open TGysEditF modally, then reload the list and reselect the affected supplier. Delete asks
 * first and may be refused by the store with a message. Once setChooser has shown 选择, Enter, a
 * double click or the button stores the row's AutoID and accepts. Print passes the loaded table to
 * the report form.
 */
#include "GysFrm.h"
#include "ui_GysFrm.h"

#include "AppContext.h"
#include "DataTableModel.h"
#include "Db.h"
#include "GridEnterKey.h"
#include "GysEditFrm.h"
#include "Messages.h"
#include "PartyStore.h"
#include "PrintSettings.h"
#include "ReportFormFrm.h"
#include "VanishedRow.h"

using namespace Qt::StringLiterals;

namespace {

const QString maintenanceRight = u"供应商信息维护"_s;

} // namespace

TGysF::TGysF(AppContext &app, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TGysF>())
    , m_model(new DataTableModel(this))
{
    m_ui->setupUi(this);
    m_ui->grd1->setModel(m_model);
    connect(m_ui->btnChoose, &QToolButton::clicked, this, &TGysF::btnChooseClick);
    connect(m_ui->btnAdd, &QToolButton::clicked, this, &TGysF::btnAddClick);
    connect(m_ui->RzToolButton1, &QToolButton::clicked, this, &TGysF::RzToolButton1Click);
    connect(m_ui->RzToolButton3, &QToolButton::clicked, this, &TGysF::RzToolButton3Click);
    connect(m_ui->RzToolButton2, &QToolButton::clicked, this, &TGysF::RzToolButton2Click);
    connect(m_ui->RzToolButton4, &QToolButton::clicked, this, &TGysF::close);
    connect(m_ui->grd1, &QAbstractItemView::doubleClicked, this, &TGysF::grd1DblClick);
    // Enter chooses only while 选择 is shown; otherwise the lambda returns false and the key is not
    // taken.
    GridEnterKey::install(m_ui->grd1, [this](const QModelIndex &) {
        if (!m_ui->btnChoose->isVisible())
            return false;
        btnChooseClick();
        return true;
    });
    LoadList();
}

TGysF::~TGysF() = default;

void TGysF::setChooser(const QString &caption)
{
    setWindowTitle(caption);
    m_ui->btnChoose->setVisible(true);
    // If the permission check fails, the three maintenance buttons stay disabled.
    bool allowed = false;
    try {
        allowed = m_app.HasPermission(maintenanceRight);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    for (QWidget *button : {m_ui->btnAdd, m_ui->RzToolButton1, m_ui->RzToolButton3})
        button->setEnabled(allowed);
}

void TGysF::LoadList()
{
    DataTable table;
    try {
        table = PartyStore(m_app.db()).suppliers();
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    // Labels are set by position, so they follow the column order of suppliers(): AutoID first,
    // then 名称, 账户金额 and the contact fields.
    const QStringList labels{u"AutoID"_s, u"名称"_s, u"账户金额"_s, u"联系人"_s, u"联系电话"_s, u"联系地址"_s};
    for (int c = 0; c < labels.size(); ++c)
        table.setLabel(c, labels[c]);
    m_model->setTable(table);
    DataGrid *grid = m_ui->grd1;
    grid->setColumnHidden(0, true);
    grid->setColumnFormat(2, u"#,##0.00"_s);
    grid->setFooter(2, DataGrid::Footer::Sum, u"#,##0.00"_s);
    // The current cell goes in column 1 because column 0 is hidden.
    if (m_model->rowCount() > 0)
        grid->setCurrentIndex(grid->model()->index(0, 1));
}

std::optional<int> TGysF::currentId() const
{
    const QModelIndex current = m_ui->grd1->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    // The view's row is mapped through sourceRow to the table's row before column 0, the AutoID,
    // is read.
    return m_model->table().value(m_ui->grd1->sourceRow(current.row()), 0).toInt();
}

QString TGysF::currentText(const QString &field) const
{
    const QModelIndex current = m_ui->grd1->currentIndex();
    return current.isValid() ? m_model->table().value(m_ui->grd1->sourceRow(current.row()), field).toString() : QString();
}

void TGysF::selectId(int id)
{
    DataGrid *grid = m_ui->grd1;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        // This is a linear scan over the view rows; an id that is no longer listed leaves the
        // current row unchanged.
        if (m_model->table().value(grid->sourceRow(r), 0).toInt() == id) {
            grid->setCurrentIndex(grid->model()->index(r, 1));
            return;
        }
    }
}

void TGysF::btnChooseClick()
{
    const std::optional<int> id = currentId();
    if (!id)
        return;
    m_chosen = id;
    accept();
}

void TGysF::grd1DblClick()
{
    if (m_ui->btnChoose->isVisible())
        btnChooseClick();
}

void TGysF::btnAddClick()
{
    TGysEditF editor(m_app, TGysEditF::Mode::Add, 0, this);
    editor.setWindowTitle(u"添加供应商信息"_s);
    editor.setButtonCaption(u"添加"_s);
    editor.exec();
    // The list is reloaded even when nothing was added, because the editor may store several
    // suppliers before it closes; the last of them becomes current.
    LoadList();
    if (editor.lastAddedId())
        selectId(*editor.lastAddedId());
}

void TGysF::RzToolButton1Click()
{
    const std::optional<int> id = currentId();
    if (!id)
        return;
    TGysEditF editor(m_app, TGysEditF::Mode::Edit, *id, this);
    editor.setWindowTitle(u"修改供应商信息"_s);
    editor.setButtonCaption(u"保存"_s);
    editor.exec();
    // The list is reloaded however the editor closed, including when it never opened because the
    // supplier had vanished.
    LoadList();
    selectId(*id);
}

void TGysF::RzToolButton3Click()
{
    const std::optional<int> id = currentId();
    if (!id)
        return;
    if (!m_app.messages().ask(u"您确定删除供应商为["_s + currentText(u"gysmc"_s) + u"]的记录吗?"_s))
        return;
    try {
        // An empty string means the supplier was deleted; any other text is the store's reason for
        // refusing, shown without reloading.
        const QString refusal = PartyStore(m_app.db()).deleteSupplier(*id, currentText(u"gysmc"_s));
        if (!refusal.isEmpty()) {
            m_app.messages().warn(refusal);
            return;
        }
    } catch (const VanishedRow &e) {
        // Reloaded below, without the supplier.
        showFailure(m_app.messages(), e);
    } catch (const DbError &e) {
        // Other failures leave the list as it was, without a reload.
        m_app.messages().error(e.text());
        return;
    }
    LoadList();
}

void TGysF::RzToolButton2Click()
{
    if (m_model->rowCount() == 0) {
        m_app.messages().warn(u"无数据!"_s);
        return;
    }
    ReportData data;
    data.master = m_model->table();
    // The whole supplier table goes to the report as master data, with masterIsDetail set.
    data.masterIsDetail = true;
    try {
        data.printSettings = OpenPrintSettings(m_app.db());
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    TReportFormF::run(m_app, this, u"供应商信息"_s, u"供应商信息"_s, std::move(data));
}
