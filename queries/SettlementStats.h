#pragma once

#include "QueryStatement.h"

#include <QString>

class DataTable;
class Db;

// The statements and result tables of the profit analysis, the purchase and sales
// settlement statistics and the payment ledger. Each lists with one statement; the
// documents' amounts come from SettlementFigures, and their settlements are those of
// the document's own type as it names them, so that the statistics and the
// settlement window agree. Names chosen in the filters become ids
// once; a name that is not found gives -1 and so no rows. Table fields are the
// column titles, which report templates name.

struct ProfitFilter
{
    QString customer;       // name
    QString settleState;    // jszt; empty for both
    DateFilter dates;       // xsrq
};

struct PurchaseSettlementFilter
{
    QString warehouse;      // names; empty for all
    QString supplier;
    DateFilter dates;       // rksj
    bool settled = true;    // jszt "已结算", else "未结算"
};

struct SalesSettlementFilter
{
    QString warehouse;
    QString mnemonic;       // zjm; wins over the name
    QString customer;       // name
    DateFilter dates;       // xsrq
    bool settled = true;
    bool perCustomer = false;
};

namespace SettlementStats {

QueryStatement profitStatement(const Db &db, const ProfitFilter &filter);
// One row per sales line of a profile (cpInfo.xl 1) or hardware (xl 2) product.
// Fields 序号, 订单编号, 销售日期, 名称, 客户名称, 结算状态, 理论重量, 实际重量, 成本价,
// 销售价, 成本金额, 销售金额, 利润金额, AutoID (the sales document).
DataTable profit(const Db &db, const ProfitFilter &filter);

QueryStatement purchaseStatement(const Db &db, const PurchaseSettlementFilter &filter);
// One row per purchase document. Fields 序号, 订单编号, 供应商, 应付款, 实付款, 余额,
// 结算日期 (filled for settled documents only, blank without a settlement), 销售日期,
// 仓库, 类型, AutoID.
DataTable purchase(const Db &db, const PurchaseSettlementFilter &filter);

QueryStatement salesStatement(const Db &db, const SalesSettlementFilter &filter);
// One row per sales document, or per customer: fields 序号, 订单编号, 客户, 应付款,
// 实付款, 优惠金额, 余额, 结算日期, 销售日期, 仓库, 类型, AutoID; per customer only
// 序号, 客户 and the four sums are filled, each the sum of the customer's rows per
// document (余额 := 应付款 − 优惠金额 − 实付款).
DataTable sales(const Db &db, const SalesSettlementFilter &filter);

QueryStatement paymentStatement(const DateFilter &dates);
// One row per settlement (jsInfo): fields 序号, 订单编号, 客户/供应商, 金额, 仓库,
// 结算日期 (text yyyy/MM/dd), 类型 (jsInfo.lx). Money paid out is negative.
DataTable payments(const Db &db, const DateFilter &dates);

} // namespace SettlementStats
