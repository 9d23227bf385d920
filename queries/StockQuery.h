#pragma once

#include "QueryStatement.h"

#include <QString>
#include <QStringList>

#include <optional>

class DataTable;
class Db;

// What the stock list is filtered by; an empty optional is a filter not ticked.
struct StockFilter
{
    int kind = 1;                      // 1 profiles, 2 hardware
    std::optional<QString> name;       // product name contains
    std::optional<int> warehouseId;
    std::optional<QString> maker;
    std::optional<QString> series;
    std::optional<QString> colour;
    // One row per product and bar length, summed over the warehouses.
    bool grouped = false;
};

// The stock rows with a quantity other than 0 and their product, series, maker and
// warehouse, in one statement. A row's theoretical weight is its bar weight × count,
// 0 while its actual weight is empty; hardware rows are priced at the average
// purchase price of their product.
namespace StockQuery {

QueryStatement statement(const StockFilter &filter);
// The rows under the fields of StockListFields, numbered from 1.
DataTable rows(const Db &db, const StockFilter &filter);
QStringList fields();

} // namespace StockQuery
