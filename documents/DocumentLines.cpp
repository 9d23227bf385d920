/*
 * Fills new grid lines from a chosen product and keeps each grid's deletion queue in step with
 * removals and replacements, so that a save can delete the stored rows the user dropped.
 * savedState flattens both grids and both queues into one list, which can be compared before and
 * after to tell whether anything a save would write has changed.
 */
#include "DocumentLines.h"

#include "Choosers.h"

namespace {

// The id NewLine makes a save insert the line. Quantity, weights, price and remark stay 0 or empty
// for the user to fill.
DocumentLine fromProduct(const ProductRow &product, const QString &maker, const QString &series)
{
    DocumentLine line;
    line.id = DocumentLine::NewLine;
    line.cpId = product.AutoID;
    line.maker = maker;
    line.series = series;
    line.code = product.xcdm;
    line.name = product.pm;
    line.gg = product.gg;
    line.colour = product.ys;
    line.unit = product.dw;
    line.wall = product.bh;
    line.meterWeight = product.mz;
    return line;
}

bool removeLine(QList<DocumentLine> &lines, QList<int> &deleted, int row)
{
    if (row < 0 || row >= lines.size())
        return false;
    const DocumentLine line = lines.takeAt(row);
    if (line.isStored())
        deleted.append(line.id);
    // A new or stored line gives true. The entry line is taken out all the same but gives false.
    return !line.isEntry();
}

void replaceLine(QList<DocumentLine> &lines, QList<int> &deleted, int row, const DocumentLine &line)
{
    if (row < 0 || row >= lines.size())
        return;
    // The stored row would otherwise stay in the document beside the new one.
    if (lines[row].isStored())
        deleted.append(lines[row].id);
    lines[row] = line;
}

} // namespace

DocumentLine DocumentLine::newProfile(const ProductRow &product, const QString &maker, const QString &series)
{
    DocumentLine line = fromProduct(product, maker, series);
    line.length = 6000;
    return line;
}

DocumentLine DocumentLine::newHardware(const ProductRow &product, const QString &maker, const QString &series)
{
    return fromProduct(product, maker, series);
}

bool DocumentLines::removeProfile(int row)
{
    return removeLine(profiles, deletedProfileIds, row);
}

bool DocumentLines::removeHardware(int row)
{
    return removeLine(hardware, deletedHardwareIds, row);
}

void DocumentLines::replaceProfile(int row, const DocumentLine &line)
{
    replaceLine(profiles, deletedProfileIds, row, line);
}

void DocumentLines::replaceHardware(int row, const DocumentLine &line)
{
    replaceLine(hardware, deletedHardwareIds, row, line);
}

QVariantList DocumentLines::savedState(bool withPrices) const
{
    QVariantList state;
    for (const QList<DocumentLine> *grid : {&profiles, &hardware}) {
        for (const DocumentLine &line : *grid) {
            if (line.isEntry())
                continue;
            // For each grid, each non-entry line adds six values, or nine with prices, and a null
            // then closes the grid. The two id queues follow, split by a null. One stored profile
            // without prices, and no hardware or deletions, gives six values and three nulls;
            // moving that line to the hardware grid shifts the first null and so changes the list.
            state << line.id << line.cpId << line.quantity << line.length << line.soldLength << line.remark;
            if (withPrices)
                state << line.price << line.actualWeight << line.lossRate;
        }
        state << QVariant();
    }
    for (int id : deletedProfileIds)
        state << id;
    state << QVariant();
    for (int id : deletedHardwareIds)
        state << id;
    return state;
}
