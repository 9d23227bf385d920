/*
 * Shows the documents of one kind in a filterable grid and runs the add, edit, view, delete,
 * execute and print commands on the focused row. setUpForm deletes the filter widgets the kind
 * lacks, so every later use of a ui filter pointer first checks it for null. LoadList reads rows
 * through DocumentList into the DataTableModel and remembers the filter in m_filter. reloadInPlace
 * reruns that filter and refocuses the same AutoID. Each command sets m_changing while it runs, so
 * the documentsChanged announcement it triggers is ignored and the command reloads once itself.
 */
#include "DocumentListFrm.h"
#include "ui_DocumentListFrm.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DataTableModel.h"
#include "Db.h"
#include "DocumentStates.h"
#include "Lookups.h"
#include "Messages.h"
#include "PrintSettings.h"
#include "Progress.h"
#include "ReportFormFrm.h"
#include "VanishedRow.h"

#include <QMdiSubWindow>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

bool isBlank(const QDateEdit *edit)
{
    // A date equal to the edit's minimum counts as no date entered, and the date filter then
    // refuses to run.
    return edit->date() == edit->minimumDate();
}

// Removes filter widgets the kind does not have, so that no code or test finds them.
template <class... Widgets>
void drop(Widgets *&...widgets)
{
    ((delete widgets, widgets = nullptr), ...);
}

// A filter whose box is ticked needs a choice; says so when it has none.
bool chosen(Messages &messages, const QCheckBox *box, const QComboBox *combo, const QString &missing)
{
    // An unticked box passes whatever the combo holds; a ticked one with no choice warns and makes
    // the caller stop building the filter.
    if (box->isChecked() && combo->currentText().isEmpty()) {
        messages.warn(missing);
        return false;
    }
    return true;
}

} // namespace

DocumentListFrm::DocumentListFrm(AppContext &app, DocumentKind kind, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_kind(kind)
    , m_info(DocumentKindInfo::of(kind))
    , m_ui(std::make_unique<Ui::DocumentListFrm>())
    , m_model(new DataTableModel(this))
{
    // Closing frees the form; m_model is parented to it and m_ui is owned by the unique_ptr, so
    // both go with it.
    setAttribute(Qt::WA_DeleteOnClose);
    m_ui->setupUi(this);
    // setUpForm runs after setupUi and before updateCommands, which needs the buttons it touches
    // to exist.
    setUpForm();
    // The editor can be registered or unregistered after the list opens, so the buttons follow the
    // registry.
    connect(&m_app.windows(), &WindowRegistry::registrationsChanged, this, &DocumentListFrm::updateCommands);
    connect(&m_app.windows(), &WindowRegistry::documentsChanged, this, &DocumentListFrm::documentsChanged);
    updateCommands();
}

DocumentListFrm::~DocumentListFrm() = default;

DataGrid *DocumentListFrm::grid() const
{
    return m_ui->cxTreeList1;
}

void DocumentListFrm::setUpForm()
{
    Ui::DocumentListFrm &ui = *m_ui;
    setWindowTitle(m_info.listTitle);
    const QString &n = m_info.noun;
    ui.btnAdd->setText(u"新增"_s + n);
    ui.btnEdit->setText(u"修改"_s + n);
    ui.btnView->setText(u"查看"_s + n);
    ui.btnDel->setText(u"删除"_s + n);
    ui.btnExec->setText(u"执行"_s + n);
    ui.btnPrint->setText(m_info.printCaption);

    // Transfers keep the dbrq, dcck, drck and dbr widgets; the other kinds keep rksj, ghs, ck, czr
    // and isth. The execution-state pair is kept for every kind.
    if (m_info.hasDestination()) {
        drop(ui.ck_rksj, ui.ck_ghs, ui.ck_ck, ui.ck_czr, ui.ck_isth);
        drop(ui.cmbRksj1, ui.cmbRksj2, ui.cmbGhs, ui.cmbCk, ui.cmbCzr);
        // The date members point at the kind's pair, so the date check in RzBitBtn1Click works the
        // same for all kinds.
        m_ckDate = ui.ck_dbrq;
        m_date1 = ui.EditDbrq1;
        m_date2 = ui.EditDbrq2;
        ui.ck_dbr->setText(m_info.operatorLabel);
    } else {
        drop(ui.ck_dbrq, ui.ck_dcck, ui.ck_drck, ui.ck_dbr);
        drop(ui.EditDbrq1, ui.EditDbrq2, ui.cmbDcck, ui.cmbDrck);
        drop(ui.EditDbr);
        m_ckDate = ui.ck_rksj;
        m_date1 = ui.cmbRksj1;
        m_date2 = ui.cmbRksj2;
        ui.ck_ghs->setText(m_info.partyLabel);
        ui.ck_czr->setText(m_info.operatorLabel);
    }
    m_ckDate->setText(m_info.dateLabel);
    ui.cmbZxzt->addItems({ExecutionState::Executed, ExecutionState::Pending});
    // Index -1 leaves the state combo empty, so ticking its box without a choice is caught by
    // chosen.
    ui.cmbZxzt->setCurrentIndex(-1);

    ui.cxTreeList1->setModel(m_model);
    if (m_info.hasReturns()) {
        // The rule gets a source row and casts the model to DataTableModel; that holds only while
        // the grid's model is the m_model set just above.
        ui.cxTreeList1->setRowColorRule([](const QAbstractItemModel &model, int sourceRow) {
            const auto &table = static_cast<const DataTableModel &>(model).table();
            return table.value(sourceRow, u"lx"_s).toString() == u"退货"_s ? QColor(Qt::red) : QColor();
        });
    }

    connect(ui.btnAdd, &QToolButton::clicked, this, &DocumentListFrm::btnAddClick);
    connect(ui.btnEdit, &QToolButton::clicked, this, &DocumentListFrm::btnEditClick);
    connect(ui.btnView, &QToolButton::clicked, this, &DocumentListFrm::btnViewClick);
    connect(ui.btnDel, &QToolButton::clicked, this, &DocumentListFrm::btnDelClick);
    connect(ui.btnExec, &QToolButton::clicked, this, &DocumentListFrm::btnExecClick);
    connect(ui.btnSearch, &QToolButton::clicked, this, &DocumentListFrm::btnSearchClick);
    connect(ui.btnPrint, &QToolButton::clicked, this, &DocumentListFrm::btnPrintClick);
    connect(ui.btnClose, &QToolButton::clicked, this, &DocumentListFrm::btnCloseClick);
    connect(ui.RzBitBtn1, &QPushButton::clicked, this, &DocumentListFrm::RzBitBtn1Click);
    connect(ui.RzBitBtn2, &QPushButton::clicked, this, &DocumentListFrm::ClearFilter);
    // A double click goes through btnViewClick, which also checks that btnView is enabled.
    connect(ui.cxTreeList1, &QAbstractItemView::doubleClicked, this, &DocumentListFrm::btnViewClick);
}

void DocumentListFrm::updateCommands()
{
    // Only add, edit and view depend on the editor being registered; delete, execute and print
    // stay enabled.
    const bool editor = m_app.windows().isRegistered(m_info.editor);
    m_ui->btnAdd->setEnabled(editor);
    m_ui->btnEdit->setEnabled(editor);
    m_ui->btnView->setEnabled(editor);
}

void DocumentListFrm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, such as a restore from minimized, and every show after the first leave
    // the rows as they are.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    // The order comes from the kind's listLoadsFirst. && stops at the first failure, so a failed
    // first step skips the second.
    const bool opened = m_info.listLoadsFirst ? loadDefault() && FillFilterLists()
                                              : FillFilterLists() && loadDefault();
    // A list that cannot be read does not open, as an editor that cannot read its document.
    if (!opened) {
        // Inside an MDI area the sub-window is closed, so no empty frame is left behind. The
        // zero-delay timer lets the show event finish before the close.
        QWidget *window = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
        QTimer::singleShot(0, window, &QWidget::close);
    }
}

bool DocumentListFrm::loadDefault()
{
    return LoadList(DocumentListFilter::defaultFor(m_kind));
}

QString DocumentListFrm::failedText() const
{
    return u"执行查询失败: "_s + windowTitle();
}

bool DocumentListFrm::LoadList(const DocumentListFilter &filter)
{
    DataGrid *grid = m_ui->cxTreeList1;
    try {
        // A list with a figure column values every document in its statement, which takes a while.
        std::optional<ProgressScope> progress;
        // The progress scope lives in the optional until the try block ends, and it also ends when
        // the load throws.
        if (!m_info.listValueField.isEmpty())
            progress.emplace(m_app.progress(), u"查询数据中，请稍候..."_s);
        DataTable table = DocumentList(m_app.db(), m_kind).load(filter);
        m_model->setTable(std::move(table));
        // m_filter changes only after a successful read, so a failed search leaves the previous
        // filter for later reloads.
        m_filter = filter;
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e, failedText());
        return false;
    }
    // Column 0 holds AutoID; it stays in the table for lookups but is hidden.
    grid->setColumnHidden(0, true);
    if (!m_info.listValueField.isEmpty()) {
        // The figure column shows two decimals and a footer sum over the rows.
        const int value = m_model->table().columnOf(m_info.listValueField);
        grid->setColumnFormat(value, u"#,##0.00"_s);
        grid->setFooter(value, DataGrid::Footer::Sum, u"#,##0.00"_s);
    }
    if (!m_info.listHiddenField.isEmpty())
        grid->setColumnHidden(m_model->table().columnOf(m_info.listHiddenField), true);
    return true;
}

void DocumentListFrm::ClearFilter()
{
    const Ui::DocumentListFrm &ui = *m_ui;
    // Null entries are the widgets deleted for this kind. Only the ticks are cleared; the combos
    // keep their choices.
    for (QCheckBox *box : {m_ckDate, ui.ck_ghs, ui.ck_ck, ui.ck_zxzt, ui.ck_czr, ui.ck_dcck, ui.ck_drck, ui.ck_dbr}) {
        if (box)
            box->setChecked(false);
    }
}

bool DocumentListFrm::FillFilterLists()
{
    const Ui::DocumentListFrm &ui = *m_ui;
    try {
        const Lookups lookups = m_app.lookups();
        const QStringList warehouses = lookups.GetWarehouseList();
        QList<QComboBox *> combos;
        if (m_info.hasParty()) {
            // partyNames is a member pointer on Lookups, chosen per kind in DocumentKindInfo.
            ui.cmbGhs->addItems((lookups.*m_info.partyNames)());
            combos << ui.cmbGhs;
        }
        // Only the warehouse combos the kind kept are filled.
        for (QComboBox *combo : {ui.cmbCk, ui.cmbDcck, ui.cmbDrck}) {
            if (combo) {
                combo->addItems(warehouses);
                combos << combo;
            }
        }
        if (ui.cmbCzr) {
            ui.cmbCzr->addItems(columnValues(m_app.db(), u"select utruename from userInfo order by AutoID"_s));
            combos << ui.cmbCzr;
        }
        // Every filled combo starts with no choice, as the state combo does.
        for (QComboBox *combo : std::as_const(combos))
            combo->setCurrentIndex(-1);
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e, failedText());
        return false;
    }
    return true;
}

int DocumentListFrm::focusedRow() const
{
    const QModelIndex current = m_ui->cxTreeList1->currentIndex();
    // The grid's view row may differ from the table row under sorting, so it is mapped back to the
    // model's table row.
    return current.isValid() ? m_ui->cxTreeList1->sourceRow(current.row()) : -1;
}

QVariant DocumentListFrm::focusedValue(const QString &field) const
{
    const int row = focusedRow();
    return row < 0 ? QVariant() : m_model->table().value(row, field);
}

void DocumentListFrm::documentsChanged(WindowKind list)
{
    // Announcements for other lists are skipped. So are those made while this window's own command
    // runs, since that command reloads afterwards.
    if (list != m_info.list || m_changing)
        return;
    reloadInPlace();
}

void DocumentListFrm::reloadInPlace()
{
    // Nothing has loaded yet, so there is no filter to repeat.
    if (!m_filter)
        return;
    DataGrid *grid = m_ui->cxTreeList1;
    // The column and AutoID are taken before the reload, because the reload replaces the table.
    const int column = grid->currentIndex().column();
    const QVariant focused = focusedValue(u"AutoID"_s);
    // A failed load has already been reported; with no focused document there is nothing to
    // restore.
    if (!LoadList(*m_filter) || focused.isNull())
        return;
    // The person stays at the document they were at, where it is still listed.
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        if (m_model->table().value(grid->sourceRow(row), u"AutoID"_s) == focused) {
            grid->setCurrentIndex(grid->model()->index(row, column));
            break;
        }
    }
}

void DocumentListFrm::btnAddClick()
{
    // The rollback sets m_changing back to false on every return path.
    const QScopedValueRollback changing(m_changing, true);
    const QDate today = QDate::currentDate();
    WindowRequest request;
    try {
        const DocumentNumbers numbers = m_app.documentNumbers();
        // newNumber is a DocumentNumbers member chosen per kind; for example, a purchase gets its
        // number for today. The editor receives these values as its new document: pending state,
        // today's date and the logged-in user.
        QVariantMap preset{{m_info.numberColumn, (numbers.*m_info.newNumber)(today)},
                           {u"zxzt"_s, ExecutionState::Pending},
                           {m_info.dateColumn, today},
                           {m_info.operatorColumn, m_app.LoginUserName()}};
        // Only kinds with settlement or rate columns get these presets: an open settlement and a
        // rate of 0.
        if (!m_info.settlementColumn.isEmpty())
            preset.insert(m_info.settlementColumn, SettlementState::Open);
        if (!m_info.rateColumn.isEmpty())
            preset.insert(m_info.rateColumn, 0);
        request = WindowRequest::add(preset, u"添加"_s + m_info.noun);
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    m_app.windows().exec(m_info.editor, request, this);
    // After the editor returns, the list reloads with the chosen filter, whether or not anything
    // was saved.
    reloadInPlace();
}

void DocumentListFrm::btnEditClick()
{
    const QScopedValueRollback changing(m_changing, true);
    const int row = focusedRow();
    if (row < 0)
        return;
    // Column 1 is the document number, the first field after AutoID.
    const QString number = m_model->table().value(row, 1).toString();
    // This check uses the list's copy of the state, which may be old; a save of a document
    // executed elsewhere is refused again by the store.
    if (focusedValue(u"zxzt"_s).toString() == ExecutionState::Executed) {
        m_app.messages().warn(m_info.editRefusal.arg(number));
        return;
    }
    WindowRequest request = WindowRequest::edit(focusedValue(u"AutoID"_s).toInt());
    request.caption = u"修改"_s + m_info.noun;
    m_app.windows().exec(m_info.editor, request, this);
    reloadInPlace();
}

void DocumentListFrm::btnViewClick()
{
    if (focusedRow() < 0 || !m_ui->btnView->isEnabled())
        return;
    WindowRequest request = WindowRequest::view(focusedValue(u"AutoID"_s).toInt());
    request.caption = u"查看"_s + m_info.noun;
    m_app.windows().exec(m_info.editor, request, this);
}

void DocumentListFrm::btnDelClick()
{
    const QScopedValueRollback changing(m_changing, true);
    const int row = focusedRow();
    if (row < 0)
        return;
    const QString number = m_model->table().value(row, 1).toString();
    // As in edit, this is the list's state; DocumentList::remove checks zxzt again in its delete
    // statement.
    if (focusedValue(u"zxzt"_s).toString() == ExecutionState::Executed) {
        m_app.messages().warn(u"此单号[%1]已执行,无法进行删除!"_s.arg(number));
        return;
    }
    if (!m_app.messages().ask(m_info.deleteQuestion.arg(number)))
        return;
    try {
        // A non-empty text means nothing was deleted. On success the other lists are told; this
        // one ignores that announcement because m_changing is set, and reloads at the end.
        const QString refusal = DocumentList(m_app.db(), m_kind).remove(focusedValue(u"AutoID"_s).toInt(), number);
        if (!refusal.isEmpty())
            m_app.messages().warn(refusal);
        else
            m_app.windows().announceDocumentsChanged(m_info.list);
    } catch (const VanishedRow &e) {
        // The list reloads below, without the document.
        showFailure(m_app.messages(), e);
    } catch (const DbError &e) {
        // Any other database error returns without reloading.
        m_app.messages().error(e.text());
        return;
    }
    reloadInPlace();
}

void DocumentListFrm::btnExecClick()
{
    const QScopedValueRollback changing(m_changing, true);
    // With no focused row, id 0 is passed on; the callback reloads the list after execution.
    const int id = focusedRow() < 0 ? 0 : focusedValue(u"AutoID"_s).toInt();
    ExecuteDocument(m_app).execute(m_kind, id, [this] { reloadInPlace(); });
}

void DocumentListFrm::btnSearchClick()
{
    m_ui->panelSearch->setVisible(!m_ui->panelSearch->isVisible());
}

void DocumentListFrm::btnPrintClick()
{
    if (focusedRow() < 0)
        return;
    // The header, the lines and the print settings are all read before the report opens; any read
    // error cancels printing.
    const int id = focusedValue(u"AutoID"_s).toInt();
    ReportData data;
    try {
        const DocumentList list(m_app.db(), m_kind);
        data.master = list.printHeader(id);
        data.detail = list.printLines(id);
        data.printSettings = OpenPrintSettings(m_app.db());
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    TReportFormF::run(m_app, this, m_info.noun, m_info.noun, std::move(data));
}

void DocumentListFrm::btnCloseClick()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void DocumentListFrm::RzBitBtn1Click()
{
    const Ui::DocumentListFrm &ui = *m_ui;
    Messages &messages = m_app.messages();
    DocumentListFilter filter;
    // A ticked date filter needs both ends; the first blank one is named.
    if (m_ckDate->isChecked()) {
        if (isBlank(m_date1)) {
            messages.warn(m_info.startDateMissing);
            return;
        }
        if (isBlank(m_date2)) {
            messages.warn(m_info.endDateMissing);
            return;
        }
        filter.from = m_date1->date();
        filter.to = m_date2->date();
    }
    // The kind's filters in the order of the panel; the first one ticked without a
    // choice is named.
    try {
        const Lookups lookups = m_app.lookups();
        if (ui.ck_ghs) {
            if (!chosen(messages, ui.ck_ghs, ui.cmbGhs, m_info.partyMissing))
                return;
            if (ui.ck_ghs->isChecked())
                filter.partyId = (lookups.*m_info.partyId)(ui.cmbGhs->currentText());
        }
        if (ui.ck_ck) {
            if (!chosen(messages, ui.ck_ck, ui.cmbCk, u"请选择仓库!"_s))
                return;
            if (ui.ck_ck->isChecked())
                filter.warehouseId = lookups.GetWarehouseID(ui.cmbCk->currentText());
        }
        if (!chosen(messages, ui.ck_zxzt, ui.cmbZxzt, u"请选择执行状态!"_s))
            return;
        if (ui.ck_zxzt->isChecked())
            filter.state = ui.cmbZxzt->currentText();
        if (ui.ck_dcck) {
            // || stops at the first missing warehouse, so only the source is named when both are
            // missing.
            if (!chosen(messages, ui.ck_dcck, ui.cmbDcck, u"请选择调出仓库!"_s)
                || !chosen(messages, ui.ck_drck, ui.cmbDrck, u"请选择调入仓库!"_s))
                return;
            if (ui.ck_dcck->isChecked())
                filter.sourceWarehouseId = lookups.GetWarehouseID(ui.cmbDcck->currentText());
            if (ui.ck_drck->isChecked())
                filter.destinationWarehouseId = lookups.GetWarehouseID(ui.cmbDrck->currentText());
        }
        if (ui.ck_czr) {
            if (!chosen(messages, ui.ck_czr, ui.cmbCzr, m_info.operatorMissing))
                return;
            if (ui.ck_czr->isChecked())
                filter.operatorName = ui.cmbCzr->currentText();
        }
        // The transfer operator is typed free text, and it goes into the same operatorName field
        // as the combo choice of the other kinds.
        if (ui.ck_dbr && ui.ck_dbr->isChecked())
            filter.operatorName = ui.EditDbr->text();
        // returnsOnly is set for every kind that has the box, ticked or not.
        if (ui.ck_isth)
            filter.returnsOnly = ui.ck_isth->isChecked();
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e, failedText());
        return;
    }
    // A failed load is reported inside LoadList; the grid then keeps the old rows and m_filter
    // keeps the old filter.
    LoadList(filter);
}
