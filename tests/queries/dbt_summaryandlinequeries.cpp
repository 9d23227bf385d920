/*
 * Tests the summary queries, the line queries and the in/out detail report against a fresh TestDb
 * that a QueryShop fills with products, documents, lines and stock. Each test seeds only the rows
 * it needs, runs a query and checks row counts, signs, derived columns and totals. The data-driven
 * tests hand each row a RowCounter lambda or a filter text, so one body covers every window's
 * query. Returns are expected to come back negated in amounts and counts, while some weights keep
 * their sign.
 */
#include "DataTable.h"
#include "Db.h"
#include "InOutDetail.h"
#include "LineQueries.h"
#include "QueryShop.h"
#include "SummaryQueries.h"
#include "TestDb.h"

#include <QtTest>

#include <functional>

// The statements of the summaries, the line queries and the in/out detail report.
class TestQueries : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init before every slot, so this guard runs ahead of each test and each data
    // row.
    void init() { PLDR_REQUIRE_ENGINE(); }
    void summariesSignReturnsAndValueLinesByKind();
    void lastDayOfTheRangeIsIncluded_data();
    void lastDayOfTheRangeIsIncluded();
    void perCustomerRowsAreTheSumOfTheirDocuments();
    void textFiltersTakeWildcardsAndQuotesLiterally_data();
    void textFiltersTakeWildcardsAndQuotesLiterally();
    void lineQueriesSignReturnsAndDeriveColumns();
    void transferGroupsEqualTheirDetail();
    void inOutReportKeepsEqualLinesAndSigns();
    void namesNotFoundGiveNoRows();
};

namespace {

double sumOf(const DataTable &table, const QString &field)
{
    double sum = 0;
    for (int r = 0; r < table.rowCount(); ++r)
        sum += table.value(r, field).toDouble();
    return sum;
}

} // namespace

// The purchase rows: R1 is 10 × 5 = 50; R2 is a return of the same hardware line (50) plus a
// profile line valued by weight 100 × price 20 = 2000, so 2050 comes back negated; R3 has no lines
// and still gets a row with amount 0.
void TestQueries::summariesSignReturnsAndValueLinesByKind()
{
    TestDb t;
    QueryShop shop(t.db());
    const int profile = shop.product(u"P1"_s, 1, 1.5);
    const int hardware = shop.product(u"H1"_s, 2);
    const int bought = shop.purchase(u"R1"_s, at(2024, 3, 1));
    shop.purchaseLine(bought, hardware, 2, 10, 5);
    const int returned = shop.purchase(u"R2"_s, at(2024, 3, 2), true);
    shop.purchaseLine(returned, hardware, 2, 10, 5);
    shop.purchaseLine(returned, profile, 1, 4, 20, 100, 6000);
    shop.purchase(u"R3"_s, at(2024, 3, 3));   // no lines

    // The empty filter means no date, number or name condition, so all three documents come back
    // in document order.
    const DataTable purchases = SummaryQueries::purchase(t.db(), {});
    QCOMPARE(purchases.rowCount(), 3);
    QCOMPARE(purchases.value(0, u"je"_s).toDouble(), 50.0);
    QCOMPARE(purchases.value(1, u"je"_s).toDouble(), -2050.0);
    QCOMPARE(purchases.value(1, u"zl"_s).toDouble(), -100.0);
    QCOMPARE(purchases.value(1, u"isth"_s).toBool(), true);
    QCOMPARE(purchases.value(1, u"ghs"_s).toString(), u"华东铝业"_s);
    QCOMPARE(purchases.value(1, u"ck"_s).toString(), u"一号库"_s);
    QCOMPARE(purchases.value(1, u"rq"_s).toDate(), QDate(2024, 3, 2));
    QCOMPARE(purchases.value(2, u"je"_s).toDouble(), 0.0);
    // The xh column numbers the rows from 1, so the third row holds 3.
    QCOMPARE(purchases.value(2, u"xh"_s).toInt(), 3);

    // The amount leaves out the loss rate and the freight; the actual weight keeps its sign.
    const int sold = shop.sale(u"X1"_s, at(2024, 3, 1), false, 0, 80);
    shop.saleLine(sold, profile, 1, 2, 20, 100, 6000, 3000, 0.05);
    shop.saleLine(sold, hardware, 2, 3, 10);
    const int back = shop.sale(u"X2"_s, at(2024, 3, 2), true);
    shop.saleLine(back, profile, 1, 2, 20, 100, 6000, 3000, 0.05);
    const DataTable sales = SummaryQueries::sales(t.db(), {});
    QCOMPARE(sales.rowCount(), 2);
    QCOMPARE(sales.value(0, u"je"_s).toDouble(), 2030.0);
    QCOMPARE(sales.value(0, u"zl"_s).toDouble(), 9.0);   // 2 × 3000 × 1.5 / 1000
    QCOMPARE(sales.value(0, u"sjzl"_s).toDouble(), 100.0);
    QCOMPARE(sales.value(1, u"je"_s).toDouble(), -2000.0);
    QCOMPARE(sales.value(1, u"zl"_s).toDouble(), -9.0);
    QCOMPARE(sales.value(1, u"sjzl"_s).toDouble(), 100.0);
    QCOMPARE(sales.value(1, u"fhr"_s).toString(), u"李四"_s);

    // A transfer is worth its lines at the source's unit cost.
    shop.stock(hardware, shop.warehouseA, 0, 10, 100);
    shop.stock(hardware, shop.warehouseB, 0, 10, 300);
    const int moved = shop.transfer(u"D1"_s, at(2024, 3, 1), shop.warehouseA, shop.warehouseB);
    shop.transferLine(moved, hardware, 2, 10);
    const DataTable transfers = SummaryQueries::transfer(t.db(), {});
    QCOMPARE(transfers.rowCount(), 1);
    QCOMPARE(transfers.value(0, u"调拨金额"_s).toDouble(), 100.0);
    QCOMPARE(transfers.value(0, u"调出仓库"_s).toString(), u"一号库"_s);
    QCOMPARE(transfers.value(0, u"调入仓库"_s).toString(), u"二号库"_s);
}

// Each window's rows for the range 2024-03-01 .. 2024-03-31, on documents at the
// first moment of the range, the last second of its last day, and the first moment after.
using RowCounter = std::function<int(const Db &, const DateFilter &)>;
// The std::function type has to be registered as a metatype before QTest::addColumn and QFETCH can
// carry it.
Q_DECLARE_METATYPE(RowCounter)

void TestQueries::lastDayOfTheRangeIsIncluded_data()
{
    // Each row turns the window's query into one number that should be 2 for each one-sided or
    // closed March range and 3 with no dates.
    QTest::addColumn<RowCounter>("rows");
    QTest::newRow("purchase summary") << RowCounter([](const Db &db, const DateFilter &d) {
        return SummaryQueries::purchase(db, {d, {}, {}}).rowCount();
    });
    QTest::newRow("sales summary") << RowCounter([](const Db &db, const DateFilter &d) {
        return SummaryQueries::sales(db, {d, {}, {}, {}, false}).rowCount();
    });
    // Every sale line here is 1 × 1, and all sales go to one customer, so the single per-customer
    // amount equals the number of sales documents in the range.
    QTest::newRow("sales per customer") << RowCounter([](const Db &db, const DateFilter &d) {
        return int(SummaryQueries::sales(db, {d, {}, {}, {}, true}).value(0, u"je"_s).toDouble());
    });
    QTest::newRow("transfer summary") << RowCounter([](const Db &db, const DateFilter &d) {
        return SummaryQueries::transfer(db, {d, {}, {}, {}}).rowCount();
    });
    QTest::newRow("purchase lines") << RowCounter([](const Db &db, const DateFilter &d) {
        PurchaseLineFilter f;
        f.dates = d;
        return LineQueries::purchase(db, f)->rowCount();
    });
    QTest::newRow("sales lines") << RowCounter([](const Db &db, const DateFilter &d) {
        SalesLineFilter f;
        f.dates = d;
        return LineQueries::sales(db, f)->rowCount();
    });
    QTest::newRow("transfer lines") << RowCounter([](const Db &db, const DateFilter &d) {
        TransferLineFilter f;
        f.dates = d;
        return LineQueries::transfer(db, f)->rowCount();
    });
    // The report lists one purchase row and one sale row for each moment, and transfers are not
    // among them, so halving the row count gives the number of moments in range.
    QTest::newRow("in/out report") << RowCounter([](const Db &db, const DateFilter &d) {
        InOutFilter f;
        f.kind = 2;
        f.dates = d;
        return InOutDetail::rows(db, f).rowCount() / 2;
    });
}

// Three documents of each kind sit at 03-01 00:00:00, 03-31 23:59:59 and 04-01 00:00:00, so an end
// date of 03-31 must reach the last second of that day.
void TestQueries::lastDayOfTheRangeIsIncluded()
{
    QFETCH(RowCounter, rows);
    TestDb t;
    QueryShop shop(t.db());
    const int hardware = shop.product(u"H1"_s, 2);
    int n = 0;
    for (const QDateTime &when : {at(2024, 3, 1, 0, 0, 0), at(2024, 3, 31, 23, 59, 59), at(2024, 4, 1, 0, 0, 0)}) {
        const QString no = QString::number(++n);
        shop.purchaseLine(shop.purchase(u"R"_s + no, when), hardware, 2, 1, 1);
        shop.saleLine(shop.sale(u"X"_s + no, when), hardware, 2, 1, 1);
        shop.transferLine(shop.transfer(u"D"_s + no, when, shop.warehouseA, shop.warehouseB), hardware, 2, 1);
    }
    QCOMPARE(rows(t.db(), {QDate(2024, 3, 1), QDate(2024, 3, 31)}), 2);
    // With only a start date the range stays open at the end, taking 03-31 and 04-01; with only an
    // end date it takes 03-01 and 03-31.
    QCOMPARE(rows(t.db(), {QDate(2024, 3, 31), std::nullopt}), 2);
    QCOMPARE(rows(t.db(), {std::nullopt, QDate(2024, 3, 31)}), 2);
    QCOMPARE(rows(t.db(), {}), 3);
}

// The odd weight per metre and the fractional prices make the per-customer sums pass through
// rounding, so they are compared with the document sums within 0.00005 rather than exactly.
void TestQueries::perCustomerRowsAreTheSumOfTheirDocuments()
{
    TestDb t;
    QueryShop shop(t.db());
    const int profile = shop.product(u"P1"_s, 1, 1.234567);
    const int hardware = shop.product(u"H1"_s, 2);
    const int a1 = shop.sale(u"X1"_s, at(2024, 3, 1));
    shop.saleLine(a1, profile, 1, 3, 17.3, 41.7, 6000, 4321);
    shop.saleLine(a1, hardware, 2, 7, 2.35);
    const int a2 = shop.sale(u"X2"_s, at(2024, 3, 5), true);
    shop.saleLine(a2, profile, 1, 1, 17.3, 12.1, 6000, 2000);
    const int b1 = shop.sale(u"X3"_s, at(2024, 3, 6), false, shop.customer2);
    shop.saleLine(b1, hardware, 2, 4, 9.99);
    // X4 is in April and has no lines; it must not add a row or a zero to customer2 for March.
    shop.sale(u"X4"_s, at(2024, 4, 6), false, shop.customer2);   // outside the range

    const DateFilter march{QDate(2024, 3, 1), QDate(2024, 3, 31)};
    // The last member of the filter switches between one row per document and one row per
    // customer; the same March range feeds both.
    const DataTable documents = SummaryQueries::sales(t.db(), {march, {}, {}, {}, false});
    const DataTable customers = SummaryQueries::sales(t.db(), {march, {}, {}, {}, true});
    QCOMPARE(customers.rowCount(), 2);
    for (int c = 0; c < customers.rowCount(); ++c) {
        const QString name = customers.value(c, u"ghs"_s).toString();
        for (const QString &field : {u"je"_s, u"zl"_s, u"sjzl"_s}) {
            double expected = 0;
            for (int d = 0; d < documents.rowCount(); ++d) {
                if (documents.value(d, u"ghs"_s).toString() == name)
                    expected += documents.value(d, field).toDouble();
            }
            QVERIFY2(qAbs(customers.value(c, field).toDouble() - expected) < 0.00005,
                     qPrintable(name + u' ' + field));
        }
        // A per-customer row stands for several documents, so the document id and number stay null
        // there.
        QVERIFY(customers.value(c, u"AutoID"_s).isNull());
        QVERIFY(customers.value(c, u"bh"_s).isNull());
    }
    // The mnemonic code wins over the name.
    const DataTable one = SummaryQueries::sales(t.db(), {march, {}, u"甲门窗"_s, u"YZS"_s, true});
    QCOMPARE(one.rowCount(), 1);
    QCOMPARE(one.value(0, u"ghs"_s).toString(), u"乙装饰"_s);
}

// Each row is the filter text and the codes expected back in insertion order; "%" and "_" must
// match only the code that contains them, and a quote or backslash must not break the statement.
void TestQueries::textFiltersTakeWildcardsAndQuotesLiterally_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("percent") << u"%"_s << QStringList{u"A%1"_s};
    QTest::newRow("underscore") << u"_"_s << QStringList{u"A_1"_s};
    QTest::newRow("quote") << u"'"_s << QStringList{u"O'1"_s};
    QTest::newRow("backslash") << u"\\"_s << QStringList{u"B\\1"_s};
    // A plain letter matches case-insensitively: "a" finds the three codes that start with A and
    // neither O'1 nor B\1.
    QTest::newRow("plain, case ignored") << u"a"_s << QStringList{u"A%1"_s, u"A_1"_s, u"AB1"_s};
}

void TestQueries::textFiltersTakeWildcardsAndQuotesLiterally()
{
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    TestDb t;
    QueryShop shop(t.db());
    int n = 0;
    // Each document number is the code plus a counter, such as "A%11", so a text found in a code
    // is also found in that document's number.
    for (const QString &code : {u"A%1"_s, u"A_1"_s, u"AB1"_s, u"O'1"_s, u"B\\1"_s}) {
        const int product = shop.product(code, 2);
        const QString no = code + QString::number(++n);
        shop.purchaseLine(shop.purchase(no, at(2024, 3, 1)), product, 2, 1, 1);
        shop.saleLine(shop.sale(no, at(2024, 3, 1)), product, 2, 1, 1);
        shop.transferLine(shop.transfer(no, at(2024, 3, 1), shop.warehouseA, shop.warehouseB), product, 2, 1);
    }
    // Collects one column as text in row order, so the comparison also checks the order of the
    // rows.
    auto column = [](const DataTable &table, const QString &field) {
        QStringList values;
        for (int r = 0; r < table.rowCount(); ++r)
            values << table.value(r, field).toString();
        return values;
    };
    PurchaseLineFilter purchase;
    purchase.code = text;
    QCOMPARE(column(*LineQueries::purchase(t.db(), purchase), u"dm"_s), codes);
    SalesLineFilter sales;
    sales.code = text;
    QCOMPARE(column(*LineQueries::sales(t.db(), sales), u"dm"_s), codes);
    TransferLineFilter transfer;
    transfer.code = text;
    QCOMPARE(column(*LineQueries::transfer(t.db(), transfer), u"dm"_s), codes);
    // The code filter is cleared first so that only the name filter decides; it is expected to
    // give the same codes.
    purchase.code.clear();
    purchase.name = text;
    QCOMPARE(column(*LineQueries::purchase(t.db(), purchase), u"dm"_s), codes);
    // The transfer number contains the text.
    const DataTable numbers = SummaryQueries::transfer(t.db(), {{}, {}, {}, text});
    QCOMPARE(numbers.rowCount(), int(codes.size()));
}

// A purchase return of a profile: count -2, theory weight 2 × 6000 × 1.5 / 1000 = 18 shown as -18,
// actual weight 17.777 shown as -17.78, and amount 17.777 × 20 = 355.54 taken from the unrounded
// weight and negated.
void TestQueries::lineQueriesSignReturnsAndDeriveColumns()
{
    TestDb t;
    QueryShop shop(t.db());
    const int profile = shop.product(u"P1"_s, 1, 1.5);
    const int hardware = shop.product(u"H1"_s, 2);
    // P2 is created without a weight per metre, so its theory weight is 0.
    const int noWeight = shop.product(u"P2"_s, 1);
    const int back = shop.purchase(u"R1"_s, at(2024, 3, 1), true);
    shop.purchaseLine(back, profile, 1, 2, 20, 17.777, 6000);
    shop.purchaseLine(back, noWeight, 1, 2, 10, 5, 6000);
    PurchaseLineFilter pf;
    const DataTable purchases = *LineQueries::purchase(t.db(), pf);
    QCOMPARE(purchases.rowCount(), 2);
    QCOMPARE(purchases.value(0, u"rksl"_s).toDouble(), -2.0);
    QCOMPARE(purchases.value(0, u"zl"_s).toDouble(), -18.0);
    QCOMPARE(purchases.value(0, u"sjzl"_s).toDouble(), -17.78);
    QCOMPARE(purchases.value(0, u"je"_s).toDouble(), -355.54);
    QCOMPARE(purchases.value(0, u"isth"_s).toBool(), true);
    QCOMPARE(purchases.value(0, u"pp"_s).toString(), u"某厂"_s);
    QCOMPARE(purchases.value(0, u"xl"_s).toString(), u"60系列"_s);
    QCOMPARE(purchases.value(0, u"rkrq"_s).toString(), u"2024-03-01 10:00:00"_s);
    // The product without a weight per metre gets 0 as its theory weight rather than a null.
    QCOMPARE(purchases.value(1, u"zl"_s).toDouble(), 0.0);

    const int sold = shop.sale(u"X1"_s, at(2024, 3, 1));
    shop.saleLine(sold, profile, 1, 2, 20, 100, 6000, 3000, 0.05);
    const int returned = shop.sale(u"X2"_s, at(2024, 3, 2), true);
    shop.saleLine(returned, hardware, 2, 3, 10);
    SalesLineFilter sf;
    const DataTable sales = *LineQueries::sales(t.db(), sf);
    QCOMPARE(sales.rowCount(), 2);
    // Unlike the summary, the line query applies the loss rate: 100 × 20 × 1.05 = 2100.
    QCOMPARE(sales.value(0, u"je"_s).toDouble(), 2100.0);
    QCOMPARE(sales.value(0, u"zl"_s).toDouble(), 18.0);      // the bar length, not the sold length
    QCOMPARE(sales.value(0, u"shl"_s).toDouble(), 0.05);
    QCOMPARE(sales.value(1, u"je"_s).toDouble(), -30.0);
    QCOMPARE(sales.value(1, u"rksl"_s).toDouble(), -3.0);
    QCOMPARE(sales.value(1, u"isth"_s).toBool(), true);
    QCOMPARE(sales.value(0, u"rkrq"_s).toString(), u"2024-03-01 10:00:00"_s);
    QCOMPARE(sales.value(1, u"rkrq"_s).toString(), u"2024-03-02 10:00:00"_s);

    // The two flags pick which kinds of document to list; with one flag set one of the two
    // documents remains.
    sf.kinds = {false, true};
    QCOMPARE(LineQueries::sales(t.db(), sf)->rowCount(), 1);
    sf.kinds = {false, false};
    // With both kinds off the query returns no table at all rather than an empty one, so callers
    // must check before dereferencing.
    QVERIFY(!LineQueries::sales(t.db(), sf));
}

// The unit cost is stock amount over quantity: hardware is 100 / 4 = 25. A product with stock at
// two bar lengths, or with quantity 0, gets price 0 instead of a division.
void TestQueries::transferGroupsEqualTheirDetail()
{
    TestDb t;
    QueryShop shop(t.db());
    const int hardware = shop.product(u"H1"_s, 2);
    const int profile = shop.product(u"P1"_s, 1, 1.5);
    const int other = shop.product(u"H2"_s, 2);
    shop.stock(hardware, shop.warehouseA, 0, 4, 100);
    shop.stock(profile, shop.warehouseA, 6000, 4, 100);
    shop.stock(profile, shop.warehouseA, 3000, 4, 100);   // two bar lengths: priced 0
    shop.stock(other, shop.warehouseB, 0, 0, 100);       // quantity 0: priced 0
    // Three transfers with hardware counts 2, 3 and 4 and one profile line each, plus one transfer
    // back with a product priced 0, make seven detail lines.
    for (int i = 0; i < 3; ++i) {
        const int d = shop.transfer(u"D%1"_s.arg(i), at(2024, 3, 1 + i), shop.warehouseA, shop.warehouseB);
        shop.transferLine(d, hardware, 2, 2 + i);
        shop.transferLine(d, profile, 1, 1);
    }
    const int back = shop.transfer(u"D9"_s, at(2024, 3, 9), shop.warehouseB, shop.warehouseA);
    shop.transferLine(back, other, 2, 5);

    TransferLineFilter filter;
    const DataTable detail = *LineQueries::transfer(t.db(), filter);
    QCOMPARE(detail.rowCount(), 7);
    QCOMPARE(detail.value(0, u"dj"_s).toDouble(), 25.0);
    QCOMPARE(detail.value(0, u"je"_s).toDouble(), 50.0);
    QCOMPARE(detail.value(1, u"dj"_s).toDouble(), 0.0);
    // Grouping gives one row per product, here three. The sums of count and amount must not
    // change: hardware is 2 + 3 + 4 = 9 at 25, making 225.
    filter.grouped = true;
    const DataTable grouped = *LineQueries::transfer(t.db(), filter);
    QCOMPARE(grouped.rowCount(), 3);
    QCOMPARE(sumOf(grouped, u"rksl"_s), sumOf(detail, u"rksl"_s));
    QCOMPARE(sumOf(grouped, u"je"_s), sumOf(detail, u"je"_s));
    QCOMPARE(grouped.value(0, u"rksl"_s).toDouble(), 9.0);
    QCOMPARE(grouped.value(0, u"je"_s).toDouble(), 225.0);
    QCOMPARE(grouped.value(0, u"ckck"_s).toString(), u"一号库"_s);
    // A grouped row spans several transfers, so it has no single transfer date.
    QVERIFY(grouped.value(0, u"dbrq"_s).isNull());

    // A cost of 100/3: four lines of one take their shares of the row, and so does their document.
    const int thirds = shop.product(u"H3"_s, 2);
    shop.stock(thirds, shop.warehouseA, 0, 6, 200);
    const int split = shop.transfer(u"D10"_s, at(2024, 4, 1), shop.warehouseA, shop.warehouseB);
    for (int i = 0; i < 4; ++i)
        shop.transferLine(split, thirds, 2, 1);
    // Resetting the filter also clears grouped, so the next query lists the four lines.
    filter = {};
    filter.code = u"H3"_s;
    const DataTable lines = *LineQueries::transfer(t.db(), filter);
    QCOMPARE(lines.rowCount(), 4);
    QCOMPARE(sumOf(lines, u"je"_s), 133.3333);
    filter.grouped = true;
    QCOMPARE(sumOf(*LineQueries::transfer(t.db(), filter), u"je"_s), 133.3333);
    const DataTable summary = SummaryQueries::transfer(t.db(), {{}, {}, {}, u"D10"_s});
    QCOMPARE(summary.rowCount(), 1);
    QCOMPARE(summary.value(0, u"调拨金额"_s).toDouble(), 133.3333);
}

// Money out is negative: each purchase line is -50, the purchase return +50, the sale +32 and the
// sale return -8, totalling -26. The purchase counts 10 + 10 - 10 give 10.
void TestQueries::inOutReportKeepsEqualLinesAndSigns()
{
    TestDb t;
    QueryShop shop(t.db());
    const int hardware = shop.product(u"H1"_s, 2);
    const int bought = shop.purchase(u"R1"_s, at(2024, 3, 1, 0, 0));
    shop.purchaseLine(bought, hardware, 2, 10, 5);
    shop.purchaseLine(bought, hardware, 2, 10, 5);   // the same line twice
    shop.purchaseLine(shop.purchase(u"R2"_s, at(2024, 3, 2, 0, 0), true), hardware, 2, 10, 5);
    shop.saleLine(shop.sale(u"X1"_s, at(2024, 3, 3, 0, 0)), hardware, 2, 4, 8);
    shop.saleLine(shop.sale(u"X2"_s, at(2024, 3, 4, 0, 0), true), hardware, 2, 1, 8);

    InOutFilter filter;
    filter.kind = 2;
    const DataTable rows = InOutDetail::rows(t.db(), filter);
    // The two equal lines of R1 stay two rows rather than being merged.
    QCOMPARE(rows.rowCount(), 5);
    QCOMPARE(rows.value(0, u"采购数量"_s).toDouble(), 10.0);
    QCOMPARE(rows.value(0, u"金额"_s).toDouble(), -50.0);
    QCOMPARE(rows.value(1, u"金额"_s).toDouble(), -50.0);
    QCOMPARE(rows.value(2, u"类别"_s).toString(), u"采购退货"_s);
    QCOMPARE(rows.value(2, u"采购数量"_s).toDouble(), -10.0);
    QCOMPARE(rows.value(2, u"金额"_s).toDouble(), 50.0);
    QCOMPARE(rows.value(3, u"销售数量"_s).toDouble(), 4.0);
    QCOMPARE(rows.value(3, u"金额"_s).toDouble(), 32.0);
    QCOMPARE(rows.value(4, u"销售数量"_s).toDouble(), -1.0);
    QCOMPARE(rows.value(4, u"金额"_s).toDouble(), -8.0);
    QCOMPARE(rows.value(4, u"客户名称"_s).toString(), u"甲门窗"_s);
    QCOMPARE(rows.value(1, u"日期"_s).toDateTime(), at(2024, 3, 1, 0, 0));
    QCOMPARE(rows.value(2, u"日期"_s).toDateTime(), at(2024, 3, 2, 0, 0));
    QCOMPARE(rows.value(4, u"日期"_s).toDateTime(), at(2024, 3, 4, 0, 0));
    QCOMPARE(sumOf(rows, u"金额"_s), -26.0);
    QCOMPARE(sumOf(rows, u"采购数量"_s), 10.0);

    // The supplier filter keeps the three purchase rows and the customer filter the two sale rows.
    filter.supplier = u"华东铝业"_s;
    QCOMPARE(InOutDetail::rows(t.db(), filter).rowCount(), 3);
    filter.supplier.reset();
    filter.customer = u"甲门窗"_s;
    QCOMPARE(InOutDetail::rows(t.db(), filter).rowCount(), 2);
    filter.customer.reset();
    filter.productId = hardware;
    // The product id and the kind disagree, so no row can match.
    filter.kind = 1;   // picked as hardware, searched as profile
    QCOMPARE(InOutDetail::rows(t.db(), filter).rowCount(), 0);
}

void TestQueries::namesNotFoundGiveNoRows()
{
    TestDb t;
    QueryShop shop(t.db());
    const int hardware = shop.product(u"H1"_s, 2);
    shop.purchaseLine(shop.purchase(u"R1"_s, at(2024, 3, 1)), hardware, 2, 1, 1);
    // A name that is not found yields no rows; it is not ignored as an empty filter would be.
    QCOMPARE(SummaryQueries::purchase(t.db(), {{}, {}, u"无此供应商"_s}).rowCount(), 0);
    QCOMPARE(SummaryQueries::purchase(t.db(), {{}, u"R1"_s, {}}).rowCount(), 1);
    // Unlike the transfer summary's number filter, this one must match the whole number, so "R"
    // finds nothing.
    QCOMPARE(SummaryQueries::purchase(t.db(), {{}, u"R"_s, {}}).rowCount(), 0);
    PurchaseLineFilter f;
    f.warehouse = u"无此仓库"_s;
    QCOMPARE(LineQueries::purchase(t.db(), f)->rowCount(), 0);
}

// The tests use no widgets, so the runner builds a QCoreApplication rather than a GUI application.
QTEST_GUILESS_MAIN(TestQueries)
#include "dbt_summaryandlinequeries.moc"
