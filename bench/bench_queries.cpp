// Times the statement of each summary and line-query window, for a month and for a
// year, against the bare statement (the same SQL, rows only stepped through) in the
// same run, and prints the ratio. On the shop the environment names (its last month
// and the twelve months up to it), or on data generated into a temporary SQLite file.

#include "BenchSupport.h"
#include "DataTable.h"
#include "Db.h"
#include "InOutDetail.h"
#include "LineQueries.h"
#include "SchemaCreator.h"
#include "SummaryQueries.h"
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
    const int maker = db.insert(u"insert into cjInfo (cjmc, lx) values ('厂家', 1)"_s);
    const int series = db.insert(u"insert into xlInfo (xlmc, cjInfoId, xl) values ('系列', ?, 1)"_s, {maker});
    for (int i = 0; i < 800; ++i) {
        const int kind = i % 2 + 1;
        products << db.insert(u"insert into cpInfo (xcdm, pm, gg, xl, mz, xlID) values (?, ?, 'G', ?, ?, ?)"_s,
                              {u"C%1"_s.arg(i), u"产品%1"_s.arg(i), kind, kind == 1 ? 1.2 : 0.0, series});
    }
    for (int p : products) {
        for (int w : warehouses)
            db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, je) values (?, ?, 6000, 10, 100)"_s, {p, w});
    }
    const QDateTime start(QDate(2023, 1, 1), QTime(8, 0));
    auto when = [&](int i) { return start.addSecs(qint64(i) * 2 * 365 * 86400 / documentsPerKind); };
    auto pick = [&](const QList<int> &list) { return list.at(random.bounded(int(list.size()))); };
    for (int i = 0; i < documentsPerKind; ++i) {
        const int ret = random.bounded(10) == 0 ? 1 : 0;
        const int r = db.insert(u"insert into rkd_m (rkbh, rksj, ckId, gysId, isth) values (?, ?, ?, ?, ?)"_s,
                                {u"R%1"_s.arg(i), when(i), pick(warehouses), pick(suppliers), ret});
        const int x = db.insert(u"insert into xsd_m (xsbh, xsrq, ckId, khId, isth) values (?, ?, ?, ?, ?)"_s,
                                {u"X%1"_s.arg(i), when(i), pick(warehouses), pick(customers), ret});
        const int d = db.insert(u"insert into dbd_m (dbdh, dbrq, dcckId, drckId) values (?, ?, ?, ?)"_s,
                                {u"D%1"_s.arg(i), when(i), pick(warehouses), pick(warehouses)});
        for (int l = 0; l < linesPerDocument; ++l) {
            const int p = pick(products);
            const int kind = (p % 2) + 1;
            db.exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj, sjzl, xccd) values (?, ?, ?, 5, 18.5, 36, 6000)"_s,
                    {r, p, kind});
            db.exec(u"insert into xsd_c (xsdId, cpId, lx, xssl, dj, sjzl, xccd, xscd, bzshl) "
                    "values (?, ?, ?, 3, 21.5, 21.6, 6000, 6000, 0.02)"_s,
                    {x, p, kind});
            db.exec(u"insert into dbd_c (dbdId, cpId, lx, sl) values (?, ?, ?, 2)"_s, {d, p, kind});
        }
    }
    for (const char *index : {"create index bq_rkd_c on rkd_c (rkdId)", "create index bq_xsd_c on xsd_c (xsdId)",
                              "create index bq_dbd_c on dbd_c (dbdId)", "create index bq_kc on kcInfo (cpId, ckId)"})
        db.exec(QString::fromLatin1(index));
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    try {
        std::optional<DbConfig> config = Bench::shopFromEnvironment();
        const bool own = !config;
        if (own) {
            config = DbConfig();
            config->file = dir.filePath(u"bench.db"_s);
            SchemaCreator::createFile(*config, u"bench"_s);
        }
        std::unique_ptr<Db> db = Db::open(*config);
        if (own) {
            std::printf("generating %d documents of each kind ...\n", documentsPerKind);
            generate(*db);
        }
        const QDate month = own ? QDate(2024, 3, 1) : Bench::lastMonth(*db);
        const QList<std::pair<const char *, DateFilter>> ranges{
            {"month", {month, month.addMonths(1).addDays(-1)}},
            {"year", {month.addMonths(-11), month.addMonths(1).addDays(-1)}},
        };
        for (const auto &[name, dates] : ranges) {
            struct Case
            {
                const char *window;
                std::function<QueryStatement()> statement;
                std::function<int()> run;
            };
            const Db &d = *db;
            PurchaseLineFilter pl;
            pl.dates = dates;
            SalesLineFilter sl;
            sl.dates = dates;
            TransferLineFilter tl;
            tl.dates = dates;
            TransferLineFilter tg = tl;
            tg.grouped = true;
            InOutFilter io;
            io.kind = 2;
            io.dates = dates;
            const QList<Case> cases{
                {"采购汇总", [&] { return SummaryQueries::purchaseStatement(d, {dates, {}, {}}); },
                 [&] { return SummaryQueries::purchase(d, {dates, {}, {}}).rowCount(); }},
                {"销售汇总", [&] { return SummaryQueries::salesStatement(d, {dates, {}, {}, {}, false}); },
                 [&] { return SummaryQueries::sales(d, {dates, {}, {}, {}, false}).rowCount(); }},
                {"销售汇总 per customer", [&] { return SummaryQueries::salesStatement(d, {dates, {}, {}, {}, true}); },
                 [&] { return SummaryQueries::sales(d, {dates, {}, {}, {}, true}).rowCount(); }},
                {"调拨汇总", [&] { return SummaryQueries::transferStatement(d, {dates, {}, {}, {}}); },
                 [&] { return SummaryQueries::transfer(d, {dates, {}, {}, {}}).rowCount(); }},
                {"采购查询", [&] { return *LineQueries::purchaseStatement(d, pl); },
                 [&] { return LineQueries::purchase(d, pl)->rowCount(); }},
                {"销售查询", [&] { return *LineQueries::salesStatement(d, sl); },
                 [&] { return LineQueries::sales(d, sl)->rowCount(); }},
                {"调拨查询", [&] { return *LineQueries::transferStatement(d, tl); },
                 [&] { return LineQueries::transfer(d, tl)->rowCount(); }},
                {"调拨查询 汇总", [&] { return *LineQueries::transferStatement(d, tg); },
                 [&] { return LineQueries::transfer(d, tg)->rowCount(); }},
                {"出入库明细表", [&] { return InOutDetail::statement(d, io); },
                 [&] { return InOutDetail::rows(d, io).rowCount(); }},
            };
            for (const Case &c : cases) {
                int rows = 0, bareRows = 0;
                const double windowMs = best(c.run, &rows);
                const QueryStatement s = c.statement();
                const double bareMs = best([&] { return bare(d, s); }, &bareRows);
                if (rows != bareRows)
                    std::printf("%s, %s: %d rows, the bare statement %d\n", c.window, name, rows, bareRows);
                Bench::result(u"%1, a %2 (%3 rows)"_s.arg(QString::fromUtf8(c.window), QString::fromLatin1(name))
                                  .arg(rows),
                              windowMs, bareMs);
            }
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
