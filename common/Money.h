#pragma once

// The rounding rules of money and weights. Values are rounded before they are
// written, so both engines store the same four decimals.
namespace Money {

// Half away from zero, as a database rounds a number converted to a money column.
double round(double value, int decimals = 4);
// Half to even (banker's rounding), used where a result is a four-decimal money value
// computed by division.
double roundHalfEven(double value, int decimals = 4);

} // namespace Money
