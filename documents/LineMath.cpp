/*
 * Computes the weights and amounts of document lines. A profile line's theoretical weight comes
 * from its length in millimetres, its weight per metre and its quantity. A document's actual total
 * weight is spread over the profile lines that are not entries, in proportion to their theoretical
 * share. Each of those lines gets price times that weight as its amount, and sales lines add their
 * loss rate. The purchase and sales variants differ only in which length they use and in the loss,
 * and the editor totals round prices, weights and rates to four places before DocumentTotals adds
 * them up.
 */
#include "LineMath.h"

#include "DocumentTotals.h"
#include "Money.h"
#include "NumberInput.h"

#include <cmath>

namespace LineMath {

double theoreticalWeight(double lengthMm, double meterWeight, double quantity)
{
    // For example, 6000 × 0.5 × 10 / 1000 = 30, rounded to four decimals.
    return Money::round(lengthMm * meterWeight * quantity / 1000, 4);
}

double sumTheoryWeight(const QList<DocumentLine> &profiles)
{
    // Ten-thousandths as integers, so the sum does not pick up binary fractions.
    qint64 sum = 0;
    for (const DocumentLine &line : profiles)
        sum += std::llround(line.theoreticalWeight * 10000);
    return double(sum) / 10000;
}

double actualTotalOf(const QString &text)
{
    const NumberInput::Reading reading = NumberInput::read(text);
    // Text that is not a number gives 0, which distribute treats as having no actual total.
    return reading.isNumber() ? reading.value : 0;
}

namespace {

// Purchase lines weigh their bar length; sales lines their sold length, and their
// amount carries the packaging loss.
void distribute(QList<DocumentLine> &profiles, double theoryTotal, double price, double actualTotal,
                double DocumentLine::*length, bool withLoss)
{
    for (DocumentLine &line : profiles) {
        if (line.isEntry())
            continue;
        // A non-zero document price fills only the lines whose price is still 0.
        if (price != 0 && line.price == 0)
            line.price = price;
        // A zero theoretical total sets the weight to 0 and so avoids a division by zero. With no
        // actual total, a line keeps its theoretical weight. Otherwise, for a 6000 mm line at 0.5
        // per metre with quantity 10, a total of 60 and an actual 54: 6 × 0.5 / 60 × 54 × 10 = 27.
        if (theoryTotal == 0)
            line.actualWeight = 0;
        else if (actualTotal == 0)
            line.actualWeight = line.theoreticalWeight;
        else
            line.actualWeight = line.*length / 1000 * line.meterWeight / theoryTotal * actualTotal * line.quantity;
        // Amounts are not rounded here; for example, price 20, weight 27 and loss 0.02 give 20 ×
        // 27.54 = 550.8.
        line.amount = withLoss ? line.price * (line.actualWeight * (1 + line.lossRate)) : line.price * line.actualWeight;
    }
}

void calcLine(QList<DocumentLine> &profiles, int row, double actualTotal, double DocumentLine::*length, bool withLoss)
{
    // A row outside the list changes nothing.
    if (row < 0 || row >= profiles.size())
        return;
    DocumentLine &line = profiles[row];
    line.theoreticalWeight = theoreticalWeight(line.*length, line.meterWeight, line.quantity);
    // The edited line's price is passed on as the document price, so it also fills the other lines
    // whose price is 0.
    const double price = line.price;
    // The total is summed again after this line's new weight, so every line's share is recomputed.
    distribute(profiles, sumTheoryWeight(profiles), price, actualTotal, length, withLoss);
}

} // namespace

void distributeActualWeight(QList<DocumentLine> &profiles, double theoryTotal, double price, double actualTotal)
{
    distribute(profiles, theoryTotal, price, actualTotal, &DocumentLine::length, false);
}

void calcProfileLine(QList<DocumentLine> &profiles, int row, double actualTotal)
{
    calcLine(profiles, row, actualTotal, &DocumentLine::length, false);
}

void calcHardwareLine(DocumentLine &line)
{
    // A hardware line has no weight: its amount is quantity times price, rounded to cents.
    line.amount = Money::round(line.quantity * line.price, 2);
}

void distributeSalesWeight(QList<DocumentLine> &profiles, double theoryTotal, double price, double actualTotal)
{
    distribute(profiles, theoryTotal, price, actualTotal, &DocumentLine::soldLength, true);
}

void calcSalesProfileLine(QList<DocumentLine> &profiles, int row, double actualTotal)
{
    calcLine(profiles, row, actualTotal, &DocumentLine::soldLength, true);
}

double salesEditorTotal(const DocumentLines &lines, double documentRate, double freight)
{
    QList<LineValues> values;
    values.reserve(lines.profiles.size() + lines.hardware.size());
    for (const DocumentLine &line : lines.profiles) {
        // Entry lines are left out of the sales total, while purchaseEditorTotal below takes every
        // line; profile lines are passed with 1 and hardware lines with 2.
        if (!line.isEntry())
            // Price, weight and rate as they will be stored.
            values.append({1, Money::round(line.price, 4), line.quantity, Money::round(line.actualWeight, 4),
                           Money::round(line.lossRate, 4)});
    }
    for (const DocumentLine &line : lines.hardware) {
        if (!line.isEntry())
            values.append({2, Money::round(line.price, 4), line.quantity, 0, 0});
    }
    return DocumentTotals::salesTotal(values, documentRate, freight);
}

double purchaseEditorTotal(const DocumentLines &lines, double freight)
{
    // Prices and weights as they will be stored, so the total is what execution books.
    QList<LineValues> values;
    values.reserve(lines.profiles.size() + lines.hardware.size());
    for (const DocumentLine &line : lines.profiles)
        values.append({1, Money::round(line.price, 4), line.quantity, Money::round(line.actualWeight, 4), 0});
    for (const DocumentLine &line : lines.hardware)
        values.append({2, Money::round(line.price, 4), line.quantity, 0, 0});
    // The shown total adds the freight, which the supplier's account does not.
    return DocumentTotals::purchaseTotal(values) + freight;
}

} // namespace LineMath
