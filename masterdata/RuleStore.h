#pragma once

#include <QVariant>

class Db;

// The member-points rule row: kilograms bought per point, money value of one point.
struct PointsRuleRow
{
    QVariant Heavy;
    QVariant fentormb;
};

// The salesman commission rule row; tcfs 1 by weight, 2 by amount. Null values are
// columns the row leaves empty.
struct CommissionRuleRow
{
    QVariant tcfs;
    QVariant xs1;
    QVariant tc1;
    QVariant xs2;
    QVariant tc2;
};

// Reads and writes the one-row settings tables JfSetInfo and tcbl. A save changes the
// first row, or makes it when the table has none.
class RuleStore
{
public:
    explicit RuleStore(Db &db);

    PointsRuleRow points() const;
    void savePoints(double heavy, double fentormb) const;

    CommissionRuleRow commission() const;
    void saveCommission(const CommissionRuleRow &row) const;

private:
    Db &m_db;
};
