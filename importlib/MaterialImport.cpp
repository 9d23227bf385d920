/*
 * Imports stock rows from a worksheet into one warehouse: run reads each row's product id, count
 * and weight, checks the warehouse and every product, converts the numbers, then posts each row to
 * the warehouse stock through StockPosting and commits. Every check runs before anything is
 * posted, and the first failing row ends the import with its message; an empty string means
 * success. existingProducts checks the ids in chunks of chunkSize.
 */
#include "MaterialImport.h"

#include "Db.h"
#include "NumberInput.h"
#include "StockPosting.h"
#include "Transaction.h"
#include "WorkbookReader.h"

#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

struct SheetRow
{
    int row = 0;
    int product = 0;
    double count = 0;
    double metreWeight = 0;
    double barLength = 0;
};

// Ids per statement: far below either engine's limit on bound values.
constexpr qsizetype chunkSize = 200;

// Builds "in (?,?,...)" per chunk; for example 450 ids run as 200, 200 and 50. An empty list runs
// no query and finds nothing.
QSet<int> existingProducts(const Db &db, const QList<int> &ids)
{
    QSet<int> found;
    for (qsizetype start = 0; start < ids.size(); start += chunkSize) {
        const QList<int> chunk = ids.mid(start, chunkSize);
        QStringList marks;
        QVariantList params;
        for (int id : chunk) {
            marks << u"?"_s;
            params << id;
        }
        QSqlQuery q = db.query(u"select AutoID from cpInfo where AutoID in ("_s + marks.join(u',') + u')', params);
        while (q.next())
            found.insert(q.value(0).toInt());
    }
    return found;
}

} // namespace

double MaterialImport::barLength(const QString &weightText)
{
    // Only the exact text "0" gives 0; any other text, such as "1.2" or "abc", gives 6000.
    return weightText == u"0"_s ? 0 : 6000;
}

QString MaterialImport::run(Db &db, int warehouseId, const WorkbookReader &sheet, int firstRow, int lastRow,
                            const Columns &columns, int *rowsWritten)
{
    if (rowsWritten)
        *rowsWritten = 0;
    // Columns arrive 0-based from the window; the reader wants them 1-based.
    const auto cellText = [&sheet](int row, int column) { return sheet.text(row, column + 1).trimmed(); };

    // Every return before commit() below leaves without committing.
    Transaction tx(db);
    if (!db.scalar(u"select AutoID from ckInfo where AutoID = ?"_s, {warehouseId}).isValid())
        return u"仓库ID[%1]不存在!"_s.arg(warehouseId);

    struct Cells
    {
        int row;
        QString id, weightText;
        QVariant weight, count;
    };
    QList<Cells> cells;
    QList<int> ids;
    for (int r = firstRow; r <= lastRow; ++r) {
        Cells c{r, cellText(r, columns.id), cellText(r, columns.weight),
                NumberInput::cellValue(sheet.cell(r, columns.weight + 1)),
                NumberInput::cellValue(sheet.cell(r, columns.count + 1))};
        // A row with an empty id cell is skipped without a message.
        if (c.id.isEmpty())
            continue;
        // An empty weight cell counts as "0", so that row gets bar length 0.
        if (c.weightText.isEmpty())
            c.weightText = u"0"_s;
        bool ok = false;
        // Ids that are not numbers are not queried; they fail in the next loop.
        const int id = c.id.toInt(&ok);
        if (ok)
            ids << id;
        cells << c;
    }
    const QSet<int> products = existingProducts(db, ids);

    // "第4行O列(kcsl)": the row and the column letter the window offers, with the column's label.
    const auto cellName = [](int row, int column, const QString &label) {
        // The column index turns back into the window's letter: 14 gives 'O'.
        return u"第%1行%2列(%3)"_s.arg(row).arg(QChar(u'A' + column)).arg(label);
    };
    QList<SheetRow> rows;
    for (const Cells &c : std::as_const(cells)) {
        bool ok = false;
        const int product = c.id.toInt(&ok);
        // One unknown or non-numeric id rejects the whole sheet.
        if (!ok || !products.contains(product))
            return u"第%1行：产品ID[%2]不存在!"_s.arg(c.row).arg(c.id);
        QString refusal;
        // An empty count or weight counts 0.
        const std::optional<double> count =
            NumberInput::field(c.count, cellName(c.row, columns.count, u"kcsl"_s), &refusal, 0.0);
        if (!count)
            return refusal;
        const std::optional<double> weight =
            NumberInput::field(c.weight, cellName(c.row, columns.weight, u"mz"_s), &refusal, 0.0);
        if (!weight)
            return refusal;
        rows << SheetRow{c.row, product, *count, *weight, barLength(c.weightText)};
    }
    // No rows gives success with nothing written and rowsWritten left at 0.
    if (rows.isEmpty())
        return {};

    StockPosting stock(db);
    QList<StockKey> keys;
    for (const SheetRow &row : std::as_const(rows))
        keys.append({row.product, warehouseId, row.barLength});
    // All keys are loaded once; rows sharing a product and bar length hit the same stock row and
    // add up.
    stock.load(keys);
    for (const SheetRow &row : std::as_const(rows)) {
        const StockKey key{row.product, warehouseId, row.barLength};
        StockRow *target = stock.find(key);
        if (!target) {
            // A new stock row starts with weight 0 and takes the row's metre weight.
            target = &stock.addProfile(key, row.metreWeight);
            target->weight = 0;
        }
        // The weight of one bar from the metre weight and bar length; receiving count bars adds
        // barWeight × count.
        const double barWeight = StockPosting::pieceWeight(row.metreWeight, row.barLength);
        // The sheet gives no price: the bars come in worth nothing, and a count below zero
        // takes bars out at what the row's are worth.
        if (row.count < 0)
            target->giveOut(true, -row.count);
        else
            target->receive(true, row.count, barWeight * row.count, 0);
    }
    // Stock is written, kcInfo analysed, then committed; rowsWritten is set only after the commit.
    stock.write();
    db.analyze({u"kcInfo"_s});
    tx.commit();
    if (rowsWritten)
        *rowsWritten = int(rows.size());
    return {};
}
