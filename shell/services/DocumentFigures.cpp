#include "DocumentFigures.h"

using namespace Qt::StringLiterals;

namespace DocumentFigures {

namespace {

// Quantities and weights are single-precision columns on PostgreSQL, where a product
// with the money column would be computed and summed in single precision; as numeric
// they keep the digits that were entered.
QString num(const QString &alias, const QString &column)
{
    return u"cast(%1.%2 as numeric)"_s.arg(alias, column);
}

} // namespace

QString returnSignSql(const QString &isthExpr)
{
    return u"(case when %1 = 1 then -1 else 1 end)"_s.arg(isthExpr);
}

double signedForReturn(double value, bool isReturn)
{
    return isReturn ? -value : value;
}

QString purchaseAmountTermSql(const QString &l, const QString &p)
{
    return u"(case when %1.xl = 1 then coalesce(%2.dj * %3, 0) else coalesce(%2.dj * %4, 0) end)"_s
        .arg(p, l, num(l, u"sjzl"_s), num(l, u"rksl"_s));
}

QString purchaseWeightTermSql(const QString &l, const QString &p)
{
    return u"(case when %1.xl = 1 then coalesce(%2, 0) else 0 end)"_s.arg(p, num(l, u"sjzl"_s));
}

QString salesAmountTermSql(const QString &l, const QString &p)
{
    return u"(case when %1.xl = 1 then coalesce(%2.dj * %3, 0) else coalesce(%2.dj * %4, 0) end)"_s
        .arg(p, l, num(l, u"sjzl"_s), num(l, u"xssl"_s));
}

QString salesTheoryWeightTermSql(const QString &l, const QString &p)
{
    return u"(case when %1.xl = 1 then coalesce(%2 * %3 * %4 / 1000.0, 0) else 0 end)"_s
        .arg(p, num(l, u"xssl"_s), num(l, u"xscd"_s), num(p, u"mz"_s));
}

QString salesActualWeightTermSql(const QString &l)
{
    return u"(case when %1.lx = 1 then coalesce(%2, 0) else 0 end)"_s.arg(l, num(l, u"sjzl"_s));
}

QString lineAmountByLineKindSql(const QString &l, const QString &quantityColumn)
{
    return u"(case when %1.lx = 1 then coalesce(%2 * %1.dj, 0) else coalesce(%3 * %1.dj, 0) end)"_s
        .arg(l, num(l, u"sjzl"_s), num(l, quantityColumn));
}

} // namespace DocumentFigures
