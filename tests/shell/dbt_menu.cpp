#include "AppContext.h"
#include "Db.h"
#include "MainFrm.h"
#include "ModalDriver.h"
#include "Progress.h"
#include "RecordingMessages.h"
#include "TestDb.h"
#include "UserInfoFrm.h"
#include "WindowRegistry.h"

#include <QDesktopServices>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTreeView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The main window over a test database, logged in as the manager (who holds every
// right) unless a test logs in someone else.
struct Fixture
{
    TestDb t;
    QTemporaryDir folder;
    RecordingMessages messages;
    NullProgress progress;
    AppContext app{messages, progress};
    TMainF mainF{app};

    Fixture()
    {
        app.setDb(Db::open(t.config()));
        app.setPaths(AppPaths::forProgramFolder(folder.path()));
        app.setLogin(userId(u"经理"_s), u"经理"_s);
    }
    int userId(const QString &name)
    {
        return t.db().scalar(u"select AutoID from userInfo where uname = ?"_s, {name}).toInt();
    }
    QAction *action(const QString &name) const { return mainF.findChild<QAction *>(name); }
    QList<QMdiSubWindow *> children() { return mainF.mdiArea()->subWindowList(); }
    // Every kind as an MDI child named after its number, counting what each creates.
    void registerEveryKindAsChild(QHash<int, int> *created = nullptr)
    {
        for (int k = 0; k <= int(WindowKind::About); ++k) {
            app.windows().registerMdiChild(WindowKind(k), [k, created](AppContext &, QWidget *) {
                if (created)
                    ++(*created)[k];
                auto *w = new QWidget;
                w->setObjectName(u"kind%1"_s.arg(k));
                return w;
            });
        }
    }
};

// The menu items in menu order, hidden ones included.
QList<QAction *> menuItems(const TMainF &mainF)
{
    QList<QAction *> items;
    for (QAction *top : mainF.findChild<QMenuBar *>(u"MainMenu1"_s)->actions()) {
        if (top->menu())
            items << top->menu()->actions();
        else
            items << top;
    }
    return items;
}

const QStringList helpItems = {u"N34"_s, u"N35"_s, u"N36"_s, u"N7"_s};

QString kindName(WindowKind kind)
{
    return u"kind%1"_s.arg(int(kind));
}

} // namespace

// The menu and toolbar commands: rights, one list window per kind, modal dialogs and
// the help files.
class TestMenu : public QObject
{
    Q_OBJECT
public slots:
    void openUrl(const QUrl &url) { m_opened << url; }

private slots:
    void init()
    {
        PLDR_REQUIRE_ENGINE();
        m_opened.clear();
    }
    void menuOrderAndHiddenItems();
    void commandsWithoutWindowsAreDisabled();
    void rightsDecideWhichCommandsOpen_data();
    void rightsDecideWhichCommandsOpen();
    void oneListWindowPerKind();
    void dialogIsModalAndFreed();
    void passwordChangeNeedsTheUsersRow();
    void rightsCheckFailureIsShown();
    void helpEntries_data();
    void helpEntries();

private:
    QList<QUrl> m_opened;
};

void TestMenu::menuOrderAndHiddenItems()
{
    Fixture f;
    QStringList titles;
    for (QAction *top : f.mainF.findChild<QMenuBar *>(u"MainMenu1"_s)->actions())
        titles << top->text();
    QCOMPARE(titles, (QStringList{u"采购管理"_s, u"销售管理"_s, u"调拨管理"_s, u"结算管理"_s, u"汇总报表查询"_s,
                                  u"基础数据维护"_s, u"系统维护"_s, u"关于"_s, u"Velmora软件"_s}));
    QStringList hidden;
    for (QAction *item : menuItems(f.mainF)) {
        if (!item->isVisible())
            hidden << item->text();
    }
    QCOMPARE(hidden, (QStringList{u"实时库存汇总统计"_s, u"库存修改"_s, u"Velmora软件"_s}));
    QCOMPARE(menuItems(f.mainF).size(), 49);
}

void TestMenu::commandsWithoutWindowsAreDisabled()
{
    Fixture f;
    QStringList enabled;
    // A hidden item always reports itself disabled; shown, it tells what it would be.
    for (QAction *item : menuItems(f.mainF))
        item->setVisible(true);
    for (QAction *item : menuItems(f.mainF)) {
        if (item->isEnabled() && item->objectName() != u"stockEdit"_s)
            enabled << item->objectName();
    }
    // The user list, the password change and the upgrade are built; so are the help entries.
    QCOMPARE(enabled, (QStringList{u"N17"_s, u"N18"_s, u"N25"_s, u"N34"_s, u"N35"_s, u"N36"_s, u"N7"_s}));
    for (const QString &button : {u"RzToolButton1"_s, u"RzToolButton2"_s, u"RzToolButton3"_s, u"RzToolButton4"_s})
        QVERIFY2(!f.action(button)->isEnabled(), qPrintable(button));

    // A window registered later enables its command and the toolbar button sharing it.
    f.app.windows().registerMdiChild(WindowKind::PurchaseList, [](AppContext &, QWidget *) { return new QWidget; });
    QVERIFY(f.action(u"N15"_s)->isEnabled());
    QVERIFY(f.action(u"RzToolButton1"_s)->isEnabled());
    QVERIFY(!f.action(u"RzToolButton2"_s)->isEnabled());
}

void TestMenu::rightsDecideWhichCommandsOpen_data()
{
    QTest::addColumn<bool>("manager");
    QTest::newRow("manager, every right") << true;
    QTest::newRow("user without role rows") << false;
}

void TestMenu::rightsDecideWhichCommandsOpen()
{
    QFETCH(bool, manager);
    Fixture f;
    if (!manager) {
        const int id = f.t.db().insert(u"insert into userInfo (uname, utruename) values (?, ?)"_s, {u"新人"_s, u"新人"_s});
        f.app.setLogin(id, u"新人"_s);
    }
    f.registerEveryKindAsChild();

    // The new documents and the other costs wait for their presets.
    const QStringList presetPending = {u"N40"_s, u"t1"_s, u"N46"_s, u"q1"_s};
    QStringList disabled;
    QStringList opened;
    int refusals = 0;
    for (QAction *item : menuItems(f.mainF)) {
        item->setVisible(true);   // Qt triggers no hidden item
        const QString name = item->objectName();
        if (helpItems.contains(name) || name == u"stockEdit"_s)
            continue;
        if (!item->isEnabled()) {
            disabled << name;
            continue;
        }
        const qsizetype before = f.children().size();
        const qsizetype messagesBefore = f.messages.entries.size();
        item->trigger();
        if (f.children().size() == before + 1)
            opened << name;
        else
            QCOMPARE(f.children().size(), before);
        if (f.messages.entries.size() > messagesBefore) {
            QCOMPARE(f.messages.entries.size(), messagesBefore + 1);
            QCOMPARE(f.messages.entries.last().text, u"您没有权限操作此功能,请联系管理员"_s);
            ++refusals;
        }
    }
    QCOMPARE(disabled, presetPending);
    if (manager) {
        QCOMPARE(opened.size(), 40);
        QCOMPARE(refusals, 0);
    } else {
        QCOMPARE(opened, (QStringList{u"N23"_s, u"c1"_s, u"N25"_s, u"N37"_s}));
        QCOMPARE(refusals, 36);
    }
    // Every command opened a window of its own kind.
    QSet<QString> kinds;
    for (QMdiSubWindow *sub : f.children())
        kinds.insert(sub->widget()->objectName());
    QCOMPARE(kinds.size(), opened.size());

    // The toolbar button "实时库存" asks no right either.
    f.mainF.mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.action(u"RzToolButton4"_s)->trigger();
    QCOMPARE(f.children().size(), 1);
    QCOMPARE(f.children()[0]->widget()->objectName(), kindName(WindowKind::RealTimeStock));
}

void TestMenu::oneListWindowPerKind()
{
    Fixture f;
    QHash<int, int> created;
    f.registerEveryKindAsChild(&created);
    auto active = [&f] {
        QMdiSubWindow *sub = f.mainF.mdiArea()->activeSubWindow();
        return sub ? sub->widget()->objectName() : QString();
    };

    f.action(u"N15"_s)->trigger();
    f.action(u"x1"_s)->trigger();
    QCOMPARE(active(), kindName(WindowKind::SalesLineQuery));
    f.action(u"N15"_s)->trigger();
    QCOMPARE(active(), kindName(WindowKind::PurchaseList));
    f.action(u"x1"_s)->trigger();
    f.action(u"RzToolButton1"_s)->trigger();
    QCOMPARE(active(), kindName(WindowKind::PurchaseList));
    // The transfer line query opens beside the sales line query.
    f.action(u"mniN51"_s)->trigger();
    QCOMPARE(active(), kindName(WindowKind::TransferLineQuery));
    QCOMPARE(f.children().size(), 3);
    QCOMPARE(created.value(int(WindowKind::PurchaseList)), 1);
    QCOMPARE(created.value(int(WindowKind::SalesLineQuery)), 1);

    // A list frees itself when closed, and is made anew when asked for again.
    QPointer<QMdiSubWindow> purchaseList = f.children()[0];
    purchaseList->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(purchaseList.isNull());
    f.action(u"RzToolButton1"_s)->trigger();
    QCOMPARE(created.value(int(WindowKind::PurchaseList)), 2);
    QCOMPARE(f.children().size(), 3);
}

void TestMenu::dialogIsModalAndFreed()
{
    Fixture f;
    QPointer<TUserInfoF> shown;
    bool wasShown = false;
    whenModal<TUserInfoF>([&](TUserInfoF *dialog) {
        shown = dialog;
        wasShown = true;
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->parentWidget(), &f.mainF);
        QCOMPARE(dialog->findChild<QTreeView *>(u"cxTreeList1"_s)->model()->rowCount(), 1);
        dialog->close();
    });
    f.action(u"N17"_s)->trigger();
    QVERIFY(wasShown);
    QVERIFY(shown.isNull());
    QVERIFY(f.children().isEmpty());
    QCOMPARE(f.messages.entries.size(), 0);
}

void TestMenu::passwordChangeNeedsTheUsersRow()
{
    Fixture f;
    f.registerEveryKindAsChild();
    // Logged in as a user deleted meanwhile who held the right: nothing opens, nothing is said.
    const int gone = f.t.db().insert(u"insert into userInfo (uname) values (?)"_s, {u"走了"_s});
    f.t.db().exec(u"insert into role (userid, rolename, flag) values (?, ?, 1)"_s, {gone, u"修改密码"_s});
    f.t.db().exec(u"delete from userInfo where AutoID = ?"_s, {gone});
    f.app.setLogin(gone, u"走了"_s);
    f.action(u"N18"_s)->trigger();
    QVERIFY(f.children().isEmpty());
    QVERIFY(f.messages.entries.isEmpty());

    f.app.setLogin(f.userId(u"经理"_s), u"经理"_s);
    f.action(u"N18"_s)->trigger();
    QCOMPARE(f.children().size(), 1);
}

void TestMenu::rightsCheckFailureIsShown()
{
    Fixture f;
    f.registerEveryKindAsChild();
    f.t.db().exec(u"drop table role"_s);
    f.action(u"N15"_s)->trigger();
    QVERIFY(f.children().isEmpty());
    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Critical);
}

void TestMenu::helpEntries_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("file");
    QTest::newRow("N34") << u"N34"_s << u"Velmora软件.chm"_s;
    QTest::newRow("N35") << u"N35"_s << u"Velmora型材五金进销存软件操作说明.chm"_s;
    QTest::newRow("N36") << u"N36"_s << u"Velmora型材五金进销存操作演示.exe"_s;
    QTest::newRow("N7") << u"N7"_s << u"Velmora软件.chm"_s;
}

void TestMenu::helpEntries()
{
    QFETCH(QString, item);
    QFETCH(QString, file);
    Fixture f;
    // No right is asked: a user without rows reaches the files too.
    const int id = f.t.db().insert(u"insert into userInfo (uname) values (?)"_s, {u"新人"_s});
    f.app.setLogin(id, u"新人"_s);
    f.action(item)->setVisible(true);   // N7 is hidden, and Qt triggers no hidden item
    QDesktopServices::setUrlHandler(u"file"_s, this, "openUrl");
    auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(u"file"_s); });

    f.action(item)->trigger();
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.messages.entries[0].caption, u"提示"_s);
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
    QVERIFY2(f.messages.entries[0].text.contains(file), qPrintable(f.messages.entries[0].text));

    const QString path = f.app.paths().AppPath + file;
    QFile help(path);
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.close();
    f.action(item)->trigger();
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(f.messages.entries.size(), 1);
}

QTEST_MAIN(TestMenu)
#include "dbt_menu.moc"
