/*
 * Checks ConnectionString, which turns "key=value;" text into values looked up by key and then
 * into a database configuration. Each data function feeds rows to the test slot of the same name.
 * parse() must succeed on every row and return the expected value, and malformed() must fail and
 * give a reason. dbConfig() checks the engine, host, port, user, password, database and file that
 * come from a parsed string.
 */
#include "ConnectionString.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class ConnectionStringTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        // Keys match in any case: "Data Source" is found as "data source".
        QTest::newRow("plain") << u"Provider=SQLite;Data Source=/tmp/a.db;"_s << u"data source"_s << u"/tmp/a.db"_s;
        QTest::newRow("blanks around") << u" Provider = SQLite ; User ID = shop "_s << u"User ID"_s << u"shop"_s;
        QTest::newRow("double quotes keep ; and blanks")
            << u"Password=\" a;b \";User ID=x"_s << u"password"_s << u" a;b "_s;
        // Inside single quotes a doubled quote stands for one, so 'it''s' reads as it's.
        QTest::newRow("single quotes, doubled quote")
            << u"Password='it''s';Initial Catalog=mtqa_2k"_s << u"Password"_s << u"it's"_s;
        QTest::newRow("other quote inside") << u"Password='say \"hi\"'"_s << u"Password"_s << u"say \"hi\""_s;
        QTest::newRow("= inside a value") << u"Password=a=b;"_s << u"Password"_s << u"a=b"_s;
        // When a key is given twice, in different case, the later value wins.
        QTest::newRow("last one counts") << u"User ID=a;user id=b"_s << u"USER ID"_s << u"b"_s;
        QTest::newRow("empty pieces") << u";;Provider=SQLite;;"_s << u"Provider"_s << u"SQLite"_s;
        // An absent key gives a value equal to an empty QString, and so does any key when the text
        // is empty.
        QTest::newRow("missing key") << u"Provider=SQLite"_s << u"Password"_s << QString();
        QTest::newRow("empty text") << QString() << u"Provider"_s << QString();
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const std::optional<ConnectionString> parsed = ConnectionString::parse(text);
        // Empty text still parses; only the rows of malformed_data may fail.
        QVERIFY(parsed);
        QCOMPARE(parsed->value(key), value);
    }

    void malformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("pair without =") << u"Provider=SQLite;Data Source"_s;
        QTest::newRow("no key") << u"=SQLite"_s;
        QTest::newRow("open quote") << u"Password=\"abc;User ID=x"_s;
        QTest::newRow("text after quote") << u"Password=\"abc\"def;"_s;
    }

    void malformed()
    {
        QFETCH(QString, text);
        QString problem;
        QVERIFY(!ConnectionString::parse(text, &problem));
        // A failure must also fill in the problem text, not just return nothing.
        QVERIFY(!problem.isEmpty());
    }

    void dbConfig()
    {
        QString problem;
        // The quoted password keeps its semicolon, and "db.lan,5433" splits at the comma into host
        // and port.
        const auto pg = ConnectionString::parse(
            u"Provider=postgresql;Data Source=db.lan,5433;User ID=shop;Password=';x';Initial Catalog=mtqa_2k"_s)
                            ->dbConfig(&problem);
        QVERIFY(pg);
        QCOMPARE(pg->engine, Engine::PostgreSQL);
        QCOMPARE(pg->host, u"db.lan"_s);
        QCOMPARE(pg->port, 5433);
        QCOMPARE(pg->user, u"shop"_s);
        QCOMPARE(pg->password, u";x"_s);
        QCOMPARE(pg->database, u"mtqa_2k"_s);
        // Without a port after the host, PostgreSQL gets 5432, and the provider name matches in
        // any case.
        QCOMPARE(ConnectionString::parse(u"Provider=PostgreSQL;Data Source=db.lan"_s)->dbConfig()->port, 5432);

        const auto lite = ConnectionString::parse(u"Provider=SQLite;Data Source=/data/mtqa_2k.db"_s)->dbConfig();
        QVERIFY(lite);
        QCOMPARE(lite->engine, Engine::SQLite);
        QCOMPARE(lite->file, u"/data/mtqa_2k.db"_s);

        // Each fails for its own reason: an unknown provider, no provider, SQLite without a data
        // source, and a port that is not a number.
        for (const QString &text : {u"Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=mtqa_2k"_s,
                                    u"Data Source=/data/mtqa_2k.db"_s, u"Provider=SQLite"_s,
                                    u"Provider=PostgreSQL;Data Source=db.lan,port"_s}) {
            problem.clear();
            QVERIFY2(!ConnectionString::parse(text)->dbConfig(&problem), qPrintable(text));
            QVERIFY(!problem.isEmpty());
        }
    }
};

QTEST_APPLESS_MAIN(ConnectionStringTest)
#include "tst_connectionstring.moc"
