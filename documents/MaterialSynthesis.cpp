#include "MaterialSynthesis.h"

#include "Choosers.h"
#include "Db.h"
#include "Lookups.h"
#include "StockPosting.h"
#include "Transaction.h"
#include "VanishedRow.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QString shortOfStock = u"库存数量不足,无法合成材料,请重新检查库存数量."_s;

// What the synthesis uses of each stock row, however often the row was picked.
QHash<int, double> usePerStockRow(const QList<ScrapRow> &scrap)
{
    QHash<int, double> use;
    for (const ScrapRow &row : scrap)
        use[row.kcId] += row.sxsl;
    return use;
}

// Quantities are typed with a few decimals; a difference below that is none.
bool exceeds(double used, double available)
{
    return used > available + 1e-9;
}

} // namespace

MaterialSynthesis::MaterialSynthesis(Db &db)
    : m_db(db)
{
}

std::optional<ScrapRow> MaterialSynthesis::scrapRow(int kcId) const
{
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
    row.cj = Lookups(m_db).GetProductMakerName(product.AutoID);
    return row;
}

double MaterialSynthesis::weight(double meterWeight, double quantity, double barLength)
{
    return meterWeight * quantity * barLength / 1000;
}

QString MaterialSynthesis::check(const QList<ScrapRow> &scrap, const QList<TargetRow> &targets)
{
    const QHash<int, double> use = usePerStockRow(scrap);
    for (qsizetype i = 0; i < scrap.size(); ++i) {
        const ScrapRow &row = scrap[i];
        if (row.sxsl < 0)
            return u"第%1行零料[%2]的所需数量不能小于0."_s.arg(i + 1).arg(row.xc);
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
    QSet<int> locked;
    for (const ScrapRow &row : scrap) {
        if (locked.contains(row.kcId))
            continue;
        locked.insert(row.kcId);
        // An update that changes nothing locks the row before its quantity is read.
        m_db.exec(u"update kcInfo set sl = sl where AutoID = ?"_s, {row.kcId});
        const QVariant stock = m_db.scalar(u"select sl from kcInfo where AutoID = ?"_s, {row.kcId});
        if (!stock.isValid())
            throw VanishedRow(u"库存"_s, row.xc);
        if (exceeds(use.value(row.kcId), stock.toDouble()))
            return shortOfStock;
    }
    // Only the quantity of a scrap row goes down; its weight and value stay as they were.
    for (const ScrapRow &row : scrap)
        m_db.exec(u"update kcInfo set sl = sl - ? where AutoID = ?"_s, {row.sxsl, row.kcId});

    const Lookups lookups(m_db);
    QList<int> warehouses;
    QList<StockKey> keys;
    for (const TargetRow &row : targets) {
        const int ckId = lookups.GetWarehouseID(row.ck.trimmed());
        if (ckId == -1)
            throw DbError(u"仓库[%1]不存在!"_s.arg(row.ck));
        warehouses << ckId;
        keys.append({row.cpId, ckId, row.xccd});
    }
    StockPosting posting(m_db);
    posting.load(keys);
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const TargetRow &row = targets[i];
        const StockKey key{row.cpId, warehouses[i], row.xccd};
        if (StockRow *found = posting.find(key)) {
            const double weightBefore = found->weightOr0();
            const double unit = found->unitValue(true);
            // The new bars are worth what a bar of the row is worth; a row without
            // pieces has no value per piece and gains none.
            const double valueIn = row.hcsl * StockValue::unitTaken(found->value, found->quantity);
            found->quantity += row.hcsl;
            found->weight = found->quantity * found->pieceWeightOr0();
            found->value = StockValue::afterReceipt(weightBefore, found->value, found->weightOr0(), valueIn, unit);
        } else {
            StockRow &added = posting.addProfile(key, row.llmz);
            added.quantity = row.hcsl;
            added.weight = weight(row.llmz, row.hcsl, row.xccd);
            added.value = 0;
        }
    }
    posting.write();
    tx.commit();
    return {};
}
