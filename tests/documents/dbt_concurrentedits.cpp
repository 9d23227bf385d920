#include "DocumentExecution.h"
#include "DocumentFixture.h"
#include "ListEditStore.h"
#include "PartyStore.h"
#include "ProductCatalog.h"
#include "PurchaseStore.h"
#include "SalesStore.h"
#include "TestDb.h"
#include "TransferStore.h"
#include "VanishedRow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <type_traits>

// What one workstation does to a document, a product or a party that another one
// saves, deletes or executes at the same time.

namespace {

const QString editSwitch = u"--edit-worker"_s;
const QString deleteSwitch = u"--delete-worker"_s;
const QString warehouseSwitch = u"--warehouse-worker"_s;
const QString parentSwitch = u"--parent-worker"_s;

enum class Kind { Purchase, Sales, Transfer };

// A document's "first" header value is its party (a transfer's destination); its
// "second" is its freight (purchase), its date in days after baseDay (sales) or its
// operator "B<n>" (transfer): an id, a number, a date and a text are each saved.
const QDateTime baseDay(QDate(2026, 3, 5), QTime(9, 30));

void setFirst(PurchaseHeader &h, int id) { h.gysId = id; }
void setFirst(SalesHeader &h, int id) { h.khId = id; }
void setFirst(TransferHeader &h, int id) { h.drckId = id; }
void setSecond(PurchaseHeader &h, int n) { h.yf = n; }
void setSecond(SalesHeader &h, int n) { h.xsrq = baseDay.addDays(n); }
void setSecond(TransferHeader &h, int n) { h.dbr = u"B%1"_s.arg(n); }

// The tables of a kind, to read back what was stored.
struct Tables
{
    QString header;
    QString lines;
    QString key;
    QString quantity;
    QString first;
    QString second;
    QString noun;
};

Tables tablesOf(Kind kind)
{
    switch (kind) {
    case Kind::Purchase:
        return {u"rkd_m"_s, u"rkd_c"_s, u"rkdId"_s, u"rksl"_s, u"gysId"_s, u"yf"_s, u"入库单"_s};
    case Kind::Sales:
        return {u"xsd_m"_s, u"xsd_c"_s, u"xsdId"_s, u"xssl"_s, u"khId"_s, u"xsrq"_s, u"销售单"_s};
    case Kind::Transfer:
        break;
    }
    return {u"dbd_m"_s, u"dbd_c"_s, u"dbdId"_s, u"sl"_s, u"drckId"_s, u"dbr"_s, u"调拨单"_s};
}

// Master data for the documents: three parties of each kind (three destinations for
// transfers), a profile and a hardware product.
struct Shop
{
    explicit Shop(Db &db)
        : data(db)
    {
        for (int i = 0; i < 3; ++i) {
            suppliers << db.insert(u"insert into gysInfo (gysmc, zhje) values (?, 0)"_s, {u"供应商%1"_s.arg(i)});
            customers << db.insert(u"insert into KeHuInfo (dwmc, zhje, jf) values (?, 0, 0)"_s, {u"客户%1"_s.arg(i)});
            destinations << db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"仓%1"_s.arg(i)});
        }
        profile = data.addProduct(u"A1"_s, 1);
        hardware = data.addProduct(u"H1"_s, 2);
    }
    QList<int> parties(Kind kind) const
    {
        return kind == Kind::Purchase ? suppliers : kind == Kind::Sales ? customers : destinations;
    }
    DocumentLine line(int product, double quantity, const QString &remark) const
    {
        const ProductRow row = data.product(product);
        DocumentLine line = product == profile ? DocumentLine::newProfile(row, {}, {}) : DocumentLine::newHardware(row, {}, {});
        line.quantity = quantity;
        line.remark = remark;
        return line;
    }

    DocumentData data;
    QList<int> suppliers;
    QList<int> customers;
    QList<int> destinations;
    int profile = 0;
    int hardware = 0;
};

PurchaseHeader newHeader(const Shop &s, const PurchaseHeader &)
{
    PurchaseHeader h;
    h.rkbh = u"R1"_s;
    h.rksj = baseDay;
    h.czr = u"经理"_s;
    h.zxzt = u"未执行"_s;
    h.jszt = u"未结算"_s;
    h.ckId = s.data.warehouse;
    return h;
}

SalesHeader newHeader(const Shop &s, const SalesHeader &)
{
    SalesHeader h;
    h.xsbh = u"X1"_s;
    h.fhr = u"经理"_s;
    h.zxzt = u"未执行"_s;
    h.jszt = u"未结算"_s;
    h.ckId = s.data.warehouse;
    return h;
}

TransferHeader newHeader(const Shop &s, const TransferHeader &)
{
    TransferHeader h;
    h.dbdh = u"D1"_s;
    h.dbrq = baseDay;
    h.zxzt = u"未执行"_s;
    h.dcckId = s.data.warehouse;
    return h;
}

// The document as stored: "first/second | quantity/remark …" with lines in id order,
// first as the index of the party and second as setSecond took it.
QString stored(const Shop &s, Kind kind, int id)
{
    const Tables t = tablesOf(kind);
    Db &db = s.data.db;
    // Fixed names of the kind's tables.
    QSqlQuery h = db.query(u"select %1, %2 from %3 where AutoID = ?"_s.arg(t.first, t.second, t.header), {id});
    if (!h.next())
        return u"gone"_s;
    QString second;
    if (kind == Kind::Purchase)
        second = QString::number(h.value(1).toDouble());
    else if (kind == Kind::Sales)
        second = QString::number(baseDay.date().daysTo(dbDate(h.value(1))));
    else
        second = h.value(1).toString().mid(1);
    QStringList lines;
    // The same fixed names; the id is bound.
    QSqlQuery l = db.query(u"select %1, bz from %2 where %3 = ? order by AutoID"_s.arg(t.quantity, t.lines, t.key), {id});
    while (l.next())
        lines << QString::number(l.value(0).toDouble()) + u'/' + l.value(1).toString();
    return u"%1/%2 | %3"_s.arg(s.parties(kind).indexOf(h.value(0).toInt())).arg(second, lines.join(u' '));
}

// A document of the kind with both header values 0, the profile lines 1/a and 2/b and
// the hardware line 3/c.
template <class Store>
int create(const Shop &s, Kind kind)
{
    Store store(s.data.db);
    using Header = std::remove_cvref_t<decltype(store.load(0).header)>;
    Header header = newHeader(s, Header{});
    setFirst(header, s.parties(kind).at(0));
    setSecond(header, 0);
    DocumentLines lines;
    lines.profiles << s.line(s.profile, 1, u"a"_s) << s.line(s.profile, 2, u"b"_s);
    lines.hardware << s.line(s.hardware, 3, u"c"_s);
    return store.save(header, lines).headerId;
}

// Applies edits as an editor makes them: "first=n" (the party of index n), "second=n",
// "q1=n" and "r1=text" (the first profile line's quantity and remark), "q2=n" (the
// second's quantity), "hq=n" (the hardware line's), "d1" (the first profile line
// removed) and "add" (a new profile line 9/n).
template <class Document>
void apply(const Shop &s, Kind kind, Document &doc, const QStringList &edits)
{
    for (const QString &edit : edits) {
        const QString what = edit.section(u'=', 0, 0);
        const QString value = edit.section(u'=', 1);
        if (what == u"first"_s)
            setFirst(doc.header, s.parties(kind).at(value.toInt()));
        else if (what == u"second"_s)
            setSecond(doc.header, value.toInt());
        else if (what == u"q1"_s)
            doc.lines.profiles[0].quantity = value.toDouble();
        else if (what == u"r1"_s)
            doc.lines.profiles[0].remark = value;
        else if (what == u"q2"_s)
            doc.lines.profiles[1].quantity = value.toDouble();
        else if (what == u"hq"_s)
            doc.lines.hardware[0].quantity = value.toDouble();
        else if (what == u"d1"_s)
            doc.lines.removeProfile(0);
        else if (what == u"add"_s)
            doc.lines.profiles << s.line(s.profile, 9, u"n"_s);
        else
            qFatal("unknown edit %s", qPrintable(edit));
    }
}

// Both workstations open the document; A saves its edits, then B its own. Returns
// what became of B's save: "saved", the refusal, or the text of the error thrown.
template <class Store>
QString editTwice(const Shop &s, Kind kind, Db &other, int id, const QStringList &editsA, const QStringList &editsB)
{
    auto a = Store(s.data.db).load(id);
    auto b = Store(other).load(id);
    apply(s, kind, a, editsA);
    apply(s, kind, b, editsB);
    const DocumentSaveResult first = Store(s.data.db).save(a.header, a.lines, a.loaded);
    if (!first.saved())
        return u"A: "_s + first.refusal;
    try {
        const DocumentSaveResult second = Store(other).save(b.header, b.lines, b.loaded);
        return second.saved() ? u"saved"_s : second.refusal;
    } catch (const DbError &e) {
        return e.text();
    }
}

// A workstation editing one document over and over: it opens it, sets one header value
// for the round (role "first": the party of index round mod 3; "second": the round),
// adds 1 to its own profile line (the first or the second) and saves. A save that
// meets a busy database is made again, as a person would. Returns the saves refused.
template <class Store>
int editRounds(Db &db, int id, bool first, const QList<int> &parties, int rounds)
{
    int refused = 0;
    for (int round = 1; round <= rounds; ++round) {
        for (int attempt = 1;; ++attempt) {
            try {
                auto doc = Store(db).load(id);
                if (first)
                    setFirst(doc.header, parties.at(round % 3));
                else
                    setSecond(doc.header, round);
                doc.lines.profiles[first ? 0 : 1].quantity += 1;
                const DocumentSaveResult result = Store(db).save(doc.header, doc.lines, doc.loaded);
                if (!result.saved()) {
                    std::printf("%s\n", qPrintable(result.refusal));
                    ++refused;
                }
                break;
            } catch (const DbError &e) {
                if (attempt == 20) {
                    std::printf("%s\n", qPrintable(e.text()));
                    return -1;
                }
            }
        }
    }
    return refused;
}

// --edit-worker <engine> <file or schema> <purchase|sales|transfer> <document id>
// <first|second> <rounds> <party ids, comma-separated>
int runEditWorker(const QStringList &args)
{
    try {
        std::unique_ptr<Db> db = Db::open(TestDb::workstationConfig(args.mid(2, 2)));
        const int id = args.at(5).toInt();
        const bool first = args.at(6) == u"first"_s;
        const int rounds = args.at(7).toInt();
        QList<int> parties;
        for (const QString &party : args.at(8).split(u','))
            parties << party.toInt();
        if (args.at(4) == u"purchase"_s)
            return editRounds<PurchaseStore>(*db, id, first, parties, rounds) == 0 ? 0 : 1;
        if (args.at(4) == u"sales"_s)
            return editRounds<SalesStore>(*db, id, first, parties, rounds) == 0 ? 0 : 1;
        return editRounds<TransferStore>(*db, id, first, parties, rounds) == 0 ? 0 : 1;
    } catch (const DbError &e) {
        std::printf("%s\n", qPrintable(e.text()));
        return 2;
    }
}

// Waits until the other process has reached the same index: race_progress holds how
// far the test (n) and the worker (w) are. False after a minute.
bool meet(const Db &db, const QString &own, const QString &other, int index)
{
    // Fixed column names of the test's own table.
    db.exec(u"update race_progress set %1 = ?"_s.arg(own), {index + 1});
    QElapsedTimer waited;
    waited.start();
    // The same fixed column names.
    while (db.scalar(u"select %1 from race_progress"_s.arg(other)).toInt() <= index) {
        if (waited.elapsed() > 60000)
            return false;
        QThread::usleep(100);
    }
    return true;
}

// What a worker process does round after round: it opens the workstation's database
// (arguments 2 and 3) and, for each index, meets the test there, waits a moment so that
// now one, now the other comes first, and runs the round. A round that finds its row
// gone is done; one that meets a busy database is run again, up to attempts times.
// Returns 0, or 2 with what failed printed.
int runRounds(const QStringList &args, int rounds, int attempts, const std::function<void(Db &db, int i)> &round)
{
    try {
        std::unique_ptr<Db> db = Db::open(TestDb::workstationConfig(args.mid(2, 2)));
        for (int i = 0; i < rounds; ++i) {
            if (!meet(*db, u"w"_s, u"n"_s, i)) {
                std::printf("the test did not reach %d\n", i);
                return 2;
            }
            QThread::usleep(QRandomGenerator::global()->bounded(3000));
            for (int attempt = 1;; ++attempt) {
                try {
                    round(*db, i);
                    break;
                } catch (const VanishedRow &) {
                    break;
                } catch (const DbError &) {
                    if (attempt == attempts)
                        throw;
                }
            }
        }
    } catch (const DbError &e) {
        std::printf("%s\n", qPrintable(e.text()));
        return 2;
    }
    return 0;
}

// --delete-worker <engine> <file or schema> <product ids> <supplier ids>: deletes the
// product and the supplier of each index when the test is at the same index, so that
// each delete meets the save or execution naming them. Prints how many went.
int runDeleteWorker(const QStringList &args)
{
    const QStringList products = args.at(4).split(u',');
    const QStringList suppliers = args.at(5).split(u',');
    int productsDeleted = 0;
    int suppliersDeleted = 0;
    const int result = runRounds(args, int(products.size()), 20, [&](Db &db, int i) {
        if (!ProductCatalog(db).deleteProduct(products.at(i).toInt(), u"P"_s).refused())
            ++productsDeleted;
        if (PartyStore(db).deleteSupplier(suppliers.at(i).toInt(), u"S"_s).isEmpty())
            ++suppliersDeleted;
    });
    std::printf("deleted %d products and %d suppliers\n", productsDeleted, suppliersDeleted);
    return result;
}

// --warehouse-worker <engine> <file or schema> <source ids> <destination ids>: the
// warehouse list deletes the destination and then the source of each index, in that
// order, when the test is at the same index. Each delete goes or is refused for the
// transfer the test saves between them; any other failure ends the worker.
int runWarehouseWorker(const QStringList &args)
{
    const QStringList sources = args.at(4).split(u',');
    const QStringList destinations = args.at(5).split(u',');
    return runRounds(args, int(sources.size()), 1, [&](Db &db, int i) {
        try {
            ListEditStore(db, u"ckInfo"_s, {u"ckmc"_s}, u"仓库"_s)
                .save({}, {{destinations.at(i).toInt(), {u"入"_s}}, {sources.at(i).toInt(), {u"出"_s}}});
        } catch (const RefusedWrite &) {
        }
    });
}

// --parent-worker <engine> <file or schema> <series ids> <maker ids>: deletes the
// series and the maker of each index when the test is at the same index, as the test
// adds a product to that series and a series under that maker. Nothing under them is
// in use, so each goes whole.
int runParentWorker(const QStringList &args)
{
    const QStringList series = args.at(4).split(u',');
    const QStringList makers = args.at(5).split(u',');
    return runRounds(args, int(series.size()), 20, [&](Db &db, int i) {
        ProductCatalog catalog(db);
        if (catalog.deleteSeries(series.at(i).toInt(), u"S"_s).refused()
            || catalog.deleteMaker(makers.at(i).toInt(), u"M"_s).refused())
            throw DbError(u"a delete was refused"_s);
    });
}

QProcess *startWorker(const QStringList &args)
{
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QCoreApplication::applicationFilePath(), args);
    return process;
}

int finish(QProcess *process)
{
    std::unique_ptr<QProcess> owner(process);
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(120000)) {
        process->kill();
        return -1;
    }
    const QByteArray output = process->readAll();
    if (!output.isEmpty())
        qInfo("worker: %s", output.trimmed().constData());
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

QString joined(const QList<int> &ids)
{
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(u',');
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestConcurrentEdits : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void secondSaveKeepsTheFirst_data();
    void secondSaveKeepsTheFirst();
    void editsAtOnceLoseNothing_data();
    void editsAtOnceLoseNothing();
    void deletesRacingSavesAndExecutions();
    void olderUnroundedValuesAreNoEdit_data();
    void olderUnroundedValuesAreNoEdit();
    void transferWarehousesMergeAsOne_data();
    void transferWarehousesMergeAsOne();
    void warehouseDeletesRacingTransferSaves();
    void childrenRacingParentDeletes();
};

void TestConcurrentEdits::secondSaveKeepsTheFirst_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("a");
    QTest::addColumn<QStringList>("b");
    QTest::addColumn<QString>("outcome");   // "saved", "changed" (refused) or "gone" (the line was deleted)
    QTest::addColumn<QString>("stored");

    struct Case
    {
        const char *name;
        QStringList a;
        QStringList b;
        QString outcome;
        QString stored;
    };
    const QList<Case> cases{
        {"apart", {u"first=1"_s, u"q1=5"_s}, {u"second=7"_s, u"q2=6"_s}, u"saved"_s, u"1/7 | 5/a 6/b 3/c"_s},
        {"one header value", {u"first=1"_s}, {u"first=2"_s}, u"changed"_s, u"1/0 | 1/a 2/b 3/c"_s},
        {"one line", {u"q1=5"_s}, {u"r1=x"_s, u"second=7"_s}, u"changed"_s, u"0/0 | 5/a 2/b 3/c"_s},
        {"the same change", {u"q1=7"_s, u"first=1"_s}, {u"q1=7"_s, u"first=1"_s, u"second=7"_s}, u"saved"_s,
         u"1/7 | 7/a 2/b 3/c"_s},
        {"a line deleted by A, edited by B", {u"d1"_s}, {u"q1=5"_s}, u"gone"_s, u"0/0 | 2/b 3/c"_s},
        {"a line edited by A, deleted by B", {u"q1=5"_s}, {u"d1"_s}, u"changed"_s, u"0/0 | 5/a 2/b 3/c"_s},
        {"a line deleted by A, left alone by B", {u"d1"_s}, {u"second=7"_s, u"hq=4"_s}, u"saved"_s,
         u"0/7 | 2/b 4/c"_s},
        {"a line added by A", {u"add"_s}, {u"hq=4"_s, u"add"_s}, u"saved"_s, u"0/0 | 1/a 2/b 4/c 9/n 9/n"_s},
    };
    for (const Kind kind : {Kind::Purchase, Kind::Sales, Kind::Transfer}) {
        const char *prefix = kind == Kind::Purchase ? "purchase" : kind == Kind::Sales ? "sales" : "transfer";
        for (const Case &c : cases)
            QTest::addRow("%s, %s", prefix, c.name) << kind << c.a << c.b << c.outcome << c.stored;
    }
}

// Two workstations open one document, change it and save one after the other: the
// second save keeps what the first wrote, and is refused where both changed the same
// header value or line.
void TestConcurrentEdits::secondSaveKeepsTheFirst()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, a);
    QFETCH(QStringList, b);
    QFETCH(QString, outcome);
    QFETCH(QString, stored);
    TestDb t;
    const Shop s(t.db());
    std::unique_ptr<Db> other = Db::open(TestDb::workstationConfig(t.workstationArguments()));
    int id = 0;
    QString result;
    switch (kind) {
    case Kind::Purchase:
        id = create<PurchaseStore>(s, kind);
        result = editTwice<PurchaseStore>(s, kind, *other, id, a, b);
        break;
    case Kind::Sales:
        id = create<SalesStore>(s, kind);
        result = editTwice<SalesStore>(s, kind, *other, id, a, b);
        break;
    case Kind::Transfer:
        id = create<TransferStore>(s, kind);
        result = editTwice<TransferStore>(s, kind, *other, id, a, b);
        break;
    }
    const Tables tables = tablesOf(kind);
    const QString number = kind == Kind::Purchase ? u"R1"_s : kind == Kind::Sales ? u"X1"_s : u"D1"_s;
    const QString expected = outcome == u"saved"_s     ? outcome
                           : outcome == u"changed"_s ? u"%1[%2]已被其他工作站修改,请重新打开后再保存!"_s.arg(tables.noun, number)
                                                     : u"%1[%2]的一行明细已被其他工作站删除!"_s.arg(tables.noun, number);
    QCOMPARE(result, expected);
    QCOMPARE(::stored(s, kind, id), stored);
}

void TestConcurrentEdits::editsAtOnceLoseNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("purchase") << Kind::Purchase;
    QTest::newRow("sales") << Kind::Sales;
    QTest::newRow("transfer") << Kind::Transfer;
}

// Two processes edit one document at the same time, each its own header value and
// line, round after round: every save of each stays, none is refused.
void TestConcurrentEdits::editsAtOnceLoseNothing()
{
    QFETCH(Kind, kind);
    TestDb t;
    const Shop s(t.db());
    const int id = kind == Kind::Purchase ? create<PurchaseStore>(s, kind)
                 : kind == Kind::Sales    ? create<SalesStore>(s, kind)
                                          : create<TransferStore>(s, kind);
    const QString kindName = kind == Kind::Purchase ? u"purchase"_s : kind == Kind::Sales ? u"sales"_s : u"transfer"_s;
    const int rounds = 150;
    QList<QProcess *> workers;
    for (const QString &role : {u"first"_s, u"second"_s}) {
        workers << startWorker(QStringList{editSwitch} + t.workstationArguments()
                               + QStringList{kindName, QString::number(id), role, QString::number(rounds),
                                             joined(s.parties(kind))});
    }
    for (QProcess *worker : workers)
        QCOMPARE(finish(worker), 0);
    QCOMPARE(stored(s, kind, id),
             u"%1/%2 | %3/a %4/b 3/c"_s.arg(rounds % 3).arg(rounds).arg(1 + rounds).arg(2 + rounds));
}

// One process saves purchases, then executes them, each naming a product and a
// supplier of its own, while another deletes that product and supplier at the same
// moment. Whichever comes first, no document, line or stock row is left naming a
// product or supplier that is gone, and no execution is refused.
void TestConcurrentEdits::deletesRacingSavesAndExecutions()
{
    TestDb t;
    Db &db = t.db();
    Shop s(db);
    const int count = 60;
    QList<int> products;
    QList<int> suppliers;
    for (int i = 0; i < count; ++i) {
        products << s.data.addProduct(u"R%1"_s.arg(i), 2);
        suppliers << db.insert(u"insert into gysInfo (gysmc, zhje) values (?, 0)"_s, {u"甲%1"_s.arg(i)});
    }
    db.exec(u"create table race_progress (n integer, w integer)"_s);
    db.exec(u"insert into race_progress (n, w) values (0, 0)"_s);
    const auto orphans = [&db] {
        return db.scalar(u"select (select count(*) from rkd_c c left join cpInfo p on p.AutoID = c.cpId "
                         "where p.AutoID is null) + (select count(*) from rkd_m m left join gysInfo g "
                         "on g.AutoID = m.gysId where g.AutoID is null) + (select count(*) from kcInfo k "
                         "left join cpInfo p on p.AutoID = k.cpId where p.AutoID is null)"_s)
            .toInt();
    };

    QProcess *deleter =
        startWorker(QStringList{deleteSwitch} + t.workstationArguments() + QStringList{joined(products), joined(suppliers)});
    QList<int> documents;
    int gone = 0;
    for (int i = 0; i < count; ++i) {
        PurchaseHeader header = newHeader(s, PurchaseHeader{});
        header.rkbh = u"R%1"_s.arg(i);
        header.gysId = suppliers.at(i);
        DocumentLines lines;
        lines.hardware << s.line(products.at(i), 1, {});
        lines.hardware.last().price = 5;
        QVERIFY(meet(db, u"n"_s, u"w"_s, i));
        QThread::usleep(QRandomGenerator::global()->bounded(3000));
        for (int attempt = 1;; ++attempt) {
            try {
                documents << PurchaseStore(db).save(header, lines).headerId;
                break;
            } catch (const VanishedRow &e) {
                QVERIFY2(e.text().contains(u"已被其他工作站删除"_s), qPrintable(e.text()));
                ++gone;
                break;
            } catch (const DbError &e) {
                QVERIFY2(attempt < 20, qPrintable(e.text()));
            }
        }
    }
    QCOMPARE(finish(deleter), 0);
    qInfo("%d of %d saves found their product or supplier deleted", gone, count);
    QCOMPARE(orphans(), 0);
    // A purchase saved keeps its product and supplier; one refused leaves them deleted.
    QCOMPARE(db.scalar(u"select count(*) from cpInfo where xcdm like 'R%'"_s).toInt(), int(documents.size()));
    QCOMPARE(db.scalar(u"select count(*) from gysInfo where gysmc like '甲%'"_s).toInt(), int(documents.size()));

    // Again, with the purchases saved: each is executed as its product and supplier
    // are deleted, in the order they were saved.
    db.exec(u"update race_progress set n = 0, w = 0"_s);
    QList<int> savedProducts;
    QList<int> savedSuppliers;
    for (int id : std::as_const(documents)) {
        savedProducts << db.scalar(u"select cpId from rkd_c where rkdId = ?"_s, {id}).toInt();
        savedSuppliers << db.scalar(u"select gysId from rkd_m where AutoID = ?"_s, {id}).toInt();
    }
    deleter = startWorker(QStringList{deleteSwitch} + t.workstationArguments()
                          + QStringList{joined(savedProducts), joined(savedSuppliers)});
    DocumentExecution execution(db, 10);
    for (int i = 0; i < documents.size(); ++i) {
        QVERIFY(meet(db, u"n"_s, u"w"_s, i));
        QThread::usleep(QRandomGenerator::global()->bounded(3000));
        for (int attempt = 1;; ++attempt) {
            try {
                QCOMPARE(execution.execute(DocumentKind::Purchase, documents.at(i)), DocumentExecution::Outcome::Executed);
                break;
            } catch (const DbError &e) {
                QVERIFY2(attempt < 20, qPrintable(e.text()));
            }
        }
    }
    QCOMPARE(finish(deleter), 0);
    QCOMPARE(orphans(), 0);
    QCOMPARE(db.scalar(u"select count(*) from kcInfo"_s).toInt(), int(documents.size()));
    QCOMPARE(db.scalar(u"select count(*) from cpInfo where xcdm like 'R%'"_s).toInt(), int(documents.size()));
    QCOMPARE(db.scalar(u"select coalesce(sum(zhje), 0) from gysInfo"_s).toDouble(), 5.0 * documents.size());
}

void TestConcurrentEdits::olderUnroundedValuesAreNoEdit_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("purchase") << Kind::Purchase;
    QTest::newRow("sales") << Kind::Sales;
}

// An older file holds prices with more decimals than a save writes. A workstation
// that leaves such a line alone has not edited it: another one's edit of that line is
// saved, not refused as changed on both.
void TestConcurrentEdits::olderUnroundedValuesAreNoEdit()
{
    QFETCH(Kind, kind);
    TestDb t;
    if (t.engine() == Engine::PostgreSQL)
        QSKIP("a server's column keeps no more decimals than a save writes");
    const Shop s(t.db());
    std::unique_ptr<Db> other = Db::open(TestDb::workstationConfig(t.workstationArguments()));
    const Tables tables = tablesOf(kind);
    const int id = kind == Kind::Purchase ? create<PurchaseStore>(s, kind) : create<SalesStore>(s, kind);
    // Fixed names of the kind's line table.
    t.db().exec(u"update %1 set dj = 1.23456"_s.arg(tables.lines));
    const QString result = kind == Kind::Purchase
        ? editTwice<PurchaseStore>(s, kind, *other, id, {u"second=7"_s}, {u"q1=5"_s})
        : editTwice<SalesStore>(s, kind, *other, id, {u"second=7"_s}, {u"q1=5"_s});
    QCOMPARE(result, u"saved"_s);
    QCOMPARE(::stored(s, kind, id), u"0/7 | 5/a 2/b 3/c"_s);
}

void TestConcurrentEdits::transferWarehousesMergeAsOne_data()
{
    // Edits "source=n", "destination=n" (warehouse n: 0 the first source, 1 to 3 the
    // destinations) and "operator=n"; stored as source/destination/operator.
    QTest::addColumn<QStringList>("a");
    QTest::addColumn<QStringList>("b");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("stored");
    QTest::newRow("destination here, source there") << QStringList{u"destination=2"_s} << QStringList{u"source=2"_s}
                                                    << false << u"0/2/0"_s;
    QTest::newRow("source here, destination there") << QStringList{u"source=3"_s} << QStringList{u"destination=3"_s}
                                                    << false << u"3/1/0"_s;
    QTest::newRow("the same destination") << QStringList{u"destination=2"_s} << QStringList{u"destination=2"_s} << true
                                          << u"0/2/0"_s;
    QTest::newRow("warehouses here, operator there") << QStringList{u"destination=2"_s} << QStringList{u"operator=7"_s}
                                                     << true << u"0/2/7"_s;
    QTest::newRow("one window, one warehouse twice") << QStringList{u"operator=3"_s} << QStringList{u"source=1"_s}
                                                     << true << u"1/1/3"_s;
}

// A transfer's source and destination are one move: where two workstations changed
// either of them, the second save is refused, as for one value changed on both.
void TestConcurrentEdits::transferWarehousesMergeAsOne()
{
    QFETCH(QStringList, a);
    QFETCH(QStringList, b);
    QFETCH(bool, saved);
    QFETCH(QString, stored);
    TestDb t;
    const Shop s(t.db());
    std::unique_ptr<Db> other = Db::open(TestDb::workstationConfig(t.workstationArguments()));
    const int id = create<TransferStore>(s, Kind::Transfer);
    const QList<int> warehouses = QList<int>{s.data.warehouse} + s.destinations;
    const auto edit = [&](TransferDocument &doc, const QStringList &edits) {
        for (const QString &e : edits) {
            const int n = e.section(u'=', 1).toInt();
            if (e.startsWith(u"source"_s))
                doc.header.dcckId = warehouses.at(n);
            else if (e.startsWith(u"destination"_s))
                doc.header.drckId = warehouses.at(n);
            else
                doc.header.dbr = u"B%1"_s.arg(n);
        }
    };
    TransferDocument docA = TransferStore(t.db()).load(id);
    TransferDocument docB = TransferStore(*other).load(id);
    edit(docA, a);
    edit(docB, b);
    QVERIFY(TransferStore(t.db()).save(docA.header, docA.lines, docA.loaded).saved());
    const TransferSaveResult second = TransferStore(*other).save(docB.header, docB.lines, docB.loaded);
    QCOMPARE(second.refusal, saved ? QString() : u"调拨单[D1]已被其他工作站修改,请重新打开后再保存!"_s);
    QSqlQuery q = t.db().query(u"select dcckId, drckId, dbr from dbd_m where AutoID = ?"_s, {id});
    QVERIFY(q.next());
    QCOMPARE(u"%1/%2/%3"_s.arg(warehouses.indexOf(q.value(0).toInt()))
                 .arg(warehouses.indexOf(q.value(1).toInt()))
                 .arg(q.value(2).toString().mid(1)),
             stored);
}

// One process saves transfers from one warehouse to another while the warehouse list
// of another deletes the two, destination first, at the same moment. Each delete goes
// or is refused for the transfer, each save goes or is refused for the warehouse gone:
// the two never wait for each other, and no other failure reaches either.
void TestConcurrentEdits::warehouseDeletesRacingTransferSaves()
{
    TestDb t;
    Db &db = t.db();
    const Shop s(db);
    const int count = 30;
    QList<int> sources;
    QList<int> destinations;
    for (int i = 0; i < count; ++i) {
        sources << db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"出%1"_s.arg(i)});
        destinations << db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"入%1"_s.arg(i)});
    }
    db.exec(u"create table race_progress (n integer, w integer)"_s);
    db.exec(u"insert into race_progress (n, w) values (0, 0)"_s);
    QProcess *deleter = startWorker(QStringList{warehouseSwitch} + t.workstationArguments()
                                    + QStringList{joined(sources), joined(destinations)});
    int saved = 0;
    for (int i = 0; i < count; ++i) {
        TransferHeader header = newHeader(s, TransferHeader{});
        header.dbdh = u"D%1"_s.arg(i);
        header.dcckId = sources.at(i);
        header.drckId = destinations.at(i);
        DocumentLines lines;
        lines.hardware << s.line(s.hardware, 1, {});
        QVERIFY(meet(db, u"n"_s, u"w"_s, i));
        QThread::usleep(QRandomGenerator::global()->bounded(3000));
        try {
            saved += TransferStore(db).save(header, lines).saved() ? 1 : 0;
        } catch (const VanishedRow &e) {
            QCOMPARE(e.text(), u"仓库已被其他工作站删除!"_s);
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.text()));
        }
    }
    QCOMPARE(finish(deleter), 0);
    qInfo("%d of %d transfers were saved before their warehouses went", saved, count);
    QCOMPARE(db.scalar(u"select count(*) from dbd_m m left join ckInfo s on s.AutoID = m.dcckId "
                       "left join ckInfo d on d.AutoID = m.drckId where s.AutoID is null or d.AutoID is null"_s)
                 .toInt(),
             0);
    QCOMPARE(db.scalar(u"select count(*) from dbd_m"_s).toInt(), saved);
}

// One process adds a product to a series and a series under a maker while another
// deletes that series and that maker at the same moment. Whichever comes first, no
// product or series is left under a parent that is gone: the delete takes what was
// added before it, and an add after it is refused.
void TestConcurrentEdits::childrenRacingParentDeletes()
{
    TestDb t;
    Db &db = t.db();
    const int count = 40;
    const int maker = db.insert(u"insert into cjInfo (cjmc, lx) values ('总厂', 1)"_s);
    QList<int> series;
    QList<int> makers;
    for (int i = 0; i < count; ++i) {
        series << db.insert(u"insert into xlInfo (xlmc, cjInfoId, xl) values (?, ?, 1)"_s, {u"系列%1"_s.arg(i), maker});
        makers << db.insert(u"insert into cjInfo (cjmc, lx) values (?, 1)"_s, {u"厂%1"_s.arg(i)});
    }
    db.exec(u"create table race_progress (n integer, w integer)"_s);
    db.exec(u"insert into race_progress (n, w) values (0, 0)"_s);
    QProcess *deleter =
        startWorker(QStringList{parentSwitch} + t.workstationArguments() + QStringList{joined(series), joined(makers)});
    int refused = 0;
    for (int i = 0; i < count; ++i) {
        QVERIFY(meet(db, u"n"_s, u"w"_s, i));
        QThread::usleep(QRandomGenerator::global()->bounded(3000));
        ProductValues product;
        product.pm = u"新品%1"_s.arg(i);
        product.mz = 1.5;
        product.xlID = series.at(i);
        const SeriesRow newSeries{0, u"新系列%1"_s.arg(i), {}, makers.at(i), 1};
        for (const std::function<void()> &add : std::initializer_list<std::function<void()>>{
                 [&] { ProductCatalog(db).saveProduct(product); }, [&] { ProductCatalog(db).saveSeries(newSeries); }}) {
            for (int attempt = 1;; ++attempt) {
                try {
                    add();
                    break;
                } catch (const VanishedRow &e) {
                    QVERIFY2(e.text() == u"系列已被其他工作站删除!"_s || e.text() == u"厂家已被其他工作站删除!"_s,
                             qPrintable(e.text()));
                    ++refused;
                    break;
                } catch (const DbError &e) {
                    QVERIFY2(attempt < 20, qPrintable(e.text()));
                }
            }
        }
    }
    QCOMPARE(finish(deleter), 0);
    qInfo("%d of %d adds found their series or maker deleted", refused, 2 * count);
    QCOMPARE(db.scalar(u"select count(*) from cpInfo p left join xlInfo x on x.AutoID = p.xlID "
                       "where x.AutoID is null"_s).toInt(),
             0);
    QCOMPARE(db.scalar(u"select count(*) from xlInfo x left join cjInfo c on c.AutoID = x.cjInfoId "
                       "where c.AutoID is null"_s).toInt(),
             0);
    // Every series and maker went, with whatever was added to them before.
    QCOMPARE(db.scalar(u"select count(*) from cpInfo"_s).toInt(), 0);
    QCOMPARE(db.scalar(u"select count(*) from xlInfo"_s).toInt(), 0);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == editSwitch)
        return runEditWorker(app.arguments());
    if (app.arguments().value(1) == deleteSwitch)
        return runDeleteWorker(app.arguments());
    if (app.arguments().value(1) == warehouseSwitch)
        return runWarehouseWorker(app.arguments());
    if (app.arguments().value(1) == parentSwitch)
        return runParentWorker(app.arguments());
    TestConcurrentEdits test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "dbt_concurrentedits.moc"
