/*
 * Exercises PurchaseStore against a real database: loading joins names and drops lines whose
 * product is gone, saving is all or nothing, edits write only changed rows, and saves of an opened
 * document are refused or fail once another connection has executed or deleted it. Each test
 * builds its own TestDb and DocumentData, saves through PurchaseStore, then reads rkd_m and rkd_c
 * directly to check what was written. Edited saves pass the loaded snapshot back as the third
 * argument to save, together with the header and lines. The same executable is also a save worker:
 * when PLDR_SAVE_WORKER is set, main opens its own connection and saves 300 new documents instead
 * of running the tests.
 */
#include "DocumentFixture.h"
#include "DocumentNumbers.h"
#include "PurchaseStore.h"
#include "Transaction.h"
#include "VanishedRow.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <cstdio>
#include <functional>

namespace {

// Builds a profile line with a fixed maker and series, an actual weight of 6 per unit of quantity
// and a price of 10. A quantity of 2 therefore gives weight 12 and, in the load test, an amount of
// 120.
DocumentLine profileLine(const DocumentData &data, int product, double quantity, const QString &remark = {})
{
    DocumentLine line = DocumentLine::newProfile(data.product(product), u"坚美"_s, u"50系列"_s);
    line.quantity = quantity;
    line.actualWeight = 6 * quantity;
    line.price = 10;
    line.remark = remark;
    return line;
}

// Header with a fixed date, states and operator, pointing at the fixture's warehouse and supplier.
// The load test compares these values again after a round trip.
PurchaseHeader newHeader(const DocumentData &data, const QString &number)
{
    PurchaseHeader h;
    h.rkbh = number;
    h.rksj = QDateTime(QDate(2026, 3, 5), QTime(0, 0));
    h.zxzt = u"未执行"_s;
    h.jszt = u"未结算"_s;
    h.czr = u"经理"_s;
    h.ckId = data.warehouse;
    h.gysId = data.supplier;
    return h;
}

// Reads a document's lines in insertion order (AutoID) as cpId/lx/rksl/bz, so a profile of
// quantity 1 with no remark reads as "<cpId>/1/1/". The order shows whether a line kept its row or
// was written as a new one.
QStringList storedLines(const Db &db, int documentId)
{
    QStringList rows;
    QSqlQuery q = db.query(u"select cpId, lx, rksl, bz from rkd_c where rkdId = ? order by AutoID"_s, {documentId});
    while (q.next())
        rows << u"%1/%2/%3/%4"_s.arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                     q.value(3).toString());
    return rows;
}

// Saves new documents with proposed numbers, as a workstation adding documents does.
int saveNewDocuments(Db &db, int count)
{
    // Each document has its own retry loop, and the number is proposed again inside every attempt,
    // so a retry never works with a number from an earlier attempt.
    for (int i = 0; i < count; ++i) {
        // Two processes saving in a tight loop can wait past SQLite's busy timeout; the
        // user then saves again, and so does the worker.
        for (int attempt = 1;; ++attempt) {
            try {
                PurchaseHeader h;
                h.rkbh = DocumentNumbers(db).NewPurchaseNo();
                h.zxzt = u"未执行"_s;
                h.rksj = QDateTime::currentDateTime();
                PurchaseStore(db).save(h, {});
                break;
            } catch (const DbError &e) {
                // After the 50th failed attempt the error is printed and 1 is returned, which the
                // parent test sees as a non-zero exit code.
                if (attempt == 50) {
                    std::fprintf(stderr, "%s\n", qPrintable(e.text()));
                    return 1;
                }
            }
        }
    }
    return 0;
}

} // namespace

// Loading and saving purchase documents.
class TestPurchase : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs init before every test function, so each test first passes PLDR_REQUIRE_ENGINE.
    void init() { PLDR_REQUIRE_ENGINE(); }
    void loadJoinsNamesAndSkipsLinesOfMissingProducts();
    void failedSaveWritesNothingAndCanBeRepeated();
    void queuedAndOverwrittenLinesDeleteExactlyTheirRows();
    void anEditWritesEveryChangeAndNothingElse();
    void documentExecutedMeanwhileIsNotSaved();
    void numberTakenMeanwhileIsReplaced();
    void simultaneousSavesNeverShareANumber();
};

void TestPurchase::loadJoinsNamesAndSkipsLinesOfMissingProducts()
{
    TestDb t;
    DocumentData data(t.db());
    const int p1 = data.addProduct(u"A1"_s, 1, 1.5);
    const int p2 = data.addProduct(u"A2"_s, 1);
    const int h1 = data.addProduct(u"H1"_s, 2);
    DocumentLines lines;
    lines.profiles << profileLine(data, p1, 2) << profileLine(data, p2, 1);
    DocumentLine hw = DocumentLine::newHardware(data.product(h1), {}, {});
    hw.quantity = 4;
    hw.price = 2.5;
    lines.hardware << hw;
    const PurchaseSaveResult saved = PurchaseStore(t.db()).save(newHeader(data, u"R2026030500001"_s), lines);
    QVERIFY(saved.saved());
    // The product is deleted after the save, so the stored line now refers to a missing cpInfo
    // row. Load must skip that line and report it in notices.
    t.db().exec(u"delete from cpInfo where AutoID = ?"_s, {p2});

    const PurchaseDocument doc = PurchaseStore(t.db()).load(saved.headerId);
    QCOMPARE(doc.header.rkbh, u"R2026030500001"_s);
    QCOMPARE(doc.header.gysmc, u"供应商甲"_s);
    QCOMPARE(doc.header.ckmc, u"一号仓"_s);
    QCOMPARE(doc.header.rksj, QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    QCOMPARE(doc.lines.profiles.size(), 1);
    const DocumentLine &line = doc.lines.profiles[0];
    QCOMPARE(line.id, saved.profileIds[0]);
    QCOMPARE(line.maker, u"坚美"_s);
    QCOMPARE(line.series, u"50系列"_s);
    // Only p1's line survives. Its theoretical weight is 6000 × 1.5 × 2 / 1000 = 18, and its
    // amount of 120 is actual weight 12 × price 10. The hardware amount of 10 is quantity 4 ×
    // price 2.5.
    QCOMPARE(line.theoreticalWeight, 6000 * 1.5 * 2 / 1000);
    QCOMPARE(line.amount, 120.0);
    QCOMPARE(doc.lines.hardware.size(), 1);
    QCOMPARE(doc.lines.hardware[0].series, u"拉手"_s);
    QCOMPARE(doc.lines.hardware[0].amount, 10.0);
    QCOMPARE(doc.notices, QStringList{u"入库单[R2026030500001]有1行的产品已不存在,这些行未载入!"_s});
    // Skipped lines are not put into the deletion queue.
    QVERIFY(doc.lines.deletedProfileIds.isEmpty());
}

void TestPurchase::failedSaveWritesNothingAndCanBeRepeated()
{
    TestDb t;
    DocumentData data(t.db());
    const int p1 = data.addProduct(u"A1"_s, 1);
    // With failLinesMarkedBoom in place, the test expects writing the line whose remark is boom to
    // throw DbError. The blank DocumentLine() at the end checks that an empty line is passed over.
    failLinesMarkedBoom(t.db());
    DocumentLines lines;
    lines.profiles << profileLine(data, p1, 1) << profileLine(data, p1, 2, u"boom"_s) << DocumentLine();
    const PurchaseHeader header = newHeader(data, u"R2026030500001"_s);

    QVERIFY_THROWS_EXCEPTION(DbError, PurchaseStore(t.db()).save(header, lines));
    // Neither the header nor the first, valid line remains, so the whole save was undone.
    QCOMPARE(data.count(u"select count(*) from rkd_m"_s), 0);
    QCOMPARE(data.count(u"select count(*) from rkd_c"_s), 0);

    lines.profiles[1].remark = u"ok"_s;
    // The same header and number are saved again and this time succeed.
    const PurchaseSaveResult saved = PurchaseStore(t.db()).save(header, lines);
    QVERIFY(saved.saved());
    QCOMPARE(data.count(u"select count(*) from rkd_m"_s), 1);
    QCOMPARE(storedLines(t.db(), saved.headerId),
             (QStringList{u"%1/1/1/"_s.arg(p1), u"%1/1/2/ok"_s.arg(p1)}));
    // profileIds has one entry per input line, in order. The blank third line was not stored and
    // gets id 0.
    QCOMPARE(saved.profileIds.size(), 3);
    QCOMPARE(saved.profileIds[2], 0);
}

void TestPurchase::queuedAndOverwrittenLinesDeleteExactlyTheirRows()
{
    TestDb t;
    DocumentData data(t.db());
    const int p1 = data.addProduct(u"A1"_s, 1);
    const int p2 = data.addProduct(u"A2"_s, 1);
    DocumentLines lines;
    lines.profiles << profileLine(data, p1, 1, u"a"_s) << profileLine(data, p1, 2, u"b"_s)
                   << profileLine(data, p1, 3, u"c"_s);
    PurchaseStore store(t.db());
    const int doc = store.save(newHeader(data, u"R2026030500001"_s), lines).headerId;
    // A second document with identical lines supplies row ids that belong to another document.
    const PurchaseSaveResult other = store.save(newHeader(data, u"R2026030500002"_s), lines);

    PurchaseDocument opened = store.load(doc);
    // After line a is removed, index 0 is line b, which replaceProfile overwrites with a new p2
    // line. The expected rows are c then new, which shows that b's row was deleted and the
    // replacement was inserted as a new row.
    opened.lines.removeProfile(0);
    opened.lines.replaceProfile(0, profileLine(data, p2, 5, u"new"_s));
    // A queued id of another document's line must not reach that document.
    opened.lines.deletedProfileIds << other.profileIds[0];
    QVERIFY(store.save(opened.header, opened.lines, opened.loaded).saved());
    QCOMPARE(storedLines(t.db(), doc), (QStringList{u"%1/1/3/c"_s.arg(p1), u"%1/1/5/new"_s.arg(p2)}));
    // The other document still has all three rows, so the foreign id in the queue was ignored.
    QCOMPARE(storedLines(t.db(), other.headerId).size(), 3);

    // The queue belongs to one opening: the next one starts empty, and saving it deletes nothing.
    const PurchaseDocument reopened = store.load(doc);
    QVERIFY(reopened.lines.deletedProfileIds.isEmpty());
    QVERIFY(store.save(reopened.header, reopened.lines, reopened.loaded).saved());
    QCOMPARE(storedLines(t.db(), doc).size(), 2);
}

void TestPurchase::anEditWritesEveryChangeAndNothingElse()
{
    TestDb t;
    DocumentData data(t.db());
    const int p1 = data.addProduct(u"A1"_s, 1);
    const int p2 = data.addProduct(u"A2"_s, 1);
    const int h1 = data.addProduct(u"H1"_s, 2);
    // Every line the save updates leaves its id behind.
    if (t.db().engine() == Engine::PostgreSQL) {
        t.db().exec(u"create table written (id integer)"_s);
        t.db().exec(u"create function note_write() returns trigger language plpgsql as "
                    "$$ begin insert into written values (new.AutoID); return new; end $$"_s);
        t.db().exec(u"create trigger note_write after update on rkd_c for each row execute function note_write()"_s);
    } else {
        t.db().exec(u"create temp table written (id integer)"_s);
        t.db().exec(u"create temp trigger note_write after update on rkd_c "
                    "begin insert into written values (new.AutoID); end"_s);
    }
    // Reads one line's stored columns joined by '/', showing NULL as null.
    const auto stored = [&](int lineId) {
        QSqlQuery q = t.db().query(u"select cpId, rksl, bz, dj, xccd, sjzl from rkd_c where AutoID = ?"_s, {lineId});
        q.next();
        QStringList values;
        // An empty remark may be stored as NULL or as ''; it reads alike.
        for (int c = 0; c < 6; ++c)
            values << (q.isNull(c) && c != 2 ? u"null"_s : q.value(c).toString());
        return values.join(u'/');
    };
    // Each edit is applied to a freshly saved and reloaded document. The field written says
    // whether the save must update exactly that line's row. A price change below the fourth
    // decimal is not written, but a change in the remark's case is.
    const struct Edit
    {
        const char *name;
        bool hardware;
        std::function<void(DocumentLine &)> change;
        QString expected;  // cpId/rksl/bz/dj/xccd/sjzl; %1 = p1, %2 = p2, %3 = h1
        bool written;
    } edits[] = {
        {"nothing", false, [](DocumentLine &) {}, u"%1/2/x/10/6000/12"_s, false},
        {"quantity", false, [](DocumentLine &l) { l.quantity = 3; }, u"%1/3/x/10/6000/12"_s, true},
        {"remark's case", false, [](DocumentLine &l) { l.remark = u"X"_s; }, u"%1/2/X/10/6000/12"_s, true},
        {"remark cleared", false, [](DocumentLine &l) { l.remark.clear(); }, u"%1/2//10/6000/12"_s, true},
        {"price below the fourth decimal", false, [](DocumentLine &l) { l.price = 10.00004; },
         u"%1/2/x/10/6000/12"_s, false},
        {"price", false, [](DocumentLine &l) { l.price = 10.1234; }, u"%1/2/x/10.1234/6000/12"_s, true},
        {"length", false, [](DocumentLine &l) { l.length = 6500; }, u"%1/2/x/10/6500/12"_s, true},
        {"weight", false, [](DocumentLine &l) { l.actualWeight = 12.5; }, u"%1/2/x/10/6000/12.5"_s, true},
        {"product", false, [&](DocumentLine &l) { l.cpId = p2; }, u"%2/2/x/10/6000/12"_s, true},
        {"hardware unchanged", true, [](DocumentLine &) {}, u"%3/4//2.5/null/null"_s, false},
        {"hardware price", true, [](DocumentLine &l) { l.price = 2.75; }, u"%3/4//2.75/null/null"_s, true},
    };
    PurchaseStore store(t.db());
    for (const Edit &edit : edits) {
        DocumentLines lines;
        lines.profiles << profileLine(data, p1, 2, u"x"_s) << profileLine(data, p1, 1, u"y"_s);
        DocumentLine hw = DocumentLine::newHardware(data.product(h1), {}, {});
        hw.quantity = 4;
        hw.price = 2.5;
        lines.hardware << hw;
        // The numbers R1, R2 and so on come from the current header count plus one, so each pass
        // saves under a new number.
        const PurchaseSaveResult saved = store.save(newHeader(data, u"R%1"_s.arg(data.count(u"select count(*) + 1 from rkd_m"_s))), lines);
        PurchaseDocument doc = store.load(saved.headerId);
        // Profile row 0 is the line with quantity 2 and remark x. Its unchanged weight of 12 is 6
        // × 2 from profileLine.
        DocumentLine &line = edit.hardware ? doc.lines.hardware[0] : doc.lines.profiles[0];
        edit.change(line);
        // The log is emptied after the first save, so only the edited save's updates are counted.
        t.db().exec(u"delete from written"_s);
        QVERIFY2(store.save(doc.header, doc.lines, doc.loaded).saved(), edit.name);
        QCOMPARE(stored(line.id), QString(edit.expected)
                                      .replace(u"%1"_s, QString::number(p1))
                                      .replace(u"%2"_s, QString::number(p2))
                                      .replace(u"%3"_s, QString::number(h1)));
        // The other lines were left as they were, and so was this one when nothing changed.
        QCOMPARE(data.count(u"select count(*) from written"_s), edit.written ? 1 : 0);
        // With exactly one logged row, min(id) is that row's id, which must be the edited line's.
        if (edit.written)
            QCOMPARE(data.count(u"select min(id) from written"_s), line.id);
    }
}

void TestPurchase::documentExecutedMeanwhileIsNotSaved()
{
    TestDb t;
    DocumentData data(t.db());
    const int p1 = data.addProduct(u"A1"_s, 1);
    DocumentLines lines;
    lines.profiles << profileLine(data, p1, 1);
    PurchaseStore store(t.db());
    const int doc = store.save(newHeader(data, u"R2026030500001"_s), lines).headerId;

    PurchaseDocument opened = store.load(doc);
    // The document is marked executed in the database after it was opened, as another workstation
    // would do.
    t.db().exec(u"update rkd_m set zxzt = '已执行' where AutoID = ?"_s, {doc});
    opened.header.czr = u"别人"_s;
    opened.lines.profiles << profileLine(data, p1, 9);
    opened.lines.removeProfile(0);
    // The loaded snapshot is passed back. The save returns a refusal rather than throwing, and the
    // checks below show that neither the removed line, the added line nor the header's czr reached
    // the database.
    const PurchaseSaveResult result = store.save(opened.header, opened.lines, opened.loaded);
    QCOMPARE(result.refusal, u"此单号[R2026030500001]已执行,无法进行编辑!"_s);
    QCOMPARE(storedLines(t.db(), doc), QStringList{u"%1/1/1/"_s.arg(p1)});
    QCOMPARE(t.db().scalar(u"select czr from rkd_m where AutoID = ?"_s, {doc}).toString(), u"经理"_s);

    t.db().exec(u"delete from rkd_m where AutoID = ?"_s, {doc});
    // Once the header row is gone, save throws VanishedRow instead of returning a refusal. The
    // count below shows it did not insert the document again.
    try {
        store.save(opened.header, opened.lines, opened.loaded);
        QFAIL("a deleted document was saved");
    } catch (const VanishedRow &e) {
        QCOMPARE(e.text(), u"入库单[R2026030500001]已被其他工作站删除!"_s);
    }
    QCOMPARE(data.count(u"select count(*) from rkd_m"_s), 0);
}

void TestPurchase::numberTakenMeanwhileIsReplaced()
{
    TestDb t;
    DocumentData data(t.db());
    // The number is proposed once and used for two headers. The first save keeps it, so its
    // takenNumber is empty.
    const QString proposed = DocumentNumbers(t.db()).NewPurchaseNo();
    PurchaseStore store(t.db());
    QVERIFY(store.save(newHeader(data, proposed), {}).takenNumber.isEmpty());
    const PurchaseSaveResult second = store.save(newHeader(data, proposed), {});
    QCOMPARE(second.takenNumber, proposed);
    // The second save reports the taken number and stores under a number with the same first nine
    // characters and sequence 00002.
    QCOMPARE(second.number, proposed.left(9) + u"00002"_s);
    QCOMPARE(data.count(u"select count(distinct rkbh) from rkd_m"_s), 2);
}

void TestPurchase::simultaneousSavesNeverShareANumber()
{
    TestDb t;
    const DbConfig &c = t.config();
    // Two workstations are two processes, each with its own connection.
    QList<QProcess *> workers;
    for (int i = 0; i < 2; ++i) {
        // Each worker runs this same executable. The environment variable carries the connection
        // settings as eight newline-joined fields, in the order main reads them.
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PLDR_SAVE_WORKER"_s, QStringList{c.engine == Engine::PostgreSQL ? u"pg"_s : u"sqlite"_s, c.file,
                                                      c.host, QString::number(c.port), c.user, c.password,
                                                      c.database, c.schema}
                                              .join(u'\n'));
        p->setProcessEnvironment(env);
        // ForwardedChannels sends the workers' output, including their error text, to this test's
        // own output.
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        workers << p;
    }
    for (QProcess *p : workers)
        p->start(QCoreApplication::applicationFilePath(), {});
    for (QProcess *p : workers) {
        // Each worker has up to 240000 ms, four minutes, to finish its 300 saves.
        QVERIFY(p->waitForFinished(240000));
        QCOMPARE(p->exitCode(), 0);
    }
    // Two workers × 300 saves give 600 headers, and 600 distinct numbers mean no two saves shared
    // a number.
    QCOMPARE(t.db().scalar(u"select count(*) from rkd_m"_s).toInt(), 600);
    QCOMPARE(t.db().scalar(u"select count(distinct rkbh) from rkd_m"_s).toInt(), 600);
}

int main(int argc, char *argv[])
{
    const QString worker = qEnvironmentVariable("PLDR_SAVE_WORKER");
    // A non-empty PLDR_SAVE_WORKER selects worker mode. Worker mode returns saveNewDocuments'
    // result as the exit code, and exits with 1 if the connection cannot be opened.
    if (!worker.isEmpty()) {
        QCoreApplication app(argc, argv);
        // f[0] to f[7] follow the order written in simultaneousSavesNeverShareANumber; any engine
        // value other than pg means SQLite.
        const QStringList f = worker.split(u'\n');
        DbConfig c;
        c.engine = f[0] == u"pg"_s ? Engine::PostgreSQL : Engine::SQLite;
        c.file = f[1];
        c.host = f[2];
        c.port = f[3].toInt();
        c.user = f[4];
        c.password = f[5];
        c.database = f[6];
        c.schema = f[7];
        try {
            std::unique_ptr<Db> db = Db::open(c);
            return saveNewDocuments(*db, 300);
        } catch (const DbError &e) {
            qWarning("%s", qPrintable(e.text()));
            return 1;
        }
    }
    QCoreApplication app(argc, argv);
    TestPurchase test;
    return QTest::qExec(&test, argc, argv);
}

#include "dbt_purchase.moc"
