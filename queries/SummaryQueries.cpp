#include "SummaryQueries.h"

#include "DataTable.h"
#include "Db.h"
#include "DocumentFigures.h"
#include "Lookups.h"
#include "Money.h"
#include "TransferValue.h"

using namespace Qt::StringLiterals;
using namespace DocumentFigures;

namespace SummaryQueries {

namespace {

bool isReturn(const QVariant &isth)
{
    return isth.toInt() == 1;
}

QVariant dateOnly(const QVariant &value)
{
    const QDate d = dbDate(value);
    return d.isValid() ? QVariant(d) : QVariant();
}

void addCustomer(QueryConditions &where, const Lookups &lookups, const QString &customer, const QString &mnemonic)
{
    // The mnemonic code wins over the name when both are filled.
    if (!mnemonic.trimmed().isEmpty())
        where.add(u"m.khId = ?"_s, {lookups.GetCustomerIDByZjm(mnemonic.trimmed())});
    else if (!customer.isEmpty())
        where.add(u"m.khId = ?"_s, {lookups.GetCustomerID(customer)});
}

} // namespace

QueryStatement purchaseStatement(const Db &db, const PurchaseSummaryFilter &filter)
{
    QueryConditions where;
    where.addDays(u"m.rksj"_s, filter.dates);
    if (!filter.number.isEmpty())
        where.add(u"m.rkbh = ?"_s, {filter.number});
    if (!filter.supplier.isEmpty())
        where.add(u"m.gysId = ?"_s, {Lookups(db).GetSupplierID(filter.supplier)});
    // The lines are summed per document apart from the names, so that the sums are grouped
    // by the document's id alone; the lines are those of the documents the filter takes.
    // Ordered by "+m.AutoID", a value to sort: by the id itself SQLite would read every
    // document in id order to spare the sort, instead of those of the dates.
    const QString sign = returnSignSql(u"m.isth"_s);
    const QString sql =
        u"select m.rkbh, m.rksj, g.gysmc, coalesce(t.zl, 0), coalesce(t.je, 0), m.czr, m.AutoID, c.ckmc, m.isth "
        "from rkd_m m left join gysInfo g on g.AutoID = m.gysId left join ckInfo c on c.AutoID = m.ckId "
        "left join (select l.rkdId, sum(%1 * %3) as zl, sum(%2 * %3) as je "
        "from rkd_m m join rkd_c l on l.rkdId = m.AutoID left join cpInfo p on p.AutoID = l.cpId "
        "where 1 = 1%4 group by l.rkdId) t on t.rkdId = m.AutoID "
        "where 1 = 1%4 order by +m.AutoID"_s
            .arg(purchaseWeightTermSql(u"l"_s, u"p"_s), purchaseAmountTermSql(u"l"_s, u"p"_s), sign, where.sql());
    return {sql, where.params() + where.params()};
}

DataTable purchase(const Db &db, const PurchaseSummaryFilter &filter)
{
    DataTable table({u"xh"_s, u"bh"_s, u"rq"_s, u"ghs"_s, u"zl"_s, u"je"_s, u"czr"_s, u"AutoID"_s, u"ck"_s,
                     u"isth"_s});
    const QueryStatement s = purchaseStatement(db, filter);
    QSqlQuery q = db.queryPlannedForValues(s.sql, s.params);
    int xh = 0;
    while (q.next()) {
        table.appendRow({++xh, q.value(0), dateOnly(q.value(1)), q.value(2), q.value(3).toDouble(),
                         q.value(4).toDouble(), q.value(5), q.value(6).toInt(), q.value(7), isReturn(q.value(8))});
    }
    return table;
}

QueryStatement salesStatement(const Db &db, const SalesSummaryFilter &filter)
{
    const Lookups lookups(db);
    QueryConditions where;
    where.addDays(u"m.xsrq"_s, filter.dates);
    if (!filter.perCustomer && !filter.number.isEmpty())
        where.add(u"m.xsbh = ?"_s, {filter.number});
    addCustomer(where, lookups, filter.customer, filter.mnemonic);
    // The lines are summed apart from the names, grouped by an id alone (the customer's,
    // or the document's); the lines are those of the documents the filter takes. Ordered
    // by "+m.AutoID" as the purchases are.
    const QString sign = returnSignSql(u"m.isth"_s);
    const QString sums = u"coalesce(sum(%1 * %3), 0) as je, coalesce(sum(%2 * %3), 0) as zl, "
                         "coalesce(sum(%4), 0) as sjzl"_s.arg(salesAmountTermSql(u"l"_s, u"p"_s),
                                                              salesTheoryWeightTermSql(u"l"_s, u"p"_s), sign,
                                                              salesActualWeightTermSql(u"l"_s));
    if (filter.perCustomer) {
        // Fixed expressions and the filter text with its placeholders; the values are bound.
        return {u"select k.dwmc, t.je, t.zl, t.sjzl from (select m.khId, %1 from xsd_m m "
                "left join xsd_c l on l.xsdId = m.AutoID left join cpInfo p on p.AutoID = l.cpId "
                "where 1 = 1%2 group by m.khId) t left join KeHuInfo k on k.AutoID = t.khId order by t.khId"_s.arg(
                    sums, where.sql()),
                where.params()};
    }
    // Fixed expressions and the filter text with its placeholders; the values are bound.
    return {u"select m.xsbh, m.xsrq, k.dwmc, coalesce(t.je, 0), coalesce(t.zl, 0), coalesce(t.sjzl, 0), m.fhr, "
            "m.AutoID, c.ckmc, m.isth from xsd_m m left join KeHuInfo k on k.AutoID = m.khId "
            "left join ckInfo c on c.AutoID = m.ckId left join (select l.xsdId, %1 from xsd_m m "
            "join xsd_c l on l.xsdId = m.AutoID left join cpInfo p on p.AutoID = l.cpId "
            "where 1 = 1%2 group by l.xsdId) t on t.xsdId = m.AutoID where 1 = 1%2 order by +m.AutoID"_s.arg(
                sums, where.sql()),
            where.params() + where.params()};
}

DataTable sales(const Db &db, const SalesSummaryFilter &filter)
{
    DataTable table({u"xh"_s, u"bh"_s, u"rq"_s, u"ghs"_s, u"je"_s, u"zl"_s, u"sjzl"_s, u"czr"_s, u"fhr"_s,
                     u"AutoID"_s, u"ck"_s, u"isth"_s});
    const QueryStatement s = salesStatement(db, filter);
    QSqlQuery q = db.queryPlannedForValues(s.sql, s.params);
    int xh = 0;
    while (q.next()) {
        if (filter.perCustomer) {
            table.appendRow({++xh, {}, {}, q.value(0), Money::roundHalfEven(q.value(1).toDouble()),
                             Money::roundHalfEven(q.value(2).toDouble()), Money::roundHalfEven(q.value(3).toDouble()),
                             {}, {}, {}, {}, false});
        } else {
            table.appendRow({++xh, q.value(0), dateOnly(q.value(1)), q.value(2), q.value(3).toDouble(),
                             q.value(4).toDouble(), q.value(5).toDouble(), {}, q.value(6), q.value(7).toInt(),
                             q.value(8), isReturn(q.value(9))});
        }
    }
    return table;
}

QueryStatement transferStatement(const Db &db, const TransferSummaryFilter &filter)
{
    const Lookups lookups(db);
    QueryConditions where;
    where.addDays(u"m.dbrq"_s, filter.dates);
    if (!filter.source.isEmpty())
        where.add(u"m.dcckId = ?"_s, {lookups.GetWarehouseID(filter.source)});
    if (!filter.destination.isEmpty())
        where.add(u"m.drckId = ?"_s, {lookups.GetWarehouseID(filter.destination)});
    if (!filter.number.trimmed().isEmpty())
        where.addContains(u"m.dbdh"_s, filter.number.trimmed());
    // A fixed expression and the filter text with its placeholders; the values are bound.
    // The documents are picked first: the planner would rather walk every document in
    // the order asked than sort the month's when each is valued by a statement of its own.
    return {u"with tv_m as materialized (select m.AutoID, m.dbdh, m.dbrq, m.dcckId, m.drckId, m.dbr from dbd_m m "
            "where 1 = 1%2) select m.AutoID, m.dbdh, m.dbrq, a.ckmc, b.ckmc, %1, m.dbr from tv_m m "
            "left join ckInfo a on a.AutoID = m.dcckId left join ckInfo b on b.AutoID = m.drckId "
            "order by m.AutoID"_s.arg(TransferValue::documentValueSql(u"m.AutoID"_s, u"m.dcckId"_s), where.sql()),
            where.params()};
}

DataTable transfer(const Db &db, const TransferSummaryFilter &filter)
{
    DataTable table({u"AutoID"_s, u"序号"_s, u"调拨编号"_s, u"调拨日期"_s, u"调出仓库"_s, u"调入仓库"_s,
                     u"调拨金额"_s, u"调拨人"_s});
    const QueryStatement s = transferStatement(db, filter);
    QSqlQuery q = db.queryPlannedForValues(s.sql, s.params);
    int xh = 0;
    while (q.next()) {
        table.appendRow({q.value(0).toInt(), ++xh, q.value(1), dateOnly(q.value(2)), q.value(3), q.value(4),
                         Money::round(q.value(5).toDouble(), 4), q.value(6)});
    }
    return table;
}

} // namespace SummaryQueries
