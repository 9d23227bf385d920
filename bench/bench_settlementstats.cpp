// Times the profit analysis, the purchase and sales settlement statistics and the
// payment ledger filling their tables, each for a month and for the last year of the
// shop's sales, against the least statement the database needs for the same rows
// (written apart from the program's, checked to show the same values row by row), in
// the same run; the windows' own statements alone are shown beside. The month is the
// last of the shop's sales, and for the settlement statistics the last month of the
// documents settled (the newest stay open). The shop is PLDR_BENCH_SHOP (a SQLite
// file) or PLDR_BENCH_SHOP_PG ("host=... port=... user=... dbname=..."), used as it
// is; without either, a shop of its own is generated in a temporary SQLite file.

#include "BenchSupport.h"
#include "DataTable.h"
#include "Db.h"
#include "Dialect.h"
#include "SchemaCreator.h"
#include "SettlementStats.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QRandomGenerator>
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

// Four decimals, half away from zero and half to even: the rounding of the stock
// row's weight and of its unit value, the floors' own. A tie computed in binary sits a
// hair off the half, where rounding value × 10⁴ as it stands goes the other way on a
// line in some hundred thousand.
double fourDecimals(double value)
{
    return Bench::roundedDecimal(value, 4);
}

double fourDecimalsEven(double value)
{
    return Bench::roundedDecimal(value, 4, true);
}

// The least statements for the windows' rows, written apart from the program's: the
// documents of the date range by their date index, each document's lines and
// settlements by the document indexes. What the windows derive from the rows (costs,
// signs, balances, types) the floors compute from them.
const QString profitFloor = uR"(
select m.xsbh, m.xsrq, p.pm, k.dwmc, m.jszt, p.xl, l.xssl, p.mz, l.xccd, l.sjzl, l.dj, s.je, s.zzl, s.sl, m.AutoID
from xsd_m m join xsd_c l on l.xsdId = m.AutoID join cpInfo p on p.AutoID = l.cpId
left join KeHuInfo k on k.AutoID = m.khId
left join kcInfo s on s.AutoID = (select t.AutoID from kcInfo t where t.cpId = l.cpId and t.ckId = m.ckId
                                  and (p.xl <> 1 or l.xccd is null or t.xccd = l.xccd)
                                  order by t.AutoID limit 1)
where m.xsrq >= ? and m.xsrq < ? and p.xl in (1, 2)
order by m.AutoID, l.AutoID)"_s;

// A line's figures: weights for a profile, the stock row's value per kilogram
// (profile) or piece as its cost, nothing when negative or without a divisor.
struct ProfitLine
{
    double theoryWeight, actualWeight, cost, price, costAmount, salesAmount;
};

ProfitLine profitLine(const QSqlQuery &q)
{
    const bool profile = q.value(5).toInt() == 1;
    const double quantity = profile ? q.value(9).toDouble() : q.value(6).toDouble();
    const double divisor = profile ? fourDecimals(q.value(12).toDouble()) : q.value(13).toDouble();
    const double unit = q.value(11).isNull() || divisor == 0 ? 0 : std::max(q.value(11).toDouble() / divisor, 0.0);
    const double cost = fourDecimalsEven(unit);
    const double price = q.value(10).toDouble();
    return {profile ? q.value(6).toDouble() * q.value(7).toDouble() * q.value(8).toDouble() / 1000 : 0,
            profile ? q.value(9).toDouble() : 0, cost, price, quantity * cost, quantity * price};
}

double profitWork(const QSqlQuery &q)
{
    const ProfitLine line = profitLine(q);
    return line.theoryWeight + line.actualWeight + line.costAmount + line.salesAmount;
}

QVariantList profitShown(const QSqlQuery &q)
{
    const ProfitLine line = profitLine(q);
    return {q.value(0),        q.value(1),       q.value(2),      q.value(3),
            q.value(4),        line.theoryWeight, line.actualWeight, line.cost,
            line.price,        line.costAmount,   line.salesAmount,  line.salesAmount - line.costAmount,
            q.value(14)};
}

const QString purchaseFloor = uR"(
select m.rkbh, g.gysmc,
       (select sum(case when l.lx = 1 then l.sjzl * l.dj else l.rksl * l.dj end) from rkd_c l where l.rkdId = m.AutoID),
       sum(j.yjsje), max(j.jsrq), m.rksj, c.ckmc, m.isth, m.AutoID
from rkd_m m
left join jsInfo j on j.ddid = m.AutoID and j.lx = case when m.isth = 1 then ? else ? end
left join gysInfo g on g.AutoID = m.gysId left join ckInfo c on c.AutoID = m.ckId
where m.rksj >= ? and m.rksj < ? and m.jszt = ?
group by m.AutoID, m.rkbh, g.gysmc, m.rksj, c.ckmc, m.isth
order by m.AutoID)"_s;

// A money figure as the statistics hold it: four decimals, half to even.
double money(const QVariant &value)
{
    return Bench::roundedDecimal(value.toDouble(), 4, true);
}

// What is owed and what was paid, returns negative; the balance either way.
struct Settled
{
    double amount, paid, discount, balance;
    bool isReturn;
};

Settled settledFigures(const QSqlQuery &q, int amount, int paid, int discount, int isth)
{
    const bool isReturn = q.value(isth).toInt() == 1;
    const double sign = isReturn ? -1 : 1;
    const double owed = money(q.value(amount));
    const double payments = money(q.value(paid));
    const double off = discount < 0 ? 0 : money(q.value(discount));
    return {sign * owed, sign * payments, sign * off, owed - off - payments, isReturn};
}

double settledWork(const Settled &s)
{
    return s.amount + s.paid + s.discount + s.balance;
}

QVariantList purchaseShown(const QSqlQuery &q)
{
    const Settled s = settledFigures(q, 2, 3, -1, 7);
    return {q.value(0), q.value(1), s.amount, s.paid, s.balance, q.value(4), q.value(5), q.value(6),
            s.isReturn ? u"退货单"_s : u"入库单"_s, q.value(8)};
}

// A document without lines is worth its freight.
const QString salesDocumentAmount = uR"(coalesce((select sum(case when l.lx = 1 then l.dj * l.sjzl * (1 + l.bzshl)
 else l.dj * l.xssl end) from xsd_c l where l.xsdId = m.AutoID), 0) + coalesce(m.yf, 0))"_s;

const QString salesFloor = uR"(
select m.xsbh, k.dwmc, %1, sum(j.yjsje), sum(j.yhje), max(j.jsrq), m.xsrq, c.ckmc, m.isth, m.AutoID
from xsd_m m
left join jsInfo j on j.ddid = m.AutoID and j.lx = case when m.isth = 1 then ? else ? end
left join KeHuInfo k on k.AutoID = m.khId left join ckInfo c on c.AutoID = m.ckId
where m.xsrq >= ? and m.xsrq < ? and m.jszt = ?
group by m.AutoID, m.xsbh, k.dwmc, m.yf, m.xsrq, c.ckmc, m.isth
order by m.AutoID)"_s.arg(salesDocumentAmount);

QVariantList salesShown(const QSqlQuery &q)
{
    const Settled s = settledFigures(q, 2, 3, 4, 8);
    return {q.value(0), q.value(1), s.amount, s.paid, s.discount, s.balance, q.value(5), q.value(6), q.value(7),
            s.isReturn ? u"退货单"_s : u"销售单"_s, q.value(9)};
}

const QString perCustomerFloor = uR"(
select k.dwmc, sum(d.s * coalesce(d.a, 0)), sum(d.s * d.p), sum(d.s * d.y)
from (select m.AutoID, m.khId, case when m.isth = 1 then -1 else 1 end as s, %1 as a,
             coalesce(sum(j.yjsje), 0) as p, coalesce(sum(j.yhje), 0) as y
      from xsd_m m
      left join jsInfo j on j.ddid = m.AutoID and j.lx = case when m.isth = 1 then ? else ? end
      where m.xsrq >= ? and m.xsrq < ? and m.jszt = ?
      group by m.AutoID, m.khId, m.isth, m.yf) d
left join KeHuInfo k on k.AutoID = d.khId
group by d.khId, k.dwmc order by d.khId)"_s.arg(salesDocumentAmount);

// The customer's sums, already signed; the balance is what is owed less the discount
// and the payments.
double perCustomerBalance(const QSqlQuery &q)
{
    return money(q.value(1)) - money(q.value(3)) - money(q.value(2));
}

QVariantList perCustomerShown(const QSqlQuery &q)
{
    return {q.value(0), money(q.value(1)), money(q.value(2)), money(q.value(3)), perCustomerBalance(q)};
}

const QString paymentFloor = uR"(
select j.ddxh, coalesce(g.gysmc, k.dwmc), j.yjsje, c.ckmc, j.jsrq, j.lx
from jsInfo j
left join rkd_m r on j.lx in (?, ?) and r.AutoID = j.ddid left join gysInfo g on g.AutoID = r.gysId
left join xsd_m x on j.lx in (?, ?) and x.AutoID = j.ddid left join KeHuInfo k on k.AutoID = x.khId
left join ckInfo c on c.AutoID = coalesce(r.ckId, x.ckId)
where j.jsrq >= ? and j.jsrq < ?
order by j.AutoID)"_s;

// Money in positive, paid out (to a supplier, back to a customer) negative.
double payment(const QSqlQuery &q)
{
    const QString type = q.value(5).toString();
    return (type == u"采购订单"_s || type == u"销售退货"_s ? -1 : 1) * q.value(2).toDouble();
}

QVariantList paymentShown(const QSqlQuery &q)
{
    const QDate day = Bench::storedTime(q.value(4)).date();
    return {q.value(0), q.value(1), payment(q), q.value(3), day.toString(u"yyyy/MM/dd"_s), q.value(5)};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::optional<DbConfig> config = Bench::shopFromEnvironment();
    const bool ownShop = !config;
    if (ownShop) {
        config = DbConfig();
        config->file = dir.filePath(u"bench.db"_s);
        SchemaCreator::createFile(*config, u"bench"_s);
    }
    try {
        std::unique_ptr<Db> db = Db::open(*config);
        if (ownShop) {
            std::printf("generating %d documents of each kind ...\n", documentsPerKind);
            generate(*db);
        }
        // The ranges end on the day of the shop's latest sale; the settlement statistics'
        // month on the day of the newest document settled, as the newest stay open.
        const auto monthTo = [&](const QString &sql, const QVariantList &params = {}) {
            QDate last = dbDate(db->scalar(sql, params));
            if (!last.isValid())
                last = QDate::currentDate();
            return DateFilter{last.addMonths(-1).addDays(1), last};
        };
        const QString settled = u"已结算"_s;
        const DateFilter month = monthTo(u"select max(xsrq) from xsd_m"_s);
        const DateFilter year{month.to->addYears(-1).addDays(1), month.to};
        const DateFilter settledPurchases = monthTo(u"select max(rksj) from rkd_m where jszt = ?"_s, {settled});
        const DateFilter settledSales = monthTo(u"select max(xsrq) from xsd_m where jszt = ?"_s, {settled});
        const Db &d = *db;
        const QVariantList purchaseTypes{u"采购退货"_s, u"采购订单"_s};
        const QVariantList salesTypes{u"销售退货"_s, u"销售订单"_s};
        const auto days = [](const DateFilter &dates) {
            const DayRange range = DayRange::of(*dates.from, *dates.to);
            return QVariantList{range.begin, range.end};
        };

        using Bench::Shown;
        struct Case
        {
            const char *window;
            const DateFilter *settledMonth;   // the month of this window, when not the last of the sales
            std::function<QueryStatement(const DateFilter &)> statement;
            std::function<DataTable(const DateFilter &)> run;
            QList<Shown> columns;
            std::function<Bench::Floor(const DateFilter &)> floor;
        };
        const QList<Case> cases{
            {"profit analysis", nullptr,
             [&](const DateFilter &dates) { return SettlementStats::profitStatement(d, {{}, {}, dates}); },
             [&](const DateFilter &dates) { return SettlementStats::profit(d, {{}, {}, dates}); },
             {Shown::serial(u"序号"_s), Shown::text(u"订单编号"_s), Shown::day(u"销售日期"_s), Shown::text(u"名称"_s),
              Shown::text(u"客户名称"_s), Shown::text(u"结算状态"_s), Shown::number(u"理论重量"_s),
              Shown::number(u"实际重量"_s), Shown::number(u"成本价"_s, 2), Shown::number(u"销售价"_s, 2),
              Shown::number(u"成本金额"_s, 2), Shown::number(u"销售金额"_s, 2), Shown::number(u"利润金额"_s, 2),
              Shown::number(u"AutoID"_s, 0)},
             [&](const DateFilter &dates) {
                 return Bench::Floor{{profitFloor, days(dates)}, false, profitWork, profitShown};
             }},
            {"purchase settlement", &settledPurchases,
             [&](const DateFilter &dates) { return SettlementStats::purchaseStatement(d, {{}, {}, dates, true}); },
             [&](const DateFilter &dates) { return SettlementStats::purchase(d, {{}, {}, dates, true}); },
             {Shown::serial(u"序号"_s), Shown::text(u"订单编号"_s), Shown::text(u"供应商"_s),
              Shown::number(u"应付款"_s, 2), Shown::number(u"实付款"_s, 2), Shown::number(u"余额"_s, 2),
              Shown::day(u"结算日期"_s), Shown::day(u"销售日期"_s), Shown::text(u"仓库"_s), Shown::text(u"类型"_s),
              Shown::number(u"AutoID"_s, 0)},
             [&](const DateFilter &dates) {
                 return Bench::Floor{{purchaseFloor, purchaseTypes + days(dates) + QVariantList{settled}},
                                     false,
                                     [](const QSqlQuery &q) { return settledWork(settledFigures(q, 2, 3, -1, 7)); },
                                     purchaseShown};
             }},
            {"sales settlement", &settledSales,
             [&](const DateFilter &dates) {
                 return SettlementStats::salesStatement(d, {{}, {}, {}, dates, true, false});
             },
             [&](const DateFilter &dates) { return SettlementStats::sales(d, {{}, {}, {}, dates, true, false}); },
             {Shown::serial(u"序号"_s), Shown::text(u"订单编号"_s), Shown::text(u"客户"_s),
              Shown::number(u"应付款"_s, 2), Shown::number(u"实付款"_s, 2), Shown::number(u"优惠金额"_s, 2),
              Shown::number(u"余额"_s, 2), Shown::day(u"结算日期"_s), Shown::day(u"销售日期"_s),
              Shown::text(u"仓库"_s), Shown::text(u"类型"_s), Shown::number(u"AutoID"_s, 0)},
             [&](const DateFilter &dates) {
                 return Bench::Floor{{salesFloor, salesTypes + days(dates) + QVariantList{settled}},
                                     false,
                                     [](const QSqlQuery &q) { return settledWork(settledFigures(q, 2, 3, 4, 8)); },
                                     salesShown};
             }},
            {"sales settlement customer", &settledSales,
             [&](const DateFilter &dates) {
                 return SettlementStats::salesStatement(d, {{}, {}, {}, dates, true, true});
             },
             [&](const DateFilter &dates) { return SettlementStats::sales(d, {{}, {}, {}, dates, true, true}); },
             {Shown::serial(u"序号"_s), Shown::text(u"客户"_s), Shown::number(u"应付款"_s, 2),
              Shown::number(u"实付款"_s, 2), Shown::number(u"优惠金额"_s, 2), Shown::number(u"余额"_s, 2)},
             [&](const DateFilter &dates) {
                 return Bench::Floor{{perCustomerFloor, salesTypes + days(dates) + QVariantList{settled}}, false,
                                     perCustomerBalance, perCustomerShown};
             }},
            {"payment ledger", nullptr,
             [&](const DateFilter &dates) { return SettlementStats::paymentStatement(dates); },
             [&](const DateFilter &dates) { return SettlementStats::payments(d, dates); },
             {Shown::serial(u"序号"_s), Shown::text(u"订单编号"_s), Shown::text(u"客户/供应商"_s),
              Shown::number(u"金额"_s, 2), Shown::text(u"仓库"_s), Shown::text(u"结算日期"_s), Shown::text(u"类型"_s)},
             [&](const DateFilter &dates) {
                 return Bench::Floor{
                     {paymentFloor, QVariantList{u"采购订单"_s, u"采购退货"_s, u"销售订单"_s, u"销售退货"_s} + days(dates)},
                     false,
                     payment,
                     paymentShown};
             }},
        };
        for (const auto &[name, lastOfSales] : {std::pair{"month", &month}, std::pair{"year", &year}}) {
            for (const Case &c : cases) {
                const DateFilter &dates = lastOfSales == &month && c.settledMonth ? *c.settledMonth : *lastOfSales;
                DataTable program;
                const double windowMs = Bench::tableMs(3, [&] { return c.run(dates); }, &program);
                const Bench::Floor floor = c.floor(dates);
                const double floorMs = Bench::bestMs(3, [&] { Bench::stepThrough(d, floor); });
                const Bench::Floor own{c.statement(dates)};
                const double ownMs = Bench::bestMs(3, [&] { Bench::stepThrough(d, own); });
                const QString operation =
                    u"%1, a %2 (%3 rows)"_s.arg(QString::fromUtf8(c.window), QString::fromLatin1(name))
                        .arg(program.rowCount());
                Bench::result(operation, windowMs, floorMs, u"<=2x"_s,
                              Bench::sameRows(operation, program, c.columns, d, floor));
                std::printf("   its own statement alone: %.1f ms (%.2fx the floor)\n", ownMs, ownMs / floorMs);
            }
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
