/*
 * Implements the transfer editor on top of DocumentEditor. The constructor builds the profile and
 * hardware columns, wires the two warehouse choosers, reads the header and then hands over to
 * startEditing. The source warehouse drives most of the rest. Choosing it refills m_codes, which
 * both code columns offer, and its id and name feed the price, stock and valuation calls on
 * TransferStore. The base class calls back through mayAdd, completeLine, computeLine and codeItems
 * as lines are added and edited. btnSaveClick checks the header and the lines before handing both
 * headers to saveDocument.
 */
#include "DbdEditFrm.h"
#include "ui_DbdEditFrm.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DisplayFormat.h"
#include "DocumentLinesModel.h"
#include "Lookups.h"
#include "Messages.h"
#include "StockServices.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Empty until the line's stock has been looked up.
LineColumn stockColumn(const QString &name, const QString &caption)
{
    // The column reads the optional stock figure a line carries; completeLine and AddStockHardware
    // fill it for hardware lines.
    return LineColumn::computed(name, caption, [](const DocumentLine &l) { return l.stock ? QVariant(*l.stock) : QVariant(); }, true);
}

// The quantity column is named sl and marked recalculating, so an edit of it reaches computeLine
// through the base class's lineEdited; bar length, quantity and remark take input, and the series
// is read-only.
QList<LineColumn> profileColumns()
{
    // A changed bar length is taken in when the quantity is edited next.
    return DocumentEditor::profileLineColumns(DocumentEditor::SeriesColumn::ReadOnly, {
            LineColumn::number(u"xccd"_s, u"型材长度"_s, &DocumentLine::length, true),
            LineColumn::id(u"cpid"_s, &DocumentLine::cpId),
            LineColumn::number(u"sl"_s, u"数量"_s, &DocumentLine::quantity, true).recalculating(),
            LineColumn::number(u"llmz"_s, u"理论米重"_s, &DocumentLine::meterWeight),
            LineColumn::number(u"zl"_s, u"理论重量"_s, &DocumentLine::theoreticalWeight).shown(u"0.####"_s).sum(u"0.####"_s),
            LineColumn::number(u"dj"_s, u"单价"_s, &DocumentLine::price),
            LineColumn::number(u"je"_s, u"金额"_s, &DocumentLine::amount).shown(u"#,##0.00"_s).sum(u"#,##0.00"_s),
            stockColumn(u"kczl"_s, u"库存重量"_s).sum(u"0.####"_s),
            LineColumn::text(u"bz"_s, u"备注"_s, &DocumentLine::remark, true)});
}

QList<LineColumn> hardwareColumns()
{
    // The price is shown with two decimals and never stored: its editor takes two.
    LineColumn price = LineColumn::number(u"dj"_s, u"单价"_s, &DocumentLine::price, true).shown(u"0.00"_s);
    price.decimals = 2;
    // Hardware puts the unit after the colour; quantity is its only recalculating column, and its
    // price takes input, unlike the profile price.
    return DocumentEditor::hardwareLineColumns(DocumentEditor::UnitColumn::AfterColour, {
            LineColumn::number(u"sl"_s, u"数量"_s, &DocumentLine::quantity, true)
            .recalculating()
            .shown(u"0.00"_s)
            .sum(u"0.00"_s),
            price,
            LineColumn::number(u"je"_s, u"金额"_s, &DocumentLine::amount).shown(u"#,##0.00"_s).sum(u"#,##0.00"_s),
            stockColumn(u"KCSL"_s, u"库存数量"_s).shown(u"0.####"_s)});
}

} // namespace

TDbdEditF::TDbdEditF(AppContext &app, const WindowRequest &request, QWidget *owner)
    : DocumentEditor(app, DocumentKind::Transfer, request,
                     {u"调拨编号"_s, u"入库"_s, u"型材产品选择-调拨"_s, u"五金产品选择-调拨"_s,
                      u"调拨查询-型材选择"_s, u"调拨查询-五金选择"_s},
                     profileColumns(), hardwareColumns(), owner)
    , m_ui(std::make_unique<Ui::TDbdEditF>())
{
    Ui::TDbdEditF &ui = *m_ui;
    ui.setupUi(this);
    // The transfer's code list shows ten codes at a time, the other editors' fifteen.
    setUpForm(formOf(ui), 10);
    // Both choosers write through setWarehouse; only the source choice (true) also refills the
    // offered codes.
    chooseWith(ui.btnCk, app.choosers().warehouse, u"仓库选择-调拨单-调出仓库"_s, [this](int id) { setWarehouse(true, id); });
    chooseWith(ui.RzToolButton5, app.choosers().warehouse, u"仓库选择-调拨单-调入仓库"_s,
               [this](int id) { setWarehouse(false, id); });
    // The separator button closes the stock panel; profileFocusChanged shows it again.
    connect(ui.RzSeparator1, &QToolButton::clicked, ui.PanelShow, &QWidget::hide);
    connect(ui.cxTreeList1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TDbdEditF::profileFocusChanged);

    presetHeader(m_header, &TransferHeader::dbdh, &TransferHeader::dbrq, &TransferHeader::dbr);
    readDocument<TransferStore>(m_header);
    // The fields are filled only after reading, so they show the stored header whenever one was
    // read.
    ui.EditRkbh->setText(m_header.dbdh);
    ui.EditDbr->setText(m_header.dbr);
    ui.EditDbrq->setDate(m_header.dbrq.date());
    ui.EditdcCk->setText(m_header.dcckmc);
    ui.EditDrck->setText(m_header.drckmc);
    ui.EditZxzt->setText(m_header.zxzt);
    // startEditing must come last: it snapshots savedState, which reads these fields, so filling
    // them afterwards would count as an unsaved change.
    startEditing();
}

TDbdEditF::~TDbdEditF() = default;

bool TDbdEditF::sourceChosen() const
{
    // Judged by the name shown, not by dcckId; blank or whitespace-only text counts as not chosen.
    return !m_ui->EditdcCk->text().trimmed().isEmpty();
}

QStringList TDbdEditF::codeItems(ProductKind) const
{
    // Both grids get the same list, whatever the kind.
    return m_codes;
}

void TDbdEditF::FillCodeLists()
{
    // Cleared first, so a failed query leaves no codes of an earlier warehouse on offer.
    m_codes.clear();
    try {
        m_codes = TransferStore(m_app.db()).stockedCodes(m_header.dcckId);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TDbdEditF::setWarehouse(bool source, int id)
{
    (source ? m_header.dcckId : m_header.drckId) = id;
    showName(source ? m_ui->EditdcCk : m_ui->EditDrck, [id](const Lookups &l) { return l.GetWarehouseName(id); });
    // Lines already entered keep their figures until their quantity is edited again.
    if (source)
        FillCodeLists();
}

bool TDbdEditF::mayAdd(ProductKind kind, Origin origin)
{
    // Only hardware is added before the source warehouse is chosen, from its product
    // chooser or by its code.
    if ((kind == ProductKind::Hardware && origin != Origin::Stock) || sourceChosen())
        return true;
    // A code typed in the grid and a chooser or stock button get differently worded warnings.
    m_app.messages().warn(origin == Origin::Code ? u"没有选择调出仓库!"_s : u"请先选择调出仓库!"_s);
    return false;
}

void TDbdEditF::completeLine(ProductKind kind, DocumentLine &line, Origin origin)
{
    // Only a hardware line picked in the product chooser is completed here; stock rows are
    // completed by AddStockHardware, and typed codes and profiles get their figures from
    // computeLine when the quantity is edited.
    if (kind != ProductKind::Hardware || origin != Origin::Chooser)
        return;
    const TransferStore store(m_app.db());
    // The price is looked up by the source warehouse id, the stock by its shown name.
    store.priceHardware(line, m_header.dcckId);
    line.stock = store.hardwareStock(line.cpId, m_ui->EditdcCk->text());
}

void TDbdEditF::AddStockProfile(int kcInfoId)
{
    DocumentLine line;
    try {
        // An id with no stock row adds nothing and shows nothing.
        const std::optional<TransferStockRow> row = TransferStore(m_app.db()).stockRow(kcInfoId);
        if (!row)
            return;
        line = DocumentLine::newProfile(row->product, row->maker, row->series);
        // The profile line takes its bar length from the stock row.
        line.length = row->xccd;
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    // Added only after the try, so a database error leaves the lines untouched.
    addLine(ProductKind::Profile, std::move(line));
}

void TDbdEditF::AddStockHardware(int kcInfoId)
{
    DocumentLine line;
    try {
        const TransferStore store(m_app.db());
        const std::optional<TransferStockRow> row = store.stockRow(kcInfoId);
        if (!row)
            return;
        line = DocumentLine::newHardware(row->product, row->maker, row->series);
        store.priceHardware(line, m_header.dcckId);
        line.stock = store.hardwareStock(line.cpId, m_ui->EditdcCk->text());
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    addLine(ProductKind::Hardware, std::move(line));
}

void TDbdEditF::computeLine(ProductKind kind, int row)
{
    try {
        const TransferStore store(m_app.db());
        // The edited line is priced first, then valueLines revalues every line at the source
        // warehouse.
        if (kind == ProductKind::Profile)
            store.priceProfile(m_lines.profiles[row], m_header.dcckId, m_ui->EditdcCk->text());
        else
            store.priceHardware(m_lines.hardware[row], m_header.dcckId);
        // A line's value depends on what the lines before it take from the same row.
        store.valueLines(m_lines, m_header.dcckId);
    } catch (const DbError &e) {
        // The error is reported, but the other grid is still refreshed below.
        m_app.messages().error(e.text());
    }
    // valueLines may change lines of both kinds; the base calcLine refreshes the edited kind's
    // model, so only the other one is refreshed here.
    model(kind == ProductKind::Profile ? ProductKind::Hardware : ProductKind::Profile)->rowsChanged();
}

QString TDbdEditF::stockFigure(int row, const QString &pattern) const
{
    // The entry line has no product, so there is nothing to show for it.
    if (row < 0 || row >= m_lines.profiles.size() || m_lines.profiles[row].cpId <= 0)
        return {};
    const DocumentLine &line = m_lines.profiles[row];
    try {
        // -1 reads as one piece short; a row sold below nothing keeps its own figure.
        return DisplayFormat::number(
            m_app.stock().stockQuantity(m_ui->EditdcCk->text(), line.cpId, line.length).value_or(0), pattern);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return {};
    }
}

void TDbdEditF::profileFocusChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (!current.isValid())
        return;
    // Grid rows are mapped to line rows through sourceRow before indexing m_lines.
    const int row = m_ui->cxTreeList1->sourceRow(current.row());
    // Entering another column, or the first current cell, decides whether the panel shows: only sl
    // shows it, with four decimals. Example: moving from 单价 into 数量 shows that row's stock; moving
    // on into 备注 hides the panel.
    if (!previous.isValid() || current.column() != previous.column()) {
        if (model(ProductKind::Profile)->columnAt(current.column()).name != u"sl"_s) {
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
    // Entry lines are the blank rows the base class keeps for typing codes; both models are
    // reloaded because their rows change.
    m_lines.profiles.removeIf([](const DocumentLine &line) { return line.isEntry(); });
    m_lines.hardware.removeIf([](const DocumentLine &line) { return line.isEntry(); });
    model(ProductKind::Profile)->reload();
    model(ProductKind::Hardware)->reload();
}

QVariantList TDbdEditF::savedState() const
{
    // A transfer stores no prices: they are shown from the stock.
    return {m_header.dcckId, m_header.drckId, m_ui->EditDbr->text(), m_ui->EditDbrq->date(), m_lines.savedState(false)};
}

void TDbdEditF::btnSaveClick()
{
    // Commits any open cell editor first and stops if a typed number was refused.
    if (!editingFinished())
        return;
    // The warehouses are checked by their shown names, as in sourceChosen.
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
    // Entry lines do not count, so a document with only blank rows is refused.
    if (!hasLines(m_lines.profiles) && !hasLines(m_lines.hardware)) {
        m_app.messages().warn(u"请添加调拨物资明细!"_s);
        return;
    }
    // Blank rows are dropped before the checks, so only real lines remain when linesReady checks
    // them and when they are written.
    DropEmptyLines();
    if (!linesReady())
        return;

    // m_header is not changed here; saveDocument gets both the current and the new header.
    TransferHeader header = m_header;
    header.dbr = m_ui->EditDbr->text();
    // keptTime keeps the stored time of day when the date is unchanged and uses midnight
    // otherwise: a stored 14:30 on the same date stays 14:30, and a different date gives 00:00.
    header.dbrq = keptTime(m_header.dbrq, m_ui->EditDbrq->date());
    saveDocument<TransferStore>(m_header, std::move(header), &TransferHeader::dbdh);
}
