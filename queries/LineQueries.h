#pragma once

#include "QueryStatement.h"

#include <QString>

#include <optional>

class DataTable;
class Db;

// The statements and result tables of the purchase, sales and transfer line queries:
// every document line with its header, product, series, maker and party, names joined
// in the one statement, the derived columns computed per row. Quantities, weights and
// amounts of a return line are negative (except in the transfer query).

// Which kinds of goods are listed; with neither, the query does not run.
struct KindFilter
{
    bool profile = true;
    bool hardware = true;
    bool any() const { return profile || hardware; }
};

struct PurchaseLineFilter
{
    KindFilter kinds;
    DateFilter dates;
    QString name;        // pm, contains
    QString code;        // xcdm, contains (trimmed)
    QString warehouse;   // name
    QString supplier;    // name
};

struct SalesLineFilter
{
    KindFilter kinds;
    DateFilter dates;
    QString name;
    QString mnemonic;    // wins over customer
    QString customer;
    QString code;
};

struct TransferLineFilter
{
    KindFilter kinds;
    DateFilter dates;
    QString destination;
    QString source;
    QString code;
    bool grouped = false;   // one row per source, destination and product
};

namespace LineQueries {

std::optional<QueryStatement> purchaseStatement(const Db &db, const PurchaseLineFilter &filter);
// Fields xh, rkrq, gysmc, ys, xl, dm, xc, gg, dw, bh, xccd, rksl, llmz, zl, cj, ck, dj,
// je, sjzl, isth, pp, bz; nothing when no kind is chosen.
std::optional<DataTable> purchase(const Db &db, const PurchaseLineFilter &filter);

std::optional<QueryStatement> salesStatement(const Db &db, const SalesLineFilter &filter);
// Fields xh, ys, xl, rkrq, khmc, dm, xc, dw, bh, xccd, rksl, llmz, zl, cj, ck, dj, je,
// sjzl, shl, gg, isth, pp, bz.
std::optional<DataTable> sales(const Db &db, const SalesLineFilter &filter);

std::optional<QueryStatement> transferStatement(const Db &db, const TransferLineFilter &filter);
// Fields xh, ckck, rkck, ys, xl, dbrq, dm, xc, dw, bh, xccd, rksl, je, dj, gg, pp, bz;
// grouped rows fill xh, ckck, rkck, dm, xc, dw, rksl, je, dj and gg only. Priced at
// the product's unit cost in the source warehouse (the transfer value's rule).
std::optional<DataTable> transfer(const Db &db, const TransferLineFilter &filter);

} // namespace LineQueries
