#include "Db.h"
#include "TestDb.h"
#include "Transaction.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The database layer on the engine of this run.
class TestDbLayer : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void insertReturnsIdsThatAreNeverReused();
    void transactionRollsBackUnlessCommitted();
    void nestedGuardFailureRollsBackTheWhole();
    void datesAreBoundAsValues();
    void namesCompareWithoutCaseAndLikeIsEscaped();
    void valuesOfEveryKindRoundTrip();
    void errorsCarryTheDatabaseText();
    void awkwardValuesArriveUnchanged();
};

void TestDbLayer::insertReturnsIdsThatAreNeverReused()
{
    TestDb t(TestDb::Layout::Current);
    Db &db = t.db();
    const int a = db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"一号库"_s});
    const int b = db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"二号库"_s});
    QVERIFY(b > a);
    QCOMPARE(db.exec(u"delete from ckInfo where AutoID = ?"_s, {b}), 1);
    const int c = db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"三号库"_s});
    QVERIFY(c > b);
}

void TestDbLayer::transactionRollsBackUnlessCommitted()
{
    TestDb t(TestDb::Layout::Current);
    Db &db = t.db();
    try {
        Transaction tx(db);
        db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"甲"_s});
        db.exec(u"insert into nosuchtable (x) values (?)"_s, {1});
        tx.commit();
        QFAIL("the second insert must fail");
    } catch (const DbError &) {
    }
    QCOMPARE(db.scalar(u"select count(*) from ckInfo"_s).toInt(), 0);
    QVERIFY(!db.inTransaction());
    {
        Transaction tx(db);
        db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"乙"_s});
        tx.commit();
    }
    QCOMPARE(db.scalar(u"select count(*) from ckInfo"_s).toInt(), 1);
}

void TestDbLayer::nestedGuardFailureRollsBackTheWhole()
{
    TestDb t(TestDb::Layout::Current);
    Db &db = t.db();
    Transaction outer(db);
    db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"外"_s});
    {
        Transaction inner(db);
        db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"内"_s});
        // left without commit
    }
    QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
    QCOMPARE(db.scalar(u"select count(*) from ckInfo"_s).toInt(), 0);
}

void TestDbLayer::datesAreBoundAsValues()
{
    TestDb t(TestDb::Layout::Current);
    Db &db = t.db();
    const QDate day(2024, 3, 15);
    const struct
    {
        QString type;
        QDateTime at;
    } costs[] = {
        {u"before"_s, QDateTime(day.addDays(-1), QTime(23, 59, 59, 999))},
        {u"first"_s, QDateTime(day, QTime(0, 0))},
        {u"last"_s, QDateTime(day.addDays(1), QTime(23, 59, 59))},
        {u"after"_s, QDateTime(day.addDays(2), QTime(0, 0))},
    };
    for (const auto &c : costs)
        db.exec(u"insert into Cost (CostType, CostDate) values (?, ?)"_s, {c.type, c.at});
    db.exec(u"insert into Cost (CostType, CostDate) values (?, ?)"_s, {u"date only"_s, day.addDays(1)});

    const DayRange range = DayRange::of(day, day.addDays(1));
    QSqlQuery q = db.query(u"select CostType, CostDate from Cost where CostDate >= ? and CostDate < ? order by CostDate"_s,
                           {range.begin, range.end});
    QStringList found;
    while (q.next()) {
        found << q.value(0).toString();
        if (found.last() == u"last"_s)
            QCOMPARE(dbDateTime(q.value(1)), QDateTime(day.addDays(1), QTime(23, 59, 59)));
    }
    QCOMPARE(found, (QStringList{u"first"_s, u"date only"_s, u"last"_s}));
    QCOMPARE(dbDate(db.scalar(u"select CostDate from Cost where CostType = ?"_s, {u"date only"_s})), day.addDays(1));
}

void TestDbLayer::namesCompareWithoutCaseAndLikeIsEscaped()
{
    TestDb t(TestDb::Layout::Current);
    Db &db = t.db();
    for (const QString &name : {u"Admin"_s, u"O'Neil 50%_off"_s, u"O'Neil 50x off"_s})
        db.exec(u"insert into gysInfo (gysmc) values (?)"_s, {name});
    QCOMPARE(db.scalar(u"select count(*) from gysInfo where gysmc = ?"_s, {u"ADMIN"_s}).toInt(), 1);
    QCOMPARE(db.scalar(u"select count(*) from gysInfo where "_s + Dialect::likeClause(u"gysmc"_s),
                       {Dialect::likeContains(u"50%_"_s)}).toInt(), 1);
    QCOMPARE(db.scalar(u"select count(*) from gysInfo where "_s + Dialect::likeClause(u"gysmc"_s),
                       {Dialect::likeStartsWith(u"o'neil"_s)}).toInt(), 2);
}

void TestDbLayer::valuesOfEveryKindRoundTrip()
{
    TestDb t(TestDb::Layout::Current);
    Db &db = t.db();
    const int id = db.insert(u"insert into rkd_m (rkbh, isth, yf, zzl, gysId) values (?, ?, ?, ?, ?)"_s,
                             {u"R2024031500001"_s, true, 12.5, 3.1416, QVariant()});
    QSqlQuery q = db.query(u"select rkbh, isth, yf, zzl, gysId, czr from rkd_m where AutoID = ? and isth = 1"_s, {id});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"R2024031500001"_s);
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(q.value(2).toDouble(), 12.5);
    QCOMPARE(q.value(3).toDouble(), 3.1416);
    QVERIFY(q.value(4).isNull());
    QCOMPARE(q.value(5).toString(), QString());
}

void TestDbLayer::errorsCarryTheDatabaseText()
{
    TestDb t(TestDb::Layout::Current);
    try {
        t.db().query(u"select nosuchcolumn from ckInfo"_s);
        QFAIL("expected an error");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(u"nosuchcolumn"_s, Qt::CaseInsensitive), qPrintable(e.text()));
    }
}

void TestDbLayer::awkwardValuesArriveUnchanged()
{
    TestDb t(TestDb::Layout::Current);
    Db &db = t.db();
    const QStringList texts = {u"O'Neil"_s, u"a\\b\\'c"_s, u"'); delete from ckInfo; --"_s, u"问号?在此"_s,
                               u"$1 \"quoted\""_s, QString()};
    const QList<double> numbers = {0.1 + 0.2, 1e-10, 123456789.123456, -0.0001, 1e300};
    for (int i = 0; i < texts.size(); ++i) try {
        const double number = numbers.value(i, 7.0);
        const int id = db.insert(u"insert into ygInfo (ygmc, bm) values (?, '?')"_s, {texts[i]});
        db.exec(u"insert into kcInfo (cpId, sl) values (?, ?)"_s, {id, number});
        QSqlQuery q = db.query(u"select ygmc, bm from ygInfo where AutoID = ?"_s, {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), texts[i]);
        QCOMPARE(q.value(1).toString(), u"?"_s);
        QCOMPARE(db.scalar(u"select sl from kcInfo where cpId = ?"_s, {id}).toDouble(), number);
    } catch (const DbError &e) { QFAIL(qPrintable(e.text())); }
    QCOMPARE(db.scalar(u"select count(*) from ygInfo where ygmc = ?"_s, {texts[2]}).toInt(), 1);
    try { db.query(u"select ? + ?"_s, {1}); QFAIL("no error"); } catch (const DbError &) {}
}

QTEST_GUILESS_MAIN(TestDbLayer)
#include "dbt_db.moc"
