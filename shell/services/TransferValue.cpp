#include "TransferValue.h"

#include "Db.h"
#include "StockPosting.h"

#include <QHash>
#include <QSet>

#include <map>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

QString rounded(const QString &expr)
{
    // The cast lets PostgreSQL round what it computed in double precision.
    return u"round(cast((%1) as numeric), 4)"_s.arg(expr);
}

// What the first k pieces taken from the row tv_s (h pieces, w kg, value v, bar
// weight pw, profile p, unit value u) are worth, rounded as StockRow::giveOut rounds.
QString movedByFirst(const QString &k)
{
    // Pieces beyond the row go at their bars' weight (hardware: as pieces) and its unit value.
    const auto beyond = [](const QString &pieces) {
        return rounded(u"tv_s.u * (case when tv_s.p = 1 then "_s + rounded(u"("_s + pieces + u") * tv_s.pw"_s)
                       + u" else ("_s + pieces + u") end)"_s);
    };
    return u"(case when tv_s.h > 0 and ("_s + k + u") >= tv_s.h then tv_s.v + "_s + beyond(u"("_s + k + u") - tv_s.h"_s)
        + u" when tv_s.h > 0 and tv_s.p = 1 and tv_s.w > 0 then "_s
        + rounded(u"tv_s.u * "_s + rounded(u"tv_s.w * ("_s + k + u") / tv_s.h"_s))
        + u" when tv_s.h > 0 then "_s
        + rounded(StockValue::unitTakenSql(u"tv_s.v"_s, u"tv_s.h"_s) + u" * ("_s + k + u")"_s)
        + u" when tv_s.h = 0 then 0 else "_s + beyond(k) + u" end)"_s;
}

} // namespace

namespace TransferValue {

QString lineValueSql(const QString &lineAlias, const QString &sourceWarehouseExpr)
{
    // Code-built expressions only: the caller's alias and column references, never a value.
    const QString l = lineAlias;
    const QString row =
        u"select coalesce(tv_k.sl, 0) as h, coalesce(tv_k.zzl, 0) as w, coalesce(tv_k.je, 0) as v, "
        "coalesce(tv_k.dgzl, 0) as pw, coalesce(%1.sl, 0) as n, "
        // The pieces the document's earlier lines take from the same row.
        "(select coalesce(sum(tv_b.sl), 0) from dbd_c tv_b where tv_b.dbdId = %1.dbdId and tv_b.cpId = %1.cpId "
        "and coalesce(tv_b.xccd, 0) = coalesce(%1.xccd, 0) and tv_b.AutoID < %1.AutoID) as b, "
        "case when (select tv_p.xl from cpInfo tv_p where tv_p.AutoID = %1.cpId) = 2 then 0 else 1 end as p "
        "from kcInfo tv_k where tv_k.cpId = %1.cpId and tv_k.ckId = %2 "
        "and coalesce(tv_k.xccd, 0) = coalesce(%1.xccd, 0) order by tv_k.AutoID limit 1"_s.arg(l, sourceWarehouseExpr);
    const QString withUnit =
        u"select h, w, v, pw, n, b, p, %1 as u from (%2) tv_r"_s.arg(
            StockValue::unitTakenSql(u"v"_s, u"case when p = 1 then w else h end"_s), row);
    const QString pending = u"(select %1 - %2 from (%3) tv_s)"_s.arg(movedByFirst(u"tv_s.b + tv_s.n"_s),
                                                                       movedByFirst(u"tv_s.b"_s), withUnit);
    return u"coalesce(%1.dbje, %2, 0)"_s.arg(l, pending);
}

QString documentValueSql(const QString &documentIdExpr, const QString &sourceWarehouseExpr)
{
    return u"(select coalesce(sum(%1), 0) from dbd_c tv_c where tv_c.dbdId = %2)"_s.arg(
        lineValueSql(u"tv_c"_s, sourceWarehouseExpr), documentIdExpr);
}

QString valuePerPieceSql(const QString &valueExpr, const QString &quantityExpr)
{
    return u"(case when coalesce(%2, 0) = 0 then 0 else (%1) / (%2) end)"_s.arg(valueExpr, quantityExpr);
}

QList<double> pendingValues(const Db &db, int sourceWarehouseId, const QList<PendingLine> &lines)
{
    QList<int> products;
    QSet<int> seen;
    for (const PendingLine &line : lines) {
        if (line.productId > 0 && !seen.contains(line.productId)) {
            seen.insert(line.productId);
            products << line.productId;
        }
    }
    // The first row by id of each product and bar length, as execution finds it.
    std::map<std::pair<int, double>, StockRow> rows;
    constexpr qsizetype chunk = 200;
    for (qsizetype start = 0; start < products.size(); start += chunk) {
        const qsizetype count = std::min(chunk, products.size() - start);
        QVariantList params{sourceWarehouseId};
        for (qsizetype i = start; i < start + count; ++i)
            params << products.at(i);
        QSqlQuery q = db.query(u"select cpId, xccd, sl, zzl, je, dgzl from kcInfo where ckId = ? and cpId in (?"_s
                                   + u", ?"_s.repeated(count - 1) + u") order by AutoID"_s,
                               params);
        while (q.next()) {
            const std::pair<int, double> key{q.value(0).toInt(), q.value(1).toDouble()};
            if (rows.count(key))
                continue;
            StockRow row;
            row.quantity = q.value(2).toDouble();
            if (!q.isNull(3))
                row.weight = q.value(3).toDouble();
            row.value = q.value(4).toDouble();
            if (!q.isNull(5))
                row.pieceWeight = q.value(5).toDouble();
            rows.emplace(key, row);
        }
    }
    QList<std::pair<int, double>> rowsTaken;
    for (const PendingLine &line : lines)
        rowsTaken.append({line.productId, line.barLength});
    QList<double> values(lines.size(), 0.0);
    for (const QList<qsizetype> &group : linesByRow(rowsTaken)) {
        const PendingLine &first = lines.at(group.first());
        const auto it = rows.find({first.productId, first.barLength});
        // Without a row the pieces leave at no value.
        if (it == rows.end())
            continue;
        QList<double> pieces;
        for (qsizetype i : group)
            pieces << lines.at(i).quantity;
        const QList<double> taken = it->second.takings(first.profile, pieces);
        for (qsizetype j = 0; j < group.size(); ++j)
            values[group.at(j)] = taken.at(j);
    }
    return values;
}

} // namespace TransferValue
