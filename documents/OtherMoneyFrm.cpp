#include "OtherMoneyFrm.h"

#include "AppContext.h"
#include "CostEditFrm.h"
#include "DataGrid.h"
#include "DataTableModel.h"
#include "Db.h"
#include "Messages.h"
#include "OptionalDateEdit.h"
#include "PrintSettings.h"
#include "ReportFormFrm.h"
#include "VanishedRow.h"
#include "functionUnt.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

enum Column { ColAutoID, ColName, ColDate, ColAmount, ColUser, ColRemark };

// A date box that can be left empty: its lowest date stands for "no date".
QDateEdit *optionalDateEdit(const QString &name, QWidget *parent)
{
    auto *edit = new OptionalDateEdit(parent);
    edit->setObjectName(name);
    return edit;
}

std::optional<QDate> dateOf(const QDateEdit *edit)
{
    if (edit->date() == edit->minimumDate())
        return std::nullopt;
    return edit->date();
}

} // namespace

TOtherMoneyF::TOtherMoneyF(AppContext &app, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_name(new QLineEdit(this))
    , m_date1(optionalDateEdit(u"date1"_s, this))
    , m_date2(optionalDateEdit(u"date2"_s, this))
    , m_grid(new DataGrid(this))
    , m_model(new DataTableModel(this))
{
    setWindowTitle(u"其它费用管理"_s);
    m_name->setObjectName(u"CostName"_s);
    m_grid->setObjectName(u"grd1"_s);

    auto *toolbar = new QHBoxLayout;
    const QList<std::pair<QString, QString>> tools{{u"btnAdd"_s, u"新增费用"_s},   {u"btnEdit"_s, u"修改费用"_s},
                                                   {u"btnDel"_s, u"删除费用"_s},   {u"btnExport"_s, u"导出Excel"_s},
                                                   {u"btnPrint"_s, u"打印"_s},     {u"btnClose"_s, u"关闭"_s}};
    QHash<QString, QToolButton *> buttons;
    for (const auto &[name, text] : tools) {
        if (name == u"btnClose"_s)
            toolbar->addSpacing(12);
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        toolbar->addWidget(button);
        buttons.insert(name, button);
    }
    toolbar->addStretch();

    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(u"费用名称"_s, this));
    filter->addWidget(m_name);
    filter->addWidget(new QLabel(u"日期"_s, this));
    filter->addWidget(m_date1);
    filter->addWidget(new QLabel(u"到"_s, this));
    filter->addWidget(m_date2);
    auto *apply = new QPushButton(u"筛选"_s, this);
    apply->setObjectName(u"RzBitBtn1"_s);
    auto *all = new QPushButton(u"全部"_s, this);
    all->setObjectName(u"RzBitBtn2"_s);
    for (QPushButton *button : {apply, all}) {
        button->setAutoDefault(false);
        filter->addWidget(button);
    }
    filter->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(filter);
    layout->addWidget(m_grid);
    resize(760, 480);

    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);

    connect(buttons[u"btnAdd"_s], &QToolButton::clicked, this, &TOtherMoneyF::btnAddClick);
    connect(buttons[u"btnEdit"_s], &QToolButton::clicked, this, &TOtherMoneyF::btnEditClick);
    connect(buttons[u"btnDel"_s], &QToolButton::clicked, this, &TOtherMoneyF::btnDelClick);
    connect(buttons[u"btnExport"_s], &QToolButton::clicked, this, &TOtherMoneyF::btnExportClick);
    connect(buttons[u"btnPrint"_s], &QToolButton::clicked, this, &TOtherMoneyF::btnPrintClick);
    connect(buttons[u"btnClose"_s], &QToolButton::clicked, this, &TOtherMoneyF::close);
    connect(apply, &QPushButton::clicked, this, &TOtherMoneyF::RzBitBtn1Click);
    connect(all, &QPushButton::clicked, this, &TOtherMoneyF::RzBitBtn2Click);
}

TOtherMoneyF::~TOtherMoneyF() = default;

const DataTable &TOtherMoneyF::costs() const
{
    return m_model->table();
}

void TOtherMoneyF::LoadCosts(const CostFilter &filter)
{
    m_filter = filter;
    try {
        m_model->setTable(OtherCosts(m_app.db()).load(filter));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_grid->setColumnHidden(ColAutoID, true);
    m_grid->setColumnFormat(ColAmount, u"#,##0.00"_s);
    m_grid->setFooter(ColName, DataGrid::Footer::Text, u"合计"_s);
    m_grid->setFooter(ColAmount, DataGrid::Footer::Sum, u"#,##0.00"_s);
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
}

int TOtherMoneyF::currentId() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return 0;
    return m_model->table().value(m_grid->sourceRow(current.row()), ColAutoID).toInt();
}

QString TOtherMoneyF::currentName() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? m_model->table().value(m_grid->sourceRow(current.row()), ColName).toString() : QString();
}

void TOtherMoneyF::btnAddClick()
{
    CostRow row;
    row.date = QDateTime::currentDateTime();
    row.userName = m_app.LoginUserName();
    TCostEditF edit(m_app, row, this);
    edit.setWindowTitle(u"添加其它费用"_s);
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
        row = OtherCosts(m_app.db()).row(id);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    if (!row) {
        showFailure(m_app.messages(), VanishedRow(u"费用"_s, currentName()));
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
        m_app.messages().error(e.text());
        return;
    }
    LoadCosts(m_filter);
}

void TOtherMoneyF::btnExportClick()
{
    if (m_model->rowCount() > 0)
        ExportGridToExcel(m_app, *m_grid, u"其他费用明细表"_s);
}

void TOtherMoneyF::btnPrintClick()
{
    if (m_model->rowCount() == 0)
        return;
    try {
        ReportData data;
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
    LoadCosts({m_name->text(), dateOf(m_date1), dateOf(m_date2)});
}

void TOtherMoneyF::RzBitBtn2Click()
{
    LoadCosts({});
}
