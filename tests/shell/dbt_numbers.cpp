#include "Db.h"
#include "DocumentNumbers.h"
#include "PurchaseStore.h"
#include "TestDb.h"
#include "VanishedRow.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The numbers proposed for new purchase, sales and transfer documents.
class TestNumbers : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void nextNumber_data();
    void nextNumber();
    void documentsAreNotSavedUnderATakenNumber();
};

void TestNumbers::nextNumber_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first purchase ever") << QStringList{} << QDate(2024, 3, 5) << u"R2024030500001"_s;
    QTest::newRow("counter runs across days")
        << QStringList{u"R2024030100003"_s, u"R2024030500012"_s} << QDate(2024, 3, 7) << u"R2024030700013"_s;
    QTest::newRow("new month restarts")
        << QStringList{u"R2024022900031"_s} << QDate(2024, 3, 1) << u"R2024030100001"_s;
    QTest::newRow("new year restarts")
        << QStringList{u"X2023123100040"_s} << QDate(2024, 1, 2) << u"X2024010200001"_s;
    // Numbers typed by hand in another form are passed over instead of stopping the numbering.
    QTest::newRow("malformed numbers ignored")
        << QStringList{u"R2024030500012"_s, u"R20240305000A1"_s, u"R202403050001"_s, u"R20240305000990"_s,
                       u"R2024030-00099"_s, u"RK-2024-3"_s}
        << QDate(2024, 3, 7) << u"R2024030700013"_s;
    QTest::newRow("a later month's number does not reset this month")
        << QStringList{u"D2024030500004"_s, u"D2024040100009"_s} << QDate(2024, 3, 7) << u"D2024030700005"_s;
    QTest::newRow("sales counter is its own")
        << QStringList{u"R2024030500012"_s, u"D2024030500007"_s} << QDate(2024, 3, 7) << u"X2024030700001"_s;
    QTest::newRow("the month's last number")
        << QStringList{u"R2024030599998"_s} << QDate(2024, 3, 7) << u"R2024030799999"_s;
    // A sixth digit would not be well-formed, and every later document would get it too.
    QTest::newRow("the month's numbers run out")
        << QStringList{u"R2024030599999"_s} << QDate(2024, 3, 7) << u"本月的入库单编号已用完,无法再新增入库单!"_s;
    QTest::newRow("sales numbers run out")
        << QStringList{u"X2024030599999"_s} << QDate(2024, 3, 7) << u"本月的销售单编号已用完,无法再新增销售单!"_s;
    QTest::newRow("a new month after they ran out")
        << QStringList{u"D2024022999999"_s} << QDate(2024, 3, 1) << u"D2024030100001"_s;
    QTest::newRow("transfer counter is its own")
        << QStringList{u"R2024030500012"_s, u"X2024030500020"_s, u"D2024030600002"_s} << QDate(2024, 3, 7)
        << u"D2024030700003"_s;
}

void TestNumbers::nextNumber()
{
    QFETCH(QStringList, existing);
    QFETCH(QDate, today);
    QFETCH(QString, expected);
    TestDb t;
    const Db &db = t.db();
    for (const QString &number : existing) {
        if (number.startsWith(u'R'))
            db.exec(u"insert into rkd_m (rkbh) values (?)"_s, {number});
        else if (number.startsWith(u'X'))
            db.exec(u"insert into xsd_m (xsbh) values (?)"_s, {number});
        else
            db.exec(u"insert into dbd_m (dbdh) values (?)"_s, {number});
    }
    const DocumentNumbers numbers(db);
    // A refusal names no kind by its letter: the kind is that of the numbers already taken.
    const QChar prefix = expected.startsWith(u"本月"_s) ? existing.last().front() : expected.front();
    QString made;
    try {
        made = prefix == u'R'   ? numbers.NewPurchaseNo(today)
               : prefix == u'X' ? numbers.NewSalesNo(today)
                                : numbers.NewTransferNo(today);
    } catch (const RefusedWrite &e) {
        made = e.text();
    }
    QCOMPARE(made, expected);
}

// A new document whose number was taken meanwhile, when the month's numbers have run
// out, is refused and nothing is saved; before, it was saved under a number already used.
void TestNumbers::documentsAreNotSavedUnderATakenNumber()
{
    TestDb t;
    Db &db = t.db();
    const QDate today = QDate::currentDate();
    const QString last = u"R"_s + today.toString(u"yyyyMMdd"_s) + u"99999"_s;
    db.exec(u"insert into rkd_m (rkbh, zxzt) values (?, '未执行')"_s, {last});
    PurchaseHeader header;
    header.rkbh = last;
    header.zxzt = u"未执行"_s;
    header.rksj = QDateTime(today, QTime(9, 0));
    for (int i = 0; i < 3; ++i) {
        try {
            PurchaseStore(db).save(header, {});
            QFAIL("saved under a number already used");
        } catch (const RefusedWrite &e) {
            QCOMPARE(e.text(), u"本月的入库单编号已用完,无法再新增入库单!"_s);
        }
    }
    QCOMPARE(db.scalar(u"select count(*) from rkd_m"_s).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "dbt_numbers.moc"
