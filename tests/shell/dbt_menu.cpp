/*
 * Tests the main window TMainF's menu bar and toolbar. It covers the menu layout and hidden items,
 * which commands are enabled by registered windows, the right each command asks, reuse of one MDI
 * child per kind, modal dialogs, the presets handed to new windows, and the help entries. The
 * Fixture opens the main window over a test database as the manager; registerEveryKindAsChild
 * replaces every window kind with a plain widget named "kind" plus its number, so a test sees
 * which kind opened by object name. commandTable ties each item or toolbar button to its menu,
 * caption, right and kind, and several tests walk it. rightNames is the full list of fifty rights.
 * TestMenu also acts as the file URL handler, so help files handed to the desktop are recorded in
 * m_opened instead.
 */
#include "AbortFrm.h"
#include "AppContext.h"
#include "AppFixture.h"
#include "Db.h"
#include "MainFrm.h"
#include "ModalDriver.h"
#include "RightsTree.h"
#include "SjkFrm.h"
#include "TestDb.h"
#include "Transaction.h"
#include "UserInfoFrm.h"
#include "WindowRegistry.h"

#include <QDesktopServices>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>
#include <QAbstractItemView>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The main window over a test database, logged in as the manager (who holds every
// right) unless a test logs in someone else.
struct Fixture : AppFixture
{
    // Built from the base's app, which is already set up because base classes are constructed
    // before members.
    TMainF mainF{app};

    // QObject::findChild returns nullptr when no action has that object name.
    QAction *action(const QString &name) const { return mainF.findChild<QAction *>(name); }
    QList<QMdiSubWindow *> children() { return mainF.mdiArea()->subWindowList(); }
    // Every kind as an MDI child named after its number, counting what each creates.
    void registerEveryKindAsChild(QHash<int, int> *created = nullptr)
    {
        // Registers each WindowKind value from 0 up to About. When a counter hash is given, each
        // factory call adds one under its kind number; with nullptr nothing is counted.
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
    // A top-level entry with a menu contributes that menu's items. One without a menu counts as an
    // item itself, which is how the "Velmora软件" title appears among the hidden items.
    for (QAction *top : mainF.findChild<QMenuBar *>(u"MainMenu1"_s)->actions()) {
        if (top->menu())
            items << top->menu()->actions();
        else
            items << top;
    }
    return items;
}

// Help items ask no right and open no window, so the command comparison leaves them out.
const QStringList helpItems = {u"N34"_s, u"N35"_s, u"N36"_s, u"N7"_s};

// The commands that open windows: menu items in menu order, then the toolbar buttons
// (menu empty). An empty right means the command asks none.
struct Command
{
    // Object name of the menu item or toolbar button.
    QString item;
    // Top-level menu title; empty for toolbar buttons.
    QString menu;
    QString caption;
    // Right the command checks; empty when it checks none.
    QString right;
    WindowKind kind;
};

// The menu entries must follow menu order, since commandsInMenuOrder compares them item by item.
// The four toolbar buttons at the end reuse the kinds and rights of menu commands.
const QList<Command> commandTable = {
    {u"N40"_s, u"采购管理"_s, u"采购订单"_s, u"采购订单"_s, WindowKind::PurchaseEditor},
    {u"N15"_s, u"采购管理"_s, u"采购审核"_s, u"采购审核"_s, WindowKind::PurchaseList},
    {u"N16"_s, u"采购管理"_s, u"采购汇总"_s, u"采购汇总"_s, WindowKind::PurchaseSummary},
    {u"r1"_s, u"采购管理"_s, u"采购查询"_s, u"采购查询"_s, WindowKind::PurchaseLineQuery},
    {u"t1"_s, u"销售管理"_s, u"销售订单"_s, u"销售订单"_s, WindowKind::SalesEditor},
    {u"N26"_s, u"销售管理"_s, u"销售审核"_s, u"销售审核"_s, WindowKind::SalesList},
    {u"N21"_s, u"销售管理"_s, u"销售汇总"_s, u"销售汇总"_s, WindowKind::SalesSummary},
    {u"x1"_s, u"销售管理"_s, u"销售查询"_s, u"销售查询"_s, WindowKind::SalesLineQuery},
    {u"N46"_s, u"调拨管理"_s, u"调拨仓库"_s, u"调拨仓库"_s, WindowKind::TransferEditor},
    {u"N47"_s, u"调拨管理"_s, u"调拨审核"_s, u"调拨审核"_s, WindowKind::TransferList},
    {u"N49"_s, u"调拨管理"_s, u"调拨汇总"_s, u"调拨汇总"_s, WindowKind::TransferSummary},
    {u"mniN51"_s, u"调拨管理"_s, u"调拨查询"_s, u"调拨查询"_s, WindowKind::TransferLineQuery},
    {u"N28"_s, u"结算管理"_s, u"结算"_s, u"结算"_s, WindowKind::Settlement},
    {u"N29"_s, u"结算管理"_s, u"利润分析"_s, u"利润分析"_s, WindowKind::ProfitAnalysis},
    {u"q1"_s, u"结算管理"_s, u"其它费用管理"_s, QString(), WindowKind::OtherCosts},
    {u"N19"_s, u"汇总报表查询"_s, u"采购结算统计"_s, u"采购结算统计"_s, WindowKind::PurchaseSettlementStats},
    {u"N24"_s, u"汇总报表查询"_s, u"销售结算统计"_s, u"销售结算统计"_s, WindowKind::SalesSettlementStats},
    {u"N20"_s, u"汇总报表查询"_s, u"收付款统计"_s, u"收付款统计"_s, WindowKind::PaymentStats},
    {u"N23"_s, u"汇总报表查询"_s, u"实时库存汇总统计"_s, QString(), WindowKind::RealTimeStock},
    {u"N43"_s, u"汇总报表查询"_s, u"兑换积分查询"_s, u"兑换积分查询"_s, WindowKind::PointsExchangeQuery},
    {u"y2"_s, u"汇总报表查询"_s, u"业务员查询统计"_s, u"业务员查询统计"_s, WindowKind::CommissionQuery},
    {u"N42"_s, u"汇总报表查询"_s, u"库存综合查询"_s, u"库存综合查询"_s, WindowKind::StockQuery},
    {u"N48"_s, u"汇总报表查询"_s, u"库存预警查询"_s, u"库存预警查询"_s, WindowKind::StockWarningQuery},
    {u"c1"_s, u"汇总报表查询"_s, u"材料合成入库"_s, QString(), WindowKind::MaterialSynthesis},
    {u"mniN50"_s, u"汇总报表查询"_s, u"产品出入库明细表"_s, u"产品出入库明细表"_s, WindowKind::InOutDetailReport},
    {u"N13"_s, u"基础数据维护"_s, u"产品及系列维护"_s, u"产品及系列维护"_s, WindowKind::Products},
    {u"N8"_s, u"基础数据维护"_s, u"供应商信息维护"_s, u"供应商信息维护"_s, WindowKind::Suppliers},
    {u"N14"_s, u"基础数据维护"_s, u"客户资料维护"_s, u"客户资料维护"_s, WindowKind::Customers},
    {u"y1"_s, u"基础数据维护"_s, u"员工信息维护"_s, u"员工信息维护"_s, WindowKind::Staff},
    {u"N9"_s, u"基础数据维护"_s, u"仓库信息维护"_s, u"仓库信息维护"_s, WindowKind::Warehouses},
    {u"N10"_s, u"基础数据维护"_s, u"产品单位维护"_s, u"产品单位维护"_s, WindowKind::Units},
    {u"N11"_s, u"基础数据维护"_s, u"产品颜色维护"_s, u"产品颜色维护"_s, WindowKind::Colours},
    {u"N12"_s, u"基础数据维护"_s, u"包装方式维护"_s, u"包装方式维护"_s, WindowKind::Packagings},
    {u"N22"_s, u"基础数据维护"_s, u"加工要求维护"_s, u"加工要求维护"_s, WindowKind::ProcessingRequirements},
    {u"N41"_s, u"基础数据维护"_s, u"会员积分设置"_s, u"会员积分设置"_s, WindowKind::PointsRule},
    {u"N44"_s, u"基础数据维护"_s, u"业务员提成设置"_s, u"业务员提成设置"_s, WindowKind::CommissionRule},
    {u"N17"_s, u"系统维护"_s, u"用户权限设置"_s, u"用户权限设置"_s, WindowKind::UserList},
    {u"N27"_s, u"系统维护"_s, u"系统参数设置"_s, u"系统参数设置"_s, WindowKind::SystemSettings},
    {u"N18"_s, u"系统维护"_s, u"修改密码"_s, u"修改密码"_s, WindowKind::PasswordChange},
    {u"N30"_s, u"系统维护"_s, u"备份数据库"_s, u"备份数据库"_s, WindowKind::DatabaseBackup},
    {u"N31"_s, u"系统维护"_s, u"还原数据库"_s, u"还原数据库"_s, WindowKind::DatabaseRestore},
    {u"N25"_s, u"系统维护"_s, u"升级数据库"_s, u"升级数据库"_s, WindowKind::DatabaseUpgrade},
    {u"N38"_s, u"系统维护"_s, u"系统初始化"_s, u"系统初始化"_s, WindowKind::SystemReset},
    {u"N37"_s, u"关于"_s, u"关于Velmora软件"_s, QString(), WindowKind::About},
    {u"RzToolButton1"_s, QString(), u"入库单"_s, u"采购审核"_s, WindowKind::PurchaseList},
    {u"RzToolButton2"_s, QString(), u"入库汇总"_s, u"采购汇总"_s, WindowKind::PurchaseSummary},
    {u"RzToolButton3"_s, QString(), u"销售单"_s, u"销售审核"_s, WindowKind::SalesList},
    {u"RzToolButton4"_s, QString(), u"实时库存"_s, QString(), WindowKind::RealTimeStock},
};

// The rights a user can be given: each group followed by its rights.
const QStringList rightNames = {
    u"采购管理"_s, u"采购订单"_s, u"采购审核"_s, u"采购汇总"_s, u"采购查询"_s, u"执行采购订单"_s,
    u"销售管理"_s, u"销售订单"_s, u"销售审核"_s, u"销售汇总"_s, u"销售查询"_s, u"执行销售单"_s,
    u"结算管理"_s, u"结算"_s, u"利润分析"_s,
    u"汇总报表查询"_s, u"采购结算统计"_s, u"销售结算统计"_s, u"收付款统计"_s, u"兑换积分查询"_s,
    u"业务员查询统计"_s, u"库存综合查询"_s, u"库存预警查询"_s, u"库存数据导入导出"_s, u"产品出入库明细表"_s,
    u"基础数据维护"_s, u"产品及系列维护"_s, u"供应商信息维护"_s, u"客户资料维护"_s, u"员工信息维护"_s,
    u"仓库信息维护"_s, u"产品单位维护"_s, u"产品颜色维护"_s, u"包装方式维护"_s, u"加工要求维护"_s,
    u"会员积分设置"_s, u"业务员提成设置"_s,
    u"系统维护"_s, u"用户权限设置"_s, u"修改密码"_s, u"备份数据库"_s, u"还原数据库"_s, u"升级数据库"_s,
    u"系统初始化"_s, u"系统参数设置"_s,
    u"调拨单管理"_s, u"调拨仓库"_s, u"调拨审核"_s, u"调拨汇总"_s, u"调拨查询"_s,
};

// Matches the object name registerEveryKindAsChild gives its widgets; a kind whose value is 3
// gives "kind3".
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
    // Invoked by name through QDesktopServices::setUrlHandler, so it must stay a slot.
    void openUrl(const QUrl &url) { m_opened << url; }

private slots:
    void init()
    {
        PLDR_REQUIRE_ENGINE();
        // Clears the URLs a previous test recorded.
        m_opened.clear();
    }
    void menuOrderAndHiddenItems();
    void commandsWithoutWindowsAreDisabled();
    void disabledToolbarButtonsLookDisabled();
    void commandsInMenuOrder();
    void commandAsksItsOwnRight_data();
    void commandAsksItsOwnRight();
    void rightNamesAreTheTreesFifty();
    void oneListWindowPerKind();
    void listWindowOpensAtItsOwnSize();
    void dialogIsModalAndFreed();
    void backupAndRestoreOpenTheirDialog();
    void commandOpensItsDialog_data();
    void commandOpensItsDialog();
    void presetsReachTheWindow_data();
    void presetsReachTheWindow();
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
    // Exactly three items start hidden.
    QCOMPARE(hidden, (QStringList{u"实时库存汇总统计"_s, u"库存修改"_s, u"Velmora软件"_s}));
    // That is the 44 command items of commandTable, plus the four help items and stockEdit.
    QCOMPARE(menuItems(f.mainF).size(), 49);
}

void TestMenu::commandsWithoutWindowsAreDisabled()
{
    Fixture f;
    QStringList enabled;
    // A hidden item always reports itself disabled; shown, it tells what it would be.
    for (QAction *item : menuItems(f.mainF))
        item->setVisible(true);
    // stockEdit is left out of the enabled list whatever its state.
    for (QAction *item : menuItems(f.mainF)) {
        if (item->isEnabled() && item->objectName() != u"stockEdit"_s)
            enabled << item->objectName();
    }
    // The user list, the print settings, the password change, backup, restore, the upgrade,
    // the initialisation and the about box are built; so are the help entries.
    QCOMPARE(enabled, (QStringList{u"N17"_s, u"N27"_s, u"N18"_s, u"N30"_s, u"N31"_s, u"N25"_s, u"N38"_s,
                                   u"N34"_s, u"N35"_s, u"N36"_s, u"N37"_s, u"N7"_s}));
    // No list kind is registered yet, so all four toolbar buttons start disabled.
    for (const QString &button : {u"RzToolButton1"_s, u"RzToolButton2"_s, u"RzToolButton3"_s, u"RzToolButton4"_s})
        QVERIFY2(!f.action(button)->isEnabled(), qPrintable(button));

    // A window registered later enables its command and the toolbar button sharing it.
    f.app.windows().registerMdiChild(WindowKind::PurchaseList, [](AppContext &, QWidget *) { return new QWidget; });
    // N15 and RzToolButton1 both open PurchaseList, so one registration enables both, while
    // RzToolButton2, which opens PurchaseSummary, stays disabled.
    QVERIFY(f.action(u"N15"_s)->isEnabled());
    QVERIFY(f.action(u"RzToolButton1"_s)->isEnabled());
    QVERIFY(!f.action(u"RzToolButton2"_s)->isEnabled());
}

void TestMenu::commandsInMenuOrder()
{
    Fixture f;
    QStringList shown;
    for (QAction *top : f.mainF.findChild<QMenuBar *>(u"MainMenu1"_s)->actions()) {
        // Top-level entries without a menu are skipped; they are not in the command part of
        // commandTable.
        if (!top->menu())
            continue;
        for (QAction *item : top->menu()->actions()) {
            if (!helpItems.contains(item->objectName()) && item->objectName() != u"stockEdit"_s)
                shown << top->text() + u'/' + item->text() + u'=' + item->objectName();
        }
    }
    QStringList expected;
    // Only menu rows form the expected list; toolbar rows are checked below by caption alone.
    for (const Command &command : commandTable) {
        if (!command.menu.isEmpty())
            expected << command.menu + u'/' + command.caption + u'=' + command.item;
    }
    QCOMPARE(shown, expected);
    for (const Command &command : commandTable) {
        if (command.menu.isEmpty())
            QCOMPARE(f.action(command.item)->text(), command.caption);
    }
}

namespace {

// How strongly a picture stands out from a white background.
double ink(const QImage &picture)
{
    // Each pixel adds its opacity times its darkness. An opaque black pixel adds 1, a white or
    // fully transparent one adds 0, and an opaque gray of 128 adds about 0.5.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += qAlpha(p) / 255.0 * (255 - qGray(p)) / 255.0;
        }
    }
    return sum;
}

} // namespace

void TestMenu::disabledToolbarButtonsLookDisabled()
{
    Fixture f;
    auto *toolbar = f.mainF.findChild<QToolBar *>(u"RzToolbar1"_s);
    for (QAction *action : toolbar->actions()) {
        // Separators carry no icon and are skipped.
        if (action->isSeparator())
            continue;
        const double normal = ink(action->icon().pixmap(toolbar->iconSize(), QIcon::Normal).toImage());
        const double disabled = ink(action->icon().pixmap(toolbar->iconSize(), QIcon::Disabled).toImage());
        // A disabled icon must carry less than half the ink of its normal form.
        QVERIFY2(disabled < normal / 2, qPrintable(u"%1: %2 of %3"_s.arg(action->text()).arg(disabled).arg(normal)));
    }
}

void TestMenu::commandAsksItsOwnRight_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("kind");
    for (const Command &command : commandTable) {
        // Each row is named by item and caption, because toolbar buttons repeat the kinds of menu
        // commands.
        QTest::addRow("%s %s", qPrintable(command.item), qPrintable(command.caption))
            << command.item << command.right << int(command.kind);
    }
}

// A user holding that one right opens the command's own window; a user holding every
// other right is refused. So a command that asks another command's right fails here.
void TestMenu::commandAsksItsOwnRight()
{
    QFETCH(QString, item);
    QFETCH(QString, right);
    QFETCH(int, kind);
    Fixture f;
    // Every kind is registered, so whichever kind the command opens, it appears as a named child.
    f.registerEveryKindAsChild();
    QAction *action = f.action(item);
    QVERIFY(action);
    action->setVisible(true);   // Qt triggers no hidden item
    QVERIFY(action->isEnabled());

    // Adds a fresh user and that user's role rows in one transaction, then logs the user in. Each
    // call creates another user, so the second call does not inherit the first user's rights.
    auto userWith = [&f](const QString &name, const QStringList &rights) {
        Transaction tx(f.t.db());
        const int id = f.t.db().insert(u"insert into userInfo (uname, utruename) values (?, ?)"_s, {name, name});
        for (const QString &r : rights)
            f.t.db().exec(u"insert into role (userid, rolename, flag) values (?, ?, 1)"_s, {id, r});
        tx.commit();
        f.app.setLogin(id, name);
    };
    auto opened = [&f] {
        QStringList kinds;
        for (QMdiSubWindow *sub : f.children())
            kinds << sub->widget()->objectName();
        return kinds;
    };

    // For a command asking no right, a user without any role rows must still open it.
    userWith(u"只有这一项"_s, right.isEmpty() ? QStringList() : QStringList{right});
    action->trigger();
    QCOMPARE(opened(), QStringList{kindName(WindowKind(kind))});
    QVERIFY(f.messages.entries.isEmpty());
    // A command asking no right has no right to withhold, so there is no refusal to test.
    if (right.isEmpty())
        return;

    // Deferred deletes are flushed so the closed sub-windows leave the list before the refusal is
    // checked.
    f.mainF.mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList others = rightNames;
    others.removeAll(right);
    userWith(u"除了这一项"_s, others);
    action->trigger();
    QCOMPARE(opened(), QStringList());
    QCOMPARE(f.messages.texts(), QStringList{u"您没有权限操作此功能,请联系管理员"_s});
}

void TestMenu::rightNamesAreTheTreesFifty()
{
    // The list must equal allRightNames in content and order, and every right in commandTable must
    // be one of the fifty.
    QCOMPARE(rightNames.size(), 50);
    QCOMPARE(allRightNames(), rightNames);
    for (const Command &command : commandTable)
        QVERIFY2(command.right.isEmpty() || rightNames.contains(command.right), qPrintable(command.right));
}

// The size a window asks for survives its sub-window, within the main window's area.
void TestMenu::listWindowOpensAtItsOwnSize()
{
    Fixture f;
    // The window is shown and exposed so that the MDI viewport has a real size to fit children
    // into.
    f.mainF.resize(1400, 900);
    f.mainF.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.mainF));
    f.app.windows().registerMdiChild(WindowKind::PurchaseList, [](AppContext &, QWidget *) {
        auto *w = new QWidget;
        w->resize(900, 500);
        return w;
    });
    f.app.windows().registerMdiChild(WindowKind::SalesList, [](AppContext &, QWidget *) {
        auto *w = new QWidget;
        w->resize(3000, 3000);
        return w;
    });
    f.action(u"N15"_s)->trigger();
    // A 900×500 widget keeps its size inside its sub-window.
    QCOMPARE(f.children().constLast()->widget()->size(), QSize(900, 500));
    f.action(u"N26"_s)->trigger();
    const QRect area = f.mainF.mdiArea()->viewport()->rect();
    // A 3000×3000 widget is fitted so that its sub-window lies within the viewport.
    QVERIFY(area.contains(f.children().constLast()->geometry()));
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

    // Triggering a command whose window exists activates that window instead of making another,
    // and RzToolButton1 reaches the same purchase list as N15.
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
    // Three children: the purchase list, the sales line query and the transfer line query, each
    // created once.
    QCOMPARE(f.children().size(), 3);
    QCOMPARE(created.value(int(WindowKind::PurchaseList)), 1);
    QCOMPARE(created.value(int(WindowKind::SalesLineQuery)), 1);

    // A list frees itself when closed, and is made anew when asked for again.
    QPointer<QMdiSubWindow> purchaseList = f.children()[0];
    purchaseList->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(purchaseList.isNull());
    f.action(u"RzToolButton1"_s)->trigger();
    // The factory runs a second time and the child count is back to three.
    QCOMPARE(created.value(int(WindowKind::PurchaseList)), 2);
    QCOMPARE(f.children().size(), 3);
}

void TestMenu::dialogIsModalAndFreed()
{
    Fixture f;
    QPointer<TUserInfoF> shown;
    bool wasShown = false;
    // While the dialog is shown modally, the handler inspects it and then closes it.
    whenModal<TUserInfoF>([&](TUserInfoF *dialog) {
        shown = dialog;
        wasShown = true;
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->parentWidget(), &f.mainF);
        // The user tree shows a single row.
        QCOMPARE(dialog->findChild<QAbstractItemView *>(u"cxTreeList1"_s)->model()->rowCount(), 1);
        dialog->close();
    });
    f.action(u"N17"_s)->trigger();
    QVERIFY(wasShown);
    // Once closed, the dialog has been deleted, and no MDI child was added for it.
    QVERIFY(shown.isNull());
    QVERIFY(f.children().isEmpty());
    QCOMPARE(f.messages.entries.size(), 0);

    QPointer<TAbortF> about;
    bool aboutShown = false;
    whenModal<TAbortF>([&](TAbortF *dialog) {
        about = dialog;
        aboutShown = true;
        QCOMPARE(dialog->parentWidget(), &f.mainF);
        dialog->close();
    });
    f.action(u"N37"_s)->setVisible(true);
    f.action(u"N37"_s)->trigger();
    QVERIFY(aboutShown);
    QVERIFY(about.isNull());
}

void TestMenu::backupAndRestoreOpenTheirDialog()
{
    Fixture f;
    QStringList captions;
    for (const QString &item : {u"N30"_s, u"N31"_s}) {
        // Backup and restore both open a TSjkF, told apart only by their captions.
        whenModal<TSjkF>([&](TSjkF *dialog) {
            captions << dialog->windowTitle();
            QCOMPARE(dialog->parentWidget(), &f.mainF);
            dialog->close();
        });
        f.action(item)->trigger();
    }
    QCOMPARE(captions, (QStringList{u"数据库备份"_s, u"数据库还原"_s}));
    QVERIFY(f.messages.entries.isEmpty());
}

void TestMenu::presetsReachTheWindow_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("header");
    // Each expected header is built from today's date. Document numbers are a letter, the date as
    // yyyyMMdd, then 00001. Each list is in the preset's iteration order, which here is
    // alphabetical by key.
    const QDate today = QDate::currentDate();
    QTest::newRow("purchase") << u"N40"_s << int(WindowKind::PurchaseEditor) << u"添加入库单"_s
                              << QStringList{u"czr=经理"_s, u"jszt=未结算"_s, u"rkbh=R"_s + today.toString(u"yyyyMMdd"_s) + u"00001"_s,
                                             u"rksj="_s + today.toString(Qt::ISODate), u"zxzt=未执行"_s, u"zzl=0"_s};
    QTest::newRow("sale") << u"t1"_s << int(WindowKind::SalesEditor) << u"添加销售单"_s
                          << QStringList{u"bzshl=0"_s, u"fhr=经理"_s, u"jszt=未结算"_s, u"xsbh=X"_s + today.toString(u"yyyyMMdd"_s) + u"00001"_s,
                                         u"xsrq="_s + today.toString(Qt::ISODate), u"zxzt=未执行"_s, u"zzl=0"_s};
    QTest::newRow("transfer") << u"N46"_s << int(WindowKind::TransferEditor) << u"添加调拨单"_s
                              << QStringList{u"dbdh=D"_s + today.toString(u"yyyyMMdd"_s) + u"00001"_s, u"dbr=经理"_s,
                                             u"dbrq="_s + today.toString(Qt::ISODate), u"zxzt=未执行"_s};
    // The month runs from its first day to one day before the first of the next month; for a
    // 30-day month that is the 1st to the 30th.
    const QDate first(today.year(), today.month(), 1);
    QTest::newRow("costs") << u"q1"_s << int(WindowKind::OtherCosts) << QString()
                           << QStringList{u"from="_s + first.toString(Qt::ISODate),
                                          u"to="_s + first.addMonths(1).addDays(-1).toString(Qt::ISODate)};
}

// The new documents open their editor in add mode with the prepared header; the
// other costs open on the whole current month.
void TestMenu::presetsReachTheWindow()
{
    QFETCH(QString, item);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QStringList, header);
    Fixture f;
    std::optional<WindowRequest> received;
    // The dialog rejects itself on the next event-loop pass, so the command's modal run ends with
    // the request already captured.
    f.app.windows().registerDialog(WindowKind(kind), [&](AppContext &, QWidget *owner, const WindowRequest &request) {
        received = request;
        auto *dialog = new QDialog(owner);
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return dialog;
    });
    f.action(item)->trigger();
    QVERIFY(received);
    // Other costs open in Default mode; the three new documents open in Add mode.
    QCOMPARE(received->mode, kind == int(WindowKind::OtherCosts) ? WindowRequest::Mode::Default : WindowRequest::Mode::Add);
    QCOMPARE(received->caption, caption);
    QStringList got;
    for (auto it = received->preset.cbegin(); it != received->preset.cend(); ++it) {
        const QVariant v = it.value();
        // Dates are formatted as ISO so that they match the expected strings; any other value uses
        // toString.
        got << it.key() + u'=' + (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString());
    }
    QCOMPARE(got, header);
    QVERIFY(f.messages.entries.isEmpty());
}

void TestMenu::commandOpensItsDialog_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("caption");
    QTest::newRow("N27") << u"N27"_s << u"TSystemInfoF"_s << u"系统参数设置"_s;
    QTest::newRow("N38") << u"N38"_s << u"TReSystemF"_s << u"系统初始化"_s;
}

void TestMenu::commandOpensItsDialog()
{
    QFETCH(QString, item);
    QFETCH(QString, dialog);
    QFETCH(QString, caption);
    Fixture f;
    QString shown;
    // Catches any QDialog and records its object name and title, so the test checks the dialog's
    // class name as well as its caption.
    whenModal<QDialog>([&](QDialog *d) {
        shown = d->objectName() + u' ' + d->windowTitle();
        d->close();
    });
    f.action(item)->trigger();
    QCOMPARE(shown, dialog + u' ' + caption);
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

    // The manager's own row exists, so the same command now opens one child.
    f.app.setLogin(f.userId(u"经理"_s), u"经理"_s);
    f.action(u"N18"_s)->trigger();
    QCOMPARE(f.children().size(), 1);
}

void TestMenu::rightsCheckFailureIsShown()
{
    Fixture f;
    f.registerEveryKindAsChild();
    // Dropping role makes the rights lookup fail; that must show a single Critical message and
    // open nothing.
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
    QTest::addColumn<bool>("program");   // started, not handed to the desktop
    QTest::newRow("N34") << u"N34"_s << u"help/Velmora软件.html"_s << false;
    QTest::newRow("N35") << u"N35"_s << u"help/Velmora型材五金进销存软件操作说明.html"_s << false;
    QTest::newRow("N36") << u"N36"_s << u"Velmora型材五金进销存操作演示"_s << true;
    QTest::newRow("N7") << u"N7"_s << u"help/Velmora软件.html"_s << false;
}

void TestMenu::helpEntries()
{
    QFETCH(QString, item);
    QFETCH(QString, file);
    QFETCH(bool, program);
    Fixture f;
    // No right is asked: a user without rows reaches the files too.
    const int id = f.t.db().insert(u"insert into userInfo (uname) values (?)"_s, {u"新人"_s});
    f.app.setLogin(id, u"新人"_s);
    f.action(item)->setVisible(true);   // N7 is hidden, and Qt triggers no hidden item
    // File URLs go to openUrl; the scope guard removes the handler when the test returns, so later
    // tests are not affected.
    QDesktopServices::setUrlHandler(u"file"_s, this, "openUrl");
    auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(u"file"_s); });

    // No file exists yet, so the command shows one warning naming the path in native separators,
    // and nothing is handed to the desktop.
    f.action(item)->trigger();
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.messages.entries[0].caption, u"提示"_s);
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
    QVERIFY2(f.messages.entries[0].text.contains(QDir::toNativeSeparators(file)),
             qPrintable(f.messages.entries[0].text));

    // The file is placed under AppPath, creating its directory first, so that the second trigger
    // finds it.
    const QString path = f.app.paths().AppPath + file;
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile help(path);
    QVERIFY(help.open(QIODevice::WriteOnly));
    // The launcher stands in for the demonstration: it leaves a mark of having run.
    const QString mark = f.app.paths().AppPath + u"started"_s;
    if (program) {
        // The script writes its arguments into "started" beside itself and is made executable, so
        // running it leaves a non-empty file.
        help.write("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/started\"\n");
        help.setPermissions(help.permissions() | QFileDevice::ExeOwner);
    }
    help.close();
    f.action(item)->trigger();
    if (program) {
        QVERIFY(m_opened.isEmpty());
        // QTRY_VERIFY polls, because the started program runs on its own and may finish after
        // trigger returns.
        QTRY_VERIFY(QFileInfo(mark).size() > 0);
    } else {
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    }
    // Still one message: the second trigger, finding the file, showed nothing new.
    QCOMPARE(f.messages.entries.size(), 1);
}

QTEST_MAIN(TestMenu)
#include "dbt_menu.moc"
