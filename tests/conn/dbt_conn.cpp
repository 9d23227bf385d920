#include "AppPaths.h"
#include "Db.h"
#include "MainUnt.h"
#include "RecordingMessages.h"
#include "TestDb.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Records how the test button looked while its message was shown.
struct WatchingMessages : RecordingMessages
{
    QPushButton *button = nullptr;
    QString captionMeanwhile;
    bool enabledMeanwhile = true;

    bool show(Icon icon, const QString &caption, const QString &text, bool yesNo) override
    {
        captionMeanwhile = button->text();
        enabledMeanwhile = button->isEnabled();
        return RecordingMessages::show(icon, caption, text, yesNo);
    }
};

// The dialog over a conn.ini that names another catalogue and another login than the
// ones typed on the screen, so that only the screen and the fixed catalogue can work.
struct Fixture
{
    QTemporaryDir dir;
    AppPaths paths = AppPaths::forFolders(dir.filePath(u"program"_s), dir.filePath(u"config"_s),
                                          dir.filePath(u"user"_s));
    WatchingMessages messages;
    std::unique_ptr<TForm1> form;

    Fixture()
    {
        writeText(paths.userConnIni(),
                  u"[Setting]\nprovider=SQLite\naddress=nowhere\nuser=nobody\npass=none\ndatabase=other\n"_s);
        form = std::make_unique<TForm1>(messages, paths);
        form->show();
        messages.button = button();
    }
    template<class T>
    T *w(const QString &name) const { return form->findChild<T *>(name); }
    QPushButton *button() const { return w<QPushButton>(u"btnTest"_s); }

    void typeServer(const DbConfig &server, const QString &user, const QString &pass)
    {
        w<QComboBox>(u"cmbProvider"_s)->setCurrentText(u"PostgreSQL"_s);
        w<QLineEdit>(u"edtIP"_s)->setText(server.host);
        if (!w<QCheckBox>(u"chkmini"_s)->isChecked())
            w<QCheckBox>(u"chkmini"_s)->click();
        w<QSpinBox>(u"sePort"_s)->setValue(server.port);
        w<QLineEdit>(u"edtUser"_s)->setText(user);
        w<QLineEdit>(u"edtPassword"_s)->setText(pass);
    }

    // Runs the test; returns the error text after the fixed start, or an empty text on success.
    QString test()
    {
        const QByteArray iniBefore = readFile(paths.userConnIni());
        messages.clear();
        button()->click();
        [&] {
            QCOMPARE(messages.entries.size(), 1);
            QCOMPARE(messages.captionMeanwhile, u"测试中..."_s);
            QVERIFY(!messages.enabledMeanwhile);
            QCOMPARE(button()->text(), u"测试连接"_s);
            QVERIFY(button()->isEnabled());
            QCOMPARE(readFile(paths.userConnIni()), iniBefore);   // the test writes nothing
        }();
        const RecordingMessages::Entry &e = messages.entries.constFirst();
        if (e.icon == Messages::Icon::Information) {
            [&] {
                QCOMPARE(e.caption, u"提示"_s);
                QCOMPARE(e.text, u"测试连接成功！"_s);
            }();
            return {};
        }
        const QString start = u"测试连接失败！\r\r错误信息："_s;
        [&] {
            QCOMPARE(e.icon, Messages::Icon::Critical);
            QCOMPARE(e.caption, u"错误"_s);
            QVERIFY2(e.text.startsWith(start) && e.text.size() > start.size(), qPrintable(e.text));
        }();
        return e.text.mid(start.size());
    }
};

// A login that the test server asks a password of (scripts/test.sh lets it in with one
// only); the password holds what would change a connection string.
const QString login = u"pldr_conn"_s;
const QString password = u"pa;ss'w\\d"_s;

} // namespace

// The connection test of conn, on the embedded database and on the test server.
class TestConnTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void sqlite_data();
    void sqlite();
    void postgres();
};

void TestConnTest::sqlite_data()
{
    QTest::addColumn<QByteArray>("file");   // mtqa_2k.db in the data folder; none when null
    QTest::addColumn<bool>("works");
    QTest::newRow("the catalogue, whatever conn.ini names") << QByteArray("db") << true;
    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("not a database") << QByteArray("这不是数据库, this is no database file at all.") << false;
}

// The file is opened read-only: it is never created and stays as it was.
void TestConnTest::sqlite()
{
    if (TestDb::postgresRun())
        QSKIP("the embedded database only");
    QFETCH(QByteArray, file);
    QFETCH(bool, works);
    Fixture f;
    const QString path = f.paths.DataPath + u"mtqa_2k.db"_s;
    if (file == "db") {
        QDir().mkpath(f.paths.DataPath);
        DbConfig config;
        config.file = path;
        Db::open(config)->exec(u"create table t (a int)"_s);
        file = readFile(path);
    } else if (!file.isNull()) {
        writeFile(path, file);
    }
    const QString failure = f.test();
    QCOMPARE(failure.isEmpty(), works);
    if (file.isNull()) {
        QVERIFY2(failure.contains(QDir::toNativeSeparators(path)), qPrintable(failure));
        QVERIFY(!QFileInfo::exists(f.paths.DataPath));
    } else {
        QCOMPARE(readFile(path), file);
        QCOMPARE(QDir(f.paths.DataPath).entryList(QDir::Files), QStringList{u"mtqa_2k.db"_s});
    }
}

void TestConnTest::postgres()
{
    if (!TestDb::postgresRun())
        QSKIP("the server only");
    const DbConfig server = TestDb::postgresServer();
    {
        const std::unique_ptr<Db> admin = Db::open(server);
        // Neither statement takes parameters; both texts are fixed here.
        const QString literal = u"'"_s + QString(password).replace(u"'"_s, u"''"_s) + u"'"_s;
        const bool roleExists = admin->scalar(u"select count(*) from pg_roles where rolname = ?"_s, {login}).toInt() > 0;
        admin->exec((roleExists ? u"ALTER ROLE "_s : u"CREATE ROLE "_s) + login + u" LOGIN PASSWORD "_s + literal);
        if (admin->scalar(u"select count(*) from pg_database where datname = ?"_s, {u"mtqa_2k"_s}).toInt() == 0)
            admin->exec(u"CREATE DATABASE mtqa_2k"_s);
    }
    Fixture f;
    f.typeServer(server, login, password);
    QCOMPARE(f.test(), QString());

    f.typeServer(server, login, u"wrong"_s);
    const QString failure = f.test();
    if (failure.isEmpty())
        QSKIP("the test server lets this login in without a password");
    QVERIFY2(failure.contains(u"password authentication failed"_s), qPrintable(failure));

    // A server that is not there fails within the connect timeout.
    DbConfig nowhere = server;
    nowhere.port = 1;
    f.typeServer(nowhere, login, password);
    QVERIFY(!f.test().isEmpty());
}

QTEST_MAIN(TestConnTest)
#include "dbt_conn.moc"
