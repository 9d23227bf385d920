#pragma once

#include "QueryStatement.h"

#include <QString>

#include <optional>

class DataTable;
class Db;

// The statements and result tables of the real-time stock list and the stock warning
// list: stock rows with their product, names joined in the statement, and for the
// real-time list the pending quantities of PendingStock.

// The cases of the stock warning list, in the order of its drop-down list.
enum class StockLimitCase { All = 0, BelowMin = 1, AboveMax = 2 };

namespace StockQueries {

// Every stock row, or those of one warehouse (by id; an id not found lists nothing).
QueryStatement realTimeStatement(std::optional<int> warehouseId);
// Fields 序号, 所在仓库, 厂家, 系列, 型材五金名称, 规格, 单位, 颜色, 库存数量, 总重量, 在途数,
// 已销售未提交数量, 可销售量, 型材长度, 包装方式, AutoID.
DataTable realTime(const Db &db, std::optional<int> warehouseId);
// The weight of a row as listed: quantity × bar weight at four decimals.
double totalWeight(double quantity, double pieceWeight);

QueryStatement warningStatement(StockLimitCase limitCase, std::optional<int> warehouseId);
// Fields AutoID, xh, ys, dm, xc, dw, bh, xccd, kcsl, MinSL, MaxSL, type, cpid, llmz, zl, cj, ck.
DataTable warning(const Db &db, StockLimitCase limitCase, std::optional<int> warehouseId);

extern const QString belowText;   // "低于限额"
extern const QString aboveText;   // "高于限额"

} // namespace StockQueries
