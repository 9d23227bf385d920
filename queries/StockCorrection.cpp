/*
 * Writes the user's edits of quantity and actual weight in the stock list back to kcInfo.
 * changedRows pairs the loaded and edited tables by row index and checks each edited cell through
 * NumberInput. One bad cell empties the result and fills in a refusal. write then takes those rows
 * and updates each one only while it still holds its listed values, all in one transaction,
 * revaluing it through StockPosting after each update.
 */
#include "StockCorrection.h"

#include "DataTable.h"
#include "Db.h"
#include "NumberInput.h"
#include "StockPosting.h"
#include "StockSheet.h"
#include "Transaction.h"
#include "VanishedRow.h"

using namespace Qt::StringLiterals;

namespace StockCorrection {

Changes changedRows(const DataTable &loaded, const DataTable &edited)
{
    namespace F = StockListFields;
    Changes changes;
    // Rows are paired by position up to the shorter table, and rows past that in either table are
    // ignored.
    const int rows = qMin(loaded.rowCount(), edited.rowCount());
    for (int r = 0; r < rows; ++r) {
        const QVariant id = edited.value(r, QString::fromLatin1(F::kcid));
        // A row is skipped when its id is empty or not positive, or when the loaded row at the
        // same index has another id, as after a re-sort.
        if (id.isNull() || id.toInt() <= 0 || loaded.value(r, QString::fromLatin1(F::kcid)) != id)
            continue;
        StockCorrectionRow row;
        row.kcid = id.toInt();
        row.number = edited.value(r, QString::fromLatin1(F::xh)).toInt();
        // An empty cell is listed as 0; what was listed is read as it was.
        row.loadedQuantity = loaded.value(r, QString::fromLatin1(F::sl)).toDouble();
        row.loadedWeight = loaded.value(r, QString::fromLatin1(F::zzl)).toDouble();
        // Whoever filled the table, "nan", "inf" or "1,000" never reach the stock.
        const auto read = [&](const char *field, const QString &label) {
            return NumberInput::field(edited.value(r, QString::fromLatin1(field)), u"第%1行%2"_s.arg(row.number).arg(label),
                                      &changes.refusal);
        };
        const std::optional<double> quantity = read(F::sl, u"库存数量"_s);
        // Weight is read only when quantity parsed, so the refusal names just the first bad cell
        // of the row.
        const std::optional<double> weight = quantity ? read(F::zzl, u"实际重量"_s) : std::nullopt;
        if (!quantity || !weight) {
            // One bad cell voids the whole batch: rows already collected are dropped, so write
            // receives nothing.
            changes.refusal += u"没有更新任何数据"_s;
            changes.rows.clear();
            return changes;
        }
        row.quantity = *quantity;
        row.weight = *weight;
        // Compared exactly, so a row whose edited values equal the listed ones is not written.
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
            // The SET clause holds only the changed columns, for example "sl = ?" alone when only
            // the quantity moved, or "sl = ?, zzl = ?" when both did.
            set = u"sl = ?"_s;
            params << row.quantity;
        }
        if (row.weight != row.loadedWeight) {
            set += (set.isEmpty() ? u""_s : u", "_s) + u"zzl = ?"_s;
            params << row.weight;
        }
        if (set.isEmpty())
            continue;
        // Parameter order follows the placeholders: the new values first, then the id, the listed
        // quantity and the listed weight. coalesce lets a NULL weight match its listed 0.
        params << row.kcid << row.loadedQuantity << row.loadedWeight;
        // fixed column names only; the guard finds the row only as it was listed
        const int changed = db.exec(u"update kcInfo set "_s + set
                                        + u" where AutoID = ? and sl = ? and coalesce(zzl, 0) = ?"_s,
                                    params);
        // Any count other than one means the row is gone or no longer holds its listed values. The
        // return skips tx.commit(), so earlier rows of this call are not committed either.
        if (changed != 1) {
            if (!db.scalar(u"select AutoID from kcInfo where AutoID = ?"_s, {row.kcid}).isValid())
                throw VanishedRow(u"第%1行的库存"_s.arg(row.number));
            return u"第%1行的库存已被其他操作修改,没有更新任何数据,请重新查询后再修改"_s.arg(row.number);
        }
        // Revaluation gets both the listed and the new figures and runs inside the same
        // transaction, after the guarded update succeeded.
        StockPosting::revalueRecount(db, row.kcid, row.loadedQuantity, row.loadedWeight, row.quantity, row.weight);
    }
    tx.commit();
    return {};
}

} // namespace StockCorrection
