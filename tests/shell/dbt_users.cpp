/*
 * Tests the user list window, the own-password dialog, the rights dialog and UserStore against a
 * test database. The windows are driven through widgets found by object name and through the
 * list's item model. The same program can also run as a second workstation: main hands control to
 * runWorkstation when it is started with --workstation. The concurrency tests start such processes
 * with startWorkstation, then collect each one's exit code and printed messages with finish.
 * Fixture reads and writes userInfo directly, outside the windows, so outcomes are checked in the
 * table itself.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "Db.h"
#include "LoginCheck.h"
#include "PassEditFrm.h"
#include "PasswordCipher.h"
#include "ModalDriver.h"
#include "Progress.h"
#include "RoleFrm.h"
#include "TestDb.h"
#include "Transaction.h"
#include "UserInfoFrm.h"
#include "UserStore.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Column order of the list's model: id (-1 for a row not yet saved), login name, true name and
// creation date.
enum Column { ColAutoID, ColName, ColTrueName, ColCreateTime };

// The cipher keys and default password of the delivered conn.ini.
ConnSettings deliveredSettings(const QString &defaultPassword = u"647"_s)
{
    // The fixture and every workstation process use the same settings, so a password hash or
    // old-form cipher written by one is read correctly by the other.
    ConnSettings settings;
    settings.loginKey = u"qe"_s;
    settings.defaultKey = u"vastor"_s;
    settings.defaultPassword = defaultPassword;
    return settings;
}

// A database with the program's context on a connection of its own, logged in as
// the manager, with the cipher keys and default password of the delivered conn.ini.
struct Fixture : AppFixture
{
    // An empty defaultPassword gives a context in which new users cannot be saved.
    explicit Fixture(const QString &defaultPassword = u"647"_s) { app.setSettings(deliveredSettings(defaultPassword)); }
    // Writes a user straight into userInfo, bypassing the store's checks. The true name is name +
    // 全名, and stored goes into upass as given, empty by default.
    int addUser(const QString &name, const QString &stored = QString())
    {
        return t.db().insert(u"insert into userInfo (uname, upass, utruename) values (?, ?, ?)"_s,
                             {name, stored, name + u"全名"_s});
    }
    QString storedPassword(int id)
    {
        return t.db().scalar(u"select upass from userInfo where AutoID = ?"_s, {id}).toString();
    }
    int userCount() { return t.db().scalar(u"select count(*) from userInfo"_s).toInt(); }
    // One line "id name truename" per user, in id order; the lists taken before and after a
    // refused save are compared.
    QStringList users()
    {
        QStringList rows;
        QSqlQuery q = t.db().query(u"select AutoID, uname, utruename from userInfo order by AutoID"_s);
        while (q.next())
            rows << u"%1 %2 %3"_s.arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return rows;
    }
};

// The list's grid is found by its object name cxTreeList1.
QAbstractItemView *tree(QWidget *list)
{
    return list->findChild<QAbstractItemView *>(u"cxTreeList1"_s);
}

QStringList shownNames(QWidget *list)
{
    QStringList names;
    const QAbstractItemModel *model = tree(list)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        names << model->index(r, ColName).data().toString();
    return names;
}

// Makes the row with that login name current, on its name cell; the test fails if the name is not
// shown.
void focusRow(QWidget *list, const QString &name)
{
    const QStringList names = shownNames(list);
    QVERIFY2(names.contains(name), qPrintable(name));
    tree(list)->setCurrentIndex(tree(list)->model()->index(int(names.indexOf(name)), ColName));
}

// The first argument that makes main run a workstation instead of the tests.
const QString workstationSwitch = u"--workstation"_s;

// Runs this test program as another workstation, on the test's database:
//   --workstation <engine> <file or schema> add-users <count>: saves users "用户1" …
//     one at a time, as the user list does;
//   --workstation <engine> <file or schema> login <name> <password>;
//   --workstation <engine> <file or schema> change-password <name> <old> <new>:
//     logged in as name, through the password dialog.
// Prints the messages shown and exits with 0 when every step succeeded, 1 when one
// was refused, 2 when the database failed.
int runWorkstation(const QStringList &args)
{
    // Messages are recorded rather than shown, so no dialog blocks the child and every text can be
    // printed at the end.
    RecordingMessages messages;
    NullProgress progress;
    AppContext app(messages, progress);
    app.setSettings(deliveredSettings());
    // Argument layout: 0 is the program, 1 the switch, 2 and 3 the engine and the file or schema,
    // 4 the task, and 5 onward the task's own arguments.
    const QString task = args.at(4);
    int result = 0;
    try {
        // The child opens its own connection to the test's database, so its transactions are
        // separate from the parent's.
        app.setDb(Db::open(TestDb::workstationConfig(args.mid(2, 2))));
        if (task == u"add-users"_s) {
            for (int i = 1; i <= args.at(5).toInt(); ++i) {
                // Id -1 marks a new row and today is its creation date, as the list gives a new
                // row. Each save holds a single user, so two processes interleave name by name.
                const UserRow row{-1, u"用户%1"_s.arg(i), {}, QDate::currentDate()};
                // A refused save sets the result to 1, but the loop goes on with the remaining
                // names.
                if (!UserStore(app.db()).save({row}, {}, u"647"_s).saved())
                    result = 1;
            }
        } else if (task == u"login"_s) {
            if (LoginCheck::check(app.db(), app.passwords(), args.at(5), args.at(6)).outcome != LoginResult::Outcome::Ok)
                result = 1;
        } else {
            // Logs in as the id found under the given name; the dialog then checks the old
            // password against that user's stored one.
            app.setLogin(app.db().scalar(u"select AutoID from userInfo where uname = ?"_s, {args.at(5)}).toInt(),
                         args.at(5));
            TPassEditF dialog(app);
            dialog.findChild<QLineEdit *>(u"txtOldPass"_s)->setText(args.at(6));
            dialog.findChild<QLineEdit *>(u"txtNewPass"_s)->setText(args.at(7));
            auto *sure = dialog.findChild<QLineEdit *>(u"txtNewPassSure"_s);
            sure->setText(args.at(7));
            // Return in the confirmation edit runs the dialog's OK.
            QTest::keyClick(sure, Qt::Key_Return);
            if (dialog.result() != QDialog::Accepted)
                result = 1;
        }
    } catch (const DbError &e) {
        // A database error ends the task with 2, and its text is printed along with the other
        // messages.
        messages.error(e.text());
        result = 2;
    }
    for (const QString &text : messages.texts())
        std::printf("%s\n", qPrintable(text));
    return result;
}

QProcess *startWorkstation(TestDb &t, const QStringList &task)
{
    // The caller owns the process until finish takes it over.
    auto *process = new QProcess;
    // Standard error goes straight to the test's own, leaving standard output for the messages
    // alone.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child receives the switch, then this test database's engine and location, then the task.
    process->start(QCoreApplication::applicationFilePath(),
                   QStringList{workstationSwitch} + t.workstationArguments() + task);
    return process;
}

// The exit code, and what the workstation printed.
QPair<int, QString> finish(QProcess *process)
{
    // The process is deleted on every return path.
    std::unique_ptr<QProcess> owner(process);
    // A process gets 60 seconds; one that has not ended by then is killed and reported as -1.
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(60000)) {
        process->kill();
        return {-1, u"did not finish"_s};
    }
    const QString output = QString::fromUtf8(process->readAllStandardOutput()).trimmed();
    // A crash is reported as -1 rather than as its exit code.
    return {process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1, output};
}

void click(QWidget *window, const QString &button)
{
    // Clicks the button found by object name, so the window's own handlers run as on a user's
    // click.
    window->findChild<QAbstractButton *>(button)->click();
}

// Keys go where the keyboard focus is, as a user's typing does.
void type(const QString &text)
{
    // toLatin1 limits this helper to Latin-1 text; every text typed in these tests is ASCII.
    for (QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

} // namespace

// The user list and the change of the own password.
class TestUsers : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void listHidesServiceAccountsAndProtectsUsers();
    void newUsersGetTheDefaultPasswordAndTheirIds();
    void deletionsReachTheTableOnlyThroughSave();
    void newUsersNeedADefaultPassword();
    void loginNamesAreRequiredAndUniqueWithoutCase_data();
    void loginNamesAreRequiredAndUniqueWithoutCase();
    void gridEditsLikeASpreadsheet();
    void typedNamesStopAtTheirLimits();
    void builtInUserStaysUnderAnotherName();
    void userStoredUnderAServiceNameKeepsIt();
    void passwordChange_data();
    void passwordChange();
    void userDeletedMeanwhile_data();
    void userDeletedMeanwhile();
    void twoWorkstationsAddTheSameNames();
    void passwordChangedMeanwhile_data();
    void passwordChangedMeanwhile();
};

void TestUsers::listHidesServiceAccountsAndProtectsUsers()
{
    Fixture f;
    // admin and velmora are hidden only under exactly those names, so Admin still shows.
    f.addUser(u"admin"_s);
    f.addUser(u"velmora"_s);
    f.addUser(u"Admin"_s);
    const int own = f.addUser(u"张三"_s);
    f.app.setLogin(own, u"张三全名"_s);

    TUserInfoF list(f.app);
    QAbstractItemModelTester tester(tree(&list)->model());
    list.show();
    // 经理 comes with the fresh database, while the two hidden names do not appear.
    QCOMPARE(shownNames(&list), (QStringList{u"经理"_s, u"Admin"_s, u"张三"_s}));
    // The status pane shows the default password taken from the settings.
    QCOMPARE(list.findChild<QLabel *>(u"RzStatusPane1"_s)->text(), u"新增的用户密码默认为647"_s);

    // 经理 may never be deleted, and neither may the logged-in user. The second refusal names that
    // user by the true name passed to setLogin.
    focusRow(&list, u"经理"_s);
    click(&list, u"btnDel"_s);
    focusRow(&list, u"张三"_s);
    click(&list, u"btnDel"_s);
    QCOMPARE(f.messages.texts(), (QStringList{u"用户[经理]不能删除!"_s, u"不能删除当前登录用户[张三全名]!"_s}));
    QCOMPARE(f.messages.entries[1].caption, u"提示"_s);
    QCOMPARE(f.messages.entries[1].icon, Messages::Icon::Information);
    // A refused deletion neither hides the row nor queues its id for the next save.
    QCOMPARE(shownNames(&list).size(), 3);
    QVERIFY(list.DeletedUserIDs().isEmpty());
}

void TestUsers::newUsersGetTheDefaultPasswordAndTheirIds()
{
    Fixture f;
    TUserInfoF list(f.app);
    list.show();
    QAbstractItemView *view = tree(&list);
    QAbstractItemModel *model = view->model();

    // Row 0 is 经理, so the new rows are rows 1 and 2.
    click(&list, u"btnAdd"_s);
    model->setData(model->index(1, ColName), u"user1"_s);
    model->setData(model->index(1, ColTrueName), u"用户一"_s);
    click(&list, u"btnAdd"_s);
    // The second name is still in its cell editor when 保存 is clicked.
    const QModelIndex typed = model->index(2, ColName);
    view->setCurrentIndex(typed);
    view->edit(typed);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(typed));
    QVERIFY(editor);
    editor->setText(u"user2"_s);
    // Before saving, a new row shows id -1 and today as its creation date.
    QCOMPARE(model->index(2, ColAutoID).data().toInt(), -1);
    QCOMPARE(model->index(2, ColCreateTime).data(Qt::EditRole).toDate(), QDate::currentDate());
    // Save must first commit the text still in the open editor.
    click(&list, u"btnSave"_s);

    QCOMPARE(f.messages.texts(), QStringList{u"用户信息保存成功!"_s});
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Information);
    const int id1 = f.userId(u"user1"_s);
    const int id2 = f.userId(u"user2"_s);
    // Ids are assigned in row order.
    QVERIFY(id1 > 0 && id2 > id1);
    // The new ids are written back into the rows, which makes the next save an update instead of a
    // second insert.
    QCOMPARE(model->index(1, ColAutoID).data().toInt(), id1);
    QCOMPARE(model->index(2, ColAutoID).data().toInt(), id2);
    for (int id : {id1, id2}) {
        const QString stored = f.storedPassword(id);
        // New users get the default password, stored as a hash rather than as text.
        QVERIFY(UserPasswords::isHash(stored));
        QCOMPARE(f.app.passwords().check(stored, u"647"_s), UserPasswords::Verdict::Match);
    }
    QCOMPARE(f.t.db().scalar(u"select utruename from userInfo where AutoID = ?"_s, {id1}).toString(), u"用户一"_s);

    // Saving again updates the two users instead of adding them twice.
    const QString firstPassword = f.storedPassword(id1);
    model->setData(model->index(1, ColName), u"user1b"_s);
    click(&list, u"btnSave"_s);
    // Three users in all: 经理 and the two new ones.
    QCOMPARE(f.userCount(), 3);
    QCOMPARE(f.userId(u"user1b"_s), id1);
    // A rename keeps the stored password hash as it was.
    QCOMPARE(f.storedPassword(id1), firstPassword);
}

void TestUsers::deletionsReachTheTableOnlyThroughSave()
{
    Fixture f;
    const int stored = f.addUser(u"李四"_s);
    TUserInfoF list(f.app);
    list.show();

    click(&list, u"btnAdd"_s);
    focusRow(&list, QString());
    // Deleting a row that was never saved drops it without queueing an id.
    click(&list, u"btnDel"_s);
    QVERIFY(list.DeletedUserIDs().isEmpty());
    focusRow(&list, u"李四"_s);
    click(&list, u"btnDel"_s);
    QCOMPARE(list.DeletedUserIDs(), QList<int>{stored});
    QCOMPARE(shownNames(&list), QStringList{u"经理"_s});

    // Closed without saving: the row comes back and a later save keeps it.
    click(&list, u"btnClose"_s);
    list.show();
    QCOMPARE(shownNames(&list), (QStringList{u"经理"_s, u"李四"_s}));
    QVERIFY(list.DeletedUserIDs().isEmpty());
    click(&list, u"btnSave"_s);
    QCOMPARE(f.userCount(), 2);

    focusRow(&list, u"李四"_s);
    click(&list, u"btnDel"_s);
    click(&list, u"btnSave"_s);
    QCOMPARE(f.userCount(), 1);
    QVERIFY(list.DeletedUserIDs().isEmpty());
    // The two messages are the successes of the two saves; the deletions themselves show nothing.
    QCOMPARE(f.messages.entries.size(), 2);
}

void TestUsers::newUsersNeedADefaultPassword()
{
    Fixture f{QString()};
    const int stored = f.addUser(u"李四"_s);
    TUserInfoF list(f.app);
    list.show();
    // The pane shows its text with nothing after it.
    QCOMPARE(list.findChild<QLabel *>(u"RzStatusPane1"_s)->text(), u"新增的用户密码默认为"_s);
    QAbstractItemModel *model = tree(&list)->model();
    // Row 1 is the stored 李四. This true name change is not written either, because the refused
    // save writes nothing at all.
    model->setData(model->index(1, ColTrueName), u"改了"_s);
    click(&list, u"btnAdd"_s);
    model->setData(model->index(2, ColName), u"新人"_s);
    click(&list, u"btnSave"_s);

    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
    QCOMPARE(f.userCount(), 2);
    QCOMPARE(f.t.db().scalar(u"select utruename from userInfo where AutoID = ?"_s, {stored}).toString(),
             u"李四全名"_s);
    // The refused new row keeps id -1.
    QCOMPARE(model->index(2, ColAutoID).data().toInt(), -1);
}

void TestUsers::loginNamesAreRequiredAndUniqueWithoutCase_data()
{
    // The list shows 经理, Zhang and 李四; "admin" is stored but not shown.
    QTest::addColumn<QString>("deleted");      // a shown user deleted before the names are set
    QTest::addColumn<QStringList>("names");    // the login names of the rows then, new rows added
    QTest::addColumn<QString>("refusal");      // empty when the list is saved
    QTest::addColumn<int>("refusedRow");

    // Shown rows: 经理 at 0, Zhang at 1 and 李四 at 2, so new rows start at 3. refusedRow is the row
    // made current after a refusal, and -1 where the save succeeds.
    const QStringList shown = {u"经理"_s, u"Zhang"_s, u"李四"_s};
    QTest::newRow("new name empty") << QString() << shown + QStringList{QString()} << u"用户名不能为空"_s << 3;
    // A name of blanks counts as empty.
    QTest::newRow("new name blank") << QString() << shown + QStringList{u"  "_s} << u"用户名不能为空"_s << 3;
    QTest::newRow("stored name emptied") << QString() << QStringList{u"经理"_s, QString(), u"李四"_s}
                                         << u"用户名不能为空"_s << 1;
    QTest::newRow("second manager") << QString() << shown + QStringList{u"经理"_s} << u"用户名[经理]已存在"_s << 3;
    // Names are compared without case, so zhang clashes with Zhang.
    QTest::newRow("differs in case only") << QString() << shown + QStringList{u"zhang"_s}
                                          << u"用户名[zhang]已存在"_s << 3;
    QTest::newRow("renamed onto another") << QString() << QStringList{u"经理"_s, u"李四"_s, u"李四"_s}
                                          << u"用户名[李四]已存在"_s << 2;
    // Reserved names are refused in any letter case.
    QTest::newRow("hidden service account") << QString() << shown + QStringList{u"ADMIN"_s}
                                            << u"用户名[ADMIN]为系统保留,不能使用"_s << 3;
    // 经理 may not be renamed, and the message uses its stored name.
    QTest::newRow("built-in user renamed") << QString() << QStringList{u"boss"_s, u"Zhang"_s, u"李四"_s}
                                           << u"用户[经理]不能改名!"_s << 0;
    QTest::newRow("renamed to a service account") << QString() << QStringList{u"经理"_s, u"velmora"_s, u"李四"_s}
                                                  << u"用户名[velmora]为系统保留,不能使用"_s << 1;
    QTest::newRow("new service account") << QString() << shown + QStringList{u"admin"_s}
                                         << u"用户名[admin]为系统保留,不能使用"_s << 3;
    QTest::newRow("new service account in capitals") << QString() << shown + QStringList{u"VELMORA"_s}
                                                     << u"用户名[VELMORA]为系统保留,不能使用"_s << 3;
    QTest::newRow("renamed to a service account in another case")
        << QString() << QStringList{u"经理"_s, u"Admin"_s, u"李四"_s} << u"用户名[Admin]为系统保留,不能使用"_s << 1;
    // A reserved name is recognised even with blanks around it, while the message quotes the name
    // as typed.
    QTest::newRow("new service account among blanks") << QString() << shown + QStringList{u" Velmora "_s}
                                                      << u"用户名[ Velmora ]为系统保留,不能使用"_s << 3;
    // Names are checked against the state after the save, so two stored users may swap names.
    QTest::newRow("names swapped") << QString() << QStringList{u"经理"_s, u"李四"_s, u"Zhang"_s} << QString() << -1;
    // Deleting Zhang frees that name within the same save, even when it comes back in another
    // letter case.
    QTest::newRow("name of a user deleted in the same save")
        << u"Zhang"_s << QStringList{u"经理"_s, u"李四"_s, u"ZHANG"_s} << QString() << -1;
}

void TestUsers::loginNamesAreRequiredAndUniqueWithoutCase()
{
    QFETCH(QString, deleted);
    QFETCH(QStringList, names);
    QFETCH(QString, refusal);
    QFETCH(int, refusedRow);
    Fixture f;
    f.addUser(u"Zhang"_s);
    f.addUser(u"李四"_s);
    f.addUser(u"admin"_s);
    const QStringList before = f.users();
    TUserInfoF list(f.app);
    list.show();
    QAbstractItemModel *model = tree(&list)->model();
    if (!deleted.isEmpty()) {
        focusRow(&list, deleted);
        click(&list, u"btnDel"_s);
    }
    // Appends rows with btnAdd until every name has a row.
    while (model->rowCount() < names.size())
        click(&list, u"btnAdd"_s);
    // setData writes straight to the model; only btnSave runs the checks.
    for (int r = 0; r < names.size(); ++r)
        model->setData(model->index(r, ColName), names[r]);
    click(&list, u"btnSave"_s);

    if (refusal.isEmpty()) {
        QCOMPARE(f.messages.texts(), QStringList{u"用户信息保存成功!"_s});
        for (const QString &name : names)
            QCOMPARE(f.t.db().scalar(u"select count(*) from userInfo where uname = ?"_s, {name}).toInt(), 1);
        // 李四 was stored without a creation date and keeps none.
        QVERIFY(f.t.db().scalar(u"select ctime from userInfo where uname = ?"_s, {u"李四"_s}).isNull());
        return;
    }
    QCOMPARE(f.messages.texts(), QStringList{refusal});
    QCOMPARE(f.messages.entries[0].caption, u"提示"_s);
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
    // A refusal writes nothing, not even the valid changes in other rows.
    QCOMPARE(f.users(), before);
    // The refused row's name cell becomes current.
    QCOMPARE(tree(&list)->currentIndex(), model->index(refusedRow, ColName));
    // Rows from 3 on are new and still hold id -1.
    for (int r = 3; r < model->rowCount(); ++r)
        QCOMPARE(model->index(r, ColAutoID).data().toInt(), -1);
}

// Typing goes into the focused cell at once; Tab goes on to the next cell of the row.
void TestUsers::gridEditsLikeASpreadsheet()
{
    Fixture f;
    f.addUser(u"李四"_s);
    TUserInfoF list(f.app);
    list.show();
    // Keys reach the focus widget only once the window is active. Focus starts on row 0's name
    // cell.
    QVERIFY(QTest::qWaitForWindowActive(&list));
    QAbstractItemView *view = tree(&list);
    QAbstractItemModel *model = view->model();

    // Typing into the focused cell opens an editor and replaces 经理's name.
    type(u"boss"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    type(u"Big Boss"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(view->currentIndex(), model->index(0, ColCreateTime));
    // Escape leaves the creation date cell, and the names committed by the earlier Tabs stay in
    // the model.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(model->index(0, ColName).data().toString(), u"boss"_s);
    QCOMPARE(model->index(0, ColTrueName).data().toString(), u"Big Boss"_s);
    QCOMPARE(model->index(1, ColName).data().toString(), u"李四"_s);

    // A new row is typed into the same way.
    click(&list, u"btnAdd"_s);
    type(u"new1"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    type(u"New One"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(view->currentIndex(), model->index(2, ColCreateTime));
    QCOMPARE(model->index(2, ColName).data().toString(), u"new1"_s);
    QCOMPARE(model->index(2, ColTrueName).data().toString(), u"New One"_s);
}

// Typing goes on past the limits of the login name and the full name; the names saved
// are the text up to them.
void TestUsers::typedNamesStopAtTheirLimits()
{
    Fixture f;
    TUserInfoF list(f.app);
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    click(&list, u"btnAdd"_s);
    // Both names are 52 characters long, two over the limit of 50.
    const QString name = QString(49, u'n') + u"xyz"_s;
    const QString trueName = QString(49, u't') + u"xyz"_s;
    type(name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    type(trueName);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    click(&list, u"btnSave"_s);

    QCOMPARE(f.messages.texts(), QStringList{u"用户信息保存成功!"_s});
    // Each stored name is the first 50 characters of what was typed.
    QCOMPARE(f.t.db().scalar(u"select utruename from userInfo where uname = ?"_s, {name.left(50)}).toString(),
             trueName.left(50));
}

// The stored row is protected, whatever is typed over its name before 删除.
void TestUsers::builtInUserStaysUnderAnotherName()
{
    Fixture f;
    // The manager's id, read before any change.
    const int manager = f.userId(u"经理"_s);
    const int other = f.addUser(u"李四"_s);
    f.app.setLogin(other, u"李四全名"_s);
    TUserInfoF list(f.app);
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    // The manager's name is overwritten with x in the grid before the delete and the save.
    focusRow(&list, u"经理"_s);
    type(u"x"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // QTRY_COMPARE waits for the committed edit to reach the model.
    QTRY_COMPARE(tree(&list)->model()->index(0, ColName).data().toString(), u"x"_s);
    click(&list, u"btnDel"_s);
    click(&list, u"btnSave"_s);
    // The delete is refused even though the row now shows x, and the save then refuses the rename.
    QCOMPARE(f.messages.texts(), (QStringList{u"用户[经理]不能删除!"_s, u"用户[经理]不能改名!"_s}));
    QCOMPARE(f.userId(u"经理"_s), manager);

    // The store refuses it too, whoever asks.
    const UserSaveResult result = UserStore(f.t.db()).save({}, {UserRow{manager, u"经理"_s, {}, {}}}, u"647"_s);
    QCOMPARE(result.refusal, u"用户[经理]不能删除!"_s);
    QCOMPARE(f.userId(u"经理"_s), manager);
}

// Stored before such names were refused, a user named like a service account in
// another letter case is kept and the list still saves.
void TestUsers::userStoredUnderAServiceNameKeepsIt()
{
    Fixture f;
    f.addUser(u"Velmora"_s);
    TUserInfoF list(f.app);
    list.show();
    QCOMPARE(shownNames(&list), (QStringList{u"经理"_s, u"Velmora"_s}));
    // A stored name that is not changed is not refused as reserved, so the unchanged list saves.
    click(&list, u"btnSave"_s);
    QCOMPARE(f.messages.texts(), QStringList{u"用户信息保存成功!"_s});
    QCOMPARE(f.t.db().scalar(u"select count(*) from userInfo where uname = ?"_s, {u"Velmora"_s}).toInt(), 1);
}

void TestUsers::passwordChange_data()
{
    QTest::addColumn<bool>("oldCipherForm");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("oldPass");
    QTest::addColumn<QString>("newPass");
    QTest::addColumn<QString>("newPassSure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("remaining");   // what the three edits hold afterwards
    QTest::addColumn<QString>("password");    // the password that holds afterwards

    const QString ok = u"密码修改成功!"_s;
    const QString wrongOld = u"旧密码不正确,请重新输入!"_s;
    QTest::newRow("changed") << false << u"旧密码"_s << u"旧密码"_s << u"新密码"_s << u"新密码"_s << ok
                             << u"旧密码|新密码|新密码"_s << u"新密码"_s;
    // An empty new password is accepted and stored.
    QTest::newRow("to empty") << false << u"旧密码"_s << u"旧密码"_s << QString() << QString() << ok
                              << u"旧密码||"_s << QString();
    // A password in the old cipher form is verified and then replaced by a hash.
    QTest::newRow("from the old cipher form") << true << u"旧密码"_s << u"旧密码"_s << u"新"_s << u"新"_s << ok
                                              << u"旧密码|新|新"_s << u"新"_s;
    // A wrong old password clears only the old-password edit, and the stored password is kept.
    QTest::newRow("wrong old password") << false << u"旧密码"_s << u"旧密"_s << u"新"_s << u"新"_s << wrongOld
                                        << u"|新|新"_s << u"旧密码"_s;
    // Old-form passwords are compared with case.
    QTest::newRow("case matters") << true << u"old"_s << u"OLD"_s << u"新"_s << u"新"_s << wrongOld << u"|新|新"_s
                                  << u"old"_s;
    // A differing confirmation clears both new-password edits and keeps the old one.
    QTest::newRow("confirmation differs") << false << u"旧密码"_s << u"旧密码"_s << u"新"_s << u"新的"_s
                                          << u"新密码与确认密码不一致,请重新输入!"_s << u"旧密码||"_s << u"旧密码"_s;
}

void TestUsers::passwordChange()
{
    QFETCH(bool, oldCipherForm);
    QFETCH(QString, current);
    QFETCH(QString, oldPass);
    QFETCH(QString, newPass);
    QFETCH(QString, newPassSure);
    QFETCH(QString, message);
    QFETCH(QString, remaining);
    QFETCH(QString, password);

    Fixture f;
    // The old cipher form is produced with the login key qe from the fixture's settings; otherwise
    // the current hash form is stored.
    const QString stored = oldCipherForm ? f.app.passwords().cipher().EncryptPassword(current, u"qe"_s)
                                         : UserPasswords::store(current);
    const int id = f.addUser(u"张三"_s, stored);
    f.app.setLogin(id, u"张三"_s);

    TPassEditF dialog(f.app);
    auto *old = dialog.findChild<QLineEdit *>(u"txtOldPass"_s);
    auto *fresh = dialog.findChild<QLineEdit *>(u"txtNewPass"_s);
    auto *sure = dialog.findChild<QLineEdit *>(u"txtNewPassSure"_s);
    old->setText(oldPass);
    fresh->setText(newPass);
    sure->setText(newPassSure);
    // Enter in the confirmation runs OK, as the button does.
    QTest::keyClick(sure, Qt::Key_Return);

    const bool changed = message == u"密码修改成功!"_s;
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.entries[0].caption, u"提示"_s);
    // Success shows an information message and every refusal a warning, both under the caption 提示.
    QCOMPARE(f.messages.entries[0].icon, changed ? Messages::Icon::Information : Messages::Icon::Warning);
    QCOMPARE(QStringList({old->text(), fresh->text(), sure->text()}).join(u'|'), remaining);
    // The dialog is accepted only on success.
    QCOMPARE(dialog.result(), changed ? QDialog::Accepted : QDialog::Rejected);
    const QString after = f.storedPassword(id);
    QCOMPARE(f.app.passwords().check(after, password), UserPasswords::Verdict::Match);
    // After a change the stored value is a hash. After a failure it keeps its earlier form.
    QCOMPARE(UserPasswords::isHash(after), changed || !oldCipherForm);
}

void TestUsers::userDeletedMeanwhile_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("message");
    // The message names the user as the list shows it: the new name after a rename, the stored
    // name after a delete.
    QTest::newRow("renamed in the list") << u"rename"_s << u"用户[王五]已被其他工作站删除!"_s;
    QTest::newRow("removed in the list") << u"remove"_s << u"用户[李四]已被其他工作站删除!"_s;
    // If the user is gone before the rights dialog opens, it does not open, and the message names
    // no user.
    QTest::newRow("rights to open") << u"rights"_s << u"用户已被其他工作站删除!"_s;
    QTest::newRow("rights saved") << u"rightsSaved"_s << u"用户[李四]已被其他工作站删除!"_s;
    QTest::newRow("own password") << u"password"_s << u"用户[李四]已被其他工作站删除!"_s;
}

void TestUsers::userDeletedMeanwhile()
{
    QFETCH(QString, step);
    QFETCH(QString, message);
    Fixture f;
    const int id = f.addUser(u"李四"_s, UserPasswords::store(u"旧"_s));
    // The delete goes straight to the table, outside the window, as another workstation's would.
    auto deleteUser = [&] { f.t.db().exec(u"delete from userInfo where AutoID = ?"_s, {id}); };
    TUserInfoF list(f.app);
    list.show();
    focusRow(&list, u"李四"_s);
    bool opened = false;
    if (step == u"rename"_s || step == u"remove"_s) {
        if (step == u"rename"_s)
            tree(&list)->model()->setData(tree(&list)->currentIndex(), u"王五"_s);
        else
            click(&list, u"btnDel"_s);
        deleteUser();
        click(&list, u"btnSave"_s);
    } else if (step == u"password"_s) {
        f.app.setLogin(id, u"李四"_s);
        TPassEditF dialog(f.app);
        dialog.findChild<QLineEdit *>(u"txtOldPass"_s)->setText(u"旧"_s);
        dialog.findChild<QLineEdit *>(u"txtNewPass"_s)->setText(u"新"_s);
        dialog.findChild<QLineEdit *>(u"txtNewPassSure"_s)->setText(u"新"_s);
        deleteUser();
        click(&dialog, u"btnOk"_s);
    } else {
        if (step == u"rights"_s)
            deleteUser();
        // whenModal runs this once a TRoleF runs modally. The user is deleted while the dialog is
        // open, and then RzBitBtn1 is clicked.
        QTimer *driver = whenModal<TRoleF>([&](TRoleF *role) {
            opened = true;
            deleteUser();
            click(role, u"RzBitBtn1"_s);
            // If that click leaves the dialog open, it is rejected so that its modal loop ends and
            // the test goes on.
            if (role->isVisible())
                role->done(QDialog::Rejected);
        });
        // RzToolButton1 opens the rights of the current row.
        click(&list, u"RzToolButton1"_s);
        // A driver whose dialog never opened is deleted here.
        if (!opened)
            delete driver;
        QCOMPARE(opened, step == u"rightsSaved"_s);
    }
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
    // Only 经理 remains, and no role row refers to the deleted id.
    QCOMPARE(f.userCount(), 1);
    QCOMPARE(f.t.db().scalar(u"select count(*) from role where userid = ?"_s, {id}).toInt(), 0);
}

// Both add the same names at the same pace: each name is saved once, the other
// workstation's save of it refused.
void TestUsers::twoWorkstationsAddTheSameNames()
{
    Fixture f;
    if (f.t.engine() == Engine::PostgreSQL) {
        // Each commit of a new user takes a moment, as on a busy server, so that both
        // workstations check their names before either has committed.
        f.t.db().exec(u"create function slow_commit() returns trigger language plpgsql as "
                      "$$ begin perform pg_sleep(0.3); return null; end $$"_s);
        // A deferred constraint trigger fires at commit time, so each insert's commit sleeps 0.3
        // seconds while its row is still unseen by the other process.
        f.t.db().exec(u"create constraint trigger slow_commit after insert on userInfo deferrable initially deferred "
                      "for each row execute function slow_commit()"_s);
    }
    const int names = 4;
    // Both processes add 用户1 to 用户4, saving one name at a time.
    QProcess *first = startWorkstation(f.t, {u"add-users"_s, QString::number(names)});
    QProcess *second = startWorkstation(f.t, {u"add-users"_s, QString::number(names)});
    const QPair<int, QString> firstResult = finish(first);
    const QPair<int, QString> secondResult = finish(second);
    // Exit code 1, a refused name, is expected. A database failure, 2, is not, and the child's
    // output is then shown.
    QVERIFY2(firstResult.first != 2, qPrintable(firstResult.second));
    QVERIFY2(secondResult.first != 2, qPrintable(secondResult.second));
    // Exactly four rows: each name was saved once across the two processes.
    QCOMPARE(f.t.db().scalar(u"select count(*) from userInfo where uname like ?"_s, {u"用户%"_s}).toInt(), names);
}

void TestUsers::passwordChangedMeanwhile_data()
{
    QTest::addColumn<bool>("oldCipherForm");
    QTest::addColumn<QStringList>("task");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("shown");
    // Logging in with the old form succeeds and shows nothing. Its rewrite to a hash must not
    // replace the password set meanwhile.
    QTest::newRow("login rewrites the old form") << true << QStringList{u"login"_s, u"张三"_s, u"旧密码"_s} << 0
                                                 << QString();
    // The change ends refused as a wrong old password with exit code 1, and 另一个 stays.
    QTest::newRow("password change")
        << false << QStringList{u"change-password"_s, u"张三"_s, u"旧密码"_s, u"新密码"_s} << 1
        << u"旧密码不正确,请重新输入!"_s;
}

// Another workstation sets a password while this one has read the old one and is
// about to write: the password set there stands.
void TestUsers::passwordChangedMeanwhile()
{
    QFETCH(bool, oldCipherForm);
    QFETCH(QStringList, task);
    QFETCH(int, exitCode);
    QFETCH(QString, shown);
    Fixture f;
    const int id = f.addUser(u"张三"_s, oldCipherForm ? f.app.passwords().cipher().EncryptPassword(u"旧密码"_s, u"qe"_s)
                                                      : UserPasswords::store(u"旧密码"_s));
    QProcess *workstation = nullptr;
    {
        // The update stays uncommitted while the workstation starts and reaches the row.
        Transaction hold(f.t.db());
        f.t.db().exec(u"update userInfo set upass = ? where AutoID = ?"_s, {UserPasswords::store(u"另一个"_s), id});
        workstation = startWorkstation(f.t, task);
        // 1.5 seconds for the child to start, read the row and attempt its write before the
        // commit.
        QThread::msleep(1500);
        hold.commit();
    }
    const QPair<int, QString> result = finish(workstation);
    QCOMPARE(result.second, shown);
    QCOMPARE(result.first, exitCode);
    // The password committed here is the one stored afterwards.
    QCOMPARE(f.app.passwords().check(f.storedPassword(id), u"另一个"_s), UserPasswords::Verdict::Match);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Checked before any test setup, so a workstation child never runs the tests.
    if (app.arguments().value(1) == workstationSwitch)
        return runWorkstation(app.arguments());
    // 96 DPI applies only to the test windows, since it is set after the workstation branch.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestUsers test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "dbt_users.moc"
