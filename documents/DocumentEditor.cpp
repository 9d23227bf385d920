/*
 * Implements the common editor that the purchase, sales and transfer editors derive from. It keeps
 * the lines in m_lines and shows each kind through its own DocumentLinesModel. A subclass
 * constructor calls setUpForm, reads its document and fills its fields, then calls startEditing,
 * which adds the blank entry rows and snapshots savedState. Lines come from the product chooser,
 * the stock chooser or a code typed in an entry row, and the subclass fills and values them
 * through the virtual mayAdd, completeLine and computeLine. Closing compares savedState with the
 * snapshot, and saved writes the returned ids back before accepting.
 */
#include "DocumentEditor.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "DisplayFormat.h"
#include "DocumentEditing.h"
#include "DocumentLinesModel.h"
#include "LineMath.h"
#include "Lookups.h"
#include "Messages.h"
#include "NumberInput.h"
#include "PurchaseStore.h"
#include "VanishedRow.h"
#include "WindowRegistry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// The code cell: a drop-down of the codes the editor offers, typing allowed.
class CodeDelegate : public QStyledItemDelegate
{
public:
    // items is called each time an editor opens, so the drop-down shows the codes current at that
    // moment, for example after the quick series has changed.
    CodeDelegate(std::function<QStringList()> items, int visibleItems, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_items(std::move(items))
        , m_visibleItems(visibleItems)
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setMaxVisibleItems(m_visibleItems);
        combo->addItems(m_items());
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The editor starts from the cell's text, which need not be one of the items.
        static_cast<QComboBox *>(editor)->setEditText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The text is trimmed before it reaches the model, so " A12 " is stored and then looked up
        // as "A12".
        model->setData(index, static_cast<QComboBox *>(editor)->currentText().trimmed());
    }

private:
    std::function<QStringList()> m_items;
    int m_visibleItems;
};

WindowRequest::Mode editorMode(WindowRequest::Mode requested)
{
    // Any requested mode other than Edit or View opens the editor for adding.
    if (requested == WindowRequest::Mode::Edit || requested == WindowRequest::Mode::View)
        return requested;
    return WindowRequest::Mode::Add;
}

} // namespace

// In Add mode the document id is forced to 0, whatever the request carries.
DocumentEditor::DocumentEditor(AppContext &app, DocumentKind kind, const WindowRequest &request, Texts texts,
                               QList<LineColumn> profileColumns, QList<LineColumn> hardwareColumns, QWidget *owner)
    : QDialog(owner)
    , m_app(app)
    , m_kind(DocumentKindInfo::of(kind))
    , m_mode(editorMode(request.mode))
    , m_caption(request.caption)
    , m_documentId(m_mode == WindowRequest::Mode::Add ? 0 : request.id)
    , m_preset(request.preset)
    , m_texts(std::move(texts))
{
    // Both models are built over the editor's own line lists and parented to the editor.
    m_profileModel = new DocumentLinesModel(m_lines.profiles, std::move(profileColumns), this);
    m_hardwareModel = new DocumentLinesModel(m_lines.hardware, std::move(hardwareColumns), this);
    m_refusals = new DocumentEditing::NumberRefusals(app.messages(), this);
}

DocumentEditor::~DocumentEditor() = default;

QList<LineColumn> DocumentEditor::profileLineColumns(SeriesColumn series, const QList<LineColumn> &figures)
{
    // The identity and description columns come first and the caller's figure columns follow. Only
    // the code takes input here, plus the series when it is Editable.
    QList<LineColumn> columns{
        LineColumn::id(u"AutoID"_s, &DocumentLine::id),
        LineColumn::text(u"ys"_s, u"表面及颜色"_s, &DocumentLine::colour),
        LineColumn::text(u"cj"_s, u"厂家"_s, &DocumentLine::maker).hide(),
        LineColumn::text(u"xl"_s, u"系列"_s, &DocumentLine::series, series == SeriesColumn::Editable),
        LineColumn::text(u"dm"_s, u"代码"_s, &DocumentLine::code, true),
        LineColumn::text(u"xc"_s, u"型材"_s, &DocumentLine::name),
        LineColumn::text(u"dw"_s, u"单位"_s, &DocumentLine::unit),
        LineColumn::text(u"bh"_s, u"壁厚"_s, &DocumentLine::wall)};
    return columns + figures;
}

QList<LineColumn> DocumentEditor::hardwareLineColumns(UnitColumn unit, const QList<LineColumn> &figures)
{
    const LineColumn unitColumn = LineColumn::text(u"dw"_s, u"单位"_s, &DocumentLine::unit);
    QList<LineColumn> columns{LineColumn::id(u"AutoID"_s, &DocumentLine::id),
                              LineColumn::text(u"dm"_s, u"五金代码"_s, &DocumentLine::code, true),
                              LineColumn::text(u"pm"_s, u"五金名称"_s, &DocumentLine::name),
                              LineColumn::text(u"gg"_s, u"规格"_s, &DocumentLine::gg)};
    // The unit column goes before the figures or after the colour; with any other UnitColumn value
    // it is left out.
    if (unit == UnitColumn::BeforeFigures)
        columns << unitColumn;
    columns << figures << LineColumn::text(u"ys"_s, u"颜色"_s, &DocumentLine::colour);
    if (unit == UnitColumn::AfterColour)
        columns << unitColumn;
    // Code and remark are the only columns here that take input; the figure columns decide the
    // rest.
    columns << LineColumn::text(u"cj"_s, u"厂家"_s, &DocumentLine::maker) << LineColumn::id(u"cpid"_s, &DocumentLine::cpId)
            << LineColumn::text(u"xl"_s, u"系列"_s, &DocumentLine::series)
            << LineColumn::text(u"bz"_s, u"备注"_s, &DocumentLine::remark, true);
    return columns;
}

int DocumentEditor::exec()
{
    // Shown empty, the editor would save a new document in place of the one it could not read.
    return m_unreadable ? int(QDialog::Rejected) : QDialog::exec();
}

Db &DocumentEditor::db() const
{
    return m_app.db();
}

void DocumentEditor::setUpForm(const Form &form, int visibleCodes)
{
    m_form = form;
    // After the form, whose own title is a placeholder.
    const QString verb = m_mode == WindowRequest::Mode::Add    ? u"添加"_s
                         : m_mode == WindowRequest::Mode::Edit ? u"修改"_s
                                                               : u"查看"_s;
    // A caption from the request wins over the verb plus the kind's noun.
    setWindowTitle(m_caption.isEmpty() ? verb + m_kind.noun : m_caption);

    for (const ProductKind kind : {ProductKind::Profile, ProductKind::Hardware}) {
        DataGrid *view = grid(kind);
        DocumentLinesModel *lines = model(kind);
        // setUpGrid runs first, so the CodeDelegate set next replaces whatever editableColumns
        // installed on the code column.
        setUpGrid(view, lines);
        view->setItemDelegateForColumn(lines->column(u"dm"_s),
                                       new CodeDelegate([this, kind] { return codeItems(kind); }, visibleCodes, this));
        // Every committed edit of a line comes back through lineEdited together with its kind.
        connect(lines, &DocumentLinesModel::lineEdited, this,
                [this, kind](int row, int column) { lineEdited(kind, row, column); });
    }

    const Choosers &choosers = m_app.choosers();
    // Buttons whose chooser is not available stay disabled, and chooseProducts and chooseStock
    // check the chooser again when used.
    form.addProfile->setEnabled(bool(choosers.product));
    form.addHardware->setEnabled(bool(choosers.product));
    connect(form.addProfile, &QAbstractButton::clicked, this, [this] { chooseProducts(ProductKind::Profile); });
    connect(form.addHardware, &QAbstractButton::clicked, this, [this] { chooseProducts(ProductKind::Hardware); });
    // The stock buttons are optional; when stockProfile exists, stockHardware is used without its
    // own check.
    if (form.stockProfile) {
        form.stockProfile->setEnabled(bool(choosers.stockRow));
        form.stockHardware->setEnabled(bool(choosers.stockRow));
        connect(form.stockProfile, &QAbstractButton::clicked, this, [this] { chooseStock(ProductKind::Profile); });
        connect(form.stockHardware, &QAbstractButton::clicked, this, [this] { chooseStock(ProductKind::Hardware); });
    }
    connect(form.deleteProfile, &QAbstractButton::clicked, this, [this] { deleteLine(ProductKind::Profile); });
    connect(form.deleteHardware, &QAbstractButton::clicked, this, [this] { deleteLine(ProductKind::Hardware); });
    connect(form.save, &QAbstractButton::clicked, this, [this] { btnSaveClick(); });
    connect(form.close, &QAbstractButton::clicked, this, &DocumentEditor::reject);
    if (form.quickMaker) {
        try {
            // Signals are blocked while filling, so quickMakerChanged does not run for the first
            // item; index -1 leaves no maker chosen.
            const QSignalBlocker block(form.quickMaker);
            form.quickMaker->addItems(m_app.lookups().GetMakerListByKind(toInt(ProductKind::Profile)));
            form.quickMaker->setCurrentIndex(-1);
        } catch (const DbError &e) {
            // A failed read marks the editor unreadable, so exec rejects it instead of showing it.
            unreadable(e);
        }
        // Connected only after the initial fill.
        connect(form.quickMaker, &QComboBox::currentTextChanged, this, &DocumentEditor::quickMakerChanged);
        connect(form.quickSeries, &QComboBox::currentTextChanged, this, &DocumentEditor::quickSeriesChanged);
    }
    if (form.actualTotal) {
        // Each keystroke spreads the weight again; the total is redrawn only when editing of the
        // field finishes.
        connect(form.actualTotal, &QLineEdit::textChanged, this, &DocumentEditor::actualTotalChanged);
        connect(form.actualTotal, &QLineEdit::editingFinished, this, &DocumentEditor::ShowTotal);
    }
    // A double-click outside the cells that take input opens the profile chooser.
    auto addOnDoubleClick = [this](const QModelIndex &index) {
        // Editable cells keep double-click for editing; the add also needs the button and the
        // profile bar enabled, which view mode turns off.
        if (!(index.flags() & Qt::ItemIsEditable) && m_form.addProfile->isEnabled() && m_form.profileBar->isEnabled())
            chooseProducts(ProductKind::Profile);
    };
    connect(form.profiles, &QAbstractItemView::doubleClicked, this, addOnDoubleClick);
    if (m_hardwareDoubleClickAddsProfiles)
        connect(form.hardware, &QAbstractItemView::doubleClicked, this, addOnDoubleClick);
}

void DocumentEditor::setUpGrid(DataGrid *grid, DocumentLinesModel *model)
{
    // Sorting stays off so grid rows keep the order of the line lists; rows are still mapped
    // through sourceRow where used.
    grid->setSortingEnabled(false);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setModel(model);
    grid->verticalHeader()->show();
    DocumentEditing::editableColumns(*grid, *model, *m_refusals);
    for (int c = 0; c < model->columnCount(); ++c) {
        const LineColumn &column = model->columnAt(c);
        if (column.hidden)
            grid->setColumnHidden(c, true);
        if (!column.format.isEmpty())
            grid->setColumnFormat(c, column.format);
        // Columns declared with a sum get a footer total in their own sum format.
        if (column.summed)
            grid->setFooter(c, DataGrid::Footer::Sum, column.sumFormat);
    }
}

QVariant DocumentEditor::preset(const QString &column, const QVariant &fallback) const
{
    return m_preset.value(column, fallback);
}

QDateTime DocumentEditor::presetTime() const
{
    // The preset date defaults to today; a plain date becomes midnight of that day, and a
    // date-time is kept as it is.
    const QVariant date = m_preset.value(m_kind.dateColumn, QDate::currentDate());
    return date.typeId() == QMetaType::QDateTime ? date.toDateTime() : QDateTime(date.toDate(), QTime(0, 0));
}

QDateTime DocumentEditor::keptTime(const QDateTime &stored, QDate date)
{
    // Example: a stored 09:15 survives when the date is left as it was, and moving the date gives
    // 00:00 on the new day.
    return QDateTime(date, stored.date() == date ? stored.time() : QTime(0, 0));
}

QString DocumentEditor::loginName() const
{
    return m_app.LoginUserName();
}

void DocumentEditor::unreadable(const DbError &error)
{
    showFailure(m_app.messages(), error, u"打开单据失败: "_s + windowTitle());
    // exec checks this flag and rejects instead of showing the dialog.
    m_unreadable = true;
}

void DocumentEditor::startEditing()
{
    // A document without lines is worth its freight, so its total is shown too.
    ShowTotal();
    // In view mode everything that edits is switched off, but the entry rows are still appended
    // below.
    if (viewing()) {
        DocumentEditing::showReadOnly(*m_form.header, {m_form.profiles, m_form.hardware});
        m_form.save->setEnabled(false);
        m_form.profileBar->setEnabled(false);
        m_form.hardwareBar->setEnabled(false);
        if (m_form.actualTotal)
            m_form.actualTotal->setEnabled(false);
    }
    // Each list gets one blank entry row at its end, where a code can be typed.
    m_lines.profiles.append(DocumentLine());
    m_lines.hardware.append(DocumentLine());
    m_profileModel->reload();
    m_hardwareModel->reload();
    m_form.pages->setCurrentWidget(m_form.profilePage);
    // The snapshot is taken after the entry rows and the subclass's fields are in place, so an
    // untouched editor compares equal on close.
    m_savedState = savedState();
    // Notices gathered while reading the document are shown only now, once, and then dropped.
    for (const QString &notice : std::as_const(m_notices))
        m_app.messages().warn(notice);
    m_notices.clear();
}

DataGrid *DocumentEditor::grid(ProductKind kind) const
{
    return kind == ProductKind::Profile ? m_form.profiles : m_form.hardware;
}

DocumentLinesModel *DocumentEditor::model(ProductKind kind) const
{
    return kind == ProductKind::Profile ? m_profileModel : m_hardwareModel;
}

QList<DocumentLine> &DocumentEditor::linesOf(ProductKind kind)
{
    return kind == ProductKind::Profile ? m_lines.profiles : m_lines.hardware;
}

const QList<DocumentLine> &DocumentEditor::linesOf(ProductKind kind) const
{
    return kind == ProductKind::Profile ? m_lines.profiles : m_lines.hardware;
}

void DocumentEditor::chooseWith(QAbstractButton *button, const IdChooser &chooser, const QString &caption,
                                std::function<void(int)> take)
{
    button->setEnabled(bool(chooser));
    // The choosers live as long as the context, so the editor may hold on to this one.
    connect(button, &QAbstractButton::clicked, this, [this, &chooser, caption, take = std::move(take)] {
        if (!chooser)
            return;
        // take runs only when the chooser returns an id; a cancelled choice changes nothing.
        if (const std::optional<int> id = chooser(this, caption))
            take(*id);
    });
}

void DocumentEditor::showName(QLineEdit *field, const std::function<QString(const Lookups &)> &lookUp) const
{
    try {
        // On a database error the field keeps its old text and the error is shown.
        field->setText(lookUp(m_app.lookups()));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void DocumentEditor::chooseProducts(ProductKind kind)
{
    // The subclass may refuse before the chooser opens.
    if (!mayAdd(kind, Origin::Chooser))
        return;
    if (const auto &choose = m_app.choosers().product) {
        const QString &caption = kind == ProductKind::Profile ? m_texts.profileChooser : m_texts.hardwareChooser;
        // Each product the chooser hands back goes through addChosen; the total is redrawn once
        // the chooser call returns.
        choose(this, {caption, kindText(kind), false}, [this, kind](const ProductRow &p) { addChosen(kind, p); });
        ShowTotal();
    }
}

void DocumentEditor::chooseStock(ProductKind kind)
{
    if (!mayAdd(kind, Origin::Stock))
        return;
    if (const auto &choose = m_app.choosers().stockRow) {
        const QString &caption =
            kind == ProductKind::Profile ? m_texts.profileStockChooser : m_texts.hardwareStockChooser;
        choose(this, {caption, kindText(kind), false}, [this, kind](int id) {
            if (kind == ProductKind::Profile)
                AddStockProfile(id);
            else
                AddStockHardware(id);
        });
        ShowTotal();
    }
}

bool DocumentEditor::mayAdd(ProductKind, Origin)
{
    return true;
}

void DocumentEditor::AddStockProfile(int)
{
}

void DocumentEditor::AddStockHardware(int)
{
}

void DocumentEditor::completeLine(ProductKind, DocumentLine &, Origin)
{
}

QStringList DocumentEditor::codeItems(ProductKind kind) const
{
    // The profile codes offered are those of the quick-add series; hardware codes are all of them.
    if (kind == ProductKind::Hardware)
        return m_app.pickLists().hardwareCodes;
    // Without a quick-codes box, the profile code cell offers no items and takes typed text only.
    QStringList items;
    if (m_form.quickCodes) {
        items.reserve(m_form.quickCodes->count());
        for (int i = 0; i < m_form.quickCodes->count(); ++i)
            items << m_form.quickCodes->itemText(i);
    }
    return items;
}

void DocumentEditor::AddChosenProfile(const ProductRow &product)
{
    addChosen(ProductKind::Profile, product);
}

void DocumentEditor::AddChosenHardware(const ProductRow &product)
{
    addChosen(ProductKind::Hardware, product);
}

void DocumentEditor::addChosen(ProductKind kind, const ProductRow &product)
{
    DocumentLine line;
    // The subclass completes the line before it is added, so a database error in either step adds
    // nothing.
    try {
        line = newLine(kind, product);
        completeLine(kind, line, Origin::Chooser);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    addLine(kind, std::move(line));
}

void DocumentEditor::addLine(ProductKind kind, DocumentLine line)
{
    // Appended at the end, after the blank entry row, so the entry row is not necessarily last.
    linesOf(kind).append(std::move(line));
    model(kind)->reload();
}

DocumentLine DocumentEditor::newLine(ProductKind kind, const ProductRow &product) const
{
    // Profiles get their maker and series by the product's own id, hardware by its series id xlID.
    const Lookups lookups = m_app.lookups();
    if (kind == ProductKind::Profile)
        return DocumentLine::newProfile(product, lookups.GetProductMakerName(product.AutoID),
                                        lookups.GetProductSeriesName(product.AutoID));
    return DocumentLine::newHardware(product, lookups.GetSeriesMakerName(product.xlID),
                                     lookups.GetSeriesName(product.xlID));
}

void DocumentEditor::deleteLine(ProductKind kind)
{
    DataGrid *view = grid(kind);
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    // Open cell editors are committed before the row is removed, so their value lands on the right
    // line.
    finishEditing();
    const int row = view->sourceRow(current.row());
    // The total is redrawn only when the remove call returns true.
    const bool hadId = kind == ProductKind::Profile ? m_lines.removeProfile(row) : m_lines.removeHardware(row);
    model(kind)->reload();
    if (hadId)
        ShowTotal();
}

void DocumentEditor::quickMakerChanged()
{
    try {
        const Lookups lookups = m_app.lookups();
        // Blocked so that clearing and refilling the series box does not run quickSeriesChanged at
        // every step.
        const QSignalBlocker block(m_form.quickSeries);
        m_form.quickSeries->clear();
        // When no series list comes back, the series box stays empty.
        if (const auto series = lookups.GetSeriesListOfMaker(lookups.GetMakerID(m_form.quickMaker->currentText()).toInt()))
            m_form.quickSeries->addItems(*series);
        m_form.quickSeries->setCurrentIndex(-1);
        // The codes belonged to the old maker's series and stay cleared until a series is chosen.
        m_form.quickCodes->clear();
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void DocumentEditor::quickSeriesChanged()
{
    try {
        m_form.quickCodes->clear();
        m_form.quickCodes->addItems(m_app.lookups().GetSeriesCodeList(m_form.quickSeries->currentText()));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void DocumentEditor::lineEdited(ProductKind kind, int row, int column)
{
    const LineColumn &edited = model(kind)->columnAt(column);
    // The code column triggers a product lookup and recalculating columns a revaluation; other
    // edits only change the stored field.
    if (edited.name == u"dm"_s)
        codeEntered(kind, row);
    else if (edited.recalculates)
        calcLine(kind, row);
}

void DocumentEditor::codeEntered(ProductKind kind, int row)
{
    // Checked before the code is read, so a refused kind leaves the typed code in the row.
    if (!mayAdd(kind, Origin::Code))
        return;
    const QString code = linesOf(kind).at(row).code;
    // Clearing the code does nothing more.
    if (code.isEmpty())
        return;
    std::optional<ProductRow> product;
    try {
        std::optional<int> series;
        // For profiles the search is narrowed to the quick-add series when that box exists;
        // hardware is looked up by code alone.
        if (kind == ProductKind::Profile && m_form.quickSeries) {
            const Lookups lookups = m_app.lookups();
            const QString makerId = lookups.GetMakerID(m_form.quickMaker->currentText());
            series = lookups.GetSeriesID(m_form.quickSeries->currentText(), makerId).toInt();
        }
        product = PurchaseStore(db()).productByCode(code, series);
        // A found product replaces the whole row, typed code included, with a fresh completed
        // line.
        if (product) {
            DocumentLine line = newLine(kind, *product);
            completeLine(kind, line, Origin::Code);
            if (kind == ProductKind::Profile)
                m_lines.replaceProfile(row, line);
            else
                m_lines.replaceHardware(row, line);
        }
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    // The row keeps the unknown code as typed.
    if (!product) {
        m_app.messages().warn(u"该代码无数据!"_s);
        return;
    }
    // The edit is still being committed; the grid is rebuilt once it has finished.
    QMetaObject::invokeMethod(this, [this, kind] {
        QList<DocumentLine> &lines = linesOf(kind);
        // A new entry row is appended for each found code, and focus moves to its code cell so the
        // next code can be typed.
        lines.append(DocumentLine());
        model(kind)->reload();
        focusLine(grid(kind), int(lines.size()) - 1, u"dm"_s);
    }, Qt::QueuedConnection);
}

void DocumentEditor::calcLine(ProductKind kind, int row)
{
    const QList<DocumentLine> &lines = linesOf(kind);
    // Out-of-range rows and the blank entry row are never valued.
    if (row < 0 || row >= lines.size() || lines.at(row).isEntry())
        return;
    computeLine(kind, row);
    // Only the edited kind's model is refreshed here; computeLine refreshes any other kind it
    // changes.
    model(kind)->rowsChanged();
    ShowTotal();
}

double DocumentEditor::actualTotal() const
{
    // Without an actual-total field the weight counts as 0.
    return m_form.actualTotal ? LineMath::actualTotalOf(m_form.actualTotal->text()) : 0;
}

void DocumentEditor::actualTotalChanged()
{
    // Text that is no number spreads nothing, and 保存 refuses it; it is not replaced by
    // "0" on the way, which would undo a sign or a point before its digits.
    const NumberInput::Reading reading = NumberInput::read(m_form.actualTotal->text());
    if (!reading.isNumber() && !reading.isBlank())
        return;
    spreadWeight(actualTotal());
    m_profileModel->rowsChanged();
}

// In this class it does nothing.
void DocumentEditor::spreadWeight(double)
{
}

double DocumentEditor::documentTotal() const
{
    // In this class the total is always 0.
    return 0;
}

void DocumentEditor::ShowTotal()
{
    // Editors without a total label show nothing.
    if (m_form.total)
        m_form.total->setText(u"总金额:"_s + DisplayFormat::number(documentTotal(), u"#,##0.00"_s));
}

void DocumentEditor::finishEditing()
{
    for (DataGrid *view : {m_form.profiles, m_form.hardware}) {
        const QModelIndex current = view->currentIndex();
        // Only a cell with an open editor is committed. Emitting commitData and then closeEditor
        // pushes the typed text into the model and closes the editor, as leaving the cell would.
        if (QWidget *editor = view->indexWidget(current)) {
            QAbstractItemDelegate *delegate = view->itemDelegateForIndex(current);
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor);
        }
    }
}

void DocumentEditor::focusLine(DataGrid *grid, int row, const QString &column)
{
    // The source model is the DocumentLinesModel, which finds the column index by its name.
    auto *lines = static_cast<DocumentLinesModel *>(grid->sourceModel());
    grid->setCurrentIndex(grid->model()->index(row, lines->column(column)));
    grid->setFocus();
}

bool DocumentEditor::enterMovesOn(ProductKind kind, const QModelIndex &current)
{
    // In view mode Enter is left to its default behaviour.
    if (viewing())
        return false;
    DataGrid *view = grid(kind);
    const int row = view->sourceRow(current.row());
    const QString column = model(kind)->columnAt(current.column()).name;
    // The quantity column is looked up as rksl for profiles and sl for hardware.
    const QString quantity = kind == ProductKind::Profile ? u"rksl"_s : u"sl"_s;
    // The line is revalued on every Enter, before focus moves.
    calcLine(kind, row);
    if (column == quantity) {
        focusLine(view, row, u"dj"_s);
        return true;
    }
    // Example: Enter in 单价 on row 2 of five rows moves to row 3's quantity; on the last row it
    // returns false.
    if (column == u"dj"_s && row + 1 < model(kind)->rowCount()) {
        focusLine(view, row + 1, quantity);
        return true;
    }
    return false;
}

QString DocumentEditor::focusedColumn(DataGrid *grid) const
{
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid())
        return {};
    return static_cast<DocumentLinesModel *>(grid->sourceModel())->columnAt(current.column()).name;
}

void DocumentEditor::reject()
{
    // The close box and the main window's close leave the cell editor open: what it
    // holds was typed and counts. A refused number keeps the editor open for its message.
    if (!editingFinished())
        return;
    // View mode never counts as modified, so closing it asks nothing.
    const bool modified = !viewing() && savedState() != m_savedState;
    if (DocumentEditing::mayClose(m_app.messages(), m_kind.noun, modified, [this] { btnSaveClick(); }))
        QDialog::reject();
}

bool DocumentEditor::editingFinished()
{
    finishEditing();
    // A number the person typed was refused: its message is on its way, nothing is saved.
    return !m_refusals->pending();
}

std::optional<double> DocumentEditor::numberField(QLineEdit *field, const QString &name)
{
    QString refusal;
    // The refusal text is shown only when no value comes back, and focus returns to the field.
    const std::optional<double> value = NumberInput::field(field->text(), name, &refusal);
    if (!value) {
        m_app.messages().warn(refusal);
        field->setFocus();
    }
    return value;
}

std::optional<std::pair<double, double>> DocumentEditor::freightAndWeight(QLineEdit *freight)
{
    // The freight is checked before the actual total weight, and only the first refusal is shown.
    const std::optional<double> yf = numberField(freight, u"运费"_s);
    if (!yf)
        return std::nullopt;
    // Reads the form's actualTotal field, which must exist for this call.
    const std::optional<double> zzl = numberField(m_form.actualTotal, u"实际总重量"_s);
    if (!zzl)
        return std::nullopt;
    return std::pair{*yf, *zzl};
}

QString DocumentEditor::profileRefusal(const DocumentLine &line, QString *column) const
{
    // Quantity is checked before length, so a line with both at zero is refused for its quantity
    // first.
    if (line.quantity == 0) {
        // The purchase and transfer grids name the quantity as their line tables do.
        *column = m_kind.quantityColumn;
        return u"型材["_s + line.name + u"]的入库数量为0,请填写!"_s;
    }
    // The negated comparison refuses a NaN length as well as a zero or negative one.
    if (!(line.length > 0)) {
        *column = u"xccd"_s;
        return u"型材["_s + line.name + u"]的型材长度必须大于0!"_s;
    }
    return {};
}

bool DocumentEditor::linesReady()
{
    // Profiles are checked before hardware, and blank entry rows are skipped; the first refused
    // line gets the focus and ends the check.
    for (int r = 0; r < m_lines.profiles.size(); ++r) {
        const DocumentLine &line = m_lines.profiles.at(r);
        if (line.isEntry())
            continue;
        QString column;
        const QString refusal = profileRefusal(line, &column);
        if (!refusal.isEmpty()) {
            m_app.messages().warn(refusal);
            m_form.pages->setCurrentWidget(m_form.profilePage);
            focusLine(m_form.profiles, r, column);
            return false;
        }
    }
    for (int r = 0; r < m_lines.hardware.size(); ++r) {
        const DocumentLine &line = m_lines.hardware.at(r);
        if (!line.isEntry() && line.quantity == 0) {
            m_app.messages().warn(u"品名["_s + line.name + u"]的"_s + m_texts.quantityName + u"数量为0,请填写!"_s);
            m_form.pages->setCurrentWidget(m_form.hardwarePage);
            focusLine(m_form.hardware, r, u"sl"_s);
            return false;
        }
    }
    return true;
}

void DocumentEditor::saveFailed(const DbError &error)
{
    showFailure(m_app.messages(), error);
}

void DocumentEditor::refused(const QString &refusal)
{
    m_app.messages().warn(refusal);
}

void DocumentEditor::saved(const QString &number, const QString &takenNumber, const QList<int> &profileIds,
                           const QList<int> &hardwareIds)
{
    // Ids are assigned by position, so the line lists must be in the order the save wrote them;
    // rows past the end of the id list keep their ids.
    for (int r = 0; r < profileIds.size(); ++r)
        m_lines.profiles[r].id = profileIds[r];
    for (int r = 0; r < hardwareIds.size(); ++r)
        m_lines.hardware[r].id = hardwareIds[r];
    // The pending deletions are cleared once written.
    m_lines.deletedProfileIds.clear();
    m_lines.deletedHardwareIds.clear();
    m_form.number->setText(number);
    // A non-empty takenNumber means the requested number was already in use and the document was
    // saved under another one.
    if (!takenNumber.isEmpty())
        m_app.messages().info(m_texts.numberName + u"[%1]已被其他单据使用,本单已保存为[%2]!"_s.arg(takenNumber, number));
    // The list window for this kind is told to refresh before the editor closes.
    m_app.windows().announceDocumentsChanged(m_kind.list);
    m_app.messages().info(m_kind.noun + u"保存成功!"_s);
    accept();
}
