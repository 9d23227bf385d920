#pragma once

#include <QList>
#include <QString>

class Db;

// The value of transferred goods, one rule for the transfer editor, the list, the
// slip, the transfer summary and the transfer line query.
//
// An executed line is worth what its execution moved (dbd_c.dbje, kept when it was
// executed). A pending line is worth what executing it would move now: the document's
// lines on the stock row of their product and bar length in the source warehouse (the
// first by id, as execution finds it) move as one, and a line is worth what they take
// up to and with it less what they take before it (StockRow::takings). A row gives
// its share by pieces of its weight and value, all it holds when it is emptied, and
// pieces beyond what it holds at their bars' weight and its value per kilogram
// (hardware: per piece). Without a row, or from a row without pieces, a line moves
// nothing. A profile is told by its product's kind, as execution tells it.
//
// The statements below work this out in SQL and the editor with StockRow itself;
// both round as execution rounds.
namespace TransferValue {

// A scalar expression: the value of the dbd_c line with the given alias, whose
// transfer's source warehouse is the given SQL expression (for example "m.dcckId").
QString lineValueSql(const QString &lineAlias, const QString &sourceWarehouseExpr);

// A scalar expression: the value of the transfer whose dbd_m.AutoID and source
// warehouse are the given expressions (Σ line values; 0 without lines).
QString documentValueSql(const QString &documentIdExpr, const QString &sourceWarehouseExpr);

// A scalar expression: the value per piece of a line or group worth valueExpr, as the
// slip and the line query show it beside the value; 0 without pieces.
QString valuePerPieceSql(const QString &valueExpr, const QString &quantityExpr);

// A pending line as the editor holds it.
struct PendingLine
{
    int productId = 0;
    bool profile = true;
    double barLength = 0;   // 0 for hardware
    double quantity = 0;
};

// What executing the lines from the warehouse would move now, line by line in order.
QList<double> pendingValues(const Db &db, int sourceWarehouseId, const QList<PendingLine> &lines);

} // namespace TransferValue
