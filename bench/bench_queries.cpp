// Times each summary and line-query window, for a month and for a year, filling its
// table, against the least statement the database needs for the same rows (written
// apart from the program's, checked to show the same values row by row: names, dates,
// quantities, weights, prices and amounts), in the same run, and prints the ratio; the
// window's own statement alone is shown beside. On the shop the environment names (its
// last month and the twelve months up to it), or on data generated into a temporary
// SQLite file. Arguments choose the windows timed (the start of their names); none
// times them all.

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

// Each of rkd_m, xsd_m and dbd_m gets 3000 documents. With linesPerDocument that is 12000 lines
// per kind.
const int documentsPerKind = 3000;   // over two years
const int linesPerDocument = 4;

// Fills a fresh database in one transaction: 5 ckInfo, 50 gysInfo, 300 KeHuInfo, one maker and
// series, 800 cpInfo with kcInfo rows, then the documents and their lines, then indexes.
void generate(Db &db)
{
    // The fixed seed makes every generated database get the same picks and the same return flags.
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
        // The kind alternates 1, 2 in insert order, and kind 2 products get mz 0.0. A kind 1
        // product with mz 1.2 therefore gives the sales floors a theoretical weight, while kind 2
        // gives 0.
        const int kind = i % 2 + 1;
        products << db.insert(u"insert into cpInfo (xcdm, pm, gg, xl, mz, xlID) values (?, ?, 'G', ?, ?, ?)"_s,
                              {u"C%1"_s.arg(i), u"产品%1"_s.arg(i), kind, kind == 1 ? 1.2 : 0.0, series});
    }
    // 800 products times 5 warehouses makes 4000 kcInfo rows.
    for (int p : products) {
        for (int w : warehouses)
            db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, je) values (?, ?, 6000, 10, 100)"_s, {p, w});
    }
    const QDateTime start(QDate(2023, 1, 1), QTime(8, 0));
    // Document i is placed i × 63,072,000 / 3000 seconds after start. For example, i = 1500 gives
    // 31,536,000 s, which is 2024-01-01 08:00. qint64 keeps 2999 × 63,072,000 from overflowing
    // int.
    auto when = [&](int i) { return start.addSecs(qint64(i) * 2 * 365 * 86400 / documentsPerKind); };
    auto pick = [&](const QList<int> &list) { return list.at(random.bounded(int(list.size()))); };
    for (int i = 0; i < documentsPerKind; ++i) {
        // About one in ten, and the same flag marks both the purchase and the sale of that i as
        // returns.
        const int ret = random.bounded(10) == 0 ? 1 : 0;
        const int r = db.insert(u"insert into rkd_m (rkbh, rksj, ckId, gysId, isth) values (?, ?, ?, ?, ?)"_s,
                                {u"R%1"_s.arg(i), when(i), pick(warehouses), pick(suppliers), ret});
        const int x = db.insert(u"insert into xsd_m (xsbh, xsrq, ckId, khId, isth) values (?, ?, ?, ?, ?)"_s,
                                {u"X%1"_s.arg(i), when(i), pick(warehouses), pick(customers), ret});
        // The two warehouses are picked independently, so a transfer may go from a warehouse to
        // itself.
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
    // Indexes are created after the bulk inserts, inside the same transaction, on the line tables'
    // document ids and kcInfo (cpId, ckId).
    for (const char *index : {"create index bq_rkd_c on rkd_c (rkdId)", "create index bq_xsd_c on xsd_c (xsdId)",
                              "create index bq_dbd_c on dbd_c (dbdId)", "create index bq_kc on kcInfo (cpId, ckId)"})
        db.exec(QString::fromLatin1(index));
    tx.commit();
}

// The least statements the database needs for each window's rows, written apart from
// the program's: from the documents of the date range to their lines, their products
// and names, with the figures the window derives from them. Their columns come in the
// order of the window's columns compared below.
const QString returnSign = u"(case when m.isth = 1 then -1 else 1 end)"_s;

// Gives one row per document in the range; the left joins keep a document with no lines, with 0
// figures. For example, a return with one xl = 1 line of dj 18.5 and sjzl 36 shows amount -666 and
// weight -36.
const QString purchaseSummaryFloor = uR"(
select m.rkbh, m.rksj, g.gysmc,
       %1 * coalesce(sum(case when p.xl = 1 then l.sjzl else 0 end), 0),
       %1 * coalesce(sum(case when p.xl = 1 then l.dj * l.sjzl else l.dj * l.rksl end), 0),
       m.czr, m.AutoID, m.isth, c.ckmc
from rkd_m m
left join rkd_c l on l.rkdId = m.AutoID left join cpInfo p on p.AutoID = l.cpId
left join gysInfo g on g.AutoID = m.gysId left join ckInfo c on c.AutoID = m.ckId
where m.rksj >= ? and m.rksj < ?
group by m.AutoID, m.rkbh, m.rksj, g.gysmc, c.ckmc, m.czr, m.isth order by m.AutoID)"_s.arg(returnSign);

// The amount and the theoretical weight signed for returns; the actual weight not.
const QString salesSummaryFloor = uR"(
select m.xsbh, m.xsrq, k.dwmc,
       %1 * coalesce(sum(case when p.xl = 1 then l.dj * l.sjzl else l.dj * l.xssl end), 0),
       %1 * coalesce(sum(case when p.xl = 1 then l.xssl * l.xscd * p.mz / 1000.0 else 0 end), 0),
       coalesce(sum(case when l.lx = 1 then l.sjzl else 0 end), 0), m.fhr, m.AutoID, c.ckmc, m.isth
from xsd_m m
left join xsd_c l on l.xsdId = m.AutoID left join cpInfo p on p.AutoID = l.cpId
left join KeHuInfo k on k.AutoID = m.khId left join ckInfo c on c.AutoID = m.ckId
where m.xsrq >= ? and m.xsrq < ?
group by m.AutoID, m.xsbh, m.xsrq, k.dwmc, c.ckmc, m.fhr, m.isth order by m.AutoID)"_s.arg(returnSign);

// Grouped per khId, so the return sign is applied to each line inside the sum: a customer's
// returns subtract from that customer's total.
const QString salesPerCustomerFloor = uR"(
select k.dwmc,
       coalesce(sum(%1 * (case when p.xl = 1 then l.dj * l.sjzl else l.dj * l.xssl end)), 0),
       coalesce(sum(%1 * (case when p.xl = 1 then l.xssl * l.xscd * p.mz / 1000.0 else 0 end)), 0),
       coalesce(sum(case when l.lx = 1 then l.sjzl else 0 end), 0)
from xsd_m m
left join xsd_c l on l.xsdId = m.AutoID left join cpInfo p on p.AutoID = l.cpId
left join KeHuInfo k on k.AutoID = m.khId
where m.xsrq >= ? and m.xsrq < ?
group by m.khId, k.dwmc order by m.khId)"_s.arg(returnSign);

// %1 is the line value and %2 is text joined onto the lines' on clause, both from Bench. The
// placeholders of that text are why this case binds its range twice.
const QString transferSummaryFloor = uR"(
select m.AutoID, m.dbdh, m.dbrq, a.ckmc, b.ckmc, coalesce(sum(%1), 0), m.dbr
from dbd_m m
left join dbd_c l on l.dbdId = m.AutoID%2
left join ckInfo a on a.AutoID = m.dcckId left join ckInfo b on b.AutoID = m.drckId
where m.dbrq >= ? and m.dbrq < ?
group by m.AutoID, m.dbdh, m.dbrq, a.ckmc, b.ckmc, m.dbr order by m.AutoID)"_s.arg(Bench::transferLineValue(),
                                                                             Bench::transferPendingLines(u"l"_s));

// An empty figure is shown as 0; a line's amount is by the line's kind.
const QString purchaseLinesFloor = uR"(
select m.rksj, g.gysmc, p.ys, x.xlmc, p.xcdm, p.pm, p.gg, p.dw, p.bh, coalesce(l.xccd, 0),
       %1 * coalesce(l.rksl, 0), coalesce(p.mz, 0), %1 * coalesce(l.xccd * p.mz * l.rksl / 1000, 0), c.ckmc,
       coalesce(l.dj, 0), %1 * (case when l.lx = 1 then coalesce(l.sjzl * l.dj, 0) else coalesce(l.rksl * l.dj, 0) end),
       %1 * coalesce(l.sjzl, 0), m.isth, j.cjmc, l.bz
from rkd_m m
join rkd_c l on l.rkdId = m.AutoID join cpInfo p on p.AutoID = l.cpId
join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId
join gysInfo g on g.AutoID = m.gysId left join ckInfo c on c.AutoID = m.ckId
where m.rksj >= ? and m.rksj < ? and p.xl in (1, 2) order by m.AutoID, l.AutoID)"_s.arg(returnSign);

// Kind 1 lines are priced on weight raised by bzshl. For example, dj 21.5 × sjzl 21.6 × 1.02 =
// 473.688, negated for a return.
const QString salesLinesFloor = uR"(
select p.ys, x.xlmc, m.xsrq, k.dwmc, p.xcdm, p.pm, p.dw, p.bh, coalesce(l.xccd, 0),
       %1 * coalesce(l.xssl, 0), coalesce(p.mz, 0), %1 * coalesce(l.xccd * p.mz * l.xssl / 1000, 0), c.ckmc,
       coalesce(l.dj, 0),
       %1 * (case when l.lx = 1 then coalesce(l.dj * l.sjzl * (1 + coalesce(l.bzshl, 0)), 0)
                  else coalesce(l.dj * l.xssl, 0) end),
       %1 * coalesce(l.sjzl, 0), coalesce(l.bzshl, 0), p.gg, m.isth, j.cjmc, l.bz
from xsd_m m
join xsd_c l on l.xsdId = m.AutoID join cpInfo p on p.AutoID = l.cpId
join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId
join KeHuInfo k on k.AutoID = m.khId left join ckInfo c on c.AutoID = m.ckId
where m.xsrq >= ? and m.xsrq < ? and p.xl in (1, 2) order by m.AutoID, l.AutoID)"_s.arg(returnSign);

// The line's value per piece is worked out from its value.
const QString transferLinesFloor = uR"(
select a.ckmc, b.ckmc, p.ys, x.xlmc, m.dbrq, p.xcdm, p.pm, p.dw, p.bh, coalesce(l.xccd, 0), coalesce(l.sl, 0), %1,
       p.gg, j.cjmc, l.bz
from dbd_m m
join dbd_c l on l.dbdId = m.AutoID join cpInfo p on p.AutoID = l.cpId
join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId%2
left join ckInfo a on a.AutoID = m.dcckId left join ckInfo b on b.AutoID = m.drckId
where m.dbrq >= ? and m.dbrq < ? and p.xl in (1, 2) order by m.AutoID, l.AutoID)"_s.arg(Bench::transferLineValue(),
                                                                                   Bench::transferPendingLines(u"l"_s));

// Column 11, the line value, divided by column 10, l.sl, with 0 for no pieces. A value of 40 over
// 2 pieces gives 20.
double valuePerPiece(const QSqlQuery &q)
{
    const double pieces = q.value(10).toDouble();
    // The zero test keeps a line with no pieces from dividing by zero.
    return pieces == 0 ? 0 : q.value(11).toDouble() / pieces;
}

// Rebuilds a floor row in the window's column order: the first 12 columns, then the value per
// piece, then gg, cjmc and bz. That is 16 values from the floor's 15 columns.
QVariantList transferLine(const QSqlQuery &q)
{
    QVariantList values;
    for (int c = 0; c < 12; ++c)
        values << q.value(c);
    return values << valuePerPiece(q) << q.value(12) << q.value(13) << q.value(14);
}

// Groups by from-warehouse, to-warehouse and product, and works out the value per piece in SQL, as
// 0 when the quantity sum is 0 or empty.
const QString transferGroupsFloor = uR"(
select a.ckmc, b.ckmc, p.xcdm, p.pm, p.dw, sum(l.sl), sum(%1),
       case when coalesce(sum(l.sl), 0) = 0 then 0 else sum(%1) / sum(l.sl) end, p.gg
from dbd_m m
join dbd_c l on l.dbdId = m.AutoID join cpInfo p on p.AutoID = l.cpId
join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId%2
left join ckInfo a on a.AutoID = m.dcckId left join ckInfo b on b.AutoID = m.drckId
where m.dbrq >= ? and m.dbrq < ? and p.xl in (1, 2)
group by m.dcckId, m.drckId, l.cpId, p.xcdm, p.pm, p.dw, p.gg, a.ckmc, b.ckmc
order by m.dcckId, m.drckId, l.cpId)"_s.arg(Bench::transferLineValue(), Bench::transferPendingLines(u"l"_s));

// Hardware lines bought and sold, in date order; the quantities signed as the report
// shows them, money paid out negative.
const QString inOutFloor = uR"(
select rq, ckmc, lb, xcdm, ys, pm, bought, sold, dj, je, gg, cjmc, party from (
select m.rksj as rq, c.ckmc, case when m.isth = 1 then '采购退货' else '采购订单' end as lb, p.xcdm, p.ys, p.pm,
       case when m.isth = 1 then -l.rksl else l.rksl end as bought, 0 as sold, l.dj,
       case when m.isth = 1 then 1 else -1 end * coalesce(l.rksl * l.dj, 0) as je, p.gg, j.cjmc,
       g.gysmc as party, 1 as part, l.AutoID as line
from rkd_m m join rkd_c l on l.rkdId = m.AutoID join cpInfo p on p.AutoID = l.cpId
join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId
join gysInfo g on g.AutoID = m.gysId join ckInfo c on c.AutoID = m.ckId
where m.rksj >= ? and m.rksj < ? and l.lx = 2
union all
select m.xsrq, c.ckmc, case when m.isth = 1 then '销售退货' else '销售订单' end, p.xcdm, p.ys, p.pm,
       0, case when m.isth = 1 then -l.xssl else l.xssl end, l.dj,
       case when m.isth = 1 then -1 else 1 end * coalesce(l.xssl * l.dj, 0), p.gg, j.cjmc, k.dwmc, 2, l.AutoID
from xsd_m m join xsd_c l on l.xsdId = m.AutoID join cpInfo p on p.AutoID = l.cpId
join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId
join KeHuInfo k on k.AutoID = m.khId join ckInfo c on c.AutoID = m.ckId
where m.xsrq >= ? and m.xsrq < ? and l.lx = 2) t order by rq, part, line)"_s;

} // namespace

// Times every chosen window for a month and for a year. A DbError ends the run with its text on
// stderr and exit status 1.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Windows named as arguments (their names or how they begin) are the only ones timed.
    const QStringList chosen = app.arguments().mid(1);
    QTemporaryDir dir;
    try {
        bool own = false;
        // The lambda only runs to fill a freshly created database. own is set through the pointer
        // and decides the month below.
        std::unique_ptr<Db> db = Bench::openShop(
            dir.path(),
            [](Db &fresh) {
                std::printf("generating %d documents of each kind ...\n", documentsPerKind);
                generate(fresh);
            },
            &own);
        // With generated data the month is March 2024, inside the two generated years. That gives
        // 2024-03-01 to 2024-03-31, and for the year 2023-04-01 to 2024-03-31.
        const QDate month = own ? QDate(2024, 3, 1) : Bench::lastMonth(*db);
        const QList<std::pair<const char *, DateFilter>> ranges{
            {"month", {month, month.addMonths(1).addDays(-1)}},
            {"year", {month.addMonths(-11), month.addMonths(1).addDays(-1)}},
        };
        using Bench::Shown;
        // Shortens the many text columns named by UTF-16 literals.
        const auto text = [](const char16_t *field) { return Shown::text(QString::fromUtf16(field)); };
        // The columns compared: those the windows show, with the fields behind them
        // (the document's id and whether it is a return, which colours its row).
        const QList<Shown> purchaseSummary{Shown::serial(u"xh"_s), text(u"bh"), Shown::day(u"rq"_s), text(u"ghs"),
                                           Shown::number(u"zl"_s), Shown::number(u"je"_s, 2), text(u"czr"),
                                           Shown::number(u"AutoID"_s, 0), Shown::number(u"isth"_s, 0), text(u"ck")};
        // As in purchaseSummary, the serial xh is the one entry beyond the floor's columns: 11
        // entries against salesSummaryFloor's 10.
        const QList<Shown> salesSummary{Shown::serial(u"xh"_s), text(u"bh"), Shown::day(u"rq"_s), text(u"ghs"),
                                        Shown::number(u"je"_s, 2), Shown::number(u"zl"_s), Shown::number(u"sjzl"_s),
                                        text(u"fhr"), Shown::number(u"AutoID"_s, 0), text(u"ck"),
                                        Shown::number(u"isth"_s, 0)};
        const QList<Shown> salesPerCustomer{Shown::serial(u"xh"_s), text(u"ghs"), Shown::number(u"je"_s, 2),
                                            Shown::number(u"zl"_s), Shown::number(u"sjzl"_s)};
        // AutoID comes before the serial here, matching transferSummaryFloor, whose first column
        // is m.AutoID.
        const QList<Shown> transferSummary{Shown::number(u"AutoID"_s, 0), Shown::serial(u"序号"_s), text(u"调拨编号"),
                                           Shown::day(u"调拨日期"_s), text(u"调出仓库"), text(u"调入仓库"),
                                           Shown::number(u"调拨金额"_s, 2), text(u"调拨人")};
        // 21 entries against purchaseLinesFloor's 20 columns, the serial aside. zl and sjzl are
        // compared to 2 places.
        const QList<Shown> purchaseLines{
            Shown::serial(u"xh"_s), Shown::time(u"rkrq"_s), text(u"gysmc"), text(u"ys"), text(u"xl"), text(u"dm"),
            text(u"xc"), text(u"gg"), text(u"dw"), text(u"bh"), Shown::number(u"xccd"_s), Shown::number(u"rksl"_s),
            Shown::number(u"llmz"_s), Shown::number(u"zl"_s, 2), text(u"ck"), Shown::number(u"dj"_s, 2),
            Shown::number(u"je"_s, 2), Shown::number(u"sjzl"_s, 2), Shown::number(u"isth"_s, 0), text(u"pp"),
            text(u"bz")};
        const QList<Shown> salesLines{
            Shown::serial(u"xh"_s), text(u"ys"), text(u"xl"), Shown::time(u"rkrq"_s), text(u"khmc"), text(u"dm"),
            text(u"xc"), text(u"dw"), text(u"bh"), Shown::number(u"xccd"_s), Shown::number(u"rksl"_s),
            Shown::number(u"llmz"_s), Shown::number(u"zl"_s, 2), text(u"ck"), Shown::number(u"dj"_s, 2),
            Shown::number(u"je"_s, 2), Shown::number(u"sjzl"_s), Shown::number(u"shl"_s), text(u"gg"),
            Shown::number(u"isth"_s, 0), text(u"pp"), text(u"bz")};
        // The je and dj entries meet the line value and the value per piece, which transferLine
        // puts at positions 11 and 12 of its row.
        const QList<Shown> transferLines{
            Shown::serial(u"xh"_s), text(u"ckck"), text(u"rkck"), text(u"ys"), text(u"xl"), Shown::time(u"dbrq"_s),
            text(u"dm"), text(u"xc"), text(u"dw"), text(u"bh"), Shown::number(u"xccd"_s), Shown::number(u"rksl"_s),
            Shown::number(u"je"_s, 2), Shown::number(u"dj"_s), text(u"gg"), text(u"pp"), text(u"bz")};
        const QList<Shown> transferGroups{Shown::serial(u"xh"_s), text(u"ckck"), text(u"rkck"), text(u"dm"),
                                          text(u"xc"), text(u"dw"), Shown::number(u"rksl"_s),
                                          Shown::number(u"je"_s, 2), Shown::number(u"dj"_s), text(u"gg")};
        // Starts from InOutDetail's own field list as text, then retypes the positions that hold
        // the floor's rq (0), bought, sold and dj (6 to 8), and je (9) with 2 places.
        QList<Shown> inOut;
        for (const QString &field : InOutDetail::fields())
            inOut << Shown::text(field);
        inOut[0] = Shown::time(inOut[0].field);
        for (int c : {6, 7, 8})
            inOut[c] = Shown::number(inOut[c].field);
        inOut[9] = Shown::number(inOut[9].field, 2);

        for (const auto &[name, dates] : ranges) {
            // The column lists are held by reference; they live in main's scope across every
            // range.
            struct Case
            {
                const char *window;
                std::function<QueryStatement()> statement;
                std::function<DataTable()> run;
                const QList<Shown> &columns;
                QString floor;
                bool twice = false;   // the floor's range is bound twice: for its two parts, or
                                      // for the pending transfer lines and the documents
                std::function<double(const QSqlQuery &)> work = {};
                std::function<QVariantList(const QSqlQuery &)> shown = {};
            };
            const Db &d = *db;
            PurchaseLineFilter pl;
            pl.dates = dates;
            SalesLineFilter sl;
            sl.dates = dates;
            TransferLineFilter tl;
            tl.dates = dates;
            // A copy of tl, so it keeps the same dates, with only grouping turned on.
            TransferLineFilter tg = tl;
            tg.grouped = true;
            InOutFilter io;
            io.kind = 2;
            io.dates = dates;
            // Rebuilt for each range, because the lambdas capture this range's filters by
            // reference.
            const QList<Case> cases{
                {"采购汇总", [&] { return SummaryQueries::purchaseStatement(d, {dates, {}, {}}); },
                 [&] { return SummaryQueries::purchase(d, {dates, {}, {}}); }, purchaseSummary, purchaseSummaryFloor},
                {"销售汇总", [&] { return SummaryQueries::salesStatement(d, {dates, {}, {}, {}, false}); },
                 [&] { return SummaryQueries::sales(d, {dates, {}, {}, {}, false}); }, salesSummary,
                 salesSummaryFloor},
                {"销售汇总 per customer", [&] { return SummaryQueries::salesStatement(d, {dates, {}, {}, {}, true}); },
                 [&] { return SummaryQueries::sales(d, {dates, {}, {}, {}, true}); }, salesPerCustomer,
                 salesPerCustomerFloor},
                {"调拨汇总", [&] { return SummaryQueries::transferStatement(d, {dates, {}, {}, {}}); },
                 [&] { return SummaryQueries::transfer(d, {dates, {}, {}, {}}); }, transferSummary,
                 transferSummaryFloor, true},
                {"采购查询", [&] { return *LineQueries::purchaseStatement(d, pl); },
                 [&] { return *LineQueries::purchase(d, pl); }, purchaseLines, purchaseLinesFloor},
                {"销售查询", [&] { return *LineQueries::salesStatement(d, sl); },
                 [&] { return *LineQueries::sales(d, sl); }, salesLines, salesLinesFloor},
                {"调拨查询", [&] { return *LineQueries::transferStatement(d, tl); },
                 [&] { return *LineQueries::transfer(d, tl); }, transferLines, transferLinesFloor, true,
                 valuePerPiece, transferLine},
                {"调拨查询 汇总", [&] { return *LineQueries::transferStatement(d, tg); },
                 [&] { return *LineQueries::transfer(d, tg); }, transferGroups, transferGroupsFloor, true},
                {"出入库明细表", [&] { return InOutDetail::statement(d, io); },
                 [&] { return InOutDetail::rows(d, io); }, inOut, inOutFloor, true},
            };
            // The floors test >= begin and < end, so the range is bound as these two values and
            // not as the filter's inclusive days.
            const DayRange range = DayRange::of(*dates.from, *dates.to);
            for (const Case &c : cases) {
                // Skipped unless no argument was given or some argument is a prefix of the
                // window's name.
                if (!chosen.isEmpty()
                    && std::none_of(chosen.cbegin(), chosen.cend(),
                                    [&](const QString &w) { return QString::fromUtf8(c.window).startsWith(w); }))
                    continue;
                DataTable program;
                // The window's full run fills program, which sameRows later checks against the
                // floor.
                const double windowMs = Bench::tableMs(3, c.run, &program);
                // Bound in placeholder order. A twice case gets begin, end, begin, end: two parts,
                // or the pending lines and then the documents.
                QVariantList params{range.begin, range.end};
                if (c.twice)
                    params << range.begin << range.end;
                // Planned for its dates each time, as the windows' statements are, so that a
                // year is not read with the plan of a month.
                const Bench::Floor floor{{c.floor, params}, true, c.work, c.shown};
                // The floor is stepped through with its work and shown hooks.
                const double floorMs = Bench::bestMs(3, [&] { Bench::stepThrough(d, floor); });
                // The program's own statement is stepped through the same way, to split the
                // statement's cost from the rest of the window's run.
                const Bench::Floor own{c.statement(), true};
                const double ownMs = Bench::bestMs(3, [&] { Bench::stepThrough(d, own); });
                const QString operation =
                    u"%1, a %2 (%3 rows)"_s.arg(QString::fromUtf8(c.window), QString::fromLatin1(name))
                        .arg(program.rowCount());
                // Prints the window's time against the floor's, labelled "<=2x", together with the
                // row-by-row check of the shown columns.
                Bench::result(operation, windowMs, floorMs, u"<=2x"_s,
                              Bench::sameRows(operation, program, c.columns, d, floor));
                // For example, 12.0 ms against an 8.0 ms floor prints 1.50x.
                std::printf("   its own statement alone: %.1f ms (%.2fx the floor)\n", ownMs, ownMs / floorMs);
            }
        }
    } catch (const DbError &e) {
        // qPrintable converts the error text to 8-bit for fprintf.
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
