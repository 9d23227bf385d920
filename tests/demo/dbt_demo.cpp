/*
 * Tests that Demonstration::start runs the main window on a generated SQLite shop in the user
 * folder, and not on the database that conn.ini names. The first test checks that a first start
 * makes the shop with one progress message, no dialog and a logged-in user. It then checks that a
 * second start reuses that same file, along with a row written during the first start. The second
 * test opens the three document lists and expects them to show rows. Program bundles the recording
 * messages and progress that AppContext takes, together with the main window built on it.
 */
#include "AppContext.h"
#include "DataGrid.h"
#include "Db.h"
#include "Demonstration.h"
#include "DocumentListFrm.h"
#include "DocumentWindows.h"
#include "MainFrm.h"
#include "ModalDriver.h"
#include "RecordingMessages.h"
#include "RecordingProgress.h"
#include "TestDb.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Members are built in declaration order, so messages and progress exist before app takes them,
// and app exists before mainF.
struct Program
{
    RecordingMessages messages;
    RecordingProgress progress;
    AppContext app{messages, progress};
    TMainF mainF{app};
};

// Tells the generated shop, which has products, from the user's own database, which is expected to
// have none.
int products(Db &db)
{
    return db.scalar(u"select count(*) from cpInfo"_s).toInt();
}

} // namespace

// The demonstration: the program on a generated shop of its own, whatever conn.ini names.
class TestDemo : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function.
    void init() { PLDR_REQUIRE_ENGINE(); }
    void startsOnItsOwnShopAndReusesIt();
    void itsListsOpenOnDocumentsOfThisMonth();
};

void TestDemo::startsOnItsOwnShopAndReusesIt()
{
    // The user's own database, named by the user's conn.ini, holds no products.
    TestDb t(TestDb::Layout::Current, true);
    // conn.ini now names the empty test database, so finding products later shows the
    // demonstration did not use it.
    t.writeConnIni();
    const AppPaths user = AppPaths::forProgramFolder(t.folder());
    const QString shop = user.UserPath + u"演示/data/mtqa_2k.db"_s;
    // No login window, nor any other dialog, may stand in the way.
    QString dialog;
    // Records the class name of any modal dialog and rejects it so start() cannot block; dialog
    // stays empty if none appears.
    QPointer<QTimer> watch = whenModal<QDialog>([&](QDialog *d) {
        dialog = QLatin1StringView(d->metaObject()->className());
        d->reject();
    });
    // Deletes the watching timer when the test function ends, even after a failed check; if the
    // timer is already gone, the QPointer yields null and the delete does nothing.
    auto stopWatching = qScopeGuard([&] { delete watch.data(); });

    {
        // Scoped, so the first program is destroyed before the files are checked and the program
        // is started again.
        Program p;
        QCOMPARE(Demonstration::start(p.mainF, user, Demonstration::tinyShopSize()), TMainF::StartUp::Run);
        QCOMPARE(dialog, QString());
        QCOMPARE(p.progress.texts, QStringList{u"正在生成演示数据,请稍候..."_s});
        QVERIFY2(p.mainF.windowTitle().contains(u"[演示数据]"_s), qPrintable(p.mainF.windowTitle()));
        QVERIFY(p.mainF.isVisible());
        QCOMPARE(p.app.LoginUserName(), u"经理"_s);
        QCOMPARE(p.app.db().engine(), Engine::SQLite);
        QCOMPARE(p.app.paths().DataPath, user.UserPath + u"演示/data/"_s);
        QVERIFY(products(p.app.db()) > 0);
        QVERIFY(p.app.db().scalar(u"select count(*) from rkd_m where zxzt = '已执行'"_s).toInt() > 0);
        // A marker row the second start must find, proving it opened the same file rather than a
        // new one.
        p.app.db().exec(u"insert into ckInfo (ckmc) values ('试过的仓库')"_s);
        QCOMPARE(p.messages.texts(), QStringList());
    }
    QVERIFY(QFile::exists(shop));
    QVERIFY(!QFile::exists(shop + u".making"_s));
    QCOMPARE(products(t.db()), 0);

    // Started again, the same shop is used, with what was tried in it.
    Program again;
    QCOMPARE(Demonstration::start(again.mainF, user, Demonstration::tinyShopSize()), TMainF::StartUp::Run);
    // No progress text means the shop was not generated a second time.
    QCOMPARE(again.progress.texts, QStringList());
    QCOMPARE(again.app.db().scalar(u"select count(*) from ckInfo where ckmc = '试过的仓库'"_s).toInt(), 1);
    QCOMPARE(products(t.db()), 0);
    QCOMPARE(dialog, QString());
}

// The lists open on the current month's unexecuted documents: the shop made today has
// some, whatever the day of the month.
void TestDemo::itsListsOpenOnDocumentsOfThisMonth()
{
    TestDb t(TestDb::Layout::Current, true);
    const AppPaths user = AppPaths::forProgramFolder(t.folder());
    Program p;
    // Without this, the list commands triggered below would have no windows to open.
    registerDocumentWindows(p.app);
    QCOMPARE(Demonstration::start(p.mainF, user), TMainF::StartUp::Run);
    const QDate today = QDate::currentDate();
    // No sale in the generated shop is dated after today.
    QVERIFY(dbDate(p.app.db().scalar(u"select max(xsrq) from xsd_m"_s)) <= today);
    QVERIFY(p.app.db().scalar(u"select count(*) from xsd_m where zxzt = '已执行'"_s).toInt() > 0);

    int shown = 0;
    // The object name of each list command and the kind of document its window must show.
    const std::pair<QString, DocumentKind> lists[] = {
        {u"N15"_s, DocumentKind::Purchase}, {u"N26"_s, DocumentKind::Sales}, {u"N47"_s, DocumentKind::Transfer}};
    for (const auto &[command, kind] : lists) {
        p.mainF.findChild<QAction *>(command)->trigger();
        DocumentListFrm *list = nullptr;
        for (QMdiSubWindow *sub : p.mainF.mdiArea()->subWindowList()) {
            // A later visible sub-window of the same kind overwrites an earlier one.
            if (auto *l = qobject_cast<DocumentListFrm *>(sub->widget()); l && sub->isVisible() && l->kind() == kind)
                list = l;
        }
        QVERIFY2(list, qPrintable(command));
        shown += list->grid()->model()->rowCount();
    }
    // Only the sum over the three lists must be positive, not each list.
    QVERIFY(shown > 0);
    QCOMPARE(p.messages.texts(), QStringList());
}

QTEST_MAIN(TestDemo)
#include "dbt_demo.moc"
