// Times the real-time stock list and the stock warning list filling their tables
// against the least statement the database needs for the same rows (written apart from
// the program's, checked to show the same values row by row), in the same run; the
// lists' own statements alone are shown beside. Neither list has a date, so there is no
// month or year to choose. With
// PLDR_BENCH_SHOP (a SQLite file) or PLDR_BENCH_SHOP_PG ("host=... port=... user=...
// dbname=...") it reads that generated shop; otherwise it generates its own.

#include "BenchSupport.h"
#include "DataTable.h"
#include "Db.h"
#include "SchemaCreator.h"
#include "StockQueries.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Each kind means the purchase documents (rkd_m) and the sales documents (xsd_m), so the generated
// shop has 3000 of each, and 12000 lines of each at four lines per document.
const int documentsPerKind = 3000;
const int linesPerDocument = 4;

// Generates into the empty schema: 5 warehouses, one supplier, customer, maker and series, 800
// products with their stock rows, then the documents. Everything is written inside one
// transaction, which is committed at the end.
void generate(Db &db)
{
    // A fixed seed, so every run without a given shop generates the same rows and row counts.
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
        // Even i gives kind 1, a profile with unit weight 1.2; odd i gives kind 2 with 0. A limit
        // of -1 means none: i = 0 or 15 gets both limits, i = 3 only MinSL 20, and i = 5 only
        // MaxSL 40.
        const int kind = i % 2 + 1;
        products << db.insert(u"insert into cpInfo (xcdm, pm, gg, xl, mz, xlID, MinSL, MaxSL) "
                              "values (?, ?, 'G', ?, ?, ?, ?, ?)"_s,
                              {u"C%1"_s.arg(i), u"产品%1"_s.arg(i), kind, kind == 1 ? 1.2 : 0.0, series,
                               i % 3 == 0 ? 20 : -1, i % 5 == 0 ? 40 : -1});
    }
    for (int p : products) {
        for (int w : warehouses) {
            // This goes by the inserted id, not by i. An odd id gets two stock rows per warehouse,
            // with lengths 6000 and 4000; an even id gets one row of length 0.
            const bool profile = p % 2 == 1;
            for (double length : profile ? QList<double>{6000, 4000} : QList<double>{0})
                db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, je, dgzl, zzl) values (?, ?, ?, ?, 100, 7.2, 72)"_s,
                        {p, w, length, random.bounded(60)});
        }
    }
    auto pick = [&](const QList<int> &list) { return list.at(random.bounded(int(list.size()))); };
    const QDateTime start(QDate(2023, 1, 1), QTime(8, 0));
    for (int i = 0; i < documentsPerKind; ++i) {
        // About one document in ten is left 未执行; only these feed the pending quantities of the
        // real-time list.
        const QString state = random.bounded(10) == 0 ? u"未执行"_s : u"已执行"_s;
        // About one in ten is a return (isth = 1), which the pending sums subtract.
        const int ret = random.bounded(10) == 0 ? 1 : 0;
        // The documents are spread evenly over two years: 63072000 s / 3000 = 21024 s apart. The
        // qint64 cast keeps i·63072000, up to about 1.9e11, from overflowing int.
        const QDateTime when = start.addSecs(qint64(i) * 2 * 365 * 86400 / documentsPerKind);
        const int r = db.insert(u"insert into rkd_m (rkbh, rksj, ckId, gysId, isth, zxzt) values (?, ?, ?, ?, ?, ?)"_s,
                                {u"R%1"_s.arg(i), when, pick(warehouses), supplier, ret, state});
        const int x = db.insert(u"insert into xsd_m (xsbh, xsrq, ckId, khId, isth, zxzt) values (?, ?, ?, ?, ?, ?)"_s,
                                {u"X%1"_s.arg(i), when, pick(warehouses), customer, ret, state});
        for (int l = 0; l < linesPerDocument; ++l) {
            const int p = pick(products);
            // An odd product id gives a profile line of length 6000, matching that product's 6000
            // stock row. An even id gives length 0, matching its single stock row.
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

// The least statements for the lists' rows, written apart from the program's: the stock
// rows with their names and, for the real-time list, the quantities of the documents
// not executed yet, summed once per key of a stock row.
QString pendingFloor(const char *header, const char *lines, const char *link, const char *quantity)
{
    // The text ends inside the derived table, so the caller appends the alias and its join
    // condition. The len key takes the line's length only for a profile (xl = 1), else 0. Example:
    // a pending purchase of 5 and a pending purchase return of 5 on the same warehouse, product
    // and length sum to q = 0.
    return uR"( left join (
    select m.ckId, l.cpId, case when lp.xl = 1 then coalesce(l.xccd, 0) else 0 end as len,
           sum(case when m.isth = 1 then -coalesce(l.%4, 0) else coalesce(l.%4, 0) end) as q
    from %1 m join %2 l on l.%3 = m.AutoID join cpInfo lp on lp.AutoID = l.cpId
    where m.zxzt = ?
    group by m.ckId, l.cpId, case when lp.xl = 1 then coalesce(l.xccd, 0) else 0 end)"_s
        .arg(QLatin1StringView(header), QLatin1StringView(lines), QLatin1StringView(link),
             QLatin1StringView(quantity));
}

// Without a warehouse, every stock row is read; with one, only that warehouse's rows are read.
QueryStatement realTimeFloor(std::optional<int> warehouse)
{
    // This must build the same key as len in pendingFloor. Otherwise a 4000 stock row would pick
    // up the pending lines of its 6000 sibling, or a non-profile row with a stray length would
    // match nothing.
    const QString key = u"case when p.xl = 1 then coalesce(k.xccd, 0) else 0 end"_s;
    // Column order: 0–6 are names, 7 is sl, 8 is dgzl, 9 is the pending purchase quantity, 10 is
    // the pending sale quantity, 11 is the length, 12 is bzfs, and 13 is AutoID. The inner joins
    // drop stock rows without a warehouse or product.
    QString sql = u"select w.ckmc, j.cjmc, x.xlmc, p.pm, p.gg, p.dw, p.ys, k.sl, k.dgzl, coalesce(t.q, 0), "
                  "coalesce(u.q, 0), k.xccd, p.bzfs, k.AutoID "
                  "from kcInfo k join ckInfo w on w.AutoID = k.ckId join cpInfo p on p.AutoID = k.cpId "
                  "left join xlInfo x on x.AutoID = p.xlID left join cjInfo j on j.AutoID = x.cjInfoId"_s
                  + pendingFloor("rkd_m", "rkd_c", "rkdId", "rksl")
                  + u") t on t.cpId = k.cpId and t.ckId = k.ckId and t.len = %1"_s.arg(key)
                  + pendingFloor("xsd_m", "xsd_c", "xsdId", "xssl")
                  + u") u on u.cpId = k.cpId and u.ckId = k.ckId and u.len = %1"_s.arg(key);
    // One state each for the two subqueries' placeholders, in text order. The warehouse parameter
    // can only follow them, because its placeholder comes last.
    QVariantList params{u"未执行"_s, u"未执行"_s};
    if (warehouse) {
        sql += u" where k.ckId = ?"_s;
        params << *warehouse;
    }
    // The rows are ordered by stock row so that they line up one by one with the program's table.
    return {sql + u" order by k.AutoID"_s, params};
}

// A stock row's figures beside its quantity: the total weight and what can be sold.
double realTimeWork(const QSqlQuery &q)
{
    const double quantity = q.value(7).toDouble();
    // Example: sl 10, dgzl 7.2 and 3 sold but not executed give 72 + 7 = 79.
    return quantity * q.value(8).toDouble() + quantity - q.value(10).toDouble();
}

QVariantList realTimeShown(const QSqlQuery &q)
{
    QVariantList values;
    for (int c = 0; c < 7; ++c)
        values << q.value(c);
    const double quantity = q.value(7).toDouble();
    return values << quantity << quantity * q.value(8).toDouble() << q.value(9) << q.value(10)
                  << quantity - q.value(10).toDouble() << q.value(11).toDouble() << q.value(12) << q.value(13);
}

// Above the upper limit wins when a row is outside both.
QueryStatement warningFloor(StockLimitCase limits)
{
    // MaxSL and MinSL of -1 mean no limit, so each condition first checks that the limit is set.
    // Example: MinSL 20 and sl 5 is below.
    const QString below = u"(p.MinSL >= 0 and k.sl < p.MinSL)"_s;
    const QString above = u"(p.MaxSL >= 0 and k.sl > p.MaxSL)"_s;
    // With All, a row outside either limit is listed.
    const QString where = limits == StockLimitCase::BelowMin ? below
                          : limits == StockLimitCase::AboveMax ? above
                                                               : below + u" or "_s + above;
    // %1 to %3: the fixed conditions above, chosen in code; no value is pasted.
    return {u"select k.AutoID, p.ys, p.xcdm, p.pm, p.dw, p.bh, k.xccd, k.sl, p.MinSL, p.MaxSL, "
            "case when %1 then '高于限额' when %2 then '低于限额' else '' end, k.cpId, p.mz, k.zzl, j.cjmc, w.ckmc "
            "from cpInfo p join kcInfo k on k.cpId = p.AutoID left join ckInfo w on w.AutoID = k.ckId "
            "left join xlInfo x on x.AutoID = p.xlID left join cjInfo j on j.AutoID = x.cjInfoId "
            "where %3 order by k.AutoID"_s.arg(above, below, where),
            {}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Holds the generated database file. It is declared before the try so that it outlives db.
    QTemporaryDir dir;
    std::optional<DbConfig> config = Bench::shopFromEnvironment();
    // A given shop is read as it is: no schema is created and nothing is generated.
    const bool given = config.has_value();
    if (!given) {
        config = DbConfig();
        config->file = dir.filePath(u"bench.db"_s);
        SchemaCreator::createFile(*config, u"bench"_s);
    }
    try {
        std::unique_ptr<Db> db = Db::open(*config);
        if (!given) {
            std::printf("generating %d documents of each kind ...\n", documentsPerKind);
            generate(*db);
        }
        const Db &d = *db;
        // Picks the lowest warehouse id for the one-warehouse case. On an empty ckInfo, min is
        // null, which toInt turns into 0.
        const int warehouse = d.scalar(u"select min(AutoID) from ckInfo"_s).toInt();
        using Bench::Shown;
        const QList<Shown> realTimeColumns{
            Shown::serial(u"序号"_s),     Shown::text(u"所在仓库"_s),       Shown::text(u"厂家"_s),
            Shown::text(u"系列"_s),       Shown::text(u"型材五金名称"_s),   Shown::text(u"规格"_s),
            Shown::text(u"单位"_s),       Shown::text(u"颜色"_s),           Shown::number(u"库存数量"_s),
            Shown::number(u"总重量"_s),   Shown::number(u"在途数"_s),       Shown::number(u"已销售未提交数量"_s),
            Shown::number(u"可销售量"_s), Shown::number(u"型材长度"_s),     Shown::text(u"包装方式"_s),
            Shown::number(u"AutoID"_s, 0)};
        const QList<Shown> warningColumns{
            Shown::number(u"AutoID"_s, 0), Shown::serial(u"xh"_s),      Shown::text(u"ys"_s),
            Shown::text(u"dm"_s),          Shown::text(u"xc"_s),        Shown::text(u"dw"_s),
            Shown::text(u"bh"_s),          Shown::number(u"xccd"_s),    Shown::number(u"kcsl"_s),
            Shown::number(u"MinSL"_s),     Shown::number(u"MaxSL"_s),   Shown::text(u"type"_s),
            Shown::number(u"cpid"_s, 0),   Shown::number(u"llmz"_s),    Shown::number(u"zl"_s),
            Shown::text(u"cj"_s),          Shown::text(u"ck"_s)};
        // Each real-time case gets a floor with the same warehouse filter as the program's call,
        // so both read the same rows.
        const auto realTimeFloorOf = [](std::optional<int> warehouse) {
            return Bench::Floor{realTimeFloor(warehouse), false, realTimeWork, realTimeShown};
        };
        struct Case
        {
            const char *operation;
            std::function<QueryStatement()> statement;
            std::function<DataTable()> run;
            // A reference is enough here, because both column lists live in main until the loop
            // ends.
            const QList<Shown> &columns;
            Bench::Floor floor;
        };
        const QList<Case> cases{
            {"实时库存统计 all", [] { return StockQueries::realTimeStatement(std::nullopt); },
             [&] { return StockQueries::realTime(d, std::nullopt); }, realTimeColumns, realTimeFloorOf(std::nullopt)},
            {"实时库存统计 one warehouse", [&] { return StockQueries::realTimeStatement(warehouse); },
             [&] { return StockQueries::realTime(d, warehouse); }, realTimeColumns, realTimeFloorOf(warehouse)},
            {"库存预警查询 全部", [] { return StockQueries::warningStatement(StockLimitCase::All, std::nullopt); },
             [&] { return StockQueries::warning(d, StockLimitCase::All, std::nullopt); }, warningColumns,
             {warningFloor(StockLimitCase::All)}},
            {"库存预警查询 低于限额", [] { return StockQueries::warningStatement(StockLimitCase::BelowMin, std::nullopt); },
             [&] { return StockQueries::warning(d, StockLimitCase::BelowMin, std::nullopt); }, warningColumns,
             {warningFloor(StockLimitCase::BelowMin)}},
            {"库存预警查询 高于限额", [] { return StockQueries::warningStatement(StockLimitCase::AboveMax, std::nullopt); },
             [&] { return StockQueries::warning(d, StockLimitCase::AboveMax, std::nullopt); }, warningColumns,
             {warningFloor(StockLimitCase::AboveMax)}},
        };
        for (const Case &c : cases) {
            DataTable program;
            // Keeps the program's table for its row count and for the row-by-row check against the
            // floor.
            const double windowMs = Bench::tableMs(3, c.run, &program);
            const double floorMs = Bench::bestMs(3, [&] { Bench::stepThrough(d, c.floor); });
            // Only the program's statement is used, with no per-row work, which shows how much of
            // the window's time is the query itself.
            const Bench::Floor own{c.statement()};
            const double ownMs = Bench::bestMs(3, [&] { Bench::stepThrough(d, own); });
            const QString operation = u"%1 (%2 rows)"_s.arg(QString::fromUtf8(c.operation)).arg(program.rowCount());
            // The window may take at most twice the floor's time. The check reports whether its
            // shown values match the floor's.
            Bench::result(operation, windowMs, floorMs, u"<=2x"_s,
                          Bench::sameRows(operation, program, c.columns, d, c.floor));
            std::printf("   its own statement alone: %.1f ms (%.2fx the floor)\n", ownMs, ownMs / floorMs);
        }
    } catch (const DbError &e) {
        // Opening, generating or any query can throw DbError; its text is reported and the run
        // fails with 1.
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
