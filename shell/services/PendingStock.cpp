/*
 * Builds LEFT JOIN fragments that sum, per stock key, the quantities on unexecuted purchase (rkd)
 * or sales (xsd) documents, and uses both to read one stock row's pending figures. Table, column
 * and alias names are spliced in as text. Only the execution state and the row id are bound, so a
 * caller must add each Join's params in the order its sql appears.
 */
#include "PendingStock.h"

#include "Db.h"
#include "DocumentStates.h"

using namespace Qt::StringLiterals;

namespace PendingStock {

namespace {

// The bar length a line or stock row is keyed on: hardware has none.
QString keyLength(const QString &lengthExpr, const QString &product)
{
    // Hardware is keyed on length 0 whatever length it records, and a profile's null length reads
    // as 0. A hardware line with xccd 6000 therefore meets its row at 0.
    return u"(case when %1.xl = 1 then coalesce(%2, 0) else 0 end)"_s.arg(product, lengthExpr);
}

// Fixed table and column names only: the header, line, link and quantity of one kind of document.
Join pendingJoin(const QString &alias, const QString &stock, const QString &product, const QString &header,
                 const QString &lines, const QString &link, const QString &quantity)
{
    const QString lineLength = keyLength(u"c.xccd"_s, u"p"_s);
    // Return lines (isth = 1) subtract: a line of 5 and a return line of 2 on one key give 3.
    const QString sql =
        u" left join (select m.ckId, c.cpId, %1 as xccd, "
        "sum(case when m.isth = 1 then -coalesce(c.%2, 0) else coalesce(c.%2, 0) end) as qty "
        "from %3 m join %4 c on c.%5 = m.AutoID join cpInfo p on p.AutoID = c.cpId "
        "where m.zxzt = ? group by m.ckId, c.cpId, %1) %6 "
        "on %6.cpId = %7.cpId and %6.ckId = %7.ckId and %6.xccd = %8"_s
            .arg(lineLength, quantity, header, lines, link, alias, stock,
                 keyLength(stock + u".xccd"_s, product));
    return {sql, {ExecutionState::Pending}};
}

} // namespace

Join inTransitJoin(const QString &alias, const QString &stock, const QString &product)
{
    return pendingJoin(alias, stock, product, u"rkd_m"_s, u"rkd_c"_s, u"rkdId"_s, u"rksl"_s);
}

Join soldUnexecutedJoin(const QString &alias, const QString &stock, const QString &product)
{
    return pendingJoin(alias, stock, product, u"xsd_m"_s, u"xsd_c"_s, u"xsdId"_s, u"xssl"_s);
}

Quantities ofStockRow(const Db &db, int stockRowId)
{
    const Join inTransit = inTransitJoin(u"it"_s, u"k"_s, u"p"_s);
    const Join sold = soldUnexecutedJoin(u"so"_s, u"k"_s, u"p"_s);
    // Parameters follow placeholder order: the purchase join's state, then the sales join's state,
    // then the row id.
    QSqlQuery q = db.query(u"select coalesce(it.qty, 0), coalesce(so.qty, 0) "
                           "from kcInfo k join cpInfo p on p.AutoID = k.cpId"_s
                               + inTransit.sql + sold.sql + u" where k.AutoID = ?"_s,
                           inTransit.params + sold.params + QVariantList{stockRowId});
    Quantities quantities;
    if (q.next()) {
        quantities.inTransit = q.value(0).toDouble();
        quantities.soldUnexecuted = q.value(1).toDouble();
    }
    return quantities;
}

} // namespace PendingStock
