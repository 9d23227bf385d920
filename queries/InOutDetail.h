#pragma once

#include "QueryStatement.h"

#include <QString>

#include <optional>

class DataTable;
class Db;

// What the in/out detail report lists: the lines of one kind of goods, purchases and
// sales in one list ordered by date. A filter left empty does not apply; with a
// supplier only purchase lines are listed, with a customer only sales lines.
struct InOutFilter
{
    int kind = 1;                       // line lx: 1 profiles, 2 hardware
    std::optional<int> productId;
    std::optional<QString> warehouse;   // name
    std::optional<DateFilter> dates;
    std::optional<QString> supplier;    // name
    std::optional<QString> customer;    // name
};

namespace InOutDetail {

// The fields of the result, in the order of the grid.
QStringList fields();

QueryStatement statement(const Db &db, const InOutFilter &filter);
// Quantities signed for returns; money paid out (purchases, sales returns) negative,
// money received positive. Two equal lines stay two rows.
DataTable rows(const Db &db, const InOutFilter &filter);

} // namespace InOutDetail
