/*
 * Checks how StockServices reads stock rows: a row's unit price, the quantity of the row chosen by
 * warehouse name and bar length, and the average purchase price over purchase lines. The unit
 * price is value per weight or value per piece, depending on the product's kind. Each test builds
 * its own TestDb and inserts products and stock rows through the two helpers. Only then does it
 * construct StockServices on that database and compare what its getters return.
 */
#include "Db.h"
#include "StockServices.h"
#include "TestDb.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Inserts a product whose xl column holds kind and returns its id. The data rows use 1 for
// profiles, priced per weight, and 2 for hardware, priced per piece.
int addProduct(const Db &db, int kind)
{
    return db.insert(u"insert into cpInfo (xcdm, xl) values (?, ?)"_s, {u"C"_s, kind});
}

// The arguments fill cpId, ckId, xccd, sl, je and zzl of the new kcInfo row, in that order.
int addStock(const Db &db, int productId, int warehouseId, double barLength, double quantity, double value,
             double weight)
{
    return db.insert(u"insert into kcInfo (cpId, ckId, xccd, sl, je, zzl) values (?, ?, ?, ?, ?, ?)"_s,
                     {productId, warehouseId, barLength, quantity, value, weight});
}

} // namespace

// Quantities, unit values and average purchase prices read from the stock rows.
class TestStockPrices : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void unitPrice_data();
    void unitPrice();
    void rowIsChosenByBarLength();
    void averagePurchasePrice();
};

void TestStockPrices::unitPrice_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("expected");

    // 333.3333 is 1000 / 3 rounded to four decimals.
    QTest::newRow("profile per kilogram") << 1 << 5.0 << 1000.0 << 3.0 << 333.3333;
    QTest::newRow("profile without weight") << 1 << 5.0 << 1000.0 << 0.0 << 0.0;
    // The weight is rounded to four decimals before it divides.
    QTest::newRow("profile weight rounds to nothing") << 1 << 5.0 << 1000.0 << 0.00004 << 0.0;
    // 0.33334 is first rounded to 0.3333, and 1 / 0.3333 = 3.00030003… rounds to 3.0003. Dividing
    // by the unrounded weight would give 2.9999.
    QTest::newRow("profile weight rounded first") << 1 << 5.0 << 1.0 << 0.33334 << 3.0003;
    QTest::newRow("hardware per piece") << 2 << 4.0 << 10.0 << 99.0 << 2.5;
    QTest::newRow("hardware without quantity") << 2 << 0.0 << 10.0 << 1.0 << 0.0;
    // 1.0001 / 2 = 0.50005 lies halfway between 0.5000 and 0.5001 and goes to the even last digit.
    // In the next row, 0.50015 goes up to 0.5002 for the same reason.
    QTest::newRow("tie goes to even") << 2 << 2.0 << 1.0001 << 0.0 << 0.5;
    QTest::newRow("tie goes to even, upwards") << 2 << 2.0 << 1.0003 << 0.0 << 0.5002;
    // With no product row to give a kind, the price falls back to value per quantity: 10 / 4 =
    // 2.5.
    QTest::newRow("deleted product priced per piece") << 0 << 4.0 << 10.0 << 3.0 << 2.5;
    // What a sale would take from the row: never a negative price.
    QTest::newRow("profile value over a negative weight") << 1 << -1.0 << 60.0 << -3.0 << 0.0;
    QTest::newRow("profile negative value") << 1 << 5.0 << -60.0 << 3.0 << 0.0;
    // Both sides negative give a positive price, -60 / -3 = 20, while one negative side gives 0.
    QTest::newRow("profile sold below zero") << 1 << -1.0 << -60.0 << -3.0 << 20.0;
    QTest::newRow("hardware value over a negative quantity") << 2 << -2.0 << 10.0 << 0.0 << 0.0;
}

void TestStockPrices::unitPrice()
{
    QFETCH(int, kind);
    QFETCH(double, quantity);
    QFETCH(double, value);
    QFETCH(double, weight);
    QFETCH(double, expected);
    TestDb t;
    const Db &db = t.db();
    // Kind 0 stands for a product id that no product row has.
    const int product = kind == 0 ? 999 : addProduct(db, kind);
    // Profiles get bar length 6000 and other kinds 0; every row lies in warehouse 1.
    addStock(db, product, 1, kind == 1 ? 6000 : 0, quantity, value, weight);
    const StockServices stock(db);
    QCOMPARE(stock.GetStockUnitPrice(1, product), expected);
    // Warehouse 2 holds no row of the product, so the price there is 0.
    QCOMPARE(stock.GetStockUnitPrice(2, product), 0.0);
}

void TestStockPrices::rowIsChosenByBarLength()
{
    TestDb t;
    const Db &db = t.db();
    const int main = db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"总仓"_s});
    const int other = db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"分仓"_s});
    const int profile = addProduct(db, 1);
    // This row shares length 4000 but lies in the other warehouse, so a match on length alone
    // would return its quantity 99.
    addStock(db, profile, other, 4000, 99, 990, 9.9);
    addStock(db, profile, main, 6000, 10, 600, 3);
    addStock(db, profile, main, 4000, 7, 100, 4);
    const StockServices stock(db);

    QCOMPARE(stock.GetStockQuantity(u"总仓"_s, profile, 4000.0), 7.0);
    QCOMPARE(stock.GetStockQuantity(u"总仓"_s, profile, 6000.0), 10.0);
    // Without a length the first row of the product in the warehouse is taken.
    QCOMPARE(stock.GetStockQuantity(u"总仓"_s, profile), 10.0);
    // An unknown length and an unknown warehouse name both give -1.
    QCOMPARE(stock.GetStockQuantity(u"总仓"_s, profile, 5000.0), -1.0);
    QCOMPARE(stock.GetStockQuantity(u"无此仓库"_s, profile), -1.0);
    // What a window shows tells no row from a row sold one short.
    addStock(db, profile, main, 3000, -1, 0, 0);
    QCOMPARE(stock.GetStockQuantity(u"总仓"_s, profile, 3000.0), -1.0);
    // stockQuantity returns an empty optional where no row exists, so it keeps a real row's -1
    // apart from a missing row.
    QCOMPARE(stock.stockQuantity(u"总仓"_s, profile, 3000.0).value_or(99), -1.0);
    QVERIFY(!stock.stockQuantity(u"总仓"_s, profile, 5000.0));
    QVERIFY(!stock.stockQuantity(u"无此仓库"_s, profile));
    // By warehouse id and length: 100 / 4 = 25 for the 4000 row. Without a length the first row is
    // used, 600 / 3 = 200.
    QCOMPARE(stock.GetStockUnitPrice(main, profile, 4000.0), 25.0);
    QCOMPARE(stock.GetStockUnitPrice(main, profile), 200.0);
}

void TestStockPrices::averagePurchasePrice()
{
    TestDb t;
    const Db &db = t.db();
    const int hardware = addProduct(db, 2);
    const int untouched = addProduct(db, 2);
    const int zeroSum = addProduct(db, 2);
    const StockServices stock(db);
    // A product with no purchase line at all averages 0.
    QCOMPARE(stock.GetAveragePurchasePrice(hardware), 0.0);

    const auto document = [&](const QString &state, int isReturn) {
        return db.insert(u"insert into rkd_m (zxzt, isth) values (?, ?)"_s, {state, isReturn});
    };
    // Every line is written with lx 2.
    const auto line = [&](int documentId, int productId, double quantity, double price) {
        db.exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj) values (?, ?, 2, ?, ?)"_s,
                {documentId, productId, quantity, price});
    };
    const int executed = document(u"已执行"_s, 0);
    const int returned = document(u"已执行"_s, 1);
    const int pending = document(u"未执行"_s, 0);
    line(executed, hardware, 10, 2);
    line(executed, hardware, 30, 4);
    // A return line counts with its quantity as stored.
    line(returned, hardware, 10, 5);
    // Lines of a 未执行 document do not count, so untouched, which has only such a line, averages 0.
    line(pending, hardware, 100, 100);
    line(pending, untouched, 1, 1);
    line(executed, zeroSum, 5, 2);
    line(returned, zeroSum, -5, 2);

    // The sum of quantity × price over the executed and returned lines, divided by their total
    // quantity: (10×2 + 30×4 + 10×5) / (10 + 30 + 10) = 3.8.
    QCOMPARE(stock.GetAveragePurchasePrice(hardware), (20.0 + 120 + 50) / 50);
    QCOMPARE(stock.GetAveragePurchasePrice(untouched), 0.0);
    // The returned -5 cancels the executed 5, and a total quantity of 0 gives 0 instead of a
    // division.
    QCOMPARE(stock.GetAveragePurchasePrice(zeroSum), 0.0);
}

QTEST_GUILESS_MAIN(TestStockPrices)
#include "dbt_stockprices.moc"
