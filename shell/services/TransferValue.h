#pragma once

#include <QString>

// The value of transferred goods at the source warehouse's stock cost, as SQL that the
// transfer list, the transfer summary and the transfer line query put into their one
// statement, so that the three never disagree. A product's unit cost in a warehouse is
// je / sl of its stock row there, rounded to four decimals; 0 when that sl is 0 or
// empty, 0 rather than negative (StockValue::unitTaken), and 0 when the warehouse
// holds no row or more than one row (several bar lengths) of the product. A line is worth its quantity × that cost, rounded to four
// decimals, and a document the sum of its lines, so a summary adds up to its lines.
namespace TransferValue {

// A scalar expression: the unit cost of the product in the warehouse, both given as
// SQL expressions of the enclosing statement (for example "c.cpId", "m.dcckId").
QString unitCostSql(const QString &productExpr, const QString &warehouseExpr);

// A scalar expression: the value of one line of quantityExpr pieces of the product.
QString lineValueSql(const QString &quantityExpr, const QString &productExpr, const QString &warehouseExpr);

// A scalar expression: the value of the transfer whose dbd_m.AutoID and source
// warehouse are the given expressions (Σ line values; 0 without lines).
QString documentValueSql(const QString &documentIdExpr, const QString &sourceWarehouseExpr);

} // namespace TransferValue
