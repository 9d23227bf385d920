#pragma once

#include <QString>

// The derived columns of the line queries, computed per row from what the statement
// returned. Values "rounded" are rounded to two decimals, half away from zero, as the
// grid's "0.00" text would show them.
namespace LineFigures {

double rounded(double value);
// Theoretical weight of a profile line: bar length × metre weight × count / 1000.
double theoryWeight(double barLength, double meterWeight, double count);
// Purchase line amount: actual weight × price for a profile line, count × price otherwise.
double purchaseAmount(int lineKind, double actualWeight, double count, double price);
// Sales line amount: price × actual weight × (1 + packing loss rate) for a profile
// line, price × count otherwise.
double salesAmount(int lineKind, double actualWeight, double count, double price, double lossRate);

} // namespace LineFigures
