#include "TransferValue.h"

using namespace Qt::StringLiterals;

namespace TransferValue {

QString unitCostSql(const QString &productExpr, const QString &warehouseExpr)
{
    // With exactly one row, max() is that row's value.
    return uR"((select case when count(*) = 1 and coalesce(max(tv_k.sl), 0) <> 0
                    then max(tv_k.je) / max(tv_k.sl) else 0 end
             from kcInfo tv_k where tv_k.cpId = %1 and tv_k.ckId = %2))"_s
        .arg(productExpr, warehouseExpr);
}

QString documentValueSql(const QString &documentIdExpr, const QString &sourceWarehouseExpr)
{
    return u"(select coalesce(sum(coalesce(tv_c.sl, 0) * %1), 0) from dbd_c tv_c where tv_c.dbdId = %2)"_s
        .arg(unitCostSql(u"tv_c.cpId"_s, sourceWarehouseExpr), documentIdExpr);
}

} // namespace TransferValue
