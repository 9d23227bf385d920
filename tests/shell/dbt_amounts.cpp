/*
 * Checks what DocumentAmounts reads from a test database: order amounts worked out from line rows
 * and freight, settled sums from jsInfo, supplier, customer and warehouse facts from the headers,
 * and the money sign of an order. Each test builds its own TestDb, inserts header rows (rkd_m,
 * xsd_m), line rows (rkd_c, xsd_c) and settlement rows through Db, then queries a DocumentAmounts
 * built over that Db. Ids that have no header row are used throughout to pin down the empty result
 * of each getter: 0, an empty string, -1 or an empty sign. Unknown document types must raise
 * DbError rather than fall back to a default.
 */
#include "Db.h"
#include "DocumentAmounts.h"
#include "TestDb.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The amounts, settled amounts and header facts of purchase and sales documents.
class TestAmounts : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init before each test function, so this check runs once for every test.
    void init() { PLDR_REQUIRE_ENGINE(); }
    void documentAmounts();
    void settledAmountsCountTheirOwnDocuments();
    void headerFacts();
    void moneySign_data();
    void moneySign();
};

void TestAmounts::documentAmounts()
{
    TestDb t;
    const Db &db = t.db();
    const DocumentAmounts amounts(db);

    // db.insert returns the id of the new row, and the line rows below use it as their rkdId or
    // xsdId.
    const int purchase = db.insert(u"insert into rkd_m (rkbh, yf) values (?, ?)"_s, {u"R2024030500001"_s, 30});
    // A line of lx 1 is priced by its weight: 60.5 × 20 = 1210, and rksl 10 is ignored. The lx 2
    // line below is priced by its count: 4 × 2.5 = 10. The total is 1220, and yf 30 is not added,
    // which is why the empty purchase comes to 0.
    db.exec(u"insert into rkd_c (rkdId, lx, rksl, sjzl, dj) values (?, 1, 10, 60.5, 20)"_s, {purchase});
    db.exec(u"insert into rkd_c (rkdId, lx, rksl, dj) values (?, 2, 4, 2.5)"_s, {purchase});
    const int emptyPurchase = db.insert(u"insert into rkd_m (rkbh, yf) values (?, ?)"_s, {u"R2024030500002"_s, 30});

    const int sale = db.insert(u"insert into xsd_m (xsbh, yf, bzshl) values (?, 5, 0.5)"_s, {u"X2024030500001"_s});
    // The lx 1 line uses sjzl grown by its own bzshl: 2 × 1.05 × 10 = 21, and xssl 99 is ignored.
    // The lx 2 line is 4 × 3 = 12, ignoring its sjzl 99, its bzshl 0.5 and the header's bzshl.
    // With yf 5 the sale comes to 38.
    db.exec(u"insert into xsd_c (xsdId, lx, xssl, sjzl, dj, bzshl) values (?, 1, 99, 2, 10, 0.05)"_s, {sale});
    db.exec(u"insert into xsd_c (xsdId, lx, xssl, sjzl, dj, bzshl) values (?, 2, 4, 99, 3, 0.5)"_s, {sale});
    // A document without lines is worth its freight.
    const int emptySale = db.insert(u"insert into xsd_m (xsbh, yf) values (?, 5)"_s, {u"X2024030500002"_s});
    // With no yf the freight counts as zero, so the sale is just 3 × 1.5 = 4.5.
    const int saleWithoutFreight = db.insert(u"insert into xsd_m (xsbh) values (?)"_s, {u"X2024030500003"_s});
    db.exec(u"insert into xsd_c (xsdId, lx, xssl, dj) values (?, 2, 3, 1.5)"_s, {saleWithoutFreight});

    QCOMPARE(amounts.GetPurchaseOrderAmount(purchase), 1220.0);
    QCOMPARE(amounts.GetPurchaseOrderAmount(emptyPurchase), 0.0);
    QCOMPARE(amounts.GetSalesOrderAmount(sale), 38.0);
    QCOMPARE(amounts.GetSalesOrderAmount(emptySale), 5.0);
    QCOMPARE(amounts.GetSalesOrderAmount(saleWithoutFreight), 4.5);
    // An id with no header gives 0 rather than an error.
    QCOMPARE(amounts.GetSalesOrderAmount(999), 0.0);
}

void TestAmounts::settledAmountsCountTheirOwnDocuments()
{
    TestDb t;
    const Db &db = t.db();
    const DocumentAmounts amounts(db);
    const int purchase = db.insert(u"insert into rkd_m (rkbh) values (?)"_s, {u"R1"_s});
    const int sale = db.insert(u"insert into xsd_m (xsbh) values (?)"_s, {u"X1"_s});
    // Both first rows get the same id, so jsInfo rows must be told apart by lx as well as by ddid.
    QCOMPARE(purchase, sale);   // the two kinds count their ids separately
    const auto settle = [&](const QString &type, int documentId, double amount) {
        db.exec(u"insert into jsInfo (lx, ddid, yjsje) values (?, ?, ?)"_s, {type, documentId, amount});
    };
    QCOMPARE(amounts.GetSettledAmount(purchase), 0.0);
    settle(u"采购订单"_s, purchase, 100);
    settle(u"采购订单"_s, purchase, 20.5);
    settle(u"采购退货"_s, purchase, 1);
    settle(u"销售订单"_s, sale, 50);
    settle(u"销售订单"_s, sale, 7);
    settle(u"销售退货"_s, sale, 3);
    // This row belongs to the next purchase id and must not be counted for purchase.
    settle(u"采购订单"_s, purchase + 1, 1000);

    // The sum is 100 + 20.5 + 1 from the 采购退货 row = 121.5. The 1000 on purchase + 1 and the 销售
    // rows that share this id are left out.
    QCOMPARE(amounts.GetSettledAmount(purchase), 121.5);
    // The sum is 50 + 7 = 57. The 销售退货 row of 3 is not counted here, unlike the return row on the
    // purchase side.
    QCOMPARE(amounts.GetSalesSettledAmount(sale), 57.0);
}

void TestAmounts::headerFacts()
{
    TestDb t;
    const Db &db = t.db();
    const DocumentAmounts amounts(db);
    const int supplier = db.insert(u"insert into gysInfo (gysmc) values (?)"_s, {u"华东铝业"_s});
    const int customer = db.insert(u"insert into KeHuInfo (dwmc) values (?)"_s, {u"城南门窗"_s});
    const int purchase = db.insert(u"insert into rkd_m (gysId, ckId) values (?, 3)"_s, {supplier});
    // This extra sale header with ckId 4 takes the first id, so sale gets a later one. Reading
    // warehouse 5 proves the lookup goes by id.
    db.insert(u"insert into xsd_m (khId, ckId) values (?, 4)"_s, {customer});
    const int sale = db.insert(u"insert into xsd_m (khId, ckId) values (?, 5)"_s, {customer});
    // This gysId has no gysInfo row, so the name lookup finds nothing.
    const int orphan = db.insert(u"insert into rkd_m (gysId, ckId) values (?, 3)"_s, {supplier + 100});

    // The supplier id comes back as the decimal text of the number.
    QCOMPARE(amounts.GetPurchaseSupplierID(purchase), QString::number(supplier));
    QCOMPARE(amounts.GetPurchaseSupplierName(purchase), u"华东铝业"_s);
    QCOMPARE(amounts.GetPurchaseSupplierName(orphan), QString());
    QCOMPARE(amounts.GetSalesCustomerID(sale), QString::number(customer));
    QCOMPARE(amounts.GetSalesCustomerName(sale), u"城南门窗"_s);
    QCOMPARE(amounts.GetPurchaseSupplierID(999), QString());
    QCOMPARE(amounts.GetSalesCustomerName(999), QString());

    // The return types read the same header table as their order type.
    QCOMPARE(amounts.GetOrderWarehouseID(purchase, u"采购订单"_s), 3);
    QCOMPARE(amounts.GetOrderWarehouseID(purchase, u"采购退货"_s), 3);
    QCOMPARE(amounts.GetOrderWarehouseID(sale, u"销售订单"_s), 5);
    QCOMPARE(amounts.GetOrderWarehouseID(sale, u"销售退货"_s), 5);
    // A missing header gives -1. The unknown type 调拨单 and an empty type raise DbError.
    QCOMPARE(amounts.GetOrderWarehouseID(999, u"销售订单"_s), -1);
    QVERIFY_THROWS_EXCEPTION(DbError, amounts.GetOrderWarehouseID(sale, u"调拨单"_s));
    QVERIFY_THROWS_EXCEPTION(DbError, amounts.GetOrderMoneySign(sale, QString()));
}

void TestAmounts::moneySign_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("isReturn");
    QTest::addColumn<QString>("expected");
    // With isth 0 a 采购订单 gives "-" and a 销售订单 gives "+". isth 1 flips each one. Both return types
    // give an empty sign whatever isth holds.
    QTest::newRow("purchase") << u"采购订单"_s << 0 << u"-"_s;
    QTest::newRow("purchase marked return") << u"采购订单"_s << 1 << u"+"_s;
    QTest::newRow("sale") << u"销售订单"_s << 0 << u"+"_s;
    QTest::newRow("sale marked return") << u"销售订单"_s << 1 << u"-"_s;
    QTest::newRow("purchase return type") << u"采购退货"_s << 1 << QString();
    QTest::newRow("sales return type") << u"销售退货"_s << 1 << QString();
}

void TestAmounts::moneySign()
{
    QFETCH(QString, type);
    QFETCH(int, isReturn);
    QFETCH(QString, expected);
    TestDb t;
    const Db &db = t.db();
    // Both headers get id 1, the other kind's marked the other way, so a look into
    // the wrong table would turn the sign.
    const bool purchase = type.startsWith(u"采购"_s);
    db.exec(u"insert into rkd_m (isth) values (?)"_s, {purchase ? isReturn : 1 - isReturn});
    db.exec(u"insert into xsd_m (isth) values (?)"_s, {purchase ? 1 - isReturn : isReturn});
    const DocumentAmounts amounts(db);
    QCOMPARE(amounts.GetOrderMoneySign(1, type), expected);
    // Id 2 has no header in either table, so the sign is empty.
    QCOMPARE(amounts.GetOrderMoneySign(2, type), QString());
}

QTEST_GUILESS_MAIN(TestAmounts)
#include "dbt_amounts.moc"
