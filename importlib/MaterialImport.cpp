#include "MaterialImport.h"

#include "Db.h"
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
    return weightText == u"0"_s ? 0 : 6000;
}

QString MaterialImport::run(Db &db, int warehouseId, const WorkbookReader &sheet, int firstRow, int lastRow,
                            const Columns &columns, int *rowsWritten)
{
    if (rowsWritten)
        *rowsWritten = 0;
    const auto cellText = [&sheet](int row, int column) { return sheet.text(row, column + 1).trimmed(); };

    Transaction tx(db);
    if (!db.scalar(u"select AutoID from ckInfo where AutoID = ?"_s, {warehouseId}).isValid())
        return u"仓库[%1]不存在!"_s.arg(warehouseId);

    struct Texts
    {
        int row;
        QString id, weight, count;
    };
    QList<Texts> texts;
    QList<int> ids;
    for (int r = firstRow; r <= lastRow; ++r) {
        Texts t{r, cellText(r, columns.id), cellText(r, columns.weight), cellText(r, columns.count)};
        if (t.id.isEmpty())
            continue;
        if (t.weight.isEmpty())
            t.weight = u"0"_s;
        if (t.count.isEmpty())
            t.count = u"0"_s;
        bool ok = false;
        const int id = t.id.toInt(&ok);
        if (ok)
            ids << id;
        texts << t;
    }
    const QSet<int> products = existingProducts(db, ids);

    QList<SheetRow> rows;
    for (const Texts &t : std::as_const(texts)) {
        bool ok = false;
        const int product = t.id.toInt(&ok);
        if (!ok || !products.contains(product))
            return u"第%1行：产品ID[%2]不存在!"_s.arg(t.row).arg(t.id);
        const std::optional<double> count = WorkbookReader::parseNumber(t.count);
        if (!count)
            return u"第%1行：kcsl[%2]不是数字!"_s.arg(t.row).arg(t.count);
        const std::optional<double> weight = WorkbookReader::parseNumber(t.weight);
        if (!weight)
            return u"第%1行：mz[%2]不是数字!"_s.arg(t.row).arg(t.weight);
        rows << SheetRow{t.row, product, *count, *weight, barLength(t.weight)};
    }
    if (rows.isEmpty())
        return {};

    StockPosting stock(db);
    QList<QPair<int, int>> keys;
    for (const SheetRow &row : std::as_const(rows))
        keys << qMakePair(row.product, warehouseId);
    stock.load(keys);
    for (const SheetRow &row : std::as_const(rows)) {
        const StockKey key{row.product, warehouseId, row.barLength};
        StockRow *target = stock.find(key);
        if (!target) {
            target = &stock.addProfile(key, row.metreWeight);
            target->weight = 0;
        }
        const double barWeight = StockPosting::pieceWeight(row.metreWeight, row.barLength);
        target->move(row.count, barWeight * row.count, 0);
    }
    stock.write();
    tx.commit();
    if (rowsWritten)
        *rowsWritten = int(rows.size());
    return {};
}
