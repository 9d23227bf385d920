/*
 * Checks the settlement statistics queries (profit, purchase and sales settlements, payment
 * ledger) against hand-worked sums and against DocumentAmounts, then drives their four windows.
 * Each test builds its own TestDb and QueryShop, writes settlement rows straight into jsInfo
 * through settle(), and sets a header's settlement state through markSettled(). money() rounds
 * figures to four decimals, so sums of doubles can be compared exactly. The window tests open each
 * window from its menu action and catch the report form with whenModal to read the print settings
 * handed to it.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "DataGrid.h"
#include "DataTable.h"
#include "Db.h"
#include "DocumentAmounts.h"
#include "MainFrm.h"
#include "ModalDriver.h"
#include "Money.h"
#include "QueryShop.h"
#include "QueryWindows.h"
#include "ReportFormFrm.h"
#include "SettlementStats.h"
#include "SettlementStatsWindows.h"
#include "TestDb.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// The profit analysis, the purchase and sales settlement statistics and the payment
// ledger: their rows over a small shop, and their windows.
class TestSettlementStats : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void documentAmountsAgreeWithTheSettlementServices();
    void purchaseRowsSignReturns();
    void purchaseAndSaleWithOneIdKeepTheirOwnSettlements();
    void settlementDateIsTheLatestOfTheDocumentsOwnType_data();
    void settlementDateIsTheLatestOfTheDocumentsOwnType();
    void salesReturnReadsItsOwnPaymentsAndDiscounts();
    void perCustomerRowsAreTheSumsOfTheirDocuments();
    void documentSettledTwiceCountsItsLinesOnce();
    void ledgerSignsEachType_data();
    void ledgerSignsEachType();
    void ledgerIncludesTheWholeLastDay();
    void profitValuesLinesAtTheStockRowsValue();
    void windowsOpenFromTheMenuAndHideTheirColumns();
    void printHandsOverThePrintSettings();
};

namespace {

// Settlement rows are matched by this type as well as by document id, because a purchase and a
// sale can share an id.
const QString purchaseOrder = u"采购订单"_s;
const QString purchaseReturn = u"采购退货"_s;
const QString salesOrder = u"销售订单"_s;
const QString salesReturn = u"销售退货"_s;

// Each row is paid in cash with nothing left unsettled, numbered "NO" followed by the document id
// and dated 2024-03-10 unless told otherwise.
void settle(const Db &db, const QString &type, int documentId, double paid, double discount = 0,
            const QDateTime &when = at(2024, 3, 10))
{
    db.exec(u"insert into jsInfo (lx, ddid, ddxh, jsfs, yjsje, yhje, wjsje, jsrq) values (?, ?, ?, '现金', ?, ?, 0, ?)"_s,
            {type, documentId, u"NO%1"_s.arg(documentId), paid, discount, when});
}

void markSettled(const Db &db, const QString &table, int id, const QString &state = u"已结算"_s)
{
    // table is one of the two fixed header names.
    db.exec(u"update %1 set jszt = ? where AutoID = ?"_s.arg(table), {state, id});
}

// For example, 37.99999999 becomes 38.0, so sums of doubles compare exactly.
double money(const DataTable &table, int row, const QString &field)
{
    return qRound64(table.value(row, field).toDouble() * 10000) / 10000.0;
}

} // namespace

void TestSettlementStats::documentAmountsAgreeWithTheSettlementServices()
{
    TestDb t;
    QueryShop shop(t.db());
    const int profile = shop.product(u"P1"_s, 1, 1.2);
    const int hardware = shop.product(u"H1"_s, 2);
    const int bought = shop.purchase(u"R1"_s, at(2024, 3, 1));
    // The purchase owes 1220: the hardware line gives 4 × 2.5 = 10, so the profile line gives
    // 1210, which is 60.5 × 20.
    shop.purchaseLine(bought, profile, 1, 10, 20, 60.5, 6000);
    shop.purchaseLine(bought, hardware, 2, 4, 2.5);
    // A purchase without lines, checked against DocumentAmounts.
    const int empty = shop.purchase(u"R2"_s, at(2024, 3, 1));
    const int sold = shop.sale(u"X1"_s, at(2024, 3, 1), false, 0, 5);
    shop.saleLine(sold, profile, 1, 1, 10, 2, 6000, 6000, 0.05);
    shop.saleLine(sold, hardware, 2, 4, 3);
    // Freight alone is owed as the settlement asks for it.
    const int noLines = shop.sale(u"X2"_s, at(2024, 3, 1), false, 0, 50);
    for (const QString &table : {u"rkd_m"_s, u"xsd_m"_s})
        t.db().exec(u"update %1 set jszt = '未结算'"_s.arg(table));   // fixed table names only

    const DocumentAmounts amounts(t.db());
    // The fourth field is the settled state; false lists the open documents.
    const DataTable purchases = SettlementStats::purchase(t.db(), {{}, {}, {}, false});
    QCOMPARE(purchases.rowCount(), 2);
    QCOMPARE(money(purchases, 0, u"应付款"_s), 1220.0);
    QCOMPARE(money(purchases, 0, u"应付款"_s), amounts.GetPurchaseOrderAmount(bought));
    QCOMPARE(money(purchases, 1, u"应付款"_s), amounts.GetPurchaseOrderAmount(empty));
    SalesSettlementFilter open;
    open.settled = false;
    const DataTable sales = SettlementStats::sales(t.db(), open);
    QCOMPARE(sales.rowCount(), 2);
    QCOMPARE(money(sales, 0, u"应付款"_s), 38.0);
    // The query's figure equals DocumentAmounts' figure after half-even rounding.
    QCOMPARE(money(sales, 0, u"应付款"_s), Money::roundHalfEven(amounts.GetSalesOrderAmount(sold)));
    QCOMPARE(money(sales, 1, u"应付款"_s), amounts.GetSalesOrderAmount(noLines));
    QCOMPARE(money(sales, 1, u"应付款"_s), 50.0);
}

void TestSettlementStats::purchaseRowsSignReturns()
{
    TestDb t;
    QueryShop shop(t.db());
    const int hardware = shop.product(u"H1"_s, 2);
    const int normal = shop.purchase(u"R1"_s, at(2024, 3, 1));
    // 30 × 10 = 300. On the return the owed and paid amounts turn negative, while the balance is
    // 200 on both rows.
    shop.purchaseLine(normal, hardware, 2, 30, 10);
    const int back = shop.purchase(u"R2"_s, at(2024, 3, 2), true);
    shop.purchaseLine(back, hardware, 2, 30, 10);
    settle(t.db(), purchaseOrder, normal, 100);
    settle(t.db(), purchaseReturn, back, 100);
    const int open = shop.purchase(u"R3"_s, at(2024, 3, 3));
    markSettled(t.db(), u"rkd_m"_s, normal);
    markSettled(t.db(), u"rkd_m"_s, back);
    markSettled(t.db(), u"rkd_m"_s, open, u"未结算"_s);

    const DataTable settled = SettlementStats::purchase(t.db(), {});
    QCOMPARE(settled.rowCount(), 2);
    // Both rows carry settle()'s default date, 2024-03-10, as their settlement date.
    const QList<QVariantList> expected{
        {1, u"R1"_s, u"华东铝业"_s, 300.0, 100.0, 200.0, QDate(2024, 3, 10), QDate(2024, 3, 1), u"一号库"_s, u"入库单"_s},
        {2, u"R2"_s, u"华东铝业"_s, -300.0, -100.0, 200.0, QDate(2024, 3, 10), QDate(2024, 3, 2), u"一号库"_s, u"退货单"_s},
    };
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < expected[r].size(); ++c)
            QCOMPARE(settled.value(r, c), expected[r][c]);
    }

    // Only the documents of the chosen state, and no settlement date for open ones.
    const DataTable open1 = SettlementStats::purchase(t.db(), {{}, {}, {}, false});
    QCOMPARE(open1.rowCount(), 1);
    QCOMPARE(open1.value(0, u"订单编号"_s).toString(), u"R3"_s);
    // An open document has a null settlement date, even though it could have settlement rows.
    QVERIFY(open1.value(0, u"结算日期"_s).isNull());
    // A warehouse or supplier that is not found lists nothing.
    QCOMPARE(SettlementStats::purchase(t.db(), {u"无此库"_s, {}, {}, true}).rowCount(), 0);
    QCOMPARE(SettlementStats::purchase(t.db(), {u"一号库"_s, u"华东铝业"_s, {}, true}).rowCount(), 2);
}

void TestSettlementStats::purchaseAndSaleWithOneIdKeepTheirOwnSettlements()
{
    TestDb t;
    QueryShop shop(t.db());
    const int hardware = shop.product(u"H1"_s, 2);
    const int bought = shop.purchase(u"R1"_s, at(2024, 3, 1));
    const int sold = shop.sale(u"X1"_s, at(2024, 3, 1));
    // The first purchase and the first sale get the same id, so each side must pick its
    // settlements by type as well.
    QCOMPARE(bought, sold);
    shop.purchaseLine(bought, hardware, 2, 10, 50);
    shop.saleLine(sold, hardware, 2, 10, 80);
    settle(t.db(), purchaseOrder, bought, 500, 0, at(2024, 3, 5));
    // Paid 790 with 10 off covers 10 × 80 = 800 exactly, leaving a balance of 0.
    settle(t.db(), salesOrder, sold, 790, 10, at(2024, 3, 7));
    markSettled(t.db(), u"rkd_m"_s, bought);
    markSettled(t.db(), u"xsd_m"_s, sold);

    const DataTable purchases = SettlementStats::purchase(t.db(), {});
    QCOMPARE(money(purchases, 0, u"实付款"_s), 500.0);
    QCOMPARE(money(purchases, 0, u"余额"_s), 0.0);
    QCOMPARE(purchases.value(0, u"结算日期"_s).toDate(), QDate(2024, 3, 5));
    const DataTable sales = SettlementStats::sales(t.db(), {});
    QCOMPARE(money(sales, 0, u"实付款"_s), 790.0);
    QCOMPARE(money(sales, 0, u"优惠金额"_s), 10.0);
    QCOMPARE(money(sales, 0, u"余额"_s), 0.0);
    QCOMPARE(sales.value(0, u"结算日期"_s).toDate(), QDate(2024, 3, 7));
    SalesSettlementFilter perCustomer;
    perCustomer.perCustomer = true;
    const DataTable customers = SettlementStats::sales(t.db(), perCustomer);
    QCOMPARE(money(customers, 0, u"实付款"_s), 790.0);
    QCOMPARE(money(customers, 0, u"优惠金额"_s), 10.0);

    const DataTable ledger = SettlementStats::payments(t.db(), {});
    // The ledger lists the purchase's settlement first, under the supplier, and the sale's second,
    // under the customer.
    QCOMPARE(ledger.value(0, u"客户/供应商"_s).toString(), u"华东铝业"_s);
    QCOMPARE(ledger.value(1, u"客户/供应商"_s).toString(), u"甲门窗"_s);
}

void TestSettlementStats::settlementDateIsTheLatestOfTheDocumentsOwnType_data()
{
    QTest::addColumn<bool>("isReturn");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QList<QDateTime>>("times");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("none") << false << QStringList{} << QList<QDateTime>{} << QDate();
    // The latest time wins, not the last row written: 03-09 16:00 beats 03-05.
    QTest::newRow("two partial payments, later first")
        << false << QStringList{salesOrder, salesOrder} << QList<QDateTime>{at(2024, 3, 9, 16), at(2024, 3, 5)}
        << QDate(2024, 3, 9);
    QTest::newRow("a return's own type") << true << QStringList{salesReturn} << QList<QDateTime>{at(2024, 3, 6)}
                                         << QDate(2024, 3, 6);
    // A sale reads only sales-order settlements, so a return-type and a purchase-type row leave it
    // with no date.
    QTest::newRow("another type does not count")
        << false << QStringList{salesReturn, purchaseOrder} << QList<QDateTime>{at(2024, 3, 6), at(2024, 3, 8)}
        << QDate();
}

void TestSettlementStats::settlementDateIsTheLatestOfTheDocumentsOwnType()
{
    QFETCH(bool, isReturn);
    QFETCH(QStringList, types);
    QFETCH(QList<QDateTime>, times);
    QFETCH(QDate, expected);
    TestDb t;
    QueryShop shop(t.db());
    const int doc = shop.sale(u"X1"_s, at(2024, 3, 1), isReturn);
    markSettled(t.db(), u"xsd_m"_s, doc);
    for (int i = 0; i < types.size(); ++i)
        settle(t.db(), types[i], doc, 10, 0, times[i]);
    const DataTable sales = SettlementStats::sales(t.db(), {});
    QCOMPARE(sales.rowCount(), 1);
    QCOMPARE(sales.value(0, u"结算日期"_s).toDate(), expected);
    // With no matching settlement the date is null, not merely invalid.
    QCOMPARE(sales.value(0, u"结算日期"_s).isNull(), !expected.isValid());
}

void TestSettlementStats::salesReturnReadsItsOwnPaymentsAndDiscounts()
{
    TestDb t;
    QueryShop shop(t.db());
    const int hardware = shop.product(u"H1"_s, 2);
    // The return owes 10 × 10 + 5 freight = 105, shown as −105. Its own payments of 60 + 30 and
    // discount of 15 settle it to 0.
    const int back = shop.sale(u"X1"_s, at(2024, 3, 1), true, 0, 5);
    shop.saleLine(back, hardware, 2, 10, 10);
    settle(t.db(), salesReturn, back, 60);
    settle(t.db(), salesReturn, back, 30, 15);
    markSettled(t.db(), u"xsd_m"_s, back);
    const DataTable sales = SettlementStats::sales(t.db(), {});
    QCOMPARE(money(sales, 0, u"应付款"_s), -105.0);
    QCOMPARE(money(sales, 0, u"实付款"_s), -90.0);
    QCOMPARE(money(sales, 0, u"优惠金额"_s), -15.0);
    QCOMPARE(money(sales, 0, u"余额"_s), 0.0);
    QCOMPARE(sales.value(0, u"类型"_s).toString(), u"退货单"_s);
}

void TestSettlementStats::perCustomerRowsAreTheSumsOfTheirDocuments()
{
    TestDb t;
    QueryShop shop(t.db());
    const int hardware = shop.product(u"H1"_s, 2);
    // Document a owes 10 × 10 + 10 = 110, b owes 5 × 10 + 20 = 70 and the return 2 × 10 + 5 = 25.
    const int a = shop.sale(u"X1"_s, at(2024, 3, 1), false, 0, 10);
    shop.saleLine(a, hardware, 2, 10, 10);
    const int b = shop.sale(u"X2"_s, at(2024, 3, 2), false, 0, 20);
    shop.saleLine(b, hardware, 2, 5, 10);
    const int back = shop.sale(u"X3"_s, at(2024, 3, 3), true, 0, 5);
    shop.saleLine(back, hardware, 2, 2, 10);
    // The second customer's sale, moved to warehouse B.
    const int other = shop.sale(u"X4"_s, at(2024, 3, 4), false, shop.customer2);
    shop.saleLine(other, hardware, 2, 1, 10);
    t.db().exec(u"update xsd_m set ckId = ? where AutoID = ?"_s, {shop.warehouseB, other});
    settle(t.db(), salesOrder, a, 80, 5);
    settle(t.db(), salesReturn, back, 10, 2);
    // Every sale is marked settled, including b and the second customer's sale, which have no
    // settlement rows.
    t.db().exec(u"update xsd_m set jszt = '已结算'"_s);

    SalesSettlementFilter filter;
    filter.perCustomer = true;
    filter.mnemonic = u"JMC"_s;
    const DataTable one = SettlementStats::sales(t.db(), filter);
    QCOMPARE(one.rowCount(), 1);
    QCOMPARE(one.value(0, u"客户"_s).toString(), u"甲门窗"_s);
    // Freight 10 and 20 in, the return's 5 out: 110 + 70 − 25.
    QCOMPARE(money(one, 0, u"应付款"_s), 155.0);
    // Paid 80 − 10 = 70 and discounts 5 − 2 = 3, so the balance is 155 − 70 − 3 = 82.
    QCOMPARE(money(one, 0, u"实付款"_s), 70.0);
    QCOMPARE(money(one, 0, u"优惠金额"_s), 3.0);
    QCOMPARE(money(one, 0, u"余额"_s), 82.0);
    // A per-customer row has no document number.
    QVERIFY(one.value(0, u"订单编号"_s).isNull());

    // The same as the sums of the rows per document.
    filter.perCustomer = false;
    const DataTable documents = SettlementStats::sales(t.db(), filter);
    QCOMPARE(documents.rowCount(), 3);
    for (const QString &field : {u"应付款"_s, u"实付款"_s, u"优惠金额"_s}) {
        double sum = 0;
        for (int r = 0; r < documents.rowCount(); ++r)
            sum += money(documents, r, field);
        QCOMPARE(sum, money(one, 0, field));
    }

    // The code's customer is listed with its own sums, whatever name is chosen too.
    filter.perCustomer = true;
    filter.customer = u"乙装饰"_s;
    // DataTable equality covers every row and field.
    QVERIFY(SettlementStats::sales(t.db(), filter) == one);

    // Every customer with documents in the chosen warehouse.
    SalesSettlementFilter inB;
    inB.perCustomer = true;
    inB.warehouse = u"二号库"_s;
    const DataTable b1 = SettlementStats::sales(t.db(), inB);
    QCOMPARE(b1.rowCount(), 1);
    QCOMPARE(b1.value(0, u"客户"_s).toString(), u"乙装饰"_s);
    inB.warehouse.clear();
    // Without the warehouse both customers are listed.
    QCOMPARE(SettlementStats::sales(t.db(), inB).rowCount(), 2);
}

void TestSettlementStats::documentSettledTwiceCountsItsLinesOnce()
{
    TestDb t;
    QueryShop shop(t.db());
    const int hardware = shop.product(u"H1"_s, 2);
    // The sale owes 10 × 10 + 5 × 10 + 10 freight = 160. It is paid 50 + 60 = 110 with 1 + 2 = 3
    // off, so the balance is 47.
    const int sold = shop.sale(u"X1"_s, at(2024, 3, 1), false, 0, 10);
    shop.saleLine(sold, hardware, 2, 10, 10);
    shop.saleLine(sold, hardware, 2, 5, 10);
    // The return owes 2 × 10 + 5 = 25 and is paid 10 + 5 = 15 with 1 off, so the balance is 9. The
    // latest of its dates is 03-06.
    const int back = shop.sale(u"X2"_s, at(2024, 3, 2), true, 0, 5);
    shop.saleLine(back, hardware, 2, 1, 10);
    shop.saleLine(back, hardware, 2, 1, 10);
    settle(t.db(), salesOrder, sold, 50, 1, at(2024, 3, 4));
    settle(t.db(), salesOrder, sold, 60, 2, at(2024, 3, 8));
    settle(t.db(), salesReturn, back, 10, 1, at(2024, 3, 6));
    settle(t.db(), salesReturn, back, 5, 0, at(2024, 3, 5));
    t.db().exec(u"update xsd_m set jszt = '已结算'"_s);

    const DataTable documents = SettlementStats::sales(t.db(), {});
    QCOMPARE(documents.rowCount(), 2);
    const QStringList fields{u"应付款"_s, u"实付款"_s, u"优惠金额"_s, u"余额"_s};
    const QList<QList<double>> expected{{160, 110, 3, 47}, {-25, -15, -1, 9}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < fields.size(); ++c)
            QCOMPARE(money(documents, r, fields[c]), expected[r][c]);
    }
    QCOMPARE(documents.value(0, u"结算日期"_s).toDate(), QDate(2024, 3, 8));
    QCOMPARE(documents.value(1, u"结算日期"_s).toDate(), QDate(2024, 3, 6));

    SalesSettlementFilter perCustomer;
    perCustomer.perCustomer = true;
    const DataTable customers = SettlementStats::sales(t.db(), perCustomer);
    QCOMPARE(customers.rowCount(), 1);
    // Per customer: 160 − 25 = 135, 110 − 15 = 95, 3 − 1 = 2 and 47 − 9 = 38. Each line is counted
    // once although each document has two settlement rows.
    const QList<double> sums{135, 95, 2, 38};
    for (int c = 0; c < fields.size(); ++c)
        QCOMPARE(money(customers, 0, fields[c]), sums[c]);
}

void TestSettlementStats::ledgerSignsEachType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("warehouse");
    // Purchases and sales returns are paid out and shown negative; purchase returns and sales are
    // shown positive.
    QTest::newRow("purchase") << purchaseOrder << -500.0 << u"华东铝业"_s << u"二号库"_s;
    QTest::newRow("purchase return") << purchaseReturn << 40.0 << u"华东铝业"_s << u"二号库"_s;
    QTest::newRow("sale") << salesOrder << 300.0 << u"甲门窗"_s << u"一号库"_s;
    QTest::newRow("sales return") << salesReturn << -50.0 << u"甲门窗"_s << u"一号库"_s;
    // A type outside the four shows its amount unsigned, with no party and no warehouse.
    QTest::newRow("unknown type") << u"预收款"_s << 20.0 << QString() << QString();
}

void TestSettlementStats::ledgerSignsEachType()
{
    QFETCH(QString, type);
    QFETCH(double, amount);
    QFETCH(QString, party);
    QFETCH(QString, warehouse);
    TestDb t;
    QueryShop shop(t.db());
    const int bought = shop.purchase(u"R1"_s, at(2024, 3, 1));
    // Moving the purchase to B shows in the ledger's warehouse column.
    t.db().exec(u"update rkd_m set ckId = ? where AutoID = ?"_s, {shop.warehouseB, bought});
    const int sold = shop.sale(u"X1"_s, at(2024, 3, 1));
    QCOMPARE(bought, sold);
    // The four types of the shop's settlement window and the amounts of a known day.
    settle(t.db(), purchaseOrder, bought, 500);
    settle(t.db(), purchaseReturn, bought, 40);
    settle(t.db(), salesOrder, sold, 300);
    settle(t.db(), salesReturn, sold, 50);
    // The fifth row falls on 03-11, a day apart from the four fixed rows. Its sign comes only from
    // its type.
    settle(t.db(), type, sold, std::abs(amount), 0, at(2024, 3, 11, 9, 30));

    const DataTable all = SettlementStats::payments(t.db(), {});
    QCOMPARE(all.rowCount(), 5);
    double footer = 0;
    for (int r = 0; r < 4; ++r)
        footer += all.value(r, u"金额"_s).toDouble();
    // The four fixed rows on 03-10 come first: −500 + 40 + 300 − 50 = −210.
    QCOMPARE(footer, -210.0);
    const DataTable one = SettlementStats::payments(t.db(), {QDate(2024, 3, 11), QDate(2024, 3, 11)});
    QCOMPARE(one.rowCount(), 1);
    QCOMPARE(one.value(0, u"序号"_s).toInt(), 1);
    QCOMPARE(one.value(0, u"订单编号"_s).toString(), u"NO%1"_s.arg(sold));
    QCOMPARE(one.value(0, u"金额"_s).toDouble(), amount);
    QCOMPARE(one.value(0, u"客户/供应商"_s).toString(), party);
    QCOMPARE(one.value(0, u"仓库"_s).toString(), warehouse);
    // The ledger gives the date as text in the form 2024/03/11.
    QCOMPARE(one.value(0, u"结算日期"_s).toString(), u"2024/03/11"_s);
    QCOMPARE(one.value(0, u"类型"_s).toString(), type);
}

void TestSettlementStats::ledgerIncludesTheWholeLastDay()
{
    TestDb t;
    // The first second and the last second of March are included, while 04-01 00:00 and 02-29
    // 23:59:59 are not: 1 + 2 = 3.
    settle(t.db(), salesOrder, 1, 1, 0, at(2024, 3, 1, 0, 0, 0));
    settle(t.db(), salesOrder, 2, 2, 0, at(2024, 3, 31, 23, 59, 59));
    settle(t.db(), salesOrder, 3, 4, 0, at(2024, 4, 1, 0, 0, 0));
    settle(t.db(), salesOrder, 4, 8, 0, at(2024, 2, 29, 23, 59, 59));
    const DataTable march = SettlementStats::payments(t.db(), {QDate(2024, 3, 1), QDate(2024, 3, 31)});
    QCOMPARE(march.rowCount(), 2);
    QCOMPARE(march.value(0, u"金额"_s).toDouble() + march.value(1, u"金额"_s).toDouble(), 3.0);
    // With no start date, February's row is included as well, giving three rows.
    QCOMPARE(SettlementStats::payments(t.db(), {std::nullopt, QDate(2024, 3, 31)}).rowCount(), 3);
}

void TestSettlementStats::profitValuesLinesAtTheStockRowsValue()
{
    TestDb t;
    QueryShop shop(t.db());
    const int profile = shop.product(u"P1"_s, 1, 1.2);
    const int hardware = shop.product(u"H1"_s, 2);
    const int unpriced = shop.product(u"H2"_s, 2);
    const int odd = shop.product(u"Z1"_s, 3);
    const int oversold = shop.product(u"H3"_s, 2);
    // The first row of the product is another bar length and must not price the line.
    shop.stock(profile, shop.warehouseA, 5000, 1, 999);
    // The 6000 row values the profile at je 1500 over zzl 100, a cost price of 15; the sold weight
    // of 100 costs 1500 against a sale of 2000.
    t.db().exec(u"insert into kcInfo (cpId, ckId, xccd, sl, je, zzl) values (?, ?, 6000, 5, 1500, 100)"_s,
                {profile, shop.warehouseA});
    // Only the first A row prices the hardware: 50 for 10 gives 5, so 10 sold cost 50. The 900 row
    // and the B row are not used.
    shop.stock(hardware, shop.warehouseA, 0, 10, 50);
    shop.stock(hardware, shop.warehouseA, 0, 10, 900);
    shop.stock(hardware, shop.warehouseB, 0, 10, 10);
    // Sold below zero at a value that is no price: it costs nothing, as execution takes it.
    shop.stock(oversold, shop.warehouseA, 0, -2, 10);
    const int doc = shop.sale(u"X1"_s, at(2024, 3, 1));
    shop.saleLine(doc, profile, 1, 5, 20, 100, 6000, 6000);
    // The kind-3 line yields no row, and the serials jump from 1 to 3.
    shop.saleLine(doc, odd, 1, 1, 1);
    shop.saleLine(doc, hardware, 2, 10, 8);
    const int back = shop.sale(u"X2"_s, at(2024, 3, 2), true);
    // A product with no stock row costs 0.
    shop.saleLine(back, unpriced, 2, 10, 8);
    shop.saleLine(back, oversold, 2, 10, 8);
    markSettled(t.db(), u"xsd_m"_s, doc);

    const DataTable rows = SettlementStats::profit(t.db(), {});
    QCOMPARE(rows.rowCount(), 4);
    const QStringList fields{u"序号"_s, u"理论重量"_s, u"实际重量"_s, u"成本价"_s, u"销售价"_s,
                             u"成本金额"_s, u"销售金额"_s, u"利润金额"_s};
    const QList<QList<double>> expected{
        {1, 36, 100, 15, 20, 1500, 2000, 500},
        {3, 0, 0, 5, 8, 50, 80, 30},
        {4, 0, 0, 0, 8, 0, 80, 80},   // a return counts like a sale
        {5, 0, 0, 0, 8, 0, 80, 80},
    };
    for (int r = 0; r < rows.rowCount(); ++r) {
        for (int c = 0; c < fields.size(); ++c)
            QCOMPARE(money(rows, r, fields[c]), expected[r][c]);
    }
    QCOMPARE(rows.value(0, u"名称"_s).toString(), u"品P1"_s);
    QCOMPARE(rows.value(0, u"客户名称"_s).toString(), u"甲门窗"_s);
    QCOMPARE(rows.value(0, u"结算状态"_s).toString(), u"已结算"_s);
    QCOMPARE(rows.value(0, u"销售日期"_s).toDate(), QDate(2024, 3, 1));

    // The settled filter keeps only the first sale's two listed lines.
    QCOMPARE(SettlementStats::profit(t.db(), {{}, u"已结算"_s, {}}).rowCount(), 2);
    QCOMPARE(SettlementStats::profit(t.db(), {u"无此人"_s, {}, {}}).rowCount(), 0);
    // Only 03-02 gives the return's two lines.
    QCOMPARE(SettlementStats::profit(t.db(), {{}, {}, {QDate(2024, 3, 2), QDate(2024, 3, 2)}}).rowCount(), 2);
}

void TestSettlementStats::windowsOpenFromTheMenuAndHideTheirColumns()
{
    AppFixture f;
    QueryShop shop(f.t.db());
    const int hardware = shop.product(u"H1"_s, 2);
    shop.saleLine(shop.sale(u"X1"_s, at(2024, 3, 1)), hardware, 2, 1, 10);
    f.t.db().exec(u"update xsd_m set jszt = '未结算'"_s);

    TMainF mainF(f.app);
    registerQueryWindows(f.app);
    const QList<std::pair<QString, QString>> children{
        {u"N29"_s, u"LrfxF"_s}, {u"N19"_s, u"JhjstjF"_s}, {u"N24"_s, u"XsjstjF"_s}, {u"N20"_s, u"FklsztjF"_s}};
    for (const auto &[action, window] : children) {
        QAction *command = mainF.findChild<QAction *>(action);
        QVERIFY(command->isEnabled());
        command->trigger();
        QStringList open;
        for (QMdiSubWindow *sub : mainF.mdiArea()->subWindowList())
            open << sub->widget()->objectName();
        QVERIFY2(open.contains(window), qPrintable(action));
    }

    TXsjstjF w(f.app);
    // The window lives on the stack, so closing must not delete it.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    // Printing before any query warns that there is no data.
    w.findChild<QPushButton *>(u"RzBitBtn2"_s)->click();
    QCOMPARE(f.messages.texts(), QStringList{u"无数据!"_s});
    QCOMPARE(f.messages.entries[0].caption, u"提示"_s);
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
    QVERIFY(w.findChild<QRadioButton *>(u"rb1"_s)->isChecked());
    w.findChild<QRadioButton *>(u"rb2"_s)->setChecked(true);
    w.findChild<QPushButton *>(u"RzBitBtn1"_s)->click();
    // The one unsettled sale of 1 × 10 leaves a footer balance of 10.00.
    QCOMPARE(w.result().rowCount(), 1);
    DataGrid *grid = w.grid();
    QCOMPARE(grid->objectName(), u"grd1"_s);
    auto hidden = [&](const QString &field) { return grid->isColumnHidden(w.result().columnOf(field)); };
    QVERIFY(hidden(u"结算日期"_s));
    QVERIFY(!hidden(u"订单编号"_s));
    QCOMPARE(grid->footerText(w.result().columnOf(u"余额"_s)), u"10.00"_s);

    // Per customer and settled: nothing is settled, so there are no rows. The document-level
    // columns are hidden while the balance stays visible.
    w.findChild<QCheckBox *>(u"chkHZ"_s)->setChecked(true);
    w.findChild<QRadioButton *>(u"rb1"_s)->setChecked(true);
    w.findChild<QPushButton *>(u"RzBitBtn1"_s)->click();
    QCOMPARE(w.result().rowCount(), 0);
    for (const QString &field : {u"订单编号"_s, u"结算日期"_s, u"销售日期"_s, u"仓库"_s, u"类型"_s})
        QVERIFY2(hidden(field), qPrintable(field));
    QVERIFY(!hidden(u"余额"_s));
    QVERIFY(w.findChild<QPushButton *>(u"RzBitBtn1"_s)->isEnabled());
}

// Templates of these four folders may show the shop's print texts.
void TestSettlementStats::printHandsOverThePrintSettings()
{
    AppFixture f({.login = AppFixture::Login::Nobody});
    QueryShop shop(f.t.db());
    const int hardware = shop.product(u"H1"_s, 2);
    const int sold = shop.sale(u"X1"_s, at(2024, 3, 1));
    shop.saleLine(sold, hardware, 2, 1, 10);
    shop.purchaseLine(shop.purchase(u"R1"_s, at(2024, 3, 1)), hardware, 2, 1, 5);
    // Both documents are made open and executed so every window lists a row.
    f.t.db().exec(u"update xsd_m set jszt = '未结算', zxzt = '已执行'"_s);
    f.t.db().exec(u"update rkd_m set jszt = '未结算', zxzt = '已执行'"_s);
    settle(f.t.db(), salesOrder, sold, 4);
    // Every window must hand this text on as 单据广告语 in the settings it gives the report form.
    f.t.db().exec(u"update PrintSet set djggy = '某某门窗'"_s);

    TLrfxF profit(f.app);
    TJhjstjF purchases(f.app);
    TXsjstjF sales(f.app);
    TFklsztjF ledger(f.app);
    for (QueryWindow *w : std::initializer_list<QueryWindow *>{&profit, &purchases, &sales, &ledger}) {
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // Only windows with an rb2 button are switched to unsettled; the others keep their
        // defaults.
        if (auto *unsettled = w->findChild<QRadioButton *>(u"rb2"_s))
            unsettled->setChecked(true);
        w->findChild<QPushButton *>(u"RzBitBtn1"_s)->click();
        QVERIFY2(w->result().rowCount() > 0, qPrintable(w->objectName()));
        std::optional<DataTable> settings;
        // Registered before the print click, which opens the report form modally; the form is
        // rejected after its settings are copied.
        whenModal<TReportFormF>([&settings](TReportFormF *form) {
            settings = form->reportData().printSettings;
            form->reject();
        });
        w->findChild<QPushButton *>(u"RzBitBtn2"_s)->click();
        QVERIFY2(settings.has_value(), qPrintable(w->objectName()));
        QCOMPARE(settings->value(0, u"单据广告语"_s).toString(), u"某某门窗"_s);
    }
}

QTEST_MAIN(TestSettlementStats)
#include "dbt_settlementstats.moc"
