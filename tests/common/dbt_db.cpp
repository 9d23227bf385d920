/*
 * Qt Test cases for the database layer, run against whichever engine the run uses. Each case that
 * touches a database makes its own TestDb, so no rows pass from one case to the next. The cases
 * cover ids, transactions and their rollback, values bound apart from the statement text, times
 * across zones, the refusal of non-finite numbers and NUL text, and error messages after failures
 * and lost connections. They also cover several workstations at once and statements the layer
 * keeps and reuses. Concurrent workstations run as threads through failuresAtOnce, each opening
 * its own Db; killBackend ends a connection's server process from a second connection, and cases
 * that need it skip on SQLite.
 */
#include "Db.h"
#include "TestDb.h"
#include "Transaction.h"

#include <QMutex>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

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
    void storedTimesKeepTheirOwnValues_data();
    void storedTimesKeepTheirOwnValues();
    void namesCompareWithoutCaseAndLikeIsEscaped();
    void valuesOfEveryKindRoundTrip();
    void errorsCarryTheDatabaseText();
    void awkwardValuesArriveUnchanged();
    void valuesNeverJoinTheStatement_data();
    void valuesNeverJoinTheStatement();
    void emptyDatesAreNull_data();
    void emptyDatesAreNull();
    void textWithNulCharacter();
    void nonFiniteNumbersAreRefused_data();
    void nonFiniteNumbersAreRefused();
    void lostConnectionIsReopenedOnTheNextCommand();
    void lostConnectionFailsTheTransaction();
    void aRefusedReconnectSaysSoAndTheNextCommandTriesAgain();
    void openFailureCarriesTheServersReason_data();
    void openFailureCarriesTheServersReason();
    void aReaderDoesNotHoldUpAWriter();
    void writersOfEightWorkstationsTakeTurns();
    void aWaitThatRunsOutSaysSo();
    void rowLocksThatMeetAreSaidPlainly();
    void aKeptStatementServesOneCallerAtATime();
    void aKeptStatementFollowsAChangedTable();
    void keptStatementsAreMadeAgainAfterALostConnection();
    void aMissingValueIsNeverTakenFromTheLastRun();
    void aStatementPlannedForItsValuesUsesNoKeptPlan();
};

namespace {

// Runs each job on a thread of its own, as workstations at once, and returns the texts
// of the failures.
QStringList failuresAtOnce(const std::vector<std::function<void()>> &jobs)
{
    // Each job is copied into its own thread. Only DbError is caught, and its text is appended
    // under the mutex, so one thread at a time writes the list. All threads are joined before
    // returning, which keeps the locals they capture by reference alive.
    QMutex mutex;
    QStringList failures;
    std::vector<std::thread> threads;
    for (const std::function<void()> &job : jobs) {
        threads.emplace_back([&, job] {
            try {
                job();
            } catch (const DbError &e) {
                const QMutexLocker lock(&mutex);
                failures << e.text();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    return failures;
}

// Ends the server process behind db, as a restart of the server would.
void killBackend(Db &db)
{
    // Reads the process id through db itself, then terminates that process from a second
    // connection. With 5000, pg_terminate_backend waits up to that many milliseconds for the
    // process to end and returns true once it has.
    const int pid = db.scalar(u"select pg_backend_pid()"_s).toInt();
    std::unique_ptr<Db> other = Db::open(TestDb::postgresServer());
    QVERIFY(other->scalar(u"select pg_terminate_backend(?, 5000)"_s, {pid}).toBool());
}

} // namespace

void TestDbLayer::insertReturnsIdsThatAreNeverReused()
{
    // Deleting the newest row b and inserting again must give c > b, so even the highest id is not
    // handed out twice.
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
    // The second insert throws before the commit. tx's destructor then rolls back the first insert
    // and ends the transaction, which the count of 0 and inTransaction() confirm.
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
    // The inner guard ends without a commit, which dooms the outer transaction: its commit throws,
    // and the outer insert is gone as well.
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

    // The range covers both days whole, as begin ≤ t < end. The before row at 23:59:59.999 of the
    // previous day and the after row at midnight two days on fall outside it; last, at 23:59:59 of
    // the second day, is inside. The date-only value sorts between first and last.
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

void TestDbLayer::storedTimesKeepTheirOwnValues_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("without summer time") << QByteArray("Asia/Shanghai");
    // Summer time from 2024-03-31 02:00 to 2024-10-27 03:00.
    QTest::newRow("with summer time") << QByteArray("Europe/Berlin");
}

// Times are read in the system zone, looked up once; each row still shows its own wall
// time and date, equals the time a caller makes of them and sorts in time order, on
// either side of a change to or from summer time.
void TestDbLayer::storedTimesKeepTheirOwnValues()
{
    // TZ is set and tzset called so the C library reads the new zone. The scope guard restores the
    // earlier value even when a check fails.
    QFETCH(QByteArray, zone);
    const QByteArray before = qgetenv("TZ");
    auto restore = qScopeGuard([&] {
        qputenv("TZ", before);
        tzset();
    });
    qputenv("TZ", zone);
    tzset();

    TestDb t(TestDb::Layout::Current);
    Db &db = t.db();
    // The times pair up around Berlin's changes: 01:30 and 03:30 on each change day, plus one
    // moment just before the spring change.
    const QList<QDateTime> times{
        QDateTime(QDate(2024, 1, 15), QTime(8, 0)),
        QDateTime(QDate(2024, 3, 30), QTime(23, 59, 59, 999)),
        QDateTime(QDate(2024, 3, 31), QTime(1, 30)),
        QDateTime(QDate(2024, 3, 31), QTime(3, 30)),
        QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0, 120)),
        QDateTime(QDate(2024, 10, 27), QTime(1, 30)),
        QDateTime(QDate(2024, 10, 27), QTime(3, 30)),
        QDateTime(QDate(2024, 12, 31), QTime(23, 0)),
    };
    for (const QDateTime &at : times)
        db.exec(u"insert into Cost (CostType, CostDate) values ('t', ?)"_s, {at});

    QList<QDateTime> read;
    QSqlQuery q = db.query(u"select CostDate from Cost order by AutoID"_s);
    while (q.next()) {
        // Rows come back in AutoID order, which is insertion order, so the row read now matches
        // the entry of times at the same position.
        const QDateTime at = times.at(read.size());
        read << dbDateTime(q.value(0));
        // A local time asks the C library for the zone each time it is used.
        QVERIFY(read.last().timeSpec() != Qt::LocalTime);
        QCOMPARE(read.last().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s), at.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s));
        QCOMPARE(read.last(), at);
        QCOMPARE(read.last().toMSecsSinceEpoch(), at.toMSecsSinceEpoch());
        QCOMPARE(dbDate(q.value(0)), at.date());
    }
    QCOMPARE(read.size(), times.size());
    QVERIFY(std::is_sorted(read.cbegin(), read.cend()));
    // Rows 2 and 3 are 01:30 and 03:30 on the spring change day. That is two hours of wall time,
    // but only one real hour in Berlin, where 02:00 jumps to 03:00.
    QCOMPARE(read.at(3).toMSecsSinceEpoch() - read.at(2).toMSecsSinceEpoch(),
             qint64(zone == "Europe/Berlin" ? 3600 : 7200) * 1000);
}

void TestDbLayer::namesCompareWithoutCaseAndLikeIsEscaped()
{
    TestDb t(TestDb::Layout::Current);
    Db &db = t.db();
    for (const QString &name : {u"Admin"_s, u"O'Neil 50%_off"_s, u"O'Neil 50x off"_s})
        db.exec(u"insert into gysInfo (gysmc) values (?)"_s, {name});
    // ADMIN finds Admin through a plain =, so name comparison ignores case.
    QCOMPARE(db.scalar(u"select count(*) from gysInfo where gysmc = ?"_s, {u"ADMIN"_s}).toInt(), 1);
    // likeContains escapes % and _, so only the name holding a literal 50%_ matches. Unescaped,
    // the pattern would also match 50x off.
    QCOMPARE(db.scalar(u"select count(*) from gysInfo where "_s + Dialect::likeClause(u"gysmc"_s),
                       {Dialect::likeContains(u"50%_"_s)}).toInt(), 1);
    // likeStartsWith matches both O'Neil names, despite the lower case and the quote inside the
    // search text.
    QCOMPARE(db.scalar(u"select count(*) from gysInfo where "_s + Dialect::likeClause(u"gysmc"_s),
                       {Dialect::likeStartsWith(u"o'neil"_s)}).toInt(), 2);
}

void TestDbLayer::valuesOfEveryKindRoundTrip()
{
    TestDb t(TestDb::Layout::Current);
    Db &db = t.db();
    // true is bound and must read back as 1, which the query's isth = 1 also requires. An empty
    // QVariant stores NULL, and czr, never set, reads as an empty string.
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
    // Texts with quotes, backslashes, a statement-like tail, a question mark and a dollar sign
    // must reach the table unchanged. The last one, an empty QString, has no number of its own and
    // is paired with 7.0.
    const QStringList texts = {u"O'Neil"_s, u"a\\b\\'c"_s, u"'); delete from ckInfo; --"_s, u"问号?在此"_s,
                               u"$1 \"quoted\""_s, QString()};
    const QList<double> numbers = {0.1 + 0.2, 1e-10, 123456789.123456, -0.0001, 1e300};
    for (int i = 0; i < texts.size(); ++i) try {
        const double number = numbers.value(i, 7.0);
        // The '?' inside quotes is text, not a placeholder: one value is bound, and bm reads back
        // as ?.
        const int id = db.insert(u"insert into ygInfo (ygmc, bm) values (?, '?')"_s, {texts[i]});
        db.exec(u"insert into kcInfo (cpId, sl) values (?, ?)"_s, {id, number});
        QSqlQuery q = db.query(u"select ygmc, bm from ygInfo where AutoID = ?"_s, {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), texts[i]);
        QCOMPARE(q.value(1).toString(), u"?"_s);
        QCOMPARE(db.scalar(u"select sl from kcInfo where cpId = ?"_s, {id}).toDouble(), number);
    } catch (const DbError &e) { QFAIL(qPrintable(e.text())); }
    // The statement-like text was stored as exactly one ordinary row.
    QCOMPARE(db.scalar(u"select count(*) from ygInfo where ygmc = ?"_s, {texts[2]}).toInt(), 1);
    // Two placeholders with only one value must throw rather than run.
    try { db.query(u"select ? + ?"_s, {1}); QFAIL("no error"); } catch (const DbError &) {}
}

void TestDbLayer::valuesNeverJoinTheStatement_data()
{
    // Each row gives a statement, its values, what row 1 must then hold in n and s, and row 2's n.
    // Row 2's s stays b in every case.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<double>("n1");
    QTest::addColumn<double>("n2");
    QTest::addColumn<QString>("s1");

    const QString sub = u"update t set n = n-? where id = ?"_s;
    // Binding keeps a negative value whole: 10 − (−5) = 15. Text put in place would read n--5 and
    // turn the rest of the statement into a comment.
    QTest::newRow("-? negative int") << sub << QVariantList{-5, 1} << 15.0 << 10.0 << u"a"_s;
    QTest::newRow("-? negative double") << sub << QVariantList{-2.5, 1} << 12.5 << 10.0 << u"a"_s;
    // 10 × −2 = −20 and 10 / −4 = −2.5. In the where row, id − (−2) = 3 selects id 1 and sets its
    // n to 0.
    QTest::newRow("*? negative") << u"update t set n = n*? where id = ?"_s << QVariantList{-2, 1} << -20.0 << 10.0
                                 << u"a"_s;
    QTest::newRow("/? negative") << u"update t set n = n/? where id = ?"_s << QVariantList{-4.0, 1} << -2.5 << 10.0
                                 << u"a"_s;
    QTest::newRow("-? in where") << u"update t set n = 0 where id-? = 3"_s << QVariantList{-2} << 0.0 << 10.0
                                 << u"a"_s;
    // Question marks inside comments are not placeholders, so the two values fill the two real
    // ones.
    QTest::newRow("? in line comment") << u"update t set n = ? -- is ? right\nwhere id = ?"_s << QVariantList{7, 1}
                                       << 7.0 << 10.0 << u"a"_s;
    QTest::newRow("? in block comment") << u"update t set n = /* ? */ ? where id = ? /* ?? */"_s
                                        << QVariantList{7, 1} << 7.0 << 10.0 << u"a"_s;
    // '?''?' is the text ?'? with a doubled quote; appending the bound x gives ?'?x.
    QTest::newRow("? in a string") << u"update t set s = '?''?' || ? where id = ?"_s << QVariantList{u"x"_s, 1}
                                   << 10.0 << 10.0 << u"?'?x"_s;
    QTest::newRow("quotes") << u"update t set s = ? where id = ?"_s << QVariantList{u"O'Neil \"5\"''"_s, 1} << 10.0
                            << 10.0 << u"O'Neil \"5\"''"_s;
    QTest::newRow("backslashes") << u"update t set s = ? where id = ?"_s << QVariantList{u"a\\'b\\"_s, 1} << 10.0
                                 << 10.0 << u"a\\'b\\"_s;
    QTest::newRow("comment marks in text") << u"update t set s = ? where id = ?"_s
                                           << QVariantList{u"-- x /* y ?"_s, 1} << 10.0 << 10.0 << u"-- x /* y ?"_s;
    QTest::newRow("placeholder-like text") << u"update t set s = ? where id = ?"_s << QVariantList{u"$1 $$ ?"_s, 1}
                                           << 10.0 << 10.0 << u"$1 $$ ?"_s;
}

void TestDbLayer::valuesNeverJoinTheStatement()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(double, n1);
    QFETCH(double, n2);
    QFETCH(QString, s1);
    // Layout::Empty gives a database without the program's tables, so the case makes its own table
    // t with the dialect's text type.
    TestDb t(TestDb::Layout::Empty);
    Db &db = t.db();
    try {
        db.exec(u"create table t (id integer, n double precision, s %1)"_s.arg(db.dialect().textType()));
        db.exec(u"insert into t (id, n, s) values (1, 10, 'a'), (2, 10, 'b')"_s);
        // Exactly one row, row 1, must change; row 2 checks that nothing spread to it.
        QCOMPARE(db.exec(sql, params), 1);
        QSqlQuery q = db.query(u"select n, s from t order by id"_s);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), n1);
        QCOMPARE(q.value(1).toString(), s1);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), n2);
        QCOMPARE(q.value(1).toString(), u"b"_s);
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.text()));
    }
}

void TestDbLayer::emptyDatesAreNull_data()
{
    // Invalid date, date-time and time values.
    QTest::addColumn<QVariant>("value");
    QTest::newRow("date") << QVariant(QDate());
    QTest::newRow("date and time") << QVariant(QDateTime());
    QTest::newRow("time") << QVariant(QTime());
}

void TestDbLayer::emptyDatesAreNull()
{
    QFETCH(QVariant, value);
    TestDb t(TestDb::Layout::Current);
    Db &db = t.db();
    try {
        // The invalid value must store NULL on insert, and again on an update after a real date
        // was set; that update must report one row.
        const int id = db.insert(u"insert into userInfo (uname, ctime) values (?, ?)"_s, {u"无日期"_s, value});
        QVERIFY(db.query(u"select ctime from userInfo where AutoID = ?"_s, {id}).next());
        QCOMPARE(db.scalar(u"select count(*) from userInfo where AutoID = ? and ctime is null"_s, {id}).toInt(), 1);
        db.exec(u"update userInfo set ctime = ? where AutoID = ?"_s, {QDate(2024, 3, 15), id});
        QCOMPARE(db.exec(u"update userInfo set ctime = ? where AutoID = ?"_s, {value, id}), 1);
        QCOMPARE(db.scalar(u"select count(*) from userInfo where AutoID = ? and ctime is null"_s, {id}).toInt(), 1);
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.text()));
    }
}

void TestDbLayer::nonFiniteNumbersAreRefused_data()
{
    QTest::addColumn<QString>("sql");        // %1: the customer's id
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("named");      // what the refusal names
    QTest::addColumn<bool>("planned");       // run through queryPlannedForValues()
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    QTest::newRow("insert") << u"insert into KeHuInfo (dwmc, zhje) values (?, ?)"_s << QVariantList{u"乙"_s, nan}
                            << u"列 zhje 的值是 NaN"_s << false;
    // The quoted 'a?,' and round(?, 2) must not shift the count: the third column, zhje, gets the
    // second value, −inf, and is the column named.
    QTest::newRow("insert, quoted text and a function before it")
        << u"insert into KeHuInfo (dwmc, jf, zhje) values ('a?,', round(?, 2), ?)"_s << QVariantList{1.0, -inf}
        << u"列 zhje 的值是 -inf"_s << false;
    QTest::newRow("insert of several rows") << u"insert into KeHuInfo (dwmc, zhje) values (?, ?), (?, ?)"_s
                                            << QVariantList{u"乙"_s, 1.0, u"丙"_s, inf} << u"列 zhje 的值是 inf"_s
                                            << false;
    QTest::newRow("sum") << u"update KeHuInfo set zhje = round(coalesce(zhje, 0) + ?, 4) where AutoID = %1"_s
                         << QVariantList{inf} << u"列 zhje 的值是 inf"_s << false;
    QTest::newRow("second column") << u"update KeHuInfo set zhje = ?, jf = coalesce(jf, 0) + ? where AutoID = %1"_s
                                   << QVariantList{1.0, float(nan)} << u"列 jf 的值是 NaN"_s << false;
    // A value that fills no column is named by its place among the values, here the first.
    QTest::newRow("condition") << u"update KeHuInfo set zhje = 1 where zhje < ?"_s << QVariantList{inf}
                               << u"第1个参数的值是 inf"_s << false;
    QTest::newRow("planned for its values") << u"select count(*) from KeHuInfo where AutoID = %1 and zhje > ?"_s
                                            << QVariantList{-inf} << u"第1个参数的值是 -inf"_s << true;
}

// Whatever the caller, no NaN or infinity reaches a table or a comparison.
void TestDbLayer::nonFiniteNumbersAreRefused()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QString, named);
    QFETCH(bool, planned);
    TestDb t(TestDb::Layout::Current);
    Db &db = t.db();
    // A customer with zhje 5 and jf 2 gives the statements a row to change and a state to compare
    // afterwards.
    const int id = db.insert(u"insert into KeHuInfo (dwmc, zhje, jf) values ('甲', 5, 2)"_s);
    const QString statement = sql.contains(u"%1"_s) ? sql.arg(id) : sql;
    try {
        if (planned)
            db.queryPlannedForValues(statement, params);
        else
            db.exec(statement, params);
        QFAIL("a non-finite number was taken");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(named), qPrintable(e.text()));
    }
    // After the refusal the customer is still the only row and keeps 5 and 2, so no part of the
    // statement took effect.
    QCOMPARE(db.scalar(u"select count(*) from KeHuInfo"_s).toInt(), 1);
    QSqlQuery q = db.query(u"select zhje, jf from KeHuInfo"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 5.0);
    QCOMPARE(q.value(1).toDouble(), 2.0);
}

void TestDbLayer::textWithNulCharacter()
{
    TestDb t(TestDb::Layout::Current);
    Db &db = t.db();
    const QString text = u"甲"_s + QChar(0) + u"乙"_s;
    // SQLite stores the NUL inside the text and returns it unchanged. On PostgreSQL the text is
    // refused with the program's own message, and no row is added.
    if (db.engine() == Engine::SQLite) {
        const int id = db.insert(u"insert into ygInfo (ygmc) values (?)"_s, {text});
        QCOMPARE(db.scalar(u"select ygmc from ygInfo where AutoID = ?"_s, {id}).toString(), text);
        return;
    }
    try {
        db.exec(u"insert into ygInfo (ygmc) values (?)"_s, {text});
        QFAIL("a text with a NUL character was taken");
    } catch (const DbError &e) {
        QCOMPARE(e.text(), u"文本中含有空字符,无法保存"_s);
    }
    QCOMPARE(db.scalar(u"select count(*) from ygInfo"_s).toInt(), 0);
}

void TestDbLayer::lostConnectionIsReopenedOnTheNextCommand()
{
    TestDb t(TestDb::Layout::Current);
    if (t.engine() != Engine::PostgreSQL)
        QSKIP("a SQLite file has no connection to lose");
    Db &db = t.db();
    db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"一号库"_s});
    killBackend(db);
    try {
        db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"二号库"_s});
        QFAIL("a command on a lost connection succeeded");
    } catch (const DbError &e) {
        // What broke, then the server's reason.
        QVERIFY2(e.text().startsWith(u"数据库连接已断开"_s), qPrintable(e.text()));
        QVERIFY2(e.text().contains(u"terminating connection"_s) || e.text().contains(u"server closed the connection"_s),
                 qPrintable(e.text()));
        QVERIFY2(!e.text().contains(u"()"_s), qPrintable(e.text()));
    }
    try {
        // The failed command is not run again; the test's own schema is searched again.
        QCOMPARE(db.scalar(u"select count(*) from ckInfo"_s).toInt(), 1);
        // These reads run on a reopened connection. The count of 1 above shows that the failed
        // insert was not run again.
        QCOMPARE(db.scalar(u"select ckmc from ckInfo where ckmc = ?"_s, {u"一号库"_s}).toString(), u"一号库"_s);
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.text()));
    }
}

void TestDbLayer::lostConnectionFailsTheTransaction()
{
    TestDb t(TestDb::Layout::Current);
    if (t.engine() != Engine::PostgreSQL)
        QSKIP("a SQLite file has no connection to lose");
    Db &db = t.db();
    QStringList errors;
    try {
        // Two errors are expected: the insert right after the kill, and then either the 丙 insert
        // or the commit, caught by the outer handler.
        Transaction tx(db);
        db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"甲"_s});
        killBackend(db);
        try {
            db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"乙"_s});
        } catch (const DbError &e) {
            errors << e.text();
        }
        // Still inside the transaction: nothing is reopened, and nothing is saved.
        db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"丙"_s});
        tx.commit();
    } catch (const DbError &e) {
        errors << e.text();
    }
    // Exactly two texts are expected, neither empty nor holding ().
    QCOMPARE(errors.size(), 2);
    for (const QString &text : std::as_const(errors))
        QVERIFY2(!text.isEmpty() && !text.contains(u"()"_s), qPrintable(text));
    QVERIFY(!db.inTransaction());
    try {
        // The transaction has ended and 甲 was not saved, yet a new transaction on the same Db
        // works.
        QCOMPARE(db.scalar(u"select count(*) from ckInfo"_s).toInt(), 0);
        Transaction tx(db);
        db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"丁"_s});
        tx.commit();
        QCOMPARE(db.scalar(u"select count(*) from ckInfo"_s).toInt(), 1);
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.text()));
    }
}

// The server is still away when the next command comes: that command fails with the
// server's reason, and the one after it finds the server back, with its statements
// prepared again on the new session.
void TestDbLayer::aRefusedReconnectSaysSoAndTheNextCommandTriesAgain()
{
    TestDb t(TestDb::Layout::Current, true);
    if (t.engine() != Engine::PostgreSQL)
        QSKIP("a SQLite file has no connection to lose");
    Db &db = t.db();
    const QString sql = u"select count(*) from ckInfo where ckmc <> ?"_s;
    db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"一号库"_s});
    // Three runs before the kill, so the later runs show how the statement is prepared again on a
    // new session.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(db.scalar(sql, {u"x"_s}).toInt(), 1);
    std::unique_ptr<Db> server = Db::open(TestDb::postgresServer());
    // The test database's name, made of letters and digits by TestDb.
    const QString database = t.config().database;
    // With connections refused, the kill leaves nothing to reconnect to. The guard lets
    // connections back in if a check fails before the explicit step below.
    server->exec(u"alter database "_s + database + u" allow_connections false"_s);
    auto allow = qScopeGuard([&] { server->exec(u"alter database "_s + database + u" allow_connections true"_s); });
    killBackend(db);
    // The first command after the kill fails for the lost connection; the second tries to
    // reconnect and fails with the server's reason.
    QVERIFY_THROWS_EXCEPTION(DbError, db.scalar(sql, {u"x"_s}));
    try {
        db.scalar(sql, {u"x"_s});
        QFAIL("reconnected to a database that takes no connections");
    } catch (const DbError &e) {
        QVERIFY2(e.text().startsWith(u"连接数据库失败\n\n"_s), qPrintable(e.text()));
        QVERIFY2(e.text().contains(u"not currently accepting connections"_s), qPrintable(e.text()));
    }
    // dismiss stops the guard, so connections are allowed exactly once, on the next line.
    allow.dismiss();
    server->exec(u"alter database "_s + database + u" allow_connections true"_s);
    try {
        // The statement runs three times on the new session, then a committed insert raises the
        // count to 2.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(db.scalar(sql, {u"x"_s}).toInt(), 1);
        Transaction tx(db);
        db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"二号库"_s});
        tx.commit();
        QCOMPARE(db.scalar(sql, {u"x"_s}).toInt(), 2);
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.text()));
    }
}

void TestDbLayer::openFailureCarriesTheServersReason_data()
{
    // what names the setting to break, and reason is text the error must contain.
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    QTest::newRow("closed port") << u"port"_s << u"port 1 failed"_s;
    QTest::newRow("unknown user") << u"user"_s << u"nobody_here"_s;
    QTest::newRow("unknown database") << u"database"_s << u"no_such_db"_s;
}

void TestDbLayer::openFailureCarriesTheServersReason()
{
    if (!TestDb::postgresRun())
        QSKIP("a SQLite file is opened without a server");
    QFETCH(QString, what);
    QFETCH(QString, reason);
    DbConfig config = TestDb::postgresServer();
    if (what == u"port"_s)
        config.port = 1;
    else if (what == u"user"_s)
        config.user = u"nobody_here"_s;
    else
        config.database = u"no_such_db"_s;
    try {
        // Db::open throws on failure, and the text must carry the server's reason.
        Db::open(config);
        QFAIL("the connection opened");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(reason), qPrintable(e.text()));
    }
}

// One workstation is still reading a list while another saves.
void TestDbLayer::aReaderDoesNotHoldUpAWriter()
{
    TestDb t(TestDb::Layout::Current);
    for (const QString &name : {u"一号库"_s, u"二号库"_s, u"三号库"_s})
        t.db().exec(u"insert into ckInfo (ckmc) values (?)"_s, {name});
    // reading stays open after its first row while the second connection commits.
    QSqlQuery reading = t.db().query(u"select ckmc from ckInfo order by AutoID"_s);
    QVERIFY(reading.next());
    const std::unique_ptr<Db> other = Db::open(t.config());
    try {
        Transaction tx(*other);
        other->exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"四号库"_s});
        tx.commit();
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.text()));
    }
    // The open read carries on from where it stopped, with the second row, and the other
    // connection sees all four rows.
    QVERIFY(reading.next());
    QCOMPARE(reading.value(0).toString(), u"二号库"_s);
    QCOMPARE(other->scalar(u"select count(*) from ckInfo"_s).toInt(), 4);
}

// Eight workstations save at once, each save holding the database a moment: they
// wait for one another instead of failing, though the last waits for all the others.
void TestDbLayer::writersOfEightWorkstationsTakeTurns()
{
    TestDb t(TestDb::Layout::Current);
    // 8 writers × 20 saves, each holding its transaction 50 ms. On an engine that lets one writer
    // in at a time, the 160 saves queue for about 8 s in all.
    constexpr int writers = 8;
    constexpr int saves = 20;
    std::vector<std::function<void()>> jobs;
    for (int w = 0; w < writers; ++w) {
        jobs.emplace_back([&, w] {
            const std::unique_ptr<Db> db = Db::open(t.config());
            for (int i = 0; i < saves; ++i) {
                Transaction tx(*db);
                db->exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"%1-%2"_s.arg(w).arg(i)});
                QThread::msleep(50);
                tx.commit();
            }
        });
    }
    // No failure texts, and all 160 rows present.
    QCOMPARE(failuresAtOnce(jobs), QStringList());
    QCOMPARE(t.db().scalar(u"select count(*) from ckInfo"_s).toInt(), writers * saves);
}

void TestDbLayer::aWaitThatRunsOutSaysSo()
{
    TestDb t(TestDb::Layout::Current);
    if (t.engine() != Engine::SQLite)
        QSKIP("a PostgreSQL writer waits for the rows it changes, not for the database");
    const std::unique_ptr<Db> other = Db::open(t.config());
    // The test need not wait as long as a workstation does.
    other->exec(u"PRAGMA busy_timeout = 200"_s);
    // hold keeps a write open on the test's connection. It is never committed and rolls back when
    // the case ends.
    Transaction hold(t.db());
    t.db().exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"一号库"_s});
    // other waits its 200 ms at the insert or at the commit, then fails with the program's
    // message.
    try {
        Transaction tx(*other);
        other->exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"二号库"_s});
        tx.commit();
        QFAIL("a second writer got in");
    } catch (const DbError &e) {
        QVERIFY2(e.text().startsWith(u"其他工作站正在写入数据库，等待超时，请稍后再试。"_s), qPrintable(e.text()));
    }
}

// Two workstations that lock the same rows in opposite orders deadlock, and a lock wait
// may run out: the one the server stops is told so in a sentence of the program's own,
// never the server's, and nothing of its transaction stays.
void TestDbLayer::rowLocksThatMeetAreSaidPlainly()
{
    TestDb t(TestDb::Layout::Current);
    if (t.engine() != Engine::PostgreSQL)
        QSKIP("SQLite locks the whole database, and says so above");
    const QString plain = u"其他工作站正在修改同样的数据,本次操作没有保存,请再试一次。"_s;
    const int first = t.db().insert(u"insert into ckInfo (ckmc) values ('一号库')"_s);
    const int second = t.db().insert(u"insert into ckInfo (ckmc) values ('二号库')"_s);
    const QString lock = u"select AutoID from ckInfo where AutoID = ? for update"_s;
    std::vector<std::function<void()>> jobs;
    // The two jobs take the rows in opposite orders. Each updates one row, sleeps 300 ms so the
    // other has its first row, then asks for the other's row; the server stops one of them.
    for (const auto &[a, b] : {std::pair{first, second}, std::pair{second, first}}) {
        jobs.emplace_back([&, a, b] {
            const std::unique_ptr<Db> db = Db::open(t.config());
            Transaction tx(*db);
            db->exec(u"update ckInfo set ckmc = ckmc || '+' where AutoID = ?"_s, {a});
            QThread::msleep(300);
            db->query(lock, {b});
            tx.commit();
        });
    }
    // Exactly one failure, worded as plain.
    QCOMPARE(failuresAtOnce(jobs), QStringList{plain});
    // One of the two went through, the other left nothing.
    QCOMPARE(t.db().scalar(u"select count(*) from ckInfo where ckmc like '%+'"_s).toInt(), 1);

    const std::unique_ptr<Db> other = Db::open(t.config());
    // lock_timeout 200 makes other give up on the held row after 200 ms instead of waiting.
    other->exec(u"set lock_timeout = 200"_s);
    Transaction hold(t.db());
    t.db().query(lock, {first});
    try {
        Transaction tx(*other);
        other->query(lock, {first});
        QFAIL("the lock was taken twice");
    } catch (const DbError &e) {
        QCOMPARE(e.text(), plain);
    }
}

// Two callers run the same statement and read their rows interleaved: each reads its own.
void TestDbLayer::aKeptStatementServesOneCallerAtATime()
{
    TestDb t(TestDb::Layout::Current);
    Db &db = t.db();
    for (const QString &name : {u"一号库"_s, u"二号库"_s, u"三号库"_s})
        db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {name});
    const QString sql = u"select ckmc from ckInfo where ckmc <> ? order by AutoID"_s;
    // Run often enough to be kept on both engines.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(db.scalar(sql, {u"一号库"_s}).toString(), u"二号库"_s);
    // first stops after one row while second, the same statement with another value, runs to its
    // end; first then continues with its own rows.
    QSqlQuery first = db.query(sql, {u"二号库"_s});
    QVERIFY(first.next());
    QCOMPARE(first.value(0).toString(), u"一号库"_s);
    {
        QSqlQuery second = db.query(sql, {u"一号库"_s});
        QStringList rows;
        while (second.next())
            rows << second.value(0).toString();
        QCOMPARE(rows, QStringList({u"二号库"_s, u"三号库"_s}));
    }
    QVERIFY(first.next());
    QCOMPARE(first.value(0).toString(), u"三号库"_s);
    QVERIFY(!first.next());
    // A caller that stopped reading early leaves nothing behind for the next one.
    QCOMPARE(db.scalar(sql, {u"三号库"_s}).toString(), u"一号库"_s);
    // Ordinary updates still run and count rows after the kept statement's interleaved use: the
    // first renames one row, the repeat finds none.
    QCOMPARE(db.exec(u"update ckInfo set ckmc = ? where ckmc = ?"_s, {u"四号库"_s, u"三号库"_s}), 1);
    QCOMPARE(db.exec(u"update ckInfo set ckmc = ? where ckmc = ?"_s, {u"五号库"_s, u"三号库"_s}), 0);
}

void TestDbLayer::aKeptStatementFollowsAChangedTable()
{
    TestDb t(TestDb::Layout::Current);
    Db &db = t.db();
    db.exec(u"create table probe (a integer, b integer)"_s);
    db.exec(u"insert into probe (a, b) values (1, 2)"_s);
    const QString sql = u"select * from probe where a = ?"_s;
    // Three runs keep the statement on the two-column table. After the drop and re-create with a
    // third column, the same text must return three columns and c's value.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(db.query(sql, {1}).record().count(), 2);
    db.exec(u"drop table probe"_s);
    db.exec(u"create table probe (a integer, b integer, c varchar(10))"_s);
    db.exec(u"insert into probe (a, b, c) values (1, 2, 'x')"_s);
    QSqlQuery q = db.query(sql, {1});
    QVERIFY(q.next());
    QCOMPARE(q.record().count(), 3);
    QCOMPARE(q.value(2).toString(), u"x"_s);
}

void TestDbLayer::keptStatementsAreMadeAgainAfterALostConnection()
{
    TestDb t(TestDb::Layout::Current);
    if (t.engine() != Engine::PostgreSQL)
        QSKIP("a SQLite file has no connection to lose");
    Db &db = t.db();
    const QString sql = u"select count(*) from ckInfo where ckmc <> ?"_s;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(db.scalar(sql, {u"x"_s}).toInt(), 0);
    // The kill comes after the statement was kept. The next run fails, and the three after it must
    // prepare it again on the new session and succeed.
    killBackend(db);
    QVERIFY_THROWS_EXCEPTION(DbError, db.scalar(sql, {u"x"_s}));
    try {
        for (int i = 0; i < 3; ++i)
            QCOMPARE(db.scalar(sql, {u"x"_s}).toInt(), 0);
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.text()));
    }
}

void TestDbLayer::aMissingValueIsNeverTakenFromTheLastRun()
{
    TestDb t(TestDb::Layout::Current);
    Db &db = t.db();
    const QString sql = u"select count(*) from ckInfo where ckmc = ? or ckmc = ?"_s;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(db.scalar(sql, {u"a"_s, u"b"_s}).toInt(), 0);
    // With the statement kept for two values, one or three values must be refused rather than
    // filled from the run before; two values still work.
    QVERIFY_THROWS_EXCEPTION(DbError, db.scalar(sql, {u"a"_s}));
    QVERIFY_THROWS_EXCEPTION(DbError, db.scalar(sql, {u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(db.scalar(sql, {u"a"_s, u"b"_s}).toInt(), 0);
}

// A query window's statement is planned for its dates every time: a plan kept from
// months would read a year slowly.
void TestDbLayer::aStatementPlannedForItsValuesUsesNoKeptPlan()
{
    TestDb t(TestDb::Layout::Current);
    if (t.engine() != Engine::PostgreSQL)
        QSKIP("SQLite plans a statement when it prepares it");
    Db &db = t.db();
    for (const QString &name : {u"一号库"_s, u"二号库"_s})
        db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {name});
    const QString sql = u"select count(*) from ckInfo where ckmc <> ?"_s;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(db.scalar(sql, {u"一号库"_s}).toInt(), 1);
    // Values alternate: ckmc <> 三号库 counts both rows, ckmc <> 一号库 counts one.
    // pg_prepared_statements lists this session's prepared statements, and these runs must add no
    // plan to the 2 left by query().
    for (int i = 0; i < 8; ++i) {
        QSqlQuery q = db.queryPlannedForValues(sql, {i % 2 ? u"一号库"_s : u"三号库"_s});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), i % 2 ? 1 : 2);
    }
    // Only the runs of query() after the first went through the kept statement.
    QCOMPARE(db.scalar(u"select sum(generic_plans + custom_plans) from pg_prepared_statements "
                       "where statement like '%ckmc <> $1%'"_s)
                 .toInt(),
             2);
}

QTEST_GUILESS_MAIN(TestDbLayer)
#include "dbt_db.moc"
