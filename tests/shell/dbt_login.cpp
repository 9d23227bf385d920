/*
 * Exercises the login check and the login window against a fresh test database for each test. Each
 * test seeds userInfo rows through addUser. It then either calls LoginCheck::check directly or
 * drives a TLoginF over an AppContext whose messages are recorded, and inspects the outcome, the
 * stored password text and the window's fields. Stored passwords come in two forms: the hash form
 * from UserPasswords::store and the older form from the cipher's EncryptPassword. A successful
 * login with the older form rewrites it as a hash when the database allows it, and the login
 * succeeds even when the rewrite fails.
 */
#include "AppContext.h"
#include "Db.h"
#include "LoginCheck.h"
#include "LoginFrm.h"
#include "Progress.h"
#include "RecordingMessages.h"
#include "TestDb.h"
#include "UserPasswords.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One UserPasswords object is shared by every test: its cipher() makes the older stored form, and
// it is passed to LoginCheck::check to verify passwords.
const UserPasswords passwords(u"qe"_s, u"vastor"_s);

// Stores the given password text in the row exactly as given and returns the new row's id. The
// default true name gives successful logins a known value to compare.
int addUser(Db &db, const QString &name, const QString &stored, const QString &trueName = u"张三"_s)
{
    return db.insert(u"insert into userInfo (uname, upass, utruename) values (?, ?, ?)"_s, {name, stored, trueName});
}

} // namespace

// The login check and the login window.
class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void check_data();
    void check();
    void oldCipherFormIsReplacedByAHash();
    void loginDoesNotDependOnTheRestore();
    void missingCipherKeyIsNamed();
    void windowReportsAndClears();
};

void TestLogin::check_data()
{
    // Each row gives the name typed, the password typed and the expected outcome.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    // The outcome is carried as an int, so the data column needs no registered metatype for the
    // enum.
    QTest::addColumn<int>("outcome");
    using O = LoginResult::Outcome;
    QTest::newRow("unknown name") << u"nobody"_s << u"x"_s << int(O::UnknownName);
    // A name held by two rows counts as unknown even when the password is right, so neither user
    // is picked.
    QTest::newRow("name two users share") << u"twin"_s << u"pw"_s << int(O::UnknownName);
    QTest::newRow("wrong password") << u"zhang"_s << u"PW"_s << int(O::WrongPassword);
    QTest::newRow("right password") << u"zhang"_s << u"pw"_s << int(O::Ok);
    // Names match without regard to case: "ZHANG" finds the row inserted as "zhang".
    QTest::newRow("name in another case") << u"ZHANG"_s << u"pw"_s << int(O::Ok);
    // The stored text "not hex" cannot be read, and the check reports that as an outcome of its
    // own rather than as a wrong password.
    QTest::newRow("unreadable stored password") << u"broken"_s << u""_s << int(O::UnreadablePassword);
}

void TestLogin::check()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, outcome);
    // Every data row gets a new database, so the id compared below is the one addUser returned for
    // this row.
    TestDb t;
    Db &db = t.db();
    const QString hash = UserPasswords::store(u"pw"_s);
    const int zhang = addUser(db, u"zhang"_s, hash);
    addUser(db, u"twin"_s, hash);
    addUser(db, u"twin"_s, hash);
    addUser(db, u"broken"_s, u"not hex"_s);

    const LoginResult r = LoginCheck::check(db, passwords, name, password);
    QCOMPARE(int(r.outcome), outcome);
    // Only an Ok result carries a user id and a true name worth comparing.
    if (r.outcome == LoginResult::Outcome::Ok) {
        QCOMPARE(r.userId, zhang);
        QCOMPARE(r.trueName, u"张三"_s);
    }
}

void TestLogin::oldCipherFormIsReplacedByAHash()
{
    TestDb t;
    Db &db = t.db();
    const QString old = passwords.cipher().EncryptPassword(u"老密码"_s, u"qe"_s);
    const int id = addUser(db, u"li"_s, old, u"李四"_s);

    // A wrong password leaves the older form exactly as it was, as the next line checks.
    QCOMPARE(LoginCheck::check(db, passwords, u"li"_s, u"错"_s).outcome, LoginResult::Outcome::WrongPassword);
    QCOMPARE(db.scalar(u"select upass from userInfo where AutoID = ?"_s, {id}).toString(), old);

    // The right password logs in and replaces the stored text with a hash of the same password.
    // The hash then verifies, and the next login finds the same user id.
    QCOMPARE(LoginCheck::check(db, passwords, u"li"_s, u"老密码"_s).outcome, LoginResult::Outcome::Ok);
    const QString stored = db.scalar(u"select upass from userInfo where AutoID = ?"_s, {id}).toString();
    QVERIFY(UserPasswords::isHash(stored));
    QCOMPARE(passwords.check(stored, u"老密码"_s), UserPasswords::Verdict::Match);
    QCOMPARE(LoginCheck::check(db, passwords, u"li"_s, u"老密码"_s).userId, id);
}

void TestLogin::loginDoesNotDependOnTheRestore()
{
    TestDb t;
    Db &db = t.db();
    const QString old = passwords.cipher().EncryptPassword(u"老密码"_s, u"qe"_s);
    const int id = addUser(db, u"li"_s, old, u"李四"_s);
    // The hash cannot be written: a column of the older width, a database that refuses writes.
    if (t.engine() == Engine::PostgreSQL) {
        db.exec(u"update userInfo set upass = ? where uname = ?"_s, {old, u"经理"_s});
        db.exec(u"alter table userInfo alter column upass type varchar(50)"_s);
    } else {
        // On SQLite a trigger aborts every update of userInfo, so the rewrite fails there.
        db.exec(u"create trigger no_writes before update on userInfo "
                "begin select raise(abort, 'attempt to write a readonly database'); end"_s);
    }

    // The failed rewrite must log a warning matching this text; QTest fails the test if the
    // ignored message never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"stays in the old form"_s));
    const LoginResult r = LoginCheck::check(db, passwords, u"li"_s, u"老密码"_s);
    QCOMPARE(r.outcome, LoginResult::Outcome::Ok);
    QCOMPARE(r.userId, id);
    QCOMPARE(r.trueName, u"李四"_s);
    // The stored text is still in the older form, yet the login itself succeeded.
    QCOMPARE(db.scalar(u"select upass from userInfo where AutoID = ?"_s, {id}).toString(), old);
}

void TestLogin::missingCipherKeyIsNamed()
{
    TestDb t;
    addUser(t.db(), u"li"_s, passwords.cipher().EncryptPassword(u"老密码"_s, u"qe"_s));
    addUser(t.db(), u"zhang"_s, UserPasswords::store(u"pw"_s));
    RecordingMessages messages;
    NullProgress progress;
    AppContext app(messages, progress);
    ConnSettings settings;   // neither conn.ini holds the cipher keys
    // Both cipher keys are reported missing, but the message below names only LoginKey.
    settings.missingKeys = {u"LoginKey"_s, u"DefaultKey"_s};
    app.setSettings(settings);
    app.setDb(Db::open(t.config()));

    TLoginF login(app);
    login.show();
    login.findChild<QComboBox *>(u"txtName"_s)->setEditText(u"li"_s);
    login.findChild<QLineEdit *>(u"txtPass"_s)->setText(u"老密码"_s);
    login.findChild<QToolButton *>(u"RzToolbarButton1"_s)->click();
    // The older-form password cannot be checked, so exactly one message names the missing setting
    // and the window stays open.
    QCOMPARE(messages.texts(), QStringList{u"conn.ini中缺少[Options]中的LoginKey设置,无法核对以旧格式保存的密码!"_s});
    QVERIFY(login.isVisible());

    // A hashed password needs no key.
    messages.clear();
    // The hashed user logs in through the same window with no message, and the dialog is accepted.
    login.findChild<QComboBox *>(u"txtName"_s)->setEditText(u"zhang"_s);
    login.findChild<QLineEdit *>(u"txtPass"_s)->setText(u"pw"_s);
    login.findChild<QToolButton *>(u"RzToolbarButton1"_s)->click();
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(login.result(), int(QDialog::Accepted));
}

void TestLogin::windowReportsAndClears()
{
    TestDb t;
    addUser(t.db(), u"zhang"_s, UserPasswords::store(u"pw"_s));
    RecordingMessages messages;
    NullProgress progress;
    AppContext app(messages, progress);
    app.setSettings(ConnSettings{});
    app.setDb(Db::open(t.config()));

    TLoginF login(app);
    login.show();
    auto *name = login.findChild<QComboBox *>(u"txtName"_s);
    auto *pass = login.findChild<QLineEdit *>(u"txtPass"_s);
    // The name box opens with two entries and its first one already selected.
    QCOMPARE(name->count(), 2);
    QCOMPARE(name->itemText(0), u"经理"_s);
    QCOMPARE(name->currentText(), u"经理"_s);

    name->setEditText(u"nobody"_s);
    pass->setText(u"pw"_s);
    login.findChild<QToolButton *>(u"RzToolbarButton1"_s)->click();
    // An unknown name produces one message and then empties both fields.
    QCOMPARE(messages.texts(), QStringList{u"用户名不存在,请重新输入!"_s});
    QCOMPARE(name->currentText(), QString());
    QCOMPARE(pass->text(), QString());

    messages.clear();
    name->setEditText(u"zhang"_s);
    pass->setText(u"bad"_s);
    // Return in the password field submits like the button. A wrong password keeps the name,
    // clears only the password and shows a warning under the prompt caption.
    QTest::keyClick(pass, Qt::Key_Return);
    QCOMPARE(messages.texts(), QStringList{u"密码不正确!"_s});
    QCOMPARE(messages.entries[0].caption, u"提示"_s);
    QCOMPARE(messages.entries[0].icon, Messages::Icon::Warning);
    QCOMPARE(name->currentText(), u"zhang"_s);
    QCOMPARE(pass->text(), QString());
    QVERIFY(login.isVisible());

    messages.clear();
    pass->setText(u"pw"_s);
    // Enter submits too. A success shows nothing, accepts the dialog and records the user's true
    // name and a positive id in the context.
    QTest::keyClick(pass, Qt::Key_Enter);
    QVERIFY(messages.entries.isEmpty());
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(app.LoginUserName(), u"张三"_s);
    QVERIFY(app.LoginUserID() > 0);
}

QTEST_MAIN(TestLogin)
#include "dbt_login.moc"
