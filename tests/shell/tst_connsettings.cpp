/*
 * Tests ConnSettings and IniFile. The cases cover how conn.ini keys become a database
 * configuration or a refusal message, and how a user's file is merged over a delivered one. They
 * also cover which cipher key is reported missing, which encodings the reader accepts, and how a
 * single key is written back. Each case writes its exact bytes into a temporary folder with
 * writeFile and, where needed, reads them back with readFile.
 */
#include "ConnSettings.h"
#include "GbText.h"
#include "IniFile.h"
#include "TestFiles.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Which database conn.ini names, where each key comes from, and how the file is written.
class TestConnSettings : public QObject
{
    Q_OBJECT
private slots:
    void dbConfig_data();
    void dbConfig();
    void userFileFirstThenDeliveredFile();
    void controlCharacterInTheFileIsRefused();
    void missingCipherKey_data();
    void missingCipherKey();
    void readsEveryEncoding_data();
    void readsEveryEncoding();
    void writeCreatesAFileForItsOwnerOnly();
    void writeChangesOnlyItsKey_data();
    void writeChangesOnlyItsKey();
};

void TestConnSettings::dbConfig_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("hostOrFile");
    QTest::addColumn<int>("port");
    // SQLite ignores the address. Its file is the data folder plus the database name plus ".db",
    // so "shop.2024" keeps its dot and still gets the suffix.
    QTest::newRow("sqlite") << u"SQLite"_s << u"ignored"_s << u"mtqa_2k"_s << true << u"/p/data/mtqa_2k.db"_s << 0;
    QTest::newRow("provider in any case") << u"sqlite"_s << QString() << u"a"_s << true << u"/p/data/a.db"_s << 0;
    QTest::newRow("dots inside a name") << u"SQLite"_s << QString() << u"shop.2024"_s << true
                                        << u"/p/data/shop.2024.db"_s << 0;
    // A server address is a host, optionally followed by a comma and a port. Without a port it is
    // 5432, and any part after a backslash is dropped from the host.
    QTest::newRow("host") << u"PostgreSQL"_s << u"db.local"_s << u"mtqa_2k"_s << true << u"db.local"_s << 5432;
    QTest::newRow("host and port") << u"PostgreSQL"_s << u"10.0.0.5,5433"_s << u"m"_s << true << u"10.0.0.5"_s << 5433;
    QTest::newRow("instance ignored") << u"postgresql"_s << u"srv\\SQL2008,6000"_s << u"m"_s << true << u"srv"_s << 6000;
    QTest::newRow("bad port") << u"PostgreSQL"_s << u"srv,abc"_s << u"m"_s << false << u"address"_s << 0;
    QTest::newRow("no provider") << QString() << u"srv"_s << u"m"_s << false << u"provider"_s << 0;
    QTest::newRow("no database") << u"SQLite"_s << QString() << QString() << false << u"database"_s << 0;
    // A SQLite name is a file name in the data folder, never a way out of it.
    QTest::newRow("parent folders") << u"SQLite"_s << QString() << u"../../x"_s << false << u"../../x"_s << 0;
    QTest::newRow("absolute path") << u"SQLite"_s << QString() << u"/tmp/x"_s << false << u"/tmp/x"_s << 0;
    QTest::newRow("backslash") << u"SQLite"_s << QString() << u"a\\b"_s << false << u"a\\b"_s << 0;
    QTest::newRow("parent alone") << u"SQLite"_s << QString() << u".."_s << false << u".."_s << 0;
    // A NUL ends the file name early, at another file.
    QTest::newRow("NUL inside") << u"SQLite"_s << QString() << u"x\0y"_s << false << u"x\\x00y"_s << 0;
    QTest::newRow("tab inside") << u"SQLite"_s << QString() << u"a\tb"_s << false << u"a\\x09b"_s << 0;
    QTest::newRow("DEL inside") << u"SQLite"_s << QString() << u"a\u007Fb"_s << false << u"a\\x7Fb"_s << 0;
    QTest::newRow("C1 control inside") << u"SQLite"_s << QString() << u"a\u0085b"_s << false << u"a\\x85b"_s << 0;
}

// For a refused setting, hostOrFile holds what the message must name.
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
    QString problem;
    const std::optional<DbConfig> config = s.dbConfig(u"/p/data/"_s, &problem);
    QCOMPARE(config.has_value(), valid);
    if (!config) {
        // Besides naming the key or value, every refusal message must begin with conn.ini.
        QVERIFY2(problem.startsWith(u"conn.ini"_s) && problem.contains(hostOrFile), qPrintable(problem));
        return;
    }
    QVERIFY(problem.isEmpty());
    // A SQLite configuration is checked only for its file. Host, port, database and credentials
    // are checked for server engines.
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

void TestConnSettings::controlCharacterInTheFileIsRefused()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"conn.ini"_s);
    const char text[] = "[Setting]\nprovider=SQLite\ndatabase=x\0y\n";
    // sizeof text - 1 keeps the embedded NUL and drops only the terminator. Built from the pointer
    // alone, the array would stop at the NUL.
    writeFile(ini, QByteArray(text, sizeof text - 1));
    const ConnSettings s = ConnSettings::read(ini, dir.filePath(u"delivered.ini"_s));
    // Reading keeps the NUL in the value. The refusal comes only when dbConfig builds the
    // configuration.
    QCOMPARE(s.database, u"x\0y"_s);
    QString problem;
    QVERIFY(!s.dbConfig(dir.filePath(u"data/"_s), &problem));
    QCOMPARE(problem, u"conn.ini中[Setting]的database[x\\x00y]不是有效的数据库名:名称中不能含有控制字符!"_s);
}

void TestConnSettings::userFileFirstThenDeliveredFile()
{
    QTemporaryDir dir;
    const QString user = dir.filePath(u"user.ini"_s);
    const QString delivered = dir.filePath(u"delivered.ini"_s);
    writeFile(delivered, "[Setting]\nprovider=SQLite\ndatabase=mtqa_2k\n\n"
                         "[Options]\nLoginKey=qe\nDefaultKey=vastor\nDefaultPassword=647\nWebAddress=www.example.cn\n");

    // The user file does not exist yet, so every key comes from the delivered file and the result
    // is still Ok.
    ConnSettings::ReadResult result = ConnSettings::ReadResult::Ok;
    ConnSettings s = ConnSettings::read(user, delivered, &result);
    QCOMPARE(result, ConnSettings::ReadResult::Ok);
    QCOMPARE(s.provider, u"SQLite"_s);
    QCOMPARE(s.loginKey, u"qe"_s);

    // A user's file without [Options], as an older one is.
    writeFile(user, "[Setting]\nprovider=PostgreSQL\naddress=srv,5433\nuser=shop\npass=secret\ndatabase=shop\n"
                    "[Options]\nWebAddress=\n");
    s = ConnSettings::read(user, delivered, &result);
    QCOMPARE(result, ConnSettings::ReadResult::Ok);
    QCOMPARE(s.provider, u"PostgreSQL"_s);
    QCOMPARE(s.database, u"shop"_s);
    QCOMPARE(s.pass, u"secret"_s);
    // Keys the user file lacks are taken from the delivered file. A key that is present but empty
    // keeps its empty value.
    QCOMPARE(s.loginKey, u"qe"_s);
    QCOMPARE(s.defaultKey, u"vastor"_s);
    QCOMPARE(s.defaultPassword, u"647"_s);
    QCOMPARE(s.webAddress, QString());   // emptied by the user, not missing
    // missingKeys lists only the keys absent from both files.
    QCOMPARE(s.missingKeys, QStringList{u"Telephones"_s});
    QVERIFY(s.missingCipherKey().isEmpty());

    QVERIFY(QFile::remove(delivered));
    // Without the delivered file nothing supplies LoginKey, so that is the key reported.
    s = ConnSettings::read(user, delivered, &result);
    QCOMPARE(result, ConnSettings::ReadResult::Ok);
    QCOMPARE(s.missingCipherKey(), u"LoginKey"_s);

    QVERIFY(QFile::remove(user));
    s = ConnSettings::read(user, delivered, &result);
    // The result is Missing only when neither file exists. The settings are then empty, and
    // dbConfig refuses them for the missing provider.
    QCOMPARE(result, ConnSettings::ReadResult::Missing);
    QString problem;
    QVERIFY(!s.dbConfig(u"/p/data/"_s, &problem));
    QCOMPARE(problem, u"conn.ini中缺少[Setting]中的provider设置!"_s);
}

void TestConnSettings::missingCipherKey_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QString>("missing");
    QTest::newRow("both keys") << QByteArray("LoginKey=qe\nDefaultKey=vastor\n") << QString();
    QTest::newRow("no default key, login key set") << QByteArray("LoginKey=qe\n") << QString();
    // A missing LoginKey is reported first. An empty LoginKey needs DefaultKey instead, and a set
    // LoginKey needs nothing more.
    QTest::newRow("no login key") << QByteArray("DefaultKey=vastor\n") << u"LoginKey"_s;
    QTest::newRow("empty login key, no default key") << QByteArray("LoginKey=\n") << u"DefaultKey"_s;
    QTest::newRow("empty login key, default key set") << QByteArray("LoginKey=\nDefaultKey=vastor\n") << QString();
}

void TestConnSettings::missingCipherKey()
{
    QFETCH(QByteArray, options);
    QFETCH(QString, missing);
    QTemporaryDir dir;
    writeFile(dir.filePath(u"conn.ini"_s), "[Options]\n" + options);
    // none.ini does not exist, so only the [Options] written here count.
    const ConnSettings s = ConnSettings::read(dir.filePath(u"conn.ini"_s), dir.filePath(u"none.ini"_s));
    QCOMPARE(s.missingCipherKey(), missing);
}

void TestConnSettings::readsEveryEncoding_data()
{
    // The same CRLF text in each encoding. GB18030 comes with no byte-order mark, and the reader
    // must still get the Chinese name right.
    const QString text = u"[Setting]\r\nprovider=SQLite\r\ndatabase=进销存\r\n"_s;
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with byte-order mark") << "\xEF\xBB\xBF" + text.toUtf8();
    QTest::newRow("GB18030") << GbText::encode(text);
    QTest::newRow("UTF-16LE with byte-order mark")
        << "\xFF\xFE" + QStringEncoder(QStringEncoder::Utf16LE).encode(text).operator QByteArray();
    QTest::newRow("UTF-16BE with byte-order mark")
        << "\xFE\xFF" + QStringEncoder(QStringEncoder::Utf16BE).encode(text).operator QByteArray();
}

void TestConnSettings::readsEveryEncoding()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    writeFile(dir.filePath(u"conn.ini"_s), bytes);
    const IniFile ini(dir.filePath(u"conn.ini"_s));
    QCOMPARE(ini.value(u"Setting"_s, u"provider"_s), u"SQLite"_s);
    QCOMPARE(ini.value(u"Setting"_s, u"database"_s), u"进销存"_s);
}

void TestConnSettings::writeCreatesAFileForItsOwnerOnly()
{
    QTemporaryDir dir;
    // The pldr folder does not exist yet, so the write also creates it. An empty returned string
    // means success.
    const QString path = dir.filePath(u"pldr/conn.ini"_s);
    QCOMPARE(IniFile::write(path, u"Setting"_s, u"pass"_s, u"密码"_s), QString());
    // A newly created file gets no group or other permission bits, since it can hold the pass key.
    // Sections and keys are then looked up without regard to case.
    QCOMPARE(QFileInfo(path).permissions() & othersAndGroup, QFileDevice::Permissions());
    QCOMPARE(IniFile(path).value(u"setting"_s, u"PASS"_s), u"密码"_s);

    // An existing file keeps the permissions its owner gave it.
    QVERIFY(QFile::setPermissions(path, QFileInfo(path).permissions() | QFileDevice::ReadGroup));
    QCOMPARE(IniFile::write(path, u"Setting"_s, u"user"_s, u"shop"_s), QString());
    QVERIFY(QFileInfo(path).permissions() & QFileDevice::ReadGroup);
}

void TestConnSettings::writeChangesOnlyItsKey_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("after");
    // The file holds a comment line, CRLF endings, a blank line between sections, and a key
    // written in upper case with spaces around "=".
    const QString file = u"; 连接设置\r\n[Setting]\r\nADDRESS = old\r\nuser=sa\r\n\r\n[Options]\r\nLoginKey=qe\r\n"_s;
    // A found key is rewritten in place as key=value, with the caller's spelling and no spaces.
    // Every other line stays as it was.
    QTest::newRow("key replaced, in any case") << file << u"setting"_s << u"address"_s
        << u"; 连接设置\r\n[Setting]\r\naddress=新\r\nuser=sa\r\n\r\n[Options]\r\nLoginKey=qe\r\n"_s;
    // A new key goes after the last key of its section, before the blank line.
    QTest::newRow("key added to its section") << file << u"Setting"_s << u"pass"_s
        << u"; 连接设置\r\n[Setting]\r\nADDRESS = old\r\nuser=sa\r\npass=新\r\n\r\n[Options]\r\nLoginKey=qe\r\n"_s;
    // A missing section is appended after a blank line and keeps the file's LF endings.
    QTest::newRow("section added") << u"; 连接设置\n[Setting]\ndatabase=mtqa_2k\n"_s << u"Options"_s << u"Telephones"_s
        << u"; 连接设置\n[Setting]\ndatabase=mtqa_2k\n\n[Options]\nTelephones=新\n"_s;
}

void TestConnSettings::writeChangesOnlyItsKey()
{
    QFETCH(QString, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, after);
    // The file's own encoding is kept: GB18030 as an older editor saved it, and UTF-16.
    for (const bool utf16 : {false, true}) {
        // For UTF-16 the text gets a little-endian byte-order mark; otherwise it is encoded as
        // GB18030.
        auto encode = [utf16](const QString &text) {
            return utf16 ? "\xFF\xFE" + QStringEncoder(QStringEncoder::Utf16LE).encode(text).operator QByteArray()
                         : GbText::encode(text);
        };
        QTemporaryDir dir;
        const QString path = dir.filePath(u"conn.ini"_s);
        writeFile(path, encode(before));
        QCOMPARE(IniFile::write(path, section, key, u"新"_s), QString());
        // The whole file is compared, so any change beyond the one key fails the row.
        QVERIFY2(readFile(path) == encode(after), utf16 ? "UTF-16LE" : "GB18030");
    }
}

QTEST_GUILESS_MAIN(TestConnSettings)
#include "tst_connsettings.moc"
