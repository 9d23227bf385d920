#include "AppContext.h"
#include "DataGrid.h"
#include "DocumentListFrm.h"
#include "DocumentWindows.h"
#include "MainFrm.h"
#include "ModalDriver.h"
#include "Progress.h"
#include "QueryShop.h"
#include "QueryWindows.h"
#include "RecordingMessages.h"
#include "SummaryWindows.h"
#include "TestDb.h"
#include "WindowRegistry.h"

#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The program while its PostgreSQL server goes away and comes back.
class TestOutage : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void aQuerySaysWhatFailedAndTheNextSearchReconnects();
    void aListOrEditorThatCannotReadDoesNotOpenAndTheNextOpeningReconnects();
};

namespace {

// The main window logged in on a connection of its own, as the program runs.
struct Program
{
    TestDb t;
    QTemporaryDir folder;
    RecordingMessages messages;
    NullProgress progress;
    AppContext app{messages, progress};
    std::unique_ptr<TMainF> mainF;
    QueryShop shop{t.db()};

    Program()
    {
        app.setDb(Db::open(t.config()));
        app.setPaths(AppPaths::forProgramFolder(folder.path()));
        app.setLogin(t.db().scalar(u"select AutoID from userInfo where uname = ?"_s, {u"经理"_s}).toInt(), u"经理"_s);
        mainF = std::make_unique<TMainF>(app);
        registerDocumentWindows(app);
        registerQueryWindows(app);
        mainF->resize(1200, 800);
        mainF->show();
    }

    // Ends the server process behind the program's connection from a second one, as a
    // restart of the server or a lost network would.
    void cutConnection()
    {
        const int pid = app.db().scalar(u"select pg_backend_pid()"_s).toInt();
        QVERIFY(t.db().scalar(u"select pg_terminate_backend(pid, 5000) from pg_stat_activity where pid = ?"_s, {pid})
                    .toBool());
    }

    void run(const QString &action) { mainF->findChild<QAction *>(action)->trigger(); }

    template<class T>
    T *child() const
    {
        for (QMdiSubWindow *sub : mainF->mdiArea()->subWindowList()) {
            if (T *window = qobject_cast<T *>(sub->widget()); window && sub->isVisible())
                return window;
        }
        return nullptr;
    }
};

// The one box shown: an error that says first what failed, then that the connection
// broke, then the server's own reason.
void checkOutageMessage(const RecordingMessages &messages, const QString &failed)
{
    QCOMPARE(messages.entries.size(), 1);
    const RecordingMessages::Entry &box = messages.entries.first();
    QCOMPARE(box.icon, Messages::Icon::Critical);
    QVERIFY2(box.text.startsWith(failed + u"\n\n数据库连接已断开"_s), qPrintable(box.text));
    QVERIFY2(box.text.contains(u"terminating connection"_s) || box.text.contains(u"server closed the connection"_s),
             qPrintable(box.text));
}

} // namespace

void TestOutage::aQuerySaysWhatFailedAndTheNextSearchReconnects()
{
    if (!TestDb::postgresRun())
        QSKIP("a SQLite file has no connection to lose");
    Program p;
    const int hardware = p.shop.product(u"H1"_s, 2);
    p.shop.purchaseLine(p.shop.purchase(u"R1"_s, QDateTime::currentDateTime()), hardware, 2, 2, 10);
    p.run(u"N16"_s);
    auto *window = p.child<TRkhzF>();
    QVERIFY(window);
    QPushButton *search = window->findChild<QPushButton *>(u"btnSearch"_s);
    QTest::mouseClick(search, Qt::LeftButton);
    QCOMPARE(window->grid()->model()->rowCount(), 1);

    p.cutConnection();
    QTest::mouseClick(search, Qt::LeftButton);
    checkOutageMessage(p.messages, u"执行查询失败: 采购汇总"_s);
    // The rows found before stay in view.
    QCOMPARE(window->grid()->model()->rowCount(), 1);
    QCOMPARE(window->grid()->model()->index(0, window->result().columnOf(u"bh"_s)).data().toString(), u"R1"_s);

    p.messages.clear();
    p.t.db().exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj) select AutoID, ?, 2, 1, 5 from rkd_m"_s, {hardware});
    QTest::mouseClick(search, Qt::LeftButton);
    QCOMPARE(p.messages.texts(), QStringList());
    QCOMPARE(window->result().value(0, u"je"_s).toDouble(), 25.0);
}

void TestOutage::aListOrEditorThatCannotReadDoesNotOpenAndTheNextOpeningReconnects()
{
    if (!TestDb::postgresRun())
        QSKIP("a SQLite file has no connection to lose");
    Program p;
    p.shop.purchase(u"R1"_s, QDateTime::currentDateTime());

    // The menu command fails at its rights check, before any window is made.
    p.cutConnection();
    p.run(u"N15"_s);
    checkOutageMessage(p.messages, u"打开窗口失败: 采购审核"_s);
    QVERIFY(!p.app.windows().isOpen(WindowKind::PurchaseList));

    // Opened without the check (as the reminder opens windows), the list itself fails
    // to read and does not stay open blank.
    p.messages.clear();
    p.cutConnection();
    QVERIFY(p.app.windows().open(WindowKind::PurchaseList));
    checkOutageMessage(p.messages, u"执行查询失败: 采购审核"_s);
    QTRY_VERIFY(!p.app.windows().isOpen(WindowKind::PurchaseList));

    p.messages.clear();
    p.run(u"N15"_s);
    QCOMPARE(p.messages.texts(), QStringList());
    auto *list = p.child<DocumentListFrm>();
    QVERIFY(list);
    DataGrid *grid = list->grid();
    QCOMPARE(grid->model()->rowCount(), 1);

    // A search of the open list keeps the rows it shows.
    p.cutConnection();
    QTest::mouseClick(list->findChild<QPushButton *>(u"RzBitBtn1"_s), Qt::LeftButton);
    checkOutageMessage(p.messages, u"执行查询失败: 采购审核"_s);
    QCOMPARE(grid->model()->rowCount(), 1);
    p.messages.clear();

    // The editor of the focused document: not opened while the connection is broken,
    // opened by the next click.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QToolButton *view = list->findChild<QToolButton *>(u"btnView"_s);
    QString opened;
    QPointer<QTimer> watch = whenModal<QDialog>([&](QDialog *d) {
        opened = d->findChild<QLineEdit *>(u"EditRkbh"_s)->text();
        d->reject();
    });
    auto stopWatching = qScopeGuard([&] { delete watch.data(); });
    p.cutConnection();
    QTest::mouseClick(view, Qt::LeftButton);
    checkOutageMessage(p.messages, u"打开单据失败: 查看入库单"_s);
    QCOMPARE(opened, QString());

    p.messages.clear();
    QTest::mouseClick(view, Qt::LeftButton);
    QCOMPARE(p.messages.texts(), QStringList());
    QCOMPARE(opened, u"R1"_s);
}

QTEST_MAIN(TestOutage)
#include "dbt_outage.moc"
