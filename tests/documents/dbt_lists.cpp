#include "AppContext.h"
#include "DataGrid.h"
#include "DocumentFixture.h"
#include "DocumentList.h"
#include "DocumentListFrm.h"
#include "DocumentWindows.h"
#include "Progress.h"
#include "RecordingMessages.h"

#include <QToolButton>
#include <QtTest>

Q_DECLARE_METATYPE(DocumentListFilter)

namespace {

int addPurchase(Db &db, const QString &number, const QDateTime &time, const QString &state = u"未执行"_s,
                const QString &czr = u"经理"_s, int isth = 0)
{
    const int id = db.insert(u"insert into rkd_m (rkbh, rksj, zxzt, jszt, czr, isth) values (?, ?, ?, '未结算', ?, ?)"_s,
                             {number, time, state, czr, isth});
    db.exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj) values (?, 1, 2, 1, 1)"_s, {id});
    return id;
}

QStringList numbers(const DataTable &table)
{
    QStringList list;
    for (int r = 0; r < table.rowCount(); ++r)
        list << table.value(r, 1).toString();
    return list;
}

QDateTime at(int month, int day, const QTime &time = QTime(10, 0))
{
    return QDateTime(QDate(2026, month, day), time);
}

} // namespace

// The document lists: their one statement with its filters, and deletion.
class TestLists : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void filters_data();
    void filters();
    void deletionTakesOnlyUnexecutedDocumentsWithTheirLines();
    void transferValue_data();
    void transferValue();
    void purchaseListWindow();
};

void TestLists::filters_data()
{
    QTest::addColumn<DocumentListFilter>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("this month, unexecuted, newest first")
        << DocumentListFilter::defaultFor(DocumentKind::Purchase, QDate(2026, 3, 15))
        << QStringList{u"R-last"_s, u"R-quote"_s};
    DocumentListFilter quote;
    quote.from = QDate(2026, 3, 1);
    quote.to = QDate(2026, 3, 31);
    quote.operatorName = u"O'Brien -- ?"_s;
    QTest::newRow("operator with a quote, last day at 23:59:59") << quote << QStringList{u"R-last"_s};
    DocumentListFilter executed;
    executed.state = u"已执行"_s;
    QTest::newRow("executed, all months") << executed << QStringList{u"R-done"_s, u"R-feb"_s};
    DocumentListFilter returns;
    returns.returnsOnly = true;
    QTest::newRow("returns") << returns << QStringList{u"R-feb"_s};
    DocumentListFilter noSupplier;
    noSupplier.partyId = -1;
    QTest::newRow("a name that matches nothing") << noSupplier << QStringList{};
}

void TestLists::filters()
{
    QFETCH(DocumentListFilter, filter);
    TestDb t;
    Db &db = t.db();
    addPurchase(db, u"R-quote"_s, at(3, 1, QTime(0, 0)), u"未执行"_s, u"O'Brien"_s);
    addPurchase(db, u"R-last"_s, at(3, 31, QTime(23, 59, 59)), u"未执行"_s, u"O'Brien -- ?"_s);
    addPurchase(db, u"R-next"_s, at(4, 1, QTime(0, 0)), u"未执行"_s, u"O'Brien -- ?"_s);
    addPurchase(db, u"R-done"_s, at(3, 10), u"已执行"_s);
    addPurchase(db, u"R-feb"_s, at(2, 10), u"已执行"_s, u"经理"_s, 1);
    const DataTable table = DocumentList(db, DocumentKind::Purchase).load(filter);
    QTEST(numbers(table), "expected");
}

void TestLists::deletionTakesOnlyUnexecutedDocumentsWithTheirLines()
{
    TestDb t;
    Db &db = t.db();
    const int keep = addPurchase(db, u"R1"_s, at(3, 1));
    const int gone = addPurchase(db, u"R2"_s, at(3, 2));
    DocumentList list(db, DocumentKind::Purchase);
    const DataTable shown = list.load({});
    // Another workstation executes R1 after the list was loaded.
    db.exec(u"update rkd_m set zxzt = '已执行' where AutoID = ?"_s, {keep});
    QCOMPARE(list.remove(keep, u"R1"_s), u"此单号[R1]已执行,无法进行删除!"_s);
    QCOMPARE(list.remove(gone, u"R2"_s), QString());
    QCOMPARE(numbers(list.load({})), QStringList{u"R1"_s});
    QCOMPARE(db.scalar(u"select count(*) from rkd_c where rkdId = ?"_s, {keep}).toInt(), 1);
    QCOMPARE(db.scalar(u"select count(*) from rkd_c"_s).toInt(), 1);
    QCOMPARE(shown.rowCount(), 2);
}

void TestLists::transferValue_data()
{
    QTest::addColumn<QList<QVariantList>>("stock");   // cpId, ckId, xccd, sl, je
    QTest::addColumn<double>("value");
    QTest::newRow("one source row") << QList<QVariantList>{{1, 7, 6000, 10, 100}} << 30.0;
    QTest::newRow("none") << QList<QVariantList>{{1, 9, 6000, 10, 100}} << 0.0;
    QTest::newRow("several") << QList<QVariantList>{{1, 7, 6000, 10, 100}, {1, 7, 4000, 5, 40}} << 0.0;
}

void TestLists::transferValue()
{
    QFETCH(QList<QVariantList>, stock);
    TestDb t;
    Db &db = t.db();
    for (const QVariantList &row : stock)
        db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, je) values (?, ?, ?, ?, ?)"_s, row);
    const int source = db.insert(u"insert into ckInfo (ckmc) values ('源')"_s);
    QCOMPARE(source, 1);
    db.exec(u"update kcInfo set ckId = 1 where ckId = 7"_s);
    const int transfer = db.insert(u"insert into dbd_m (dbdh, dbrq, dcckId, drckId, zxzt) values ('D1', ?, 1, 9, '未执行')"_s,
                                   {at(3, 1)});
    db.exec(u"insert into dbd_c (dbdId, cpId, lx, sl, xccd) values (?, 1, 1, 3, 6000)"_s, {transfer});
    const DataTable table = DocumentList(db, DocumentKind::Transfer).load(DocumentListFilter::defaultFor(DocumentKind::Transfer));
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.value(0, u"dcck"_s).toString(), u"源"_s);
    QTEST(table.value(0, u"dbje"_s).toDouble(), "value");
}

void TestLists::purchaseListWindow()
{
    TestDb t;
    RecordingMessages messages;
    NullProgress progress;
    AppContext app(messages, progress);
    app.setDb(Db::open(t.config()));
    app.setLogin(1, u"经理"_s);
    Db &db = t.db();
    const QDate today = QDate::currentDate();
    // What the purchases name, so that they can be executed.
    const int supplier = db.insert(u"insert into gysInfo (gysmc, zhje) values ('供应商甲', 0)"_s);
    QCOMPARE(db.insert(u"insert into cpInfo (xcdm, pm, xl) values ('H1', '拉手', 2)"_s), 1);
    const int old = addPurchase(db, u"R-old"_s, QDateTime(today, QTime(8, 0)));
    db.exec(u"update rkd_m set gysId = ? where AutoID = ?"_s, {supplier, old});
    const int ret = addPurchase(db, u"R-ret"_s, QDateTime(today, QTime(9, 0)), u"未执行"_s, u"经理"_s, 1);
    addPurchase(db, u"R-earlier"_s, QDateTime(today.addMonths(-1), QTime(9, 0)));

    TRkdF list(app);
    QToolButton *add = list.findChild<QToolButton *>(u"btnAdd"_s);
    QVERIFY(!add->isEnabled());
    registerDocumentWindows(app);
    QVERIFY(add->isEnabled());
    list.show();
    DataGrid *grid = list.grid();
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), u"R-ret"_s);
    QCOMPARE(grid->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(grid->model()->index(0, 2).data().toString(), today.toString(u"yyyy-MM-dd 09:00:00"_s));
    QCOMPARE(grid->model()->index(0, 2).data(Qt::EditRole).toDateTime(), QDateTime(today, QTime(9, 0)));

    grid->setCurrentIndex(grid->model()->index(0, 1));
    db.exec(u"update rkd_m set zxzt = '已执行' where AutoID = ?"_s, {ret});
    messages.answers = {true};
    list.findChild<QToolButton *>(u"btnDel"_s)->click();
    QCOMPARE(messages.texts(), (QStringList{u"您确定要删除入库编号[R-ret]这条记录?"_s, u"此单号[R-ret]已执行,无法进行删除!"_s}));
    // The reload shows what is now unexecuted this month.
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(db.scalar(u"select count(*) from rkd_m"_s).toInt(), 3);

    // After an execution the list shows the month whatever the state.
    messages.clear();
    messages.answers = {true};
    grid->setCurrentIndex(grid->model()->index(0, 1));
    list.findChild<QToolButton *>(u"btnExec"_s)->click();
    QCOMPARE(messages.texts().last(), u"入库单[R-old]执行入库成功!"_s);
    QCOMPARE(db.scalar(u"select zxzt from rkd_m where rkbh = 'R-old'"_s).toString(), u"已执行"_s);
    QCOMPARE(grid->model()->rowCount(), 2);
}

QTEST_MAIN(TestLists)
#include "dbt_lists.moc"
