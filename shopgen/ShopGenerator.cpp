/*
 * Builds a whole shop in an empty database in four phases that must run in this order. Master data
 * and documents go in by multi-row inserts; then each document is executed in date order through
 * the program's own execution, with customers' points exchanges placed between documents; then
 * most documents before the last month are settled. BulkInsert groups rows into statements with
 * many value groups inside the caller's transaction, and QuietMessages answers the program's
 * questions so execution never stops for one. m_documents, filled while inserting, is the list
 * that execution and settlement walk. masterData, documents, the exchange visits and settlement
 * each seed their own generator (m_seed to m_seed + 3), so one phase's draws do not shift
 * another's.
 */
#include "ShopGenerator.h"

#include "AppContext.h"
#include "Db.h"
#include "ExecuteDocument.h"
#include "Messages.h"
#include "PointsExchange.h"
#include "Progress.h"
#include "Settlement.h"
#include "Transaction.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Inserts rows many to a statement, in the caller's transaction.
class BulkInsert
{
public:
    // head: "insert into table (columns) values", fixed table and column names only.
    BulkInsert(const Db &db, const QString &head, int columns)
        : m_db(db)
        , m_head(head)
        , m_columns(columns)
        , m_rowsPerStatement(std::max(1, 900 / columns))
    {
        // One value group has one ? per column, e.g. (?,?,?,?) for four columns. rowsPerStatement
        // keeps a statement's bound values at or under 900 while columns is at most 900: 18
        // columns give 50 rows and 900 values, 11 columns give 81 rows and 891.
        QStringList marks(columns, u"?"_s);
        m_rowMarks = u"("_s + marks.join(u',') + u')';
    }
    // The destructor writes whatever rows are still pending. An inserter must therefore go out of
    // scope before its transaction commits, which is what the inner braces in masterData arrange.
    ~BulkInsert() { flush(); }

    // row must hold exactly columns values, in the order of the head's column names. The statement
    // is sent as soon as rowsPerStatement rows are pending.
    void add(const QVariantList &row)
    {
        Q_ASSERT(row.size() == m_columns);
        m_params += row;
        if (++m_rows == m_rowsPerStatement)
            flush();
    }

    // Sends the pending rows as one statement of m_rows value groups, then clears them. With no
    // row pending nothing is sent, so a flush after an explicit flush, or the destructor's flush,
    // does no work.
    void flush()
    {
        if (m_rows == 0)
            return;
        QStringList marks(m_rows, m_rowMarks);
        m_db.exec(m_head + u' ' + marks.join(u','), m_params);
        m_params.clear();
        m_rows = 0;
    }

private:
    // Held by reference, so the Db must outlive the inserter, including the flush in its
    // destructor.
    const Db &m_db;
    QString m_head;
    int m_columns;
    int m_rowsPerStatement;
    QString m_rowMarks;
    // m_params holds the values of all pending rows, flattened in row order; m_rows is the number
    // of their groups.
    QVariantList m_params;
    int m_rows = 0;
};

// Says yes to every question and keeps the last warning, so a refused step can be told.
class QuietMessages : public Messages
{
public:
    // Every question is answered yes, so any confirmation the execution asks for goes ahead. Only
    // warning and critical texts are kept, so last holds the reason a refused execution gave.
    bool show(Icon icon, const QString &, const QString &text, bool) override
    {
        if (icon == Icon::Warning || icon == Icon::Critical)
            last = text;
        return true;
    }
    QString last;
};

// Flushes after each print, so progress lines appear while a long phase runs even when standard
// output is buffered into a pipe or file.
void say(const char *format, auto... args)
{
    std::printf(format, args...);
    std::fflush(stdout);
}

const QStringList barLengths{u"6000"_s, u"6500"_s};
const double cutLengths[] = {2000, 3000, 4500};

} // namespace

// The values follow ShopSize's field order: name, makers, seriesPerMaker, products, warehouses,
// suppliers, customers, staff, documents, maxLines, months. small is therefore 6 makers × 5
// series, 400 products and 2000 documents over 6 months.
std::optional<ShopSize> ShopSize::named(const QString &name)
{
    if (name == u"small"_s)
        return ShopSize{name, 6, 5, 400, 4, 30, 200, 10, 2000, 19, 6};
    if (name == u"full"_s)
        return ShopSize{name, 20, 10, 5000, 20, 200, 3000, 40, 200000, 19, 24};
    return std::nullopt;
}

ShopGenerator::ShopGenerator(Db &db, const ShopSize &size, std::uint32_t seed, QDate firstDay)
    : m_db(db)
    , m_size(size)
    , m_seed(seed)
    , m_firstDay(firstDay)
{
}

// A database that already has a product is refused, because every phase writes fixed AutoIDs from
// 1. The order below matters: documents reads the profiles' metre weights from cpInfo, and both
// execution and settlement walk m_documents, which documents fills.
void ShopGenerator::run()
{
    if (m_db.scalar(u"select count(*) from cpInfo"_s).toInt() > 0)
        throw DbError(u"the database already holds products; a shop is generated into an empty one"_s);
    QElapsedTimer total;
    total.start();
    // Times one phase, printing its name before and its seconds after. A throw inside work passes
    // straight out to run's caller, so no closing line is printed.
    const auto phase = [](const char *name, auto &&work) {
        QElapsedTimer timer;
        timer.start();
        say("%s ...\n", name);
        work();
        say("%s: %.1f s\n", name, timer.nsecsElapsed() / 1e9);
    };
    phase("master data", [this] { masterData(); });
    phase("documents and lines", [this] { documents(); });
    phase("execution", [this] { execute(); });
    phase("settlement", [this] { settle(); });
    // Runs after every insert, so the identity counters start beyond every id written here.
    resetSequences();
    say("shop \"%s\" generated in %.1f s\n", qPrintable(m_size.name), total.nsecsElapsed() / 1e9);
}

// Ids are written explicitly from 1, so later phases can draw an id with bounded(n) + 1 and know
// the row exists.
void ShopGenerator::masterData()
{
    QRandomGenerator random(m_seed);
    // One transaction holds all master data. The inner scopes end each group of inserters,
    // flushing their last rows, before the commit.
    Transaction tx(m_db);
    {
        BulkInsert makers(m_db, u"insert into cjInfo (AutoID, cjmc, dh, lx) values"_s, 4);
        BulkInsert series(m_db, u"insert into xlInfo (AutoID, xlmc, cjInfoId, xl) values"_s, 4);
        int seriesId = 0;
        for (int m = 1; m <= m_size.makers; ++m) {
            // Odd makers make profiles (kind 1) and even ones hardware (kind 2). Series ids run on
            // across makers, so maker m owns ids (m − 1) × seriesPerMaker + 1 to m ×
            // seriesPerMaker.
            const int kind = m % 2 ? 1 : 2;
            makers.add({m, (kind == 1 ? u"型材厂%1"_s : u"五金厂%1"_s).arg(m), u"0757-8%1"_s.arg(m, 6, 10, QChar(u'0')),
                        kind});
            for (int s = 1; s <= m_size.seriesPerMaker; ++s)
                series.add({++seriesId, u"%1系列%2"_s.arg(kind == 1 ? 50 + s * 5 : s).arg(m), m, kind});
        }
    }
    {
        // Series n belongs to maker (n - 1) / seriesPerMaker + 1, whose kind alternates.
        const int seriesCount = m_size.makers * m_size.seriesPerMaker;
        BulkInsert products(m_db, u"insert into cpInfo (AutoID, xcdm, pm, gg, bh, ys, bzfs, dw, kcdw, bzdw, dbzzs, "
                                  "mz, xlID, xl, kcsl, MaxSL, MinSL, lsdj) values"_s,
                            18);
        const QStringList colours{u"白"_s, u"香槟"_s, u"银"_s, u"黑"_s, u"木纹"_s};
        for (int p = 1; p <= m_size.products; ++p) {
            // p % 5 is 0, 1 or 2 for a profile, so three products in five are profiles; of 1..5
            // these are 1, 2 and 5.
            const bool profile = p % 5 < 3;
            // Draws series until the kind of its maker matches the product's kind. With 5 series
            // per maker, series 7 belongs to maker (7 − 1) / 5 + 1 = 2, which is even and so makes
            // hardware. The loop needs at least two makers, so that both kinds exist.
            int series = 0;
            do
                series = int(random.bounded(seriesCount)) + 1;
            while ((((series - 1) / m_size.seriesPerMaker + 1) % 2 ? 1 : 2) != (profile ? 1 : 2));
            if (profile) {
                // The metre weight lies from 0.3 up to below 2.5 and is rounded to three decimals.
                // Codes are padded to five digits, so product 42 gets XC00042. Prices are rounded
                // to two decimals.
                const double metreWeight = std::round((0.3 + random.bounded(2.2)) * 1000) / 1000;
                products.add({p, u"XC%1"_s.arg(p, 5, 10, QChar(u'0')), u"铝型材%1"_s.arg(p % 97),
                              u"%1x%2"_s.arg(20 + p % 80).arg(10 + p % 40), u"1.%1"_s.arg(p % 9),
                              colours.at(p % colours.size()), u"捆"_s, u"支"_s, u"支"_s, u"捆"_s, 6 + p % 6,
                              metreWeight, series, 1, 0, 2000, 20, std::round((18 + random.bounded(12.0)) * 100) / 100});
            } else {
                // Hardware gets a metre weight of 0.0 and an empty bh. Its values follow the same
                // eighteen columns as a profile's.
                products.add({p, u"WJ%1"_s.arg(p, 5, 10, QChar(u'0')), u"五金件%1"_s.arg(p % 83),
                              u"M%1"_s.arg(4 + p % 12), QString(), colours.at(p % colours.size()), u"箱"_s, u"个"_s,
                              u"个"_s, u"箱"_s, 50, 0.0, series, 2, 0, 5000, 50,
                              std::round((1 + random.bounded(60.0)) * 100) / 100});
            }
        }
    }
    {
        BulkInsert warehouses(m_db, u"insert into ckInfo (AutoID, ckmc) values"_s, 2);
        for (int w = 1; w <= m_size.warehouses; ++w)
            warehouses.add({w, u"%1号仓库"_s.arg(w)});
        BulkInsert suppliers(m_db, u"insert into gysInfo (AutoID, gysmc, lxr, lxdh, zhje) values"_s, 5);
        for (int s = 1; s <= m_size.suppliers; ++s)
            suppliers.add({s, u"供应商%1铝业"_s.arg(s), u"联系人%1"_s.arg(s), u"139%1"_s.arg(s, 8, 10, QChar(u'0')), 0});
        BulkInsert customers(m_db, u"insert into KeHuInfo (AutoID, dwmc, zjm, lxr, lxdh, zhje, jf, AccountDate) values"_s,
                             8);
        for (int c = 1; c <= m_size.customers; ++c) {
            // Each customer's AccountDate falls at midnight within the first 28 days from the
            // first day.
            customers.add({c, u"客户%1门窗"_s.arg(c), u"KH%1"_s.arg(c, 5, 10, QChar(u'0')), u"联系人%1"_s.arg(c),
                           u"138%1"_s.arg(c, 8, 10, QChar(u'0')), 0, 0,
                           QDateTime(m_firstDay.addDays(int(random.bounded(28))), QTime(0, 0))});
        }
        BulkInsert staff(m_db, u"insert into ygInfo (AutoID, ygmc, bm, tel) values"_s, 4);
        for (int s = 1; s <= m_size.staff; ++s)
            staff.add({s, u"员工%1"_s.arg(s), s % 3 ? u"销售部"_s : u"仓库"_s, u"137%1"_s.arg(s, 8, 10, QChar(u'0'))});
    }
    tx.commit();
    say("  %d makers, %d series, %d products, %d warehouses, %d suppliers, %d customers, %d staff\n", m_size.makers,
        m_size.makers * m_size.seriesPerMaker, m_size.products, m_size.warehouses, m_size.suppliers,
        m_size.customers, m_size.staff);
}

// Builds every document header with its lines and records each one in m_documents for the later
// phases. Documents are generated in rising time, so the list is also in date order.
void ShopGenerator::documents()
{
    QRandomGenerator random(m_seed + 1);
    // Metre weights as the products got them, to weigh the lines.
    QHash<int, double> metreWeight;
    {
        // Only profiles (xl = 1) are loaded here. A product missing from this hash is treated as
        // hardware when its lines are drawn.
        QSqlQuery q = m_db.query(u"select AutoID, mz from cpInfo where xl = 1"_s);
        while (q.next())
            metreWeight.insert(q.value(0).toInt(), q.value(1).toDouble());
    }
    // pick(n) returns 1..n, which matches the ids masterData wrote.
    const auto pick = [&](int count) { return int(random.bounded(count)) + 1; };
    const QDateTime start(m_firstDay, QTime(8, 0));
    // span is the number of seconds across the size's months. Document i is placed span × i /
    // documents after 08:00 of the first day, so times rise evenly; with 2000 documents, document
    // 1000 lands exactly halfway through the span.
    const qint64 span = qint64(m_firstDay.daysTo(m_firstDay.addMonths(m_size.months))) * 86400;

    Transaction tx(m_db);
    BulkInsert purchases(m_db, u"insert into rkd_m (AutoID, rkbh, rksj, ckId, gysId, czr, zxzt, jszt, isth, yf, zzl) "
                               "values"_s,
                         11);
    BulkInsert purchaseLines(m_db, u"insert into rkd_c (rkdId, cpId, lx, rksl, dj, sjzl, xccd) values"_s, 7);
    BulkInsert sales(m_db, u"insert into xsd_m (AutoID, xsbh, xsrq, ckId, khId, fhr, ywy, thfs, sfxyjg, yf, bzshl, "
                           "isth, zxzt, jszt, zzl) values"_s,
                     15);
    BulkInsert salesLines(m_db, u"insert into xsd_c (xsdId, cpId, lx, xssl, dj, sjzl, xccd, xscd, bzshl) values"_s, 9);
    BulkInsert transfers(m_db, u"insert into dbd_m (AutoID, dbdh, dbrq, dbr, dcckId, drckId, zxzt) values"_s, 7);
    BulkInsert transferLines(m_db, u"insert into dbd_c (dbdId, cpId, lx, sl, xccd) values"_s, 5);

    // One id counter per kind, because purchases, sales and transfers live in separate tables
    // whose AutoIDs each start at 1.
    int ids[3] = {0, 0, 0};
    QHash<QString, int> monthCounters;
    qint64 lineCount = 0;
    const int step = std::max(1, m_size.documents / 20);
    m_documents.reserve(m_size.documents);
    for (int i = 0; i < m_size.documents; ++i) {
        Document doc;
        doc.when = start.addSecs(span * i / m_size.documents);
        // The first weeks stock the warehouses; afterwards three sales to one purchase.
        const int roll = int(random.bounded(10));
        // The first twentieth of documents are all purchases. After that, roll 0–2 gives a
        // purchase, 3–8 a sale and 9 a transfer.
        doc.kind = i < m_size.documents / 20 ? 0 : roll < 3 ? 0 : roll < 9 ? 1 : 2;
        doc.id = ++ids[doc.kind];
        // Returns are about one in twenty of the purchases and sales after the opening stretch; a
        // transfer never is one.
        doc.isReturn = doc.kind != 2 && i >= m_size.documents / 20 && random.bounded(20) == 0;
        const QString prefix = QStringList{u"R"_s, u"X"_s, u"D"_s}.at(doc.kind);
        // The counter runs per prefix and per month, while the number shows the full day. The
        // third sales document of a month, dated the 15th, is X, the day as yyyyMMdd, then 00003.
        const int counter = ++monthCounters[prefix + doc.when.toString(u"yyyyMM"_s)];
        const QString number = prefix + doc.when.toString(u"yyyyMMdd"_s) + u"%1"_s.arg(counter, 5, 10, QChar(u'0'));
        const int warehouse = pick(m_size.warehouses);
        const int lines = pick(m_size.maxLines);
        const QString staffName = u"员工%1"_s.arg(pick(m_size.staff));
        double totalWeight = 0;
        for (int l = 0; l < lines; ++l) {
            const int product = pick(m_size.products);
            const bool profile = metreWeight.contains(product);
            const double mz = metreWeight.value(product);
            // A profile gets a bar length of 6000 or 6500; hardware gets 0.
            const double bar = profile ? barLengths.at(int(random.bounded(2))).toDouble() : 0;
            switch (doc.kind) {
            case 0: {
                const int quantity = profile ? 10 + int(random.bounded(190)) : 10 + int(random.bounded(490));
                // Weight is quantity × metre weight × bar / 1000, rounded to two decimals: 100
                // bars with metre weight 1.2 at 6000 weigh 720.
                const double weight = profile ? std::round(quantity * mz * bar / 1000 * 100) / 100 : 0;
                const double price = profile ? std::round((17 + random.bounded(6.0)) * 100) / 100
                                             : std::round((1 + random.bounded(50.0)) * 100) / 100;
                purchaseLines.add({doc.id, product, profile ? 1 : 2, quantity, price, weight, bar});
                totalWeight += weight;
                break;
            }
            case 1: {
                // Three in ten profile lines sell a cut length; what is left stays as a shorter piece.
                const double sold = profile && !doc.isReturn && random.bounded(10) < 3
                                        ? cutLengths[random.bounded(3)]
                                        : bar;
                const int quantity = profile ? 1 + int(random.bounded(20)) : 1 + int(random.bounded(50));
                // A cut sale weighs only the sold length: 5 pieces cut to 3000 with metre weight
                // 1.2 weigh 5 × 1.2 × 3000 / 1000 = 18. The xccd column still gets the full bar
                // length.
                const double weight = profile ? std::round(quantity * mz * sold / 1000 * 100) / 100 : 0;
                const double price = profile ? std::round((20 + random.bounded(8.0)) * 100) / 100
                                             : std::round((2 + random.bounded(60.0)) * 100) / 100;
                // One line in ten gets 0.02 in bzshl; the other lines get 0.
                salesLines.add({doc.id, product, profile ? 1 : 2, quantity, price, weight, bar, sold,
                                random.bounded(10) == 0 ? 0.02 : 0.0});
                totalWeight += weight;
                break;
            }
            default:
                transferLines.add({doc.id, product, profile ? 1 : 2, 1 + int(random.bounded(10)), bar});
                break;
            }
        }
        lineCount += lines;
        switch (doc.kind) {
        case 0:
            // The header is added after its lines, so that totalWeight, summed over those lines,
            // can go into zzl. About one purchase in four gets 200 in yf, and about one sale in
            // five gets 50.
            purchases.add({doc.id, number, doc.when, warehouse, pick(m_size.suppliers), u"经理"_s, u"未执行"_s,
                           u"未结算"_s, doc.isReturn ? 1 : 0, random.bounded(4) == 0 ? 200 : 0, totalWeight});
            break;
        case 1:
            sales.add({doc.id, number, doc.when, warehouse, pick(m_size.customers), staffName,
                       u"员工%1"_s.arg(pick(m_size.staff)), random.bounded(2) ? u"自提"_s : u"送货"_s, u"否"_s,
                       random.bounded(5) == 0 ? 50 : 0, 0.0, doc.isReturn ? 1 : 0, u"未执行"_s, u"未结算"_s,
                       totalWeight});
            break;
        default: {
            int destination = pick(m_size.warehouses);
            // A transfer must move between two different warehouses. An equal draw steps on to the
            // next warehouse, wrapping from the last to 1, so 4 of 4 becomes 1.
            if (destination == warehouse)
                destination = warehouse % m_size.warehouses + 1;
            transfers.add({doc.id, number, doc.when, staffName, warehouse, destination, u"未执行"_s});
            break;
        }
        }
        m_documents << doc;
        if ((i + 1) % step == 0)
            say("  %d of %d documents, %lld lines\n", i + 1, m_size.documents, lineCount);
    }
    // The inserters live until the end of the function, so they are flushed here by hand. Left to
    // their destructors, their last rows would be written after the commit.
    purchases.flush();
    purchaseLines.flush();
    sales.flush();
    salesLines.flush();
    transfers.flush();
    transferLines.flush();
    tx.commit();
    say("  %d purchases, %d sales, %d transfers, %lld lines\n", ids[0], ids[1], ids[2], lineCount);
}

// Runs on a separate AppContext with its own connection, opened from the same configuration. It
// logs in under the user name the purchases carry as czr, and loads the points rule before any
// exchange can need it.
void ShopGenerator::execute()
{
    QuietMessages messages;
    NullProgress progress;
    AppContext app(messages, progress);
    app.setDb(Db::open(m_db.config()));
    app.setLogin(app.db().scalar(u"select AutoID from userInfo where uname = ?"_s, {u"经理"_s}).toInt(), u"经理"_s);
    app.loadPointsRule();
    // Each execution is the program's own transaction; a few hundred of them share one
    // commit, which they join, so the disk is not waited for after every document.
    constexpr int perCommit = 500;
    const int step = std::max(1, int(m_documents.size()) / 20);
    QElapsedTimer timer;
    timer.start();
    // Exchanges fall between the documents, so each spends the points its customer has by then.
    const QList<PointsExchangeVisit> visits = pointsExchangeVisits();
    qsizetype nextVisit = 0;
    int exchanges = 0;
    // Runs every visit dated strictly before when and advances nextVisit, so each visit runs at
    // most once. The count includes only exchanges that actually took place.
    const auto exchangeUntil = [&](const QDateTime &when) {
        for (; nextVisit < visits.size() && visits.at(nextVisit).when < when; ++nextVisit)
            exchanges += exchangePoints(app, visits.at(nextVisit)) ? 1 : 0;
    };
    std::unique_ptr<Transaction> batch;
    for (qsizetype i = 0; i < m_documents.size(); ++i) {
        // A new outer transaction opens after each commit; each execution's own transaction joins
        // it.
        if (!batch)
            batch = std::make_unique<Transaction>(app.db());
        const Document &doc = m_documents.at(i);
        // In date order: the rest stay unexecuted too.
        if (m_unexecutedFrom.isValid() && doc.when.date() >= m_unexecutedFrom)
            break;
        // Visits dated before this document run first, so an exchange sees exactly the points
        // earned by documents executed up to then.
        exchangeUntil(doc.when);
        const DocumentKind kind = doc.kind == 0 ? DocumentKind::Purchase
                                  : doc.kind == 1 ? DocumentKind::Sales
                                                  : DocumentKind::Transfer;
        // A refused execution stops the whole generation, carrying the warning that QuietMessages
        // kept.
        if (!ExecuteDocument(app).execute(kind, doc.id))
            throw DbError(u"document %1 of kind %2 was not executed: %3"_s.arg(doc.id).arg(doc.kind).arg(messages.last));
        // Every 500th document commits the batch. A break leaves a batch open, which the code
        // after the loop commits.
        if ((i + 1) % perCommit == 0) {
            batch->commit();
            batch.reset();
        }
        if ((i + 1) % step == 0)
            say("  executed %lld of %lld (%.0f a second)\n", qlonglong(i + 1), qlonglong(m_documents.size()),
                (i + 1) / (timer.nsecsElapsed() / 1e9));
    }
    // If the loop ended right after a commit, a batch is reopened here so the remaining exchanges
    // also run inside one.
    if (!batch)
        batch = std::make_unique<Transaction>(app.db());
    // Exchanges continue up to the unexecuted day when one is set, otherwise up to the end of the
    // span.
    exchangeUntil(m_unexecutedFrom.isValid() ? QDateTime(m_unexecutedFrom, QTime(0, 0))
                                             : QDateTime(m_firstDay.addMonths(m_size.months), QTime(0, 0)));
    batch->commit();
    say("  stock rows: %d, points exchanges: %d\n", app.db().scalar(u"select count(*) from kcInfo"_s).toInt(),
        exchanges);
}

QList<ShopGenerator::PointsExchangeVisit> ShopGenerator::pointsExchangeVisits() const
{
    QRandomGenerator random(m_seed + 3);
    // One customer in three collects points and comes to spend them every few months,
    // after the first month, when there are points to spend.
    const QDate from = m_firstDay.addMonths(1);
    // days runs from one month after the first day to the end of the span. With one month or less
    // there is no such period, so there are no visits.
    const int days = int(from.daysTo(m_firstDay.addMonths(m_size.months)));
    QList<PointsExchangeVisit> visits;
    if (days <= 0)
        return visits;
    for (int customer = 1; customer <= m_size.customers; ++customer) {
        // One customer in three visits at all. A visiting customer comes 1 to months / 3 + 1
        // times, which is 1 to 3 for six months. share lies from 0.3 up to below 1.0, and remark
        // picks one of three texts.
        if (random.bounded(3) != 0)
            continue;
        const int count = 1 + int(random.bounded(m_size.months / 3 + 1));
        for (int v = 0; v < count; ++v)
            visits.append({QDateTime(from.addDays(int(random.bounded(days))), QTime(0, 0)), customer,
                           0.3 + random.bounded(0.7), int(random.bounded(3))});
    }
    // stable_sort keeps visits with the same time in the order they were drawn, so the same seed
    // always gives the same order.
    std::stable_sort(visits.begin(), visits.end(),
                     [](const PointsExchangeVisit &a, const PointsExchangeVisit &b) { return a.when < b.when; });
    return visits;
}

bool ShopGenerator::exchangePoints(AppContext &app, const PointsExchangeVisit &visit)
{
    // Without a money-per-point value in the rule, no exchange is made.
    const std::optional<double> moneyPerPoint = app.pointsRule().moneyPerPoint;
    if (!moneyPerPoint)
        return false;
    PointsExchange exchange(app.db());
    // Points go in hundreds; a customer with fewer than five hundred keeps collecting.
    const double available = exchange.availablePoints(visit.customerId);
    if (available < 500)
        return false;
    // Rounds the share down to whole hundreds: 1234 points at share 0.6 give 740.4, which becomes
    // 700.
    const double points = std::floor(available * visit.share / 100) * 100;
    if (points <= 0)
        return false;
    static const QStringList remarks{u"兑换现金"_s, u"兑换礼品"_s, u"抵扣货款"_s};
    exchange.exchange(visit.customerId, exchange.customerName(visit.customerId), visit.when, points,
                      PointsExchange::money(points, *moneyPerPoint), remarks.at(visit.remark));
    return true;
}

void ShopGenerator::settle()
{
    QRandomGenerator random(m_seed + 2);
    Settlement settlement(m_db);
    // The last month stays open; of the rest, most are paid in full, some in part.
    const QDateTime openFrom(m_firstDay.addMonths(m_size.months - 1), QTime(0, 0));
    constexpr int perCommit = 500;
    int done = 0;
    int candidates = 0;
    // candidates is used only to size the progress step. done counts every document that reaches
    // the roll, including those left unpaid.
    for (const Document &doc : std::as_const(m_documents))
        candidates += doc.kind != 2 && doc.when < openFrom;
    const int step = std::max(1, candidates / 10);
    std::unique_ptr<Transaction> batch;
    for (const Document &doc : std::as_const(m_documents)) {
        if (doc.kind == 2 || doc.when >= openFrom
            || (m_unexecutedFrom.isValid() && doc.when.date() >= m_unexecutedFrom))
            continue;
        ++done;
        // roll 0 leaves the document unpaid (one in ten). roll 1 pays half the open amount,
        // rounded by RoundMoney. Any other roll pays it in full.
        const int roll = int(random.bounded(10));
        if (roll == 0)
            continue;
        if (!batch)
            batch = std::make_unique<Transaction>(m_db);
        SettlementPayment payment;
        payment.type = doc.kind == 0 ? (doc.isReturn ? SettlementType::PurchaseReturn : SettlementType::PurchaseOrder)
                                     : (doc.isReturn ? SettlementType::SalesReturn : SettlementType::SalesOrder);
        payment.orderId = doc.id;
        // The open amount is read just before paying and goes into the payment as shownOpen,
        // alongside amount.
        payment.shownOpen = settlement.openAmount(payment.type, doc.id);
        payment.amount = roll == 1 ? RoundMoney(payment.shownOpen / 2) : payment.shownOpen;
        payment.method = random.bounded(2) ? u"现金"_s : u"转账"_s;
        // Each payment is dated ten days after its document.
        payment.date = doc.when.addDays(10);
        const SettlementResult result = settlement.confirm(payment);
        // A non-empty refusal stops the generation with the document's id and the reason.
        if (!result.refusal.isEmpty())
            throw DbError(u"settlement of document %1 refused: %2"_s.arg(doc.id).arg(result.refusal));
        if (done % perCommit == 0) {
            batch->commit();
            batch.reset();
        }
        if (done % step == 0)
            say("  settled %d of %d\n", done, candidates);
    }
    if (batch)
        batch->commit();
    say("  settlement rows: %d\n", m_db.scalar(u"select count(*) from jsInfo"_s).toInt());
}

void ShopGenerator::resetSequences()
{
    // Only PostgreSQL identity sequences are moved; every engine gets analyze, so the planner has
    // statistics for the bulk-loaded tables. setval(..., max + 1, false) makes the next generated
    // id max + 1: after 400 products the next one is 401, and an empty table starts at 1.
    if (m_db.engine() != Engine::PostgreSQL) {
        m_db.exec(u"analyze"_s);
        return;
    }
    // The rows above were given their ids; the identity columns must count on from there.
    for (const QString &table : {u"cjinfo"_s, u"xlinfo"_s, u"cpinfo"_s, u"ckinfo"_s, u"gysinfo"_s, u"kehuinfo"_s,
                                 u"yginfo"_s, u"rkd_m"_s, u"xsd_m"_s, u"dbd_m"_s}) {
        // Fixed table names only.
        m_db.exec(u"select setval(pg_get_serial_sequence(?, 'autoid'), (select coalesce(max(AutoID), 0) + 1 from %1), "
                  "false)"_s.arg(table),
                  {table});
    }
    m_db.exec(u"analyze"_s);
}
