#include "TransferValue.h"

#include "StockPosting.h"

using namespace Qt::StringLiterals;

namespace TransferValue {

QString unitCostSql(const QString &productExpr, const QString &warehouseExpr)
{
    // With exactly one row, max() is that row's value. The cast lets PostgreSQL round
    // what it computed in double precision.
    return uR"((select case when count(*) = 1 then round(cast(%3 as numeric), 4) else 0 end
             from kcInfo tv_k where tv_k.cpId = %1 and tv_k.ckId = %2))"_s
        .arg(productExpr, warehouseExpr, StockValue::unitTakenSql(u"max(tv_k.je)"_s, u"max(tv_k.sl)"_s));
}

QString lineValueSql(const QString &quantityExpr, const QString &productExpr, const QString &warehouseExpr)
{
    return u"round(cast(coalesce(%1, 0) * %2 as numeric), 4)"_s.arg(quantityExpr,
                                                                   unitCostSql(productExpr, warehouseExpr));
}

QString documentValueSql(const QString &documentIdExpr, const QString &sourceWarehouseExpr)
{
    // Code-built expressions only: the caller's column references, never a value.
    return u"(select coalesce(sum(%1), 0) from dbd_c tv_c where tv_c.dbdId = %2)"_s
        .arg(lineValueSql(u"tv_c.sl"_s, u"tv_c.cpId"_s, sourceWarehouseExpr), documentIdExpr);
}

} // namespace TransferValue
