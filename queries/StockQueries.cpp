/*
 * Builds the real-time stock list and the stock-limit warning list. Each statement function
 * returns SQL text and its bound values. The matching table function runs that statement and
 * copies result columns by position into a DataTable with fixed field names, numbering rows from 1
 * in kcInfo id order. Product cells go through KeyedCells, advanced with each row's product id
 * before the row is added.
 */
#include "StockQueries.h"

#include "DataTable.h"
#include "Db.h"
#include "KeyedCells.h"
#include "Money.h"
#include "PendingStock.h"
#include "Reminders.h"

using namespace Qt::StringLiterals;

namespace StockQueries {

// Texts of the warning table's type column.
const QString belowText = u"低于限额"_s;
const QString aboveText = u"高于限额"_s;

QueryStatement realTimeStatement(std::optional<int> warehouseId)
{
    // Both joins attach to the stock alias k and the product alias p used in the select below.
    const PendingStock::Join inTransit = PendingStock::inTransitJoin(u"it"_s, u"k"_s, u"p"_s);
    const PendingStock::Join sold = PendingStock::soldUnexecutedJoin(u"so"_s, u"k"_s, u"p"_s);
    QueryConditions where;
    if (warehouseId)
        where.add(u"k.ckId = ?"_s, {*warehouseId});
    // The joins carry fixed names and their own bound values, which come before the filter's.
    const QString sql =
        u"select w.ckmc, mk.cjmc, s.xlmc, p.pm, p.gg, p.dw, p.ys, k.sl, k.dgzl, "
        "coalesce(it.qty, 0), coalesce(so.qty, 0), k.xccd, p.bzfs, k.AutoID, k.cpId "
        "from kcInfo k join ckInfo w on w.AutoID = k.ckId join cpInfo p on p.AutoID = k.cpId "
        "left join xlInfo s on s.AutoID = p.xlID left join cjInfo mk on mk.AutoID = s.cjInfoId"_s
        + inTransit.sql + sold.sql + u" where 1 = 1"_s + where.sql() + u" order by k.AutoID"_s;
    return {sql, inTransit.params + sold.params + where.params()};
}

double totalWeight(double quantity, double pieceWeight)
{
    // Rounds to four decimals: 3 pieces of 1.23456 give 3.70368, listed as 3.7037.
    return Money::round(quantity * pieceWeight, 4);
}

DataTable realTime(const Db &db, std::optional<int> warehouseId)
{
    DataTable table({u"序号"_s, u"所在仓库"_s, u"厂家"_s, u"系列"_s, u"型材五金名称"_s, u"规格"_s, u"单位"_s,
                     u"颜色"_s, u"库存数量"_s, u"总重量"_s, u"在途数"_s, u"已销售未提交数量"_s, u"可销售量"_s,
                     u"型材长度"_s, u"包装方式"_s, u"AutoID"_s});
    const QueryStatement s = realTimeStatement(warehouseId);
    QSqlQuery q = db.query(s.sql, s.params);
    KeyedCells product;
    int xh = 0;
    while (q.next()) {
        // The values are taken by position: 7 is k.sl, 8 the piece weight k.dgzl, 10 the
        // sold-but-unexecuted quantity and 14 k.cpId.
        const double sl = q.value(7).toDouble();
        const double sold = q.value(10).toDouble();
        product.next(q.value(14).toInt(), table.rowCount());
        // Sellable quantity is stock minus sold-unexecuted only, with the in-transit count not
        // added; 100 in stock with 30 sold gives 70, and more sold than stocked gives a negative
        // figure.
        table.addRow() << ++xh << q.value(0).toString() << product.text(q, 1) << product.text(q, 2)
                       << product.text(q, 3) << product.text(q, 4) << product.text(q, 5) << product.text(q, 6)
                       << sl << totalWeight(sl, q.value(8).toDouble()) << q.value(9).toDouble() << sold
                       << sl - sold << q.value(11).toDouble() << product.text(q, 12) << q.value(13).toInt();
    }
    return table;
}

QueryStatement warningStatement(StockLimitCase limitCase, std::optional<int> warehouseId)
{
    // Limit predicates over aliases k and p, used both as the filter and as the flag columns.
    const QString below = Reminders::belowMinSql(u"k"_s, u"p"_s);
    const QString above = Reminders::aboveMaxSql(u"k"_s, u"p"_s);
    QueryConditions where;
    switch (limitCase) {
    case StockLimitCase::BelowMin:
        where.add(below);
        break;
    case StockLimitCase::AboveMax:
        where.add(above);
        break;
    case StockLimitCase::All:
        where.add(u"(%1 or %2)"_s.arg(below, above));
        break;
    }
    if (warehouseId)
        where.add(u"k.ckId = ?"_s, {*warehouseId});
    // Fixed column names and aliases only; the warehouse is bound.
    const QString sql =
        u"select k.AutoID, p.ys, p.xcdm, p.pm, p.dw, p.bh, k.xccd, k.sl, p.MinSL, p.MaxSL, k.cpId, p.mz, k.zzl, "
        "mk.cjmc, w.ckmc, case when %1 then 1 else 0 end, case when %2 then 1 else 0 end "
        "from kcInfo k join cpInfo p on p.AutoID = k.cpId left join ckInfo w on w.AutoID = k.ckId "
        "left join xlInfo s on s.AutoID = p.xlID left join cjInfo mk on mk.AutoID = s.cjInfoId "
        "where 1 = 1%3 order by k.AutoID"_s.arg(below, above, where.sql());
    return {sql, where.params()};
}

DataTable warning(const Db &db, StockLimitCase limitCase, std::optional<int> warehouseId)
{
    // Short field names, unlike the titled columns of the real-time table; type holds aboveText or
    // belowText.
    DataTable table({u"AutoID"_s, u"xh"_s, u"ys"_s, u"dm"_s, u"xc"_s, u"dw"_s, u"bh"_s, u"xccd"_s, u"kcsl"_s,
                     u"MinSL"_s, u"MaxSL"_s, u"type"_s, u"cpid"_s, u"llmz"_s, u"zl"_s, u"cj"_s, u"ck"_s});
    const QueryStatement s = warningStatement(limitCase, warehouseId);
    QSqlQuery q = db.query(s.sql, s.params);
    KeyedCells product;
    int xh = 0;
    while (q.next()) {
        // Above wins when a row is outside both limits.
        const QString type = q.value(16).toInt() == 1 ? aboveText : q.value(15).toInt() == 1 ? belowText : QString();
        const int productId = q.value(10).toInt();
        product.next(productId, table.rowCount());
        table.addRow() << q.value(0).toInt() << ++xh << product.value(q, 1) << product.value(q, 2)
                       << product.value(q, 3) << product.value(q, 4) << product.value(q, 5) << q.value(6)
                       << q.value(7) << q.value(8) << q.value(9) << type << productId << q.value(11) << q.value(12)
                       << product.value(q, 13) << q.value(14);
    }
    return table;
}

} // namespace StockQueries
