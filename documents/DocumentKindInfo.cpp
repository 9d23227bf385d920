/*
 * Holds the three kind descriptions as function-local statics and returns a reference to the one
 * asked for. Each description is a DocumentKindInfo built with designated initializers, which must
 * follow the struct's field order. DocumentList builds its list, print header and print line
 * statements, and its printed totals, from the returned fields instead of testing the kind. The
 * transfer's list and print fragments are composed from TransferValue's SQL when the statics are
 * first built. Each listSelect keeps the date as its third column, because DocumentList::load
 * rewrites column 2 of every row as a date, and its labels are applied by position.
 */
#include "DocumentKindInfo.h"

#include "TransferValue.h"

using namespace Qt::StringLiterals;

// All three statics are declared before the switch, so the first call for any kind builds all
// three, once, with the language's thread-safe static initialization. The returned references stay
// valid for the rest of the program.
const DocumentKindInfo &DocumentKindInfo::of(DocumentKind kind)
{
    // Purchases have no rate column, so lineValues gives their lines a loss rate of 0. They have
    // no total freight column, because the supplier's balance leaves the freight out. They are the
    // only kind whose list reads its documents before filling its filters. The print header joins
    // the supplier with an inner join, so a purchase whose supplier row is gone yields no header
    // row, and printHeader then returns an empty table.
    static const DocumentKindInfo purchase{
        .kind = DocumentKind::Purchase,
        .noun = u"入库单"_s,
        .headerTable = u"rkd_m"_s,
        .lineTable = u"rkd_c"_s,
        .lineKey = u"rkdId"_s,
        .numberColumn = u"rkbh"_s,
        .dateColumn = u"rksj"_s,
        .operatorColumn = u"czr"_s,
        .partyColumn = u"gysId"_s,
        .partyTable = u"gysInfo"_s,
        .partyNameColumn = u"gysmc"_s,
        .quantityColumn = u"rksl"_s,
        .warehouseColumn = u"ckId"_s,
        .destinationColumn = {},
        .settlementColumn = u"jszt"_s,
        .rateColumn = {},
        .numberPrefix = u"R"_s,
        .numberingKey = 1,
        .newNumber = &DocumentNumbers::NewPurchaseNo,
        .editor = WindowKind::PurchaseEditor,
        .list = WindowKind::PurchaseList,
        .executeRight = u"执行采购订单"_s,
        .executedRefusal = u"入库单[%1]已执行,无法再次进行执行入库操作!"_s,
        .executeQuestion = u"执行入库后无法再进行修改,库存将会改变,您确定要对入库单[%1]进行入库操作吗?"_s,
        .executeSuccess = u"入库单[%1]执行入库成功!"_s,
        .editRefusal = u"此单号[%1]已执行,无法进行编辑!"_s,
        .deleteQuestion = u"您确定要删除入库编号[%1]这条记录?"_s,
        .listTitle = u"采购审核"_s,
        .listSelect = u"select m.AutoID, m.rkbh, m.rksj, g.gysmc as ghs, c.ckmc as ck, m.zxzt, m.czr, "
                      "case when m.isth = 1 then '退货' else '正常' end as lx from rkd_m m "
                      "left join gysInfo g on g.AutoID = m.gysId left join ckInfo c on c.AutoID = m.ckId where 1 = 1"_s,
        .listLabels = {u"AutoID"_s, u"入库编号"_s, u"入库时间"_s, u"供货商"_s, u"仓库"_s, u"执行状态"_s, u"操作人"_s,
                       u"类型"_s},
        .listValueField = {},
        .listHiddenField = {},
        .listsByMonth = true,
        .listLoadsFirst = true,
        .printCaption = u"打印入库单"_s,
        .dateLabel = u"入库时间"_s,
        .partyLabel = u"供货商"_s,
        .operatorLabel = u"操 作 人"_s,
        .startDateMissing = u"请输入开始时间!"_s,
        .endDateMissing = u"请输入结束时间!"_s,
        .partyMissing = u"请选择供货商!"_s,
        .operatorMissing = u"请选择操作人!"_s,
        .partyNames = &Lookups::GetSupplierList,
        .partyId = &Lookups::GetSupplierID,
        .printHeaderSelect =
            u"select rkbh as 编号, ckmc as 仓库, rksj as 入库时间, czr as 操作人, isth, gysInfo.gysmc as 供应商, "
            "rkd_m.yf as 运费 from rkd_m left join ckInfo on rkd_m.ckId = ckInfo.AutoID "
            "inner join gysInfo on rkd_m.gysId = gysInfo.AutoID where rkd_m.AutoID = ?"_s,
        .printDateField = u"入库时间"_s,
        .printLineColumns = {},
        .printLineJoin = {},
        .lineAmount = &DocumentTotals::purchaseLineAmount,
        // The freight is printed in the total, though the supplier is not owed it.
        .printTotal = [](const QList<LineValues> &lines, double, double freight) {
            // The rate argument is ignored. Lines whose purchaseTotal is 1000, with a freight of
            // 50, print a total of 1050.
            return DocumentTotals::purchaseTotal(lines) + freight;
        },
        .priceColumn = u"dj"_s,
        .actualWeightColumn = u"sjzl"_s,
        .soldLengthColumn = {},
        .totalFreightColumn = {},
    };
    // The sales list aliases its number, date, customer and shipper columns to the purchase list's
    // field names (rkbh, rksj, ghs, czr), while its nine labels follow its own column order. bzshl
    // is both the header's rate, which printHeader reads under its alias, and each line's rate,
    // which lineValues reads as lossRate. The header's comma joins drop the row when the warehouse
    // or the customer is gone.
    static const DocumentKindInfo sales{
        .kind = DocumentKind::Sales,
        .noun = u"销售单"_s,
        .headerTable = u"xsd_m"_s,
        .lineTable = u"xsd_c"_s,
        .lineKey = u"xsdId"_s,
        .numberColumn = u"xsbh"_s,
        .dateColumn = u"xsrq"_s,
        .operatorColumn = u"fhr"_s,
        .partyColumn = u"khId"_s,
        .partyTable = u"KeHuInfo"_s,
        .partyNameColumn = u"dwmc"_s,
        .quantityColumn = u"xssl"_s,
        .warehouseColumn = u"ckId"_s,
        .destinationColumn = {},
        .settlementColumn = u"jszt"_s,
        .rateColumn = u"bzshl"_s,
        .numberPrefix = u"X"_s,
        .numberingKey = 2,
        .newNumber = &DocumentNumbers::NewSalesNo,
        .editor = WindowKind::SalesEditor,
        .list = WindowKind::SalesList,
        .executeRight = u"执行销售单"_s,
        .executedRefusal = u"销售单[%1]已执行,无法再次进行执行销售操作!"_s,
        .executeQuestion = u"执行销售出库后无法再进行修改,库存将会改变,您确定要对销售单[%1]进行出库操作吗?"_s,
        .executeSuccess = u"销售单[%1]执行出库成功!"_s,
        .editRefusal = u"此销售单号[%1]已执行,无法进行编辑!"_s,
        .deleteQuestion = u"您确定要删除销售编号[%1]这条记录?"_s,
        .listTitle = u"销售审核"_s,
        .listSelect = u"select m.AutoID, m.xsbh as rkbh, m.xsrq as rksj, k.dwmc as ghs, c.ckmc as ck, m.fhr as czr, "
                      "m.jszt, m.zxzt, case when m.isth = 1 then '退货' else '正常' end as lx from xsd_m m "
                      "left join KeHuInfo k on k.AutoID = m.khId left join ckInfo c on c.AutoID = m.ckId where 1 = 1"_s,
        .listLabels = {u"AutoID"_s, u"销售编号"_s, u"销售时间"_s, u"客户"_s, u"仓库"_s, u"发货人"_s, u"结算状态"_s,
                       u"执行状态"_s, u"类型"_s},
        .listValueField = {},
        .listHiddenField = {},
        .listsByMonth = true,
        .listLoadsFirst = false,
        .printCaption = u"打印"_s,
        .dateLabel = u"销售时间"_s,
        .partyLabel = u"客户"_s,
        .operatorLabel = u"发货人"_s,
        .startDateMissing = u"请输入开始时间!"_s,
        .endDateMissing = u"请输入结束时间!"_s,
        .partyMissing = u"请选择客户!"_s,
        .operatorMissing = u"请选择发货人!"_s,
        .partyNames = &Lookups::GetCustomerList,
        .partyId = &Lookups::GetCustomerID,
        .printHeaderSelect =
            u"select xsbh as 编号, ckmc as 仓库, xsrq as 销售日期, fhr as 发货人, dwmc as 客户名称, yf as 运费, "
            "bzshl as 包装损耗率, lxdh as 客户电话, yx as 地址, isth from xsd_m, ckInfo, KeHuInfo "
            "where xsd_m.ckId = ckInfo.AutoID and xsd_m.khId = KeHuInfo.AutoID and xsd_m.AutoID = ?"_s,
        .printDateField = u"销售日期"_s,
        .printLineColumns = {},
        .printLineJoin = {},
        .lineAmount = &DocumentTotals::salesLineAmount,
        .printTotal = &DocumentTotals::salesTotal,
        .priceColumn = u"dj"_s,
        .actualWeightColumn = u"sjzl"_s,
        .soldLengthColumn = u"xscd"_s,
        .totalFreightColumn = u"yf"_s,
    };
    // A transfer is valued at the source's stock cost, in the list as on the slip; a
    // printed line's weight is the theoretical one.
    static const DocumentKindInfo transfer{
        .kind = DocumentKind::Transfer,
        .noun = u"调拨单"_s,
        .headerTable = u"dbd_m"_s,
        .lineTable = u"dbd_c"_s,
        .lineKey = u"dbdId"_s,
        .numberColumn = u"dbdh"_s,
        .dateColumn = u"dbrq"_s,
        .operatorColumn = u"dbr"_s,
        .partyColumn = {},
        .partyTable = {},
        .partyNameColumn = {},
        .quantityColumn = u"sl"_s,
        .warehouseColumn = u"dcckId"_s,
        .destinationColumn = u"drckId"_s,
        .settlementColumn = {},
        .rateColumn = {},
        .numberPrefix = u"D"_s,
        .numberingKey = 3,
        .newNumber = &DocumentNumbers::NewTransferNo,
        .editor = WindowKind::TransferEditor,
        .list = WindowKind::TransferList,
        .executeRight = {},
        .executedRefusal = u"调拨单[%1]已执行,无法再次进行执行调拨操作!"_s,
        .executeQuestion = u"执行调拨后无法再进行修改,库存将会改变,您确定要对调拨单[%1]进行入库操作吗?"_s,
        .executeSuccess = u"调拨单[%1]执行调拨成功!"_s,
        .editRefusal = u"此单号[%1]已执行,无法进行编辑!"_s,
        .deleteQuestion = u"您确定要删除调拨单号[%1]这条记录?"_s,
        .listTitle = u"调拨单列表"_s,
        // The value column is a fixed expression of code-chosen names.
        .listSelect = u"select m.AutoID, m.dbdh as dbbh, m.dbrq, s.ckmc as dcck, d.ckmc as drck, m.dbr, %1 as dbje, "
                      "m.zxzt, '' as bz from dbd_m m left join ckInfo s on s.AutoID = m.dcckId "
                      "left join ckInfo d on d.AutoID = m.drckId where 1 = 1"_s
                          .arg(TransferValue::documentValueSql(u"m.AutoID"_s, u"m.dcckId"_s)),
        .listLabels = {u"AutoID"_s, u"调拨编号"_s, u"调拨日期"_s, u"调出仓库"_s, u"调入仓库"_s, u"调拨人"_s,
                       u"调拨金额"_s, u"执行状态"_s, u"备注"_s},
        .listValueField = u"dbje"_s,
        .listHiddenField = u"bz"_s,
        .listsByMonth = false,
        .listLoadsFirst = false,
        .printCaption = u"打印"_s,
        .dateLabel = u"调拨日期"_s,
        .partyLabel = {},
        .operatorLabel = u"调拨人"_s,
        .startDateMissing = u"请输入开始日期!"_s,
        .endDateMissing = u"请输入结束日期!"_s,
        .partyMissing = {},
        .operatorMissing = {},
        .partyNames = nullptr,
        .partyId = nullptr,
        .printHeaderSelect = u"select dbrq, dbdh, dbr, (select ckmc from ckInfo where AutoID = drckId) as 调入仓库, "
                             "(select ckmc from ckInfo where AutoID = dcckId) as 调出仓库 from dbd_m where AutoID = ?"_s,
        .printDateField = u"dbrq"_s,
        // The value per piece beside it is worked from the line's value, so the two agree.
        .printLineColumns =
            u", %1 as dj, %2 as je, case when dbd_c.lx = 1 then dbd_c.xccd * cpInfo.mz * dbd_c.sl / 1000 end as zl"_s
                .arg(TransferValue::valuePerPieceSql(TransferValue::lineValueSql(u"dbd_c"_s, u"dbd_m.dcckId"_s),
                                                     u"dbd_c.sl"_s),
                     TransferValue::lineValueSql(u"dbd_c"_s, u"dbd_m.dcckId"_s)),
        .printLineJoin = u" join dbd_m on dbd_m.AutoID = dbd_c.dbdId"_s,
        .lineAmount = nullptr,
        .printTotal = nullptr,
        .priceColumn = {},
        .actualWeightColumn = {},
        .soldLengthColumn = {},
        .totalFreightColumn = {},
    };
    // No default is written, so a compiler can warn when a kind is added without a case.
    switch (kind) {
    case DocumentKind::Purchase:
        return purchase;
    case DocumentKind::Sales:
        return sales;
    case DocumentKind::Transfer:
        break;
    }
    // Transfer, and any value cast into DocumentKind outside its enumerators, gets the transfer
    // description. Its null lineAmount and printTotal make printLines keep the je that its added
    // columns compute, and make printHeader total the slip by summing that je.
    return transfer;
}
