#include "StockQuery.h"

#include "DataTable.h"
#include "Db.h"
#include "DocumentStates.h"
#include "StockSheet.h"

using namespace Qt::StringLiterals;

namespace StockQuery {

namespace {

// The columns the statement returns, in order; the numbering and prices follow.
enum Column { Id, Ys, Xcdm, Pm, Gg, Dw, Bh, Xccd, Sl, CpId, Mz, Zl, Zzl, Ckmc, Xlmc, Cjmc, PaidAmount, PaidCount };

} // namespace

QStringList fields()
{
    namespace F = StockListFields;
    QStringList names;
    for (const char *name : {F::kcid, F::xh, F::ys, F::xcdm, F::pm, F::gg, F::dw, F::bh, F::xccd, F::sl, F::dj,
                             F::je, F::cpid, F::mz, F::zl, F::zzl, F::ckmc, F::xlmc, F::cjmc})
        names << QString::fromLatin1(name);
    return names;
}

QueryStatement statement(const StockFilter &filter)
{
    const bool hardware = filter.kind == 2;
    QueryStatement s;
    // A row without an actual weight has no theoretical weight either, as the list always showed it.
    const QString theoryWeight = u"case when kcInfo.zzl is null then 0 else coalesce(kcInfo.dgzl, 0) * kcInfo.sl end"_s;
    if (filter.grouped) {
        s.sql = u"select null, cpInfo.ys, cpInfo.xcdm, cpInfo.pm, cpInfo.gg, cpInfo.dw, cpInfo.bh, kcInfo.xccd, "
                "sum(kcInfo.sl), cpInfo.AutoID, coalesce(cpInfo.mz, 0), sum("_s
                + theoryWeight
                + u"), sum(coalesce(kcInfo.zzl, 0)), null, xlInfo.xlmc, cjInfo.cjmc, "_s
                + (hardware ? u"max(paid.amount), max(paid.quantity) "_s : u"null, null "_s);
    } else {
        s.sql = u"select kcInfo.AutoID, cpInfo.ys, cpInfo.xcdm, cpInfo.pm, cpInfo.gg, cpInfo.dw, cpInfo.bh, "
                "kcInfo.xccd, kcInfo.sl, kcInfo.cpId, coalesce(cpInfo.mz, 0), "_s
                + theoryWeight
                + u", coalesce(kcInfo.zzl, 0), ckInfo.ckmc, xlInfo.xlmc, cjInfo.cjmc, "_s
                + (hardware ? u"paid.amount, paid.quantity "_s : u"null, null "_s);
    }
    s.sql += u"from kcInfo "
             "join cpInfo on cpInfo.AutoID = kcInfo.cpId "
             "join xlInfo on xlInfo.AutoID = cpInfo.xlID "
             "join cjInfo on cjInfo.AutoID = xlInfo.cjInfoId "_s;
    // Summed over the warehouses there are; a row's own warehouse may have gone.
    s.sql += filter.grouped ? u"join ckInfo on ckInfo.AutoID = kcInfo.ckId "_s
                            : u"left join ckInfo on ckInfo.AutoID = kcInfo.ckId "_s;
    if (hardware) {
        // The average purchase price of each product, over its executed purchase lines;
        // only the lines of the kind listed, which spares reading the others.
        s.sql += u"left join (select rkd_c.cpId, sum(rkd_c.rksl * rkd_c.dj) as amount, sum(rkd_c.rksl) as quantity "
                 "from rkd_c join rkd_m on rkd_m.AutoID = rkd_c.rkdId "
                 "join cpInfo paidProduct on paidProduct.AutoID = rkd_c.cpId and paidProduct.xl = ? "
                 "where rkd_m.zxzt = ? group by rkd_c.cpId) paid on paid.cpId = kcInfo.cpId "_s;
        s.params << filter.kind << ExecutionState::Executed;
    }
    QueryConditions where;
    where.add(u"cpInfo.xl = ?"_s, {filter.kind});
    if (filter.name)
        where.addContains(u"cpInfo.pm"_s, *filter.name);
    if (filter.warehouseId)
        where.add(u"kcInfo.ckId = ?"_s, {*filter.warehouseId});
    if (filter.maker)
        where.add(u"cjInfo.cjmc = ?"_s, {*filter.maker});
    if (filter.series)
        where.add(u"xlInfo.xlmc = ?"_s, {*filter.series});
    if (filter.colour)
        where.add(u"coalesce(cpInfo.ys, '') = ?"_s, {filter.colour->isNull() ? u""_s : *filter.colour});
    s.sql += u"where kcInfo.sl is not null and kcInfo.sl <> 0"_s + where.sql();
    s.params << where.params();
    if (filter.grouped)
        s.sql += u" group by cpInfo.AutoID, xlInfo.AutoID, cjInfo.AutoID, kcInfo.xccd"
                 " order by cpInfo.xcdm, cpInfo.AutoID, kcInfo.xccd"_s;
    else
        s.sql += u" order by cpInfo.xcdm, cpInfo.AutoID, kcInfo.xccd, kcInfo.ckId, kcInfo.AutoID"_s;
    return s;
}

DataTable rows(const Db &db, const StockFilter &filter)
{
    const QueryStatement s = statement(filter);
    const bool hardware = filter.kind == 2;
    DataTable table(fields());
    QSqlQuery q = db.query(s.sql, s.params);
    // A product's rows follow each other, so its texts and price are read once and
    // its rows share them: on PostgreSQL each read converts the text anew, and every
    // copy kept is an allocation of its own.
    struct Product
    {
        QVariant id, ys, xcdm, pm, gg, dw, bh, mz, xlmc, cjmc;
        double unitPrice = 0;
    } product;
    int number = 0;
    while (q.next()) {
        const QVariant productId = q.value(CpId);
        if (number == 0 || productId != product.id) {
            product = {productId, q.value(Ys), q.value(Xcdm), q.value(Pm), q.value(Gg), q.value(Dw), q.value(Bh),
                       q.value(Mz).toDouble(), q.value(Xlmc), q.value(Cjmc), 0};
            if (hardware) {
                const double paidCount = q.value(PaidCount).toDouble();
                product.unitPrice = paidCount == 0 ? 0 : q.value(PaidAmount).toDouble() / paidCount;
            }
        }
        const QVariant id = q.value(Id);
        const double quantity = q.value(Sl).toDouble();
        QVariant price;
        QVariant amount;
        if (hardware) {
            price = product.unitPrice;
            amount = quantity * product.unitPrice;
        }
        table.appendRow({id.isNull() ? QVariant() : QVariant(id.toInt()), ++number, product.ys, product.xcdm,
                         product.pm, product.gg, product.dw, product.bh, q.value(Xccd).toDouble(), quantity, price,
                         amount, product.id.toInt(), product.mz, q.value(Zl).toDouble(), q.value(Zzl).toDouble(),
                         q.value(Ckmc), product.xlmc, product.cjmc});
    }
    return table;
}

} // namespace StockQuery
