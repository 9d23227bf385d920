#pragma once

#include "DocumentLines.h"

#include <QString>

// The arithmetic of document lines, without widgets: theoretical weights, the spread
// of a typed actual total weight over the profile lines, price copying, line amounts
// and the editor's document total.
namespace LineMath {

// length (mm) × metre weight × quantity ÷ 1000, rounded to four decimals.
double theoreticalWeight(double lengthMm, double meterWeight, double quantity);

// Σ theoretical weight of the profile lines, added in fixed point with four decimals.
double sumTheoryWeight(const QList<DocumentLine> &profiles);

// The actual total weight the user typed, as a number; empty, blank or unreadable
// text reads as 0, which means "no actual total".
double actualTotalOf(const QString &text);

// Copies price into every profile line whose price is 0 (when price is not 0), sets
// each line's actual weight (its share of actualTotal in proportion to its theoretical
// weight, or the theoretical weight itself when actualTotal is 0, or 0 when the
// theoretical total is 0), and its amount, price × actual weight.
void distributeActualWeight(QList<DocumentLine> &profiles, double theoryTotal, double price, double actualTotal);

// Recomputes one profile line after an edit of quantity, price, length or weight:
// its theoretical weight, then the spread over all lines with its price.
void calcProfileLine(QList<DocumentLine> &profiles, int row, double actualTotal);

// quantity × price rounded to two decimals.
void calcHardwareLine(DocumentLine &line);

// Sales profile lines weigh their sold length, and their amount carries the line's
// packaging-loss rate: price × (actual weight × (1 + rate)). Otherwise as above.
void distributeSalesWeight(QList<DocumentLine> &profiles, double theoryTotal, double price, double actualTotal);
void calcSalesProfileLine(QList<DocumentLine> &profiles, int row, double actualTotal);

// The sales document's total as execution books it and settlement starts from; the
// entry lines do not count.
double salesEditorTotal(const DocumentLines &lines, double documentRate, double freight);

// Σ profile amounts + Σ hardware amounts + freight: the total the purchase editor shows.
double purchaseEditorTotal(const DocumentLines &lines, double freight);

} // namespace LineMath
