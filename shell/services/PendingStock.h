#pragma once

#include <QString>
#include <QVariantList>

class Db;

// What is still pending on a stock row: the quantity to come in on unexecuted purchase
// documents (in transit) and the quantity sold on unexecuted sales documents. Each is
// the sum over every unexecuted line of the row's key: product, warehouse and bar
// length for profiles, product and warehouse for hardware. A return document's lines
// count negative, since executing it takes the goods the other way.
namespace PendingStock {

// A LEFT JOIN for a statement over kcInfo and its cpInfo, with its bound values: it
// adds the column <alias>.qty (null when nothing is pending) for each stock row.
struct Join
{
    QString sql;
    QVariantList params;
};

// stock and product are the aliases of kcInfo and cpInfo in the caller's statement.
Join inTransitJoin(const QString &alias, const QString &stock, const QString &product);
Join soldUnexecutedJoin(const QString &alias, const QString &stock, const QString &product);

struct Quantities
{
    double inTransit = 0;
    double soldUnexecuted = 0;
};

// The two figures of one stock row (kcInfo.AutoID); 0 and 0 when there is no such row.
Quantities ofStockRow(const Db &db, int stockRowId);

} // namespace PendingStock
