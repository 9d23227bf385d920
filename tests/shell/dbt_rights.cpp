/*
 * Tests the rights check of AppContext, the rights dialog TRoleF, the rights button of the user
 * list and the TsjksjF upgrade against rows of the role table. Fixture starts with nobody logged
 * in and adds role rows directly, and roles reads them back per name in id order so duplicates
 * stay visible. The dialog helpers find a tree row by the name in column 1 and read or set the
 * check state in column 0.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "Db.h"
#include "ModalDriver.h"
#include "RightsTree.h"
#include "RoleFrm.h"
#include "TestDb.h"
#include "UserInfoFrm.h"
#include "sjksjFrm.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The program's context, with nobody logged in.
struct Fixture : AppFixture
{
    Fixture()
        : AppFixture({.login = Login::Nobody})
    {
    }
    void addRole(int userId, const QString &right, const QVariant &flag)
    {
        // flag may be null, and several rows for one user and right are inserted and kept as they
        // are.
        t.db().exec(u"insert into role (userid, rolename, flag) values (?, ?, ?)"_s, {userId, right, flag});
    }
    // name -> flags of the user's rows, in the order of their ids.
    QMap<QString, QList<int>> roles(int userId)
    {
        QMap<QString, QList<int>> result;
        QSqlQuery q = t.db().query(u"select rolename, flag from role where userid = ? order by AutoID"_s, {userId});
        while (q.next())
            result[q.value(0).toString()].append(q.value(1).toInt());
        return result;
    }
};

// The check box of the tree row with that name.
QModelIndex checkOf(TRoleF &dialog, const QString &name)
{
    QAbstractItemModel *model = dialog.findChild<QTreeView *>(u"cxTreeList1"_s)->model();
    // Takes only the first exact hit, searching into child rows so rights under a group are found
    // as well as the groups.
    const QModelIndexList found = model->match(model->index(0, 1), Qt::DisplayRole, name, 1,
                                               Qt::MatchExactly | Qt::MatchRecursive);
    // An invalid index when no row has that name, whose check state then reads as unticked.
    return found.isEmpty() ? QModelIndex() : found.first().siblingAtColumn(0);
}

bool ticked(TRoleF &dialog, const QString &name)
{
    return checkOf(dialog, name).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void tick(TRoleF &dialog, const QString &name, bool on)
{
    const QModelIndex index = checkOf(dialog, name);
    // index.model() gives a const pointer, so setData needs the cast.
    const_cast<QAbstractItemModel *>(index.model())->setData(index, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void click(QWidget *window, const QString &button)
{
    window->findChild<QAbstractButton *>(button)->click();
}

} // namespace

// The rights check, the rights dialog and the upgrade that grants the manager.
class TestRights : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void rightHoldsOnlyWithoutAWithdrawingRow_data();
    void rightHoldsOnlyWithoutAWithdrawingRow();
    void refusalShowsTheMessage();
    void dialogShowsEachRowsOwnStateAndSavesEveryRow();
    void selectAllAndNone();
    void rightsOfANewUserWaitForItsSave();
    void upgradeLeavesOneGrantedRow_data();
    void upgradeLeavesOneGrantedRow();
};

void TestRights::rightHoldsOnlyWithoutAWithdrawingRow_data()
{
    QTest::addColumn<QVariantList>("flags");
    QTest::addColumn<bool>("granted");
    QTest::newRow("no row") << QVariantList{} << false;
    QTest::newRow("granted") << QVariantList{1} << true;
    QTest::newRow("flag 0") << QVariantList{0} << false;
    QTest::newRow("flag null") << QVariantList{QVariant()} << false;
    // The rows show that a right holds only when the user has at least one row for it and every
    // row has flag 1; a single 0 or null row withdraws it, whatever the order.
    QTest::newRow("granted, then withdrawn") << QVariantList{1, 0} << false;
    QTest::newRow("withdrawn, then granted") << QVariantList{0, 1} << false;
    QTest::newRow("granted twice") << QVariantList{1, 1} << true;
}

void TestRights::rightHoldsOnlyWithoutAWithdrawingRow()
{
    QFETCH(QVariantList, flags);
    QFETCH(bool, granted);
    Fixture f;
    const int user = f.addUser(u"张三"_s);
    const int other = f.addUser(u"李四"_s);
    for (const QVariant &flag : flags)
        f.addRole(user, u"采购审核"_s, flag);
    // Rows of another user or of another right say nothing about this one.
    f.addRole(other, u"采购审核"_s, 1);
    f.addRole(user, u"采购汇总"_s, 1);
    f.app.setLogin(user, u"张三"_s);
    QCOMPARE(f.app.HasPermission(u"采购审核"_s), granted);
    // checkPermission gives the same answer but shows one message on refusal, which the entry
    // count checks; HasPermission shows none.
    QCOMPARE(f.app.checkPermission(u"采购审核"_s), granted);
    QCOMPARE(f.messages.entries.size(), granted ? 0 : 1);
}

void TestRights::refusalShowsTheMessage()
{
    Fixture f;
    f.app.setLogin(f.addUser(u"张三"_s), u"张三"_s);
    QVERIFY(!f.app.checkPermission(u"结算"_s));
    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.messages.entries[0].text, u"您没有权限操作此功能,请联系管理员"_s);
    QCOMPARE(f.messages.entries[0].caption, u"提示"_s);
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
}

void TestRights::dialogShowsEachRowsOwnStateAndSavesEveryRow()
{
    Fixture f;
    const int user = f.addUser(u"王五"_s);
    f.addRole(user, u"系统维护"_s, 1);
    f.addRole(user, u"修改密码"_s, 0);
    f.addRole(user, u"采购订单"_s, 1);
    f.addRole(user, u"结算"_s, 1);
    f.addRole(user, u"结算"_s, 0);

    TRoleF dialog(f.app);
    QAbstractItemModelTester tester(dialog.findChild<QTreeView *>(u"cxTreeList1"_s)->model());
    dialog.setEditUserName(u"王五"_s);
    dialog.EditUserID = QString::number(user);
    dialog.LoadUserRights();
    QCOMPARE(dialog.findChild<QLineEdit *>(u"EditUserName"_s)->text(), u"王五"_s);
    QVERIFY(ticked(dialog, u"系统维护"_s));
    QVERIFY(!ticked(dialog, u"修改密码"_s));   // the group's tick does not pass on while loading
    QVERIFY(ticked(dialog, u"采购订单"_s));
    QVERIFY(!ticked(dialog, u"结算"_s));       // shown as the rights check reads it
    QVERIFY(!ticked(dialog, u"采购审核"_s));

    // Ticking a group ticks its rights; clearing one of them leaves the group ticked.
    tick(dialog, u"基础数据维护"_s, true);
    for (const RightsGroup &group : rightsTree()) {
        for (const QString &right : group.rights)
            QCOMPARE(ticked(dialog, right), group.name == u"基础数据维护"_s || right == u"采购订单"_s);
    }
    tick(dialog, u"产品单位维护"_s, false);
    QVERIFY(ticked(dialog, u"基础数据维护"_s));

    // Saving twice must give the same rows: each right name ends with rows set to its tick,
    // missing ones added and existing ones updated, duplicates included, so a second save adds
    // nothing; 调拨查询, never ticked, gets one row with 0.
    for (int pass = 0; pass < 2; ++pass) {
        click(&dialog, u"RzBitBtn1"_s);
        const QMap<QString, QList<int>> rows = f.roles(user);
        QCOMPARE(rows.keys().size(), allRightNames().size());
        QCOMPARE(rows[u"结算"_s], (QList<int>{0, 0}));   // both duplicates updated
        QCOMPARE(rows[u"基础数据维护"_s], QList<int>{1});
        QCOMPARE(rows[u"员工信息维护"_s], QList<int>{1});
        QCOMPARE(rows[u"产品单位维护"_s], QList<int>{0});
        QCOMPARE(rows[u"修改密码"_s], QList<int>{0});
        QCOMPARE(rows[u"调拨查询"_s], QList<int>{0});
    }
    QCOMPARE(f.messages.texts(), (QStringList{u"权限设置成功"_s, u"权限设置成功"_s}));
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Information);
    // Logging in as the user then reads the saved rows: 员工信息维护, ticked through its group, holds,
    // and 结算 with both rows at 0 does not.
    f.app.setLogin(user, u"王五"_s);
    QVERIFY(f.app.HasPermission(u"员工信息维护"_s));
    QVERIFY(!f.app.HasPermission(u"结算"_s));
}

void TestRights::selectAllAndNone()
{
    Fixture f;
    TRoleF dialog(f.app);
    dialog.EditUserID = QString::number(f.managerId());
    dialog.LoadUserRights();
    const QStringList names = allRightNames();
    // The manager holds all 50 rights, so every box starts ticked; RzBitBtn4 clears them all and
    // RzBitBtn3 ticks them again, without saving.
    QCOMPARE(names.size(), 50);
    for (const QString &name : names)
        QVERIFY2(ticked(dialog, name), qPrintable(name));
    click(&dialog, u"RzBitBtn4"_s);
    for (const QString &name : names)
        QVERIFY2(!ticked(dialog, name), qPrintable(name));
    click(&dialog, u"RzBitBtn3"_s);
    for (const QString &name : names)
        QVERIFY2(ticked(dialog, name), qPrintable(name));
}

void TestRights::rightsOfANewUserWaitForItsSave()
{
    Fixture f;
    f.app.setLogin(f.managerId(), u"经理"_s);
    ConnSettings settings;
    settings.defaultPassword = u"647"_s;
    f.app.setSettings(settings);

    TUserInfoF list(f.app);
    list.show();
    click(&list, u"btnAdd"_s);
    auto *view = list.findChild<QAbstractItemView *>(u"cxTreeList1"_s);
    // Names the new row in the tree's current cell without saving, so the user is still unsaved
    // when the rights button is pressed.
    view->model()->setData(view->currentIndex(), u"新人"_s);
    QStringList roleShownFor;
    // Polls for a rights dialog for as long as the test runs, so one that should not come fails the
    // test instead of waiting for a click.
    QTimer driver;
    driver.setInterval(10);
    connect(&driver, &QTimer::timeout, this, [&] {
        auto *role = qobject_cast<TRoleF *>(QApplication::activeModalWidget());
        if (!role || !role->isVisible())
            return;
        // Records the user id the dialog was opened for, then ticks all, saves and presses
        // RzBitBtn2.
        roleShownFor << role->EditUserID;
        QCOMPARE(role->findChild<QLineEdit *>(u"EditUserName"_s)->text(), u"新人"_s);
        click(role, u"RzBitBtn3"_s);
        click(role, u"RzBitBtn1"_s);
        click(role, u"RzBitBtn2"_s);
    });
    driver.start();

    // Before the save the button only shows an information message: no dialog comes up and no role
    // rows are written for the id -1.
    click(&list, u"RzToolButton1"_s);
    QVERIFY(roleShownFor.isEmpty());
    QCOMPARE(f.messages.texts(), QStringList{u"请先保存新增的用户,再设置权限!"_s});
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Information);
    QVERIFY(f.roles(-1).isEmpty());

    click(&list, u"btnSave"_s);
    const int saved = f.t.db().scalar(u"select AutoID from userInfo where uname = ?"_s, {u"新人"_s}).toInt();
    QVERIFY(saved > 0);
    // After the save the dialog opens once, for the saved id, and its tick-all and save write a
    // row for each of the 50 rights.
    click(&list, u"RzToolButton1"_s);
    QCOMPARE(roleShownFor, QStringList{QString::number(saved)});
    QCOMPARE(f.roles(saved).size(), 50);
    QVERIFY(f.roles(-1).isEmpty());
}

void TestRights::upgradeLeavesOneGrantedRow_data()
{
    QTest::addColumn<QVariantList>("flags");
    QTest::addColumn<int>("rows");
    QTest::newRow("no row") << QVariantList{} << 1;
    QTest::newRow("withdrawn") << QVariantList{0} << 1;
    QTest::newRow("duplicates stay, all granted") << QVariantList{0, 1} << 2;
}

void TestRights::upgradeLeavesOneGrantedRow()
{
    QFETCH(QVariantList, flags);
    QFETCH(int, rows);
    Fixture f;
    const int manager = f.managerId();
    const QString right = u"用户权限设置"_s;
    // Removes the manager's rows for this right so each case starts from only the listed flags.
    f.t.db().exec(u"delete from role where userid = ? and rolename = ?"_s, {manager, right});
    for (const QVariant &flag : flags)
        f.addRole(manager, right, flag);

    TsjksjF dialog(f.app);
    // Running the upgrade twice checks that a second run leaves the rows as they are.
    click(&dialog, u"RzBitBtn1"_s);
    click(&dialog, u"RzBitBtn1"_s);

    // Each case ends with all its rows at 1: no row becomes one row, a single 0 is set to 1, and
    // two duplicates both become 1 instead of merging.
    QCOMPARE(f.roles(manager)[right], QList<int>(rows, 1));
    QCOMPARE(f.roles(manager).size(), 50);
    // Each run adds one completion line to the memo and one OK message with no icon.
    QCOMPARE(dialog.findChild<QPlainTextEdit *>(u"MemoMsg"_s)->toPlainText(), u"完成\n完成"_s);
    QCOMPARE(f.messages.texts(), (QStringList{u"OK"_s, u"OK"_s}));
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::None);
    f.app.setLogin(manager, u"经理"_s);
    QVERIFY(f.app.HasPermission(right));
}

QTEST_MAIN(TestRights)
#include "dbt_rights.moc"
