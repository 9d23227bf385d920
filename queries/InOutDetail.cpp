/*
 * Builds and runs the in/out detail query: one select over purchase lines and one over sales
 * lines, joined to the product, series, maker, warehouse and partner names, and combined with
 * union all. statement turns the warehouse, supplier and customer names into ids through Lookups,
 * adds the shared conditions to each part with that part's aliases and date column, and leaves out
 * the part the partner filter excludes. rows runs the statement and fills a DataTable whose
 * columns follow fields().
 */
#include "InOutDetail.h"

#include "DataTable.h"
#include "Db.h"
#include "DocumentFigures.h"
#include "Lookups.h"
#include "StoredTimes.h"

using namespace Qt::StringLiterals;

namespace InOutDetail {

QStringList fields()
{
    // The order matches the select columns, and the dialog sets footers and formats by these
    // positions.
    return {u"日期"_s, u"仓库"_s, u"类别"_s, u"代码"_s, u"颜色"_s, u"产品名称"_s, u"采购数量"_s,
            u"销售数量"_s, u"单价"_s, u"金额"_s, u"规格"_s, u"品牌"_s, u"客户名称"_s};
}

QueryStatement statement(const Db &db, const InOutFilter &filter)
{
    const Lookups lookups(db);
    const std::optional<int> warehouse =
        filter.warehouse ? std::optional<int>(lookups.GetWarehouseID(*filter.warehouse)) : std::nullopt;

    // The same kind, product, warehouse and date conditions go on both parts, using each part's
    // table aliases and date column.
    auto conditions = [&](const QString &m, const QString &l, const QString &date) {
        QueryConditions where;
        where.add(l + u".lx = ?"_s, {filter.kind});
        if (filter.productId)
            where.add(l + u".cpId = ?"_s, {*filter.productId});
        if (warehouse)
            where.add(m + u".ckId = ?"_s, {*warehouse});
        if (filter.dates)
            where.addDays(m + u"."_s + date, *filter.dates);
        return where;
    };

    QueryConditions purchase = conditions(u"rm"_s, u"rl"_s, u"rksj"_s);
    if (filter.supplier)
        purchase.add(u"rm.gysId = ?"_s, {lookups.GetSupplierID(*filter.supplier)});
    QueryConditions sale = conditions(u"sm"_s, u"sl"_s, u"xsrq"_s);
    if (filter.customer)
        sale.add(u"sm.khId = ?"_s, {lookups.GetCustomerID(*filter.customer)});

    const QString purchaseAmount = DocumentFigures::lineAmountByLineKindSql(u"rl"_s, u"rksl"_s);
    const QString saleAmount = DocumentFigures::lineAmountByLineKindSql(u"sl"_s, u"xssl"_s);
    // Purchase returns (isth = 1) have negative quantities. The amount is negated for ordinary
    // purchases and left positive for returns, the reverse of the sales part; part 1 puts
    // purchases before sales on the same date.
    const QString purchaseSql =
        u"select rm.rksj as rq, c.ckmc, case when rm.isth = 1 then '采购退货' else '采购订单' end, p.xcdm, p.ys, "
        "p.pm, case when rm.isth = 1 then -rl.rksl else rl.rksl end, 0, rl.dj, "
        "case when rm.isth = 1 then %1 else -%1 end, p.gg, j.cjmc, g.gysmc, 1 as part, rl.AutoID as lineId "
        "from rkd_m rm join rkd_c rl on rl.rkdId = rm.AutoID join cpInfo p on p.AutoID = rl.cpId "
        "join gysInfo g on g.AutoID = rm.gysId join xlInfo x on x.AutoID = p.xlID "
        "join cjInfo j on j.AutoID = x.cjInfoId join ckInfo c on c.AutoID = rm.ckId where 1 = 1%2"_s
            .arg(purchaseAmount, purchase.sql());
    // Sales returns get a negative quantity and a negative amount; the purchase quantity column is
    // always 0 here, and part 2 orders these rows after purchases.
    const QString saleSql =
        u"select sm.xsrq as rq, c.ckmc, case when sm.isth = 1 then '销售退货' else '销售订单' end, p.xcdm, p.ys, "
        "p.pm, 0, case when sm.isth = 1 then -sl.xssl else sl.xssl end, sl.dj, "
        "case when sm.isth = 1 then -%1 else %1 end, p.gg, j.cjmc, k.dwmc, 2 as part, sl.AutoID as lineId "
        "from xsd_m sm join xsd_c sl on sl.xsdId = sm.AutoID join cpInfo p on p.AutoID = sl.cpId "
        "join KeHuInfo k on k.AutoID = sm.khId join xlInfo x on x.AutoID = p.xlID "
        "join cjInfo j on j.AutoID = x.cjInfoId join ckInfo c on c.AutoID = sm.ckId where 1 = 1%2"_s
            .arg(saleAmount, sale.sql());

    QString sql;
    QVariantList params;
    // A customer filter leaves out the purchase part, which has no customer.
    if (!filter.customer) {
        sql = purchaseSql;
        params << purchase.params();
    }
    // A supplier filter leaves out the sales part, unless the purchase part is already gone; with
    // both filters only the sales part remains, with the customer condition alone.
    if (!filter.supplier || sql.isEmpty()) {
        // All of both parts: two equal lines are two rows, and both count in the sums.
        if (!sql.isEmpty())
            sql += u" union all "_s;
        sql += saleSql;
        params << sale.params();
    }
    // The order uses the aliases of the first select and applies to the whole union.
    return {sql + u" order by rq, part, lineId"_s, params};
}

DataTable rows(const Db &db, const InOutFilter &filter)
{
    const QueryStatement s = statement(db, filter);
    DataTable table(fields());
    QSqlQuery q = db.queryPlannedForValues(s.sql, s.params);
    StoredTimes dates;
    while (q.next()) {
        table.addRow() << dates(q.value(0)) << q.value(1) << q.value(2) << q.value(3) << q.value(4) << q.value(5)
                       << q.value(6).toDouble() << q.value(7).toDouble() << q.value(8).toDouble()
                       << q.value(9).toDouble() << q.value(10) << q.value(11) << q.value(12);
    }
    return table;
}

} // namespace InOutDetail
