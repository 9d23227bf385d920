#pragma once

#include <QString>
#include <QVariantList>

// What a purchase or sales document is worth and what has been settled of it, as SQL
// that a statistics statement puts into its select list, so that the statistics agree
// with DocumentAmounts row for row. A document is settled under its own type: a
// purchase under "采购订单", a purchase return under "采购退货", a sale under "销售订单",
// a sales return under "销售退货"; matching the type as well as the id keeps a purchase
// and a sale with the same id apart, and finds a return's own settlements.
namespace SettlementFigures {

enum class Side { Purchase, Sales };

// SQL with the values its placeholders take, in order.
struct SqlTerm
{
    QString sql;
    QVariantList params;
};

// The settlement type of a document of the side: the return type when isReturn.
QString settlementType(Side side, bool isReturn);

// A scalar expression equal to DocumentAmounts::GetPurchaseOrderAmount of the document.
QString purchaseOrderAmountSql(const QString &documentIdExpr);
// A scalar expression equal to DocumentAmounts::GetSalesOrderAmount of the document:
// the line amounts plus the freight.
QString salesOrderAmountSql(const QString &documentIdExpr, const QString &freightExpr);

} // namespace SettlementFigures
