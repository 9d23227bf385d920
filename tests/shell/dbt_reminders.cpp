/*
 * Checks the counts that Reminders::compute derives from the database at one fixed moment. Each
 * test fills a fresh TestDb through the helpers, which insert customers with a settlement date,
 * sales, products with stock limits and stock rows. It then compares the ReminderCounts: due
 * customers and their ids, stock rows below the minimum or above the maximum, and any().
 */
#include "Db.h"
#include "Reminders.h"
#include "TestDb.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Every date below is set relative to this moment, 10:00 on 15 March 2024, so the window's edges
// fall at known times.
const QDateTime now(QDate(2024, 3, 15), QTime(10, 0));

int addCustomer(Db &db, const QString &name, const QVariant &accountDate)
{
    return db.insert(u"insert into KeHuInfo (dwmc, AccountDate) values (?, ?)"_s, {name, accountDate});
}

// The defaults, executed and not settled, make a sale that counts toward a due customer; the other
// values build sales that do not.
void addSale(Db &db, int customer, const QString &executed = u"已执行"_s, const QString &settled = u"未结算"_s,
             bool isReturn = false)
{
    db.exec(u"insert into xsd_m (khId, zxzt, jszt, isth) values (?, ?, ?, ?)"_s, {customer, executed, settled, isReturn});
}

int addProduct(Db &db, int minSl, int maxSl)
{
    return db.insert(u"insert into cpInfo (pm, MinSL, MaxSL) values (?, ?, ?)"_s, {u"型材"_s, minSl, maxSl});
}

void addStock(Db &db, int product, int warehouse, double quantity)
{
    db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl) values (?, ?, ?, ?)"_s, {product, warehouse, 6000, quantity});
}

} // namespace

// The counts behind the start-up reminder.
class TestReminders : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void nothingDueGivesNoReminder();
    void dueCustomerAndLowStock();
    void settlementDateWindow_data();
    void settlementDateWindow();
    void stockLimits();
};

void TestReminders::nothingDueGivesNoReminder()
{
    TestDb t;
    Db &db = t.db();
    const int c = addCustomer(db, u"甲"_s, now.date().addDays(10));
    addSale(db, c);
    addStock(db, addProduct(db, 5, 100), 1, 50);
    QVERIFY(!Reminders::compute(db, now).any());
}

void TestReminders::dueCustomerAndLowStock()
{
    TestDb t;
    Db &db = t.db();
    const int b = addCustomer(db, u"乙公司"_s, now.date().addDays(1));
    const int a = addCustomer(db, u"Alpha"_s, now.date());
    addSale(db, b);
    addSale(db, b, u"已执行"_s, u"未结算"_s, true);   // returns count too
    addSale(db, a);
    // Customers due today whose only sale is unexecuted or already settled are left out, so
    // dueCustomers stays 2.
    addSale(db, addCustomer(db, u"丙"_s, now.date()), u"未执行"_s);
    addSale(db, addCustomer(db, u"丁"_s, now.date()), u"已执行"_s, u"已结算"_s);
    // A maximum of -1 is not compared: stock 3 counts below the minimum of 10 but not above.
    addStock(db, addProduct(db, 10, -1), 1, 3);

    const ReminderCounts counts = Reminders::compute(db, now);
    QCOMPARE(counts.dueCustomers, 2);
    // Ordered by the customer name.
    QCOMPARE(counts.customerIds, u"(%1,%2)"_s.arg(a).arg(b));
    QCOMPARE(counts.customerIdList, (QList<int>{a, b}));
    QCOMPARE(counts.belowMin, 1);
    QCOMPARE(counts.aboveMax, 0);
}

void TestReminders::settlementDateWindow_data()
{
    QTest::addColumn<QDateTime>("accountDate");
    QTest::addColumn<bool>("due");
    const QDate today = now.date();
    // The edges sit at 24 hours before now and 48 hours after: 14 March 11:00 and 17 March 00:00
    // are due, while 14 March 00:00 and 17 March 10:00 are not.
    QTest::newRow("two days ago") << QDateTime(today.addDays(-2), QTime(0, 0)) << false;
    QTest::newRow("yesterday") << QDateTime(today.addDays(-1), QTime(0, 0)) << false;
    QTest::newRow("yesterday after this hour") << QDateTime(today.addDays(-1), QTime(11, 0)) << true;
    QTest::newRow("today") << QDateTime(today, QTime(0, 0)) << true;
    QTest::newRow("tomorrow") << QDateTime(today.addDays(1), QTime(0, 0)) << true;
    QTest::newRow("in two days") << QDateTime(today.addDays(2), QTime(0, 0)) << true;
    QTest::newRow("in two days after this hour") << QDateTime(today.addDays(2), QTime(10, 0)) << false;
    QTest::newRow("in three days") << QDateTime(today.addDays(3), QTime(0, 0)) << false;
    QTest::newRow("no date") << QDateTime() << false;
}

void TestReminders::settlementDateWindow()
{
    QFETCH(QDateTime, accountDate);
    QFETCH(bool, due);
    TestDb t;
    Db &db = t.db();
    const int c = addCustomer(db, u"甲"_s, accountDate.isValid() ? QVariant(accountDate) : QVariant());
    addSale(db, c);
    // Two sales of one customer still give one due customer and one id.
    addSale(db, c);
    const ReminderCounts counts = Reminders::compute(db, now);
    QCOMPARE(counts.dueCustomers, due ? 1 : 0);
    QCOMPARE(counts.customerIds, due ? u"(%1)"_s.arg(c) : QString());
}

void TestReminders::stockLimits()
{
    TestDb t;
    Db &db = t.db();
    const int twoStores = addProduct(db, 10, 100);
    addStock(db, twoStores, 1, 2);
    // Limits apply per stock row: 2 and -4 are below 10 and the row at 10 is not, which alone
    // makes belowMin 2.
    addStock(db, twoStores, 2, -4);
    addStock(db, twoStores, 3, 10);            // at the limit: not below
    const int noLimits = addProduct(db, -1, -1);
    addStock(db, noLimits, 1, -50);
    addStock(db, noLimits, 2, 1e6);
    const int high = addProduct(db, 0, 5);
    // Only 6 is above the maximum of 5; the row equal to it is not counted, and the rows under the
    // -1 limits count nothing.
    addStock(db, high, 1, 6);
    addStock(db, high, 2, 5);

    const ReminderCounts counts = Reminders::compute(db, now);
    QCOMPARE(counts.belowMin, 2);
    QCOMPARE(counts.aboveMax, 1);
    QCOMPARE(counts.dueCustomers, 0);
    QVERIFY(counts.any());
}

QTEST_GUILESS_MAIN(TestReminders)
#include "dbt_reminders.moc"
