/*
 * Builds the purchase (rkd_m) editor on top of DocumentEditor. It declares the profile and
 * hardware grid columns and wires the warehouse and supplier choosers and the freight edit. It
 * copies the header that PurchaseStore reads into the widgets, and it supplies the line, weight
 * and total arithmetic that the base calls back into. The constructor presets and reads m_header
 * before filling any widget, and calls startEditing only after every widget holds its value.
 * Saving checks the figures, the warehouse, the supplier and the lines in that order, then hands
 * an edited copy of the header to saveDocument.
 */
#include "RkdEditFrm.h"
#include "ui_RkdEditFrm.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DisplayFormat.h"
#include "DocumentEditing.h"
#include "DocumentLinesModel.h"
#include "GridEnterKey.h"
#include "LineMath.h"
#include "Lookups.h"
#include "Messages.h"
#include "TextLimits.h"

using namespace Qt::StringLiterals;

namespace {

// The profile grid's own columns follow the base profile columns, with the series column
// read-only; editing the columns marked recalculating (length, quantity, price) triggers
// computeLine.
QList<LineColumn> profileColumns()
{
    return DocumentEditor::profileLineColumns(DocumentEditor::SeriesColumn::ReadOnly, {
            LineColumn::number(u"xccd"_s, u"型材长度"_s, &DocumentLine::length, true).recalculating(),
            LineColumn::number(u"rksl"_s, u"入库数量"_s, &DocumentLine::quantity, true)
                .recalculating()
                .shown(u"0.####"_s)
                .sum(),
            LineColumn::id(u"cpid"_s, &DocumentLine::cpId),
            LineColumn::number(u"llmz"_s, u"理论米重"_s, &DocumentLine::meterWeight),
            LineColumn::number(u"zl"_s, u"重量"_s, &DocumentLine::theoreticalWeight).shown(u"0.####"_s).sum(u"#,##0.####"_s),
            // Spread from the actual total weight: a typed value would be replaced at once.
            LineColumn::number(u"sjzl"_s, u"实际重量"_s, &DocumentLine::actualWeight).shown(u"0.####"_s).sum(),
            LineColumn::number(u"dj"_s, u"单价"_s, &DocumentLine::price, true).recalculating().shown(u"0.00"_s),
            LineColumn::number(u"je"_s, u"金额"_s, &DocumentLine::amount).shown(u"0.00"_s).sum(u"#,##0.00"_s),
            LineColumn::text(u"bz"_s, u"备注"_s, &DocumentLine::remark, true)});
}

// The hardware grid puts its unit column after the colour; quantity and price recalculate the line
// amount.
QList<LineColumn> hardwareColumns()
{
    return DocumentEditor::hardwareLineColumns(DocumentEditor::UnitColumn::AfterColour, {
            LineColumn::number(u"sl"_s, u"数量"_s, &DocumentLine::quantity, true).recalculating().sum(),
            LineColumn::number(u"dj"_s, u"单价"_s, &DocumentLine::price, true).recalculating(),
            LineColumn::number(u"zj"_s, u"总金额"_s, &DocumentLine::amount).shown(u"0.00"_s).sum(u"0.00"_s)});
}

} // namespace

TRkdEditF::TRkdEditF(AppContext &app, const WindowRequest &request, QWidget *owner)
    : DocumentEditor(app, DocumentKind::Purchase, request,
                     {u"入库编号"_s, u"入库"_s, u"型材产品选择-入库"_s, u"五金产品选择-入库"_s, {}, {}},
                     profileColumns(), hardwareColumns(), owner)
    , m_ui(std::make_unique<Ui::TRkdEditF>())
{
    Ui::TRkdEditF &ui = *m_ui;
    ui.setupUi(this);
    ui.EditCzr->setMaxLength(TextLimits::forColumn(u"rkd_m", u"czr"));
    m_hardwareDoubleClickAddsProfiles = true;
    setUpForm(formOf(ui), 15);
    // Each grid gets its own Enter handler; kind is captured by value, so each lambda keeps the
    // grid it was installed on.
    for (const ProductKind kind : {ProductKind::Profile, ProductKind::Hardware}) {
        GridEnterKey::install(grid(kind),
                              [this, kind](const QModelIndex &current) { return enterMovesOn(kind, current); });
    }
    chooseWith(ui.btnCk, app.choosers().warehouse, u"仓库选择-入库单"_s, [this](int id) { SetWarehouse(id); });
    chooseWith(ui.btnGys, app.choosers().supplier, u"供应商选择"_s, [this](int id) { SetSupplier(id); });
    connect(ui.edtEditYf, &QLineEdit::editingFinished, this, &TRkdEditF::ShowTotal);

    // m_header must be preset and read before the widgets below copy from it.
    presetHeader(m_header, &PurchaseHeader::rkbh, &PurchaseHeader::rksj, &PurchaseHeader::czr);
    readDocument<PurchaseStore>(m_header);
    ui.EditRkbh->setText(m_header.rkbh);
    ui.EditCzr->setText(m_header.czr);
    ui.EditZxzt->setText(m_header.zxzt);
    ui.EditRksj->setDate(m_header.rksj.date());
    ui.EditCk->setText(m_header.ckmc);
    ui.EditGys->setText(m_header.gysmc);
    ui.edtEditYf->setText(DisplayFormat::text(m_header.yf));
    {
        // The blocker keeps the edit's change signals from firing while the loaded weight is
        // filled in.
        const QSignalBlocker block(ui.edtZZL);
        ui.edtZZL->setText(DisplayFormat::text(m_header.zzl));
    }
    ui.RzDBCheckBox1->setChecked(m_header.isth);
    // Comes last so that editing starts from widgets that already hold the loaded values.
    startEditing();
}

TRkdEditF::~TRkdEditF() = default;

void TRkdEditF::SetWarehouse(int id)
{
    m_header.ckId = id;
    // The id is stored first; the name only fills the display edit that save checks for emptiness.
    showName(m_ui->EditCk, [id](const Lookups &l) { return l.GetWarehouseName(id); });
}

void TRkdEditF::SetSupplier(int id)
{
    m_header.gysId = id;
    showName(m_ui->EditGys, [id](const Lookups &l) { return l.GetSupplierName(id); });
}

void TRkdEditF::computeLine(ProductKind kind, int row)
{
    // A profile line is computed against the whole profile list and the actual total weight,
    // because its actual weight is a share of that total; a hardware line depends only on itself.
    if (kind == ProductKind::Profile)
        LineMath::calcProfileLine(m_lines.profiles, row, actualTotal());
    else
        LineMath::calcHardwareLine(m_lines.hardware[row]);
}

void TRkdEditF::spreadWeight(double actualTotal)
{
    // The theoretical weights are summed afresh on each call, so a line change is reflected in the
    // next spread.
    LineMath::distributeActualWeight(m_lines.profiles, LineMath::sumTheoryWeight(m_lines.profiles), 0, actualTotal);
}

double TRkdEditF::documentTotal() const
{
    // The freight text is parsed through actualTotalOf before it joins the lines in the editor's
    // total.
    return LineMath::purchaseEditorTotal(m_lines, LineMath::actualTotalOf(m_ui->edtEditYf->text()));
}

QVariantList TRkdEditF::savedState() const
{
    const Ui::TRkdEditF &ui = *m_ui;
    // Holds ids rather than the shown names, the freight and weight texts passed through
    // numberState, and the lines' own state.
    return {m_header.ckId,
            m_header.gysId,
            ui.EditCzr->text(),
            ui.EditRksj->date(),
            ui.RzDBCheckBox1->isChecked(),
            DocumentEditing::numberState(ui.edtEditYf->text()),
            DocumentEditing::numberState(ui.edtZZL->text()),
            m_lines.savedState(true)};
}

void TRkdEditF::btnSaveClick()
{
    if (!editingFinished())
        return;
    Ui::TRkdEditF &ui = *m_ui;
    // Gives freight and total weight as a pair, or nothing, in which case save stops here.
    const std::optional<std::pair<double, double>> figures = freightAndWeight(ui.edtEditYf);
    if (!figures)
        return;
    // Checks the shown names, which SetWarehouse and SetSupplier fill, rather than the ids.
    if (ui.EditCk->text().isEmpty()) {
        m_app.messages().warn(u"请选择仓库!"_s);
        return;
    }
    if (ui.EditGys->text().isEmpty()) {
        m_app.messages().warn(u"请选择供应商!"_s);
        return;
    }
    if (!linesReady())
        return;

    // The edits go into a copy, and saveDocument receives both m_header and that copy.
    PurchaseHeader header = m_header;
    header.czr = ui.EditCzr->text();
    // keptTime builds the stored time from the header's previous rksj and the picked date.
    header.rksj = keptTime(m_header.rksj, ui.EditRksj->date());
    header.isth = ui.RzDBCheckBox1->isChecked();
    header.yf = figures->first;
    header.zzl = figures->second;
    saveDocument<PurchaseStore>(m_header, std::move(header), &PurchaseHeader::rkbh);
}
