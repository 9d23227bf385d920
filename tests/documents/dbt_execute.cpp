#include "AppContext.h"
#include "AppFixture.h"
#include "Db.h"
#include "DocumentExecution.h"
#include "ExecuteDocument.h"
#include "Money.h"
#include "Progress.h"
#include "PurchaseStore.h"
#include "RecordingMessages.h"
#include "SalesStore.h"
#include "StockPosting.h"
#include "StockServices.h"
#include "TestDb.h"
#include "Transaction.h"
#include "StockFixture.h"
#include "TransferStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <array>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using Fixture = StockFixture;

const QString workerSwitch = u"--execute-worker"_s;
const QString editorSwitch = u"--edit-worker"_s;

// The newest document of the kind still pending; null when there is none.
QVariant newestPending(const Db &db, const QString &kind)
{
    return db.scalar(u"select max(AutoID) from %1 where zxzt = ?"_s.arg(headerTable(kind)), {u"未执行"_s});
}

// Runs this test program as a second workstation: executes the documents named on
// the command line one after the other, answering Yes, and exits with 0 when all
// were executed, 1 when one was refused as executed, 2 on any other message.
int runWorker(const QStringList &args)
{
    // --execute-worker <engine> <file or schema> <purchase|sale|transfer> <id,id,…>
    RecordingMessages messages;
    NullProgress progress;
    AppContext app(messages, progress);
    int result = 0;
    try {
        app.setDb(Db::open(TestDb::workstationConfig(args.mid(2, 2))));
        app.setLogin(app.db().scalar(u"select AutoID from userInfo where uname = ?"_s, {u"经理"_s}).toInt(), u"经理"_s);
        app.loadPointsRule();
        for (const QString &id : args.at(5).split(u',')) {
            messages.answers = {true};
            if (!ExecuteDocument(app).execute(kindOf(args.at(4)), id.toInt())) {
                const bool refused = messages.entries.last().text.contains(u"已执行"_s);
                result = std::max(result, refused ? 1 : 2);
            }
        }
    } catch (const DbError &e) {
        messages.error(e.text());
        result = 2;
    }
    for (const RecordingMessages::Entry &entry : std::as_const(messages.entries)) {
        if (entry.icon != Messages::Icon::Question && entry.icon != Messages::Icon::Information)
            std::printf("%s\n", qPrintable(entry.text));
    }
    return result;
}

// Opens the document in its store, adds one hardware line (1 piece at 5) and saves
// it, as the editor would; a save refused because the document was executed
// meanwhile is what a person can meet too.
template <class Store>
void addHardwareLine(Store store, int documentId, int product)
{
    auto document = store.load(documentId);
    DocumentLine line;
    line.id = DocumentLine::NewLine;
    line.cpId = product;
    line.quantity = 1;
    line.price = 5;
    document.lines.hardware << line;
    store.save(document.header, document.lines, document.loaded);
}

// Runs this test program as a workstation that keeps editing: for the given time it
// adds a line to the newest pending document of the kind, over and over. Exits with
// 0, or 2 when the database failed.
int runEditor(const QStringList &args)
{
    // --edit-worker <engine> <file or schema> <purchase|sale|transfer> <milliseconds>
    try {
        const std::unique_ptr<Db> db = Db::open(TestDb::workstationConfig(args.mid(2, 2)));
        const DocumentKind kind = kindOf(args.at(4));
        const int product = db->scalar(u"select AutoID from cpInfo where xcdm = ?"_s, {u"WJ-1"_s}).toInt();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < args.at(5).toInt()) {
            const QVariant id = newestPending(*db, args.at(4));
            if (id.isNull())
                break;
            if (kind == DocumentKind::Purchase)
                addHardwareLine(PurchaseStore(*db), id.toInt(), product);
            else if (kind == DocumentKind::Sales)
                addHardwareLine(SalesStore(*db), id.toInt(), product);
            else
                addHardwareLine(TransferStore(*db), id.toInt(), product);
            // A breath between saves, or SQLite's busy wait may leave the other
            // workstation waiting the whole time.
            QThread::msleep(1);
        }
    } catch (const DbError &e) {
        std::printf("%s\n", qPrintable(e.text()));
        return 2;
    }
    return 0;
}

QProcess *startProcess(Fixture &f, const QString &workerKind, const QString &kind, const QString &last)
{
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QCoreApplication::applicationFilePath(),
                   QStringList{workerKind} + f.t.workstationArguments() + QStringList{kind, last});
    return process;
}

QProcess *startWorker(Fixture &f, const QString &kind, const QList<int> &ids)
{
    QStringList idTexts;
    for (int id : ids)
        idTexts << QString::number(id);
    return startProcess(f, workerSwitch, kind, idTexts.join(u','));
}

int finish(QProcess *process)
{
    std::unique_ptr<QProcess> owner(process);
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(60000)) {
        process->kill();
        return -1;
    }
    const QByteArray output = process->readAll();
    if (!output.isEmpty())
        qInfo("worker: %s", output.constData());
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

} // namespace

// Executing purchase, sales and transfer documents into stock, the accounts and points.
class TestExecute : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void cleanupTestCase() { m_shared.reset(); }
    void execution_data();
    void execution();
    void messagesAndRefusals_data();
    void messagesAndRefusals();
    void missingPointsRuleRefusesSale_data();
    void missingPointsRuleRefusesSale();
    void failureChangesNothing();
    void documentDeletedAfterTheQuestion_data();
    void documentDeletedAfterTheQuestion();
    void productOrPartyGoneRefusesExecution_data();
    void productOrPartyGoneRefusesExecution();
    void sameDocumentOnTwoWorkstations();
    void twoWorkstationsOnOneNewKey();
    void savedWhileExecuting_data();
    void savedWhileExecuting();
    void computedWeightsAreStoredRounded();
    void sellingBelowZeroAndBuyingBackKeepsThePrice();
    void randomSequencesKeepAPrice_data();
    void randomSequencesKeepAPrice();
    void cutBarsComingBackKeepAPrice_data();
    void cutBarsComingBackKeepAPrice();

private:
    // One database for the cases of a table, emptied for each (Fixture::reset).
    Fixture &shared(double kgPerPoint)
    {
        if (!m_shared)
            m_shared = std::make_unique<Fixture>();
        m_shared->reset(kgPerPoint);
        return *m_shared;
    }
    std::unique_ptr<Fixture> m_shared;
};

void TestExecute::execution_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("isReturn");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("freight");
    QTest::addColumn<double>("kgPerPoint");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<double>("balance");   // change of the supplier's or customer's balance
    QTest::addColumn<double>("points");

    const QString bars = u"P/1/6000 sl=10 zzl=90 je=1800 dgzl=9"_s;
    const QString profileIn = u"P n=2 dj=20 w=18.5 l=6000"_s;
    const QString hardwareIn = u"H n=3 dj=5"_s;
    const auto row = [](const char *text) { return QString::fromUtf8(text); };
    const auto purchase = [&](const char *name, bool isReturn, const QStringList &before, const QStringList &lines,
                              const QStringList &after, double balance) {
        QTest::newRow(name) << u"purchase"_s << isReturn << before << lines << 0.0 << 0.0 << 10.0 << after << balance
                            << 0.0;
    };
    purchase("purchase profile, row found", false, {bars}, {profileIn},
             {row("P/1/6000 sl=12 zzl=108.5 je=2170 dgzl=9")}, 370);
    purchase("purchase profile, new row", false, {}, {profileIn}, {row("P/1/6000 sl=2 zzl=18.5 je=370 dgzl=9")}, 370);
    purchase("purchase return profile, row found", true, {bars}, {profileIn},
             {row("P/1/6000 sl=8 zzl=71.5 je=1430 dgzl=9")}, -370);
    // A return leaves at the row's 20 per kg, not at the 30 it is returned at; only the 8
    // bars beyond the 2 held go at 30.
    purchase("purchase return at a price above the row's", true, {bars}, {row("P n=2 dj=30 w=18 l=6000")},
             {row("P/1/6000 sl=8 zzl=72 je=1440 dgzl=9")}, -540);
    purchase("purchase return of more than the row holds", true, {row("P/1/6000 sl=2 zzl=18 je=360 dgzl=9")},
             {row("P n=10 dj=30 w=90 l=6000")}, {row("P/1/6000 sl=-8 zzl=-72 je=-2160 dgzl=9")}, -2700);
    purchase("purchase return hardware at the row's value", true, {row("H/1/0 sl=4 je=20")}, {row("H n=3 dj=8")},
             {row("H/1/0 sl=1 je=5")}, -24);
    purchase("purchase return profile, new row", true, {}, {profileIn},
             {row("P/1/6000 sl=-2 zzl=-18.5 je=-370 dgzl=9")}, -370);
    purchase("purchase hardware, found at any length", false, {row("H/1/100 sl=4 je=20"), row("H/2/0 sl=1 je=5")},
             {hardwareIn}, {row("H/1/100 sl=7 je=35"), row("H/2/0 sl=1 je=5")}, 15);
    purchase("purchase hardware, new row", false, {}, {hardwareIn}, {row("H/1/0 sl=3 je=15")}, 15);
    purchase("purchase return hardware, row found", true, {row("H/1/0 sl=4 je=20")}, {hardwareIn},
             {row("H/1/0 sl=1 je=5")}, -15);
    purchase("purchase return hardware, new row", true, {}, {hardwareIn}, {row("H/1/0 sl=-3 je=-15")}, -15);
    purchase("purchase onto empty stock columns", false, {row("P/1/6000")}, {profileIn},
             {row("P/1/6000 sl=2 zzl=18.5 je=370")}, 370);
    purchase("purchase, two lines on each new key", false, {},
             {profileIn, row("P n=1 dj=20 w=9 l=6000"), row("H n=1 dj=5"), row("H n=2 dj=5")},
             {row("H/1/0 sl=3 je=15"), row("P/1/6000 sl=3 zzl=27.5 je=550 dgzl=9")}, 565);
    // A row sold below zero holds no goods to average with: it takes the new price.
    purchase("purchase into a row sold below zero", false, {row("P/1/6000 sl=-10 zzl=-90 je=-900 dgzl=9")},
             {row("P n=11 dj=20 w=99 l=6000")}, {row("P/1/6000 sl=1 zzl=9 je=180 dgzl=9")}, 1980);
    purchase("purchase hardware into a row sold below zero", false, {row("H/1/0 sl=-2 je=-20")}, {hardwareIn},
             {row("H/1/0 sl=1 je=5")}, 15);
    purchase("purchase without lines", false, {bars}, {}, {bars}, 0);

    const QString profileOut = u"P n=2 dj=30 w=18 l=6000 s=6000"_s;
    const QString cut = u"P n=2 dj=30 w=12 l=6000 s=4000"_s;
    const QString hardwareOut = u"H n=1 dj=8"_s;
    const auto sale = [&](const char *name, bool isReturn, const QStringList &before, const QStringList &lines,
                          const QStringList &after, double balance, double points, double kgPerPoint = 10,
                          double rate = 0, double freight = 0) {
        QTest::newRow(name) << u"sale"_s << isReturn << before << lines << rate << freight << kgPerPoint << after
                            << balance << points;
    };
    sale("sale profile", false, {bars}, {profileOut}, {row("P/1/6000 sl=8 zzl=72 je=1440 dgzl=9")}, -540, 1.8);
    sale("sales return profile", true, {bars}, {profileOut}, {row("P/1/6000 sl=12 zzl=108 je=2160 dgzl=9")}, 540,
         -1.8);
    // Without a weight to price them by, the bars leave with their share by pieces.
    sale("sale profile, row without weight", false, {row("P/1/6000 sl=10 zzl=0 je=500 dgzl=9")}, {profileOut},
         {row("P/1/6000 sl=8 zzl=-18 je=400 dgzl=9")}, -540, 1.8);
    // The sale that empties a row takes all it held, heavier or lighter than weighed.
    sale("sale of a row's last heavy bars", false, {row("P/1/6000 sl=10 zzl=92.7 je=3708 dgzl=9")},
         {row("P n=10 dj=50 w=90 l=6000 s=6000")}, {row("P/1/6000 sl=0 zzl=0 je=0 dgzl=9")}, -4500, 9);
    sale("sale of a row's last light bars", false, {row("P/1/6000 sl=10 zzl=87.3 je=3492 dgzl=9")},
         {row("P n=10 dj=50 w=90 l=6000 s=6000")}, {row("P/1/6000 sl=0 zzl=0 je=0 dgzl=9")}, -4500, 9);
    // The 3 bars beyond the 2 held leave at their share of the weight and 40 per kg.
    sale("sale of more than the row holds", false, {row("P/1/6000 sl=2 zzl=18.4 je=736 dgzl=9")},
         {row("P n=5 dj=50 w=45 l=6000 s=6000")}, {row("P/1/6000 sl=-3 zzl=-27 je=-1080 dgzl=9")}, -2250, 4.5);
    // The off-cut takes its 3 kg at the bar's 40 per kg; the rest goes with the sale.
    sale("cut sale of a row's last bar", false, {row("P/1/6000 sl=1 zzl=9.27 je=370.8 dgzl=9")},
         {row("P n=1 dj=50 w=6 l=6000 s=4000")},
         {row("P/1/2000 sl=1 zzl=3 je=120 dgzl=3"), row("P/1/6000 sl=0 zzl=0 je=0 dgzl=9")}, -300, 0.6);
    sale("sale profile, no row", false, {}, {profileOut}, {row("P/1/6000 sl=-2 zzl=-18 je=0 dgzl=9 dgmj=0")}, -540,
         1.8);
    sale("sale profile, points rule 0", false, {bars}, {profileOut}, {row("P/1/6000 sl=8 zzl=72 je=1440 dgzl=9")},
         -540, 0, 0);
    sale("sale hardware", false, {row("H/1/0 sl=4 je=20")}, {hardwareOut}, {row("H/1/0 sl=3 je=15")}, -8, 0);
    sale("sale hardware, quantity 0", false, {row("H/1/0 sl=0 je=7")}, {hardwareOut}, {row("H/1/0 sl=-1 je=0")}, -8,
         0);
    sale("sales return hardware", true, {row("H/1/0 sl=4 je=20")}, {hardwareOut}, {row("H/1/0 sl=5 je=25")}, 8, 0);
    // A row without pieces is worth nothing a piece: the goods come back at that, not at
    // the price they were sold for.
    sale("sales return hardware, quantity 0", true, {row("H/1/0 sl=0 je=7")}, {hardwareOut}, {row("H/1/0 sl=1 je=0")},
         8, 0);
    sale("sale hardware, no row", false, {}, {hardwareOut}, {row("H/1/0 sl=-1 zzl=0 je=0 dgzl=0 dgmj=0")}, -8, 0);
    // An empty bar length is the hardware row's length 0: the row is found, not made again.
    sale("sale hardware, row without a length", false, {row("H/1/- sl=4 je=20")}, {hardwareOut},
         {row("H/1/0 sl=3 je=15")}, -8, 0);
    // The remainder pieces weigh 2 × 1.5 kg/m × 2 m = 6 kg, valued at 20 per kg.
    sale("sale cut 6000 to 4000", false, {bars}, {cut},
         {row("P/1/2000 sl=2 zzl=6 je=120 dgzl=3"), row("P/1/6000 sl=8 zzl=72 je=1440 dgzl=9")}, -360, 1.2);
    sale("sale cut 6000 to 4000 onto earlier remainder", false, {bars, row("P/1/2000 sl=2 zzl=6 je=120 dgzl=3")},
         {cut}, {row("P/1/2000 sl=4 zzl=12 je=240 dgzl=3"), row("P/1/6000 sl=8 zzl=72 je=1440 dgzl=9")}, -360, 1.2);
    sale("sale cut 6000 to 4000 twice", false, {bars}, {cut, cut},
         {row("P/1/2000 sl=4 zzl=12 je=240 dgzl=3"), row("P/1/6000 sl=6 zzl=54 je=1080 dgzl=9")}, -720, 2.4);
    sale("sales return of a cut", true,
         {row("P/1/2000 sl=2 zzl=6 je=120 dgzl=3"), row("P/1/6000 sl=8 zzl=72 je=1440 dgzl=9")}, {cut},
         {row("P/1/2000 sl=0 zzl=0 je=0 dgzl=3"), bars}, 360, -1.2);
    // The off-cuts bring their own 10 per kg (60) into the bars; only the 12 kg returned
    // come in at the bars' 20 per kg.
    sale("sales return of a cut, off-cuts cheaper than the bars", true,
         {row("P/1/2000 sl=2 zzl=6 je=60 dgzl=3"), row("P/1/6000 sl=8 zzl=72 je=1440 dgzl=9")}, {cut},
         {row("P/1/2000 sl=0 zzl=0 je=0 dgzl=3"), row("P/1/6000 sl=10 zzl=90 je=1740 dgzl=9")}, 360, -1.2);
    // Without a bar row the bars go below zero at no value, and the off-cuts are stocked all the same.
    sale("sale cut, no row", false, {}, {cut},
         {row("P/1/2000 sl=2 zzl=6 je=0 dgzl=3"), row("P/1/6000 sl=-2 zzl=-18 je=0 dgzl=9 dgmj=0")}, -360, 1.2);
    sale("sales return of a cut, no row", true, {row("P/1/2000 sl=2 zzl=6 je=60 dgzl=3")}, {cut},
         {row("P/1/2000 sl=0 zzl=0 je=0 dgzl=3"), row("P/1/6000 sl=2 zzl=18 je=60 dgzl=9 dgmj=0")}, 360, -1.2);
    // (30 × 9 × 1.05 + 30 × 9 × 1.02 + 8 × 2) × 1.1 + 20
    sale("sales total with rates and freight", false, {bars, row("H/1/0 sl=4 je=20")},
         {row("P n=1 dj=30 w=9 l=6000 s=6000 r=0.05"), row("P n=1 dj=30 w=9 l=6000 s=6000 r=0.02"), row("H n=2 dj=8")},
         {row("H/1/0 sl=2 je=10"), row("P/1/6000 sl=8 zzl=72 je=1440 dgzl=9")}, -652.39, 1.8, 10, 0.1, 20);
    // Value over a negative weight is no price: goods leave and come back at nothing.
    sale("sale from a row below zero at a negative value", false, {row("P/1/2000 sl=-1 zzl=-3 je=60 dgzl=3")},
         {row("P n=1 dj=30 w=3 l=2000 s=2000")}, {row("P/1/2000 sl=-2 zzl=-6 je=60 dgzl=3")}, -90, 0.3);
    sale("sale hardware at a negative value", false, {row("H/1/0 sl=2 je=-10")}, {hardwareOut},
         {row("H/1/0 sl=1 je=-10")}, -8, 0);
    sale("sales return into a row below zero at a negative value", true, {row("P/1/6000 sl=-2 zzl=-18 je=90 dgzl=9")},
         {row("P n=3 dj=30 w=27 l=6000 s=6000")}, {row("P/1/6000 sl=1 zzl=9 je=0 dgzl=9")}, 810, -2.7);
    sale("sales return hardware into a row below zero", true, {row("H/1/0 sl=-2 je=10")}, {row("H n=3 dj=8")},
         {row("H/1/0 sl=1 je=0")}, 24, 0);
    // The remainder pieces come in at the 20 per kg of the bars they were cut from.
    sale("sale cut onto a remainder row below zero", false, {bars, row("P/1/2000 sl=-3 zzl=-9 je=-90 dgzl=3")}, {cut},
         {row("P/1/2000 sl=-1 zzl=-3 je=-60 dgzl=3"), row("P/1/6000 sl=8 zzl=72 je=1440 dgzl=9")}, -360, 1.2);
    sale("sale without lines books its freight", false, {bars}, {}, {bars}, -20, 0, 10, 0.1, 20);

    const auto transfer = [&](const char *name, const QStringList &before, const QStringList &lines,
                              const QStringList &after) {
        QTest::newRow(name) << u"transfer"_s << false << before << lines << 0.0 << 0.0 << 10.0 << after << 0.0 << 0.0;
    };
    transfer("transfer into an empty warehouse", {bars}, {row("P n=3 l=6000")},
             {row("P/1/6000 sl=7 zzl=63 je=1260 dgzl=9"), row("P/2/6000 sl=3 zzl=27 je=540 dgzl=9")});
    // Bars leave with their share of the row's weight and value: 3 of 10 take 30 of the
    // 100 kg and 600 of the 2000, not 3 bars' theoretical 27 kg.
    transfer("transfer of bars weighed off their theory", {row("P/1/6000 sl=10 zzl=100 je=2000 dgzl=9")},
             {row("P n=3 l=6000")},
             {row("P/1/6000 sl=7 zzl=70 je=1400 dgzl=9"), row("P/2/6000 sl=3 zzl=30 je=600 dgzl=9")});
    transfer("transfer of heavy bars, one left", {row("P/1/6000 sl=10 zzl=92.7 je=3708 dgzl=9")},
             {row("P n=9 l=6000")},
             {row("P/1/6000 sl=1 zzl=9.27 je=370.8 dgzl=9"), row("P/2/6000 sl=9 zzl=83.43 je=3337.2 dgzl=9")});
    transfer("transfer of light bars, all of them", {row("P/1/6000 sl=10 zzl=87.3 je=3492 dgzl=9")},
             {row("P n=10 l=6000")},
             {row("P/1/6000 sl=0 zzl=0 je=0 dgzl=9"), row("P/2/6000 sl=10 zzl=87.3 je=3492 dgzl=9")});
    // The 2 bars held go with their 18.4 kg and 736; the 3 missing at their 27 kg and the row's 40 per kg.
    transfer("transfer of more than the row holds", {row("P/1/6000 sl=2 zzl=18.4 je=736 dgzl=9")},
             {row("P n=5 l=6000")},
             {row("P/1/6000 sl=-3 zzl=-27 je=-1080 dgzl=9"), row("P/2/6000 sl=5 zzl=45.4 je=1816 dgzl=9")});
    // The destination keeps the weight it was corrected to and adds what came.
    transfer("transfer into a row weighed by hand", {bars, row("P/2/6000 sl=2 zzl=18.6 je=372 dgzl=9")},
             {row("P n=3 l=6000")},
             {row("P/1/6000 sl=7 zzl=63 je=1260 dgzl=9"), row("P/2/6000 sl=5 zzl=45.6 je=912 dgzl=9")});
    // The missing bars leave at their theoretical weight and at no value; the row they
    // join keeps its own weight.
    transfer("transfer out of a warehouse without a row", {row("P/2/6000 sl=10 zzl=88 je=1800 dgzl=9")},
             {row("P n=3 l=6000")},
             {row("P/1/6000 sl=-3 zzl=-27 je=0 dgzl=9"), row("P/2/6000 sl=13 zzl=115 je=1800 dgzl=9")});
    transfer("transfer hardware", {row("H/1/0 sl=4 je=20")}, {row("H n=1")},
             {row("H/1/0 sl=3 je=15"), row("H/2/0 sl=1 zzl=0 je=5 dgzl=0")});
    transfer("transfer hardware from a row without a length", {row("H/1/- sl=4 je=20")}, {row("H n=1")},
             {row("H/1/0 sl=3 je=15"), row("H/2/0 sl=1 zzl=0 je=5 dgzl=0")});
    transfer("transfer hardware, all of it", {row("H/1/0 sl=3 je=20"), row("H/2/0 sl=1 je=5")}, {row("H n=3")},
             {row("H/1/0 sl=0 je=0"), row("H/2/0 sl=4 je=25")});
    transfer("transfer, two lines on one new key", {bars}, {row("P n=1 l=6000"), row("P n=2 l=6000")},
             {row("P/1/6000 sl=7 zzl=63 je=1260 dgzl=9"), row("P/2/6000 sl=3 zzl=27 je=540 dgzl=9")});
    transfer("transfer into a row below zero", {bars, row("P/2/6000 sl=-5 zzl=-45 je=-90 dgzl=9")},
             {row("P n=8 l=6000")},
             {row("P/1/6000 sl=2 zzl=18 je=360 dgzl=9"), row("P/2/6000 sl=3 zzl=27 je=540 dgzl=9")});
    transfer("transfer from a row at a negative value", {row("P/1/6000 sl=10 zzl=90 je=-900 dgzl=9")},
             {row("P n=3 l=6000")},
             {row("P/1/6000 sl=7 zzl=63 je=-900 dgzl=9"), row("P/2/6000 sl=3 zzl=27 je=0 dgzl=9")});
    // All of a row's pieces take all it holds, whatever its weight or the sign of its value.
    transfer("transfer of all of a row without weight", {row("P/1/6000 sl=10 zzl=0 je=500 dgzl=9")},
             {row("P n=10 l=6000")},
             {row("P/1/6000 sl=0 zzl=0 je=0 dgzl=9"), row("P/2/6000 sl=10 zzl=0 je=500 dgzl=9")});
    transfer("transfer of part of a row without weight", {row("P/1/6000 sl=10 zzl=0 je=500 dgzl=9")},
             {row("P n=4 l=6000")},
             {row("P/1/6000 sl=6 zzl=0 je=300 dgzl=9"), row("P/2/6000 sl=4 zzl=0 je=200 dgzl=9")});
    transfer("transfer of all of a row at a negative value", {row("P/1/6000 sl=10 zzl=90 je=-900 dgzl=9")},
             {row("P n=10 l=6000")},
             {row("P/1/6000 sl=0 zzl=0 je=0 dgzl=9"), row("P/2/6000 sl=10 zzl=90 je=-900 dgzl=9")});
    transfer("transfer without lines", {bars}, {}, {bars});
}

void TestExecute::execution()
{
    QFETCH(QString, kind);
    QFETCH(bool, isReturn);
    QFETCH(QStringList, before);
    QFETCH(QStringList, lines);
    QFETCH(double, rate);
    QFETCH(double, freight);
    QFETCH(double, kgPerPoint);
    QFETCH(QStringList, after);
    QFETCH(double, balance);
    QFETCH(double, points);

    Fixture &f = shared(kgPerPoint);
    for (const QString &row : before)
        f.addStock(row);
    const int id = f.addDocument(kind, isReturn, lines, rate, freight);
    const double supplierBefore = f.supplierBalance();
    const double customerBefore = f.customerBalance();
    const double pointsBefore = f.points();
    f.messages.answers = {true};

    QVERIFY(ExecuteDocument(f.app).execute(kindOf(kind), id));

    QCOMPARE(f.state(headerTable(kind), id), u"已执行"_s);
    QCOMPARE(f.stock(), after);
    const double supplierMoved = f.supplierBalance() - supplierBefore;
    const double customerMoved = f.customerBalance() - customerBefore;
    QCOMPARE(Fixture::number(kind == u"purchase"_s ? supplierMoved : customerMoved), Fixture::number(balance));
    QCOMPARE(Fixture::number(kind == u"purchase"_s ? customerMoved : supplierMoved), u"0"_s);
    QCOMPARE(Fixture::number(f.points() - pointsBefore), Fixture::number(points));
}

void TestExecute::messagesAndRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("success");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("needsRight");

    QTest::newRow("purchase") << u"purchase"_s
                              << u"执行入库后无法再进行修改,库存将会改变,您确定要对入库单[R0001]进行入库操作吗?"_s
                              << u"入库单[R0001]执行入库成功!"_s
                              << u"入库单[R0001]已执行,无法再次进行执行入库操作!"_s << true;
    QTest::newRow("sale") << u"sale"_s
                          << u"执行销售出库后无法再进行修改,库存将会改变,您确定要对销售单[X0001]进行出库操作吗?"_s
                          << u"销售单[X0001]执行出库成功!"_s << u"销售单[X0001]已执行,无法再次进行执行销售操作!"_s
                          << true;
    QTest::newRow("transfer") << u"transfer"_s
                              << u"执行调拨后无法再进行修改,库存将会改变,您确定要对调拨单[D0001]进行入库操作吗?"_s
                              << u"调拨单[D0001]执行调拨成功!"_s
                              << u"调拨单[D0001]已执行,无法再次进行执行调拨操作!"_s << false;
}

void TestExecute::messagesAndRefusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, question);
    QFETCH(QString, success);
    QFETCH(QString, refusal);
    QFETCH(bool, needsRight);

    Fixture f;
    const int id = f.addDocument(kind, false, {u"P n=2 dj=20 w=18 l=6000 s=6000"_s});
    using Icon = Messages::Icon;
    const auto last = [&] { return f.messages.entries.last(); };

    QVERIFY(!ExecuteDocument(f.app).execute(kindOf(kind), 0));
    QCOMPARE(f.messages.texts(), QStringList{u"请选择一条记录!"_s});
    QCOMPARE(last().icon, Icon::Warning);
    QCOMPARE(last().caption, u"提示"_s);

    // A user without the right is refused before anything else; the transfer asks no right.
    const int user = f.t.db().insert(u"insert into userInfo (uname, utruename) values (?, ?)"_s, {u"张三"_s, u"张三"_s});
    const int manager = f.app.LoginUserID();
    f.app.setLogin(user, u"张三"_s);
    f.messages.clear();
    QVERIFY(!ExecuteDocument(f.app).execute(kindOf(kind), id));
    QCOMPARE(f.messages.texts().value(0), needsRight ? u"您没有此权限,请联系管理员"_s : question);
    f.app.setLogin(manager, u"经理"_s);

    f.messages.clear();
    f.messages.answers = {false};
    QVERIFY(!ExecuteDocument(f.app).execute(kindOf(kind), id));
    QCOMPARE(f.messages.texts(), QStringList{question});
    QCOMPARE(last().icon, Icon::Question);
    QCOMPARE(last().caption, u"询问"_s);
    QCOMPARE(f.state(headerTable(kind), id), u"未执行"_s);
    QVERIFY(f.stock().isEmpty());

    // The list refreshes after the commit and before the success message.
    f.messages.clear();
    f.messages.answers = {true};
    QStringList seenByRefresh;
    QVERIFY(ExecuteDocument(f.app).execute(kindOf(kind), id, [&] {
        seenByRefresh = f.messages.texts();
        QCOMPARE(f.state(headerTable(kind), id), u"已执行"_s);
    }));
    QCOMPARE(seenByRefresh, QStringList{question});
    QCOMPARE(f.messages.texts(), QStringList({question, success}));
    QCOMPARE(last().icon, Icon::Information);
    QCOMPARE(last().caption, u"提示"_s);
    const QStringList stock = f.stock();

    f.messages.clear();
    f.messages.answers = {true};
    QVERIFY(!ExecuteDocument(f.app).execute(kindOf(kind), id));
    QCOMPARE(f.messages.texts(), QStringList{refusal});
    QCOMPARE(last().icon, Icon::Warning);
    QCOMPARE(last().caption, u"提示"_s);
    QCOMPARE(f.stock(), stock);
}

void TestExecute::missingPointsRuleRefusesSale_data()
{
    QTest::addColumn<QString>("rule");
    QTest::newRow("no settings row") << u"delete from JfSetInfo"_s;
    QTest::newRow("empty weight") << u"update JfSetInfo set Heavy = null"_s;
}

void TestExecute::missingPointsRuleRefusesSale()
{
    QFETCH(QString, rule);
    Fixture f;
    f.addStock(u"P/1/6000 sl=10 zzl=90 je=1800 dgzl=9"_s);
    const int id = f.addDocument(u"sale"_s, false, {u"P n=2 dj=30 w=18 l=6000 s=6000"_s});
    f.t.db().exec(rule);
    f.app.loadPointsRule();
    f.messages.answers = {true};

    QVERIFY(!ExecuteDocument(f.app).execute(DocumentKind::Sales, id));
    QCOMPARE(f.messages.entries.last().icon, Messages::Icon::Warning);
    QVERIFY(f.messages.entries.last().text.contains(u"积分"_s));
    QCOMPARE(f.state(u"xsd_m"_s, id), u"未执行"_s);
    QCOMPARE(f.stock(), QStringList{u"P/1/6000 sl=10 zzl=90 je=1800 dgzl=9"_s});
    QCOMPARE(f.customerBalance(), 500.0);
    QCOMPARE(f.points(), 10.0);
}

void TestExecute::failureChangesNothing()
{
    Fixture f;
    const QStringList before{u"H/1/0 sl=4 je=20"_s, u"P/1/6000 sl=10 zzl=90 je=1800 dgzl=9"_s};
    for (const QString &row : before)
        f.addStock(row);
    const int id = f.addDocument(u"sale"_s, false,
                                 {u"P n=2 dj=30 w=18 l=6000 s=6000"_s, u"H n=1 dj=8"_s, u"Q n=1 dj=30 w=12 l=6000 s=6000"_s});
    // The third line's new row cannot be written, after the first two rows were.
    const int failing = f.products.value(u"Q"_s);
    if (f.t.engine() == Engine::PostgreSQL) {
        f.t.db().exec(u"create function forced_failure() returns trigger as $$ begin raise exception 'forced failure'; "
                      "end $$ language plpgsql"_s);
        f.t.db().exec(u"create trigger forced_failure before insert or update on kcInfo for each row "
                      "when (new.cpId = %1) execute function forced_failure()"_s.arg(failing));
    } else {
        f.t.db().exec(u"create trigger forced_failure before insert on kcInfo when new.cpId = %1 "
                      "begin select raise(abort, 'forced failure'); end"_s.arg(failing));
    }
    f.messages.answers = {true};

    QVERIFY(!ExecuteDocument(f.app).execute(DocumentKind::Sales, id));

    QCOMPARE(f.messages.entries.last().icon, Messages::Icon::Critical);
    QVERIFY2(f.messages.entries.last().text.contains(u"forced failure"_s), qPrintable(f.messages.entries.last().text));
    QCOMPARE(f.messages.entries.size(), 2);
    QCOMPARE(f.state(u"xsd_m"_s, id), u"未执行"_s);
    QCOMPARE(f.stock(), before);
    QCOMPARE(f.customerBalance(), 500.0);
    QCOMPARE(f.points(), 10.0);
}

void TestExecute::documentDeletedAfterTheQuestion_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("purchase") << u"purchase"_s;
    QTest::newRow("sale") << u"sale"_s;
    QTest::newRow("transfer") << u"transfer"_s;
}

// Another workstation deletes the document while the user is being asked: the
// execution finds it gone inside its transaction and writes nothing.
void TestExecute::documentDeletedAfterTheQuestion()
{
    QFETCH(QString, kind);
    Fixture f;
    const QString bars = u"P/1/6000 sl=10 zzl=90 je=1800 dgzl=9"_s;
    f.addStock(bars);
    const int id = f.addDocument(kind, false, {u"P n=2 dj=30 w=18 l=6000 s=4000"_s});
    DocumentExecution execution(f.app.db(), f.app.pointsRule().kgPerPoint);
    const std::optional<DocumentExecution::Document> asked = execution.find(kindOf(kind), id);
    QVERIFY(asked);
    QVERIFY(!asked->executed);
    f.t.db().exec(u"delete from %1 where AutoID = ?"_s.arg(headerTable(kind)), {id});

    QCOMPARE(execution.execute(kindOf(kind), id), DocumentExecution::Outcome::Missing);
    QCOMPARE(f.stock(), QStringList{bars});
    QCOMPARE(f.supplierBalance(), 1000.0);
    QCOMPARE(f.customerBalance(), 500.0);
    QCOMPARE(f.points(), 10.0);
}

void TestExecute::productOrPartyGoneRefusesExecution_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("gone");      // "product" (line X), "party" or "warehouse" (the second)
    QTest::addColumn<QString>("message");
    QTest::newRow("purchase, product") << u"purchase"_s << u"product"_s << u"入库单[R0001]中有明细的产品已不存在,无法执行!"_s;
    QTest::newRow("purchase, supplier") << u"purchase"_s << u"party"_s << u"入库单[R0001]的供货商已不存在,无法执行!"_s;
    QTest::newRow("sale, product") << u"sale"_s << u"product"_s << u"销售单[X0001]中有明细的产品已不存在,无法执行!"_s;
    QTest::newRow("sale, customer") << u"sale"_s << u"party"_s << u"销售单[X0001]的客户已不存在,无法执行!"_s;
    QTest::newRow("transfer, product") << u"transfer"_s << u"product"_s << u"调拨单[D0001]中有明细的产品已不存在,无法执行!"_s;
    QTest::newRow("purchase, warehouse") << u"purchase"_s << u"warehouse"_s << u"入库单[R0001]的仓库已不存在,无法执行!"_s;
    QTest::newRow("transfer, destination") << u"transfer"_s << u"warehouse"_s
                                           << u"调拨单[D0001]的仓库已不存在,无法执行!"_s;
}

// A document naming a product or a party that no longer exists is not posted short:
// it is refused, stays pending, and moves no stock, balance or points.
void TestExecute::productOrPartyGoneRefusesExecution()
{
    QFETCH(QString, kind);
    QFETCH(QString, gone);
    QFETCH(QString, message);
    Fixture f;
    const QStringList before{u"H/1/0 sl=4 je=20"_s, u"P/1/6000 sl=10 zzl=90 je=1800 dgzl=9"_s};
    for (const QString &row : before)
        f.addStock(row);
    QStringList lines{u"P n=2 dj=30 w=18 l=6000 s=6000"_s, u"H n=1 dj=8"_s};
    if (gone == u"product"_s)
        lines.insert(1, u"X n=2 dj=30 w=18 l=6000 s=6000"_s);
    const int id = f.addDocument(kind, false, lines);
    if (gone == u"party"_s)
        f.t.db().exec(kind == u"purchase"_s ? u"delete from gysInfo"_s : u"delete from KeHuInfo"_s);
    // A purchase goes into the first warehouse, a transfer from it to the second.
    if (gone == u"warehouse"_s)
        f.t.db().exec(u"delete from ckInfo where AutoID = ?"_s, {f.warehouses[kind == u"purchase"_s ? 0 : 1]});
    f.messages.answers = {true};

    QVERIFY(!ExecuteDocument(f.app).execute(kindOf(kind), id));
    QCOMPARE(f.messages.texts().last(), message);
    QCOMPARE(f.messages.entries.last().icon, Messages::Icon::Warning);
    QCOMPARE(f.state(headerTable(kind), id), u"未执行"_s);
    QCOMPARE(f.stock(), before);
    if (gone != u"party"_s || kind != u"purchase"_s)
        QCOMPARE(f.supplierBalance(), 1000.0);
    if (gone != u"party"_s || kind != u"sale"_s) {
        QCOMPARE(f.customerBalance(), 500.0);
        QCOMPARE(f.points(), 10.0);
    }
}

void TestExecute::sameDocumentOnTwoWorkstations()
{
    Fixture f;
    f.addStock(u"P/1/6000 sl=10 zzl=90 je=1800 dgzl=9"_s);
    const int id = f.addDocument(u"purchase"_s, false, {u"P n=2 dj=20 w=18.5 l=6000"_s});
    QProcess *first = nullptr;
    QProcess *second = nullptr;
    {
        // Both workstations have asked and wait for the document while a third one writes it.
        Transaction hold(f.t.db());
        f.t.db().exec(u"update rkd_m set rkbh = rkbh where AutoID = ?"_s, {id});
        first = startWorker(f, u"purchase"_s, {id});
        second = startWorker(f, u"purchase"_s, {id});
        QThread::msleep(1500);
        hold.commit();
    }
    QList<int> results{finish(first), finish(second)};
    std::sort(results.begin(), results.end());
    QCOMPARE(results, QList<int>({0, 1}));
    QCOMPARE(f.stock(), QStringList{u"P/1/6000 sl=12 zzl=108.5 je=2170 dgzl=9"_s});
    QCOMPARE(f.supplierBalance(), 1370.0);
}

void TestExecute::twoWorkstationsOnOneNewKey()
{
    Fixture f(10);
    QList<int> purchases;
    QList<int> sales;
    const int rounds = 50;
    for (int i = 0; i < rounds; ++i) {
        purchases << f.addDocument(u"purchase"_s, false, {u"P n=3 dj=20 w=22.5 l=5000"_s});
        sales << f.addDocument(u"sale"_s, false, {u"P n=1 dj=30 w=7.5 l=5000 s=5000"_s});
    }
    QProcess *buyer = nullptr;
    QProcess *seller = nullptr;
    {
        // Released at once, the first purchase and the first sale both find the key missing.
        Transaction hold(f.t.db());
        f.t.db().exec(u"update rkd_m set rkbh = rkbh where AutoID = ?"_s, {purchases.first()});
        f.t.db().exec(u"update xsd_m set xsbh = xsbh where AutoID = ?"_s, {sales.first()});
        buyer = startWorker(f, u"purchase"_s, purchases);
        seller = startWorker(f, u"sale"_s, sales);
        QThread::msleep(1500);
        hold.commit();
    }
    QCOMPARE(finish(buyer), 0);
    QCOMPARE(finish(seller), 0);

    QCOMPARE(f.t.db().scalar(u"select count(*) from kcInfo"_s).toInt(), 1);
    QCOMPARE(f.t.db().scalar(u"select sl from kcInfo"_s).toDouble(), 100.0);
    QCOMPARE(f.supplierBalance(), 1000.0 + rounds * 450);
    QCOMPARE(f.customerBalance(), 500.0 - rounds * 225);
    QCOMPARE(Fixture::number(f.points()), Fixture::number(10 + rounds * 0.75));
}

void TestExecute::savedWhileExecuting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("sign");      // of the stock in warehouse 1, per piece
    QTest::newRow("purchase") << u"purchase"_s << 1.0;
    QTest::newRow("sale") << u"sale"_s << -1.0;
    QTest::newRow("transfer") << u"transfer"_s << -1.0;
}

// One workstation keeps adding lines to the newest pending document while this one
// executes it: every line of an executed document is in stock and on the account,
// whichever of the two came first.
void TestExecute::savedWhileExecuting()
{
    QFETCH(QString, kind);
    QFETCH(double, sign);
    Fixture f;
    const int documents = 200;
    {
        Transaction setup(f.t.db());
        for (int i = 0; i < documents; ++i)
            f.addDocument(kind, false, {u"H n=1 dj=5"_s});
        setup.commit();
    }
    const DocumentKindInfo &info = DocumentKindInfo::of(kindOf(kind));
    // Names from the kind table.
    const QString executedLines = u"select count(*), coalesce(sum(c.%1), 0) from %2 c join %3 m on m.AutoID = c.%4 "
                                  "where m.zxzt = ?"_s.arg(info.quantityColumn, info.lineTable, info.headerTable,
                                                           info.lineKey);
    const QString allLines = u"select count(*) from %1"_s.arg(info.lineTable);

    QProcess *editor = startProcess(f, editorSwitch, kind, u"2000"_s);
    // Executing starts once the editor is saving.
    QElapsedTimer timer;
    timer.start();
    while (f.t.db().scalar(allLines).toInt() == documents && timer.elapsed() < 30000)
        QThread::msleep(5);
    DocumentExecution execution(f.app.db(), f.app.pointsRule().kgPerPoint);
    int executed = 0;
    while (!editor->waitForFinished(0)) {
        const QVariant id = newestPending(f.t.db(), kind);
        if (id.isNull())
            break;
        QCOMPARE(execution.execute(kindOf(kind), id.toInt()), DocumentExecution::Outcome::Executed);
        ++executed;
        QThread::msleep(1);
    }
    QCOMPARE(finish(editor), 0);

    QSqlQuery q = f.t.db().query(executedLines, {u"已执行"_s});
    QVERIFY(q.next());
    const int lines = q.value(0).toInt();
    const double pieces = q.value(1).toDouble();
    // Else the two never met and the test shows nothing.
    QVERIFY2(lines > executed, qPrintable(u"%1 documents, %2 lines"_s.arg(executed).arg(lines)));
    const auto stock = [&](int warehouse) {
        return f.t.db()
            .scalar(u"select coalesce(sum(sl), 0) from kcInfo where cpId = ? and ckId = ?"_s,
                    {f.products.value(u"H"_s), f.warehouses[warehouse]})
            .toDouble();
    };
    QCOMPARE(stock(0), sign * pieces);
    if (kind == u"transfer"_s)
        QCOMPARE(stock(1), pieces);
    QCOMPARE(f.supplierBalance(), kind == u"purchase"_s ? 1000 + 5 * pieces : 1000);
    QCOMPARE(f.customerBalance(), kind == u"sale"_s ? 500 - 5 * pieces : 500);
}

void TestExecute::computedWeightsAreStoredRounded()
{
    Fixture f;
    // 5 bars of 7.404 kg come to 37.019999999999996 in binary arithmetic.
    f.products[u"R"_s] = f.t.db().insert(u"insert into cpInfo (xcdm, xl, mz) values (?, 1, 1.234)"_s, {u"XC-3"_s});
    f.addStock(u"R/1/6000 sl=12 zzl=88.848 je=1776.96 dgzl=7.404"_s);
    const int id = f.addDocument(u"transfer"_s, false, {u"R n=5 l=6000"_s});
    f.messages.answers = {true};
    QVERIFY(ExecuteDocument(f.app).execute(DocumentKind::Transfer, id));
    const QVariant weight = f.t.db().scalar(u"select zzl from kcInfo where ckId = ?"_s, {f.warehouses[1]});
    QCOMPARE(QString::number(weight.toDouble(), 'g', QLocale::FloatingPointShortest), u"37.02"_s);
}

void TestExecute::sellingBelowZeroAndBuyingBackKeepsThePrice()
{
    Fixture f;
    const int product = f.products.value(u"P"_s);
    const auto execute = [&](const QString &kind, const QString &line) {
        f.messages.answers = {true};
        const int id = f.addDocument(kind, false, {line});
        QVERIFY2(ExecuteDocument(f.app).execute(kindOf(kind), id), qPrintable(f.messages.texts().join(u'\n')));
    };
    // One 9 kg bar at 10 per kg, then "sell 11, buy 11 at 20" over and over; once the
    // value was multiplied beyond what a money column holds.
    execute(u"purchase"_s, u"P n=1 dj=10 w=9 l=6000"_s);
    for (int cycle = 1; cycle <= 15; ++cycle) {
        execute(u"sale"_s, u"P n=11 dj=30 w=99 l=6000 s=6000"_s);
        if (QTest::currentTestFailed())
            return;
        execute(u"purchase"_s, u"P n=11 dj=20 w=99 l=6000"_s);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(f.stock(), QStringList{u"P/1/6000 sl=1 zzl=9 je=180 dgzl=9"_s});
        QCOMPARE(StockServices(f.app.db()).GetStockUnitPrice(f.warehouses[0], product, 6000), 20.0);
    }
}

void TestExecute::randomSequencesKeepAPrice_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u})
        QTest::addRow("seed %u", seed) << seed;
}

// Purchases, sales, sales returns and transfers in random order and amounts, many of
// them selling more than there is: after each, every row's value per kilogram (piece)
// lies between 0 and the highest price the row received. "P" is weighed, so its
// actual weight is not its bars' weight; "Q" is weighed exactly.
void TestExecute::randomSequencesKeepAPrice()
{
    QFETCH(quint32, seed);
    Fixture &f = shared(10);
    QRandomGenerator random(seed);
    QHash<QString, double> highest;
    const QString productNames[] = {u"P"_s, u"Q"_s, u"H"_s};
    for (int step = 0; step < 40; ++step) {
        const QString name = productNames[random.bounded(3)];
        const bool hardware = name == u"H"_s;
        const int roll = random.bounded(100);
        const QString kind = roll < 35 ? u"purchase"_s : roll < 85 ? u"sale"_s : u"transfer"_s;
        const bool isReturn = kind == u"sale"_s && roll >= 70;
        const bool inSecond = random.bounded(2) == 1;
        const int quantity = 1 + random.bounded(12);
        const double price = 5 + random.bounded(3600) / 100.0;
        const double barWeight = name == u"P"_s ? 8.5 + 0.25 * random.bounded(5) : 12;
        QString line = u"%1 n=%2 dj=%3"_s.arg(name).arg(quantity).arg(price);
        if (!hardware)
            line += u" w=%1 l=6000 s=6000"_s.arg(quantity * barWeight);

        // What the row receiving goods is paid in, from the stock as it stands.
        const QHash<QString, double> before = f.unitValues();
        const double barLength = hardware ? 0 : 6000;
        const int warehouse = f.warehouses[inSecond ? 1 : 0];
        const int product = f.products.value(name);
        const QString here = f.rowName(product, warehouse, barLength);
        if (kind == u"purchase"_s) {
            highest[here] = std::max(highest.value(here), price);
        } else if (isReturn) {
            // Goods come back at the row's own value.
            highest[here] = std::max(highest.value(here), before.value(here));
        } else if (kind == u"transfer"_s) {
            const QString there = f.rowName(product, f.warehouses[inSecond ? 0 : 1], barLength);
            highest[there] = std::max(highest.value(there), std::max(0.0, before.value(here)));
        }

        const QString what = u"step %1: %2%3 %4 in warehouse %5"_s.arg(step)
                                 .arg(isReturn ? u"return "_s : QString(), kind, line)
                                 .arg(inSecond ? 2 : 1);
        f.messages.answers = {true};
        const int id = f.addDocument(kind, isReturn, {line}, 0, 0, inSecond);
        QVERIFY2(ExecuteDocument(f.app).execute(kindOf(kind), id),
                 qPrintable(what + u": "_s + f.messages.texts().join(u'\n')));
        const QHash<QString, double> after = f.unitValues();
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            // Values are kept to four decimals; weights come in quarter kilograms.
            QVERIFY2(it.value() > -0.001 && it.value() < highest.value(it.key()) + 0.001,
                     qPrintable(u"%1: %2 at %3, highest price %4"_s.arg(what, it.key())
                                    .arg(it.value())
                                    .arg(highest.value(it.key()))));
        }
    }
}

void TestExecute::cutBarsComingBackKeepAPrice_data()
{
    // Each step "purchase|sale|return|transfer" and a line; all in warehouse 1, a
    // transfer to warehouse 2. The weights are the bars' own: a 6000 bar of P weighs
    // 9 kg, its 4000 sold 6 kg and the 2000 left 3 kg.
    QTest::addColumn<QStringList>("steps");
    const QString cut3 = u"sale P n=3 dj=30 w=18 l=6000 s=4000"_s;
    const QString back2 = u"return P n=2 dj=30 w=12 l=6000 s=4000"_s;
    QTest::newRow("off-cuts cheaper than the bars they come back to")
        << QStringList{u"purchase P n=3 dj=10 w=27 l=6000"_s, cut3, u"purchase P n=2 dj=40 w=18 l=6000"_s, back2,
                       u"transfer P n=1 l=2000"_s, u"sale P n=4 dj=30 w=36 l=6000 s=6000"_s};
    QTest::newRow("off-cuts dearer than the bars they come back to")
        << QStringList{u"purchase P n=3 dj=40 w=27 l=6000"_s, cut3, u"purchase P n=2 dj=10 w=18 l=6000"_s, back2,
                       u"transfer P n=3 l=6000"_s, cut3};
    // One off-cut is left where two come back; the row goes below zero at its own price.
    QTest::newRow("more off-cuts back than the row holds")
        << QStringList{u"purchase P n=3 dj=10 w=27 l=6000"_s, cut3, u"transfer P n=2 l=2000"_s,
                       u"purchase P n=2 dj=40 w=18 l=6000"_s, back2, u"purchase P n=1 dj=40 w=9 l=6000"_s,
                       u"sale P n=1 dj=30 w=6 l=6000 s=4000"_s};
    QTest::newRow("off-cuts back where none are")
        << QStringList{u"purchase P n=2 dj=40 w=18 l=6000"_s, back2, u"purchase P n=1 dj=10 w=9 l=6000"_s, cut3};
}

// Bars cut in a sale and brought back: after each step every row's value per kilogram
// lies between 0 and the highest price the product was bought at.
void TestExecute::cutBarsComingBackKeepAPrice()
{
    QFETCH(QStringList, steps);
    Fixture &f = shared(10);
    double highest = 0;
    for (const QString &step : std::as_const(steps)) {
        const QString what = step.section(u' ', 0, 0);
        const QString line = step.section(u' ', 1);
        const QString kind = what == u"return"_s ? u"sale"_s : what;
        if (kind == u"purchase"_s)
            highest = std::max(highest, line.section(u"dj="_s, 1).section(u' ', 0, 0).toDouble());
        f.messages.answers = {true};
        const int id = f.addDocument(kind, what == u"return"_s, {line});
        QVERIFY2(ExecuteDocument(f.app).execute(kindOf(kind), id), qPrintable(step));
        const QHash<QString, double> after = f.unitValues();
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            QVERIFY2(it.value() > -0.001 && it.value() < highest + 0.001,
                     qPrintable(u"%1: %2 at %3 (%4)"_s.arg(step, it.key()).arg(it.value()).arg(f.stock().join(u", "_s))));
        }
    }
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == workerSwitch)
        return runWorker(app.arguments());
    if (app.arguments().value(1) == editorSwitch)
        return runEditor(app.arguments());
    TestExecute test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "dbt_execute.moc"
