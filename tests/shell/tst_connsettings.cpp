#include "ConnSettings.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Which database conn.ini names.
class TestConnSettings : public QObject
{
    Q_OBJECT
private slots:
    void dbConfig_data();
    void dbConfig();
};

void TestConnSettings::dbConfig_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("hostOrFile");
    QTest::addColumn<int>("port");
    QTest::newRow("sqlite") << u"SQLite"_s << u"ignored"_s << u"mtqa_2k"_s << true << u"/p/data/mtqa_2k.db"_s << 0;
    QTest::newRow("provider in any case") << u"sqlite"_s << QString() << u"a"_s << true << u"/p/data/a.db"_s << 0;
    QTest::newRow("host") << u"PostgreSQL"_s << u"db.local"_s << u"mtqa_2k"_s << true << u"db.local"_s << 5432;
    QTest::newRow("host and port") << u"PostgreSQL"_s << u"10.0.0.5,5433"_s << u"m"_s << true << u"10.0.0.5"_s << 5433;
    QTest::newRow("instance ignored") << u"postgresql"_s << u"srv\\SQL2008,6000"_s << u"m"_s << true << u"srv"_s << 6000;
    QTest::newRow("bad port") << u"PostgreSQL"_s << u"srv,abc"_s << u"m"_s << false << QString() << 0;
    QTest::newRow("no provider") << QString() << u"srv"_s << u"m"_s << false << QString() << 0;
    QTest::newRow("no database") << u"SQLite"_s << QString() << QString() << false << QString() << 0;
}

void TestConnSettings::dbConfig()
{
    QFETCH(QString, provider);
    QFETCH(QString, address);
    QFETCH(QString, database);
    QFETCH(bool, valid);
    QFETCH(QString, hostOrFile);
    QFETCH(int, port);
    ConnSettings s;
    s.provider = provider;
    s.address = address;
    s.database = database;
    s.user = u"u"_s;
    s.pass = u"p"_s;
    const std::optional<DbConfig> config = s.dbConfig(u"/p/data/"_s);
    QCOMPARE(config.has_value(), valid);
    if (!config)
        return;
    if (config->engine == Engine::SQLite) {
        QCOMPARE(config->file, hostOrFile);
        return;
    }
    QCOMPARE(config->host, hostOrFile);
    QCOMPARE(config->port, port);
    QCOMPARE(config->database, database);
    QCOMPARE(config->user, u"u"_s);
    QCOMPARE(config->password, u"p"_s);
}

QTEST_GUILESS_MAIN(TestConnSettings)
#include "tst_connsettings.moc"
