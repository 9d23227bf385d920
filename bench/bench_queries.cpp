// Times each summary and line-query window, for a month and for a year, filling its
// table, against the least statement the database needs for the same rows (written
// apart from the program's, checked to give as many rows with the same sum), in the
// same run, and prints the ratio; the window's own statement alone is shown beside. On
// the shop the environment names (its last month and the twelve months up to it), or on
// data generated into a temporary SQLite file. Arguments choose the windows timed (the
// start of their names); none times them all.

#include "BenchSupport.h"
#include "DataTable.h"
#include "Db.h"
#include "Dialect.h"
#include "InOutDetail.h"
#include "LineQueries.h"
#include "SummaryQueries.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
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

double best(const std::function<std::pair<int, double>()> &run, std::pair<int, double> *result)
{
    double fastest = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        *result = run();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
    }
    return fastest;
}

// The rows of a statement, every value read, and the sum of one column (-1: the last)
// as a checksum. Planned for its dates each time, as the windows' statements are, so that
// a year is not read with the plan of a month.
std::pair<int, double> stepThrough(const Db &db, const QString &sql, const QVariantList &params, int sumColumn)
{
    QSqlQuery q = db.queryPlannedForValues(sql, params);
    const int columns = q.record().count();
    if (sumColumn < 0)
        sumColumn = columns - 1;
    int n = 0;
    double sum = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            q.value(c);
        sum += q.value(sumColumn).toDouble();
        ++n;
    }
    return {n, sum};
}

// The rows of a window's table and the sum of its columns named.
std::pair<int, double> tableSum(const DataTable &table, const QStringList &fields)
{
    double sum = 0;
    for (const QString &field : fields) {
        const int c = table.columnOf(field);
        for (int r = 0; r < table.rowCount(); ++r)
            sum += table.value(r, c).toDouble();
    }
    return {table.rowCount(), sum};
}

// The least statements the database needs for each window's rows, written apart from
// the program's: from the documents of the date range to their lines, their products
// and names. The last column of each is the one whose sum is compared.
const QString purchaseSummaryFloor = uR"(
select m.AutoID, m.rkbh, m.rksj, g.gysmc, c.ckmc, m.czr, m.isth,
       (case when m.isth = 1 then -1 else 1 end)
           * sum(case when p.xl = 1 then l.dj * l.sjzl else l.dj * l.rksl end)
from rkd_m m
left join rkd_c l on l.rkdId = m.AutoID left join cpInfo p on p.AutoID = l.cpId
left join gysInfo g on g.AutoID = m.gysId left join ckInfo c on c.AutoID = m.ckId
where m.rksj >= ? and m.rksj < ?
group by m.AutoID, m.rkbh, m.rksj, g.gysmc, c.ckmc, m.czr, m.isth order by m.AutoID)"_s;

const QString salesSummaryFloor = uR"(
select m.AutoID, m.xsbh, m.xsrq, k.dwmc, c.ckmc, m.fhr, m.isth,
       (case when m.isth = 1 then -1 else 1 end)
           * sum(case when p.xl = 1 then l.dj * l.sjzl else l.dj * l.xssl end)
from xsd_m m
left join xsd_c l on l.xsdId = m.AutoID left join cpInfo p on p.AutoID = l.cpId
left join KeHuInfo k on k.AutoID = m.khId left join ckInfo c on c.AutoID = m.ckId
where m.xsrq >= ? and m.xsrq < ?
group by m.AutoID, m.xsbh, m.xsrq, k.dwmc, c.ckmc, m.fhr, m.isth order by m.AutoID)"_s;

const QString salesPerCustomerFloor = uR"(
select k.dwmc,
       sum((case when m.isth = 1 then -1 else 1 end)
           * (case when p.xl = 1 then l.dj * l.sjzl else l.dj * l.xssl end))
from xsd_m m
left join xsd_c l on l.xsdId = m.AutoID left join cpInfo p on p.AutoID = l.cpId
left join KeHuInfo k on k.AutoID = m.khId
where m.xsrq >= ? and m.xsrq < ?
group by m.khId, k.dwmc order by m.khId)"_s;

const QString transferSummaryFloor = uR"(
select m.AutoID, m.dbdh, m.dbrq, a.ckmc, b.ckmc, m.dbr, coalesce(sum(l.sl * %1), 0)
from dbd_m m
left join dbd_c l on l.dbdId = m.AutoID
left join ckInfo a on a.AutoID = m.dcckId left join ckInfo b on b.AutoID = m.drckId
where m.dbrq >= ? and m.dbrq < ?
group by m.AutoID, m.dbdh, m.dbrq, a.ckmc, b.ckmc, m.dbr order by m.AutoID)"_s.arg(Bench::transferUnitValue());

const QString purchaseLinesFloor = uR"(
select m.rksj, g.gysmc, p.ys, x.xlmc, p.xcdm, p.pm, p.gg, p.dw, p.bh, l.xccd, p.mz, j.cjmc, c.ckmc,
       l.dj, l.lx, l.sjzl, l.bz, case when m.isth = 1 then -l.rksl else l.rksl end
from rkd_m m
join rkd_c l on l.rkdId = m.AutoID join cpInfo p on p.AutoID = l.cpId
join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId
join gysInfo g on g.AutoID = m.gysId left join ckInfo c on c.AutoID = m.ckId
where m.rksj >= ? and m.rksj < ? and p.xl in (1, 2) order by m.AutoID, l.AutoID)"_s;

const QString salesLinesFloor = uR"(
select m.xsrq, k.dwmc, p.ys, x.xlmc, p.xcdm, p.pm, p.gg, p.dw, p.bh, l.xccd, p.mz, j.cjmc, c.ckmc,
       l.dj, l.lx, l.sjzl, l.bzshl, l.bz, case when m.isth = 1 then -l.xssl else l.xssl end
from xsd_m m
join xsd_c l on l.xsdId = m.AutoID join cpInfo p on p.AutoID = l.cpId
join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId
join KeHuInfo k on k.AutoID = m.khId left join ckInfo c on c.AutoID = m.ckId
where m.xsrq >= ? and m.xsrq < ? and p.xl in (1, 2) order by m.AutoID, l.AutoID)"_s;

const QString transferLinesFloor = uR"(
select a.ckmc, b.ckmc, p.ys, x.xlmc, m.dbrq, p.xcdm, p.pm, p.dw, p.bh, l.xccd, p.gg, j.cjmc, l.bz, l.sl * %1
from dbd_m m
join dbd_c l on l.dbdId = m.AutoID join cpInfo p on p.AutoID = l.cpId
join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId
left join ckInfo a on a.AutoID = m.dcckId left join ckInfo b on b.AutoID = m.drckId
where m.dbrq >= ? and m.dbrq < ? and p.xl in (1, 2) order by m.AutoID, l.AutoID)"_s.arg(Bench::transferUnitValue());

const QString transferGroupsFloor = uR"(
select a.ckmc, b.ckmc, p.xcdm, p.pm, p.dw, p.gg, sum(l.sl), sum(l.sl * %1)
from dbd_m m
join dbd_c l on l.dbdId = m.AutoID join cpInfo p on p.AutoID = l.cpId
join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId
left join ckInfo a on a.AutoID = m.dcckId left join ckInfo b on b.AutoID = m.drckId
where m.dbrq >= ? and m.dbrq < ? and p.xl in (1, 2)
group by m.dcckId, m.drckId, l.cpId, p.xcdm, p.pm, p.dw, p.gg, a.ckmc, b.ckmc
order by m.dcckId, m.drckId, l.cpId)"_s.arg(Bench::transferUnitValue());

// Hardware lines bought and sold, in date order; the quantities signed as the report shows them.
const QString inOutFloor = uR"(
select rq, ckmc, xcdm, ys, pm, dj, gg, cjmc, party, q from (
select m.rksj as rq, c.ckmc, p.xcdm, p.ys, p.pm, l.dj, p.gg, j.cjmc, g.gysmc as party,
       case when m.isth = 1 then -l.rksl else l.rksl end as q, 1 as part, l.AutoID as line
from rkd_m m join rkd_c l on l.rkdId = m.AutoID join cpInfo p on p.AutoID = l.cpId
join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId
join gysInfo g on g.AutoID = m.gysId join ckInfo c on c.AutoID = m.ckId
where m.rksj >= ? and m.rksj < ? and l.lx = 2
union all
select m.xsrq, c.ckmc, p.xcdm, p.ys, p.pm, l.dj, p.gg, j.cjmc, k.dwmc,
       case when m.isth = 1 then -l.xssl else l.xssl end, 2, l.AutoID
from xsd_m m join xsd_c l on l.xsdId = m.AutoID join cpInfo p on p.AutoID = l.cpId
join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId
join KeHuInfo k on k.AutoID = m.khId join ckInfo c on c.AutoID = m.ckId
where m.xsrq >= ? and m.xsrq < ? and l.lx = 2) t order by rq, part, line)"_s;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Windows named as arguments (their names or how they begin) are the only ones timed.
    const QStringList chosen = app.arguments().mid(1);
    QTemporaryDir dir;
    try {
        bool own = false;
        std::unique_ptr<Db> db = Bench::openShop(
            dir.path(),
            [](Db &fresh) {
                std::printf("generating %d documents of each kind ...\n", documentsPerKind);
                generate(fresh);
            },
            &own);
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
                std::function<DataTable()> run;
                QStringList sumFields;
                QString floor;
                bool twice = false;   // the floor's range is bound for each of its two parts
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
                 [&] { return SummaryQueries::purchase(d, {dates, {}, {}}); }, {u"je"_s}, purchaseSummaryFloor},
                {"销售汇总", [&] { return SummaryQueries::salesStatement(d, {dates, {}, {}, {}, false}); },
                 [&] { return SummaryQueries::sales(d, {dates, {}, {}, {}, false}); }, {u"je"_s}, salesSummaryFloor},
                {"销售汇总 per customer", [&] { return SummaryQueries::salesStatement(d, {dates, {}, {}, {}, true}); },
                 [&] { return SummaryQueries::sales(d, {dates, {}, {}, {}, true}); }, {u"je"_s},
                 salesPerCustomerFloor},
                {"调拨汇总", [&] { return SummaryQueries::transferStatement(d, {dates, {}, {}, {}}); },
                 [&] { return SummaryQueries::transfer(d, {dates, {}, {}, {}}); }, {u"调拨金额"_s},
                 transferSummaryFloor},
                {"采购查询", [&] { return *LineQueries::purchaseStatement(d, pl); },
                 [&] { return *LineQueries::purchase(d, pl); }, {u"rksl"_s}, purchaseLinesFloor},
                {"销售查询", [&] { return *LineQueries::salesStatement(d, sl); },
                 [&] { return *LineQueries::sales(d, sl); }, {u"rksl"_s}, salesLinesFloor},
                {"调拨查询", [&] { return *LineQueries::transferStatement(d, tl); },
                 [&] { return *LineQueries::transfer(d, tl); }, {u"je"_s}, transferLinesFloor},
                {"调拨查询 汇总", [&] { return *LineQueries::transferStatement(d, tg); },
                 [&] { return *LineQueries::transfer(d, tg); }, {u"je"_s}, transferGroupsFloor},
                {"出入库明细表", [&] { return InOutDetail::statement(d, io); },
                 [&] { return InOutDetail::rows(d, io); }, {u"采购数量"_s, u"销售数量"_s}, inOutFloor, true},
            };
            const DayRange range = DayRange::of(*dates.from, *dates.to);
            for (const Case &c : cases) {
                if (!chosen.isEmpty()
                    && std::none_of(chosen.cbegin(), chosen.cend(),
                                    [&](const QString &w) { return QString::fromUtf8(c.window).startsWith(w); }))
                    continue;
                std::pair<int, double> program, floor, own;
                const double windowMs = best([&] { return tableSum(c.run(), c.sumFields); }, &program);
                QVariantList params{range.begin, range.end};
                if (c.twice)
                    params << range.begin << range.end;
                const double floorMs = best([&] { return stepThrough(d, c.floor, params, -1); }, &floor);
                const QueryStatement s = c.statement();
                const double ownMs = best([&] { return stepThrough(d, s.sql, s.params, 0); }, &own);
                const QString operation =
                    u"%1, a %2 (%3 rows)"_s.arg(QString::fromUtf8(c.window), QString::fromLatin1(name)).arg(program.first);
                Bench::compared(operation, windowMs, {program.first, program.second}, floorMs,
                                {floor.first, floor.second});
                std::printf("   its own statement alone: %.1f ms (%.2fx the floor)\n", ownMs, ownMs / floorMs);
            }
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
