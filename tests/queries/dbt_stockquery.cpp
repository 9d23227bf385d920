/*
 * Exercises the stock list window TKczhcxF, the StockQuery row query, the StockCorrection rule and
 * the stock-row chooser against a shop of four products and nine stock rows. Each test builds a
 * fresh Fixture, which seeds products, stock rows and purchases and can grant or revoke the
 * import/export right. The tests then either call StockQuery::rows and StockCorrection directly or
 * drive the window through its named buttons, check boxes and grid cells. Messages the window
 * shows are captured in f.messages, whose queued answers reply to its confirmations. Writes
 * through f.t.db() after the window has loaded play another workstation changing rows meanwhile.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "DataGrid.h"
#include "DataTable.h"
#include "Db.h"
#include "KczhcxFrm.h"
#include "ModalDriver.h"
#include "QueryShop.h"
#include "QueryWindows.h"
#include "StockCorrection.h"
#include "StockQuery.h"
#include "StockSheet.h"
#include "TestDb.h"
#include "Typing.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <cmath>

// The stock list, its correction and the stock-row chooser, over a small shop.
class TestStockQuery : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void filtersBindEveryValue_data();
    void filtersBindEveryValue();
    void plainRowsShowWeightsPricesAndRedRows();
    void groupedRowsSumOverWarehouses();
    void filterWithoutChoiceIsRefused_data();
    void filterWithoutChoiceIsRefused();
    void correctionWritesOnlyChangedRows();
    void typedCorrectionsAreNumbers_data();
    void typedCorrectionsAreNumbers();
    void correctionsFromAnyCallerAreNumbers_data();
    void correctionsFromAnyCallerAreNumbers();
    void rowChangedMeanwhileStopsTheWholeCorrection();
    void recountKeepsTheRowsPrice_data();
    void recountKeepsTheRowsPrice();
    void rowDeletedMeanwhileStopsTheWholeCorrection();
    void correctionNeedsTheRightAndThePlainMode();
    void chooserOffersOneKindAndHandsIdsOver();
    void importRefusalChangesNothing();
};

namespace {

// Role name checked both for writing corrections and for import/export; grant and revoke add or
// remove it for the fixture's manager.
const QString right = u"库存数据导入导出"_s;

// Seeds the shop used by every test. Kind 1 products are the profiles, kind 2 the hardware. ids
// names the stock rows the tests look up: product, warehouse letter and, for profiles, bar length
// in thousands.
struct Fixture : AppFixture
{
    QueryShop shop{t.db()};
    // Stock row ids by short name; rows that no test names are stored without a key.
    QHash<QString, int> ids;

    Fixture()
    {
        // The colour pick list holds an empty entry and a colour with a quote, so the colour
        // filter must bind the quote, not splice it into SQL.
        app.pickLists().colors = {QString(), u"白'色"_s, u"银"_s};

        const Db &db = t.db();
        // Maker and series names both carry a quote; only P2 uses this series, so the maker and
        // series filters must single out p2A6.
        const int series = addSeries(u"A'系列"_s, addMaker(u"O'Brien厂"_s, 1), 1);
        // Arguments are code, name, kind, metre weight, series and colour; P1 has no colour, which
        // is what the "no colour" filter row expects to match.
        const int p1 = product(u"P1"_s, u"平开料"_s, 1, 1.2, shop.series, {});
        const int p2 = product(u"P2"_s, u"铝'型"_s, 1, 1.0, series, u"白'色"_s);
        const int h1 = product(u"H1"_s, u"合页"_s, 2, 0, shop.series, u"银"_s);
        const int h2 = product(u"H2"_s, u"把手"_s, 2, 0, shop.series, u"银"_s);
        const int a = shop.warehouseA;
        const int b = shop.warehouseB;
        // Arguments after the ids are bar length, count, actual weight and piece weight; p1A6
        // gives a theoretical weight of 7.2 × 10 = 72 in the list.
        ids[u"p1A6"_s] = stock(p1, a, 6000, 10, 70, 7.2);
        ids[u"p1B6"_s] = stock(p1, b, 6000, 5, {}, 7.2);
        // Negative count and weight: this row is drawn red and recount cases start from it.
        ids[u"p1A4"_s] = stock(p1, a, 4000, -2, -10, 4.8);
        // Count 0 and an empty count: these two rows never appear in any expected list, since the
        // list skips zero or empty quantities.
        stock(p1, b, 3000, 0, 0, 3.6);
        stock(p1, a, 2000, {}, {}, 2.4);
        ids[u"p2A6"_s] = stock(p2, a, 6000, 3, 20, 6);
        // Hardware rows have no bar length or weights; their price comes from purchases, giving
        // h1A 100 × 2.75 = 275 and h1B 50 × 2.75 = 137.5.
        ids[u"h1A"_s] = stock(h1, a, 0, 100, {}, {});
        ids[u"h1B"_s] = stock(h1, b, 0, 50, {}, {});
        ids[u"h2A"_s] = stock(h2, a, 0, 4, {}, {});
        // Only executed purchases price the hardware: (10 × 2 + 30 × 3) / 40.
        const int done = shop.purchase(u"R1"_s, at(2024, 3, 1));
        shop.purchaseLine(done, h1, 2, 10, 2);
        shop.purchaseLine(done, h1, 2, 30, 3);
        // Marks only R1 as executed, so its two lines set the average price.
        db.exec(u"update rkd_m set zxzt = ? where AutoID = ?"_s, {u"已执行"_s, done});
        // R2 stays unexecuted; its 100 at 100 would pull the average far from 2.75 if it were
        // counted.
        shop.purchaseLine(shop.purchase(u"R2"_s, at(2024, 3, 2)), h1, 2, 100, 100);
    }
    int product(const QString &code, const QString &name, int kind, double metreWeight, int series,
                const QVariant &colour)
    {
        // Inserts a product with fixed spec and unit and returns the new row's id as given by
        // Db::insert.
        return t.db().insert(u"insert into cpInfo (xcdm, pm, gg, dw, xl, mz, xlID, ys) values (?, ?, 'G', '支', ?, ?, ?, ?)"_s,
                             {code, name, kind, metreWeight, series, colour});
    }
    int stock(int product, int warehouse, double barLength, const QVariant &count, const QVariant &weight,
              const QVariant &pieceWeight)
    {
        // Stock rows start with an amount of 0; recount tests set je themselves before opening the
        // window.
        return t.db().insert(u"insert into kcInfo (cpId, ckId, xccd, sl, zzl, dgzl, je) values (?, ?, ?, ?, ?, ?, 0)"_s,
                             {product, warehouse, barLength, count, weight, pieceWeight});
    }
    void revoke()
    {
        // Deletes the manager's role row; running it when no row exists is harmless, so tests can
        // revoke unconditionally.
        t.db().exec(u"delete from role where userid = ? and rolename = ?"_s, {managerId(), right});
    }
    void grant()
    {
        // Revoking first keeps exactly one role row even if grant is called twice.
        revoke();
        t.db().exec(u"insert into role (userid, rolename, flag) values (?, ?, 1)"_s, {managerId(), right});
    }
    // Reads back count and actual weight as doubles, keeping NULL as an invalid QVariant so tests
    // can compare with QVariantList{7.0, QVariant()}. A missing row yields an empty list.
    QVariantList stored(int id)
    {
        QSqlQuery q = t.db().query(u"select sl, zzl from kcInfo where AutoID = ?"_s, {id});
        if (!q.next())
            return {};
        return {q.value(0).isNull() ? QVariant() : QVariant(q.value(0).toDouble()),
                q.value(1).isNull() ? QVariant() : QVariant(q.value(1).toDouble())};
    }
};

// Collects every row's kcid and sorts it, so comparisons do not depend on the query's row order.
QList<int> kcids(const DataTable &table)
{
    QList<int> out;
    for (int r = 0; r < table.rowCount(); ++r)
        out << table.value(r, u"kcid"_s).toInt();
    std::sort(out.begin(), out.end());
    return out;
}

// Maps fixture names to ids and sorts them to match kcids; an unknown name maps to 0 through
// QHash::value.
QList<int> idsOf(const Fixture &f, const QStringList &names)
{
    QList<int> out;
    for (const QString &n : names)
        out << f.ids.value(n);
    std::sort(out.begin(), out.end());
    return out;
}

// Returns the first table row whose kcid matches, or -1 when the row is not listed.
int rowOf(const DataTable &table, int kcid)
{
    for (int r = 0; r < table.rowCount(); ++r)
        if (table.value(r, u"kcid"_s).toInt() == kcid)
            return r;
    return -1;
}

void click(QWidget *window, const QString &button)
{
    // QVERIFY2 returns from this helper on failure, so the caller goes on; the test is still
    // marked failed.
    auto *b = window->findChild<QPushButton *>(button);
    QVERIFY2(b, qPrintable(button));
    b->click();
}

template<class T>
T *child(QWidget *window, const QString &name)
{
    // A missing widget aborts the whole run through qFatal instead of dereferencing null later.
    T *w = window->findChild<T *>(name);
    if (!w)
        qFatal("no %s", qPrintable(name));
    return w;
}

// Edits a listed row through the grid's model, as the user's cell edit would. It first checks that
// the cell is editable, which only holds with the right and in plain (ungrouped) mode.
void edit(TKczhcxF &w, int kcid, const QString &field, double value)
{
    const int row = rowOf(w.result(), kcid);
    QAbstractItemModel *model = w.grid()->model();
    const QModelIndex index = model->index(row, w.result().columnOf(field));
    QVERIFY(model->flags(index) & Qt::ItemIsEditable);
    QVERIFY(model->setData(index, value));
}

} // namespace

// Each row sets one filter on a StockFilter of the given kind and names the stock rows expected
// back. Quote, wildcard and injection values check that filter values are bound as literals.
void TestStockQuery::filtersBindEveryValue_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");
    const QStringList profiles{u"p1A6"_s, u"p1B6"_s, u"p1A4"_s, u"p2A6"_s};
    QTest::newRow("profiles, no zero or empty quantity") << 1 << QString() << QString() << profiles;
    QTest::newRow("hardware") << 2 << QString() << QString() << QStringList{u"h1A"_s, u"h1B"_s, u"h2A"_s};
    QTest::newRow("name with a quote") << 1 << u"name"_s << u"'"_s << QStringList{u"p2A6"_s};
    // A literal % matches no name; if it were taken as a wildcard every profile row would come
    // back.
    QTest::newRow("name with a wildcard taken literally") << 1 << u"name"_s << u"%"_s << QStringList{};
    QTest::newRow("empty name") << 1 << u"name"_s << QString() << profiles;
    // The warehouse row ignores value and filters on warehouse B; the B row with count 0 stays
    // out, leaving p1B6.
    QTest::newRow("warehouse") << 1 << u"warehouse"_s << QString() << QStringList{u"p1B6"_s};
    QTest::newRow("maker with a quote") << 1 << u"maker"_s << u"O'Brien厂"_s << QStringList{u"p2A6"_s};
    QTest::newRow("injection as a maker") << 1 << u"maker"_s << u"x' or '1'='1"_s << QStringList{};
    QTest::newRow("series with a quote") << 1 << u"series"_s << u"A'系列"_s << QStringList{u"p2A6"_s};
    QTest::newRow("colour with a quote") << 1 << u"colour"_s << u"白'色"_s << QStringList{u"p2A6"_s};
    // An empty colour selects the rows stored with no colour, which here are the P1 rows.
    QTest::newRow("no colour") << 1 << u"colour"_s << QString() << QStringList{u"p1A6"_s, u"p1B6"_s, u"p1A4"_s};
}

void TestStockQuery::filtersBindEveryValue()
{
    QFETCH(int, kind);
    QFETCH(QString, filter);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    Fixture f;
    StockFilter sf;
    sf.kind = kind;
    // Only the field named by filter is set; the other rows leave StockFilter at its defaults
    // apart from kind.
    if (filter == u"name"_s)
        sf.name = value;
    else if (filter == u"warehouse"_s)
        sf.warehouseId = f.shop.warehouseB;
    else if (filter == u"maker"_s)
        sf.maker = value;
    else if (filter == u"series"_s)
        sf.series = value;
    else if (filter == u"colour"_s)
        sf.colour = value;
    QCOMPARE(kcids(StockQuery::rows(f.app.db(), sf)), idsOf(f, expected));
}

// The window opens on profiles without grouping and runs its query at once; the choose button only
// shows when opened as a chooser.
void TestStockQuery::plainRowsShowWeightsPricesAndRedRows()
{
    Fixture f;
    TKczhcxF w(f.app);
    w.show();
    QCOMPARE(w.windowTitle(), u"库存统计"_s);
    QVERIFY(!child<QPushButton>(&w, u"btnChoose"_s)->isVisible());
    const DataTable &t = w.result();
    // Four profile rows: the two rows with zero or empty quantity are left out.
    QCOMPARE(t.rowCount(), 4);
    for (int r = 0; r < t.rowCount(); ++r)
        QCOMPARE(t.value(r, u"xh"_s).toInt(), r + 1);
    const int full = rowOf(t, f.ids[u"p1A6"_s]);
    QCOMPARE(t.value(full, u"zl"_s).toDouble(), 72.0);
    QCOMPARE(t.value(full, u"mz"_s).toDouble(), 1.2);
    QCOMPARE(t.value(full, u"ckmc"_s).toString(), u"一号库"_s);
    QCOMPARE(t.value(full, u"cjmc"_s).toString(), u"某厂"_s);
    // No actual weight: no theoretical weight either.
    const int empty = rowOf(t, f.ids[u"p1B6"_s]);
    QCOMPARE(t.value(empty, u"zl"_s).toDouble(), 0.0);
    QCOMPARE(t.value(empty, u"zzl"_s).toDouble(), 0.0);
    DataGrid *grid = w.grid();
    const int negative = rowOf(t, f.ids[u"p1A4"_s]);
    // A negative count paints the name red; a normal row has no foreground role at all.
    QCOMPARE(grid->model()->index(negative, t.columnOf(u"pm"_s)).data(Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::red));
    QVERIFY(!grid->model()->index(full, t.columnOf(u"pm"_s)).data(Qt::ForegroundRole).isValid());
    // Footer sums the count column: 10 + 5 − 2 + 3 = 16.
    QCOMPARE(grid->footerText(t.columnOf(u"sl"_s)), u"16"_s);
    QVERIFY(grid->isColumnHidden(t.columnOf(u"dj"_s)));
    QVERIFY(grid->isColumnHidden(t.columnOf(u"kcid"_s)));

    // Switching to hardware hides bar length and shows the amount, but the rows only change after
    // a new search.
    child<QRadioButton>(&w, u"rb_wj"_s)->click();
    QVERIFY(grid->isColumnHidden(t.columnOf(u"xccd"_s)));
    QVERIFY(!grid->isColumnHidden(t.columnOf(u"je"_s)));
    click(&w, u"BtnSearch"_s);
    QCOMPARE(w.result().rowCount(), 3);
    const int hinge = rowOf(w.result(), f.ids[u"h1A"_s]);
    // 2.75 is the executed purchases' average, and je = 100 × 2.75 = 275.
    QCOMPARE(w.result().value(hinge, u"dj"_s).toDouble(), 2.75);
    QCOMPARE(w.result().value(hinge, u"je"_s).toDouble(), 275.0);
    // H2 has no executed purchase, so its price is 0.
    QCOMPARE(w.result().value(rowOf(w.result(), f.ids[u"h2A"_s]), u"dj"_s).toDouble(), 0.0);
    // Footer sums amounts: 275 + 137.5 + 0 = 412.50, printed with two decimals.
    QCOMPARE(grid->footerText(w.result().columnOf(u"je"_s)), u"412.50"_s);
    QVERIFY(f.messages.entries.isEmpty());
}

void TestStockQuery::groupedRowsSumOverWarehouses()
{
    Fixture f;
    f.grant();
    TKczhcxF w(f.app);
    w.show();
    // Ticking grouping requeries at once, summing each product and bar length over the warehouses.
    child<QCheckBox>(&w, u"chkSum"_s)->click();
    const DataTable &t = w.result();
    // Three groups remain: P1 at 6000, P1 at 4000 and P2 at 6000.
    QCOMPARE(t.rowCount(), 3);
    int bars = -1;
    for (int r = 0; r < t.rowCount(); ++r) {
        // Grouped rows carry no stock row id, so none of them can be corrected or chosen.
        QVERIFY(t.value(r, u"kcid"_s).isNull());
        if (t.value(r, u"xcdm"_s).toString() == u"P1"_s && t.value(r, u"xccd"_s).toDouble() == 6000)
            bars = r;
    }
    QVERIFY(bars >= 0);
    // 10 from warehouse A plus 5 from B; the B row's empty weight adds nothing to zzl.
    QCOMPARE(t.value(bars, u"sl"_s).toDouble(), 15.0);
    QCOMPARE(t.value(bars, u"zzl"_s).toDouble(), 70.0);
    // Bar weight × count of the rows that carry a weight, not metre weight × count.
    QCOMPARE(t.value(bars, u"zl"_s).toDouble(), 72.0);
    QVERIFY(w.grid()->isColumnHidden(t.columnOf(u"ckmc"_s)));
    QVERIFY(!child<QPushButton>(&w, u"btnCalc"_s)->isEnabled());
    // Grouped mode disables correction and cell editing even with the right granted.
    QVERIFY(!(w.grid()->model()->flags(w.grid()->model()->index(bars, t.columnOf(u"sl"_s))) & Qt::ItemIsEditable));

    StockFilter hardware;
    hardware.kind = 2;
    hardware.grouped = true;
    const DataTable h = StockQuery::rows(f.app.db(), hardware);
    QCOMPARE(h.rowCount(), 2);
    const int hinge = h.value(0, u"xcdm"_s).toString() == u"H1"_s ? 0 : 1;
    // 100 + 50 pieces; the grouped price stays 2.75 and je = 150 × 2.75 = 412.5.
    QCOMPARE(h.value(hinge, u"sl"_s).toDouble(), 150.0);
    QCOMPARE(h.value(hinge, u"dj"_s).toDouble(), 2.75);
    QCOMPARE(h.value(hinge, u"je"_s).toDouble(), 412.5);

    // Unticking restores the plain, per-warehouse list of four rows with correction enabled again.
    child<QCheckBox>(&w, u"chkSum"_s)->click();
    QVERIFY(child<QPushButton>(&w, u"btnCalc"_s)->isEnabled());
    QVERIFY(!w.grid()->isColumnHidden(w.result().columnOf(u"ckmc"_s)));
    QCOMPARE(w.result().rowCount(), 4);
}

// Ticking a filter box without picking a value must refuse the search with a prompt naming what is
// missing.
void TestStockQuery::filterWithoutChoiceIsRefused_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("message");
    QTest::newRow("warehouse") << u"ck_Ck"_s << u"请选择仓库!"_s;
    QTest::newRow("maker") << u"chkCJ"_s << u"请选择厂家!"_s;
    QTest::newRow("series") << u"chkXL"_s << u"请选择系列!"_s;
    QTest::newRow("colour") << u"chkYS"_s << u"请选择颜色!"_s;
}

void TestStockQuery::filterWithoutChoiceIsRefused()
{
    QFETCH(QString, check);
    QFETCH(QString, message);
    Fixture f;
    TKczhcxF w(f.app);
    w.show();
    QCOMPARE(w.result().rowCount(), 4);
    child<QCheckBox>(&w, check)->setChecked(true);
    click(&w, u"BtnSearch"_s);
    // Exactly one prompt, with caption 提示; the refused search also empties the list.
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.entries[0].caption, u"提示"_s);
    QCOMPARE(w.result().rowCount(), 0);
}

// Only edited cells are written, and only count and actual weight. Untouched rows keep what the
// database holds now, not what the window loaded.
void TestStockQuery::correctionWritesOnlyChangedRows()
{
    Fixture f;
    f.grant();
    TKczhcxF w(f.app);
    w.show();
    QVERIFY(child<QPushButton>(&w, u"btnCalc"_s)->isEnabled());
    // Another workstation moves a row the user leaves alone: its new values stay.
    f.t.db().exec(u"update kcInfo set sl = 8, zzl = 56 where AutoID = ?"_s, {f.ids[u"p1A6"_s]});
    edit(w, f.ids[u"p1B6"_s], u"sl"_s, 7);
    edit(w, f.ids[u"p2A6"_s], u"zzl"_s, 21.5);
    f.messages.answers = {true};
    click(&w, u"btnCalc"_s);
    QCOMPARE(f.messages.texts(), QStringList{u"更新库存信息只会更新[库存数量]和[实际重量]两列，确认更新？"_s});
    // The count is written; the weight, never edited, stays NULL instead of turning into 0.
    QCOMPARE(f.stored(f.ids[u"p1B6"_s]), (QVariantList{7.0, QVariant()}));
    QCOMPARE(f.stored(f.ids[u"p2A6"_s]), (QVariantList{3.0, 21.5}));
    // The window loaded 10 and 70, but the row was not edited, so the concurrent 8 and 56 survive.
    QCOMPARE(f.stored(f.ids[u"p1A6"_s]), (QVariantList{8.0, 56.0}));
    QCOMPARE(f.stored(f.ids[u"p1A4"_s]), (QVariantList{-2.0, -10.0}));

    // Cancelled: nothing is written.
    edit(w, f.ids[u"p1A4"_s], u"sl"_s, 1);
    f.messages.clear();
    // A false answer to the confirmation leaves the database as it was.
    f.messages.answers = {false};
    click(&w, u"btnCalc"_s);
    QCOMPARE(f.stored(f.ids[u"p1A4"_s]), (QVariantList{-2.0, -10.0}));
}

// Each row types text into the count cell of p1A6 and gives the expected refusal and the count
// stored after confirming.
void TestStockQuery::typedCorrectionsAreNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("retype");      // false: the cell is opened and left as shown
    QTest::addColumn<QString>("refusal");  // %1 the row as listed; empty: none
    QTest::addColumn<double>("stored");
    // The row holds 1.23456, shown with the column's four decimals.
    QTest::newRow("typed") << u"7.5"_s << true << QString() << 7.5;
    // Opening the cell shows 1.2346; leaving it as shown must not round the stored 1.23456.
    QTest::newRow("opened and left as shown") << QString() << false << QString() << 1.23456;
    QTest::newRow("nan") << u"nan"_s << true << u"第%1行库存数量[nan]不是有效的数字!"_s << 1.23456;
    QTest::newRow("thousands separator") << u"1,000"_s << true << u"第%1行库存数量[1,000]不是有效的数字!"_s << 1.23456;
    QTest::newRow("beyond the limit") << u"1e15"_s << true << u"第%1行库存数量[1e15]超出允许的范围!"_s << 1.23456;
    QTest::newRow("emptied") << QString() << true << u"请填写第%1行库存数量!"_s << 1.23456;
}

void TestStockQuery::typedCorrectionsAreNumbers()
{
    QFETCH(QString, typed);
    QFETCH(bool, retype);
    QFETCH(QString, refusal);
    QFETCH(double, stored);
    Fixture f;
    f.grant();
    const int id = f.ids[u"p1A6"_s];
    // Sets an extra decimal before the window loads so a rounding write from the four-decimal
    // display would be visible.
    f.t.db().exec(u"update kcInfo set sl = 1.23456 where AutoID = ?"_s, {id});
    TKczhcxF w(f.app);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const int row = rowOf(w.result(), id);
    // typeIntoCell with retype false opens the editor and commits what it shows.
    typeIntoCell(w.grid(), w.grid()->model()->index(row, w.result().columnOf(u"sl"_s)), typed, retype);
    // Refusals name the row as listed, 1-based, hence row + 1.
    const QStringList said = refusal.isEmpty() ? QStringList{} : QStringList{refusal.arg(row + 1)};
    QCOMPARE(f.messages.texts(), said);
    f.messages.answers = {true};
    click(&w, u"btnCalc"_s);
    // Refused text leaves the cell at its loaded value, so confirming writes nothing new and the
    // weight stays 70.
    QCOMPARE(f.stored(id), (QVariantList{stored, 70.0}));
}

// Values put into a table directly, bypassing the grid editor, including a real NaN double.
void TestStockQuery::correctionsFromAnyCallerAreNumbers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("refusal");  // %1 the row as listed
    QTest::newRow("nan") << u"sl"_s << QVariant(u"nan"_s) << u"第%1行库存数量[nan]不是有效的数字!"_s;
    QTest::newRow("inf") << u"sl"_s << QVariant(u"inf"_s) << u"第%1行库存数量[inf]不是有效的数字!"_s;
    QTest::newRow("-inf weight") << u"zzl"_s << QVariant(u"-inf"_s) << u"第%1行实际重量[-inf]不是有效的数字!"_s;
    QTest::newRow("NaN number") << u"zzl"_s << QVariant(std::nan("")) << u"第%1行实际重量[nan]不是有效的数字!"_s;
    QTest::newRow("thousands separator") << u"sl"_s << QVariant(u"1,000"_s) << u"第%1行库存数量[1,000]不是有效的数字!"_s;
}

// The list's own cells take numbers only; the rule takes a table from any caller.
void TestStockQuery::correctionsFromAnyCallerAreNumbers()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, refusal);
    Fixture f;
    const int id = f.ids[u"p1A6"_s];
    const DataTable loaded = StockQuery::rows(f.app.db(), StockFilter{});
    // A copy of the loaded table is edited; changedRows compares the two to find what the user
    // changed.
    DataTable edited = loaded;
    const int row = rowOf(edited, id);
    edited.setValue(row, edited.columnOf(u"sl"_s), 12.0);
    // For the count cases this replaces the 12; for the weight cases a valid count sits next to a
    // bad weight in the same row.
    edited.setValue(row, edited.columnOf(field), value);
    const StockCorrection::Changes changes = StockCorrection::changedRows(loaded, edited);
    // Writing only without a refusal: a refused table must not reach the database.
    if (changes.refusal.isEmpty())
        StockCorrection::write(f.t.db(), changes.rows);
    // The refusal names the row by its xh and adds that nothing was updated: one bad cell drops
    // every change, including the valid 12.
    QCOMPARE(changes.refusal, refusal.arg(edited.value(row, u"xh"_s).toInt()) + u"没有更新任何数据"_s);
    QVERIFY(changes.rows.isEmpty());
    QCOMPARE(f.stored(id), (QVariantList{10.0, 70.0}));
}

// If any edited row changed in the database since loading, the correction writes none of the rows.
void TestStockQuery::rowChangedMeanwhileStopsTheWholeCorrection()
{
    Fixture f;
    f.grant();
    TKczhcxF w(f.app);
    w.show();
    edit(w, f.ids[u"p1A6"_s], u"sl"_s, 11);
    edit(w, f.ids[u"p2A6"_s], u"sl"_s, 4);
    // An execution on another workstation takes from a row being corrected.
    f.t.db().exec(u"update kcInfo set sl = sl - 1, zzl = zzl - 6 where AutoID = ?"_s, {f.ids[u"p2A6"_s]});
    f.messages.answers = {true};
    click(&w, u"btnCalc"_s);
    // First the confirmation, then a warning that the row was changed by another operation.
    QCOMPARE(f.messages.entries.size(), 2);
    QCOMPARE(f.messages.entries[1].icon, Messages::Icon::Warning);
    QVERIFY(f.messages.entries[1].text.contains(u"其他操作修改"_s));
    // p1A6 had a valid edit and no conflict, yet keeps 10 and 70 because the whole correction
    // stopped.
    QCOMPARE(f.stored(f.ids[u"p1A6"_s]), (QVariantList{10.0, 70.0}));
    // The concurrent 3 − 1 and 20 − 6 remain; the edit to 4 is not applied over them.
    QCOMPARE(f.stored(f.ids[u"p2A6"_s]), (QVariantList{2.0, 14.0}));
}

// Each row sets sl, zzl and je, then types a recount and gives the je expected afterwards.
void TestStockQuery::recountKeepsTheRowsPrice_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QVariantList>("before");   // sl, zzl, je
    QTest::addColumn<QString>("quantity");      // typed; empty: left alone
    QTest::addColumn<QString>("weight");
    QTest::addColumn<double>("value");
    QTest::newRow("profile sold below zero at 10 a kilogram")
        << u"p1A4"_s << QVariantList{-2, -10, -100} << u"3"_s << u"14.4"_s << 144.0;
    // 50 / −10 is a negative value per kilogram, which the row does not keep, so je becomes 0.
    QTest::newRow("profile at a negative value") << u"p1A4"_s << QVariantList{-2, -10, 50} << u"3"_s << u"14.4"_s << 0.0;
    QTest::newRow("profile weight still below zero")
        << u"p1A4"_s << QVariantList{-2, -10, -100} << u"3"_s << QString() << -100.0;
    QTest::newRow("profile holding goods keeps its value per kilogram")
        << u"p2A6"_s << QVariantList{3, 20, 60} << u"5"_s << u"30"_s << 90.0;
    QTest::newRow("profile counted empty") << u"p2A6"_s << QVariantList{3, 20, 60} << u"0"_s << QString() << 0.0;
    QTest::newRow("profile weight set to nothing keeps its value with its pieces")
        << u"p2A6"_s << QVariantList{3, 20, 60} << QString() << u"0"_s << 60.0;
    QTest::newRow("hardware holding goods keeps its value per piece")
        << u"h2A"_s << QVariantList{4, QVariant(), 20} << u"3"_s << QString() << 15.0;
    QTest::newRow("hardware sold below zero at 5 a piece")
        << u"h2A"_s << QVariantList{-4, QVariant(), -20} << u"6"_s << QString() << 30.0;
}

// A recount brings no price: a row keeps the value per kilogram (piece) it had for
// what it holds now, and never takes a negative one; a row counted empty holds nothing.
void TestStockQuery::recountKeepsTheRowsPrice()
{
    QFETCH(QString, row);
    QFETCH(QVariantList, before);
    QFETCH(QString, quantity);
    QFETCH(QString, weight);
    QFETCH(double, value);
    Fixture f;
    f.grant();
    const int id = f.ids[row];
    f.t.db().exec(u"update kcInfo set sl = ?, zzl = ?, je = ? where AutoID = ?"_s,
                  {before.at(0), before.at(1), before.at(2), id});
    TKczhcxF w(f.app);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The window opens on profiles, so hardware rows need the hardware kind and a fresh search to
    // be listed.
    if (row.startsWith(u'h')) {
        child<QRadioButton>(&w, u"rb_wj"_s)->click();
        click(&w, u"BtnSearch"_s);
    }
    const int listed = rowOf(w.result(), id);
    QVERIFY(listed >= 0);
    const QAbstractItemModel *model = w.grid()->model();
    if (!quantity.isEmpty())
        typeIntoCell(w.grid(), model->index(listed, w.result().columnOf(u"sl"_s)), quantity);
    if (!weight.isEmpty())
        typeIntoCell(w.grid(), model->index(listed, w.result().columnOf(u"zzl"_s)), weight);
    f.messages.answers = {true};
    click(&w, u"btnCalc"_s);
    QCOMPARE(f.messages.texts(), QStringList{u"更新库存信息只会更新[库存数量]和[实际重量]两列，确认更新？"_s});
    // Count is the typed value, or the old one when nothing was typed.
    QCOMPARE(f.stored(id).value(0).toDouble(), quantity.isEmpty() ? before.at(0).toDouble() : quantity.toDouble());
    QCOMPARE(f.t.db().scalar(u"select je from kcInfo where AutoID = ?"_s, {id}).toDouble(), value);
}

// If an edited row was deleted meanwhile, the correction warns with the row as listed and writes
// nothing.
void TestStockQuery::rowDeletedMeanwhileStopsTheWholeCorrection()
{
    Fixture f;
    f.grant();
    TKczhcxF w(f.app);
    w.show();
    edit(w, f.ids[u"p1A6"_s], u"sl"_s, 11);
    edit(w, f.ids[u"p2A6"_s], u"sl"_s, 4);
    const int row = rowOf(w.result(), f.ids[u"p2A6"_s]);
    f.t.db().exec(u"delete from kcInfo where AutoID = ?"_s, {f.ids[u"p2A6"_s]});
    f.messages.answers = {true};
    click(&w, u"btnCalc"_s);
    QCOMPARE(f.messages.texts().last(), u"第%1行的库存已被其他工作站删除!"_s.arg(row + 1));
    QCOMPARE(f.messages.entries.last().icon, Messages::Icon::Warning);
    // The surviving edited row keeps its loaded values because the whole correction stopped.
    QCOMPARE(f.stored(f.ids[u"p1A6"_s]), (QVariantList{10.0, 70.0}));
    QCOMPARE(f.t.db().scalar(u"select count(*) from kcInfo where AutoID = ?"_s, {f.ids[u"p2A6"_s]}).toInt(), 0);
}

// Without the right, the calculate button starts disabled and cells are read-only; the right is
// still checked when the button is clicked.
void TestStockQuery::correctionNeedsTheRightAndThePlainMode()
{
    Fixture f;
    f.revoke();
    TKczhcxF w(f.app);
    w.show();
    auto *calc = child<QPushButton>(&w, u"btnCalc"_s);
    QVERIFY(!calc->isEnabled());
    const int row = rowOf(w.result(), f.ids[u"p1A6"_s]);
    QVERIFY(!(w.grid()->model()->flags(w.grid()->model()->index(row, w.result().columnOf(u"sl"_s)))
              & Qt::ItemIsEditable));
    // Ticking "汇总" on and off enables the button; the click still asks for the right.
    child<QCheckBox>(&w, u"chkSum"_s)->click();
    child<QCheckBox>(&w, u"chkSum"_s)->click();
    QVERIFY(calc->isEnabled());
    calc->click();
    QCOMPARE(f.messages.texts(), QStringList{u"您没有权限操作此功能,请联系管理员"_s});
    f.messages.clear();
    // Export is refused with the same message.
    click(&w, u"btnExport"_s);
    QCOMPARE(f.messages.texts(), QStringList{u"您没有权限操作此功能,请联系管理员"_s});
}

// Opens the stock-row chooser modally twice. The first time it is locked to hardware and hands
// each chosen id to a callback; the second time it returns the chosen profile row's id.
void TestStockQuery::chooserOffersOneKindAndHandsIdsOver()
{
    Fixture f;
    // Registers the query windows, which must set the stockRow chooser used below.
    registerQueryWindows(f.app);
    QVERIFY(f.app.windows().isRegistered(WindowKind::StockQuery));
    QVERIFY(f.app.choosers().stockRow);
    QList<int> picked;
    // whenModal runs this check inside the modal window once it opens.
    whenModal<TKczhcxF>([&](TKczhcxF *w) {
        QCOMPARE(w->windowTitle(), u"库存综合查询-五金选择"_s);
        QVERIFY(child<QRadioButton>(w, u"rb_wj"_s)->isChecked());
        // With kind "2" given, hardware is selected and the profile option disabled.
        QVERIFY(!child<QRadioButton>(w, u"rb_xc"_s)->isEnabled());
        QCOMPARE(kcids(w->result()), idsOf(f, {u"h1A"_s, u"h1B"_s, u"h2A"_s}));
        QVERIFY(child<QPushButton>(w, u"btnChoose"_s)->isVisible());
        const int row = rowOf(w->result(), f.ids[u"h1B"_s]);
        w->grid()->setCurrentIndex(w->grid()->model()->index(row, w->result().columnOf(u"pm"_s)));
        click(w, u"btnChoose"_s);
        // Choosing twice calls the callback twice; the window stays open.
        click(w, u"btnChoose"_s);
        // Grouped rows are no stock rows: nothing to hand over.
        child<QCheckBox>(w, u"chkSum"_s)->click();
        QVERIFY(!child<QPushButton>(w, u"btnChoose"_s)->isEnabled());
        w->grid()->setCurrentIndex(w->grid()->model()->index(0, w->result().columnOf(u"pm"_s)));
        // Calling the handler directly with a grouped row current hands nothing over, so picked
        // keeps two ids.
        w->btnChooseClick();
        // Rejecting closes the window; the chooser then returns no id.
        w->reject();
    });
    // The opener reads the picked row by its id, as stored at that moment.
    QList<double> quantities;
    // The callback reads the count at the moment of each pick and then takes one, so the second
    // read must see 49.
    const std::optional<int> none = f.app.choosers().stockRow(nullptr, {u"库存综合查询-五金选择"_s, u"2"_s, false},
                                                              [&](int id) {
                                                                  picked << id;
                                                                  quantities << f.app.db().scalar(
                                                                      u"select sl from kcInfo where AutoID = ?"_s, {id}).toDouble();
                                                                  f.t.db().exec(u"update kcInfo set sl = sl - 1 where AutoID = ?"_s, {id});
                                                              });
    QVERIFY(!none);
    QCOMPARE(picked, (QList<int>{f.ids[u"h1B"_s], f.ids[u"h1B"_s]}));
    // 50 then 49: the second pick read the row as stored after the first callback's update.
    QCOMPARE(quantities, (QList<double>{50, 49}));

    whenModal<TKczhcxF>([&](TKczhcxF *w) {
        // Without a kind, both kinds stay selectable.
        QVERIFY(child<QRadioButton>(w, u"rb_xc"_s)->isEnabled());
        const int row = rowOf(w->result(), f.ids[u"p2A6"_s]);
        w->grid()->setCurrentIndex(w->grid()->model()->index(row, 2));
        click(w, u"btnChoose"_s);
    });
    // With the third argument true and no callback, choosing closes the window and the id comes
    // back as the result.
    const std::optional<int> one = f.app.choosers().stockRow(nullptr, {u"库存综合查询-零料选择"_s, {}, true}, {});
    QCOMPARE(one, std::optional<int>(f.ids[u"p2A6"_s]));
}

// An import without an import dialog is impossible, and an import from a file that does not exist
// changes no stock.
void TestStockQuery::importRefusalChangesNothing()
{
    Fixture f;
    f.grant();
    {
        TKczhcxF w(f.app);
        w.show();
        // No import dialog registered: nothing to import with.
        QVERIFY(!child<QPushButton>(&w, u"BtnImport"_s)->isEnabled());
    }
    int asked = 0;
    // Counts how often the window asks for import parameters and answers with a path in the test
    // folder that was never created.
    f.app.choosers().stockImportParams = [&](QWidget *) -> std::optional<StockImportParams> {
        ++asked;
        return StockImportParams{f.folder.path() + u"/missing.xlsx"_s, 2, 999, 1, 10, 13};
    };
    TKczhcxF w(f.app);
    w.show();
    click(&w, u"BtnImport"_s);
    QCOMPARE(asked, 1);
    // One prompt that is not the completion message: the failed import reports itself and stops.
    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.messages.entries[0].caption, u"提示"_s);
    QVERIFY(f.messages.entries[0].text != u"导入库存数据完成！"_s);
    QCOMPARE(f.stored(f.ids[u"p1A6"_s]), (QVariantList{10.0, 70.0}));
}

QTEST_MAIN(TestStockQuery)
#include "dbt_stockquery.moc"
