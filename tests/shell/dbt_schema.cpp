/*
 * Checks the schema the program builds and how it upgrades an older database, against SQLite and
 * PostgreSQL alike. Each test gets a TestDb in one of three layouts (new, Older or Empty) and acts
 * on it through Db. SchemaCreator builds tables, rows, the manager user and indexes;
 * SchemaUpgrade::run changes an older database and returns the "table.column" names it added or
 * widened. An empty return from run is the sign of a finished schema, so several tests end by
 * running it a second time.
 */
#include "Db.h"
#include "RightsTree.h"
#include "RowChanges.h"
#include "SchemaCreator.h"
#include "SchemaUpgrade.h"
#include "TestDb.h"
#include "UserPasswords.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

// A new database's tables and rows, and the upgrade of an older one.
class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void newDatabaseHasTablesRowsAndManager();
    void emptyManagerPasswordIsRefused();
    void upgradeAddsTheSevenColumnsOnce();
    void upgradeMakesRoomForAHash();
    void upgradeAddsTheIndexesOnce();
    void upgradeStopsAtAMissingTable();
    void newSQLiteFileHoldsEverythingItself();
    void mergesKnowTheDecimalsOfEveryColumn();
};

void TestSchema::newDatabaseHasTablesRowsAndManager()
{
    TestDb t;
    Db &db = t.db();
    // A fresh database has 26 tables, and each of these three tables holds exactly one row.
    QCOMPARE(db.tableCount(), 26);
    for (const QString &single : {u"JfSetInfo"_s, u"tcbl"_s, u"PrintSet"_s})
        QCOMPARE(db.scalar(u"select count(*) from "_s + single).toInt(), 1);
    // A new database already has everything, so the upgrade finds nothing to do.
    QVERIFY(SchemaUpgrade::run(db).isEmpty());

    QSqlQuery user = db.query(u"select AutoID, upass, utruename from userInfo where uname = ?"_s, {u"经理"_s});
    QVERIFY(user.next());
    const int id = user.value(0).toInt();
    // The stored upass must verify against the manager password that TestDb created the database
    // with.
    QCOMPARE(UserPasswords(QString(), QString()).check(user.value(1).toString(), TestDb::managerPassword()),
             UserPasswords::Verdict::Match);
    QCOMPARE(user.value(2).toString(), u"经理"_s);
    // The name matches exactly one user.
    QVERIFY(!user.next());

    QSqlQuery rights = db.query(u"select rolename, flag from role where userid = ? order by AutoID"_s, {id});
    QStringList names;
    while (rights.next()) {
        names << rights.value(0).toString();
        QCOMPARE(rights.value(1).toInt(), 1);
    }
    // Each of the 50 rights is granted (flag 1), and they are stored in the order allRightNames
    // gives.
    QCOMPARE(names.size(), 50);
    QCOMPARE(names, allRightNames());
}

void TestSchema::emptyManagerPasswordIsRefused()
{
    TestDb t(TestDb::Layout::Empty);
    QVERIFY_THROWS_EXCEPTION(DbError, SchemaCreator::create(t.db(), QString()));
    // A refused creation leaves no table behind.
    QCOMPARE(t.db().tableCount(), 0);
}

void TestSchema::upgradeAddsTheSevenColumnsOnce()
{
    TestDb t(TestDb::Layout::Older);
    Db &db = t.db();
    // One row in each upgraded table, so the tests below can see what value the new columns give
    // to rows that already exist.
    db.exec(u"insert into rkd_m (rkbh) values (?)"_s, {u"R2024030500001"_s});
    db.exec(u"insert into cpInfo (pm) values (?)"_s, {u"型材"_s});
    db.exec(u"insert into xsd_m (xsbh) values (?)"_s, {u"X2024030500001"_s});
    const int line = db.insert(u"insert into xsd_c (xssl) values (?)"_s, {2});
    db.exec(u"insert into KeHuInfo (dwmc) values (?)"_s, {u"客户甲"_s});
    // A transfer executed before keeps what it would move now; a pending one is valued when shown.
    const int profile = db.insert(u"insert into cpInfo (xl, mz) values (1, 1.5)"_s);
    db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, zzl, je, dgzl) values (?, 7, 6000, 10, 90, 1800, 9)"_s, {profile});
    QList<int> transferLines;
    for (const QString &state : {u"已执行"_s, u"未执行"_s}) {
        const int transfer = db.insert(u"insert into dbd_m (dbdh, dcckId, drckId, zxzt) values ('D', 7, 8, ?)"_s, {state});
        transferLines << db.insert(u"insert into dbd_c (dbdId, cpId, lx, sl, xccd) values (?, ?, 1, 3, 6000)"_s,
                                   {transfer, profile});
    }

    // run lists its changes in the order it makes them; a missing column or a different order
    // fails this comparison.
    const QStringList added = SchemaUpgrade::run(db);
    QStringList expected{u"KeHuInfo.AccountDate"_s, u"rkd_m.yf"_s, u"cpInfo.lsdj"_s, u"xsd_c.bzshl"_s,
                         u"xsd_m.zzl"_s, u"rkd_m.zzl"_s, u"KeHuInfo.zjm"_s, u"dbd_c.dbje"_s};
    // SQLite enforces no declared width, so only PostgreSQL has a upass to widen.
    if (t.engine() == Engine::PostgreSQL)
        expected << u"userInfo.upass"_s;
    QCOMPARE(added, expected);
    QSqlQuery r = db.query(u"select yf, zzl from rkd_m"_s);
    QVERIFY(r.next());
    QCOMPARE(r.value(0).toDouble(), 0.0);
    QCOMPARE(r.value(1).toDouble(), 0.0);
    // yf reads 0 and is not null on an old row, while AccountDate and zjm below stay null.
    QVERIFY(!r.value(0).isNull());
    QCOMPARE(db.scalar(u"select lsdj from cpInfo"_s).toDouble(), 0.0);
    QCOMPARE(db.scalar(u"select zzl from xsd_m"_s).toDouble(), 0.0);
    QCOMPARE(db.scalar(u"select bzshl from xsd_c where AutoID = ?"_s, {line}).toDouble(), 0.0);
    QSqlQuery c = db.query(u"select AccountDate, zjm from KeHuInfo"_s);
    QVERIFY(c.next());
    QVERIFY(c.value(0).isNull());
    QVERIFY(c.value(1).isNull());
    QCOMPARE(c.value(1).toString(), QString());
    // The added columns behave like those of a new database.
    QCOMPARE(db.scalar(u"select count(*) from KeHuInfo where zjm is null and dwmc = ?"_s, {u"客户甲"_s}).toInt(), 1);
    // The expected 540 equals the stock row's je 1800 divided by its sl 10, times the 3 pieces on
    // the line.
    QCOMPARE(db.scalar(u"select dbje from dbd_c where AutoID = ?"_s, {transferLines.at(0)}).toDouble(), 540.0);
    QVERIFY(db.scalar(u"select dbje from dbd_c where AutoID = ?"_s, {transferLines.at(1)}).isNull());

    // A second run changes nothing.
    QVERIFY(SchemaUpgrade::run(db).isEmpty());
}

void TestSchema::upgradeMakesRoomForAHash()
{
    TestDb t(TestDb::Layout::Older);
    Db &db = t.db();
    const QString old = db.scalar(u"select upass from userInfo where uname = ?"_s, {u"经理"_s}).toString();
    const QString hash = UserPasswords::store(TestDb::managerPassword());
    const QString store = u"update userInfo set upass = ? where uname = ?"_s;
    // Before the upgrade, only PostgreSQL rejects the longer hash value.
    if (t.engine() == Engine::PostgreSQL)
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec(store, {hash, u"经理"_s}));
    SchemaUpgrade::run(db);
    // Widening the column keeps the old stored value as it was.
    QCOMPARE(db.scalar(u"select upass from userInfo where uname = ?"_s, {u"经理"_s}).toString(), old);
    // The update affects exactly one row.
    QCOMPARE(db.exec(store, {hash, u"经理"_s}), 1);
    QCOMPARE(db.scalar(u"select upass from userInfo where uname = ?"_s, {u"经理"_s}).toString(), hash);
    QVERIFY(SchemaUpgrade::run(db).isEmpty());
}

void TestSchema::upgradeAddsTheIndexesOnce()
{
    TestDb t(TestDb::Layout::Older);
    Db &db = t.db();
    QVERIFY(!db.hasIndex(u"ix_rkd_m_date"_s));
    // A dated row gives the statistics gathering something to count.
    db.exec(u"insert into rkd_m (rkbh, rksj) values (?, ?)"_s, {u"R2024030500001"_s, QDateTime(QDate(2024, 3, 5), QTime(9, 0))});
    SchemaUpgrade::run(db);
    const QStringList statements = SchemaCreator::indexStatements(db);
    QVERIFY(statements.size() > 20);
    for (const QString &statement : statements) {
        // Takes the third space-separated word as the index name, so each statement must have the
        // form "create index <name> ...".
        const QString name = statement.section(u' ', 2, 2);
        QVERIFY2(db.hasIndex(name), qPrintable(name));
    }
    // The upgrade gathered the statistics the new indexes are chosen by.
    const QString stats = t.engine() == Engine::SQLite
                              ? u"select count(*) from sqlite_stat1 where tbl = 'rkd_m'"_s
                              : u"select count(*) from pg_stat_user_tables where relname = 'rkd_m' "
                                "and schemaname = current_schema() and last_analyze is not null"_s;
    // A nonzero count means the upgrade analysed rkd_m.
    QCOMPARE(db.scalar(stats).toInt() > 0, true);
    QVERIFY(SchemaUpgrade::run(db).isEmpty());
}

void TestSchema::upgradeStopsAtAMissingTable()
{
    TestDb t(TestDb::Layout::Older);
    Db &db = t.db();
    // With xsd_c dropped, the upgrade fails at its fourth change, xsd_c.bzshl.
    db.exec(u"drop table xsd_c"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, SchemaUpgrade::run(db));
    // The three columns added before that failure stay in place; none of the later ones is added.
    QVERIFY(db.hasColumn(u"KeHuInfo"_s, u"AccountDate"_s));
    QVERIFY(db.hasColumn(u"rkd_m"_s, u"yf"_s));
    QVERIFY(db.hasColumn(u"cpInfo"_s, u"lsdj"_s));
    QVERIFY(!db.hasColumn(u"xsd_m"_s, u"zzl"_s));
    QVERIFY(!db.hasColumn(u"rkd_m"_s, u"zzl"_s));
    QVERIFY(!db.hasColumn(u"KeHuInfo"_s, u"zjm"_s));
}

// Several workstations work on a SQLite file through its write-ahead log; a new file
// is built apart and moved into place, which moves the file alone.
void TestSchema::newSQLiteFileHoldsEverythingItself()
{
    if (TestDb::postgresRun())
        QSKIP("a PostgreSQL database is no file");
    QTemporaryDir dir;
    DbConfig config;
    config.engine = Engine::SQLite;
    config.file = dir.filePath(u"data/mtqa_2k.db"_s);
    // createFile reports that it created the file.
    QCOMPARE(SchemaCreator::createFile(config, TestDb::managerPassword()), SchemaCreator::FileResult::Created);
    // Only the database file is in the folder, with no -wal or -shm file beside it.
    QCOMPARE(QDir(dir.filePath(u"data"_s)).entryList(QDir::Files), QStringList{u"mtqa_2k.db"_s});
    QVERIFY(QFile::copy(config.file, dir.filePath(u"copy.db"_s)));
    DbConfig copy = config;
    copy.file = dir.filePath(u"copy.db"_s);
    copy.readOnly = true;
    // A copy of that one file opens read-only with all 26 tables.
    QCOMPARE(Db::open(copy)->tableCount(), 26);

    const std::unique_ptr<Db> db = Db::open(config);
    // Opening the file normally puts it in write-ahead-log mode.
    QCOMPARE(db->scalar(u"PRAGMA journal_mode"_s).toString(), u"wal"_s);
}

// A save that merges compares numbers at the decimals their column keeps: the
// schema's fixed-point columns, and no other.
void TestSchema::mergesKnowTheDecimalsOfEveryColumn()
{
    TestDb t;
    const QString sql = t.engine() == Engine::PostgreSQL
        ? u"select table_name, column_name, case when data_type = 'numeric' then numeric_scale end "
          "from information_schema.columns where table_schema = current_schema()"_s
        : u"select m.name, p.name, p.type from sqlite_master m join pragma_table_info(m.name) p "
          "where m.type = 'table'"_s;
    QSqlQuery q = t.db().query(sql);
    // Reads the scale from a SQLite declared type: "numeric(18,2)" captures 2. Every other type
    // gives no match and so no decimals.
    const QRegularExpression scale(u"^numeric\\(\\d+,(\\d+)\\)$"_s, QRegularExpression::CaseInsensitiveOption);
    int columns = 0;
    int fixed = 0;
    while (q.next()) {
        const QString table = q.value(0).toString();
        const QString column = q.value(1).toString();
        std::optional<int> decimals;
        if (t.engine() == Engine::PostgreSQL) {
            // PostgreSQL gives a scale only for numeric columns and null for all others.
            if (!q.value(2).isNull())
                decimals = q.value(2).toInt();
        } else if (const QRegularExpressionMatch m = scale.match(q.value(2).toString()); m.hasMatch()) {
            decimals = m.captured(1).toInt();
        }
        // decimalsOf must return no value for a column that is not fixed-point, and the exact
        // scale for one that is.
        QVERIFY2(RowChanges::decimalsOf(table, column) == decimals, qPrintable(table + u'.' + column));
        ++columns;
        fixed += decimals ? 1 : 0;
    }
    QVERIFY(columns > 150);
    // Exactly 20 of the more than 150 columns are fixed-point.
    QCOMPARE(fixed, 20);
}

QTEST_GUILESS_MAIN(TestSchema)
#include "dbt_schema.moc"
