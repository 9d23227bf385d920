/*
 * Drives the purchase, sales and transfer editors (TRkdEditF, TXsdEditF, TDbdEditF) with real key
 * and mouse events, the way a person uses them. Fixture saves one document of a kind through its
 * Store and open() builds the editor on it. storedColumn, stored and setStored map a grid caption
 * to its detail-table column, so a test can compare what the grid shows with what was saved, or
 * change the row underneath the editor as another workstation would. typeIntoCell and endEdit open
 * a cell editor with a keypress and leave it by Enter, Tab or a click. Tests that involve the main
 * window turn off quit-on-last-window-closed and drive the editor from whenModal callbacks that
 * are set up before the call that opens it.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "CloseBoxFilter.h"
#include "DataGrid.h"
#include "DbdEditFrm.h"
#include "DocumentFixture.h"
#include "DocumentWindows.h"
#include "MainFrm.h"
#include "ModalDriver.h"
#include "PurchaseStore.h"
#include "RkdEditFrm.h"
#include "SalesStore.h"
#include "TransferStore.h"
#include "XsdEditFrm.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#endif

// The three document editors as a person uses them: shown, typed into through the
// cells' own editors and the header fields, saved and closed.

namespace {

// Selects the editor class, the Store, the detail table and the document noun that a test row
// works with.
enum class Kind { Purchase, Sales, Transfer };

// One stored document per kind, each with a profile line (6000 mm of a 1 kg/m profile)
// and a hardware line whose numbers carry four decimals.
struct Fixture : AppFixture
{
    // Also supplies the default warehouse and supplier that every stored document refers to.
    DocumentData data{t.db()};
    int customer = 0;
    int destination = 0;
    int profile = 0;
    int hardware = 0;

    Fixture()
    {
        Db &db = t.db();
        customer = addCustomer(u"建材店"_s);
        destination = addWarehouse(u"二号仓"_s);
        profile = data.addProduct(u"A1"_s, 1, 1);
        hardware = data.addProduct(u"H1"_s, 2);
        // Ten pieces worth 40 in stock: a transfer takes them at 4 a piece.
        db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, je) values (?, ?, 0, 10, 40)"_s, {hardware, data.warehouse});
    }

    // One line in each grid. The actual weight 15.075 is 2.5125 × 6 m × 1 kg/m, and the loss rate
    // 0.0125 is the rate that the sales amounts later multiply by as 1.0125.
    DocumentLines storedLines()
    {
        DocumentLines lines;
        DocumentLine p = DocumentLine::newProfile(data.product(profile), {}, {});
        p.quantity = 2.5125;
        p.soldLength = 6000;
        p.price = 12.3456;
        p.lossRate = 0.0125;
        p.actualWeight = 15.075;
        DocumentLine h = DocumentLine::newHardware(data.product(hardware), {}, {});
        h.quantity = 2.5125;
        h.price = 12.3456;
        lines.profiles << p;
        lines.hardware << h;
        return lines;
    }

    int store(Kind kind)
    {
        // Every kind is saved on this fixed day. The test that needs a list to show the document
        // re-dates it to now.
        const QDateTime day(QDate(2026, 3, 5), QTime(0, 0));
        switch (kind) {
        case Kind::Purchase: {
            PurchaseHeader h;
            h.rkbh = u"R1"_s;
            h.zxzt = u"未执行"_s;
            h.jszt = u"未结算"_s;
            h.rksj = day;
            h.czr = u"经理"_s;
            h.ckId = data.warehouse;
            h.gysId = data.supplier;
            // Returns the header id that the editor is then opened on with WindowRequest::edit or
            // view.
            return PurchaseStore(t.db()).save(h, storedLines()).headerId;
        }
        case Kind::Sales: {
            SalesHeader h;
            h.xsbh = u"X1"_s;
            h.zxzt = u"未执行"_s;
            h.jszt = u"未结算"_s;
            h.xsrq = day;
            h.fhr = u"经理"_s;
            h.ckId = data.warehouse;
            h.khId = customer;
            return SalesStore(t.db()).save(h, storedLines()).headerId;
        }
        case Kind::Transfer: {
            TransferHeader h;
            h.dbdh = u"D1"_s;
            h.zxzt = u"未执行"_s;
            h.dbrq = day;
            h.dbr = u"经理"_s;
            h.dcckId = data.warehouse;
            h.drckId = destination;
            return TransferStore(t.db()).save(h, storedLines()).headerId;
        }
        }
        // Reached only for a value outside the three kinds.
        return 0;
    }

    // The caller owns the dialog. It is built but not shown; showActive does that.
    std::unique_ptr<QDialog> open(Kind kind, const WindowRequest &request)
    {
        switch (kind) {
        case Kind::Purchase:
            return std::make_unique<TRkdEditF>(app, request);
        case Kind::Sales:
            return std::make_unique<TXsdEditF>(app, request);
        case Kind::Transfer:
            return std::make_unique<TDbdEditF>(app, request);
        }
        return {};
    }

    // The stored column behind a grid column, on the document's only line of that grid.
    struct StoredColumn
    {
        QString table;
        QString column;
        QString line;
    };
    StoredColumn storedColumn(Kind kind, const QString &grid, const QString &caption) const
    {
        // Both quantity captions map to rksl: 入库数量 in the profile grid, 数量 in the hardware grid.
        static const QHash<QString, QString> purchase{{u"入库数量"_s, u"rksl"_s}, {u"数量"_s, u"rksl"_s},
                                                      {u"单价"_s, u"dj"_s},       {u"实际重量"_s, u"sjzl"_s},
                                                      {u"型材长度"_s, u"xccd"_s}};
        static const QHash<QString, QString> sales{{u"数量"_s, u"xssl"_s},       {u"单价"_s, u"dj"_s},
                                                   {u"包装损耗率"_s, u"bzshl"_s}, {u"实际重量"_s, u"sjzl"_s},
                                                   {u"销售长度"_s, u"xscd"_s},   {u"型材长度"_s, u"xccd"_s}};
        static const QHash<QString, QString> transfer{{u"数量"_s, u"sl"_s}, {u"型材长度"_s, u"xccd"_s}};
        // Profile lines are stored with lx = 1 and hardware lines with lx = 2, so the condition
        // picks the single line of that grid.
        const QString lx = grid == u"cxTreeList1"_s ? u"lx = 1"_s : u"lx = 2"_s;
        switch (kind) {
        case Kind::Purchase:
            // The purchase the transfer prices come from is a document of its own.
            return {u"rkd_c"_s, purchase.value(caption), lx + u" and rkdId = (select AutoID from rkd_m where rkbh = 'R1')"_s};
        case Kind::Sales:
            // Sales and transfer need no header condition: each fixture saves only one document of
            // that kind.
            return {u"xsd_c"_s, sales.value(caption), lx};
        case Kind::Transfer:
            return {u"dbd_c"_s, transfer.value(caption), lx};
        }
        return {};
    }
    double stored(Kind kind, const QString &grid, const QString &caption)
    {
        const StoredColumn c = storedColumn(kind, grid, caption);
        // Table and column come from the fixed maps above; the value is read as a double, so a
        // missing row reads as 0.
        return t.db().scalar(u"select %1 from %2 where %3"_s.arg(c.column, c.table, c.line)).toDouble();
    }
    void setStored(Kind kind, const QString &grid, const QString &caption, double value)
    {
        const StoredColumn c = storedColumn(kind, grid, caption);
        // The new value is bound as a parameter. This is how a test changes a saved line the
        // editor has already loaded.
        t.db().exec(u"update %1 set %2 = ? where %3"_s.arg(c.table, c.column, c.line), {value});
    }
};

// The document noun that starts the editors' save, question and conflict messages; callers turn it
// into a QString with fromUtf8.
const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Purchase: return "入库单";
    case Kind::Sales: return "销售单";
    case Kind::Transfer: return "调拨单";
    }
    return "";
}

// True while the grid's current cell has its editor open.
bool editing(DataGrid *grid)
{
    // indexWidget gives the editor open on that index, or null when none is open.
    return grid->indexWidget(grid->currentIndex()) != nullptr;
}

// Returns -1 when no column has the caption; index(row, -1) is then invalid and value() reads 0.
int columnOf(const QAbstractItemModel *model, const QString &caption)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    return -1;
}

double value(DataGrid *grid, int row, const QString &caption)
{
    // EditRole gives the full stored number, not the text the cell shows, so four and five
    // decimals can be compared exactly.
    return grid->model()->index(row, columnOf(grid->model(), caption)).data(Qt::EditRole).toDouble();
}

// The operator's name field, a plain text field every editor has.
QLineEdit *operatorField(QDialog &editor)
{
    // Returns the first of the two names that exists in the dialog, or null when it has neither.
    for (const char *name : {"EditCzr", "EditDbr"}) {
        if (auto *edit = editor.findChild<QLineEdit *>(QLatin1String(name)))
            return edit;
    }
    return nullptr;
}

void showActive(QDialog &editor)
{
    editor.show();
    editor.activateWindow();
    // QVERIFY inside a void helper returns only from the helper. The failure is still recorded,
    // but the calling test goes on.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
}

// Key presses for the text; a character beyond ASCII comes as the text of its key
// press, as an input method hands it over.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // ASCII goes through keyClick so Qt fills in the key code; any other character is sent as
        // Key_unknown carrying its text.
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types into a cell as a person does: the first key on the grid opens the cell's own
// editor, the rest goes to whatever has the focus then.
void typeIntoCell(DataGrid *grid, const QModelIndex &index, const QString &text)
{
    grid->setFocus();
    grid->setCurrentIndex(index);
    // The first character must be ASCII: toLatin1 turns any other into 0. The text must not be
    // empty either.
    QTest::keyClick(grid, text.at(0).toLatin1());
    QVERIFY2(editing(grid), "the cell did not open an editor");
    // The editor the first key opened now has the focus and receives the rest of the text.
    typeText(QApplication::focusWidget(), text.mid(1));
}

// Ends the open cell edit: "enter", "tab", or "click" on another field.
void endEdit(QDialog &editor, const QString &how)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    if (how == u"enter"_s)
        QTest::keyClick(focus, Qt::Key_Return);
    else if (how == u"tab"_s)
        QTest::keyClick(focus, Qt::Key_Tab);
    else
        QTest::mouseClick(operatorField(editor), Qt::LeftButton);
}

// A window of the main window holding changes that are not saved yet.
class UnsavedWindow : public QWidget
{
public:
    explicit UnsavedWindow(Messages &messages)
        : m_messages(messages)
    {
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Cancel keeps the window open; Yes and No both let it close, and nothing is saved either
        // way.
        if (m_messages.askYesNoCancel(u"窗口已修改，是否保存？"_s) == Messages::Answer::Cancel)
            event->ignore();
    }

private:
    Messages &m_messages;
};

// Clearing first makes value(0) the first message this save shows, or an empty string if it shows
// none.
QString save(Fixture &f, QDialog &editor)
{
    f.messages.clear();
    editor.findChild<QPushButton *>(u"btnSave"_s)->click();
    return f.messages.texts().value(0);
}

} // namespace

class TestEditorTyping : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void typedValueIsKept_data();
    void typedValueIsKept();
    void lookingAtACellChangesNothing_data();
    void lookingAtACellChangesNothing();
    void textThatIsNoNumberIsRefused_data();
    void textThatIsNoNumberIsRefused();
    void headerNumbersAreRead_data();
    void headerNumbersAreRead();
    void closingAsksAboutUnsavedChanges_data();
    void closingAsksAboutUnsavedChanges();
    void saveKeepsWhatAnotherWorkstationSaved_data();
    void saveKeepsWhatAnotherWorkstationSaved();
    void cellBeingTypedCountsOnClosing_data();
    void cellBeingTypedCountsOnClosing();
    void quittingAsksTheOpenEditorFirst_data();
    void quittingAsksTheOpenEditorFirst();
    void closingTheMainWindowAsksTheOpenEditorFirst_data();
    void closingTheMainWindowAsksTheOpenEditorFirst();
    void enterGoesFromQuantityToPrice_data();
    void enterGoesFromQuantityToPrice();
    void stockPanelLeavesTheRowsInPlace_data();
    void stockPanelLeavesTheRowsInPlace();
    void viewModeIsReadOnly_data();
    void viewModeIsReadOnly();
    void mainWindowAsksItsWindowsFirst();
    void typedTextStopsAtItsColumnsLimit_data();
    void typedTextStopsAtItsColumnsLimit();
};

void TestEditorTyping::typedValueIsKept_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<double>("kept");
    QTest::addColumn<QString>("derived");       // a column the line recomputes from it
    QTest::addColumn<double>("derivedValue");
    QTest::addColumn<QString>("focusAfter");    // the column Enter moves to; empty: not checked

    const QString profiles = u"cxTreeList1"_s;
    const QString hardware = u"cxTreeList2"_s;
    // Purchase: 6000 mm × 1 kg/m × 51 bars = 306 kg, at 12.3456.
    QTest::newRow("purchase quantity, Enter") << Kind::Purchase << profiles << u"入库数量"_s << u"51"_s << u"enter"_s
                                              << 51.0 << u"重量"_s << 306.0 << u"单价"_s;
    // Tab row: the amount is the new weight times the price, 306 × 12.3456.
    QTest::newRow("purchase quantity, Tab") << Kind::Purchase << profiles << u"入库数量"_s << u"51"_s << u"tab"_s
                                            << 51.0 << u"金额"_s << 306 * 12.3456 << QString();
    QTest::newRow("purchase quantity, click") << Kind::Purchase << profiles << u"入库数量"_s << u"51"_s << u"click"_s
                                              << 51.0 << u"重量"_s << 306.0 << QString();
    // A new price is multiplied by the actual weight 15.075, not by a weight computed from length
    // and quantity.
    QTest::newRow("purchase price, Enter") << Kind::Purchase << profiles << u"单价"_s << u"12.3457"_s << u"enter"_s
                                           << 12.3457 << u"金额"_s << 15.075 * 12.3457 << QString();
    // 3 × 12.3456 = 37.0368, and the total shows as 37.04; in the next row 2.5 × 2.5125 = 6.28125
    // shows as 6.28.
    QTest::newRow("purchase hardware quantity, Enter") << Kind::Purchase << hardware << u"数量"_s << u"3"_s << u"enter"_s
                                                       << 3.0 << u"总金额"_s << 37.04 << u"单价"_s;
    QTest::newRow("purchase hardware price, Tab") << Kind::Purchase << hardware << u"单价"_s << u"2.5"_s << u"tab"_s
                                                  << 2.5 << u"总金额"_s << 6.28 << QString();
    // Sales: the same weights, the amount raised by the loss rate.
    QTest::newRow("sales quantity, Enter") << Kind::Sales << profiles << u"数量"_s << u"51"_s << u"enter"_s << 51.0
                                           << u"理论重量"_s << 306.0 << u"单价"_s;
    // The sales amount is price × actual weight × (1 + loss rate): 12.3456 × 15.075 × 1.05.
    QTest::newRow("sales loss rate, Tab") << Kind::Sales << profiles << u"包装损耗率"_s << u"0.05"_s << u"tab"_s << 0.05
                                          << u"金额"_s << 12.3456 * (15.075 * 1.05) << QString();
    QTest::newRow("sales price, click") << Kind::Sales << profiles << u"单价"_s << u"20.1234"_s << u"click"_s << 20.1234
                                        << u"金额"_s << 20.1234 * (15.075 * 1.0125) << QString();
    QTest::newRow("sales hardware quantity, Enter") << Kind::Sales << hardware << u"数量"_s << u"3"_s << u"enter"_s << 3.0
                                                    << u"总金额"_s << 37.04 << QString();
    // Transfer: priced from the stock; hardware at the average purchase price 4.
    QTest::newRow("transfer quantity, Enter") << Kind::Transfer << profiles << u"数量"_s << u"51"_s << u"enter"_s << 51.0
                                              << u"理论重量"_s << 306.0 << QString();
    // The row expects the theoretical weight to stay at 15.075 after the length changes.
    QTest::newRow("transfer length, click") << Kind::Transfer << profiles << u"型材长度"_s << u"4500"_s << u"click"_s
                                            << 4500.0 << u"理论重量"_s << 15.075 << QString();
    // Priced from stock at 40 / 10 = 4 a piece, so 3 pieces come to 12.
    QTest::newRow("transfer hardware quantity, Tab") << Kind::Transfer << hardware << u"数量"_s << u"3"_s << u"tab"_s
                                                     << 3.0 << u"金额"_s << 12.0 << QString();
}

void TestEditorTyping::typedValueIsKept()
{
    QFETCH(Kind, kind);
    QFETCH(QString, grid);
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QString, ending);
    QFETCH(double, kept);
    QFETCH(QString, derived);
    QFETCH(double, derivedValue);
    QFETCH(QString, focusAfter);
    // Fails the test on any warning that mentions commitData, as Qt prints when an editor is
    // committed to a view it does not belong to.
    QTest::failOnWarning(QRegularExpression(u"commitData"_s));
    Fixture f;
    const std::unique_ptr<QDialog> editor = f.open(kind, WindowRequest::edit(f.store(kind)));
    showActive(*editor);
    auto *g = editor->findChild<DataGrid *>(grid);
    // The column is located by its caption, so the rows above need not know column positions.
    typeIntoCell(g, g->model()->index(0, columnOf(g->model(), caption)), typed);
    endEdit(*editor, ending);
    // QTRY because the grid may take the typed value through queued events after the edit ends.
    QTRY_COMPARE(value(g, 0, caption), kept);
    QTRY_COMPARE(value(g, 0, derived), derivedValue);
    if (!focusAfter.isEmpty()) {
        // Only the Enter rows name a column. Enter must leave row 0 and move the cursor to that
        // column.
        QTRY_COMPARE(g->currentIndex().column(), columnOf(g->model(), focusAfter));
        QCOMPARE(g->currentIndex().row(), 0);
    }
    // Rendering the dialog after the edit must produce an image.
    QVERIFY(!editor->grab().isNull());
    QCOMPARE(save(f, *editor), QString::fromUtf8(kindName(kind)) + u"保存成功!"_s);
    // The saved value is the typed one, read from the column that storedColumn maps the caption
    // to.
    QCOMPARE(f.stored(kind, grid, caption), kept);
}

void TestEditorTyping::lookingAtACellChangesNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<double>("storedValue");

    QTest::newRow("purchase quantity") << Kind::Purchase << u"cxTreeList1"_s << u"入库数量"_s << u"enter"_s << 2.5125;
    // Stored with more decimals than the editor shows, it is not rounded by a look.
    QTest::newRow("purchase quantity, five decimals") << Kind::Purchase << u"cxTreeList1"_s << u"入库数量"_s
                                                      << u"click"_s << 2.51256;
    QTest::newRow("purchase price") << Kind::Purchase << u"cxTreeList1"_s << u"单价"_s << u"tab"_s << 12.3456;
    QTest::newRow("purchase hardware price") << Kind::Purchase << u"cxTreeList2"_s << u"单价"_s << u"click"_s << 12.3456;
    QTest::newRow("sales loss rate") << Kind::Sales << u"cxTreeList1"_s << u"包装损耗率"_s << u"tab"_s << 0.0125;
    QTest::newRow("sales price") << Kind::Sales << u"cxTreeList1"_s << u"单价"_s << u"click"_s << 12.3456;
    QTest::newRow("sales quantity") << Kind::Sales << u"cxTreeList1"_s << u"数量"_s << u"tab"_s << 2.5125;
    QTest::newRow("transfer hardware quantity") << Kind::Transfer << u"cxTreeList2"_s << u"数量"_s << u"tab"_s << 2.5125;
}

void TestEditorTyping::lookingAtACellChangesNothing()
{
    QFETCH(Kind, kind);
    QFETCH(QString, grid);
    QFETCH(QString, caption);
    QFETCH(QString, ending);
    QFETCH(double, storedValue);
    Fixture f;
    const int id = f.store(kind);
    // Changed before the editor opens, so the editor loads the five-decimal value.
    f.setStored(kind, grid, caption, storedValue);
    const std::unique_ptr<QDialog> editor = f.open(kind, WindowRequest::edit(id));
    showActive(*editor);
    auto *g = editor->findChild<DataGrid *>(grid);
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, columnOf(g->model(), caption)));
    // F2 opens the cell's editor without typing into it, so ending the edit must leave the value
    // as loaded.
    QTest::keyClick(g, Qt::Key_F2);
    QVERIFY(editing(g));
    endEdit(*editor, ending);
    // Lets any commit that the end of the edit queued reach the model before saving.
    QCoreApplication::processEvents();
    QCOMPARE(save(f, *editor), QString::fromUtf8(kindName(kind)) + u"保存成功!"_s);
    QCOMPARE(f.stored(kind, grid, caption), storedValue);
    // On the purchase and sales profile grids, the actual weight must also survive the look
    // unchanged.
    if (kind != Kind::Transfer && grid == u"cxTreeList1"_s)
        QCOMPARE(f.stored(kind, grid, u"实际重量"_s), 15.075);
}

void TestEditorTyping::textThatIsNoNumberIsRefused_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ending");    // "save": 保存 clicked straight from the cell

    QTest::newRow("letters") << Kind::Purchase << u"cxTreeList1"_s << u"入库数量"_s << u"abc"_s << u"tab"_s;
    // "save" rows click 保存 while the cell is still open, so the save must read the cell and refuse
    // it first.
    QTest::newRow("thousands separator") << Kind::Sales << u"cxTreeList1"_s << u"单价"_s << u"1,000"_s << u"save"_s;
    QTest::newRow("unit") << Kind::Sales << u"cxTreeList1"_s << u"包装损耗率"_s << u"5%"_s << u"click"_s;
    QTest::newRow("nan") << Kind::Transfer << u"cxTreeList2"_s << u"数量"_s << u"nan"_s << u"save"_s;
    QTest::newRow("inf") << Kind::Purchase << u"cxTreeList2"_s << u"单价"_s << u"inf"_s << u"enter"_s;
}

void TestEditorTyping::textThatIsNoNumberIsRefused()
{
    QFETCH(Kind, kind);
    QFETCH(QString, grid);
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QString, ending);
    Fixture f;
    const std::unique_ptr<QDialog> editor = f.open(kind, WindowRequest::edit(f.store(kind)));
    showActive(*editor);
    auto *g = editor->findChild<DataGrid *>(grid);
    const double before = value(g, 0, caption);
    typeIntoCell(g, g->model()->index(0, columnOf(g->model(), caption)), typed);
    if (ending == u"save"_s)
        QTest::mouseClick(editor->findChild<QPushButton *>(u"btnSave"_s), Qt::LeftButton);
    else
        endEdit(*editor, ending);
    // The refusal names the caption and the exact text typed; QTRY because it can come from a
    // queued commit.
    QTRY_COMPARE(f.messages.texts(), QStringList{caption + u"["_s + typed + u"]不是有效的数字!"_s});
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
    // Both the grid and the saved line keep the value from before the typing.
    QCOMPARE(value(g, 0, caption), before);
    QCOMPARE(f.stored(kind, grid, caption), before);
    // The editor stays open after the refusal.
    QVERIFY(editor->isVisible());
}

void TestEditorTyping::headerNumbersAreRead_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("typed");

    // Header fields are checked on save; the message uses the field's label, for example 运费 for
    // edtEditYf.
    QTest::newRow("purchase freight nan") << Kind::Purchase << u"edtEditYf"_s << u"运费"_s << u"nan"_s;
    QTest::newRow("purchase freight 1,000") << Kind::Purchase << u"edtEditYf"_s << u"运费"_s << u"1,000"_s;
    QTest::newRow("purchase total weight nan") << Kind::Purchase << u"edtZZL"_s << u"实际总重量"_s << u"nan"_s;
    QTest::newRow("sales freight nan") << Kind::Sales << u"EditYf"_s << u"运费"_s << u"nan"_s;
    QTest::newRow("sales freight 20元") << Kind::Sales << u"EditYf"_s << u"运费"_s << u"20元"_s;
    QTest::newRow("sales total weight nan") << Kind::Sales << u"edtZZL"_s << u"实际总重量"_s << u"nan"_s;
    QTest::newRow("sales total weight inf") << Kind::Sales << u"edtZZL"_s << u"实际总重量"_s << u"inf"_s;
}

void TestEditorTyping::headerNumbersAreRead()
{
    QFETCH(Kind, kind);
    QFETCH(QString, field);
    QFETCH(QString, label);
    QFETCH(QString, typed);
    Fixture f;
    const int id = f.store(kind);
    const std::unique_ptr<QDialog> editor = f.open(kind, WindowRequest::edit(id));
    showActive(*editor);
    auto *edit = editor->findChild<QLineEdit *>(field);
    edit->setFocus();
    // selectAll makes the typed text replace what the field held instead of adding to it.
    edit->selectAll();
    typeText(edit, typed);
    // Clicking the operator field takes the focus out of the number field before the save is
    // clicked.
    QTest::mouseClick(operatorField(*editor), Qt::LeftButton);
    QCOMPARE(save(f, *editor), label + u"["_s + typed + u"]不是有效的数字!"_s);
    QVERIFY(editor->isVisible());
    // Nothing was written: the document keeps what it had.
    const QString table = kind == Kind::Purchase ? u"rkd_m"_s : u"xsd_m"_s;
    // The fixture stores both header numbers as 0, so any write would show up here.
    QCOMPARE(f.t.db().scalar(u"select yf from %1 where AutoID = ?"_s.arg(table), {id}).toDouble(), 0.0);
    QCOMPARE(f.t.db().scalar(u"select zzl from %1 where AutoID = ?"_s.arg(table), {id}).toDouble(), 0.0);
    // The profile line's actual weight stays at the value stored with it.
    QCOMPARE(f.stored(kind, u"cxTreeList1"_s, u"实际重量"_s), 15.075);
    QVERIFY(!editor->grab().isNull());
}

void TestEditorTyping::closingAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("change");    // "line", "header" or none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("closeBox");     // the window's close box instead of 关闭
    QTest::addColumn<Messages::Answer>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<double>("storedQuantity");

    using A = Messages::Answer;
    // Changing the line to 7 and answering Yes saves 7 and closes the editor.
    QTest::newRow("purchase line, save") << Kind::Purchase << u"line"_s << u"7"_s << false << A::Yes << true << 7.0;
    QTest::newRow("purchase header, don't save") << Kind::Purchase << u"header"_s << u"张"_s << false << A::No << true
                                                 << 2.5125;
    QTest::newRow("purchase line, save refused") << Kind::Purchase << u"line"_s << u"0"_s << false << A::Yes << false
                                                 << 2.5125;
    QTest::newRow("sales line, cancel") << Kind::Sales << u"line"_s << u"7"_s << false << A::Cancel << false << 2.5125;
    // The close box and 关闭 must lead to the same question.
    QTest::newRow("sales header, save") << Kind::Sales << u"header"_s << u"张"_s << true << A::Yes << true << 2.5125;
    QTest::newRow("transfer line, don't save") << Kind::Transfer << u"line"_s << u"7"_s << true << A::No << true
                                               << 2.5125;
    QTest::newRow("transfer header, cancel") << Kind::Transfer << u"header"_s << u"张"_s << false << A::Cancel << false
                                             << 2.5125;
    // With nothing changed no question comes, so the queued Cancel is never used and the window
    // closes.
    QTest::newRow("transfer unchanged") << Kind::Transfer << QString() << QString() << false << A::Cancel << true
                                        << 2.5125;
}

void TestEditorTyping::closingAsksAboutUnsavedChanges()
{
    QFETCH(Kind, kind);
    QFETCH(QString, change);
    QFETCH(QString, typed);
    QFETCH(bool, closeBox);
    QFETCH(Messages::Answer, answer);
    QFETCH(bool, closes);
    QFETCH(double, storedQuantity);
    Fixture f;
    const std::unique_ptr<QDialog> editor = f.open(kind, WindowRequest::edit(f.store(kind)));
    showActive(*editor);
    auto *g = editor->findChild<DataGrid *>(u"cxTreeList1"_s);
    const QString quantity = kind == Kind::Purchase ? u"入库数量"_s : u"数量"_s;
    if (change == u"line"_s) {
        typeIntoCell(g, g->model()->index(0, columnOf(g->model(), quantity)), typed);
        endEdit(*editor, u"tab"_s);
        // Tab ends the cell edit before the close, so the change is already in the grid.
        QTRY_COMPARE(value(g, 0, quantity), typed.toDouble());
    } else if (change == u"header"_s) {
        QLineEdit *name = operatorField(*editor);
        name->setFocus();
        // end(false) moves the cursor to the end without selecting, so the typed character is
        // added after the stored operator name.
        name->end(false);
        typeText(name, typed);
    }
    f.messages.clear();
    // A single answer for the one question the close asks.
    f.messages.choices = {answer};
    if (closeBox)
        editor->close();
    else
        editor->findChild<QPushButton *>(u"btnClose"_s)->click();

    const QString question = QString::fromUtf8(kindName(kind)) + u"已修改，是否保存？"_s;
    QCOMPARE(f.messages.texts().value(0), change.isEmpty() ? QString() : question);
    QCOMPARE(editor->isVisible(), !closes);
    QCOMPARE(f.stored(kind, u"cxTreeList1"_s, quantity), storedQuantity);
    if (change == u"header"_s) {
        const QString stored = kind == Kind::Purchase ? u"select czr from rkd_m where rkbh = 'R1'"_s
                             : kind == Kind::Sales    ? u"select fhr from xsd_m"_s
                                                      : u"select dbr from dbd_m"_s;
        const bool saved = answer == Messages::Answer::Yes;
        // With Yes the operator field holds the stored name with the typed character appended;
        // otherwise the stored name is unchanged.
        QCOMPARE(f.t.db().scalar(stored).toString(), saved ? u"经理张"_s : u"经理"_s);
    }
    // Only the refused zero-quantity row gets here: its second message is the save's refusal of
    // that quantity.
    if (!closes && answer == Messages::Answer::Yes)
        QCOMPARE(f.messages.texts().value(1), u"型材[A1名]的入库数量为0,请填写!"_s);
}

void TestEditorTyping::saveKeepsWhatAnotherWorkstationSaved_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("other");     // what the other workstation saved: "header" or "line"
    QTest::addColumn<QString>("how");       // 保存, or the close box or 关闭 answered 保存 with the cell still open

    QTest::newRow("purchase, header") << Kind::Purchase << u"header"_s << u"保存"_s;
    QTest::newRow("purchase, same line") << Kind::Purchase << u"line"_s << u"保存"_s;
    QTest::newRow("purchase, same line, 关闭") << Kind::Purchase << u"line"_s << u"关闭"_s;
    QTest::newRow("sales, header, close box") << Kind::Sales << u"header"_s << u"close box"_s;
    QTest::newRow("sales, same line, close box") << Kind::Sales << u"line"_s << u"close box"_s;
    QTest::newRow("transfer, header, 关闭") << Kind::Transfer << u"header"_s << u"关闭"_s;
    QTest::newRow("transfer, same line, close box") << Kind::Transfer << u"line"_s << u"close box"_s;
}

// Another workstation saves the open document; the quantity typed here is saved
// beside its operator, or, where it changed the same line, the save is refused and the
// editor stays open with what was typed.
void TestEditorTyping::saveKeepsWhatAnotherWorkstationSaved()
{
    QFETCH(Kind, kind);
    QFETCH(QString, other);
    QFETCH(QString, how);
    Fixture f;
    const int id = f.store(kind);
    const std::unique_ptr<QDialog> editor = f.open(kind, WindowRequest::edit(id));
    showActive(*editor);
    auto *g = editor->findChild<DataGrid *>(u"cxTreeList1"_s);
    const QString quantity = kind == Kind::Purchase ? u"入库数量"_s : u"数量"_s;
    // For the close rows the cell stays open, so the close itself has to take the typed 51.
    typeIntoCell(g, g->model()->index(0, columnOf(g->model(), quantity)), u"51"_s);
    const bool saveButton = how == u"保存"_s;
    if (saveButton) {
        endEdit(*editor, u"tab"_s);
        QTRY_COMPARE(value(g, 0, quantity), 51.0);
    }

    // Fixed names of the kind's header table and operator column.
    const QString header = kind == Kind::Purchase ? u"rkd_m"_s : kind == Kind::Sales ? u"xsd_m"_s : u"dbd_m"_s;
    const QString operatorColumn = kind == Kind::Purchase ? u"czr"_s : kind == Kind::Sales ? u"fhr"_s : u"dbr"_s;
    if (other == u"header"_s)
        f.t.db().exec(u"update %1 set %2 = '别人' where AutoID = ?"_s.arg(header, operatorColumn), {id});
    else
        f.setStored(kind, u"cxTreeList1"_s, quantity, 7);

    f.messages.clear();
    f.messages.choices = {Messages::Answer::Yes};
    if (saveButton)
        editor->findChild<QPushButton *>(u"btnSave"_s)->click();
    else if (how == u"关闭"_s)
        QTest::mouseClick(editor->findChild<QPushButton *>(u"btnClose"_s), Qt::LeftButton);
    else
        editor->close();
    const QString noun = QString::fromUtf8(kindName(kind));
    const QString number = kind == Kind::Purchase ? u"R1"_s : kind == Kind::Sales ? u"X1"_s : u"D1"_s;
    QStringList expected;
    // Closing asks its question before saving; the 保存 button saves without asking.
    if (!saveButton)
        expected << noun + u"已修改，是否保存？"_s;
    const bool refused = other == u"line"_s;
    // Either the conflict message with the noun and the document number, or the save message.
    expected << (refused ? u"%1[%2]已被其他工作站修改,请重新打开后再保存!"_s.arg(noun, number) : noun + u"保存成功!"_s);
    QCOMPARE(f.messages.texts(), expected);
    QCOMPARE(editor->isVisible(), refused);
    // A refused save leaves the other workstation's 7; otherwise the 51 typed here is stored.
    QCOMPARE(f.stored(kind, u"cxTreeList1"_s, quantity), refused ? 7.0 : 51.0);
    // The same fixed names; the id is bound.
    QCOMPARE(f.t.db().scalar(u"select %1 from %2 where AutoID = ?"_s.arg(operatorColumn, header), {id}).toString(),
             refused ? u"经理"_s : u"别人"_s);
    if (refused) {
        // After the refusal the grid still shows what was typed.
        QCOMPARE(value(g, 0, quantity), 51.0);
        QVERIFY(!editor->grab().isNull());
    }
}

void TestEditorTyping::cellBeingTypedCountsOnClosing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("how");
    QTest::addColumn<Messages::Answer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<double>("shown");     // the cell's value afterwards
    QTest::addColumn<double>("stored");

    using A = Messages::Answer;
    // With the cell still open, the typed 7 counts as a change: it is asked about and saved on
    // Yes.
    QTest::newRow("purchase, close box, save") << Kind::Purchase << u"close box"_s << A::Yes << true << true << 7.0
                                               << 7.0;
    // Cancel keeps the editor open with 7 in the cell and the stored quantity unchanged.
    QTest::newRow("sales, close box, cancel") << Kind::Sales << u"close box"_s << A::Cancel << true << false << 7.0
                                              << 2.5125;
    QTest::newRow("transfer, close box, don't save") << Kind::Transfer << u"close box"_s << A::No << true << true
                                                     << 7.0 << 2.5125;
    QTest::newRow("sales, 关闭, save") << Kind::Sales << u"关闭"_s << A::Yes << true << true << 7.0 << 7.0;
    // Esc in the cell takes the typing back, as in any grid; the next Esc closes.
    QTest::newRow("transfer, Esc twice") << Kind::Transfer << u"Esc"_s << A::Cancel << false << true << 2.5125
                                         << 2.5125;
    // A number refused on the way keeps the window open to say so.
    QTest::newRow("purchase, close box, letters") << Kind::Purchase << u"close box"_s << A::Yes << false << false
                                                  << 2.5125 << 2.5125;
}

// F2 in a quantity cell, a digit typed, and the window closed without leaving the cell.
void TestEditorTyping::cellBeingTypedCountsOnClosing()
{
    QFETCH(Kind, kind);
    QFETCH(QString, how);
    QFETCH(Messages::Answer, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closes);
    QFETCH(double, shown);
    QFETCH(double, stored);
    Fixture f;
    const std::unique_ptr<QDialog> editor = f.open(kind, WindowRequest::edit(f.store(kind)));
    showActive(*editor);
    auto *g = editor->findChild<DataGrid *>(u"cxTreeList1"_s);
    const QString quantity = kind == Kind::Purchase ? u"入库数量"_s : u"数量"_s;
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, columnOf(g->model(), quantity)));
    QTest::keyClick(g, Qt::Key_F2);
    QVERIFY(editing(g));
    // The row's tag decides the typing: the row whose tag ends in "letters" types text that is not
    // a number.
    const bool letters = QByteArray(QTest::currentDataTag()).endsWith("letters");
    typeText(QApplication::focusWidget(), letters ? u"abc"_s : u"7"_s);
    f.messages.clear();
    f.messages.choices = {answer};
    if (how == u"close box"_s) {
        editor->close();
    } else if (how == u"关闭"_s) {
        QTest::mouseClick(editor->findChild<QPushButton *>(u"btnClose"_s), Qt::LeftButton);
    } else {
        // The first Esc takes the typing back and must leave the editor open; the second Esc
        // closes it without asking.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(editor->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }

    const QString question = QString::fromUtf8(kindName(kind)) + u"已修改，是否保存？"_s;
    if (letters)
        QTRY_COMPARE(f.messages.texts(), QStringList{quantity + u"[abc]不是有效的数字!"_s});
    else
        QCOMPARE(f.messages.texts().value(0), asked ? question : QString());
    QCOMPARE(editor->isVisible(), !closes);
    QCOMPARE(value(g, 0, quantity), shown);
    QCOMPARE(f.stored(kind, u"cxTreeList1"_s, quantity), stored);
}

void TestEditorTyping::quittingAsksTheOpenEditorFirst_data()
{
    QTest::addColumn<WindowKind>("window");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("purchase") << WindowKind::PurchaseEditor << Kind::Purchase;
    QTest::newRow("sales") << WindowKind::SalesEditor << Kind::Sales;
    QTest::newRow("transfer") << WindowKind::TransferEditor << Kind::Transfer;
}

// The program quitting (its windows closed for the end of the session) reaches the
// editor first, whichever window it closes first; the main window closes last.
void TestEditorTyping::quittingAsksTheOpenEditorFirst()
{
    QFETCH(WindowKind, window);
    QFETCH(Kind, kind);
    Fixture f;
    // Keeps the test application running after the windows close, so the checks below can still
    // run.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    TMainF mainF(f.app);
    // Registers the editor windows with f.app so that windows().exec can open the window kind
    // named in the row.
    registerDocumentWindows(f.app);
    mainF.show();
    const int id = f.store(kind);
    const QString quantity = kind == Kind::Purchase ? u"入库数量"_s : u"数量"_s;
    f.messages.choices = {Messages::Answer::Yes};
    bool typed = false;
    // Runs on the editor that exec below opens modally. It opens the quantity cell, types 7 and
    // then closes every window while the cell is still open.
    whenModal<DocumentEditor>([&](DocumentEditor *editor) {
        editor->activateWindow();
        QTest::qWaitForWindowActive(editor);
        auto *g = editor->findChild<DataGrid *>(u"cxTreeList1"_s);
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, columnOf(g->model(), quantity)));
        QTest::keyClick(g, Qt::Key_F2);
        // typed is set only if F2 opened an editor; the test checks it after exec returns.
        if (QWidget *cell = g->indexWidget(g->currentIndex())) {
            typeText(cell, u"7"_s);
            typed = true;
        }
        QApplication::closeAllWindows();
    });
    QVERIFY(f.app.windows().exec(window, WindowRequest::edit(id)).has_value());
    QVERIFY(typed);
    QCOMPARE(f.messages.texts().value(0), QString::fromUtf8(kindName(kind)) + u"已修改，是否保存？"_s);
    // The queued Yes saves the 7 from the open cell.
    QCOMPARE(f.stored(kind, u"cxTreeList1"_s, quantity), 7.0);
    // The main window closes after the editor.
    QTRY_VERIFY(!mainF.isVisible());
}

void TestEditorTyping::closingTheMainWindowAsksTheOpenEditorFirst_data()
{
    QTest::addColumn<WindowKind>("list");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("closeBox");   // else a close of the window itself
    QTest::addColumn<Messages::Answer>("answer");
    QTest::addColumn<bool>("changedElsewhere");   // another workstation saved the same line first
    // Three kinds, each with a close and a close-box variant and four answers, which makes 24
    // rows.
    const std::tuple<WindowKind, Kind, const char *> kinds[] = {{WindowKind::PurchaseList, Kind::Purchase, "purchase"},
                                                               {WindowKind::SalesList, Kind::Sales, "sales"},
                                                               {WindowKind::TransferList, Kind::Transfer, "transfer"}};
    for (const auto &[list, kind, name] : kinds) {
        for (const bool closeBox : {false, true}) {
            const char *way = closeBox ? "close box" : "close";
            QTest::addRow("%s, %s, saved", name, way) << list << kind << closeBox << Messages::Answer::Yes << false;
            QTest::addRow("%s, %s, not saved", name, way) << list << kind << closeBox << Messages::Answer::No << false;
            QTest::addRow("%s, %s, cancelled", name, way) << list << kind << closeBox << Messages::Answer::Cancel
                                                          << false;
            QTest::addRow("%s, %s, saved after another workstation", name, way)
                << list << kind << closeBox << Messages::Answer::Yes << true;
        }
    }
}

// The main window closed while an editor opened from a list holds a cell being typed:
// the editor asks its question first; the program ends unless it was cancelled.
void TestEditorTyping::closingTheMainWindowAsksTheOpenEditorFirst()
{
    QFETCH(WindowKind, list);
    QFETCH(Kind, kind);
    QFETCH(bool, closeBox);
    QFETCH(Messages::Answer, answer);
    QFETCH(bool, changedElsewhere);
    // The close-box rows are skipped where CloseBoxFilter cannot read X11 events.
    if (closeBox && !CloseBoxFilter::readsX11())
        QSKIP("the close box is read from X11 events, which this build does not read");
    Fixture f;
    QGuiApplication::setQuitOnLastWindowClosed(false);
    TMainF mainF(f.app);
    registerDocumentWindows(f.app);
    mainF.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainF));
    const int id = f.store(kind);
    // This month's, so that the list shows it.
    const QString dated = kind == Kind::Purchase ? u"update rkd_m set rksj = ? where AutoID = ?"_s
                          : kind == Kind::Sales  ? u"update xsd_m set xsrq = ? where AutoID = ?"_s
                                                 : u"update dbd_m set dbrq = ? where AutoID = ?"_s;
    f.t.db().exec(dated, {QDateTime::currentDateTime(), id});
    const QString quantity = kind == Kind::Purchase ? u"入库数量"_s : u"数量"_s;
    // The quantity as saved, expected after No or Cancel.
    const double stored = f.stored(kind, u"cxTreeList1"_s, quantity);
    QVERIFY(f.app.windows().open(list));
    // The list opens as the active MDI subwindow, and its grid must show exactly the one document.
    auto *documents = mainF.mdiArea()->activeSubWindow()->widget()->findChild<DataGrid *>(u"cxTreeList1"_s);
    QCOMPARE(documents->model()->rowCount(), 1);
    // Selects the document so that btnEdit opens it.
    documents->setCurrentIndex(documents->model()->index(0, 1));

    // The close box as X11 delivers it, under made-up atoms.
    CloseBoxFilter filter(mainF, 7001, 7002);
    // Installed on the application, so the native event the callback builds passes through it.
    qApp->installNativeEventFilter(&filter);
    f.messages.choices = {answer};
    bool active = false;
    bool typed = false;
    QStringList asked;
    bool editorStayed = false;
    bool mainStayed = false;
    // Results are captured in locals and checked after btnEdit returns, because a failed check
    // inside the lambda would only leave the lambda.
    whenModal<DocumentEditor>([&](DocumentEditor *editor) {
        editor->activateWindow();
        active = QTest::qWaitForWindowActive(editor);
        auto *g = editor->findChild<DataGrid *>(u"cxTreeList1"_s);
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, columnOf(g->model(), quantity)));
        QTest::keyClick(g, Qt::Key_F2);
        if (QWidget *cell = g->indexWidget(g->currentIndex())) {
            typeText(cell, u"7"_s);
            typed = true;
        }
        // The other workstation saves 5 into the same line while the editor is open.
        if (changedElsewhere)
            f.setStored(kind, u"cxTreeList1"_s, quantity, 5);
        if (closeBox) {
#if __has_include(<xcb/xcb.h>)
            // A client message to the main window's native handle, with type 7001 and first data
            // word 7002, the atoms the filter was built with; it is handed to the native event
            // filters.
            xcb_client_message_event_t request{};
            request.response_type = XCB_CLIENT_MESSAGE;
            request.format = 32;
            request.window = xcb_window_t(mainF.windowHandle()->winId());
            request.type = 7001;
            request.data.data32[0] = 7002;
            qintptr result = 0;
            QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &request, &result);
#endif
            // Waits up to 2000 ms for a message. A timeout only warns; the check on asked below
            // then fails.
            if (!QTest::qWaitFor([&] { return !f.messages.entries.isEmpty(); }, 2000))
                qWarning("the close box went unanswered");
        } else {
            mainF.close();
        }
        asked = f.messages.texts();
        editorStayed = editor->isVisible();
        mainStayed = mainF.isVisible();
        // If the editor stayed open (after Cancel or a refused save), answering No and rejecting
        // ends its modal run so btnEdit returns.
        if (editor->isVisible()) {
            f.messages.choices = {Messages::Answer::No};
            editor->reject();
        }
    });
    mainF.mdiArea()->activeSubWindow()->widget()->findChild<QToolButton *>(u"btnEdit"_s)->click();
    QVERIFY(active);
    QVERIFY(typed);
    // Both ways of closing must reach the editor's question first.
    QCOMPARE(asked.value(0), QString::fromUtf8(kindName(kind)) + u"已修改，是否保存？"_s);
    // A save refused keeps the editor, and so the program, open with what was typed.
    const bool stays = answer == Messages::Answer::Cancel || changedElsewhere;
    if (changedElsewhere)
        QCOMPARE(asked.value(1), u"%1[%2]已被其他工作站修改,请重新打开后再保存!"_s
                                     .arg(QString::fromUtf8(kindName(kind)),
                                          kind == Kind::Purchase ? u"R1"_s : kind == Kind::Sales ? u"X1"_s : u"D1"_s));
    QCOMPARE(editorStayed, stays);
    // 5 when the other workstation saved first, 7 when Yes saved the typing, otherwise the
    // quantity from before.
    QCOMPARE(f.stored(kind, u"cxTreeList1"_s, quantity),
             changedElsewhere ? 5.0 : answer == Messages::Answer::Yes ? 7.0 : stored);
    // The main window is still up while the editor is asked, whatever the answer.
    QVERIFY(mainStayed);
    if (stays) {
        // A short wait shows that the main window does not close afterwards either.
        QTest::qWait(50);
        QVERIFY(mainF.isVisible());
        QVERIFY(mainF.mdiArea()->activeSubWindow());
    } else {
        // Otherwise the main window closes and takes its subwindows with it.
        QTRY_VERIFY(!mainF.isVisible());
        QTRY_VERIFY(mainF.mdiArea()->subWindowList().isEmpty());
    }
}

void TestEditorTyping::enterGoesFromQuantityToPrice_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("nextRow");   // where the second Enter leaves the cursor
    QTest::addColumn<QString>("nextColumn");
    QTest::newRow("purchase hardware") << Kind::Purchase << u"cxTreeList2"_s << 1 << u"数量"_s;
    QTest::newRow("sales hardware") << Kind::Sales << u"cxTreeList2"_s << 1 << u"数量"_s;
    // The sales profile grid goes on from the quantity only.
    QTest::newRow("sales profiles") << Kind::Sales << u"cxTreeList1"_s << 0 << u"单价"_s;
}

// "10 Enter 5 Enter" types a quantity and a price.
void TestEditorTyping::enterGoesFromQuantityToPrice()
{
    QFETCH(Kind, kind);
    QFETCH(QString, grid);
    QFETCH(int, nextRow);
    QFETCH(QString, nextColumn);
    Fixture f;
    const std::unique_ptr<QDialog> editor = f.open(kind, WindowRequest::edit(f.store(kind)));
    showActive(*editor);
    // The hardware grid is on the second tab, which is made current so the grid is shown.
    if (grid == u"cxTreeList2"_s)
        editor->findChild<QTabWidget *>(u"RzPageControl1"_s)->setCurrentIndex(1);
    auto *g = editor->findChild<DataGrid *>(grid);
    // Only the purchase profile grid captions its quantity 入库数量.
    const QString quantity = kind == Kind::Purchase && grid == u"cxTreeList1"_s ? u"入库数量"_s : u"数量"_s;
    typeIntoCell(g, g->model()->index(0, columnOf(g->model(), quantity)), u"10"_s);
    // The first Enter ends the quantity edit and must move the cursor to the price column.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(g->currentIndex().column(), columnOf(g->model(), u"单价"_s));
    // A digit typed on the grid opens the price cell and starts it with 5.
    QTest::keyClick(g, '5');
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!editing(g));
    QTRY_COMPARE(value(g, 0, u"单价"_s), 5.0);
    QCOMPARE(value(g, 0, quantity), 10.0);
    // The hardware rows expect the cursor on row 1's quantity; the sales profile row expects it to
    // stay on row 0's price.
    QTRY_COMPARE(g->currentIndex().row(), nextRow);
    QCOMPARE(g->currentIndex().column(), columnOf(g->model(), nextColumn));
    QVERIFY(!editor->grab().isNull());
}

void TestEditorTyping::stockPanelLeavesTheRowsInPlace_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("panel");
    QTest::newRow("profiles") << u"cxTreeList1"_s << u"PanelShow"_s;
    QTest::newRow("hardware") << u"cxTreeList2"_s << u"PanelShow2"_s;
}

// The sales editor's stock panel appears over the grid when the quantity is clicked;
// the rows stay where they were, so the next click lands on the row aimed at.
void TestEditorTyping::stockPanelLeavesTheRowsInPlace()
{
    QFETCH(QString, grid);
    QFETCH(QString, panel);
    Fixture f;
    const std::unique_ptr<QDialog> editor = f.open(Kind::Sales, WindowRequest::edit(f.store(Kind::Sales)));
    showActive(*editor);
    if (grid == u"cxTreeList2"_s)
        editor->findChild<QTabWidget *>(u"RzPageControl1"_s)->setCurrentIndex(1);
    auto *g = editor->findChild<DataGrid *>(grid);
    auto *stock = editor->findChild<QWidget *>(panel);
    // Maps the cell into the editor's coordinates, so a grid that moved inside the dialog would
    // show a different rectangle.
    const auto rowAt = [&](const QString &caption) {
        const QRect cell = g->visualRect(g->model()->index(0, columnOf(g->model(), caption)));
        return QRect(g->viewport()->mapTo(editor.get(), cell.topLeft()), cell.size());
    };
    // Clicks the centre of the cell in viewport coordinates, where visualRect gives them.
    const auto click = [&](const QString &caption) {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(0, columnOf(g->model(), caption))).center());
    };
    // Clicking the price leaves the stock panel hidden.
    click(u"单价"_s);
    QVERIFY(!stock->isVisible());
    QVERIFY(!editor->grab().isNull());
    const QRect before = rowAt(u"数量"_s);
    click(u"数量"_s);
    QTRY_VERIFY(stock->isVisible());
    QVERIFY(!editor->grab().isNull());
    // After the panel appears, the quantity cell is where it was before the click.
    QCOMPARE(rowAt(u"数量"_s), before);
    QCOMPARE(g->currentIndex().row(), 0);
}

void TestEditorTyping::viewModeIsReadOnly_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("purchase") << Kind::Purchase;
    QTest::newRow("sales") << Kind::Sales;
    QTest::newRow("transfer") << Kind::Transfer;
}

void TestEditorTyping::viewModeIsReadOnly()
{
    QFETCH(Kind, kind);
    Fixture f;
    const std::unique_ptr<QDialog> editor = f.open(kind, WindowRequest::view(f.store(kind)));
    showActive(*editor);
    QVERIFY(!editor->grab().isNull());
    auto *header = editor->findChild<QWidget *>(u"RzPanel1"_s);
    // Every text field in RzPanel1 must be read-only or disabled; the failure names the field.
    for (QLineEdit *edit : header->findChildren<QLineEdit *>()) {
        // A combo box's own text field counts with its combo box.
        if (!qobject_cast<QComboBox *>(edit->parentWidget()))
            QVERIFY2(edit->isReadOnly() || !edit->isEnabled(), qPrintable(edit->objectName()));
    }
    for (QDateEdit *date : header->findChildren<QDateEdit *>())
        QVERIFY(date->isReadOnly());
    for (QWidget *w : header->findChildren<QComboBox *>())
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    for (QWidget *w : header->findChildren<QCheckBox *>())
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // Every other tool button in the editor must be disabled.
    for (QToolButton *button : editor->findChildren<QToolButton *>()) {
        // The separators only hide the stock panels; the tab bar scrolls its tabs.
        if (!button->objectName().startsWith(u"RzSeparator"_s) && !qobject_cast<QTabBar *>(button->parentWidget()))
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    }
    QVERIFY(!editor->findChild<QPushButton *>(u"btnSave"_s)->isEnabled());
    for (const QString &name : {u"cxTreeList1"_s, u"cxTreeList2"_s}) {
        auto *g = editor->findChild<DataGrid *>(name);
        // The grids have no edit triggers, so typing 9 on a price cell opens no editor.
        QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, columnOf(g->model(), u"单价"_s)));
        QTest::keyClick(g, '9');
        QVERIFY(!editing(g));
    }
    editor->findChild<QPushButton *>(u"btnClose"_s)->click();
    QVERIFY(!editor->isVisible());
    // Closing a view-mode editor asks nothing.
    QVERIFY(f.messages.texts().isEmpty());
}

// The document editors are modal, so the main window cannot be closed while one is
// open; what it holds open besides are its MDI windows.
void TestEditorTyping::mainWindowAsksItsWindowsFirst()
{
    Fixture f;
    QGuiApplication::setQuitOnLastWindowClosed(false);
    TMainF mainF(f.app);
    mainF.show();
    // Deleted when it finally closes; the test does not touch it after the second close.
    QMdiSubWindow *sub = mainF.mdiArea()->addSubWindow(new UnsavedWindow(f.messages));
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    f.messages.choices = {Messages::Answer::Cancel};
    // Cancel makes the subwindow ignore the close, so the main window's close returns false and
    // both stay visible.
    QVERIFY(!mainF.close());
    QVERIFY(mainF.isVisible());
    QVERIFY(sub->isVisible());
    QCOMPARE(f.messages.texts(), QStringList{u"窗口已修改，是否保存？"_s});
    f.messages.choices = {Messages::Answer::No};
    // The second close asks again; No lets it through.
    QVERIFY(mainF.close());
    QVERIFY(!mainF.isVisible());
    QCOMPARE(f.messages.texts().size(), 2);
}

void TestEditorTyping::typedTextStopsAtItsColumnsLimit_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("grid");          // empty: the operator's field of the header
    QTest::addColumn<QString>("stored");        // the statement reading what was saved
    QTest::addColumn<int>("limit");
    const QString profiles = u"cxTreeList1"_s;
    const QString hardware = u"cxTreeList2"_s;
    QTest::newRow("purchase remark") << Kind::Purchase << profiles
                                     << u"select bz from rkd_c where lx = 1 and rkdId = "
                                        "(select AutoID from rkd_m where rkbh = 'R1')"_s << 200;
    QTest::newRow("sales hardware remark") << Kind::Sales << hardware << u"select bz from xsd_c where lx = 2"_s << 200;
    QTest::newRow("transfer remark") << Kind::Transfer << profiles << u"select bz from dbd_c where lx = 1"_s << 200;
    QTest::newRow("purchase operator") << Kind::Purchase << QString() << u"select czr from rkd_m where rkbh = 'R1'"_s
                                       << 50;
    QTest::newRow("sales shipper") << Kind::Sales << QString() << u"select fhr from xsd_m"_s << 50;
    QTest::newRow("transfer operator") << Kind::Transfer << QString() << u"select dbr from dbd_m"_s << 50;
}

// Typing goes on past the limit; what is saved is the text up to it.
void TestEditorTyping::typedTextStopsAtItsColumnsLimit()
{
    QFETCH(Kind, kind);
    QFETCH(QString, grid);
    QFETCH(QString, stored);
    QFETCH(int, limit);
    Fixture f;
    const std::unique_ptr<QDialog> editor = f.open(kind, WindowRequest::edit(f.store(kind)));
    showActive(*editor);
    // For a limit of 200 this types 199 a's and then xyz, 202 characters, and the save must keep
    // 199 a's and the x.
    const QString typed = QString(limit - 1, u'a') + u"xyz"_s;
    if (grid.isEmpty()) {
        QLineEdit *field = operatorField(*editor);
        // Cleared first, so the field holds only what is typed.
        field->clear();
        QTest::mouseClick(field, Qt::LeftButton);
        typeText(field, typed);
    } else {
        auto *g = editor->findChild<DataGrid *>(grid);
        typeIntoCell(g, g->model()->index(0, columnOf(g->model(), u"备注"_s)), typed);
        // Enter ends the remark cell's edit before the save.
        endEdit(*editor, u"enter"_s);
    }
    QCOMPARE(save(f, *editor), QString::fromUtf8(kindName(kind)) + u"保存成功!"_s);
    // The saved text is the first limit characters of what was typed.
    QCOMPARE(f.t.db().scalar(stored).toString(), typed.left(limit));
}

QTEST_MAIN(TestEditorTyping)
#include "dbt_editortyping.moc"
