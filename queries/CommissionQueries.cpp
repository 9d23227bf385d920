/*
 * Reads the commission rule and works out the commission of each sales line for the salesman
 * query, and lists the points exchanges. Each statement function puts a fixed select together with
 * QueryConditions, whose SQL text follows "where 1 = 1" and whose values are bound; the matching
 * table function runs it and turns each row into typed DataTable cells, keeping NULL as an empty
 * value.
 */
#include "CommissionQueries.h"

#include "DataTable.h"
#include "Db.h"
#include "StoredTimes.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

QString CommissionRule::methodText() const
{
    return byWeight() ? u"按重量提成"_s : u"按金额提成"_s;
}

CommissionRule CommissionRule::read(const Db &db)
{
    CommissionRule rule;
    // Ordering by AutoID makes the first row the one with the lowest id; any further rows are
    // ignored.
    QSqlQuery q = db.query(u"select tcfs, xs1, tc1, xs2, tc2 from tcbl order by AutoID"_s);
    if (q.next()) {
        // Trimmed, so a stored "1" with padding still selects the weight rule.
        rule.tcfs = q.value(0).toString().trimmed();
        rule.xs1 = q.value(1).toDouble();
        rule.tc1 = q.value(2).toDouble();
        rule.xs2 = q.value(3).toDouble();
        rule.tc2 = q.value(4).toDouble();
    }
    return rule;
}

double lineCommission(const CommissionRule &rule, const QVariant &weight, const QVariant &amount)
{
    if (rule.byWeight()) {
        const double w = weight.toDouble();
        // Only the weight above the threshold earns. With xs1 = 10 and tc1 = 5, a weight of 12
        // gives (12 - 10) * 5 = 10; a weight of 10 gives 0.
        return !weight.isNull() && w > rule.xs1 ? (w - rule.xs1) * rule.tc1 : 0.0;
    }
    const double a = amount.toDouble();
    // tc2 is a percentage. With xs2 = 1000 and tc2 = 2, an amount of 1500 gives 500 * 0.02 = 10.
    return !amount.isNull() && a > rule.xs2 ? (a - rule.xs2) * (rule.tc2 / 100) : 0.0;
}

namespace CommissionQueries {

QueryStatement salesLinesStatement(const CommissionFilter &filter)
{
    QueryConditions where;
    // An empty salesman adds no condition, so every salesman's lines are listed.
    if (!filter.salesman.isEmpty())
        where.add(u"m.ywy = ?"_s, {filter.salesman});
    where.addDays(u"m.xsrq"_s, filter.dates);
    // fixed column names only; the values are bound
    return {u"select m.AutoID, m.ywy, l.sjzl, l.dj, m.xsrq, m.xsbh from xsd_m m "
            "join xsd_c l on l.xsdId = m.AutoID where 1 = 1%1 order by m.AutoID, l.AutoID"_s.arg(where.sql()),
            where.params()};
}

DataTable salesLines(const Db &db, const CommissionRule &rule, const CommissionFilter &filter)
{
    DataTable table({u"AutoID"_s, u"业务员"_s, u"销售吨数"_s, u"销售金额"_s, u"提成方式"_s, u"提成金额"_s,
                     u"日期"_s, u"单号"_s});
    const QueryStatement s = salesLinesStatement(filter);
    QSqlQuery q = db.queryPlannedForValues(s.sql, s.params);
    const QString method = rule.methodText();
    StoredTimes times;
    while (q.next()) {
        // The weight becomes a number, but a NULL weight stays empty so lineCommission gives 0 for
        // it.
        const QVariant weight = q.value(2).isNull() ? QVariant() : QVariant(q.value(2).toDouble());
        // As in SQL, a missing price or weight leaves the amount empty.
        const QVariant amount = weight.isNull() || q.value(3).isNull()
                                    ? QVariant()
                                    : QVariant(q.value(3).toDouble() * weight.toDouble());
        // An invalid stored time is written as an empty cell rather than an invalid date.
        const QDateTime &when = times(q.value(4));
        // The values are added in the order of the table's columns; the amount is the price times
        // the weight.
        table.addRow() << q.value(0).toInt() << q.value(1) << weight << amount << method
                       << lineCommission(rule, weight, amount) << (when.isValid() ? QVariant(when) : QVariant())
                       << q.value(5);
    }
    return table;
}

QueryStatement pointsExchangeStatement(const PointsExchangeFilter &filter)
{
    QueryConditions where;
    if (!filter.customer.isEmpty())
        where.add(u"khmc = ?"_s, {filter.customer});
    where.addDays(u"dhrq"_s, filter.dates);
    // fixed column names only; the values are bound
    return {u"select AutoID, khid, khmc, dhrq, dhjf, dqdhje, bz from jfdh where 1 = 1%1 order by AutoID"_s.arg(
                where.sql()),
            where.params()};
}

DataTable pointsExchanges(const Db &db, const PointsExchangeFilter &filter)
{
    DataTable table({u"AutoID"_s, u"khid"_s, u"khmc"_s, u"dhrq"_s, u"dhjf"_s, u"dqdhje"_s, u"bz"_s});
    const QueryStatement s = pointsExchangeStatement(filter);
    QSqlQuery q = db.queryPlannedForValues(s.sql, s.params);
    while (q.next()) {
        // An invalid exchange date is written as an empty cell.
        const QDateTime when = dbDateTime(q.value(3));
        table.addRow() << q.value(0).toInt() << q.value(1) << q.value(2)
                       << (when.isValid() ? QVariant(when) : QVariant())
                       << (q.value(4).isNull() ? QVariant() : QVariant(q.value(4).toDouble()))
                       << (q.value(5).isNull() ? QVariant() : QVariant(q.value(5).toDouble())) << q.value(6);
    }
    return table;
}

} // namespace CommissionQueries
