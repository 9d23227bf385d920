// Times the statement of the profit analysis, the purchase and sales settlement
// statistics and the payment ledger, each for the last month and the last year of the
// shop's sales, against the bare statement (the same SQL, its rows only stepped
// through) in the same run. The shop is PLDR_BENCH_SHOP (a SQLite file) or
// PLDR_BENCH_SHOP_PG ("host=... port=... user=... dbname=..."), used as it is;
// without either, a shop of its own is generated in a temporary SQLite file.

#include "DataTable.h"
#include "Db.h"
#include "SchemaCreator.h"
#include "SettlementStats.h"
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

const int documentsPerKind = 3000;   // over two years
const int linesPerDocument = 4;

void generate(Db &db)
{
    QRandomGenerator random(42);
    Transaction tx(db);
    QList<int> warehouses, suppliers, customers, products;
    for (int i = 0; i < 5; ++i)
        warehouses << db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"仓库%1"_s.arg(i)});
    for (int i = 0; i < 50; ++i)
        suppliers << db.insert(u"insert into gysInfo (gysmc) values (?)"_s, {u"供应商%1"_s.arg(i)});
    for (int i = 0; i < 300; ++i)
        customers << db.insert(u"insert into KeHuInfo (dwmc, zjm) values (?, ?)"_s,
                               {u"客户%1"_s.arg(i), u"KH%1"_s.arg(i)});
    for (int i = 0; i < 800; ++i) {
        const int kind = i % 2 + 1;
        products << db.insert(u"insert into cpInfo (xcdm, pm, gg, xl, mz) values (?, ?, 'G', ?, ?)"_s,
                              {u"C%1"_s.arg(i), u"产品%1"_s.arg(i), kind, kind == 1 ? 1.2 : 0.0});
    }
    for (int p : products) {
        for (int w : warehouses)
            db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, je, zzl) values (?, ?, 6000, 10, 100, 72)"_s, {p, w});
    }
    const QDateTime start(QDate(2023, 1, 1), QTime(8, 0));
    auto when = [&](int i) { return start.addSecs(qint64(i) * 2 * 365 * 86400 / documentsPerKind); };
    auto pick = [&](const QList<int> &list) { return list.at(random.bounded(int(list.size()))); };
    for (int i = 0; i < documentsPerKind; ++i) {
        const int ret = random.bounded(10) == 0 ? 1 : 0;
        const bool settled = random.bounded(2) == 0;
        const QString state = settled ? u"已结算"_s : u"未结算"_s;
        const int r = db.insert(u"insert into rkd_m (rkbh, rksj, ckId, gysId, isth, zxzt, jszt) "
                                "values (?, ?, ?, ?, ?, '已执行', ?)"_s,
                                {u"R%1"_s.arg(i), when(i), pick(warehouses), pick(suppliers), ret, state});
        const int x = db.insert(u"insert into xsd_m (xsbh, xsrq, ckId, khId, isth, yf, zxzt, jszt) "
                                "values (?, ?, ?, ?, ?, 10, '已执行', ?)"_s,
                                {u"X%1"_s.arg(i), when(i), pick(warehouses), pick(customers), ret, state});
        for (int l = 0; l < linesPerDocument; ++l) {
            const int p = pick(products);
            const int kind = (p % 2) + 1;
            db.exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj, sjzl, xccd) values (?, ?, ?, 5, 18.5, 36, 6000)"_s,
                    {r, p, kind});
            db.exec(u"insert into xsd_c (xsdId, cpId, lx, xssl, dj, sjzl, xccd, xscd, bzshl) "
                    "values (?, ?, ?, 3, 21.5, 21.6, 6000, 6000, 0.02)"_s,
                    {x, p, kind});
        }
        // One or two payments per document; a settled one is paid in full.
        const QString purchaseType = ret ? u"采购退货"_s : u"采购订单"_s;
        const QString salesType = ret ? u"销售退货"_s : u"销售订单"_s;
        for (int k = 0; k < (settled ? 2 : 1); ++k) {
            db.exec(u"insert into jsInfo (lx, ddid, ddxh, jsfs, yjsje, yhje, wjsje, jsrq) "
                    "values (?, ?, ?, '现金', 100, 1, 0, ?)"_s,
                    {purchaseType, r, u"R%1"_s.arg(i), when(i).addDays(k + 1)});
            db.exec(u"insert into jsInfo (lx, ddid, ddxh, jsfs, yjsje, yhje, wjsje, jsrq) "
                    "values (?, ?, ?, '现金', 120, 2, 0, ?)"_s,
                    {salesType, x, u"X%1"_s.arg(i), when(i).addDays(k + 1)});
        }
    }
    tx.commit();
}

DbConfig postgresConfig(const QString &connection)
{
    DbConfig config;
    config.engine = Engine::PostgreSQL;
    for (const QString &part : connection.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0), value = part.section(u'=', 1);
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
        for (int c = 0; c < q.record().count(); ++c)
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
    const QString shopFile = qEnvironmentVariable("PLDR_BENCH_SHOP");
    const QString shopPg = qEnvironmentVariable("PLDR_BENCH_SHOP_PG");
    DbConfig config;
    const bool ownShop = shopFile.isEmpty() && shopPg.isEmpty();
    if (!shopPg.isEmpty()) {
        config = postgresConfig(shopPg);
    } else if (!shopFile.isEmpty()) {
        config.file = shopFile;
    } else {
        config.file = dir.filePath(u"bench.db"_s);
        SchemaCreator::createFile(config, u"bench"_s);
    }
    try {
        std::unique_ptr<Db> db = Db::open(config);
        if (ownShop) {
            std::printf("generating %d documents of each kind ...\n", documentsPerKind);
            generate(*db);
        }
        // The ranges end on the day of the shop's latest sale.
        QDate last = dbDate(db->scalar(u"select max(xsrq) from xsd_m"_s));
        if (!last.isValid())
            last = QDate::currentDate();
        const QList<std::pair<const char *, DateFilter>> ranges{
            {"month", {last.addMonths(-1).addDays(1), last}},
            {"year", {last.addYears(-1).addDays(1), last}},
        };
        std::printf("%-26s %-6s %8s %10s %10s %6s\n", "window", "range", "rows", "window ms", "bare ms", "ratio");
        const Db &d = *db;
        for (const auto &[name, dates] : ranges) {
            struct Case
            {
                const char *window;
                std::function<QueryStatement()> statement;
                std::function<int()> run;
            };
            ProfitFilter profit;
            profit.dates = dates;
            PurchaseSettlementFilter purchase;
            purchase.dates = dates;
            SalesSettlementFilter sales;
            sales.dates = dates;
            SalesSettlementFilter perCustomer = sales;
            perCustomer.perCustomer = true;
            const QList<Case> cases{
                {"profit analysis", [&] { return SettlementStats::profitStatement(d, profit); },
                 [&] { return SettlementStats::profit(d, profit).rowCount(); }},
                {"purchase settlement", [&] { return SettlementStats::purchaseStatement(d, purchase); },
                 [&] { return SettlementStats::purchase(d, purchase).rowCount(); }},
                {"sales settlement", [&] { return SettlementStats::salesStatement(d, sales); },
                 [&] { return SettlementStats::sales(d, sales).rowCount(); }},
                {"sales settlement customer", [&] { return SettlementStats::salesStatement(d, perCustomer); },
                 [&] { return SettlementStats::sales(d, perCustomer).rowCount(); }},
                {"payment ledger", [&] { return SettlementStats::paymentStatement(dates); },
                 [&] { return SettlementStats::payments(d, dates).rowCount(); }},
            };
            for (const Case &c : cases) {
                int rows = 0, bareRows = 0;
                const double windowMs = best(c.run, &rows);
                const QueryStatement s = c.statement();
                const double bareMs = best([&] { return bare(d, s); }, &bareRows);
                std::printf("%-26s %-6s %8d %10.1f %10.1f %6.2f%s\n", c.window, name, rows, windowMs, bareMs,
                            windowMs / std::max(bareMs, 0.001), rows == bareRows ? "" : "  (rows differ)");
                std::printf("RESULT|%s %s|%.3f|%.3f|<=2x\n", c.window, name, windowMs, bareMs);
            }
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
