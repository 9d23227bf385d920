#pragma once

#include "QueryStatement.h"

#include <QString>
#include <QVariant>

class DataTable;
class Db;

// The salesman commission rule of tcbl: by weight ("1") or else by amount, each with
// a threshold and a rate.
struct CommissionRule
{
    QString tcfs;
    double xs1 = 0;   // weight threshold
    double tc1 = 0;   // commission per unit of weight above it
    double xs2 = 0;   // amount threshold
    double tc2 = 0;   // percentage of the amount above it

    bool byWeight() const { return tcfs == QLatin1String("1"); }
    // "按重量提成" or "按金额提成".
    QString methodText() const;
    // The first row of tcbl; an empty table gives the amount rule with zeros.
    static CommissionRule read(const Db &db);
};

// The commission of one sales line. The threshold applies to the line alone, never
// to a salesman's total; a line without weight (hardware) or amount earns nothing.
double lineCommission(const CommissionRule &rule, const QVariant &weight, const QVariant &amount);

struct CommissionFilter
{
    QString salesman;   // ywy, equal; empty for all
    DateFilter dates;
};

struct PointsExchangeFilter
{
    QString customer;   // khmc, equal; empty for all
    DateFilter dates;
};

namespace CommissionQueries {

// One row per sales line: AutoID, ywy, sjzl, dj, xsrq, xsbh.
QueryStatement salesLinesStatement(const CommissionFilter &filter);
// Fields AutoID, 业务员, 销售吨数, 销售金额, 提成方式, 提成金额, 日期, 单号. Every line
// of every sales document counts, executed or not, returns with their stored values.
DataTable salesLines(const Db &db, const CommissionRule &rule, const CommissionFilter &filter);

QueryStatement pointsExchangeStatement(const PointsExchangeFilter &filter);
// Fields AutoID, khid, khmc, dhrq, dhjf, dqdhje, bz.
DataTable pointsExchanges(const Db &db, const PointsExchangeFilter &filter);

} // namespace CommissionQueries
