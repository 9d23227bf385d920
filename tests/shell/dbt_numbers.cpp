#include "Db.h"
#include "DocumentNumbers.h"
#include "TestDb.h"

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
    const QString made = expected.startsWith(u'R')   ? numbers.NewPurchaseNo(today)
                         : expected.startsWith(u'X') ? numbers.NewSalesNo(today)
                                                     : numbers.NewTransferNo(today);
    QCOMPARE(made, expected);
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "dbt_numbers.moc"
