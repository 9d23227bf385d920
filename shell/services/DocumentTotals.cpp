/*
 * Computes document totals in plain C++ from line values: purchase lines by weight for kind 1,
 * else by quantity; sales lines add a loss rate for kind 1 and use quantity for kind 2.
 */
#include "DocumentTotals.h"

namespace DocumentTotals {

double purchaseLineAmount(const LineValues &line)
{
    return line.kind == 1 ? line.price * line.actualWeight : line.price * line.quantity;
}

double purchaseTotal(const QList<LineValues> &lines)
{
    double total = 0;
    for (const LineValues &line : lines)
        total += purchaseLineAmount(line);
    return total;
}

double salesLineAmount(const LineValues &line)
{
    switch (line.kind) {
    case 1:
        return line.price * line.actualWeight * (1 + line.lossRate);
    case 2:
        return line.price * line.quantity;
    default:
        // Unlike purchases, a sales line of any other kind adds nothing.
        return 0;
    }
}

double salesTotal(const QList<LineValues> &lines, double documentRate, double freight)
{
    double total = 0;
    for (const LineValues &line : lines)
        total += salesLineAmount(line);
    // Lines worth 100 and 50, a rate of 0.1 and freight 20 give 150 × 1.1 + 20 = 185; no lines
    // give the freight alone.
    return total * (1 + documentRate) + freight;
}

} // namespace DocumentTotals
