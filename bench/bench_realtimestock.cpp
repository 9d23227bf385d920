// Times the statements of the real-time stock list and the stock warning list against
// the bare statement (the same SQL, its rows only stepped through) in the same run.
// Neither list has a date, so there is no month or year to choose. With
// PLDR_BENCH_SHOP (a SQLite file) or PLDR_BENCH_SHOP_PG ("host=... port=... user=...
// dbname=...") it reads that generated shop; otherwise it generates its own.

#include "DataTable.h"
#include "Db.h"
#include "SchemaCreator.h"
#include "StockQueries.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const int documentsPerKind = 3000;
const int linesPerDocument = 4;

void generate(Db &db)
{
    QRandomGenerator random(42);
    Transaction tx(db);
    QList<int> warehouses, products;
    for (int i = 0; i < 5; ++i)
        warehouses << db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"仓库%1"_s.arg(i)});
    const int supplier = db.insert(u"insert into gysInfo (gysmc) values ('供应商')"_s);
    const int customer = db.insert(u"insert into KeHuInfo (dwmc, zjm) values ('客户', 'KH')"_s);
    const int maker = db.insert(u"insert into cjInfo (cjmc, lx) values ('厂家', 1)"_s);
    const int series = db.insert(u"insert into xlInfo (xlmc, cjInfoId, xl) values ('系列', ?, 1)"_s, {maker});
    for (int i = 0; i < 800; ++i) {
        const int kind = i % 2 + 1;
        products << db.insert(u"insert into cpInfo (xcdm, pm, gg, xl, mz, xlID, MinSL, MaxSL) "
                              "values (?, ?, 'G', ?, ?, ?, ?, ?)"_s,
                              {u"C%1"_s.arg(i), u"产品%1"_s.arg(i), kind, kind == 1 ? 1.2 : 0.0, series,
                               i % 3 == 0 ? 20 : -1, i % 5 == 0 ? 40 : -1});
    }
    for (int p : products) {
        for (int w : warehouses) {
            const bool profile = p % 2 == 1;
            for (double length : profile ? QList<double>{6000, 4000} : QList<double>{0})
                db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, je, dgzl, zzl) values (?, ?, ?, ?, 100, 7.2, 72)"_s,
                        {p, w, length, random.bounded(60)});
        }
    }
    auto pick = [&](const QList<int> &list) { return list.at(random.bounded(int(list.size()))); };
    const QDateTime start(QDate(2023, 1, 1), QTime(8, 0));
    for (int i = 0; i < documentsPerKind; ++i) {
        const QString state = random.bounded(10) == 0 ? u"未执行"_s : u"已执行"_s;
        const int ret = random.bounded(10) == 0 ? 1 : 0;
        const QDateTime when = start.addSecs(qint64(i) * 2 * 365 * 86400 / documentsPerKind);
        const int r = db.insert(u"insert into rkd_m (rkbh, rksj, ckId, gysId, isth, zxzt) values (?, ?, ?, ?, ?, ?)"_s,
                                {u"R%1"_s.arg(i), when, pick(warehouses), supplier, ret, state});
        const int x = db.insert(u"insert into xsd_m (xsbh, xsrq, ckId, khId, isth, zxzt) values (?, ?, ?, ?, ?, ?)"_s,
                                {u"X%1"_s.arg(i), when, pick(warehouses), customer, ret, state});
        for (int l = 0; l < linesPerDocument; ++l) {
            const int p = pick(products);
            const int kind = p % 2 == 1 ? 1 : 2;
            const double length = kind == 1 ? 6000 : 0;
            db.exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj, sjzl, xccd) values (?, ?, ?, 5, 18.5, 36, ?)"_s,
                    {r, p, kind, length});
            db.exec(u"insert into xsd_c (xsdId, cpId, lx, xssl, dj, sjzl, xccd, xscd) values (?, ?, ?, 3, 21.5, 21.6, ?, ?)"_s,
                    {x, p, kind, length, length});
        }
    }
    tx.commit();
}

double best(const std::function<int()> &run, int *rows)
{
    double fastest = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        *rows = run();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
    }
    return fastest;
}

int bare(const Db &db, const QueryStatement &s)
{
    QSqlQuery q = db.query(s.sql, s.params);
    const int columns = q.record().count();
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            q.value(c);
        ++n;
    }
    return n;
}

DbConfig postgresConfig(const QByteArray &text)
{
    DbConfig config;
    config.engine = Engine::PostgreSQL;
    for (const QString &part : QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0), value = part.section(u'=', 1);
        if (key == u"host"_s) config.host = value;
        else if (key == u"port"_s) config.port = value.toInt();
        else if (key == u"user"_s) config.user = value;
        else if (key == u"password"_s) config.password = value;
        else if (key == u"dbname"_s) config.database = value;
    }
    return config;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QByteArray shop = qgetenv("PLDR_BENCH_SHOP");
    const QByteArray shopPg = qgetenv("PLDR_BENCH_SHOP_PG");
    const bool given = !shop.isEmpty() || !shopPg.isEmpty();
    DbConfig config;
    if (!shop.isEmpty()) {
        config.file = QString::fromLocal8Bit(shop);
    } else if (!shopPg.isEmpty()) {
        config = postgresConfig(shopPg);
    } else {
        config.file = dir.filePath(u"bench.db"_s);
        SchemaCreator::createFile(config, u"bench"_s);
    }
    try {
        std::unique_ptr<Db> db = Db::open(config);
        if (!given) {
            std::printf("generating %d documents of each kind ...\n", documentsPerKind);
            generate(*db);
        }
        const Db &d = *db;
        const int warehouse = d.scalar(u"select min(AutoID) from ckInfo"_s).toInt();
        struct Case
        {
            const char *operation;
            std::function<QueryStatement()> statement;
            std::function<int()> run;
        };
        const QList<Case> cases{
            {"实时库存统计 all", [] { return StockQueries::realTimeStatement(std::nullopt); },
             [&] { return StockQueries::realTime(d, std::nullopt).rowCount(); }},
            {"实时库存统计 one warehouse", [&] { return StockQueries::realTimeStatement(warehouse); },
             [&] { return StockQueries::realTime(d, warehouse).rowCount(); }},
            {"库存预警查询 全部", [] { return StockQueries::warningStatement(StockLimitCase::All, std::nullopt); },
             [&] { return StockQueries::warning(d, StockLimitCase::All, std::nullopt).rowCount(); }},
            {"库存预警查询 低于限额", [] { return StockQueries::warningStatement(StockLimitCase::BelowMin, std::nullopt); },
             [&] { return StockQueries::warning(d, StockLimitCase::BelowMin, std::nullopt).rowCount(); }},
            {"库存预警查询 高于限额", [] { return StockQueries::warningStatement(StockLimitCase::AboveMax, std::nullopt); },
             [&] { return StockQueries::warning(d, StockLimitCase::AboveMax, std::nullopt).rowCount(); }},
        };
        std::printf("%-30s %8s %10s %10s %6s\n", "operation", "rows", "window ms", "bare ms", "ratio");
        for (const Case &c : cases) {
            int rows = 0, bareRows = 0;
            const double windowMs = best(c.run, &rows);
            const QueryStatement s = c.statement();
            const double bareMs = best([&] { return bare(d, s); }, &bareRows);
            const double ratio = windowMs / std::max(bareMs, 0.001);
            std::printf("%-30s %8d %10.1f %10.1f %6.2f%s%s\n", c.operation, rows, windowMs, bareMs, ratio,
                        rows == bareRows ? "" : "  (rows differ)", ratio <= 2 ? "" : "  (goal missed)");
            std::printf("RESULT|%s|%.1f|%.1f|<=2x\n", c.operation, windowMs, bareMs);
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
