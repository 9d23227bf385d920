#include "Settlement.h"

#include "Db.h"
#include "Dialect.h"
#include "DocumentKindInfo.h"
#include "DocumentStates.h"
#include "DocumentTotals.h"
#include "Money.h"
#include "TextLimits.h"
#include "Transaction.h"
#include "VanishedRow.h"

using namespace Qt::StringLiterals;

namespace SettlementType {

QStringList all()
{
    return {PurchaseOrder, SalesOrder, PurchaseReturn, SalesReturn};
}

bool isPurchase(const QString &type)
{
    return type == PurchaseOrder || type == PurchaseReturn;
}

bool isKnown(const QString &type)
{
    return all().contains(type);
}

} // namespace SettlementType

double RoundMoney(double amount)
{
    return Money::roundHalfEven(amount, 2);
}

namespace {

bool isReturn(const QString &type)
{
    return type == SettlementType::PurchaseReturn || type == SettlementType::SalesReturn;
}

void requireKnown(const QString &type)
{
    if (!SettlementType::isKnown(type))
        throw DbError(u"未知的单据类型: %1"_s.arg(type));
}

// Table and column names come from the document kind's fixed table (an unknown type
// is refused), never from input; every value in the statements is bound.
const DocumentKindInfo &tablesOf(const QString &type)
{
    requireKnown(type);
    return DocumentKindInfo::of(SettlementType::isPurchase(type) ? DocumentKind::Purchase : DocumentKind::Sales);
}

QList<SettlementOrder> readOrders(QSqlQuery &q)
{
    QList<SettlementOrder> orders;
    while (q.next())
        orders.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return orders;
}

} // namespace

Settlement::Settlement(Db &db)
    : m_db(db)
{
}

QList<SettlementOrder> Settlement::findOrders(const QString &type, const QDate &from, const QDate &to,
                                              int partyId) const
{
    const DocumentKindInfo &t = tablesOf(type);
    const DayRange days = DayRange::of(from, to);
    // Table and column names only, from the kind table; every value is bound.
    QString sql = u"select m.AutoID, m.%1, p.%2, m.jszt from %3 m left join %4 p on p.AutoID = m.%5 "
                  "where m.zxzt = ? and m.jszt = ? and case when coalesce(m.isth, 0) = 1 then 1 else 0 end = ? "
                  "and m.%6 >= ? and m.%6 < ?"_s
                      .arg(t.numberColumn, t.partyNameColumn, t.headerTable, t.partyTable, t.partyColumn, t.dateColumn);
    QVariantList params{ExecutionState::Executed, SettlementState::Open, isReturn(type) ? 1 : 0, days.begin, days.end};
    if (partyId != 0) {
        // The column name comes from the kind table; the id is bound.
        sql += u" and m.%1 = ?"_s.arg(t.partyColumn);
        params << partyId;
    }
    sql += u" order by m.AutoID"_s;
    QSqlQuery q = m_db.query(sql, params);
    return readOrders(q);
}

QList<SettlementOrder> Settlement::findDueSalesOrders(const QList<int> &customerIds) const
{
    if (customerIds.isEmpty())
        return {};
    QStringList marks;
    QVariantList params{ExecutionState::Executed, SettlementState::Open};
    for (int id : customerIds) {
        marks << u"?"_s;
        params << id;
    }
    // The list holds only "?" marks, one per customer id; the ids are bound.
    QSqlQuery q = m_db.query(u"select m.AutoID, m.xsbh, p.dwmc, m.jszt from xsd_m m "
                             "left join KeHuInfo p on p.AutoID = m.khId "
                             "where m.zxzt = ? and m.jszt = ? and coalesce(m.isth, 0) <> 1 and m.khId in (%1) "
                             "order by m.khId, m.AutoID"_s.arg(marks.join(u", "_s)),
                             params);
    return readOrders(q);
}

DataTable Settlement::header(const QString &type, int orderId) const
{
    const DocumentKindInfo &t = tablesOf(type);
    // Table and column names only, from the kind table; the id is bound.
    QSqlQuery q = m_db.query(u"select m.*, p.%1 as partyName, c.ckmc from %2 m left join %3 p on p.AutoID = m.%4 "
                             "left join ckInfo c on c.AutoID = m.ckId where m.AutoID = ?"_s
                                 .arg(t.partyNameColumn, t.headerTable, t.partyTable, t.partyColumn),
                             {orderId});
    return DataTable::fromQuery(q);
}

DataTable Settlement::lines(const QString &type, int orderId) const
{
    const DocumentKindInfo &t = tablesOf(type);
    const bool purchase = SettlementType::isPurchase(type);
    // Table and column names only, from the kind table.
    QSqlQuery q = m_db.query(u"select l.*, c.pm, c.gg, c.mz, cj.cjmc, x.xlmc from %1 l "
                             "left join cpInfo c on c.AutoID = l.cpId left join xlInfo x on x.AutoID = c.xlID "
                             "left join cjInfo cj on cj.AutoID = x.cjInfoId where l.%2 = ? order by l.AutoID"_s
                                 .arg(t.lineTable, t.lineKey),
                             {orderId});
    const QStringList fields = purchase
        ? QStringList{u"xh"_s, u"cj"_s, u"xl"_s, u"mc"_s, u"xccd"_s, u"sl"_s, u"sjzl"_s, u"dj"_s, u"je"_s, u"bz"_s}
        : QStringList{u"xh"_s, u"cj"_s, u"xl"_s, u"mc"_s, u"xccd"_s, u"xscd"_s, u"SL"_s,
                      u"llzl"_s, u"sjzl"_s, u"bzshl"_s, u"dj"_s, u"hjje"_s, u"bz"_s};
    DataTable table(fields);
    int xh = 0;
    while (q.next()) {
        // Priced by the line's own kind, as execution prices it, so the grid adds up to the total.
        const bool profile = q.value(u"lx"_s).toInt() == 1;
        const QString name = q.value(u"pm"_s).toString() + u' ' + q.value(u"gg"_s).toString();
        const double dj = q.value(u"dj"_s).toDouble();
        const double sjzl = q.value(u"sjzl"_s).toDouble();
        const QVariant maker = q.value(u"cjmc"_s);
        const QVariant series = q.value(u"xlmc"_s);
        if (purchase) {
            const double sl = q.value(u"rksl"_s).toDouble();
            const double amount = DocumentTotals::purchaseLineAmount({q.value(u"lx"_s).toInt(), dj, sl, sjzl, 0});
            table.appendRow({++xh, maker, series, name, profile ? q.value(u"xccd"_s).toDouble() : 0.0, sl,
                             profile ? QVariant(sjzl) : QVariant(), dj, amount, q.value(u"bz"_s)});
        } else {
            const double sl = q.value(u"xssl"_s).toDouble();
            const double xscd = q.value(u"xscd"_s).toDouble();
            const double rate = q.value(u"bzshl"_s).toDouble();
            const double amount = DocumentTotals::salesLineAmount({q.value(u"lx"_s).toInt(), dj, sl, sjzl, rate});
            if (profile)
                table.appendRow({++xh, maker, series, name, q.value(u"xccd"_s).toDouble(), xscd, sl,
                                 q.value(u"mz"_s).toDouble() * xscd * sl / 1000, sjzl, rate, dj, amount,
                                 q.value(u"bz"_s)});
            else
                table.appendRow({++xh, maker, series, name, 0.0, 0.0, sl, 0.0, 0.0, rate, dj, amount,
                                 q.value(u"bz"_s)});
        }
    }
    return table;
}

DataTable Settlement::settlements(const QString &type, int orderId) const
{
    const DocumentKindInfo &t = tablesOf(type);
    // Identifiers from the kind table; the values are bound.
    QSqlQuery q = m_db.query(u"select j.AutoID, m.%1 as ddbh, p.%2 as partyName, j.jsfs, j.yjsje, j.yhje, j.wjsje, "
                             "j.jsrq, j.bz from jsInfo j join %3 m on m.AutoID = j.ddid "
                             "left join %4 p on p.AutoID = m.%5 where j.lx = ? and j.ddid = ? order by j.AutoID"_s
                                 .arg(t.numberColumn, t.partyNameColumn, t.headerTable, t.partyTable, t.partyColumn),
                             {type, orderId});
    return DataTable::fromQuery(q);
}

double Settlement::documentTotal(const QString &type, int orderId) const
{
    const DocumentKindInfo &t = tablesOf(type);
    const bool purchase = SettlementType::isPurchase(type);
    // Table and column names only, chosen here or from the kind table; the id is bound.
    QSqlQuery q = m_db.query(u"select lx, dj, %1, sjzl, %2 from %3 where %4 = ? order by AutoID"_s
                                 .arg(purchase ? u"rksl"_s : u"xssl"_s, purchase ? u"0"_s : u"bzshl"_s, t.lineTable,
                                      t.lineKey),
                             {orderId});
    QList<LineValues> lines;
    while (q.next())
        lines.append({q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                      q.value(4).toDouble()});
    if (purchase)
        return DocumentTotals::purchaseTotal(lines);
    QSqlQuery header = m_db.query(u"select bzshl, yf from xsd_m where AutoID = ?"_s, {orderId});
    if (!header.next())
        return 0;
    return DocumentTotals::salesTotal(lines, header.value(0).toDouble(), header.value(1).toDouble());
}

double Settlement::exactOpenAmount(const QString &type, int orderId) const
{
    const double paid =
        m_db.scalar(u"select coalesce(sum(yjsje), 0) from jsInfo where lx = ? and ddid = ?"_s, {type, orderId})
            .toDouble();
    // The total as execution moved the account by it.
    return Money::round(Money::round(documentTotal(type, orderId)) - paid);
}

double Settlement::openAmount(const QString &type, int orderId) const
{
    return RoundMoney(exactOpenAmount(type, orderId));
}

QString Settlement::amountRefusal(double amount, double discount)
{
    // A negative payment would move the balance the wrong way and leave more open.
    if (Money::round(amount) < 0)
        return u"结算金额不能为负数!"_s;
    if (Money::round(discount) < 0)
        return u"优惠金额不能为负数!"_s;
    return {};
}

SettlementResult Settlement::confirm(const SettlementPayment &payment)
{
    TextLimits::requireFits(u"jsInfo", u"bz", payment.remark);
    const DocumentKindInfo &t = tablesOf(payment.type);
    SettlementResult result;
    result.refusal = amountRefusal(payment.amount, payment.discount);
    if (!result.refusal.isEmpty())
        return result;
    Transaction tx(m_db);
    // An update that changes nothing locks the document, so a second workstation
    // waits here and then sees what the first one wrote.
    // Table name from the kind table; every value is bound.
    const int locked = m_db.exec(u"update %1 set jszt = jszt where AutoID = ? and zxzt = ? and jszt = ? "
                                 "and case when coalesce(isth, 0) = 1 then 1 else 0 end = ?"_s.arg(t.headerTable),
                                 {payment.orderId, ExecutionState::Executed, SettlementState::Open, isReturn(payment.type) ? 1 : 0});
    if (locked == 0) {
        // Table from the kind table; the id is bound.
        const QVariant state =
            m_db.scalar(u"select jszt from %1 where AutoID = ?"_s.arg(t.headerTable), {payment.orderId});
        if (!state.isValid())
            throw VanishedRow(t.noun);
        result.refusal = state.toString() == SettlementState::Settled ? u"此订单已经结算,无法在进行结算!"_s
                                                          : u"此订单未执行或已不存在,无法结算!"_s;
        return result;
    }
    const double exactOpen = exactOpenAmount(payment.type, payment.orderId);
    const double open = RoundMoney(exactOpen);
    if (!qFuzzyCompare(1 + open, 1 + RoundMoney(payment.shownOpen))) {
        result.refusal = u"此订单的未结算金额已变为[%1],请重新结算!"_s.arg(open, 0, 'f', 2);
        return result;
    }
    // Identifiers from the kind table; the ids are bound.
    const QVariant number = m_db.scalar(u"select %1 from %2 where AutoID = ?"_s.arg(t.numberColumn, t.headerTable),
                                        {payment.orderId});
    const int party = m_db.scalar(u"select %1 from %2 where AutoID = ?"_s.arg(t.partyColumn, t.headerTable),
                                  {payment.orderId})
                          .toInt();
    double amount = Money::round(payment.amount);
    const double discount = Money::round(payment.discount);
    result.remaining = Money::round(open - amount - discount);
    // The open amount is offered in whole cents, but execution moved the account by
    // four decimals: a payment that covers the offer books the fraction of a cent as
    // well, so that a settled document leaves none of it on the account.
    if (result.remaining <= 0)
        amount = Money::round(amount + exactOpen - open);
    result.jsInfoId = m_db.insert(u"insert into jsInfo (lx, ddid, ddxh, jsfs, yjsje, yhje, wjsje, jsrq, bz) "
                                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                                  {payment.type, payment.orderId, number, payment.method, amount, discount,
                                   result.remaining, payment.date, payment.remark});
    // Paying a supplier lowers what is owed to it; a customer's payment raises its balance.
    // Returns move the other way. Discounts move nothing.
    const bool raise = payment.type == SettlementType::PurchaseReturn || payment.type == SettlementType::SalesOrder;
    // The table comes from the kind table and the sign is chosen here; values are bound.
    const int moved = m_db.exec(u"update %1 set zhje = round(coalesce(zhje, 0) %2 ?, 4) where AutoID = ?"_s
                                    .arg(t.partyTable, raise ? u"+"_s : u"-"_s),
                                {amount, party});
    VanishedRow::unlessChanged(moved, SettlementType::isPurchase(payment.type) ? u"供应商"_s : u"客户"_s);
    if (result.remaining <= 0) {
        // Table from the kind table; the values are bound.
        m_db.exec(u"update %1 set jszt = ? where AutoID = ?"_s.arg(t.headerTable), {SettlementState::Settled, payment.orderId});
        result.settled = true;
    }
    tx.commit();
    return result;
}
