// Times the statements of the salesman commission query and the points-exchange
// query, for a month and for a year, against the least work the database needs for
// the same rows (the commission computed in SQL, rows only stepped through), and
// prints the ratio. With PLDR_BENCH_SHOP (a SQLite file) or PLDR_BENCH_SHOP_PG
// ("host=... port=... user=... dbname=...") it reads that shop and generates nothing;
// otherwise it generates a shop of its own in a temporary SQLite file.

#include "CommissionQueries.h"
#include "DataTable.h"
#include "Db.h"
#include "SchemaCreator.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const int salesDocuments = 6000;   // over two years
const int linesPerDocument = 4;
const int exchanges = 3000;

void generate(Db &db)
{
    QRandomGenerator random(42);
    Transaction tx(db);
    QList<int> warehouses, customers, products;
    QStringList staff;
    for (int i = 0; i < 5; ++i)
        warehouses << db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"仓库%1"_s.arg(i)});
    for (int i = 0; i < 300; ++i)
        customers << db.insert(u"insert into KeHuInfo (dwmc, zjm) values (?, ?)"_s,
                               {u"客户%1"_s.arg(i), u"KH%1"_s.arg(i)});
    for (int i = 0; i < 12; ++i)
        staff << u"业务员%1"_s.arg(i);
    for (int i = 0; i < 800; ++i) {
        const int kind = i % 2 + 1;
        products << db.insert(u"insert into cpInfo (xcdm, pm, gg, xl, mz) values (?, ?, 'G', ?, ?)"_s,
                              {u"C%1"_s.arg(i), u"产品%1"_s.arg(i), kind, kind == 1 ? 1.2 : 0.0});
    }
    const QDateTime start(QDate(2023, 1, 1), QTime(8, 0));
    auto when = [&](int i, int count) { return start.addSecs(qint64(i) * 2 * 365 * 86400 / count); };
    auto pick = [&](const QList<int> &list) { return list.at(random.bounded(int(list.size()))); };
    for (int i = 0; i < salesDocuments; ++i) {
        const int x = db.insert(u"insert into xsd_m (xsbh, xsrq, ckId, khId, ywy, isth) values (?, ?, ?, ?, ?, ?)"_s,
                                {u"X%1"_s.arg(i), when(i, salesDocuments), pick(warehouses), pick(customers),
                                 staff.at(random.bounded(int(staff.size()))), random.bounded(10) == 0 ? 1 : 0});
        for (int l = 0; l < linesPerDocument; ++l) {
            const int p = pick(products);
            const bool profile = p % 2 == 1;
            db.exec(u"insert into xsd_c (xsdId, cpId, lx, xssl, dj, sjzl) values (?, ?, ?, 3, 21.5, ?)"_s,
                    {x, p, profile ? 1 : 2, profile ? QVariant(random.bounded(2000) / 10.0) : QVariant()});
        }
    }
    for (int i = 0; i < exchanges; ++i) {
        const int c = pick(customers);
        db.exec(u"insert into jfdh (khid, khmc, dhrq, dhjf, dqdhje, bz) values (?, ?, ?, 100, 50, '')"_s,
                {c, u"客户%1"_s.arg(c), when(i, exchanges)});
    }
    db.exec(u"update tcbl set tcfs = 1, xs1 = 10, tc1 = 5, xs2 = 1000, tc2 = 3"_s);
    tx.commit();
}

DbConfig postgres(const QString &text)
{
    DbConfig config;
    config.engine = Engine::PostgreSQL;
    for (const QString &part : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0), value = part.section(u'=', 1);
        if (key == u"host"_s) config.host = value;
        else if (key == u"port"_s) config.port = value.toInt();
        else if (key == u"user"_s) config.user = value;
        else if (key == u"dbname"_s) config.database = value;
        else if (key == u"password"_s) config.password = value;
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

int stepThrough(const Db &db, const QueryStatement &s)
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

// The commission query's rows with everything computed by the database.
QueryStatement bareCommission(const CommissionRule &rule, const DateFilter &dates)
{
    QueryConditions where;
    where.addDays(u"m.xsrq"_s, dates);
    const QString commission =
        rule.byWeight() ? u"case when l.sjzl > ? then (l.sjzl - ?) * ? else 0 end"_s
                        : u"case when l.dj * l.sjzl > ? then (l.dj * l.sjzl - ?) * ? else 0 end"_s;
    const double threshold = rule.byWeight() ? rule.xs1 : rule.xs2;
    const double rate = rule.byWeight() ? rule.tc1 : rule.tc2 / 100;
    // The method's text is the same on every row: no work for the database.
    QVariantList params{threshold, threshold, rate};
    params << where.params();
    // fixed column names only; the values are bound
    return {u"select m.AutoID, m.ywy, l.sjzl, l.dj * l.sjzl, %1, m.xsrq, m.xsbh from xsd_m m "
            "join xsd_c l on l.xsdId = m.AutoID where 1 = 1%2 order by m.AutoID, l.AutoID"_s.arg(commission,
                                                                                                 where.sql()),
            params};
}

// The month of the latest date in the column and the year that ends with it.
QList<std::pair<const char *, DateFilter>> ranges(const Db &db, const QString &sql)
{
    QDate last = dbDate(db.scalar(sql));
    if (!last.isValid())
        last = QDate::currentDate();
    return {{"month", {QDate(last.year(), last.month(), 1), last}}, {"year", {last.addYears(-1).addDays(1), last}}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QByteArray shopFile = qgetenv("PLDR_BENCH_SHOP");
    const QByteArray shopPg = qgetenv("PLDR_BENCH_SHOP_PG");
    DbConfig config;
    if (!shopPg.isEmpty()) {
        config = postgres(QString::fromUtf8(shopPg));
    } else if (!shopFile.isEmpty()) {
        config.file = QString::fromLocal8Bit(shopFile);
    } else {
        config.file = dir.filePath(u"bench.db"_s);
        SchemaCreator::createFile(config, u"bench"_s);
    }
    try {
        std::unique_ptr<Db> db = Db::open(config);
        if (shopPg.isEmpty() && shopFile.isEmpty()) {
            std::printf("generating %d sales documents and %d exchanges ...\n", salesDocuments, exchanges);
            generate(*db);
        }
        const Db &d = *db;
        const CommissionRule rule = CommissionRule::read(d);
        std::printf("%-22s %-6s %8s %10s %10s %6s\n", "window", "range", "rows", "window ms", "bare ms", "ratio");
        struct Case
        {
            const char *window;
            const char *operation;
            QString dateSql;
            std::function<int(const DateFilter &)> run;
            std::function<QueryStatement(const DateFilter &)> bare;
        };
        const QList<Case> cases{
            {"业务员查询统计", "commission", u"select max(xsrq) from xsd_m"_s,
             [&](const DateFilter &dates) { return CommissionQueries::salesLines(d, rule, {{}, dates}).rowCount(); },
             [&](const DateFilter &dates) { return bareCommission(rule, dates); }},
            {"积分兑换查询分析", "points-exchange", u"select max(dhrq) from jfdh"_s,
             [&](const DateFilter &dates) { return CommissionQueries::pointsExchanges(d, {{}, dates}).rowCount(); },
             [&](const DateFilter &dates) { return CommissionQueries::pointsExchangeStatement({{}, dates}); }},
        };
        for (const Case &c : cases) {
            for (const auto &[name, dates] : ranges(d, c.dateSql)) {
                int rows = 0, bareRows = 0;
                const double windowMs = best([&] { return c.run(dates); }, &rows);
                const QueryStatement s = c.bare(dates);
                const double bareMs = best([&] { return stepThrough(d, s); }, &bareRows);
                std::printf("%-22s %-6s %8d %10.1f %10.1f %6.2f%s\n", c.window, name, rows, windowMs, bareMs,
                            windowMs / std::max(bareMs, 0.001), rows == bareRows ? "" : "  (rows differ)");
                std::printf("RESULT|%s-%s|%.3f|%.3f|<=2x\n", c.operation, name, windowMs, bareMs);
            }
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
