// Times the stock list's statement over 100,000 stock rows (row by row and summed over
// the warehouses, profiles and hardware) against the bare statement, the same SQL with
// its rows only stepped through, in the same run. With PLDR_BENCH_SHOP (a SQLite file)
// or PLDR_BENCH_SHOP_PG ("host=... port=... user=... dbname=...") it runs over that
// generated shop; otherwise it makes its own in a temporary SQLite file.

#include "DataTable.h"
#include "Db.h"
#include "SchemaCreator.h"
#include "StockQuery.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const int products = 5000;
const int warehouses = 20;   // products × warehouses stock rows

void generate(Db &db)
{
    Transaction tx(db);
    QList<int> stores;
    for (int i = 0; i < warehouses; ++i)
        stores << db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"仓库%1"_s.arg(i)});
    const int maker = db.insert(u"insert into cjInfo (cjmc, lx) values ('厂家', 1)"_s);
    const int series = db.insert(u"insert into xlInfo (xlmc, cjInfoId, xl) values ('系列', ?, 1)"_s, {maker});
    const int purchase = db.insert(u"insert into rkd_m (rkbh, ckId, zxzt) values ('R1', ?, ?)"_s,
                                   {stores.first(), u"已执行"_s});
    for (int i = 0; i < products; ++i) {
        const int kind = i % 2 + 1;
        const int p = db.insert(u"insert into cpInfo (xcdm, pm, gg, dw, ys, xl, mz, xlID) values (?, ?, 'G', '支', '银', ?, ?, ?)"_s,
                                {u"C%1"_s.arg(i, 5, 10, QChar(u'0')), u"产品%1"_s.arg(i), kind,
                                 kind == 1 ? 1.2 : 0.0, series});
        for (int w : stores)
            db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, zzl, dgzl, je) values (?, ?, ?, ?, ?, ?, 100)"_s,
                    {p, w, kind == 1 ? 6000.0 : 0.0, double(1 + (i + w) % 40), kind == 1 ? QVariant(50.0) : QVariant(),
                     kind == 1 ? QVariant(7.2) : QVariant()});
        if (kind == 2)
            for (int l = 0; l < 4; ++l)
                db.exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj) values (?, ?, 2, ?, ?)"_s,
                        {purchase, p, 5 + l, 2.5 + l});
    }
    tx.commit();
}

std::optional<DbConfig> shopConfig()
{
    const QByteArray file = qgetenv("PLDR_BENCH_SHOP");
    if (!file.isEmpty()) {
        DbConfig config;
        config.file = QString::fromLocal8Bit(file);
        return config;
    }
    const QByteArray pg = qgetenv("PLDR_BENCH_SHOP_PG");
    if (pg.isEmpty())
        return std::nullopt;
    DbConfig config;
    config.engine = Engine::PostgreSQL;
    for (const QString &part : QString::fromUtf8(pg).split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0), value = part.section(u'=', 1);
        if (key == u"host"_s) config.host = value;
        else if (key == u"port"_s) config.port = value.toInt();
        else if (key == u"user"_s) config.user = value;
        else if (key == u"password"_s) config.password = value;
        else if (key == u"dbname"_s) config.database = value;
    }
    return config;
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
    int n = 0;
    while (q.next()) {
        const int columns = q.record().count();
        for (int c = 0; c < columns; ++c)
            q.value(c);
        ++n;
    }
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    try {
        std::optional<DbConfig> config = shopConfig();
        std::unique_ptr<Db> db;
        if (config) {
            db = Db::open(*config);
        } else {
            DbConfig own;
            own.file = dir.filePath(u"bench.db"_s);
            SchemaCreator::createFile(own, u"bench"_s);
            db = Db::open(own);
            std::printf("generating %d stock rows ...\n", products * warehouses);
            generate(*db);
        }
        std::printf("%-26s %8s %10s %10s %6s\n", "operation", "rows", "program ms", "bare ms", "ratio");
        struct Case
        {
            const char *name;
            StockFilter filter;
        };
        StockFilter profiles;
        StockFilter hardware;
        hardware.kind = 2;
        StockFilter grouped;
        grouped.grouped = true;
        StockFilter groupedHardware = hardware;
        groupedHardware.grouped = true;
        const QList<Case> cases{{"stock list profiles", profiles},
                                {"stock list hardware", hardware},
                                {"stock list profiles 汇总", grouped},
                                {"stock list hardware 汇总", groupedHardware}};
        for (const Case &c : cases) {
            int rows = 0, bareRows = 0;
            const double programMs = best([&] { return StockQuery::rows(*db, c.filter).rowCount(); }, &rows);
            const QueryStatement s = StockQuery::statement(c.filter);
            const double bareMs = best([&] { return bare(*db, s); }, &bareRows);
            std::printf("%-26s %8d %10.1f %10.1f %6.2f%s\n", c.name, rows, programMs, bareMs,
                        programMs / std::max(bareMs, 0.001), rows == bareRows ? "" : "  (rows differ)");
            std::printf("RESULT|%s|%.1f|%.1f|<=2x\n", c.name, programMs, bareMs);
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
