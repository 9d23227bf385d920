/*
 * Supplies the settlement type texts and the SQL amount expressions that statistics statements
 * embed per document.
 */
#include "SettlementFigures.h"

#include "DocumentFigures.h"

using namespace Qt::StringLiterals;

namespace SettlementFigures {

QString settlementType(Side side, bool isReturn)
{
    if (side == Side::Purchase)
        return isReturn ? u"采购退货"_s : u"采购订单"_s;
    return isReturn ? u"销售退货"_s : u"销售订单"_s;
}

QString purchaseOrderAmountSql(const QString &documentIdExpr)
{
    // Code-built expressions only: the caller's column reference, never a value.
    return u"(select coalesce(sum(%1), 0) from rkd_c sf_l where sf_l.rkdId = %2)"_s.arg(
        DocumentFigures::lineAmountByLineKindSql(u"sf_l"_s, u"rksl"_s), documentIdExpr);
}

QString salesOrderAmountSql(const QString &documentIdExpr, const QString &freightExpr)
{
    // A document without lines is worth its freight.
    return u"(coalesce((select sum(case when sf_l.lx = 1 "
           "then coalesce(sf_l.dj * cast(sf_l.sjzl as numeric) * (1 + sf_l.bzshl), 0) "
           "else coalesce(sf_l.dj * cast(sf_l.xssl as numeric), 0) end) "
           "from xsd_c sf_l where sf_l.xsdId = %1), 0) + coalesce(%2, 0))"_s
        .arg(documentIdExpr, freightExpr);
}

} // namespace SettlementFigures
