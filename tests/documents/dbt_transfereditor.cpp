/*
 * Drives the transfer document editor offscreen through its buttons, grid models and public
 * adders, then checks what it shows, the messages it raises and the dbd_m and dbd_c rows it
 * writes. A Fixture seeds a database with two warehouses, a profile and a hardware product, their
 * source stock rows and a purchase. It also scripts the warehouse chooser from a queue that each
 * chooser call pops. Helpers find grid columns by caption, set and read cells as a user would,
 * list a code drop-down's items, and install a trigger that makes hardware line inserts fail until
 * a marker row is deleted. The tests cover save refusals, pricing on entry and reload, code entry,
 * retrying a failed save, two workstations, opening from the list and one value across every
 * window.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "DataGrid.h"
#include "DbdEditFrm.h"
#include "DocumentFixture.h"
#include "DocumentExecution.h"
#include "DocumentList.h"
#include "DocumentListFrm.h"
#include "DocumentWindows.h"
#include "LineQueries.h"
#include "ModalDriver.h"
#include "Money.h"
#include "Progress.h"
#include "RecordingMessages.h"
#include "SummaryQueries.h"
#include "TransferStore.h"
#include "Typing.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Two warehouses; the first holds a profile bar of 6000 mm valued at 20 per kilogram
// and a hardware item; hardware was bought at 3 and at 5 (10 pieces each).
struct Fixture : AppFixture
{
    // Rows the document helpers insert; its warehouse becomes the source here and its supplier
    // owns the purchase below.
    DocumentData data{t.db()};
    int source = 0;
    int destination = 0;
    int profile = 0;
    int hardware = 0;
    // Ids of the two kcInfo rows, passed to AddStockProfile and AddStockHardware to add lines
    // drawn from them.
    int profileStock = 0;
    int hardwareStock = 0;
    // What the warehouse chooser answers next.
    QList<int> chosenWarehouses;
    // Every caption the chooser was called with, in call order, whether or not it answered.
    QStringList chooserCaptions;

    Fixture()
    {
        Db &db = t.db();
        source = data.warehouse;
        destination = addWarehouse(u"二号仓"_s);
        // The third argument, 1.234, is what theoretical weights follow from in the tests: 5 bars
        // of 6000 mm give 5 × 6 × 1.234 = 37.02.
        profile = data.addProduct(u"A1"_s, 1, 1.234);
        hardware = data.addProduct(u"H1"_s, 2);
        // The profile row holds 12 bars of 6000 mm weighing 100 kg and worth 2000, so 20 per
        // kilogram; the hardware row holds 7 pieces worth 35, so 5 a piece.
        profileStock = db.insert(u"insert into kcInfo (cpId, ckId, xccd, sl, je, zzl) values (?, ?, 6000, 12, 2000, 100)"_s,
                                 {profile, source});
        hardwareStock = db.insert(u"insert into kcInfo (cpId, ckId, xccd, sl, je, zzl) values (?, ?, 0, 7, 35, 0)"_s,
                                  {hardware, source});
        // An executed purchase with two lines of 10 pieces at 3 and at 5 gives an average price of
        // 4, which the editor must not show for a hardware line.
        const int purchase = db.insert(u"insert into rkd_m (rkbh, zxzt, jszt, ckId, gysId) values ('R1', '已执行', '未结算', ?, ?)"_s,
                                       {source, data.supplier});
        for (int price : {3, 5})
            db.exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj) values (?, ?, 2, 10, ?)"_s, {purchase, hardware, price});
        // Each call pops the next id; once the queue is empty the chooser answers no warehouse.
        app.choosers().warehouse = [this](QWidget *, const QString &caption) -> std::optional<int> {
            chooserCaptions << caption;
            if (chosenWarehouses.isEmpty())
                return std::nullopt;
            return chosenWarehouses.takeFirst();
        };
    }
    // The queue order must match the click order: btnCk takes the source first, RzToolButton5 the
    // destination second.
    void chooseWarehouses(TDbdEditF &editor)
    {
        chosenWarehouses = {source, destination};
        editor.findChild<QToolButton *>(u"btnCk"_s)->click();
        editor.findChild<QToolButton *>(u"RzToolButton5"_s)->click();
    }
    QStringList save(TDbdEditF &editor)
    {
        // Cleared first so the returned texts hold only what this save raised.
        messages.clear();
        editor.findChild<QPushButton *>(u"btnSave"_s)->click();
        return messages.texts();
    }
    // The stored lines of a document: "lx sl xccd bz", in line order.
    QStringList lines(int documentId)
    {
        QStringList rows;
        QSqlQuery q = t.db().query(u"select lx, sl, xccd, bz from dbd_c where dbdId = ? order by AutoID"_s, {documentId});
        while (q.next()) {
            // A null length prints as "-", so a hardware line stored without one reads "2 3 - ";
            // an empty bz leaves a trailing space.
            rows << u"%1 %2 %3 %4"_s.arg(q.value(0).toInt())
                        .arg(q.value(1).toDouble())
                        .arg(q.value(2).isNull() ? u"-"_s : QString::number(q.value(2).toDouble()))
                        .arg(q.value(3).toString());
        }
        return rows;
    }
    // Saves through TransferStore, not through an editor, an unexecuted transfer from source to
    // destination with a profile line of 5 and a hardware line of 3, and returns the new header
    // id.
    int storedTransfer(const QString &number)
    {
        TransferHeader header;
        header.dbdh = number;
        header.zxzt = u"未执行"_s;
        header.dbrq = QDateTime(QDate(2026, 3, 5), QTime(0, 0));
        header.dcckId = source;
        header.drckId = destination;
        DocumentLines lines;
        DocumentLine p = DocumentLine::newProfile(data.product(profile), {}, {});
        p.quantity = 5;
        DocumentLine h = DocumentLine::newHardware(data.product(hardware), {}, {});
        h.quantity = 3;
        lines.profiles << p;
        lines.hardware << h;
        return TransferStore(t.db()).save(header, lines).headerId;
    }
};

// Requests a new document with its number, state, date and dbr already filled; two tests give both
// workstations this same default number.
WindowRequest newTransfer(const QString &number = u"D2026030500001"_s)
{
    return WindowRequest::add({{u"dbdh"_s, number},
                               {u"zxzt"_s, u"未执行"_s},
                               {u"dbrq"_s, QDate(2026, 3, 5)},
                               {u"dbr"_s, u"经理"_s}},
                              u"添加调拨单"_s);
}

// Returns -1 when no column has that caption.
int columnOf(QAbstractItemModel *model, const QString &caption)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    return -1;
}

// Sets a cell as an edit of the user would, by column caption.
void edit(TDbdEditF &editor, const QString &gridName, int row, const QString &caption, const QVariant &value)
{
    QAbstractItemModel *model = editor.findChild<DataGrid *>(gridName)->model();
    const QModelIndex index = model->index(row, columnOf(model, caption));
    // The caption is the failure message, so a column the editor locks is reported by name.
    QVERIFY2(model->flags(index) & Qt::ItemIsEditable, qPrintable(caption));
    QVERIFY(model->setData(index, value));
}

QVariant cell(TDbdEditF &editor, const QString &gridName, int row, const QString &caption)
{
    QAbstractItemModel *model = editor.findChild<DataGrid *>(gridName)->model();
    return model->index(row, columnOf(model, caption)).data();
}

// The items the code cell's drop-down offers.
QStringList codeItems(TDbdEditF &editor, const QString &gridName, const QString &caption)
{
    auto *grid = editor.findChild<DataGrid *>(gridName);
    // The drop-down is opened on the last row; when no combo box appears the marker "no editor" is
    // returned so the comparison fails visibly.
    const QModelIndex index = grid->model()->index(grid->model()->rowCount() - 1, columnOf(grid->model(), caption));
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto *combo = qobject_cast<QComboBox *>(grid->indexWidget(index));
    if (!combo)
        return {u"no editor"_s};
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // Closing with RevertModelCache drops the open editor without writing its text back, so
    // listing the items leaves the line unchanged.
    emit grid->itemDelegateForIndex(index)->closeEditor(combo, QAbstractItemDelegate::RevertModelCache);
    return items;
}

// Makes inserting a hardware line fail until the marker row is removed, as a full
// disk or a broken connection would.
void failHardwareLinesOnce(Db &db)
{
    // One marker row; deleting it lets the next insert through without dropping the trigger.
    db.exec(u"create table fail_once (n integer)"_s);
    db.exec(u"insert into fail_once (n) values (1)"_s);
    // PostgreSQL triggers need a separate plpgsql function; the other branch puts the condition in
    // a when clause and aborts with raise(abort, ...). Either way only inserts with lx = 2, the
    // hardware lines, fail with "disk full".
    if (db.engine() == Engine::PostgreSQL) {
        db.exec(u"create function fail_once() returns trigger language plpgsql as $$ begin "
                "if new.lx = 2 and exists (select 1 from fail_once) then raise exception 'disk full'; end if; "
                "return new; end $$"_s);
        db.exec(u"create trigger fail_once before insert on dbd_c for each row execute function fail_once()"_s);
    } else {
        db.exec(u"create trigger fail_once before insert on dbd_c when new.lx = 2 and exists (select 1 from fail_once) "
                "begin select raise(abort, 'disk full'); end"_s);
    }
}

} // namespace

// The transfer document editor, offscreen.
class TestTransferEditor : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void saveRefusals_data();
    void saveRefusals();
    void displayPricesWhenEnteredAndReloaded();
    void codeEntryAgainstTheSourceStock();
    void failedSaveIsRepeatedOnce_data();
    void failedSaveIsRepeatedOnce();
    void anotherWorkstationWasFirst();
    void listsOpenTheEditor();
    void stockWithoutARowIsNone_data();
    void stockWithoutARowIsNone();
    void oneValueInEveryWindow();
};

// Each row leaves out or zeroes one input and names the single warning expected; every other input
// is valid, so each warning is tied to its own check.
void TestTransferEditor::saveRefusals_data()
{
    QTest::addColumn<bool>("source");
    QTest::addColumn<bool>("destination");
    QTest::addColumn<double>("profileQuantity");   // -1: no profile line
    QTest::addColumn<double>("profileLength");
    QTest::addColumn<double>("hardwareQuantity");  // -1: no hardware line
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no source") << false << true << 1.0 << 6000.0 << 1.0 << u"请选择调出仓库!"_s;
    QTest::newRow("no destination") << true << false << 1.0 << 6000.0 << 1.0 << u"请选择调入仓库!"_s;
    QTest::newRow("only entry lines") << true << true << -1.0 << 0.0 << -1.0 << u"请添加调拨物资明细!"_s;
    QTest::newRow("profile quantity 0") << true << true << 0.0 << 6000.0 << 1.0 << u"型材[A1名]的入库数量为0,请填写!"_s;
    QTest::newRow("profile length 0") << true << true << 2.0 << 0.0 << 1.0 << u"型材[A1名]的型材长度必须大于0!"_s;
    // A negative length is refused by the same message as 0, here with no hardware line at all.
    QTest::newRow("negative length") << true << true << 2.0 << -6000.0 << -1.0 << u"型材[A1名]的型材长度必须大于0!"_s;
    QTest::newRow("hardware quantity 0") << true << true << 2.0 << 6000.0 << 0.0 << u"品名[H1名]的入库数量为0,请填写!"_s;
}

void TestTransferEditor::saveRefusals()
{
    QFETCH(bool, source);
    QFETCH(bool, destination);
    QFETCH(double, profileQuantity);
    QFETCH(double, profileLength);
    QFETCH(double, hardwareQuantity);
    QFETCH(QString, refusal);
    Fixture f;
    TDbdEditF editor(f.app, newTransfer());
    editor.show();
    // Both ids are queued; when the source is skipped its id is dropped so the destination button
    // still receives the destination.
    f.chosenWarehouses = {f.source, f.destination};
    if (source)
        editor.findChild<QToolButton *>(u"btnCk"_s)->click();
    else
        f.chosenWarehouses.removeFirst();
    if (destination)
        editor.findChild<QToolButton *>(u"RzToolButton5"_s)->click();
    if (profileQuantity >= 0) {
        // Row 1 is edited because row 0 is the entry line the editor keeps first.
        editor.AddChosenProfile(f.data.product(f.profile));
        edit(editor, u"cxTreeList1"_s, 1, u"型材长度"_s, profileLength);
        edit(editor, u"cxTreeList1"_s, 1, u"数量"_s, profileQuantity);
    }
    if (hardwareQuantity >= 0) {
        editor.AddChosenHardware(f.data.product(f.hardware));
        edit(editor, u"cxTreeList2"_s, 1, u"数量"_s, hardwareQuantity);
    }
    // A refusal is exactly one warning with its caption and icon, leaves the editor open and
    // writes neither a header nor a line row.
    QCOMPARE(f.save(editor), QStringList{refusal});
    QCOMPARE(f.messages.entries[0].caption, u"提示"_s);
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
    QVERIFY(editor.isVisible());
    QCOMPARE(f.data.count(u"select count(*) from dbd_m"_s), 0);
    QCOMPARE(f.data.count(u"select count(*) from dbd_c"_s), 0);
}

void TestTransferEditor::displayPricesWhenEnteredAndReloaded()
{
    Fixture f;
    int id = 0;
    {
        TDbdEditF editor(f.app, newTransfer());
        editor.show();
        QCOMPARE(editor.windowTitle(), u"添加调拨单"_s);
        QCOMPARE(editor.findChild<QLineEdit *>(u"EditRkbh"_s)->text(), u"D2026030500001"_s);
        QCOMPARE(editor.findChild<QLineEdit *>(u"EditDbr"_s)->text(), u"经理"_s);
        // Until the stock chooser is registered its buttons wait for it.
        QVERIFY(!editor.findChild<QToolButton *>(u"RzToolButton3"_s)->isEnabled());
        f.chooseWarehouses(editor);
        QCOMPARE(f.chooserCaptions, (QStringList{u"仓库选择-调拨单-调出仓库"_s, u"仓库选择-调拨单-调入仓库"_s}));
        QCOMPARE(editor.findChild<QLineEdit *>(u"EditdcCk"_s)->text(), u"一号仓"_s);
        QCOMPARE(editor.findChild<QLineEdit *>(u"EditDrck"_s)->text(), u"二号仓"_s);

        editor.AddStockProfile(f.profileStock);
        editor.AddStockHardware(f.hardwareStock);
        // An id with no kcInfo row adds nothing: the profiles stay at the entry line plus one.
        editor.AddStockProfile(f.profileStock + 1000);
        QCOMPARE(editor.lines().profiles.size(), 2);
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"型材长度"_s).toDouble(), 6000.0);
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"系列"_s).toString(), u"50系列"_s);
        // The stock-weight column stays empty until a quantity is entered.
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"库存重量"_s).toString(), QString());
        // A hardware line is priced at what a piece of its stock row is worth, not at the
        // average purchase price (4).
        QCOMPARE(cell(editor, u"cxTreeList2"_s, 1, u"单价"_s).toDouble(), 5.0);
        QCOMPARE(cell(editor, u"cxTreeList2"_s, 1, u"库存数量"_s).toDouble(), 7.0);

        edit(editor, u"cxTreeList1"_s, 1, u"数量"_s, 5);
        // 5 × 6 m × 1.234 = 37.02 kg, while the price 20 is the row's 2000 over its 100 kg.
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"理论重量"_s).toDouble(), 37.02);
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"单价"_s).toDouble(), 20.0);
        // The 5 bars take their share of the row, 41.6667 of its 100 kg, not their
        // theoretical 37.02 kg.
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"金额"_s).toDouble(), 833.33);
        // This column shows the stock row's 12 bars once the quantity is set.
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"库存重量"_s).toDouble(), 12.0);
        // A new bar length alone changes no figure until the quantity is edited.
        edit(editor, u"cxTreeList1"_s, 1, u"型材长度"_s, 3000);
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"金额"_s).toDouble(), 833.33);
        edit(editor, u"cxTreeList1"_s, 1, u"数量"_s, 5);
        // 5 × 3 m × 1.234 = 18.51 kg; with no 3000 mm stock row the price falls to 0.
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"理论重量"_s).toDouble(), 18.51);
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"单价"_s).toDouble(), 0.0);
        // No row of that length: nothing in stock.
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"库存重量"_s).toDouble(), 0.0);
        // Back at 6000 mm the line matches the stock row again; hardware 3 × 5 = 15.
        edit(editor, u"cxTreeList1"_s, 1, u"型材长度"_s, 6000);
        edit(editor, u"cxTreeList1"_s, 1, u"数量"_s, 5);
        edit(editor, u"cxTreeList2"_s, 1, u"数量"_s, 3);
        QCOMPARE(cell(editor, u"cxTreeList2"_s, 1, u"金额"_s).toDouble(), 15.0);

        // The stock panel follows the quantity column.
        auto *grid = editor.findChild<DataGrid *>(u"cxTreeList1"_s);
        auto *panel = editor.findChild<QWidget *>(u"PanelShow"_s);
        auto *label = editor.findChild<QLabel *>(u"labKcsl"_s);
        // The panel appears when a quantity cell of a stocked line becomes current; row 0, the
        // entry line, blanks its label, and RzSeparator1 hides it.
        QVERIFY(!panel->isVisible());
        grid->setCurrentIndex(grid->model()->index(1, columnOf(grid->model(), u"数量"_s)));
        QVERIFY(panel->isVisible());
        QCOMPARE(label->text(), u"12.0000"_s);
        grid->setCurrentIndex(grid->model()->index(0, columnOf(grid->model(), u"数量"_s)));
        QCOMPARE(label->text(), QString());
        grid->setCurrentIndex(grid->model()->index(1, columnOf(grid->model(), u"数量"_s)));
        QCOMPARE(label->text(), u"12.0"_s);
        editor.findChild<QToolButton *>(u"RzSeparator1"_s)->click();
        QVERIFY(!panel->isVisible());

        // A successful save is one information message and accepts the dialog; DocID then holds
        // the new header id.
        QCOMPARE(f.save(editor), QStringList{u"调拨单保存成功!"_s});
        QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Information);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        id = editor.DocID();
    }
    // The entry lines are not stored: one profile line of 5 at 6000 mm, one hardware line of 3
    // with no length.
    QCOMPARE(f.lines(id), (QStringList{u"1 5 6000 "_s, u"2 3 - "_s}));
    QCOMPARE(f.t.db().scalar(u"select dcckId from dbd_m where AutoID = ?"_s, {id}).toInt(), f.source);
    QCOMPARE(f.t.db().scalar(u"select drckId from dbd_m where AutoID = ?"_s, {id}).toInt(), f.destination);
    QCOMPARE(f.t.db().scalar(u"select dbdh from dbd_m where AutoID = ?"_s, {id}).toString(), u"D2026030500001"_s);

    {
        // View mode reloads the same figures from storage and disables saving and both line
        // toolbars.
        TDbdEditF editor(f.app, WindowRequest::view(id));
        editor.show();
        QCOMPARE(editor.windowTitle(), u"查看调拨单"_s);
        QCOMPARE(editor.findChild<QLineEdit *>(u"EditdcCk"_s)->text(), u"一号仓"_s);
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 0, u"理论重量"_s).toDouble(), 37.02);
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 0, u"单价"_s).toDouble(), 20.0);
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 0, u"金额"_s).toDouble(), 833.33);
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 0, u"库存重量"_s).toDouble(), 12.0);
        QCOMPARE(cell(editor, u"cxTreeList2"_s, 0, u"金额"_s).toDouble(), 15.0);
        QCOMPARE(cell(editor, u"cxTreeList2"_s, 0, u"库存数量"_s).toDouble(), 7.0);
        QVERIFY(!editor.findChild<QPushButton *>(u"btnSave"_s)->isEnabled());
        QVERIFY(!editor.findChild<QWidget *>(u"RzToolbar1"_s)->isEnabled());
        QVERIFY(!editor.findChild<QWidget *>(u"RzToolbar2"_s)->isEnabled());
    }

    // Removing the stored hardware line deletes exactly that row.
    TDbdEditF editor(f.app, WindowRequest::edit(id));
    editor.show();
    QCOMPARE(editor.windowTitle(), u"修改调拨单"_s);
    auto *hardwareGrid = editor.findChild<DataGrid *>(u"cxTreeList2"_s);
    // Row 0 of the hardware grid, the stored line, is made current so RzToolButton2 removes it.
    hardwareGrid->setCurrentIndex(hardwareGrid->model()->index(0, 1));
    editor.findChild<QToolButton *>(u"RzToolButton2"_s)->click();
    QCOMPARE(f.save(editor), QStringList{u"调拨单保存成功!"_s});
    // The profile line and the header survive the removal.
    QCOMPARE(f.lines(id), QStringList{u"1 5 6000 "_s});
    QCOMPARE(f.data.count(u"select count(*) from dbd_m"_s), 1);
}

void TestTransferEditor::codeEntryAgainstTheSourceStock()
{
    Fixture f;
    // Z9 is a profile with no stock row at the source; B1 has a row only at the destination, so
    // neither drop-down may list it.
    f.data.addProduct(u"Z9"_s, 1, 2);
    const int elsewhere = f.data.addProduct(u"B1"_s, 1);
    f.t.db().exec(u"insert into kcInfo (cpId, ckId, xccd, sl, je, zzl) values (?, ?, 6000, 0, 0, 0)"_s, {elsewhere, f.destination});
    QStringList productCaptions;
    // Records caption plus kind filter for each call and picks nothing.
    f.app.choosers().product = [&productCaptions](QWidget *, const ChooserOptions &options, const Choosers::ProductPick &) {
        productCaptions << options.caption + options.kindFilter;
        return std::optional<ProductRow>();
    };
    TDbdEditF editor(f.app, newTransfer());
    editor.show();
    // A profile code before any source is refused and the line stays an entry line.
    edit(editor, u"cxTreeList1"_s, 0, u"代码"_s, u"A1"_s);
    QCOMPARE(f.messages.texts(), QStringList{u"没有选择调出仓库!"_s});
    QVERIFY(editor.lines().profiles[0].isEntry());
    f.messages.clear();
    editor.findChild<QToolButton *>(u"btnAdd"_s)->click();
    QCOMPARE(f.messages.texts(), QStringList{u"请先选择调出仓库!"_s});
    // Hardware may be chosen before the source.
    editor.findChild<QToolButton *>(u"RzToolButton1"_s)->click();
    QCOMPARE(productCaptions, QStringList{u"五金产品选择-调拨2"_s});
    // With no source the code drop-down lists nothing.
    QCOMPARE(codeItems(editor, u"cxTreeList1"_s, u"代码"_s), QStringList());

    f.chooseWarehouses(editor);
    // Both drop-downs list every code stocked at the source, whatever its kind.
    QCOMPARE(codeItems(editor, u"cxTreeList1"_s, u"代码"_s), (QStringList{u"A1"_s, u"H1"_s}));
    QCOMPARE(codeItems(editor, u"cxTreeList2"_s, u"五金代码"_s), (QStringList{u"A1"_s, u"H1"_s}));
    // With a source the profile add button opens the chooser instead of refusing.
    editor.findChild<QToolButton *>(u"btnAdd"_s)->click();
    QCOMPARE(productCaptions.last(), u"型材产品选择-调拨1"_s);

    // A code not stocked at the source is taken; it has no stock value and no stock row.
    f.messages.clear();
    edit(editor, u"cxTreeList1"_s, 0, u"代码"_s, u"Z9"_s);
    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(cell(editor, u"cxTreeList1"_s, 0, u"型材"_s).toString(), u"Z9名"_s);
    // QTRY_COMPARE retries until the count matches, in case the fresh entry line appears only
    // after pending events run.
    QTRY_COMPARE(editor.lines().profiles.size(), 2);
    QVERIFY(editor.lines().profiles[1].isEntry());
    edit(editor, u"cxTreeList1"_s, 0, u"数量"_s, 2);
    // 2 bars × 6 m × 2 = 24 kg from Z9's third argument 2; with no stock row the price and the
    // stock are 0.
    QCOMPARE(cell(editor, u"cxTreeList1"_s, 0, u"理论重量"_s).toDouble(), 24.0);
    QCOMPARE(cell(editor, u"cxTreeList1"_s, 0, u"单价"_s).toDouble(), 0.0);
    QCOMPARE(cell(editor, u"cxTreeList1"_s, 0, u"库存重量"_s).toDouble(), 0.0);
    // An unknown code raises one message and leaves the typed text in the cell.
    edit(editor, u"cxTreeList1"_s, 1, u"代码"_s, u"nope"_s);
    QCOMPARE(f.messages.texts(), QStringList{u"该代码无数据!"_s});
    QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"代码"_s).toString(), u"nope"_s);

    // A hardware code needs no source; its line is priced once its quantity is entered
    // and never shows a stock figure.
    edit(editor, u"cxTreeList2"_s, 0, u"五金代码"_s, u"H1"_s);
    QCOMPARE(cell(editor, u"cxTreeList2"_s, 0, u"单价"_s).toDouble(), 0.0);
    edit(editor, u"cxTreeList2"_s, 0, u"数量"_s, 2);
    // Priced from the source's hardware row, 35 over 7 = 5, so 2 pieces are worth 10.
    QCOMPARE(cell(editor, u"cxTreeList2"_s, 0, u"单价"_s).toDouble(), 5.0);
    QCOMPARE(cell(editor, u"cxTreeList2"_s, 0, u"金额"_s).toDouble(), 10.0);
    QCOMPARE(cell(editor, u"cxTreeList2"_s, 0, u"库存数量"_s).toString(), QString());

    // A transfer may go to the warehouse it comes from.
    f.chosenWarehouses = {f.source};
    editor.findChild<QToolButton *>(u"RzToolButton5"_s)->click();
    QCOMPARE(f.save(editor), QStringList{u"调拨单保存成功!"_s});
    QCOMPARE(f.t.db().scalar(u"select drckId from dbd_m"_s).toInt(), f.source);
    // Stored are the Z9 line of 2 at 6000 mm and the hardware line of 2; the row with the unknown
    // code is not.
    QCOMPARE(f.lines(editor.DocID()), (QStringList{u"1 2 6000 "_s, u"2 2 - "_s}));
}

void TestTransferEditor::failedSaveIsRepeatedOnce_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("new document") << false;
    QTest::newRow("stored document") << true;
}

void TestTransferEditor::failedSaveIsRepeatedOnce()
{
    QFETCH(bool, stored);
    Fixture f;
    // The stored case keeps the lines storedTransfer wrote, which a failed save must leave as they
    // were.
    const int storedId = stored ? f.storedTransfer(u"D1"_s) : 0;
    const QStringList before = stored ? f.lines(storedId) : QStringList();
    // Installed after storedTransfer, so only the editor's save meets the trigger.
    failHardwareLinesOnce(f.t.db());
    TDbdEditF editor(f.app, stored ? WindowRequest::edit(storedId) : newTransfer());
    editor.show();
    if (stored) {
        // Remove the stored profile line, add a hardware line.
        auto *grid = editor.findChild<DataGrid *>(u"cxTreeList1"_s);
        grid->setCurrentIndex(grid->model()->index(0, 1));
        editor.findChild<QToolButton *>(u"btnDel"_s)->click();
        editor.AddChosenHardware(f.data.product(f.hardware));
        edit(editor, u"cxTreeList2"_s, 2, u"数量"_s, 9);
    } else {
        f.chooseWarehouses(editor);
        editor.AddChosenProfile(f.data.product(f.profile));
        editor.AddChosenHardware(f.data.product(f.hardware));
        edit(editor, u"cxTreeList1"_s, 1, u"数量"_s, 5);
        edit(editor, u"cxTreeList2"_s, 1, u"数量"_s, 9);
    }

    // The failure is one critical message carrying the database error; the editor stays open and
    // the header and line counts are those from before the save, so no part of the write remains.
    const QStringList failed = f.save(editor);
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed[0].contains(u"disk full"_s));
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Critical);
    QVERIFY(editor.isVisible());
    QCOMPARE(f.data.count(u"select count(*) from dbd_m"_s), stored ? 1 : 0);
    QCOMPARE(stored ? f.lines(storedId) : QStringList(), before);
    QCOMPARE(f.data.count(u"select count(*) from dbd_c"_s), before.size());

    // With the marker gone the same editor saves again without re-entering anything.
    f.t.db().exec(u"delete from fail_once"_s);
    QCOMPARE(f.save(editor), QStringList{u"调拨单保存成功!"_s});
    QCOMPARE(f.data.count(u"select count(*) from dbd_m"_s), 1);
    // Stored: the kept hardware line of 3 and the new 9, the profile line gone. New: profile 5 at
    // 6000 mm and hardware 9.
    const QStringList expected = stored ? QStringList{u"2 3 - "_s, u"2 9 - "_s} : QStringList{u"1 5 6000 "_s, u"2 9 - "_s};
    QCOMPARE(f.lines(editor.DocID()), expected);
}

void TestTransferEditor::anotherWorkstationWasFirst()
{
    Fixture f;
    // A second workstation: its own connection and messages.
    RecordingMessages otherMessages;
    NullProgress otherProgress;
    // A second AppContext with its own connection to the same database shares the fixture's
    // chooser, and so its queue.
    AppContext other(otherMessages, otherProgress);
    other.setDb(Db::open(f.t.config()));
    other.setLogin(1, u"经理"_s);
    other.choosers().warehouse = f.app.choosers().warehouse;

    // Two new transfers given the same number: the later save takes the next one.
    TDbdEditF first(f.app, newTransfer(u"D2026030500001"_s));
    TDbdEditF second(other, newTransfer(u"D2026030500001"_s));
    // Both editors are filled before either saves, so both hold the same number.
    for (TDbdEditF *editor : {&first, &second}) {
        editor->show();
        f.chooseWarehouses(*editor);
        editor->AddChosenHardware(f.data.product(f.hardware));
        edit(*editor, u"cxTreeList2"_s, 1, u"数量"_s, 1);
    }
    QCOMPARE(f.save(first), QStringList{u"调拨单保存成功!"_s});
    // Clicked directly rather than through f.save, since this editor's messages go to
    // otherMessages.
    second.findChild<QPushButton *>(u"btnSave"_s)->click();
    QCOMPARE(otherMessages.texts().size(), 2);
    // The second save still stores its lines under another number and says so in its first
    // message; its number field then shows the header's number.
    QVERIFY(otherMessages.texts()[0].startsWith(u"调拨编号[D2026030500001]已被其他单据使用,本单已保存为["_s));
    QCOMPARE(f.data.count(u"select count(distinct dbdh) from dbd_m"_s), 2);
    QCOMPARE(second.findChild<QLineEdit *>(u"EditRkbh"_s)->text(), second.header().dbdh);

    // A document executed elsewhere after it was opened is not changed.
    TDbdEditF editor(f.app, WindowRequest::edit(first.DocID()));
    editor.show();
    edit(editor, u"cxTreeList2"_s, 0, u"数量"_s, 4);
    // The state is changed through the other connection after this editor has loaded the document.
    other.db().exec(u"update dbd_m set zxzt = '已执行' where AutoID = ?"_s, {first.DocID()});
    // The save is refused naming the document's number, and the stored hardware line keeps its
    // quantity of 1.
    QCOMPARE(f.save(editor), QStringList{u"此单号[D2026030500001]已执行,无法进行编辑!"_s});
    QCOMPARE(f.lines(first.DocID()), QStringList{u"2 1 - "_s});
}

void TestTransferEditor::listsOpenTheEditor()
{
    Fixture f;
    const int id = f.storedTransfer(u"D1"_s);
    TDbdF list(f.app);
    // Registered before any button is clicked, so the list's buttons can open the editor.
    registerDocumentWindows(f.app);
    list.show();
    QString seen;
    // The handler records what the modal editor shows and rejects it so the click returns.
    whenModal<TDbdEditF>([&seen](TDbdEditF *editor) {
        seen = editor->windowTitle() + u" "_s + editor->findChild<QLineEdit *>(u"EditDbr"_s)->text() + u" "_s
               + QString::number(editor->DocID());
        editor->reject();
    });
    list.findChild<QToolButton *>(u"btnAdd"_s)->click();
    // A new document opened from the list shows the same dbr text newTransfer gives and has id 0.
    QCOMPARE(seen, u"添加调拨单 经理 0"_s);

    DataGrid *grid = list.grid();
    QCOMPARE(grid->model()->rowCount(), 1);
    grid->setCurrentIndex(grid->model()->index(0, 1));
    whenModal<TDbdEditF>([&seen](TDbdEditF *editor) {
        seen = editor->windowTitle() + u" "_s + QString::number(editor->DocID()) + u" "_s
               + QString::number(editor->lines().profiles.size() + editor->lines().hardware.size());
        editor->reject();
    });
    list.findChild<QToolButton *>(u"btnEdit"_s)->click();
    // Opened on the stored row, the editor reports that id and 4 lines for a transfer stored with
    // one profile and one hardware line.
    QCOMPARE(seen, u"修改调拨单 %1 4"_s.arg(id));
}

void TestTransferEditor::stockWithoutARowIsNone_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("stock");   // the source's row; none when invalid
    QTest::addColumn<double>("figure");
    QTest::addColumn<QString>("panel");    // profiles only
    QTest::newRow("profile without a row") << 1 << QVariant() << 0.0 << u"0.0000"_s;
    QTest::newRow("profile sold one short") << 1 << QVariant(-1.0) << -1.0 << u"-1.0000"_s;
    QTest::newRow("hardware without a row") << 2 << QVariant() << 0.0 << QString();
    QTest::newRow("hardware sold one short") << 2 << QVariant(-1.0) << -1.0 << QString();
}

// A product the source warehouse has no stock row for has none in stock: its stock
// column and the panel show 0, never the lookup's -1, which reads as one piece short.
void TestTransferEditor::stockWithoutARowIsNone()
{
    QFETCH(int, kind);
    QFETCH(QVariant, stock);
    QFETCH(double, figure);
    QFETCH(QString, panel);
    Fixture f;
    const int product = f.data.addProduct(u"P9"_s, kind, 1);
    // An invalid stock value inserts no row; profiles get a 6000 mm row and hardware a 0 length.
    if (stock.isValid())
        f.t.db().exec(u"insert into kcInfo (cpId, ckId, xccd, sl, zzl, je) values (?, ?, ?, ?, 0, 0)"_s,
                      {product, f.source, kind == 1 ? 6000 : 0, stock});
    TDbdEditF editor(f.app, newTransfer());
    editor.show();
    // Waits until the window is exposed so the cell rectangle used for the mouse click below is
    // laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    f.chooseWarehouses(editor);
    auto *grid = editor.findChild<DataGrid *>(kind == 1 ? u"cxTreeList1"_s : u"cxTreeList2"_s);
    const int quantity = columnOf(grid->model(), u"数量"_s);
    // Hardware shows its stock figure as soon as it is added; only profiles have the panel
    // checked.
    if (kind == 2) {
        editor.AddChosenHardware(f.data.product(product));
        QCOMPARE(cell(editor, u"cxTreeList2"_s, 1, u"库存数量"_s).toDouble(), figure);
        return;
    }
    editor.AddChosenProfile(f.data.product(product));
    // Typed as keystrokes, not set through setData, so the quantity goes through the grid's own
    // editing path.
    typeIntoCell(grid, grid->model()->index(1, quantity), u"2"_s);
    QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"库存重量"_s).toDouble(), figure);
    // Another cell is made current first so the click on the quantity cell changes the current
    // cell and raises the panel.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, quantity)).center());
    QVERIFY(editor.findChild<QWidget *>(u"PanelShow"_s)->isVisible());
    QCOMPARE(editor.findChild<QLabel *>(u"labKcsl"_s)->text(), panel);
    // Rendering the whole window must still give an image.
    QVERIFY(!editor.grab().isNull());
}

// QTEST_MAIN creates the application and runs every private slot in order, calling init before
// each.
QTEST_MAIN(TestTransferEditor)
// A transfer typed into the editor is worth the same in the editor, the list, the
// slip, the transfer summary and the line query; once executed, that is what it moved,
// whatever the stock does after.
void TestTransferEditor::oneValueInEveryWindow()
{
    Fixture f;
    int id = 0;
    {
        TDbdEditF editor(f.app, newTransfer());
        editor.show();
        f.chooseWarehouses(editor);
        // The same stock row is added twice, so two lines draw on it, at rows 1 and 2.
        editor.AddStockProfile(f.profileStock);
        editor.AddStockProfile(f.profileStock);
        editor.AddStockHardware(f.hardwareStock);
        // The entry line stays first.
        edit(editor, u"cxTreeList1"_s, 1, u"数量"_s, 5);
        edit(editor, u"cxTreeList1"_s, 2, u"数量"_s, 7);
        edit(editor, u"cxTreeList2"_s, 1, u"数量"_s, 3);
        QCOMPARE(f.save(editor), QStringList{u"调拨单保存成功!"_s});
        id = editor.DocID();
    }
    // Values the document five ways: the summed line amounts of a view editor, the list's dbje,
    // the print header total, the transfer summary and the line query's je sum, each rounded to 4
    // places.
    const auto shown = [&] {
        QList<double> values;
        TDbdEditF editor(f.app, WindowRequest::view(id));
        double lines = 0;
        for (const DocumentLine &line : editor.lines().profiles + editor.lines().hardware)
            lines += line.amount;
        values << Money::round(lines, 4);
        const DataTable list = DocumentList(f.t.db(), DocumentKind::Transfer).load({});
        values << Money::round(list.value(0, u"dbje"_s).toDouble(), 4);
        values << Money::round(DocumentList(f.t.db(), DocumentKind::Transfer).printHeader(id).value(0, u"总金额"_s).toDouble(), 4);
        values << Money::round(SummaryQueries::transfer(f.t.db(), {}).value(0, u"调拨金额"_s).toDouble(), 4);
        double queried = 0;
        const DataTable lineQuery = *LineQueries::transfer(f.t.db(), {});
        for (int r = 0; r < lineQuery.rowCount(); ++r)
            queried += lineQuery.value(r, u"je"_s).toDouble();
        values << Money::round(queried, 4);
        return values;
    };
    // All 12 bars and their 100 kg worth 2000, and 3 pieces at 5.
    const QList<double> whole(5, 2015.0);
    QCOMPARE(shown(), whole);
    // Execution moves the stock; every figure must stay the same.
    QCOMPARE(DocumentExecution(f.t.db(), 10).execute(DocumentKind::Transfer, id), DocumentExecution::Outcome::Executed);
    QCOMPARE(shown(), whole);
    // Overwriting every stock value afterwards still changes nothing, so the executed document
    // keeps what it moved.
    f.t.db().exec(u"update kcInfo set je = 1"_s);
    QCOMPARE(shown(), whole);
}

#include "dbt_transfereditor.moc"
