/*
 * Moves a customer's member points into jfdh exchange rows and back. An exchange locks the
 * customer row, checks the points under that lock, inserts the exchange and lowers KeHuInfo.jf in
 * one transaction. A removal locks the exchange row by a no-op update and reads it. It returns the
 * points to the customer when asked, then deletes the row, all in one transaction. A row that
 * disappears throws VanishedRow.
 */
#include "PointsExchange.h"

#include "Db.h"
#include "Money.h"
#include "RowLocks.h"
#include "TextLimits.h"
#include "Transaction.h"
#include "VanishedRow.h"

using namespace Qt::StringLiterals;

PointsExchange::PointsExchange(Db &db)
    : m_db(db)
{
}

double PointsExchange::money(double points, double moneyPerPoint)
{
    // Example: 100 points at 0.05 per point are worth 5.
    return points * moneyPerPoint;
}

DataTable PointsExchange::history(int customerId) const
{
    QSqlQuery q = m_db.query(u"select AutoID, khid, khmc, dhrq, dhjf, dqdhje, bz from jfdh where khid = ? "
                             "order by AutoID"_s,
                             {customerId});
    DataTable table = DataTable::fromQuery(q);
    // Column 3 is dhrq, the exchange date.
    for (int r = 0; r < table.rowCount(); ++r)
        table.setValue(r, 3, dbDateTime(table.value(r, 3)));
    return table;
}

QString PointsExchange::customerName(int customerId) const
{
    const QVariant name = m_db.scalar(u"select dwmc from KeHuInfo where AutoID = ?"_s, {customerId});
    // A missing customer row gives an invalid QVariant, which is what tells "no customer" apart
    // from an empty name.
    if (!name.isValid())
        throw VanishedRow(u"客户"_s);
    return name.toString();
}

double PointsExchange::availablePoints(int customerId) const
{
    // A null jf reads as 0, and so does a missing customer, because an invalid value converts to
    // 0.
    return m_db.scalar(u"select coalesce(jf, 0) from KeHuInfo where AutoID = ?"_s, {customerId}).toDouble();
}

QString PointsExchange::overdrawn(double available)
{
    // The 'g' format with 15 digits shows the rounded figure without trailing zeros.
    return u"兑换积分不能超过可用积分[%1]!"_s.arg(QString::number(Money::round(available), 'g', 15));
}

PointsExchange::Result PointsExchange::exchange(int customerId, const QString &customerName, const QDateTime &date,
                                                double points, double moneyPaid, const QString &remark)
{
    // Text lengths are checked before the transaction opens, so an overlong name or remark writes
    // nothing.
    TextLimits::requireFits(u"jfdh", {{u"khmc", customerName}, {u"bz", remark}});
    Transaction tx(m_db);
    // The customer's row is locked before its points are read: an execution or another
    // exchange saving meanwhile has committed by then, or waits until this one has.
    if (!RowLocks::lockOne(m_db, u"KeHuInfo"_s, customerId, RowLocks::Mode::Update))
        throw VanishedRow(u"客户"_s, customerName);
    const double available = availablePoints(customerId);
    // Both sides are compared after Money::round, so a difference that the rounding removes does
    // not refuse the exchange. A refusal returns id 0 before the insert.
    if (Money::round(points) > Money::round(available))
        return {0, overdrawn(available)};
    const int id = m_db.insert(u"insert into jfdh (khid, khmc, dhrq, dhjf, dqdhje, bz) values (?, ?, ?, ?, ?, ?)"_s,
                               {customerId, customerName, date, points, Money::round(moneyPaid), remark});
    VanishedRow::unlessChanged(
        m_db.exec(u"update KeHuInfo set jf = coalesce(jf, 0) - ? where AutoID = ?"_s, {points, customerId}), u"客户"_s,
        customerName);
    tx.commit();
    return {id, {}};
}

double PointsExchange::remove(int exchangeId, bool refund)
{
    Transaction tx(m_db);
    // An update that changes nothing locks the record before it is read, so a second
    // workstation removing it waits and then finds it gone.
    VanishedRow::unlessChanged(m_db.exec(u"update jfdh set dhjf = dhjf where AutoID = ?"_s, {exchangeId}),
                               u"积分兑换记录"_s);
    QSqlQuery q = m_db.query(u"select khid, dhjf, khmc from jfdh where AutoID = ?"_s, {exchangeId});
    // The update above has already proved that the row exists, so next() finds it.
    q.next();
    const int customerId = q.value(0).toInt();
    const double points = q.value(1).toDouble();
    if (refund)
        VanishedRow::unlessChanged(
            m_db.exec(u"update KeHuInfo set jf = coalesce(jf, 0) + ? where AutoID = ?"_s, {points, customerId}),
            u"客户"_s, q.value(2).toString());
    // The delete comes after the refund, so the points are read from the row before it goes.
    VanishedRow::unlessChanged(m_db.exec(u"delete from jfdh where AutoID = ?"_s, {exchangeId}), u"积分兑换记录"_s);
    tx.commit();
    return refund ? points : 0;
}
