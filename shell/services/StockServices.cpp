/*
 * Answers stock questions with one SQL read each through the Db: a row's quantity by warehouse
 * name, its unit value at cost by warehouse id, and the mean price of executed purchases. Both
 * stock lookups use lengthCondition for an optional bar-length filter and take the matching row
 * with the lowest AutoID.
 */
#include "StockServices.h"

#include "Db.h"
#include "DocumentStates.h"
#include "Money.h"
#include "StockPosting.h"

using namespace Qt::StringLiterals;

namespace {

// The optional bar-length condition; the fragment is fixed, only the length is bound.
QString lengthCondition(std::optional<double> barLength, QVariantList &params)
{
    if (!barLength)
        return {};
    // The length is bound after the product and warehouse parameters, so the fragment must be
    // appended after their placeholders, as both callers do.
    params << *barLength;
    return u" and kcInfo.xccd = ?"_s;
}

} // namespace

StockServices::StockServices(const Db &db)
    : m_db(db)
{
}

double StockServices::GetStockQuantity(const QString &warehouseName, int productId,
                                       std::optional<double> barLength) const
{
    // No matching row becomes -1, so a caller cannot tell this from a row that holds -1 itself.
    return stockQuantity(warehouseName, productId, barLength).value_or(-1.0);
}

std::optional<double> StockServices::stockQuantity(const QString &warehouseName, int productId,
                                                   std::optional<double> barLength) const
{
    // An unknown warehouse name asks for warehouse -1, which has no stock.
    QVariantList params{productId, warehouseName.isNull() ? u""_s : warehouseName};
    const QString sql = u"select sl from kcInfo where cpId = ? and ckId = "
                        "coalesce((select min(AutoID) from ckInfo where ckmc = ?), -1)"_s
                        + lengthCondition(barLength, params) + u" order by AutoID limit 1"_s;
    QSqlQuery q = m_db.query(sql, params);
    if (!q.next())
        return std::nullopt;
    return q.value(0).toDouble();
}

double StockServices::GetStockUnitPrice(int warehouseId, int productId, std::optional<double> barLength) const
{
    QVariantList params{warehouseId, productId};
    const QString sql = u"select kcInfo.sl, kcInfo.je, kcInfo.zzl, cpInfo.xl from kcInfo "
                        "left join cpInfo on cpInfo.AutoID = kcInfo.cpId "
                        "where kcInfo.ckId = ? and kcInfo.cpId = ?"_s
                        + lengthCondition(barLength, params) + u" order by kcInfo.AutoID limit 1"_s;
    QSqlQuery q = m_db.query(sql, params);
    if (!q.next())
        return 0;
    // A product that no longer exists is priced per piece, like hardware.
    return unitPriceOf(q.value(3).toString() == u"1"_s, q.value(1).toDouble(), q.value(2).toDouble(),
                       q.value(0).toDouble());
}

double StockServices::unitPriceOf(bool profile, double value, double weight, double quantity)
{
    // A profile divides by its rounded weight, anything else by its pieces. For example, je 10 and
    // zzl 4 give 2.5 per kilogram, while a weight at or below zero gives 0.
    return Money::roundHalfEven(StockValue::unitTaken(value, profile ? Money::round(weight) : quantity));
}

double StockServices::GetAveragePurchasePrice(int productId) const
{
    QSqlQuery q = m_db.query(u"select sum(rkd_c.rksl * rkd_c.dj), sum(rkd_c.rksl) from rkd_c "
                             "join rkd_m on rkd_m.AutoID = rkd_c.rkdId "
                             "where rkd_m.zxzt = ? and rkd_c.cpId = ?"_s,
                             {ExecutionState::Executed, productId});
    if (!q.next())
        return 0;
    const double quantity = q.value(1).toDouble();
    // Weighted by quantity, so 10 at 5 and 30 at 7 give 260 / 40 = 6.5. A total quantity of zero,
    // as when returns cancel purchases, gives 0 instead of a division.
    return quantity == 0 ? 0 : q.value(0).toDouble() / quantity;
}
