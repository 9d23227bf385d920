#pragma once

#include "Choosers.h"
#include "Db.h"
#include "DocumentKindInfo.h"
#include "DocumentLines.h"
#include "DocumentStore.h"
#include "DocumentStates.h"
#include "ProductKind.h"
#include "WindowRequest.h"

#include <QDateTime>
#include <QDialog>
#include <QVariant>

#include <functional>
#include <optional>

class AppContext;
class DataGrid;
class DocumentLinesModel;
class Lookups;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QTabWidget;
struct LineColumn;

namespace DocumentEditing { class NumberRefusals; }

// The window the purchase, sales and transfer editors are made of: one document's
// profile and hardware lines held in memory (the stored lines, new ones and the
// entry line that takes a code), the modes, the choosers and code entry that add
// lines, the deletion queue, the question before unsaved changes are dropped and the
// save that writes everything in one transaction. An editor adds its header fields,
// its columns and what its kind computes, through the hooks below.
class DocumentEditor : public QDialog
{
    Q_OBJECT
public:
    ~DocumentEditor() override;

    WindowRequest::Mode mode() const { return m_mode; }
    // The stored document's id; 0 until a new one is saved.
    int DocID() const { return m_documentId; }
    const DocumentLines &lines() const { return m_lines; }
    // Opens nothing when the document could not be read (deleted on another
    // workstation); the reason has been shown already.
    int exec() override;

    // The columns that describe a line's product, around the figures each kind shows.
    enum class SeriesColumn { ReadOnly, Editable };
    static QList<LineColumn> profileLineColumns(SeriesColumn series, const QList<LineColumn> &figures);
    enum class UnitColumn { BeforeFigures, AfterColour };
    static QList<LineColumn> hardwareLineColumns(UnitColumn unit, const QList<LineColumn> &figures);

public slots:
    void AddChosenProfile(const ProductRow &product);
    void AddChosenHardware(const ProductRow &product);
    // A stock row picked in the stock chooser; an id without a row adds nothing.
    virtual void AddStockProfile(int kcInfoId);
    virtual void AddStockHardware(int kcInfoId);
    // The document total in the total label; editors without one show nothing.
    void ShowTotal();
    // Closing with unsaved changes asks first.
    void reject() override;

protected:
    // What one editor calls its choosers and messages, beyond its kind's noun.
    struct Texts
    {
        QString numberName;           // "入库编号", when a new document's number was taken
        QString quantityName;         // "入库", in "品名[..]的入库数量为0,请填写!"
        QString profileChooser;       // "型材产品选择-入库"
        QString hardwareChooser;
        QString profileStockChooser;  // empty without the stock choosers
        QString hardwareStockChooser;
    };
    // The widgets every editor's form has under the same names; the ones a form may
    // lack are null there.
    struct Form
    {
        QWidget *header = nullptr;
        QLineEdit *number = nullptr;
        QTabWidget *pages = nullptr;
        QWidget *profilePage = nullptr;
        QWidget *hardwarePage = nullptr;
        QWidget *profileBar = nullptr;
        QWidget *hardwareBar = nullptr;
        DataGrid *profiles = nullptr;
        DataGrid *hardware = nullptr;
        QAbstractButton *addProfile = nullptr;
        QAbstractButton *addHardware = nullptr;
        QAbstractButton *deleteProfile = nullptr;
        QAbstractButton *deleteHardware = nullptr;
        QAbstractButton *stockProfile = nullptr;
        QAbstractButton *stockHardware = nullptr;
        QAbstractButton *save = nullptr;
        QAbstractButton *close = nullptr;
        QLabel *total = nullptr;
        QLineEdit *actualTotal = nullptr;
        // The quick add: maker, series, and the series' codes offered in the code cell.
        QComboBox *quickMaker = nullptr;
        QComboBox *quickSeries = nullptr;
        QComboBox *quickCodes = nullptr;
    };
    template <class Ui>
    static Form formOf(Ui &ui);

    // Where a new line comes from: a product chooser, the stock chooser, or a code.
    enum class Origin { Chooser, Stock, Code };

    DocumentEditor(AppContext &app, DocumentKind kind, const WindowRequest &request, Texts texts,
                   QList<LineColumn> profileColumns, QList<LineColumn> hardwareColumns, QWidget *owner);

    // Call once the form is set up: grids, buttons, choosers, the quick add.
    void setUpForm(const Form &form, int visibleCodes);
    // A value of the new document's header as the opener prepared it, by column name;
    // presetTime reads the kind's date column.
    QVariant preset(const QString &column, const QVariant &fallback = {}) const;
    QDateTime presetTime() const;
    // The document time for the date in the header: a date left as stored keeps its time.
    static QDateTime keptTime(const QDateTime &stored, QDate date);
    // Fills a new document's header with what the opener prepared (add mode).
    template <class Header>
    void presetHeader(Header &header, QString Header::*number, QDateTime Header::*time, QString Header::*operatorName);
    // Reads the stored document (edit and view mode) into header and lines; a failure
    // is shown and the editor will not open.
    template <class Store, class Header>
    void readDocument(Header &header);
    // What the editor needs could not be read: said, and the editor will not open.
    void unreadable(const DbError &error);
    // Call once the header is shown: the lines go into the grids, the view mode is set
    // and what is shown now counts as saved.
    void startEditing();

    // The start of 保存: ends the cell being edited; false while a typed number's
    // refusal is on its way.
    bool editingFinished();
    // The freight and the actual total weight for 保存, as numbers; a refusal is shown
    // and its field focused.
    std::optional<std::pair<double, double>> freightAndWeight(QLineEdit *freight);
    // The line checks of 保存; the first refused line is shown and focused.
    bool linesReady();
    // Writes header and lines in one transaction; on success the editor takes the new
    // ids and number, says so and closes.
    template <class Store, class Header>
    void saveDocument(Header &current, Header header, QString Header::*number);

    void addLine(ProductKind kind, DocumentLine line);
    // A header button that opens a warehouse, supplier or customer chooser: enabled
    // while the chooser is registered; the chosen id goes to take.
    using IdChooser = std::function<std::optional<int>(QWidget *, const QString &)>;
    void chooseWith(QAbstractButton *button, const IdChooser &chooser, const QString &caption,
                    std::function<void(int)> take);
    // Shows a name looked up for the header; a failed look-up is shown instead and
    // leaves the field as it was.
    void showName(QLineEdit *field, const std::function<QString(const Lookups &)> &lookUp) const;
    void focusLine(DataGrid *grid, int row, const QString &column);
    // Enter in a line grid: the line is recomputed, and the focus goes from the
    // quantity to the price and from the price to the next line's quantity. False
    // when the key was not used.
    bool enterMovesOn(ProductKind kind, const QModelIndex &current);
    // The name of the grid's current column; empty without a current cell.
    QString focusedColumn(DataGrid *grid) const;
    DataGrid *grid(ProductKind kind) const;
    DocumentLinesModel *model(ProductKind kind) const;
    QList<DocumentLine> &linesOf(ProductKind kind);
    const QList<DocumentLine> &linesOf(ProductKind kind) const;
    double actualTotal() const;
    bool viewing() const { return m_mode == WindowRequest::Mode::View; }
    Db &db() const;

    // What a save would write, to tell unsaved changes.
    virtual QVariantList savedState() const = 0;
    virtual void btnSaveClick() = 0;
    // Whether a line may be added now; a refusal is shown.
    virtual bool mayAdd(ProductKind kind, Origin origin);
    // What the kind adds to a new line; may throw DbError, and nothing is added then.
    virtual void completeLine(ProductKind kind, DocumentLine &line, Origin origin);
    // Recomputes a line with a product after an edit: its figures, then the total.
    void calcLine(ProductKind kind, int row);
    virtual void computeLine(ProductKind kind, int row) = 0;
    // The codes the code cell offers.
    virtual QStringList codeItems(ProductKind kind) const;
    // Spreads the actual total weight over the profile lines.
    virtual void spreadWeight(double actualTotal);
    virtual double documentTotal() const;
    // The refusal of a profile line by 保存, and the column to show it in.
    virtual QString profileRefusal(const DocumentLine &line, QString *column) const;

    AppContext &m_app;
    const DocumentKindInfo &m_kind;
    DocumentLines m_lines;
    // Whether a double-click on a read-only cell of the hardware grid opens the profile
    // chooser too.
    bool m_hardwareDoubleClickAddsProfiles = false;

private:
    void chooseProducts(ProductKind kind);
    void addChosen(ProductKind kind, const ProductRow &product);
    void chooseStock(ProductKind kind);
    void deleteLine(ProductKind kind);
    void lineEdited(ProductKind kind, int row, int column);
    void codeEntered(ProductKind kind, int row);
    DocumentLine newLine(ProductKind kind, const ProductRow &product) const;
    void quickMakerChanged();
    void quickSeriesChanged();
    void actualTotalChanged();
    void finishEditing();
    void setUpGrid(DataGrid *grid, DocumentLinesModel *model);
    QString loginName() const;
    std::optional<double> numberField(QLineEdit *field, const QString &name);
    void saveFailed(const DbError &error);
    void refused(const QString &refusal);
    void saved(const QString &number, const QString &takenNumber, const QList<int> &profileIds,
               const QList<int> &hardwareIds);

    const WindowRequest::Mode m_mode;
    const QString m_caption;
    int m_documentId;
    const QVariantMap m_preset;
    const Texts m_texts;
    Form m_form;
    bool m_unreadable = false;
    QStringList m_notices;
    // What the stored document held when it was read: a save writes only what was changed here since.
    LoadedValues m_loaded;
    DocumentLinesModel *m_profileModel = nullptr;
    DocumentLinesModel *m_hardwareModel = nullptr;
    DocumentEditing::NumberRefusals *m_refusals = nullptr;
    QVariantList m_savedState;
};

template <class Ui>
DocumentEditor::Form DocumentEditor::formOf(Ui &ui)
{
    Form form;
    form.header = ui.RzPanel1;
    form.number = ui.EditRkbh;
    form.pages = ui.RzPageControl1;
    form.profilePage = ui.TabSheet1;
    form.hardwarePage = ui.TabSheet2;
    form.profileBar = ui.RzToolbar1;
    form.hardwareBar = ui.RzToolbar2;
    form.profiles = ui.cxTreeList1;
    form.hardware = ui.cxTreeList2;
    form.addProfile = ui.btnAdd;
    form.addHardware = ui.RzToolButton1;
    form.deleteProfile = ui.btnDel;
    form.deleteHardware = ui.RzToolButton2;
    form.save = ui.btnSave;
    form.close = ui.btnClose;
    if constexpr (requires { ui.RzToolButton3; }) {
        form.stockProfile = ui.RzToolButton3;
        form.stockHardware = ui.RzToolButton4;
    }
    if constexpr (requires { ui.labZJE; })
        form.total = ui.labZJE;
    if constexpr (requires { ui.edtZZL; })
        form.actualTotal = ui.edtZZL;
    if constexpr (requires { ui.cmbCJ; }) {
        form.quickMaker = ui.cmbCJ;
        form.quickSeries = ui.cmbXL;
        form.quickCodes = ui.cmbXC;
    }
    return form;
}

template <class Header>
void DocumentEditor::presetHeader(Header &header, QString Header::*number, QDateTime Header::*time,
                                  QString Header::*operatorName)
{
    if (m_mode != WindowRequest::Mode::Add)
        return;
    header.*number = preset(m_kind.numberColumn).toString();
    header.zxzt = preset(QStringLiteral("zxzt"), ExecutionState::Pending).toString();
    header.*time = presetTime();
    header.*operatorName = preset(m_kind.operatorColumn, loginName()).toString();
    if constexpr (requires { header.jszt; })
        header.jszt = preset(QStringLiteral("jszt"), SettlementState::Open).toString();
    if constexpr (requires { header.bzshl; })
        header.bzshl = preset(QStringLiteral("bzshl")).toDouble();
    if constexpr (requires { header.zzl; })
        header.zzl = preset(QStringLiteral("zzl")).toDouble();
}

template <class Store, class Header>
void DocumentEditor::readDocument(Header &header)
{
    if (m_mode == WindowRequest::Mode::Add || m_unreadable)
        return;
    try {
        auto document = Store(db()).load(m_documentId);
        header = std::move(document.header);
        m_lines = std::move(document.lines);
        m_notices = std::move(document.notices);
        m_loaded = std::move(document.loaded);
    } catch (const DbError &e) {
        unreadable(e);
    }
}

template <class Store, class Header>
void DocumentEditor::saveDocument(Header &current, Header header, QString Header::*number)
{
    decltype(Store(db()).save(header, m_lines, m_loaded)) result;
    try {
        result = Store(db()).save(header, m_lines, m_loaded);
    } catch (const DbError &e) {
        saveFailed(e);
        return;
    }
    if (!result.saved()) {
        refused(result.refusal);
        return;
    }
    // Only a committed save hands out ids, so a failed one can simply be repeated.
    header.id = result.headerId;
    m_documentId = result.headerId;
    header.*number = result.number;
    current = std::move(header);
    saved(result.number, result.takenNumber, result.profileIds, result.hardwareIds);
}
