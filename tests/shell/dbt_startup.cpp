#include "AppContext.h"
#include "Db.h"
#include "LoginFrm.h"
#include "MainFrm.h"
#include "ModalDriver.h"
#include "NewDbPassFrm.h"
#include "Progress.h"
#include "RecordingMessages.h"
#include "TestDb.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

} // namespace

// The start-up of the program from its folder: conn.ini, the connection, the
// creation of a new database, the login and the show-time upgrade.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void withoutConnIniTheLoginStillShows();
    void newDatabaseIsCreatedThenLoggedInto();
    void upgradeFailureIsShownAndTheProgramOpens();
};

void TestStartup::withoutConnIniTheLoginStillShows()
{
    QTemporaryDir folder;
    RecordingMessages messages;
    NullProgress progress;
    AppContext app(messages, progress);
    TMainF mainF(app);
    bool loginShown = false;
    whenModal<TLoginF>([&](TLoginF *login) {
        loginShown = true;
        // Without a database the login can only report the missing connection.
        logIn(login, u"经理"_s, u"x"_s);
        login->findChild<QToolButton *>(u"RzToolbarButton2"_s)->click();
    });
    QCOMPARE(mainF.FormCreate(folder.path()), TMainF::StartUp::Quit);
    QVERIFY(loginShown);
    QVERIFY(!app.connected());
    QCOMPARE(messages.entries.value(0).text, u"链接数据库失败!"_s);
    QCOMPARE(messages.entries.value(0).caption, u"提示"_s);
    QCOMPARE(messages.entries.value(0).icon, Messages::Icon::Warning);
    // Filling the name list and the login itself each report the missing connection.
    QCOMPARE(messages.entries.size(), 3);
    QCOMPARE(messages.entries.value(1).icon, Messages::Icon::Critical);
    QCOMPARE(messages.entries.value(2).icon, Messages::Icon::Critical);
    QCOMPARE(app.paths().ReportPath, folder.path() + u"/report/"_s);
}

void TestStartup::newDatabaseIsCreatedThenLoggedInto()
{
    // SQLite: a file that does not exist yet; PostgreSQL: a database without tables.
    TestDb t(TestDb::Layout::Empty, true);
    if (t.engine() == Engine::SQLite) {
        t.close();
        QFile::remove(t.config().file);
    }
    t.writeConnIni();

    RecordingMessages messages;
    messages.answers = {true};
    NullProgress progress;
    AppContext app(messages, progress);
    TMainF mainF(app);
    whenModal<TNewDbPassF>([](TNewDbPassF *dialog) {
        // A mismatch is refused first, then the password is typed twice alike.
        dialog->findChild<QLineEdit *>(u"txtPass"_s)->setText(u"新密码"_s);
        dialog->findChild<QLineEdit *>(u"txtPassSure"_s)->setText(u"别的"_s);
        dialog->findChild<QPushButton *>(u"btnOk"_s)->click();
        dialog->findChild<QLineEdit *>(u"txtPass"_s)->setText(u"新密码"_s);
        dialog->findChild<QLineEdit *>(u"txtPassSure"_s)->setText(u"新密码"_s);
        dialog->findChild<QPushButton *>(u"btnOk"_s)->click();
    });
    whenModal<TLoginF>([](TLoginF *login) {
        QCOMPARE(login->findChild<QComboBox *>(u"txtName"_s)->currentText(), u"经理"_s);
        logIn(login, u"经理"_s, u"新密码"_s);
    });
    QCOMPARE(mainF.FormCreate(t.folder()), TMainF::StartUp::Run);

    QCOMPARE(messages.texts(), (QStringList{messages.entries.value(0).text, u"两次输入的密码不一致,请重新输入!"_s}));
    QCOMPARE(messages.entries.value(0).icon, Messages::Icon::Question);
    QVERIFY(app.connected());
    QCOMPARE(app.db().tableCount(), 26);
    QVERIFY(app.LoginUserID() > 0);
    QCOMPARE(app.LoginUserName(), u"经理"_s);
    QCOMPARE(mainF.findChild<QLabel *>(u"RzStatusPaneData"_s)->text(), u"经理"_s);
    QCOMPARE(mainF.windowTitle(), u"Velmora型材五金进销存管理软件"_s);
    QVERIFY(mainF.isVisible());
    QCOMPARE(app.pointsRule().kgPerPoint, std::optional<double>(1.0));
}

void TestStartup::upgradeFailureIsShownAndTheProgramOpens()
{
    TestDb t(TestDb::Layout::Older, true);
    t.db().exec(u"drop table xsd_c"_s);
    t.writeConnIni();
    t.close();

    RecordingMessages messages;
    NullProgress progress;
    AppContext app(messages, progress);
    TMainF mainF(app);
    whenModal<TLoginF>([](TLoginF *login) { logIn(login, u"经理"_s, TestDb::managerPassword()); });
    QCOMPARE(mainF.FormCreate(t.folder()), TMainF::StartUp::Run);

    QCOMPARE(messages.entries.size(), 1);
    QCOMPARE(messages.entries[0].icon, Messages::Icon::Critical);
    QVERIFY2(messages.entries[0].text.contains(u"xsd_c"_s, Qt::CaseInsensitive), qPrintable(messages.entries[0].text));
    QVERIFY(app.db().hasColumn(u"cpInfo"_s, u"lsdj"_s));
    QVERIFY(!app.db().hasColumn(u"xsd_m"_s, u"zzl"_s));
    QCOMPARE(mainF.windowTitle(), u"Velmora型材五金进销存管理软件"_s);
    QVERIFY(mainF.isVisible());
}

QTEST_MAIN(TestStartup)
#include "dbt_startup.moc"
