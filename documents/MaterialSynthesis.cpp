/*
 * Books a material synthesis, in which picked scrap stock rows give up weight and value and made
 * bars take in that value, and it also builds the scrap and target rows that the synthesis list
 * shows. The static check runs first and tests the rows against the stock as it was when each row
 * was picked. run repeats that check and then reads the stock keys. Next it loads every row it
 * touches into a StockPosting, checks each scrap row again against what the posting holds, and
 * moves the value. It writes the posting and commits the transaction, in that order.
 */
#include "MaterialSynthesis.h"

#include "Choosers.h"
#include "Db.h"
#include "Lookups.h"
#include "ProductKind.h"
#include "StockPosting.h"
#include "Transaction.h"
#include "VanishedRow.h"

#include <QHash>
#include <QSqlQuery>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Returned both by check and by the second test in run, so the user sees the same text whichever
// test refuses.
const QString shortOfStock = u"库存数量不足,无法合成材料,请重新检查库存数量."_s;

// What the synthesis uses of each stock row, however often the row was picked.
QHash<int, double> usePerStockRow(const QList<ScrapRow> &scrap)
{
    // A stock row picked twice, once with 2 and once with 3, sums to 5 here, and 5 is what is
    // tested against its stock.
    QHash<int, double> use;
    for (const ScrapRow &row : scrap)
        use[row.kcId] += row.sxsl;
    return use;
}

// Quantities are typed with a few decimals; a difference below that is none.
bool exceeds(double used, double available)
{
    // Example: a use of 5.0000000001 against 5 in stock is not short.
    return used > available + 1e-9;
}

} // namespace

MaterialSynthesis::MaterialSynthesis(Db &db)
    : m_db(db)
{
}

std::optional<ScrapRow> MaterialSynthesis::scrapRow(int kcId) const
{
    // The joins are left joins, so a stock row whose product, warehouse, series or maker is gone
    // still gives a row, with empty text and zero numbers for the missing parts.
    QSqlQuery q = m_db.query(u"select k.AutoID, k.cpId, k.ckId, k.xccd, k.sl, c.ys, c.gg, c.xcdm, c.pm, c.dw, c.bh, "
                             "c.mz, w.ckmc, cj.cjmc from kcInfo k left join cpInfo c on c.AutoID = k.cpId "
                             "left join ckInfo w on w.AutoID = k.ckId left join xlInfo x on x.AutoID = c.xlID "
                             "left join cjInfo cj on cj.AutoID = x.cjInfoId where k.AutoID = ?"_s,
                             {kcId});
    if (!q.next())
        return std::nullopt;
    ScrapRow row;
    row.kcId = q.value(0).toInt();
    row.cpId = q.value(1).toInt();
    row.ckId = q.value(2).toInt();
    row.xccd = q.value(3).toDouble();
    row.kcsl = q.value(4).toDouble();
    row.ys = q.value(5).toString();
    row.gg = q.value(6).toString();
    row.xc = q.value(7).toString() + q.value(8).toString();
    row.dw = q.value(9).toString();
    row.bh = q.value(10).toString();
    row.llmz = q.value(11).toDouble();
    row.ck = q.value(12).toString();
    row.cj = q.value(13).toString();
    return row;
}

TargetRow MaterialSynthesis::targetRow(const ProductRow &product) const
{
    TargetRow row;
    row.cpId = product.AutoID;
    row.ys = product.ys;
    row.dm = product.xcdm;
    row.xc = product.pm;
    row.dw = product.dw;
    row.bh = product.bh;
    row.llmz = product.mz;
    // The maker is looked up separately through the product's series, because ProductRow does not
    // carry it.
    row.cj = Lookups(m_db).GetProductMakerName(product.AutoID);
    return row;
}

double MaterialSynthesis::weight(double meterWeight, double quantity, double barLength)
{
    // Example: a metre weight of 1.2 with 5 bars of 6000 mm gives 1.2 × 5 × 6000 ÷ 1000 = 36 kg.
    return meterWeight * quantity * barLength / 1000;
}

QString MaterialSynthesis::check(const QList<ScrapRow> &scrap, const QList<TargetRow> &targets)
{
    const QHash<int, double> use = usePerStockRow(scrap);
    // Only the first failure is returned. Scrap rows are tested before targets, and within each
    // list the rows are tested in order, numbered from 1 in the text.
    for (qsizetype i = 0; i < scrap.size(); ++i) {
        const ScrapRow &row = scrap[i];
        if (row.sxsl < 0)
            return u"第%1行零料[%2]的所需数量不能小于0."_s.arg(i + 1).arg(row.xc);
        // The whole use of the stock row is compared with the stock held in the current row, so
        // each duplicate pick is measured against the combined use.
        if (exceeds(use.value(row.kcId), row.kcsl))
            return shortOfStock;
    }
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const TargetRow &row = targets[i];
        if (row.hcsl <= 0)
            return u"请填写正确的合成材料数量."_s;
        if (row.ck.trimmed().isEmpty())
            return u"仓库未填写."_s;
        if (row.xccd <= 0)
            return u"第%1行合成产品[%2]的型材长度必须大于0."_s.arg(i + 1).arg(row.xc);
    }
    return {};
}

QString MaterialSynthesis::run(const QList<ScrapRow> &scrap, const QList<TargetRow> &targets)
{
    const QString refusal = check(scrap, targets);
    if (!refusal.isEmpty())
        return refusal;
    Transaction tx(m_db);
    const QHash<int, double> use = usePerStockRow(scrap);
    // A stock row's product, warehouse and length never change, so they are read before
    // the rows are locked; what the rows hold is read under the lock, by stock posting.
    QList<int> scrapIds;
    // Each stock row is listed once, in the order it was first picked, so value is given out once
    // per row with its combined use.
    for (const ScrapRow &row : scrap) {
        if (!scrapIds.contains(row.kcId))
            scrapIds << row.kcId;
    }
    QList<StockKey> keys;
    QHash<int, bool> scrapIsProfile;
    // scrapIsProfile also records which stock rows have been read already, so each one is queried
    // only once. keys follows the same first-pick order.
    for (const ScrapRow &row : scrap) {
        if (scrapIsProfile.contains(row.kcId))
            continue;
        QSqlQuery q = m_db.query(u"select k.cpId, k.ckId, k.xccd, p.xl from kcInfo k left join cpInfo p "
                                 "on p.AutoID = k.cpId where k.AutoID = ?"_s,
                                 {row.kcId});
        if (!q.next())
            throw VanishedRow(u"库存"_s, row.xc);
        keys.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble()});
        // Every product kind except Hardware gives out as a profile.
        scrapIsProfile.insert(row.kcId, q.value(3).toInt() != toInt(ProductKind::Hardware));
    }
    const Lookups lookups(m_db);
    QList<StockKey> targetKeys;
    for (const TargetRow &row : targets) {
        // A GetWarehouseID result of -1 is treated as "no such warehouse". targetKeys[i] stays
        // aligned with targets[i] for the loop below.
        const int ckId = lookups.GetWarehouseID(row.ck.trimmed());
        if (ckId == -1)
            throw DbError(u"仓库[%1]不存在!"_s.arg(row.ck));
        targetKeys.append({row.cpId, ckId, row.xccd});
    }
    StockPosting posting(m_db);
    // Scrap and target rows are loaded together, so one posting holds and writes all the stock
    // rows involved.
    posting.load(keys + targetKeys);

    // Each scrap row gives up its share of weight and value, as a transfer takes it.
    double value = 0;
    // This loop runs to the end before any giveOut, so a refusal here returns before the posting
    // holds any change.
    for (const ScrapRow &row : scrap) {
        StockRow *stock = posting.findId(row.kcId);
        if (!stock)
            throw VanishedRow(u"库存"_s, row.xc);
        if (exceeds(use.value(row.kcId), stock->quantity))
            return shortOfStock;
    }
    for (int id : std::as_const(scrapIds))
        value += posting.findId(id)->giveOut(scrapIsProfile.value(id), use.value(id)).value;

    // The bars made take in exactly that value, shared by their weight (by their number
    // where they have none), the last taking what rounding left.
    QList<double> shares;
    double measure = 0;
    for (const TargetRow &row : targets)
        measure += weight(row.llmz, row.hcsl, row.xccd);
    // check requires every hcsl to be above 0, so with at least one target the count fallback is
    // never 0.
    const bool byWeight = measure != 0;
    if (!byWeight) {
        for (const TargetRow &row : targets)
            measure += row.hcsl;
    }
    double shared = 0;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const TargetRow &row = targets[i];
        const double part = byWeight ? weight(row.llmz, row.hcsl, row.xccd) : row.hcsl;
        // Example: with a value of 100 and targets weighing 30 and 10, the first takes kept(100 ×
        // 30 ÷ 40) and the last takes 100 minus that, so the shares add up to exactly the value
        // given out.
        const double share = i + 1 == targets.size() ? value - shared : StockValue::kept(value * part / measure);
        shared += share;
        StockRow *target = posting.find(targetKeys[i]);
        if (!target) {
            // A product, warehouse and length that has no stock row yet gets a new profile row,
            // which starts from weight 0 before it takes in the made bars.
            target = &posting.addProfile(targetKeys[i], row.llmz);
            target->weight = 0;
        }
        const double made = weight(row.llmz, row.hcsl, row.xccd);
        target->takeIn(true, {row.hcsl, made, share, StockValue::unitTaken(share, made)});
    }
    posting.write();
    tx.commit();
    return {};
}
