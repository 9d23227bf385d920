/*
 * Sales document editor built on DocumentEditor: the constructor hands the base its chooser titles
 * and the profile and hardware column sets, fills the header widgets from the read document, then
 * calls startEditing. The overridden hooks (mayAdd, completeLine, computeLine, spreadWeight,
 * documentTotal, profileRefusal, savedState, btnSaveClick) are where sales rules enter the shared
 * editing flow. Stock is read for the warehouse whose name is in EditCk, prices for the customer
 * resolved by customerId. m_chosenCustomerId and m_chosenCustomerName tie a chosen customer's id
 * to the text in the customer box until that text changes.
 */
#include "XsdEditFrm.h"
#include "ui_XsdEditFrm.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DisplayFormat.h"
#include "DocumentEditing.h"
#include "DocumentLinesModel.h"
#include "GridEnterKey.h"
#include "LineMath.h"
#include "Lookups.h"
#include "Messages.h"
#include "StockServices.h"
#include "TextLimits.h"

using namespace Qt::StringLiterals;

namespace {

QList<LineColumn> profileColumns()
{
    // The hidden stock column stays empty while stockQuantity is unset, so a line not looked up
    // yet shows nothing rather than 0.
    LineColumn stock = LineColumn::computed(u"kcsl"_s, u"库存数量"_s, [](const DocumentLine &l) {
        return l.stockQuantity ? QVariant(*l.stockQuantity) : QVariant();
    });
    // The sold length counts too: the weight and amount saved must follow it.
    return DocumentEditor::profileLineColumns(DocumentEditor::SeriesColumn::Editable, {
            LineColumn::number(u"xccd"_s, u"型材长度"_s, &DocumentLine::length, true).recalculating(),
            LineColumn::id(u"cpid"_s, &DocumentLine::cpId),
            LineColumn::number(u"xscd"_s, u"销售长度"_s, &DocumentLine::soldLength, true).recalculating(),
            LineColumn::number(u"rksl"_s, u"数量"_s, &DocumentLine::quantity, true)
                .recalculating()
                .shown(u"0.####"_s)
                .sum(),
            LineColumn::number(u"llmz"_s, u"理论米重"_s, &DocumentLine::meterWeight),
            LineColumn::number(u"zl"_s, u"理论重量"_s, &DocumentLine::theoreticalWeight).shown(u"0.####"_s).sum(u"0.00"_s),
            // Spread from the actual total weight: a typed value would be replaced at once.
            LineColumn::number(u"SJZL"_s, u"实际重量"_s, &DocumentLine::actualWeight)
                .shown(u"0.####"_s)
                .sum(u"0.00"_s),
            LineColumn::number(u"bzshl"_s, u"包装损耗率"_s, &DocumentLine::lossRate, true).recalculating(),
            LineColumn::number(u"dj"_s, u"单价"_s, &DocumentLine::price, true).recalculating().shown(u"#,##0.00##"_s),
            LineColumn::number(u"je"_s, u"金额"_s, &DocumentLine::amount).shown(u"#,##0.00"_s).sum(u"0.00"_s),
            LineColumn::text(u"bz"_s, u"备注"_s, &DocumentLine::remark, true),
            stock.hide()});
}

// Quantity and price are editable; the total amount is not.
QList<LineColumn> hardwareColumns()
{
    return DocumentEditor::hardwareLineColumns(DocumentEditor::UnitColumn::BeforeFigures, {
            LineColumn::number(u"sl"_s, u"数量"_s, &DocumentLine::quantity, true).recalculating().sum(),
            LineColumn::number(u"dj"_s, u"单价"_s, &DocumentLine::price, true).recalculating().shown(u"0.00##"_s),
            LineColumn::number(u"zj"_s, u"总金额"_s, &DocumentLine::amount).shown(u"0.00"_s).sum(u"0.00"_s)});
}

void selectText(QComboBox *combo, const QString &text)
{
    // findText gives -1 for text not in the list, so an unknown or empty value leaves the box with
    // no selection.
    combo->setCurrentIndex(combo->findText(text));
}

} // namespace

TXsdEditF::TXsdEditF(AppContext &app, const WindowRequest &request, QWidget *owner)
    : DocumentEditor(app, DocumentKind::Sales, request,
                     {u"订单编号"_s, u"出库"_s, u"型材产品选择-销售"_s, u"五金产品选择-销售"_s,
                      u"库存综合查询-型材选择"_s, u"库存综合查询-五金选择"_s},
                     profileColumns(), hardwareColumns(), owner)
    , m_ui(std::make_unique<Ui::TXsdEditF>())
{
    Ui::TXsdEditF &ui = *m_ui;
    ui.setupUi(this);
    ui.cmbYwy->lineEdit()->setMaxLength(TextLimits::forColumn(u"xsd_m", u"ywy"));
    m_hardwareDoubleClickAddsProfiles = true;
    // setUpHeader runs first: it blanks the two combo boxes and fills the staff and customer lists
    // before the document's values are put into them.
    setUpHeader();

    presetHeader(m_header, &SalesHeader::xsbh, &SalesHeader::xsrq, &SalesHeader::fhr);
    // The presets go into the header before the stored document is read into the same header.
    readDocument<SalesStore>(m_header);
    // A stored customer with a name becomes the chosen one, so customerId returns its id without a
    // name lookup while the box still shows that name.
    if (m_header.khId > 0 && !m_header.khmc.isEmpty()) {
        m_chosenCustomerId = m_header.khId;
        m_chosenCustomerName = m_header.khmc;
    }
    ui.EditRkbh->setText(m_header.xsbh);
    ui.EditRksj->setDate(m_header.xsrq.date());
    ui.EditCk->setText(m_header.ckmc);
    ui.EditKh->setCurrentText(m_header.khmc);
    ui.EditCzr->setText(m_header.fhr);
    ui.cmbYwy->setCurrentText(m_header.ywy);
    selectText(ui.cmbThfs, m_header.thfs);
    selectText(ui.RzDBComboBox1, m_header.sfxyjg);
    ui.EditYf->setText(DisplayFormat::text(m_header.yf));
    {
        // The blocker keeps the edtZZL signals quiet while its text is set from the document.
        const QSignalBlocker block(ui.edtZZL);
        ui.edtZZL->setText(DisplayFormat::text(m_header.zzl));
    }
    ui.RzDBCheckBox1->setChecked(m_header.isth);
    ui.EditZxzt->setText(m_header.zxzt);
    // Called last, once every widget holds the document's values.
    startEditing();
}

TXsdEditF::~TXsdEditF() = default;

void TXsdEditF::setUpHeader()
{
    Ui::TXsdEditF &ui = *m_ui;
    // The customer is typed or picked from the list, never completed for the user.
    ui.EditKh->setCompleter(nullptr);
    // No selection until the constructor selects the document's value.
    ui.cmbThfs->setCurrentIndex(-1);
    ui.RzDBComboBox1->setCurrentIndex(-1);
    // Hidden before a line is deleted: the stock shown may be the deleted line's.
    connect(ui.btnDel, &QToolButton::clicked, ui.PanelShow, &QWidget::hide);
    connect(ui.RzToolButton2, &QToolButton::clicked, ui.PanelShow2, &QWidget::hide);
    setUpForm(formOf(ui), 15);

    // Enter in the profile grid goes through profileEnter; in the hardware grid through the base's
    // enterMovesOn.
    GridEnterKey::install(ui.cxTreeList1, [this](const QModelIndex &current) { return profileEnter(current); });
    GridEnterKey::install(ui.cxTreeList2, [this](const QModelIndex &current) {
        return enterMovesOn(ProductKind::Hardware, current);
    });
    // A line the warehouse has no stock for is drawn red; one not looked up yet is not.
    ui.cxTreeList1->setRowColorRule([this](const QAbstractItemModel &, int row) {
        // The rule's row indexes m_lines.profiles directly. For example a looked-up stock of 0 or
        // -2 draws the row red, an unset stock or a row without a product does not.
        const DocumentLine &line = m_lines.profiles.at(row);
        return line.cpId > 0 && line.stockQuantity && *line.stockQuantity <= 0 ? QColor(Qt::red) : QColor();
    });
    const Choosers &choosers = m_app.choosers();
    // The choosers hand back an id, which SetWarehouse and SetCustomer store and show by name.
    chooseWith(ui.btnCk, choosers.warehouse, u"仓库选择-销售单"_s, [this](int id) { SetWarehouse(id); });
    chooseWith(ui.btnGys, choosers.customer, u"客户选择-销售单"_s, [this](int id) { SetCustomer(id); });
    connect(ui.RzSeparator1, &QToolButton::clicked, ui.PanelShow, &QWidget::hide);
    connect(ui.RzSeparator2, &QToolButton::clicked, ui.PanelShow2, &QWidget::hide);
    // The stock panels above the grids keep their place while hidden: one showing up
    // must not move the rows under the mouse.
    for (QWidget *panel : {ui.PanelShow, ui.PanelShow2}) {
        QSizePolicy policy = panel->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        panel->setSizePolicy(policy);
    }
    // Finishing an edit of EditYf redraws the total, which documentTotal reads from that field.
    connect(ui.EditYf, &QLineEdit::editingFinished, this, &TXsdEditF::ShowTotal);
    connect(ui.cxTreeList1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TXsdEditF::profileFocusChanged);
    connect(ui.cxTreeList2->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TXsdEditF::hardwareFocusChanged);
    // A failed read of the lists goes to unreadable instead of leaving the constructor as an
    // exception.
    try {
        // The pick lists are read once per opening.
        const Lookups lookups = m_app.lookups();
        ui.cmbYwy->addItems(lookups.GetStaffList());
        ui.EditKh->addItems(lookups.GetCustomerList());
    } catch (const DbError &e) {
        unreadable(e);
    }
}

bool TXsdEditF::HasWarehouse() const
{
    // Judged by the shown name, not m_header.ckId; the stock lookups use the same name.
    return !m_ui->EditCk->text().isEmpty();
}

int TXsdEditF::customerId() const
{
    // For example chosen id 7 with name "A Co" and the box showing " A Co " gives 7; after the
    // text is changed to "B" the name is looked up, and a blank box gives -1. The lookup may throw
    // DbError.
    const QString name = m_ui->EditKh->currentText().trimmed();
    if (m_chosenCustomerId > 0 && name == m_chosenCustomerName.trimmed())
        return m_chosenCustomerId;
    if (name.isEmpty())
        return -1;
    return m_app.lookups().GetCustomerID(name);
}

double TXsdEditF::GetDefaultPrice(int productId) const
{
    // customerId may be -1 here when no customer is entered yet.
    return SalesStore(m_app.db()).defaultPrice(customerId(), productId);
}

double TXsdEditF::stockQuantity(int productId, std::optional<double> length) const
{
    return m_app.stock().GetStockQuantity(m_ui->EditCk->text(), productId, length);
}

QString TXsdEditF::shownStock(int productId, std::optional<double> length) const
{
    // -1 reads as one piece short; a row sold below nothing keeps its own figure.
    return DisplayFormat::number(m_app.stock().stockQuantity(m_ui->EditCk->text(), productId, length).value_or(0),
                                 u"0.0000"_s);
}

bool TXsdEditF::mayAdd(ProductKind kind, Origin origin)
{
    // A typed profile code is looked up in the quick-add series.
    if (origin == Origin::Code) {
        // A typed code needs no warehouse: hardware is always allowed, a profile only once the
        // quick-add series box has text.
        if (kind == ProductKind::Hardware || !m_ui->cmbXL->currentText().isEmpty())
            return true;
        m_app.messages().warn(u"请先选择好快速添加选项!"_s);
        return false;
    }
    if (HasWarehouse())
        return true;
    m_app.messages().warn(u"请先选择仓库!"_s);
    return false;
}

void TXsdEditF::completeLine(ProductKind kind, DocumentLine &line, Origin origin)
{
    // A line typed by its code starts without the customer's price.
    if (kind == ProductKind::Hardware) {
        // Only chooser lines get the customer's price; hardware lines get no stock lookup here.
        if (origin == Origin::Chooser)
            line.price = GetDefaultPrice(line.cpId);
        return;
    }
    // The sold length starts at the full bar length, which profileRefusal's limit soldLength <=
    // length accepts.
    line.soldLength = line.length;
    if (origin == Origin::Chooser)
        line.price = GetDefaultPrice(line.cpId);
    // May throw DbError on a failed stock read.
    line.stockQuantity = stockQuantity(line.cpId, line.length);
}

std::optional<StockPick> TXsdEditF::stockPick(int kcInfoId) const
{
    try {
        return SalesStore(m_app.db()).stockRow(kcInfoId);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return std::nullopt;
    }
}

void TXsdEditF::AddStockProfile(int kcInfoId)
{
    const std::optional<StockPick> pick = stockPick(kcInfoId);
    if (!pick)
        return;
    DocumentLine line = DocumentLine::newProfile(pick->product, pick->maker, pick->series);
    // Code and name share one cell until the line is saved and read back.
    line.code.clear();
    // The name cell holds the code followed by pm.
    line.name = pick->product.xcdm + pick->product.pm;
    // Both lengths take the stock row's bar length.
    line.length = pick->xccd;
    line.soldLength = pick->xccd;
    addLine(ProductKind::Profile, std::move(line));
}

void TXsdEditF::AddStockHardware(int kcInfoId)
{
    if (const std::optional<StockPick> pick = stockPick(kcInfoId))
        addLine(ProductKind::Hardware, DocumentLine::newHardware(pick->product, pick->maker, pick->series));
}

void TXsdEditF::SetWarehouse(int id)
{
    m_header.ckId = id;
    // EditCk's new text is what every later stock lookup reads.
    showName(m_ui->EditCk, [id](const Lookups &l) { return l.GetWarehouseName(id); });
}

void TXsdEditF::SetCustomer(int id)
{
    // khId is set even if the name lookup fails, while the chosen pair stays as it was;
    // btnSaveClick replaces khId with customerId() in any case.
    m_header.khId = id;
    try {
        m_chosenCustomerName = m_app.lookups().GetCustomerName(id);
        m_chosenCustomerId = id;
        m_ui->EditKh->setCurrentText(m_chosenCustomerName);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TXsdEditF::computeLine(ProductKind kind, int row)
{
    if (kind == ProductKind::Hardware) {
        LineMath::calcHardwareLine(m_lines.hardware[row]);
        return;
    }
    // The sales profile line is computed with the whole list and the actual total, then its stock
    // is read again for its current length.
    LineMath::calcSalesProfileLine(m_lines.profiles, row, actualTotal());
    DocumentLine &line = m_lines.profiles[row];
    try {
        // A failed read is shown and the line keeps its previous stock figure.
        line.stockQuantity = stockQuantity(line.cpId, line.length);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TXsdEditF::spreadWeight(double actualTotal)
{
    // The actual total is spread over the profile lines against the sum of their theoretical
    // weights.
    LineMath::distributeSalesWeight(m_lines.profiles, LineMath::sumTheoryWeight(m_lines.profiles), 0, actualTotal);
}

double TXsdEditF::documentTotal() const
{
    // Uses the header's bzshl and the number typed in EditYf.
    return LineMath::salesEditorTotal(m_lines, m_header.bzshl, LineMath::actualTotalOf(m_ui->EditYf->text()));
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
    // The view row is mapped to its source row before indexing m_lines, so sorting or filtering
    // does not pick the wrong line.
    const DocumentLine &line = m_lines.profiles.at(m_ui->cxTreeList1->sourceRow(m_ui->cxTreeList1->currentIndex().row()));
    // A blank line has no product to look up; the panel is left as it was.
    if (line.name.isEmpty())
        return;
    try {
        m_ui->labKcsl->setText(shownStock(line.cpId, line.length));
        m_ui->PanelShow->show();
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TXsdEditF::hardwareFocusChanged()
{
    // Unlike profiles, the return flag does not suppress the hardware panel.
    if (focusedColumn(m_ui->cxTreeList2) != u"sl"_s) {
        m_ui->PanelShow2->hide();
        return;
    }
    const DocumentLine &line = m_lines.hardware.at(m_ui->cxTreeList2->sourceRow(m_ui->cxTreeList2->currentIndex().row()));
    if (line.name.isEmpty())
        return;
    try {
        // Hardware stock is read for any bar length.
        m_ui->Label5->setText(shownStock(line.cpId, std::nullopt));
        m_ui->PanelShow2->show();
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

bool TXsdEditF::profileEnter(const QModelIndex &current)
{
    // Enter in the quantity of a profile line goes on to its price.
    if (viewing() || focusedColumn(m_ui->cxTreeList1) != u"rksl"_s)
        return false;
    // Returning true claims the key; false in view mode or other columns leaves it unhandled here.
    focusLine(m_ui->cxTreeList1, m_ui->cxTreeList1->sourceRow(current.row()), u"dj"_s);
    return true;
}

QVariantList TXsdEditF::savedState() const
{
    const Ui::TXsdEditF &ui = *m_ui;
    // The warehouse counts by id rather than by its shown name; the two number fields go through
    // numberState, and the lines give their own state.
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

QString TXsdEditF::profileRefusal(const DocumentLine &line, QString *column) const
{
    QString refusal;
    // The checks run in order and only the first failure is reported, with the column to focus;
    // for example quantity 0 and weight 0 report only the quantity.
    if (line.quantity == 0) {
        refusal = u"的出库数量为0,请填写!"_s;
        *column = u"rksl"_s;
    } else if (!(line.actualWeight > 0)) {
        refusal = u"的型材销售实际重量必须大于0!"_s;
        *column = u"SJZL"_s;
    } else if (!(line.soldLength > 0)) {
        refusal = u"的型材销售长度必须大于0!"_s;
        *column = u"xscd"_s;
    } else if (line.soldLength > line.length) {
        refusal = u"的型材销售长度必须小于等于库存型材长度!"_s;
        *column = u"xscd"_s;
    }
    // An empty result means the line passes; otherwise the line's name is put in front of the
    // reason.
    return refusal.isEmpty() ? refusal : u"型材["_s + line.name + u"]"_s + refusal;
}

void TXsdEditF::btnSaveClick()
{
    if (!editingFinished())
        return;
    Ui::TXsdEditF &ui = *m_ui;
    Messages &messages = m_app.messages();
    // first is the freight stored as yf, second the total weight stored as zzl; none means the
    // input was refused and nothing is saved.
    const std::optional<std::pair<double, double>> figures = freightAndWeight(ui.EditYf);
    if (!figures)
        return;
    if (ui.EditCk->text().isEmpty()) {
        messages.warn(u"请选择仓库!"_s);
        return;
    }
    if (ui.EditKh->currentText().trimmed().isEmpty()) {
        messages.warn(u"请选择客户!"_s);
        return;
    }
    int khId = -1;
    try {
        // A failed lookup is treated like an unknown name.
        khId = customerId();
    } catch (const DbError &) {
        khId = -1;
    }
    if (khId <= 0) {
        messages.warn(u"客户名称填写错误,请核对后重新填写"_s);
        return;
    }
    if (!linesReady())
        return;

    // The header is built on a copy, so m_header is only changed through saveDocument.
    SalesHeader header = m_header;
    header.khId = khId;
    header.fhr = ui.EditCzr->text();
    header.ywy = ui.cmbYwy->currentText();
    header.thfs = ui.cmbThfs->currentText();
    header.sfxyjg = ui.RzDBComboBox1->currentText();
    // keptTime combines the stored time with the date picked in the editor.
    header.xsrq = keptTime(m_header.xsrq, ui.EditRksj->date());
    header.isth = ui.RzDBCheckBox1->isChecked();
    header.yf = figures->first;
    header.zzl = figures->second;
    saveDocument<SalesStore>(m_header, std::move(header), &SalesHeader::xsbh);
}
