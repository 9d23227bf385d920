#include "RuleStore.h"

#include "Db.h"
#include "Money.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace {

QVariant number(const QVariant &value)
{
    return value.isNull() ? QVariant() : QVariant(value.toDouble());
}

QVariant money(const QVariant &value)
{
    return value.isNull() ? QVariant() : QVariant(Money::round(value.toDouble()));
}

} // namespace

RuleStore::RuleStore(Db &db)
    : m_db(db)
{
}

PointsRuleRow RuleStore::points() const
{
    QSqlQuery q = m_db.query(u"select Heavy, fentormb from JfSetInfo order by AutoID"_s);
    if (!q.next())
        return {};
    return {number(q.value(0)), number(q.value(1))};
}

void RuleStore::savePoints(double heavy, double fentormb) const
{
    Transaction tx(m_db);
    const QVariantList values{heavy, Money::round(fentormb)};
    if (m_db.exec(u"update JfSetInfo set Heavy = ?, fentormb = ? "
                  "where AutoID = (select min(AutoID) from JfSetInfo)"_s, values) == 0)
        m_db.insert(u"insert into JfSetInfo (Heavy, fentormb) values (?, ?)"_s, values);
    tx.commit();
}

CommissionRuleRow RuleStore::commission() const
{
    QSqlQuery q = m_db.query(u"select tcfs, xs1, tc1, xs2, tc2 from tcbl order by AutoID"_s);
    if (!q.next())
        return {};
    return {q.value(0).isNull() ? QVariant() : QVariant(q.value(0).toInt()), number(q.value(1)),
            number(q.value(2)), number(q.value(3)), number(q.value(4))};
}

void RuleStore::saveCommission(const CommissionRuleRow &row) const
{
    Transaction tx(m_db);
    const QVariantList values{numberParam(row.tcfs, u"tcfs"_s, true), numberParam(row.xs1, u"xs1"_s),
                              money(numberParam(row.tc1, u"tc1"_s)), money(numberParam(row.xs2, u"xs2"_s)),
                              numberParam(row.tc2, u"tc2"_s)};
    if (m_db.exec(u"update tcbl set tcfs = ?, xs1 = ?, tc1 = ?, xs2 = ?, tc2 = ? "
                  "where AutoID = (select min(AutoID) from tcbl)"_s, values) == 0)
        m_db.insert(u"insert into tcbl (tcfs, xs1, tc1, xs2, tc2) values (?, ?, ?, ?, ?)"_s, values);
    tx.commit();
}
