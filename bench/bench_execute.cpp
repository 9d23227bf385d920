// Executes a purchase document of 500 profile lines and makes the same changes with
// plain indexed SQL in one transaction in the same run, and prints both times and
// their ratio; the stock rows and the supplier's balance each leaves are compared. On the shop the environment names, the document goes into its full
// stock table and every run is rolled back. Otherwise into generated stock tables of
// 10,000 and 100,000 rows, showing how the time grows with the table, on SQLite and,
// when PLDR_TEST_PG names a server ("host=… port=… user=… dbname=…"), on PostgreSQL.

#include "AppContext.h"
#include "BenchSupport.h"
#include "Db.h"
#include "ExecuteDocument.h"
#include "Messages.h"
#include "Progress.h"
#include "SchemaCreator.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int lineCount = 500;
constexpr int warehouseCount = 10;
constexpr int lengthCount = 5;
constexpr int runs = 3;

class YesMessages : public Messages
{
public:
    bool show(Icon, const QString &, const QString &, bool) override { return true; }
};

double lengthOf(int index)
{
    return 4000 + 500 * index;
}

struct Line
{
    int product;
    double barLength;
    double quantity;
    double price;
    double weight;
};

// Fills kcInfo with rows products × warehouses × lengths; returns the product ids.
QList<int> fill(Db &db, int rows)
{
    const int productCount = rows / (warehouseCount * lengthCount);
    QList<int> products;
    Transaction tx(db);
    for (int w = 0; w < warehouseCount; ++w)
        db.exec(u"insert into ckInfo (ckmc) values (?)"_s, {u"仓库%1"_s.arg(w)});
    db.exec(u"insert into gysInfo (gysmc, zhje) values (?, 0)"_s, {u"供应商"_s});
    for (int p = 0; p < productCount; ++p)
        products << db.insert(u"insert into cpInfo (xcdm, xl, mz) values (?, 1, 1.2)"_s, {u"XC-%1"_s.arg(p)});
    for (int p : std::as_const(products)) {
        for (int w = 1; w <= warehouseCount; ++w) {
            for (int l = 0; l < lengthCount; ++l) {
                db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, zzl, je, dgzl) values (?, ?, ?, 10, 60, 1200, 6)"_s,
                        {p, w, lengthOf(l)});
            }
        }
    }
    tx.commit();
    return products;
}

// 500 lines in warehouse 1, one in ten on a bar length that has no row yet.
QList<Line> makeLines(const QList<int> &products)
{
    QRandomGenerator random(42);
    QList<Line> lines;
    for (int i = 0; i < lineCount; ++i) {
        const int product = products.at(int(random.bounded(products.size())));
        const double length = i % 10 == 0 ? 7000 + i : lengthOf(int(random.bounded(lengthCount)));
        lines.append({product, length, 2, 20, 14.4});
    }
    return lines;
}

int addDocument(Db &db, const QList<Line> &lines)
{
    Transaction tx(db);
    const int id = db.insert(u"insert into rkd_m (rkbh, ckId, gysId, zxzt, jszt, isth) values (?, 1, 1, ?, ?, 0)"_s,
                             {u"R%1"_s.arg(QRandomGenerator::global()->bounded(100000)), u"未执行"_s, u"未结算"_s});
    for (const Line &line : lines) {
        db.exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj, sjzl, xccd) values (?, ?, 1, ?, ?, ?, ?)"_s,
                {id, line.product, line.quantity, line.price, line.weight, line.barLength});
    }
    tx.commit();
    return id;
}

// The least the database has to do for the same result: each line moves its stock row
// (a row with no weight left takes the new weight at the line's price), or makes one.
void rawChanges(Db &db, int documentId, const QList<Line> &lines)
{
    Transaction tx(db);
    db.exec(u"update rkd_m set zxzt = ? where AutoID = ? and zxzt = ?"_s, {u"已执行"_s, documentId, u"未执行"_s});
    double total = 0;
    for (const Line &line : lines) {
        const double value = line.price * line.weight;
        total += value;
        if (db.exec(u"update kcInfo set sl = coalesce(sl, 0) + ?, zzl = coalesce(zzl, 0) + ?, "
                    "je = case when coalesce(zzl, 0) <= 0 then (coalesce(zzl, 0) + ?) * ? else coalesce(je, 0) + ? end "
                    "where cpId = ? and ckId = 1 and xccd = ?"_s,
                    {line.quantity, line.weight, line.weight, line.price, value, line.product, line.barLength})
            == 0) {
            db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, zzl, je, dgzl) "
                    "values (?, 1, ?, ?, ?, ?, (select mz from cpInfo where AutoID = ?) * ? / 1000)"_s,
                    {line.product, line.barLength, line.quantity, line.weight, value, line.product, line.barLength});
        }
    }
    db.exec(u"update gysInfo set zhje = coalesce(zhje, 0) + ? where AutoID = 1"_s, {total});
    tx.commit();
}

// What an execution leaves: the document's state, the stock rows of its products in its
// warehouse and the supplier's balance.
Bench::Tally executed(const Db &db, int documentId)
{
    Bench::Tally stock = Bench::rowsTally(
        db, u"select k.cpId, k.xccd, k.sl, k.zzl, k.je, k.dgzl from kcInfo k where k.ckId = 1 "
            "and k.cpId in (select cpId from rkd_c where rkdId = ?) order by k.cpId, k.xccd, k.AutoID"_s,
        {documentId});
    const Bench::Tally rest = Bench::rowsTally(
        db, u"select m.zxzt, g.zhje from rkd_m m join gysInfo g on g.AutoID = m.gysId where m.AutoID = ?"_s,
        {documentId});
    stock.sum += rest.sum;
    stock.texts += rest.texts;
    return stock;
}

// What changed from before to after.
Bench::Tally change(const Bench::Tally &before, const Bench::Tally &after)
{
    return {after.rows - before.rows, after.sum - before.sum, after.texts - before.texts};
}

std::optional<double> bench(const DbConfig &config, const QString &engineName, int rows)
{
    YesMessages messages;
    NullProgress progress;
    AppContext app(messages, progress);
    app.setDb(Db::open(config));
    Db &db = app.db();
    SchemaCreator::create(db, u"bench"_s);
    app.setLogin(db.scalar(u"select AutoID from userInfo where uname = ?"_s, {u"经理"_s}).toInt(), u"经理"_s);
    app.loadPointsRule();
    const QList<Line> lines = makeLines(fill(db, rows));

    double executeBest = 1e9;
    double rawBest = 1e9;
    // Both add to the same rows, so what each changed is compared.
    Bench::Tally programChange, rawChange;
    // The first execution makes the new rows; the later ones and the plain SQL find them all.
    for (int run = 0; run <= runs; ++run) {
        const int document = addDocument(db, lines);
        Bench::Tally before = executed(db, document);
        QElapsedTimer timer;
        timer.start();
        if (!ExecuteDocument(app).execute(DocumentKind::Purchase, document)) {
            std::fprintf(stderr, "execution failed\n");
            return std::nullopt;
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (run == 0)
            continue;
        programChange = change(before, executed(db, document));
        executeBest = std::min(executeBest, seconds);
        const int raw = addDocument(db, lines);
        before = executed(db, raw);
        timer.restart();
        rawChanges(db, raw, lines);
        rawBest = std::min(rawBest, timer.nsecsElapsed() / 1e9);
        rawChange = change(before, executed(db, raw));
    }
    Bench::compared(u"execute a 500-line purchase, %1 stock rows, %2"_s.arg(rows).arg(engineName), executeBest * 1000,
                    programChange, rawBest * 1000, rawChange);
    return executeBest;
}

// On the shop: its own profiles, bar lengths it stocks, one line in ten on a new length.
void benchShop(const DbConfig &config)
{
    YesMessages messages;
    NullProgress progress;
    AppContext app(messages, progress);
    app.setDb(Db::open(config));
    Db &db = app.db();
    app.setLogin(db.scalar(u"select AutoID from userInfo where uname = ?"_s, {u"经理"_s}).toInt(), u"经理"_s);
    app.loadPointsRule();
    QList<int> products;
    QSqlQuery q = db.query(u"select AutoID from cpInfo where xl = 1 order by AutoID"_s);
    while (q.next())
        products << q.value(0).toInt();
    QRandomGenerator random(42);
    QList<Line> lines;
    for (int i = 0; i < lineCount; ++i) {
        const int product = products.at(int(random.bounded(products.size())));
        const double length = i % 10 == 0 ? 7000 + i : (random.bounded(2) ? 6000 : 6500);
        lines.append({product, length, 2, 20, 14.4});
    }
    const int stockRows = db.scalar(u"select count(*) from kcInfo"_s).toInt();
    double program = 1e18;
    double bare = 1e18;
    Bench::Tally programResult, bareResult;
    for (int run = 0; run < runs; ++run) {
        {
            // Rolled back: every run meets the shop as it was.
            Transaction outer(db);
            const int id = addDocument(db, lines);
            program = std::min(program, Bench::bestMs(1, [&] {
                if (!ExecuteDocument(app).execute(DocumentKind::Purchase, id))
                    std::fprintf(stderr, "execution failed\n");
            }));
            programResult = executed(db, id);
        }
        {
            Transaction outer(db);
            const int id = addDocument(db, lines);
            bare = std::min(bare, Bench::bestMs(1, [&] { rawChanges(db, id, lines); }));
            bareResult = executed(db, id);
        }
    }
    Bench::compared(u"execute a 500-line purchase, %1 stock rows"_s.arg(stockRows), program, programResult, bare,
                    bareResult);
}

DbConfig postgresServer(const QString &schema)
{
    DbConfig config;
    config.engine = Engine::PostgreSQL;
    config.host = u"127.0.0.1"_s;
    config.user = u"postgres"_s;
    config.database = u"postgres"_s;
    for (const QString &part : qEnvironmentVariable("PLDR_TEST_PG").split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0);
        const QString value = part.section(u'=', 1);
        if (key == u"host"_s)
            config.host = value;
        else if (key == u"port"_s)
            config.port = value.toInt();
        else if (key == u"user"_s)
            config.user = value;
        else if (key == u"password"_s)
            config.password = value;
        else if (key == u"dbname"_s)
            config.database = value;
    }
    config.schema = schema;
    return config;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (const std::optional<DbConfig> shop = Bench::shopFromEnvironment()) {
        try {
            benchShop(*shop);
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 1;
        }
        return 0;
    }
    QTemporaryDir dir;
    bool ok = true;
    const auto growth = [&](const QString &engine, const std::function<DbConfig(int)> &config) {
        const std::optional<double> small = bench(config(10000), engine, 10000);
        const std::optional<double> large = bench(config(100000), engine, 100000);
        if (!small || !large) {
            ok = false;
            return;
        }
        std::printf("%s: execution time at 100,000 rows / at 10,000 rows: %.2f\n", qPrintable(engine), *large / *small);
    };
    growth(u"SQLite"_s, [&](int rows) {
        DbConfig config;
        config.file = dir.filePath(u"bench_%1.db"_s.arg(rows));
        return config;
    });
    if (!qEnvironmentVariable("PLDR_TEST_PG").trimmed().isEmpty()) {
        const QString suffix = QString::number(QRandomGenerator::global()->generate(), 16);
        QStringList schemas;
        growth(u"PostgreSQL"_s, [&](int rows) {
            const QString schema = u"bench_%1_%2"_s.arg(suffix).arg(rows);
            Db::open(postgresServer(QString()))->exec(u"create schema "_s + schema);
            schemas << schema;
            return postgresServer(schema);
        });
        for (const QString &schema : std::as_const(schemas))
            Db::open(postgresServer(QString()))->exec(u"drop schema "_s + schema + u" cascade"_s);
    }
    return ok ? 0 : 1;
}
