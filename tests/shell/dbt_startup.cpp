#include "AppContext.h"
#include "AppPaths.h"
#include "Db.h"
#include "LoginCheck.h"
#include "LoginFrm.h"
#include "MainFrm.h"
#include "ModalDriver.h"
#include "NewDbPassFrm.h"
#include "Progress.h"
#include "RecordingMessages.h"
#include "SchemaCreator.h"
#include "TestDb.h"
#include "UserPasswords.h"
#include "TestFiles.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

void logIn(TLoginF *login, const QString &name, const QString &password)
{
    login->findChild<QComboBox *>(u"txtName"_s)->setEditText(name);
    login->findChild<QLineEdit *>(u"txtPass"_s)->setText(password);
    login->findChild<QToolButton *>(u"RzToolbarButton1"_s)->click();
}

// A refused login leaves the window, so that the test ends instead of waiting.
void logInOrLeave(TLoginF *login, const QString &name, const QString &password)
{
    logIn(login, name, password);
    if (login->isVisible())
        login->findChild<QToolButton *>(u"RzToolbarButton2"_s)->click();
}

void leave(TLoginF *login)
{
    login->findChild<QToolButton *>(u"RzToolbarButton2"_s)->click();
}

void typePasswords(TNewDbPassF *dialog, const QString &password, const QString &again)
{
    dialog->findChild<QLineEdit *>(u"txtPass"_s)->setText(password);
    dialog->findChild<QLineEdit *>(u"txtPassSure"_s)->setText(again);
    dialog->findChild<QPushButton *>(u"btnOk"_s)->click();
}

// The [Setting] section naming the test's database.
QString settingSection(const TestDb &t)
{
    const DbConfig &c = t.config();
    if (c.engine == Engine::SQLite)
        return u"[Setting]\nprovider=SQLite\ndatabase=pldr_test\n"_s;
    return u"[Setting]\nprovider=PostgreSQL\naddress=%1,%2\nuser=%3\npass=%4\ndatabase=%5\n"_s.arg(c.host)
        .arg(c.port)
        .arg(c.user, c.password, c.database);
}

QString storedPassword(Db &db, const QString &name)
{
    return db.scalar(u"select upass from userInfo where uname = ?"_s, {name}).toString();
}

struct Program
{
    RecordingMessages messages;
    NullProgress progress;
    AppContext app{messages, progress};
    TMainF mainF{app};
};

// The program with its message boxes on the screen.
struct ProgramOnScreen
{
    WidgetMessages messages;
    NullProgress progress;
    AppContext app{messages, progress};
    TMainF mainF{app};
};

// Presses Enter on every message box that comes up, noting its text, until it is deleted.
QTimer *enterOnEveryBox(QStringList *texts)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [texts] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        *texts << box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    timer->start();
    return timer;
}

// A database to create: SQLite a missing file, PostgreSQL a database without tables.
void makeItMissing(TestDb &t)
{
    if (t.config().engine == Engine::SQLite) {
        t.close();
        QFile::remove(t.config().file);
    }
    t.writeConnIni();
}

} // namespace

// The start-up of the program: its folders and conn.ini, the connection, the creation
// of a new database, the login and the show-time upgrade.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void withoutConnIniTheLoginStillShows();
    void newDatabaseIsCreatedThenLoggedInto();
    void userSettingsFirstThenTheDeliveredOnes();
    void secondCopyLeavesTheFirstCopysDatabase();
    void enterCreatesTheNewDatabase();
    void declinedCreationEndsTheProgram_data();
    void declinedCreationEndsTheProgram();
    void missingServerDatabaseShowsTheServersMessage();
    void upgradeFailureIsShownAndTheProgramOpens();
};

void TestStartup::withoutConnIniTheLoginStillShows()
{
    QTemporaryDir folder;
    const AppPaths paths = AppPaths::forFolders(folder.filePath(u"bin"_s), folder.filePath(u"config"_s),
                                                folder.filePath(u"share"_s));
    QDir().mkpath(paths.AppPath);
    Program p;
    bool loginShown = false;
    whenModal<TLoginF>([&](TLoginF *login) {
        loginShown = true;
        // Without a database the login can only report the missing connection.
        logIn(login, u"经理"_s, u"x"_s);
        leave(login);
    });
    QCOMPARE(p.mainF.FormCreate(paths), TMainF::StartUp::Quit);
    QVERIFY(loginShown);
    QVERIFY(!p.app.connected());
    QCOMPARE(p.messages.entries.value(0).text,
             u"链接数据库失败!\n\n找不到conn.ini(%1)"_s.arg(QDir::toNativeSeparators(paths.userConnIni())));
    QCOMPARE(p.messages.entries.value(0).caption, u"提示"_s);
    QCOMPARE(p.messages.entries.value(0).icon, Messages::Icon::Warning);
    // Filling the name list and the login itself each report the missing connection.
    QCOMPARE(p.messages.entries.size(), 3);
    QCOMPARE(p.messages.entries.value(1).icon, Messages::Icon::Critical);
    QCOMPARE(p.messages.entries.value(2).icon, Messages::Icon::Critical);
    QCOMPARE(p.app.paths().ReportPath, folder.path() + u"/share/report/"_s);
    // Nothing is made beside the program, and no configuration is written.
    QCOMPARE(QDir(paths.AppPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!QFileInfo::exists(paths.ConfigPath));
}

void TestStartup::newDatabaseIsCreatedThenLoggedInto()
{
    // SQLite: a file that does not exist yet; PostgreSQL: a database without tables.
    TestDb t(TestDb::Layout::Empty, true);
    if (t.config().engine == Engine::SQLite) {
        t.close();
        QFile::remove(t.config().file);
    }
    t.writeConnIni();

    Program p;
    p.messages.answers = {true};
    whenModal<TNewDbPassF>([](TNewDbPassF *dialog) {
        // An empty password and a mismatch are refused first.
        typePasswords(dialog, QString(), QString());
        typePasswords(dialog, u"新密码"_s, u"别的"_s);
        typePasswords(dialog, u"新密码"_s, u"新密码"_s);
    });
    whenModal<TLoginF>([](TLoginF *login) {
        QCOMPARE(login->findChild<QComboBox *>(u"txtName"_s)->currentText(), u"经理"_s);
        logInOrLeave(login, u"经理"_s, u"新密码"_s);
    });
    QCOMPARE(p.mainF.FormCreate(AppPaths::forProgramFolder(t.folder())), TMainF::StartUp::Run);

    const QString question = t.config().engine == Engine::SQLite
        ? u"数据库文件[%1]不存在,是否创建新数据库?"_s.arg(QDir::toNativeSeparators(t.config().file))
        : u"数据库[%1]中没有数据表,是否创建新数据库?"_s.arg(t.config().database);
    QCOMPARE(p.messages.texts(),
             (QStringList{question, u"经理的密码不能为空,请输入密码!"_s, u"两次输入的密码不一致,请重新输入!"_s}));
    QCOMPARE(p.messages.entries.value(0).icon, Messages::Icon::Question);
    QVERIFY(p.app.connected());
    QCOMPARE(p.app.db().tableCount(), 26);
    QVERIFY(p.app.LoginUserID() > 0);
    QCOMPARE(p.app.LoginUserName(), u"经理"_s);
    QCOMPARE(p.mainF.findChild<QLabel *>(u"RzStatusPaneData"_s)->text(), u"经理"_s);
    QCOMPARE(p.mainF.windowTitle(), u"Velmora型材五金进销存管理软件"_s);
    QVERIFY(p.mainF.isVisible());
    QCOMPARE(p.app.pointsRule().kgPerPoint, std::optional<double>(1.0));
    if (t.config().engine == Engine::SQLite) {
        // The files hold the shop's data: their owner's alone, and nothing left beside
        // the database but its write-ahead log while it is open.
        const QStringList files = QDir(t.folder() + u"/data"_s).entryList(QDir::Files);
        QCOMPARE(files, (QStringList{u"pldr_test.db"_s, u"pldr_test.db-shm"_s, u"pldr_test.db-wal"_s}));
        for (const QString &file : files) {
            QCOMPARE(QFileInfo(t.folder() + u"/data/"_s + file).permissions() & othersAndGroup,
                     QFileDevice::Permissions());
        }
    }
}

void TestStartup::userSettingsFirstThenTheDeliveredOnes()
{
    // An older database: the manager's password in the cipher form.
    TestDb t(TestDb::Layout::Older, true);
    t.close();
    QTemporaryDir program;
    QTemporaryDir config;
    QTemporaryDir share;
    // The delivered file names another database and holds the cipher keys.
    writeText(program.filePath(u"conn.ini"_s), u"[Setting]\nprovider=SQLite\ndatabase=delivered\n\n"
                                                "[Options]\nLoginKey=qe\nDefaultKey=vastor\nDefaultPassword=647\n"_s);
    writeText(program.filePath(u"report/入库单/入库单.html"_s), u"<p>delivered</p>"_s);
    // The user's own file, written before the keys were settings: no [Options].
    writeText(config.filePath(u"conn.ini"_s), settingSection(t));
    const QString userFolder = t.config().engine == Engine::SQLite ? t.folder() : share.path();
    const AppPaths paths = AppPaths::forFolders(program.path(), config.path(), userFolder);

    Program p;
    whenModal<TLoginF>([](TLoginF *login) { logInOrLeave(login, u"经理"_s, TestDb::managerPassword()); });
    QCOMPARE(p.mainF.FormCreate(paths), TMainF::StartUp::Run);
    QCOMPARE(p.messages.texts(), QStringList());
    QVERIFY(p.app.db().hasColumn(u"KeHuInfo"_s, u"zjm"_s));
    QVERIFY(!QFileInfo::exists(paths.DataPath + u"delivered.db"_s));
    QFile copied(paths.ReportPath + u"入库单/入库单.html"_s);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("<p>delivered</p>"));

    // The login stored the password as a hash where the column had room for it; the
    // show-time upgrade made room where it had not, so the next login does.
    const LoginResult again = LoginCheck::check(p.app.db(), p.app.passwords(), u"经理"_s, TestDb::managerPassword());
    QCOMPARE(again.outcome, LoginResult::Outcome::Ok);
    QVERIFY(UserPasswords::isHash(storedPassword(p.app.db(), u"经理"_s)));
}

void TestStartup::secondCopyLeavesTheFirstCopysDatabase()
{
    if (TestDb::postgresRun())
        QSKIP("a database file is SQLite's");
    TestDb t(TestDb::Layout::Empty);
    t.close();
    QFile::remove(t.config().file);
    t.writeConnIni();

    // Two copies were started on the missing file. While this one asks for the
    // password, the other creates the database and goes on working in it.
    Program a;
    a.messages.answers = {true};
    std::unique_ptr<Db> b;
    whenModal<TNewDbPassF>([&](TNewDbPassF *dialog) {
        b = Db::open(t.config());
        SchemaCreator::create(*b, u"B的密码"_s);
        typePasswords(dialog, u"A的密码"_s, u"A的密码"_s);
    });
    whenModal<TLoginF>([](TLoginF *login) { logInOrLeave(login, u"经理"_s, u"B的密码"_s); });
    QCOMPARE(a.mainF.FormCreate(AppPaths::forProgramFolder(t.folder())), TMainF::StartUp::Run);

    QVERIFY(b);
    b->exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"B的仓库"_s});
    QCOMPARE(a.app.db().scalar(u"select count(*) from ckInfo where ckmc = ?"_s, {u"B的仓库"_s}).toInt(), 1);
    QCOMPARE(a.messages.entries.value(1).icon, Messages::Icon::Information);
    QVERIFY2(a.messages.entries.value(1).text.contains(QDir::toNativeSeparators(t.config().file)),
             qPrintable(a.messages.entries.value(1).text));
    QCOMPARE(QDir(t.folder() + u"/data"_s).entryList(QDir::Files),
             (QStringList{u"pldr_test.db"_s, u"pldr_test.db-shm"_s, u"pldr_test.db-wal"_s}));
}

// Creating the database is what a first start is for: Enter on the question says yes.
void TestStartup::enterCreatesTheNewDatabase()
{
    TestDb t(TestDb::Layout::Empty, true);
    makeItMissing(t);
    ProgramOnScreen p;
    QStringList boxes;
    QTimer *enter = enterOnEveryBox(&boxes);
    const QPointer<QTimer> password =
        whenModal<TNewDbPassF>([](TNewDbPassF *dialog) { typePasswords(dialog, u"新密码"_s, u"新密码"_s); });
    const QPointer<QTimer> login =
        whenModal<TLoginF>([](TLoginF *window) { logInOrLeave(window, u"经理"_s, u"新密码"_s); });
    const TMainF::StartUp started = p.mainF.FormCreate(AppPaths::forProgramFolder(t.folder()));
    delete enter;
    delete password.data();
    delete login.data();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().endsWith(u"是否创建新数据库?"_s), qPrintable(boxes.first()));
    QCOMPARE(started, TMainF::StartUp::Run);
    QCOMPARE(p.app.db().tableCount(), 26);
    QCOMPARE(p.app.LoginUserName(), u"经理"_s);
}

void TestStartup::declinedCreationEndsTheProgram_data()
{
    QTest::addColumn<bool>("emptyFile");   // SQLite: an empty file rather than none
    QTest::addColumn<bool>("passwordGiven");
    QTest::newRow("question declined") << false << false;
    QTest::newRow("password not given") << false << true;
    QTest::newRow("empty file, question declined") << true << false;
}

// Declining to create the database, or leaving the password, ends the start with one
// sentence: no login over a database that is not there.
void TestStartup::declinedCreationEndsTheProgram()
{
    QFETCH(bool, emptyFile);
    QFETCH(bool, passwordGiven);
    TestDb t(TestDb::Layout::Empty, true);
    if (emptyFile && t.config().engine == Engine::PostgreSQL)
        QSKIP("a server's database without tables is the row above");
    makeItMissing(t);
    if (emptyFile)
        writeText(t.config().file, QString());

    Program p;
    p.messages.answers = {passwordGiven};
    const QPointer<QTimer> cancel = whenModal<TNewDbPassF>(
        [](TNewDbPassF *dialog) { dialog->findChild<QPushButton *>(u"btnCancel"_s)->click(); });
    bool loginShown = false;
    const QPointer<QTimer> login = whenModal<TLoginF>([&loginShown](TLoginF *window) {
        loginShown = true;
        leave(window);
    });
    const TMainF::StartUp started = p.mainF.FormCreate(AppPaths::forProgramFolder(t.folder()));
    delete cancel.data();
    delete login.data();
    QCOMPARE(started, TMainF::StartUp::Quit);
    QVERIFY(!loginShown);

    const QString file = QDir::toNativeSeparators(t.config().file);
    const QString question = t.config().engine == Engine::PostgreSQL
        ? u"数据库[%1]中没有数据表,是否创建新数据库?"_s.arg(t.config().database)
        : emptyFile ? u"数据库文件[%1]中没有数据表,是否创建新数据库?"_s.arg(file)
                    : u"数据库文件[%1]不存在,是否创建新数据库?"_s.arg(file);
    QCOMPARE(p.messages.texts(), (QStringList{question, u"没有创建数据库,程序退出。"_s}));
    QVERIFY(p.messages.entries.first().defaultYes);
    QCOMPARE(p.messages.entries.last().icon, Messages::Icon::Warning);
    if (t.config().engine == Engine::SQLite)
        QCOMPARE(QFileInfo::exists(t.config().file), emptyFile);
}

void TestStartup::missingServerDatabaseShowsTheServersMessage()
{
    if (!TestDb::postgresRun())
        QSKIP("a missing SQLite file is offered for creation");
    QTemporaryDir folder;
    const DbConfig server = TestDb::postgresServer();
    const QString absent = u"pldr_absent_%1"_s.arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'));
    writeConnIni(folder.path(), u"PostgreSQL"_s, u"%1,%2"_s.arg(server.host).arg(server.port), server.user,
                 server.password, absent);

    Program p;
    whenModal<TLoginF>([](TLoginF *login) { leave(login); });
    QCOMPARE(p.mainF.FormCreate(AppPaths::forProgramFolder(folder.path())), TMainF::StartUp::Quit);
    QVERIFY(!p.app.connected());
    const QString text = p.messages.entries.value(0).text;
    QVERIFY2(text.startsWith(u"链接数据库失败!\n\n"_s) && text.contains(absent), qPrintable(text));
}

void TestStartup::upgradeFailureIsShownAndTheProgramOpens()
{
    TestDb t(TestDb::Layout::Older, true);
    t.db().exec(u"drop table xsd_c"_s);
    t.writeConnIni();
    t.close();

    Program p;
    whenModal<TLoginF>([](TLoginF *login) { logInOrLeave(login, u"经理"_s, TestDb::managerPassword()); });
    QCOMPARE(p.mainF.FormCreate(AppPaths::forProgramFolder(t.folder())), TMainF::StartUp::Run);

    QCOMPARE(p.messages.entries.size(), 1);
    QCOMPARE(p.messages.entries[0].icon, Messages::Icon::Critical);
    QVERIFY2(p.messages.entries[0].text.contains(u"xsd_c"_s, Qt::CaseInsensitive), qPrintable(p.messages.entries[0].text));
    QVERIFY(p.app.db().hasColumn(u"cpInfo"_s, u"lsdj"_s));
    QVERIFY(!p.app.db().hasColumn(u"xsd_m"_s, u"zzl"_s));
    QCOMPARE(p.mainF.windowTitle(), u"Velmora型材五金进销存管理软件"_s);
    QVERIFY(p.mainF.isVisible());
}

QTEST_MAIN(TestStartup)
#include "dbt_startup.moc"
