#include "StockCorrection.h"

#include "DataTable.h"
#include "Db.h"
#include "StockPosting.h"
#include "StockSheet.h"
#include "Transaction.h"
#include "VanishedRow.h"

using namespace Qt::StringLiterals;

namespace StockCorrection {

namespace {

bool number(const QVariant &value, double *out)
{
    if (value.isNull()) {
        *out = 0;
        return true;
    }
    bool ok = false;
    *out = value.toDouble(&ok);
    return ok;
}

} // namespace

Changes changedRows(const DataTable &loaded, const DataTable &edited)
{
    namespace F = StockListFields;
    Changes changes;
    const int rows = qMin(loaded.rowCount(), edited.rowCount());
    for (int r = 0; r < rows; ++r) {
        const QVariant id = edited.value(r, QString::fromLatin1(F::kcid));
        if (id.isNull() || id.toInt() <= 0 || loaded.value(r, QString::fromLatin1(F::kcid)) != id)
            continue;
        StockCorrectionRow row;
        row.kcid = id.toInt();
        row.number = edited.value(r, QString::fromLatin1(F::xh)).toInt();
        number(loaded.value(r, QString::fromLatin1(F::sl)), &row.loadedQuantity);
        number(loaded.value(r, QString::fromLatin1(F::zzl)), &row.loadedWeight);
        if (!number(edited.value(r, QString::fromLatin1(F::sl)), &row.quantity)
            || !number(edited.value(r, QString::fromLatin1(F::zzl)), &row.weight)) {
            changes.refusal = u"第%1行的库存数量或实际重量不是数字,没有更新任何数据"_s.arg(row.number);
            changes.rows.clear();
            return changes;
        }
        if (row.quantity != row.loadedQuantity || row.weight != row.loadedWeight)
            changes.rows << row;
    }
    return changes;
}

QString write(Db &db, const QList<StockCorrectionRow> &rows)
{
    Transaction tx(db);
    for (const StockCorrectionRow &row : rows) {
        // A column the user left alone keeps what it holds, an empty weight included.
        QString set;
        QVariantList params;
        if (row.quantity != row.loadedQuantity) {
            set = u"sl = ?"_s;
            params << row.quantity;
        }
        if (row.weight != row.loadedWeight) {
            set += (set.isEmpty() ? u""_s : u", "_s) + u"zzl = ?"_s;
            params << row.weight;
        }
        if (set.isEmpty())
            continue;
        params << row.kcid << row.loadedQuantity << row.loadedWeight;
        // fixed column names only; the guard finds the row only as it was listed
        const int changed = db.exec(u"update kcInfo set "_s + set
                                        + u" where AutoID = ? and sl = ? and coalesce(zzl, 0) = ?"_s,
                                    params);
        if (changed != 1) {
            if (!db.scalar(u"select AutoID from kcInfo where AutoID = ?"_s, {row.kcid}).isValid())
                throw VanishedRow(u"第%1行的库存"_s.arg(row.number));
            return u"第%1行的库存已被其他操作修改,没有更新任何数据,请重新查询后再修改"_s.arg(row.number);
        }
        StockPosting::revalueRecount(db, row.kcid, row.loadedQuantity, row.loadedWeight, row.quantity, row.weight);
    }
    tx.commit();
    return {};
}

} // namespace StockCorrection
