#pragma once

#include "QueryStatement.h"

#include <QString>

class DataTable;
class Db;

// The statements and result tables of the purchase, sales and transfer summaries: one
// row per document (or per customer), its weight and amount summed from its lines in
// the same statement. Names typed into the filters become ids once; a name that is not
// found gives -1 and so no rows.

struct PurchaseSummaryFilter
{
    DateFilter dates;
    QString number;      // rkbh, equal
    QString supplier;    // name
};

struct SalesSummaryFilter
{
    DateFilter dates;
    QString number;      // xsbh, equal; not used per customer
    QString customer;    // name; only when mnemonic is blank
    QString mnemonic;    // zjm
    bool perCustomer = false;
};

struct TransferSummaryFilter
{
    DateFilter dates;
    QString source;      // warehouse names
    QString destination;
    QString number;      // dbdh, contains
};

namespace SummaryQueries {

QueryStatement purchaseStatement(const Db &db, const PurchaseSummaryFilter &filter);
// Fields xh, bh, rq, ghs, zl, je, czr, AutoID, ck, isth.
DataTable purchase(const Db &db, const PurchaseSummaryFilter &filter);

QueryStatement salesStatement(const Db &db, const SalesSummaryFilter &filter);
// Fields xh, bh, rq, ghs, je, zl, sjzl, czr, fhr, AutoID, ck, isth; per customer only
// xh, ghs, je, zl and sjzl are filled (sums rounded half to even at four decimals).
DataTable sales(const Db &db, const SalesSummaryFilter &filter);

QueryStatement transferStatement(const Db &db, const TransferSummaryFilter &filter);
// Fields AutoID, 序号, 调拨编号, 调拨日期, 调出仓库, 调入仓库, 调拨金额, 调拨人.
DataTable transfer(const Db &db, const TransferSummaryFilter &filter);

} // namespace SummaryQueries
