#pragma once

#include <QVariant>

#include <optional>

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
// first row, or makes it when the table has none. Given the rule as the dialog read
// it, a save writes only the values changed since, so that a value another
// workstation saved meanwhile stays.
class RuleStore
{
public:
    explicit RuleStore(Db &db);

    PointsRuleRow points() const;
    void savePoints(double heavy, double fentormb, const std::optional<PointsRuleRow> &loaded = std::nullopt) const;

    CommissionRuleRow commission() const;
    void saveCommission(const CommissionRuleRow &row,
                        const std::optional<CommissionRuleRow> &loaded = std::nullopt) const;

private:
    Db &m_db;
};
