/*
 * Tests the turning of scrap stock into new bars, both through the MaterialSynthesis class and
 * through the TClhcF window, against a MoneyFixture database. The helpers insert kcInfo rows, read
 * them back, and build the ScrapRow and TargetRow lists that MaterialSynthesis::check and run
 * take. The same executable also serves as a worker process. main hands control to
 * runSynthesisWorker when the first argument is workerSwitch, and the concurrency test starts two
 * copies of itself that way. Each test builds its own fixture, so no database state is shared
 * between tests.
 */
#include "Choosers.h"
#include "ClhcFrm.h"
#include "MaterialSynthesis.h"
#include "MoneyFixture.h"
#include "Typing.h"
#include "TestDb.h"
#include "VanishedRow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QSqlRecord>
#include <QtTest>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Model column indexes in the scrap grid cxTreeList_ll: LlSxsl is the cell the tests type the use
// into, and LlZl is the weight the window derives from it.
enum ScrapColumn { LlSxsl = 14, LlZl = 16 };
// Model column indexes in the target grid cxTreeList_cl. ClHcsl takes the quantity to make, ClZl
// shows the derived weight, and ClCk takes the warehouse name.
enum TargetColumn { ClXccd = 11, ClHcsl = 13, ClZl = 15, ClCk = 16 };

// One kcInfo row as read back by stockRow, holding the four columns the tests compare after a
// synthesis.
struct Stock
{
    double sl;
    double je;
    double zzl;
    double dgzl;
};

// Inserts a kcInfo row and returns its AutoID. zzl is always written as sl × dgzl, so 5 bars at
// dgzl 1 start with zzl 5.
int addStock(MoneyFixture &f, int cpId, int ckId, double length, double sl, double je, double dgzl)
{
    return f.db().insert(u"insert into kcInfo (cpId, ckId, xccd, sl, je, zzl, dgzl) values (?, ?, ?, ?, ?, ?, ?)"_s,
                         {cpId, ckId, length, sl, je, sl * dgzl, dgzl});
}

// Reads back one kcInfo row by AutoID.
Stock stockRow(MoneyFixture &f, int id)
{
    QSqlQuery q = f.db().query(u"select sl, je, zzl, dgzl from kcInfo where AutoID = ?"_s, {id});
    // A missing row comes back as all −1, which no test expects, so any comparison against it
    // fails rather than crashing.
    if (!q.next())
        return {-1, -1, -1, -1};
    return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()};
}

// Builds the ProductRow the window's AddTargetProductRow takes from the cpInfo row with that
// AutoID.
ProductRow product(MoneyFixture &f, int id)
{
    QSqlQuery q = f.db().query(u"select * from cpInfo where AutoID = ?"_s, {id});
    q.next();
    return ProductRow::fromRecord(q.record());
}

// A scrap pick of row kcId: kcsl is the stock the picker saw and sxsl is how much of it to use.
ScrapRow scrap(int kcId, double stock, double use)
{
    ScrapRow row;
    row.kcId = kcId;
    row.xc = u"废料"_s;
    row.kcsl = stock;
    row.sxsl = use;
    return row;
}

// A target of quantity bars of one product in a warehouse. By default the bars are 6000 mm long at
// metre weight 1.
TargetRow target(int cpId, const QString &warehouse, double quantity, double length = 6000, double meterWeight = 1)
{
    TargetRow row;
    row.cpId = cpId;
    row.xc = u"新料"_s;
    row.ck = warehouse;
    row.hcsl = quantity;
    row.xccd = length;
    row.llmz = meterWeight;
    return row;
}

// First argument that makes main run runSynthesisWorker instead of the tests.
const QString workerSwitch = u"--synthesis-worker"_s;

// A second workstation: makes one bar out of one bar of the scrap row, 20 times over,
// each refused once the row holds none. Exits with 0, or 1 on anything else.
int runSynthesisWorker(const QStringList &args)
{
    // --synthesis-worker <engine> <file or schema> <scrap row> <product made>
    try {
        // Arguments 2 and 3 name the engine and the database, so the worker opens the same
        // database as the parent fixture through its own connection.
        std::unique_ptr<Db> db = Db::open(TestDb::workstationConfig(args.mid(2, 2)));
        for (int i = 0; i < 20; ++i) {
            // Each pass builds a fresh MaterialSynthesis that uses 1 bar of the row and makes 1
            // bar. The 30 passed as kcsl is only what the picker saw; the run decides against the
            // stored stock.
            const QString refusal = MaterialSynthesis(*db).run({scrap(args.at(4).toInt(), 30, 1)},
                                                               {target(args.at(5).toInt(), u"一号库"_s, 1)});
            // An empty string means the bars were made. The shortage refusal is the expected
            // outcome once the other worker and this one have used up the 30 bars between them.
            if (!refusal.isEmpty() && refusal != u"库存数量不足,无法合成材料,请重新检查库存数量."_s) {
                std::fprintf(stderr, "%s\n", qPrintable(refusal));
                return 1;
            }
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}

// Writes through the grid's model as an edit would. QVERIFY here returns only from this helper on
// failure.
void setCell(QAbstractItemView *grid, int row, int column, const QVariant &value)
{
    QVERIFY(grid->model()->setData(grid->model()->index(row, column), value));
}

// An offcut row of five bars, three of them picked to make one bar of a new profile in 一号库.
int threeOfFiveOffcutsIntoOneBar(MoneyFixture &f, TClhcF &window)
{
    // The window must already be built on the same fixture. It gets scrap row 0 and target row 0
    // with use 3, quantity 1 and warehouse 一号库, and the offcut's AutoID is returned for later
    // checks.
    const int ck = f.warehouse(u"一号库"_s);
    const int old = f.profile(u"旧料"_s, 0.5);
    const int made = f.profile(u"新料"_s, 1.2);
    const int offcut = addStock(f, old, ck, 2000, 5, 100, 1);
    window.AddScrapStockRow(offcut);
    window.AddTargetProductRow(product(f, made));
    setCell(window.findChild<QAbstractItemView *>(u"cxTreeList_ll"_s), 0, LlSxsl, 3);
    setCell(window.findChild<QAbstractItemView *>(u"cxTreeList_cl"_s), 0, ClHcsl, 1);
    setCell(window.findChild<QAbstractItemView *>(u"cxTreeList_cl"_s), 0, ClCk, u"一号库"_s);
    return offcut;
}

} // namespace

// Scrap stock turned into new bars.
class TestSynthesis : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function and stops it when no database engine is configured.
    void init() { PLDR_REQUIRE_ENGINE(); }
    void refusals_data();
    void refusals();
    void synthesisThroughTheWindow();
    void typedQuantitiesAreNumbers_data();
    void typedQuantitiesAreNumbers();
    void barsMadeTakeInTheScrapsValue_data();
    void barsMadeTakeInTheScrapsValue();
    void valueIsSharedByWeight();
    void failureLeavesTheScrapUnchanged();
    void stockLoweredMeanwhileIsRefused();
    void stockRowDeletedMeanwhile();
    void targetProductDeletedMeanwhile();
    void synthesesAtOnceShareTheScrap();
};

// Rows for refusals: the scrap picks, the targets and the exact message MaterialSynthesis::check
// must return.
void TestSynthesis::refusals_data()
{
    QTest::addColumn<QList<ScrapRow>>("scrapRows");
    QTest::addColumn<QList<TargetRow>>("targets");
    QTest::addColumn<QString>("message");
    const QList<TargetRow> valid{target(1, u"一号库"_s, 1)};
    // Both picks name row 7, so their uses add up: 3 + 3 = 6 exceeds the 5 held, even though
    // neither pick alone does.
    QTest::newRow("one row picked twice uses more than it holds")
        << QList<ScrapRow>{scrap(7, 5, 3), scrap(7, 5, 3)} << valid << u"库存数量不足,无法合成材料,请重新检查库存数量."_s;
    // The message counts rows from 1, so the second pick is reported as 第2行.
    QTest::newRow("negative use") << QList<ScrapRow>{scrap(7, 5, 1), scrap(8, 5, -1)} << valid
                                  << u"第2行零料[废料]的所需数量不能小于0."_s;
    QTest::newRow("nothing made") << QList<ScrapRow>{} << QList<TargetRow>{target(1, u"一号库"_s, 0)}
                                  << u"请填写正确的合成材料数量."_s;
    QTest::newRow("no warehouse") << QList<ScrapRow>{} << QList<TargetRow>{target(1, QString(), 2)}
                                  << u"仓库未填写."_s;
    QTest::newRow("no bar length") << QList<ScrapRow>{} << QList<TargetRow>{target(1, u"一号库"_s, 2, 0)}
                                   << u"第1行合成产品[新料]的型材长度必须大于0."_s;
}

// check is static and takes no database, so these refusals are decided from the lists alone.
void TestSynthesis::refusals()
{
    QFETCH(QList<ScrapRow>, scrapRows);
    QFETCH(QList<TargetRow>, targets);
    QFETCH(QString, message);
    QCOMPARE(MaterialSynthesis::check(scrapRows, targets), message);
    // A use that equals the stock passes.
    QVERIFY(MaterialSynthesis::check({scrap(7, 6, 3), scrap(7, 6, 3)}, {target(1, u"一号库"_s, 1)}).isEmpty());
}

// Drives a full synthesis through the window: pick, type the amounts, confirm, then read back the
// stored rows.
void TestSynthesis::synthesisThroughTheWindow()
{
    MoneyFixture f;
    const int ck = f.warehouse(u"一号库"_s);
    const int old = f.profile(u"旧料"_s, 0.5);
    const int made = f.profile(u"新料"_s, 1.2);
    const int offcut = addStock(f, old, ck, 2000, 5, 100, 1);
    TClhcF window(f.app);
    window.AddScrapStockRow(offcut);
    // No kcInfo row has AutoID 99999, so the pick is dropped and the grid keeps one row.
    window.AddScrapStockRow(99999);
    window.AddTargetProductRow(product(f, made));
    auto *scrapGrid = window.findChild<QAbstractItemView *>(u"cxTreeList_ll"_s);
    auto *targetGrid = window.findChild<QAbstractItemView *>(u"cxTreeList_cl"_s);
    QCOMPARE(scrapGrid->model()->rowCount(), 1);
    setCell(scrapGrid, 0, LlSxsl, 5);
    // The scrap weight is metre weight × use × length in metres: 0.5 × 5 × 2000 / 1000 = 5.
    QCOMPARE(scrapGrid->model()->index(0, LlZl).data(Qt::EditRole).toDouble(), 0.5 * 5 * 2000 / 1000);
    setCell(targetGrid, 0, ClHcsl, 2);
    // The target weight follows the same rule: 1.2 × 2 × 6000 / 1000 = 14.4.
    QCOMPARE(targetGrid->model()->index(0, ClZl).data(Qt::EditRole).toDouble(), 1.2 * 2 * 6000 / 1000);
    setCell(targetGrid, 0, ClCk, u"一号库"_s);

    // The first answer declines the confirmation, so nothing is written and the offcut keeps its
    // 5.
    f.messages.answers = {false};
    window.RzBitBtn1Click();
    QCOMPARE(stockRow(f, offcut).sl, 5.0);
    // The second click is confirmed, ends in the success message and closes the dialog as
    // accepted.
    f.messages.answers = {true};
    window.RzBitBtn1Click();
    QCOMPARE(f.messages.texts().last(), u"材料合成成功!"_s);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    // The scrap used up goes with all it held; the bars made take in its value, and
    // their weights follow the metre weight.
    const Stock scrapAfter = stockRow(f, offcut);
    QCOMPARE(scrapAfter.sl, 0.0);
    QCOMPARE(scrapAfter.je, 0.0);
    QCOMPARE(scrapAfter.zzl, 0.0);
    // The made bars land in one kcInfo row for the new product in the same warehouse.
    QSqlQuery q = f.db().query(u"select sl, je, zzl, dgzl, xccd from kcInfo where cpId = ? and ckId = ?"_s, {made, ck});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 2.0);
    QCOMPARE(q.value(1).toDouble(), 100.0);
    // zzl is 2 bars × 6 m × 1.2 = 14.4, and dgzl is one bar's weight, 6 × 1.2 = 7.2.
    QCOMPARE(q.value(2).toDouble(), 2 * 6 * 1.2);
    QCOMPARE(q.value(3).toDouble(), 6 * 1.2);
    QCOMPARE(q.value(4).toDouble(), 6000.0);
}

// Rows for typing text into the quantity cell key by key, as a user would.
void TestSynthesis::typedQuantitiesAreNumbers_data()
{
    QTest::addColumn<QString>("typed");    // into 合成数量
    QTest::addColumn<QString>("refusal");  // said when the cell is left; empty: none
    QTest::addColumn<double>("made");      // bars booked; 0: nothing written
    QTest::newRow("as typed") << u"2.125"_s << QString() << 2.125;
    // With the 0 in the made column, the later click must end in the empty-quantity refusal and
    // book no bars.
    QTest::newRow("nan") << u"nan"_s << u"第1行合成数量[nan]不是有效的数字!"_s << 0.0;
    QTest::newRow("exponent beyond the limit") << u"1e15"_s << u"第1行合成数量[1e15]超出允许的范围!"_s << 0.0;
    QTest::newRow("digits beyond the limit") << u"9999999999999999"_s
                                             << u"第1行合成数量[9999999999999999]超出允许的范围!"_s << 0.0;
}

// The window is shown and exposed first, because typeIntoCell works through a visible editor.
void TestSynthesis::typedQuantitiesAreNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(double, made);
    MoneyFixture f;
    const int ck = f.warehouse(u"一号库"_s);
    const int cpId = f.profile(u"新料"_s, 1.2);
    TClhcF window(f.app);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.AddTargetProductRow(product(f, cpId));
    auto *targets = window.findChild<QAbstractItemView *>(u"cxTreeList_cl"_s);
    setCell(targets, 0, ClCk, u"一号库"_s);
    // Leaving the cell is when the typed text is judged, so any refusal is already among the
    // messages here.
    typeIntoCell(targets, targets->model()->index(0, ClHcsl), typed);
    QCOMPARE(f.messages.texts(), refusal.isEmpty() ? QStringList{} : QStringList{refusal});

    f.messages.clear();
    f.messages.answers = {true};
    // The messages are cleared before the real button is clicked, so last() reflects this click
    // alone.
    window.findChild<QPushButton *>(u"RzBitBtn1"_s)->click();
    QCOMPARE(f.messages.texts().last(), made > 0 ? u"材料合成成功!"_s : u"请填写正确的合成材料数量."_s);
    // coalesce turns the empty sum into 0 when no row was written, so both outcomes compare as
    // numbers.
    QCOMPARE(f.number(u"select coalesce(sum(sl), 0) from kcInfo where cpId = ? and ckId = ?"_s, {cpId, ck}), made);
}

void TestSynthesis::barsMadeTakeInTheScrapsValue_data()
{
    // 10 scrap bars of 6000 mm at 1 kg/m, 60 kg worth 1200, of which some are used,
    // made into 2 bars of 6000 mm at 1.25 kg/m (15 kg) on a row of the made product.
    QTest::addColumn<double>("used");
    QTest::addColumn<double>("sl");
    QTest::addColumn<double>("je");
    QTest::addColumn<double>("slAfter");
    QTest::addColumn<double>("jeAfter");
    QTest::addColumn<double>("scrapJeAfter");
    // All 10 scrap bars at 120 each move 1200 of value: 1125 + 1200 = 2325 in 5 + 2 = 7 bars.
    QTest::newRow("all the scrap into a row of 5 bars worth 1125") << 10.0 << 5.0 << 1125.0 << 7.0 << 2325.0 << 0.0;
    // 4 of the 10 bars move 480: 1125 + 480 = 1605, and 1200 − 480 = 720 stays with the scrap.
    QTest::newRow("part of the scrap") << 4.0 << 5.0 << 1125.0 << 7.0 << 1605.0 << 720.0;
    // With no scrap the two bars add nothing to the value: 500 stays, and the count goes from 10
    // to 12.
    QTest::newRow("no scrap: the bars come at no value") << 0.0 << 10.0 << 500.0 << 12.0 << 500.0 << 1200.0;
    // A row without pieces held nothing to keep.
    QTest::newRow("into a row without pieces") << 10.0 << 0.0 << 80.0 << 2.0 << 1200.0 << 0.0;
    // A row below zero is revalued at what the bars made came in at: 1200 for 15 kg.
    QTest::newRow("into a row sold below zero") << 10.0 << -1.0 << -50.0 << 1.0 << 600.0 << 0.0;
}

// The made product's row already exists with the same warehouse and length, and run must book into
// it.
void TestSynthesis::barsMadeTakeInTheScrapsValue()
{
    QFETCH(double, used);
    QFETCH(double, sl);
    QFETCH(double, je);
    QFETCH(double, slAfter);
    QFETCH(double, jeAfter);
    QFETCH(double, scrapJeAfter);
    MoneyFixture f;
    const int ck = f.warehouse(u"一号库"_s);
    const int old = f.profile(u"旧料"_s, 1);
    const int made = f.profile(u"新料"_s, 1.25);
    const int scrapRow = addStock(f, old, ck, 6000, 10, 1200, 6);
    const int row = addStock(f, made, ck, 6000, sl, je, 7.5);
    // A use of 0 sends no scrap row at all rather than a pick of 0.
    const QList<ScrapRow> scrapRows = used > 0 ? QList<ScrapRow>{scrap(scrapRow, 10, used)} : QList<ScrapRow>{};
    QCOMPARE(MaterialSynthesis(f.app.db()).run(scrapRows, {target(made, u"一号库"_s, 2, 6000, 1.25)}), QString());
    const Stock after = stockRow(f, row);
    QCOMPARE(after.sl, slAfter);
    QCOMPARE(after.je, jeAfter);
    QCOMPARE(after.zzl, slAfter * 7.5);
    QCOMPARE(stockRow(f, scrapRow).sl, 10 - used);
    QCOMPARE(stockRow(f, scrapRow).je, scrapJeAfter);
    // Still two rows, so the bars were added to the existing row rather than inserted as a new
    // one.
    QCOMPARE(f.number(u"select count(*) from kcInfo"_s), 2.0);
}

// The bars made are shared the scrap's value by their weight, and the last takes what
// rounding left, so that nothing is made or lost.
void TestSynthesis::valueIsSharedByWeight()
{
    // Two targets in different warehouses share one scrap row's value of 100.
    MoneyFixture f;
    const int ck = f.warehouse(u"一号库"_s);
    f.warehouse(u"二号库"_s);
    const int old = f.profile(u"旧料"_s, 1);
    const int made = f.profile(u"新料"_s, 1.25);
    const int other = f.profile(u"他料"_s, 2);
    const int scrapRow = addStock(f, old, ck, 6000, 3, 100, 6);
    QCOMPARE(MaterialSynthesis(f.app.db())
                 .run({scrap(scrapRow, 3, 3)}, {target(made, u"一号库"_s, 1, 6000, 1.25),
                                                target(other, u"二号库"_s, 1, 3000, 2)}),
             QString());
    // 7.5 kg and 6 kg of the 100.
    QCOMPARE(f.number(u"select je from kcInfo where cpId = ?"_s, {made}), 55.5556);
    // By weight the second share is 100 × 6 / 13.5 = 44.444…; as the last target it takes what the
    // rounded first share left, 100 − 55.5556.
    QCOMPARE(f.number(u"select je from kcInfo where cpId = ?"_s, {other}), 44.4444);
    QCOMPARE(f.number(u"select sum(je) from kcInfo"_s), 100.0);
}

// A database error during run must leave no partial writes behind.
void TestSynthesis::failureLeavesTheScrapUnchanged()
{
    MoneyFixture f;
    const int ck = f.warehouse(u"一号库"_s);
    const int old = f.profile(u"旧料"_s, 0.5);
    const int made = f.profile(u"新料"_s, 1.2);
    const int offcut = addStock(f, old, ck, 2000, 5, 100, 1);
    // Renaming the column makes the synthesis's own statements fail with DbError.
    f.db().exec(u"alter table kcInfo rename column dgzl to dgzl_gone"_s);
    MaterialSynthesis synthesis(f.app.db());
    // After the throw, the offcut still holds 5 and no row was added.
    QVERIFY_THROWS_EXCEPTION(DbError, synthesis.run({scrap(offcut, 5, 3)}, {target(made, u"一号库"_s, 2)}));
    QCOMPARE(f.number(u"select sl from kcInfo where AutoID = ?"_s, {offcut}), 5.0);
    QCOMPARE(f.number(u"select count(*) from kcInfo"_s), 1.0);
}

// The offcut is cut from 5 to 2 after 3 were picked, so at confirmation the 3 wanted exceed the 2
// held.
void TestSynthesis::stockLoweredMeanwhileIsRefused()
{
    MoneyFixture f;
    TClhcF window(f.app);
    const int offcut = threeOfFiveOffcutsIntoOneBar(f, window);
    // Another workstation sold from the offcut since it was picked.
    f.db().exec(u"update kcInfo set sl = 2 where AutoID = ?"_s, {offcut});
    f.messages.answers = {true};
    window.RzBitBtn1Click();
    // The shortage is reported as a warning, and the stored 2 is left as it is.
    QCOMPARE(f.messages.texts().last(), u"库存数量不足,无法合成材料,请重新检查库存数量."_s);
    QCOMPARE(f.messages.entries.last().icon, Messages::Icon::Warning);
    QCOMPARE(stockRow(f, offcut).sl, 2.0);
    QCOMPARE(f.number(u"select count(*) from kcInfo"_s), 1.0);
}

// The picked offcut row is deleted before confirmation.
void TestSynthesis::stockRowDeletedMeanwhile()
{
    MoneyFixture f;
    TClhcF window(f.app);
    const int offcut = threeOfFiveOffcutsIntoOneBar(f, window);
    f.db().exec(u"delete from kcInfo where AutoID = ?"_s, {offcut});
    f.messages.answers = {true};
    window.RzBitBtn1Click();
    // The message names the stock that is gone. With the offcut deleted, no row of any kind
    // remains.
    QCOMPARE(f.messages.texts().last(), u"库存[D-旧料旧料]已被其他工作站删除!"_s);
    QCOMPARE(f.messages.entries.last().icon, Messages::Icon::Warning);
    QCOMPARE(f.number(u"select count(*) from kcInfo"_s), 0.0);

    // Picked after it was deleted, it is not added.
    window.AddScrapStockRow(offcut);
    // The grid still has the row picked before the deletion, and this second pick adds nothing.
    QCOMPARE(f.messages.texts().last(), u"库存已被其他工作站删除!"_s);
    QCOMPARE(window.findChild<QAbstractItemView *>(u"cxTreeList_ll"_s)->model()->rowCount(), 1);
}

// The product to make was deleted on another workstation after it was picked: no
// stock row is made naming it, and the scrap stays.
void TestSynthesis::targetProductDeletedMeanwhile()
{
    // The scrap is fine but the target product is gone. run throws VanishedRow instead of
    // returning a message.
    MoneyFixture f;
    const int ck = f.warehouse(u"一号库"_s);
    const int old = f.profile(u"旧料"_s, 0.5);
    const int made = f.profile(u"新料"_s, 1.2);
    const int offcut = addStock(f, old, ck, 2000, 5, 100, 1);
    // The delete happens before run, so the product lookup inside run finds nothing.
    f.db().exec(u"delete from cpInfo where AutoID = ?"_s, {made});
    try {
        MaterialSynthesis(f.app.db()).run({scrap(offcut, 5, 3)}, {target(made, u"一号库"_s, 2)});
        QFAIL("a stock row was made for a product that is gone");
    } catch (const VanishedRow &e) {
        QCOMPARE(e.text(), u"产品已被其他工作站删除!"_s);
    }
    QCOMPARE(f.number(u"select sl from kcInfo where AutoID = ?"_s, {offcut}), 5.0);
    QCOMPARE(f.number(u"select count(*) from kcInfo"_s), 1.0);
}

// Two workstations make bars out of one scrap row at the same time, more than it holds
// between them: each reads the row under its lock, so the row ends at exactly nothing
// and the bars made hold all of its value.
void TestSynthesis::synthesesAtOnceShareTheScrap()
{
    // 30 bars worth 300 are shared by two workers that each try 20, 40 in all.
    MoneyFixture f;
    const int ck = f.warehouse(u"一号库"_s);
    const int old = f.profile(u"旧料"_s, 0.5);
    const int made = f.profile(u"新料"_s, 1);
    const int offcut = addStock(f, old, ck, 2000, 30, 300, 1);
    QList<QProcess *> workers;
    // Each worker gets the fixture's workstation arguments, then the offcut and product ids, in
    // the order runSynthesisWorker reads them.
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess(this);
        // Forwarded channels let a worker's stderr refusal show in this test's output.
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 QStringList{workerSwitch} + f.t.workstationArguments()
                     + QStringList{QString::number(offcut), QString::number(made)});
        workers << p;
    }
    for (QProcess *p : workers) {
        // Waits up to 120000 ms, two minutes, for each worker, and exit code 0 means it met only
        // successes and shortage refusals.
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
    }
    const Stock scrapAfter = stockRow(f, offcut);
    QCOMPARE(scrapAfter.sl, 0.0);
    QCOMPARE(scrapAfter.je, 0.0);
    // Exactly 30 bars were made between the two workers. At 10 each they carry all 300, so nothing
    // was counted twice.
    QCOMPARE(f.number(u"select sl from kcInfo where cpId = ?"_s, {made}), 30.0);
    QCOMPARE(f.number(u"select je from kcInfo where cpId = ?"_s, {made}), 300.0);
}

// The worker switch is checked before qExec, so a worker copy runs no tests.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().value(1) == workerSwitch)
        return runSynthesisWorker(app.arguments());
    TestSynthesis test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "dbt_synthesis.moc"
