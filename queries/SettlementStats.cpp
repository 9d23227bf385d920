#include "SettlementStats.h"

#include "DataTable.h"
#include "Db.h"
#include "DocumentStates.h"
#include "Lookups.h"
#include "Money.h"
#include "SettlementFigures.h"
#include "StockServices.h"

using namespace Qt::StringLiterals;
using SettlementFigures::Side;

namespace SettlementStats {

namespace {

// The day of a stored time. SQLite gives the text the values were bound as, whose
// first ten characters are the day; reading them directly spares a local time per
// row, which costs more than the rest of the row.
QDate dayOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.size() >= 10 && text.at(4) == u'-' && text.at(7) == u'-') {
            const int year = storedDigits(text, 0, 4);
            const int month = storedDigits(text, 5, 2);
            const int day = storedDigits(text, 8, 2);
            if (year >= 0 && month >= 0 && day >= 0 && QDate::isValid(year, month, day))
                return QDate(year, month, day);
        }
    }
    return dbDate(value);
}

QVariant dateOnly(const QVariant &value)
{
    const QDate d = dayOf(value);
    return d.isValid() ? QVariant(d) : QVariant();
}

// yyyy/MM/dd, without the general formatter.
QString slashed(const QDate &date)
{
    if (!date.isValid())
        return {};
    const int year = date.year();
    if (year < 1 || year > 9999)
        return date.toString(u"yyyy/MM/dd"_s);
    const int month = date.month();
    const int day = date.day();
    const char16_t text[10] = {char16_t(u'0' + year / 1000),      char16_t(u'0' + year / 100 % 10),
                               char16_t(u'0' + year / 10 % 10),   char16_t(u'0' + year % 10),
                               u'/',                              char16_t(u'0' + month / 10),
                               char16_t(u'0' + month % 10),       u'/',
                               char16_t(u'0' + day / 10),         char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

// A money value as the statistics hold it: four decimals, half to even.
double currency(const QVariant &value)
{
    return Money::roundHalfEven(value.toDouble());
}

// The stock value per kilogram (profile) or per piece of a stock row, as the stock
// services price it; 0 without a row or with nothing in it.
double unitPrice(bool profile, const QVariant &value, const QVariant &weight, const QVariant &count)
{
    if (value.isNull())
        return 0;
    return StockServices::unitPriceOf(profile, value.toDouble(), weight.toDouble(), count.toDouble());
}

QString num(const QString &column)
{
    return u"cast(%1 as numeric)"_s.arg(column);
}

void addSalesConditions(QueryConditions &where, const Lookups &lookups, const SalesSettlementFilter &filter)
{
    if (!filter.warehouse.isEmpty())
        where.add(u"m.ckId = ?"_s, {lookups.GetWarehouseID(filter.warehouse)});
    // The mnemonic code wins over the name, for the rows and for their sums alike.
    if (!filter.mnemonic.trimmed().isEmpty())
        where.add(u"m.khId = ?"_s, {lookups.GetCustomerIDByZjm(filter.mnemonic.trimmed())});
    else if (!filter.customer.isEmpty())
        where.add(u"m.khId = ?"_s, {lookups.GetCustomerID(filter.customer)});
    where.addDays(u"m.xsrq"_s, filter.dates);
    where.add(u"m.jszt = ?"_s, {filter.settled ? SettlementState::Settled : SettlementState::Open});
}

// The document's settlements under its own type, joined once and summed by grouping
// on the document. A subquery per figure read them three times, and priced a month's
// statement so high that PostgreSQL compiled it before running it.
SettlementFigures::SqlTerm ownSettlements(Side side)
{
    return {u"left join jsInfo j on j.ddid = m.AutoID and j.lx = (case when m.isth = 1 then ? else ? end) "_s,
            {SettlementFigures::settlementType(side, true), SettlementFigures::settlementType(side, false)}};
}

} // namespace

QueryStatement profitStatement(const Db &db, const ProfitFilter &filter)
{
    QueryConditions where;
    if (!filter.customer.isEmpty())
        where.add(u"m.khId = ?"_s, {Lookups(db).GetCustomerID(filter.customer)});
    if (!filter.settleState.isEmpty())
        where.add(u"m.jszt = ?"_s, {filter.settleState});
    where.addDays(u"m.xsrq"_s, filter.dates);
    // A hardware line carries no bar length: the product's first stock row in the
    // warehouse prices it; a profile line takes the row of its own bar length.
    const QString sql =
        u"select m.xsbh, m.xsrq, p.pm, k.dwmc, m.jszt, p.xl, %1 * (%2 * %3 / 1000), %4, %5, %1, l.dj, "
        "s.je, s.zzl, s.sl, m.AutoID "
        "from xsd_m m join xsd_c l on l.xsdId = m.AutoID join cpInfo p on p.AutoID = l.cpId "
        "left join KeHuInfo k on k.AutoID = m.khId "
        "left join kcInfo s on s.AutoID = (select min(t.AutoID) from kcInfo t where t.ckId = m.ckId "
        "and t.cpId = l.cpId and (p.xl <> 1 or l.xccd is null or t.xccd = l.xccd)) "
        "where 1 = 1%6 order by m.AutoID, l.AutoID"_s
            .arg(num(u"l.xssl"_s), num(u"p.mz"_s), num(u"l.xccd"_s), num(u"l.sjzl"_s), num(u"l.xssl"_s), where.sql());
    return {sql, where.params()};
}

DataTable profit(const Db &db, const ProfitFilter &filter)
{
    DataTable table({u"序号"_s, u"订单编号"_s, u"销售日期"_s, u"名称"_s, u"客户名称"_s, u"结算状态"_s, u"理论重量"_s,
                     u"实际重量"_s, u"成本价"_s, u"销售价"_s, u"成本金额"_s, u"销售金额"_s, u"利润金额"_s, u"AutoID"_s});
    const QueryStatement s = profitStatement(db, filter);
    QSqlQuery q = db.queryPlannedForValues(s.sql, s.params);
    int xh = 0;
    while (q.next()) {
        // A line of another kind gives no row but keeps its number.
        ++xh;
        const int kind = q.value(5).toInt();
        if (kind != 1 && kind != 2)
            continue;
        const bool profile = kind == 1;
        const double quantity = profile ? q.value(7).toDouble() : q.value(8).toDouble();
        const double price = q.value(10).toDouble();
        const double cost = unitPrice(profile, q.value(11), q.value(12), q.value(13));
        const double costAmount = quantity * cost;
        const double salesAmount = quantity * price;
        table.appendRow({xh, q.value(0), dateOnly(q.value(1)), q.value(2), q.value(3), q.value(4),
                         profile ? q.value(6).toDouble() : 0.0, profile ? q.value(7).toDouble() : 0.0, cost, price,
                         costAmount, salesAmount, salesAmount - costAmount, q.value(14).toInt()});
    }
    return table;
}

QueryStatement purchaseStatement(const Db &db, const PurchaseSettlementFilter &filter)
{
    const Lookups lookups(db);
    QueryConditions where;
    if (!filter.warehouse.isEmpty())
        where.add(u"m.ckId = ?"_s, {lookups.GetWarehouseID(filter.warehouse)});
    if (!filter.supplier.isEmpty())
        where.add(u"m.gysId = ?"_s, {lookups.GetSupplierID(filter.supplier)});
    where.addDays(u"m.rksj"_s, filter.dates);
    where.add(u"m.jszt = ?"_s, {filter.settled ? SettlementState::Settled : SettlementState::Open});
    const auto settlements = ownSettlements(Side::Purchase);
    // Fixed expressions and the filter text with its placeholders; the values are bound.
    const QString sql = u"select m.rkbh, g.gysmc, %1, coalesce(sum(j.yjsje), 0), max(j.jsrq), m.rksj, c.ckmc, "
                        "m.isth, m.AutoID from rkd_m m %2"
                        "left join gysInfo g on g.AutoID = m.gysId left join ckInfo c on c.AutoID = m.ckId "
                        "where 1 = 1%3 group by m.AutoID, m.rkbh, g.gysmc, m.rksj, c.ckmc, m.isth "
                        "order by m.AutoID"_s
                            .arg(SettlementFigures::purchaseOrderAmountSql(u"m.AutoID"_s), settlements.sql,
                                 where.sql());
    return {sql, settlements.params + where.params()};
}

DataTable purchase(const Db &db, const PurchaseSettlementFilter &filter)
{
    DataTable table({u"序号"_s, u"订单编号"_s, u"供应商"_s, u"应付款"_s, u"实付款"_s, u"余额"_s, u"结算日期"_s,
                     u"销售日期"_s, u"仓库"_s, u"类型"_s, u"AutoID"_s});
    const QueryStatement s = purchaseStatement(db, filter);
    QSqlQuery q = db.queryPlannedForValues(s.sql, s.params);
    int xh = 0;
    while (q.next()) {
        const bool isReturn = q.value(7).toInt() == 1;
        const double amount = currency(q.value(2));
        const double paid = currency(q.value(3));
        // The balance is what is still open, whichever way the money goes.
        table.appendRow({++xh, q.value(0), q.value(1), isReturn ? -amount : amount, isReturn ? -paid : paid,
                         amount - paid, filter.settled ? dateOnly(q.value(4)) : QVariant(), dateOnly(q.value(5)),
                         q.value(6), isReturn ? u"退货单"_s : u"入库单"_s, q.value(8).toInt()});
    }
    return table;
}

QueryStatement salesStatement(const Db &db, const SalesSettlementFilter &filter)
{
    QueryConditions where;
    addSalesConditions(where, Lookups(db), filter);
    const auto settlements = ownSettlements(Side::Sales);
    const QString amount = SettlementFigures::salesOrderAmountSql(u"m.AutoID"_s, u"m.yf"_s);
    if (filter.perCustomer) {
        // The customer's sums are those of its rows per document, returns negated.
        const QString sql = u"select k.dwmc, sum(d.s * d.a), sum(d.s * d.p), sum(d.s * d.y) from "
                            "(select m.khId, (case when m.isth = 1 then -1 else 1 end) as s, %1 as a, "
                            "coalesce(sum(j.yjsje), 0) as p, coalesce(sum(j.yhje), 0) as y from xsd_m m %2"
                            "where 1 = 1%3 group by m.AutoID, m.khId, m.isth, m.yf) d "
                            "left join KeHuInfo k on k.AutoID = d.khId "
                            "group by d.khId, k.dwmc order by d.khId"_s
                                .arg(amount, settlements.sql, where.sql());
        return {sql, settlements.params + where.params()};
    }
    // Fixed expressions and the filter text with its placeholders; the values are bound.
    const QString sql = u"select m.xsbh, k.dwmc, %1, coalesce(sum(j.yjsje), 0), coalesce(sum(j.yhje), 0), "
                        "max(j.jsrq), m.xsrq, c.ckmc, m.isth, m.AutoID from xsd_m m %2"
                        "left join KeHuInfo k on k.AutoID = m.khId left join ckInfo c on c.AutoID = m.ckId "
                        "where 1 = 1%3 group by m.AutoID, m.xsbh, k.dwmc, m.yf, m.xsrq, c.ckmc, m.isth "
                        "order by m.AutoID"_s
                            .arg(amount, settlements.sql, where.sql());
    return {sql, settlements.params + where.params()};
}

DataTable sales(const Db &db, const SalesSettlementFilter &filter)
{
    DataTable table({u"序号"_s, u"订单编号"_s, u"客户"_s, u"应付款"_s, u"实付款"_s, u"优惠金额"_s, u"余额"_s,
                     u"结算日期"_s, u"销售日期"_s, u"仓库"_s, u"类型"_s, u"AutoID"_s});
    const QueryStatement s = salesStatement(db, filter);
    QSqlQuery q = db.queryPlannedForValues(s.sql, s.params);
    int xh = 0;
    while (q.next()) {
        if (filter.perCustomer) {
            const double amount = currency(q.value(1));
            const double paid = currency(q.value(2));
            const double discount = currency(q.value(3));
            table.appendRow({++xh, {}, q.value(0), amount, paid, discount, amount - discount - paid, {}, {}, {}, {},
                             {}});
            continue;
        }
        const bool isReturn = q.value(8).toInt() == 1;
        const double amount = currency(q.value(2));
        const double paid = currency(q.value(3));
        const double discount = currency(q.value(4));
        table.appendRow({++xh, q.value(0), q.value(1), isReturn ? -amount : amount, isReturn ? -paid : paid,
                         isReturn ? -discount : discount, amount - discount - paid,
                         filter.settled ? dateOnly(q.value(5)) : QVariant(), dateOnly(q.value(6)), q.value(7),
                         isReturn ? u"退货单"_s : u"销售单"_s, q.value(9).toInt()});
    }
    return table;
}

QueryStatement paymentStatement(const DateFilter &dates)
{
    const QString purchaseOrder = SettlementFigures::settlementType(Side::Purchase, false);
    const QString purchaseReturn = SettlementFigures::settlementType(Side::Purchase, true);
    const QString salesOrder = SettlementFigures::settlementType(Side::Sales, false);
    const QString salesReturn = SettlementFigures::settlementType(Side::Sales, true);
    QueryConditions where;
    where.addDays(u"j.jsrq"_s, dates);
    // A settlement of a type that is none of the four joins no document: its party
    // and warehouse stay empty.
    const QString sql = u"select j.ddxh, coalesce(g.gysmc, k.dwmc), j.yjsje, c.ckmc, j.jsrq, j.lx from jsInfo j "
                        "left join rkd_m r on r.AutoID = j.ddid and j.lx in (?, ?) "
                        "left join gysInfo g on g.AutoID = r.gysId "
                        "left join xsd_m x on x.AutoID = j.ddid and j.lx in (?, ?) "
                        "left join KeHuInfo k on k.AutoID = x.khId "
                        "left join ckInfo c on c.AutoID = coalesce(r.ckId, x.ckId) "
                        "where 1 = 1%1 order by j.AutoID"_s.arg(where.sql());
    return {sql, QVariantList{purchaseOrder, purchaseReturn, salesOrder, salesReturn} + where.params()};
}

DataTable payments(const Db &db, const DateFilter &dates)
{
    const QString purchaseOrder = SettlementFigures::settlementType(Side::Purchase, false);
    const QString salesReturn = SettlementFigures::settlementType(Side::Sales, true);
    DataTable table({u"序号"_s, u"订单编号"_s, u"客户/供应商"_s, u"金额"_s, u"仓库"_s, u"结算日期"_s, u"类型"_s});
    const QueryStatement s = paymentStatement(dates);
    QSqlQuery q = db.queryPlannedForValues(s.sql, s.params);
    int xh = 0;
    while (q.next()) {
        const QString type = q.value(5).toString();
        // Paying a supplier and refunding a customer take money out.
        const double amount = q.value(2).toDouble();
        const bool out = type == purchaseOrder || type == salesReturn;
        table.appendRow({++xh, q.value(0), q.value(1).toString(), out ? -amount : amount, q.value(3).toString(),
                         slashed(dayOf(q.value(4))), type});
    }
    return table;
}

} // namespace SettlementStats
