#include "Money.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double scaleOf(int decimals)
{
    return std::pow(10.0, decimals);
}

// From 2^52 up a double holds no fraction, so a scaled value there is already whole.
constexpr double wholeFrom = 4503599627370496.0;

// A scaled value within a few units in its last place of .5 counts as a tie: doubles
// cannot hold most decimal fractions exactly, so 2.675 arrives as 2.67499999..., and a
// quotient of such values is off by as little. Anything farther away is no tie, however
// close (959.1781 / 72.6807 is 13.19714999993...). The distance stays under a quarter,
// so a large whole number is never taken for a tie.
bool isTie(double scaled, double floorValue)
{
    const double tolerance = std::min(4 * std::numeric_limits<double>::epsilon() * scaled, 0.25);
    return std::fabs(scaled - floorValue - 0.5) < tolerance;
}

} // namespace

namespace Money {

double round(double value, int decimals)
{
    const double scale = scaleOf(decimals);
    const double scaled = std::fabs(value) * scale;
    if (!(scaled < wholeFrom))
        return value;
    const double f = std::floor(scaled);
    double r = (isTie(scaled, f) || scaled - f > 0.5) ? f + 1 : f;
    r /= scale;
    return value < 0 ? -r : r;
}

double roundHalfEven(double value, int decimals)
{
    const double scale = scaleOf(decimals);
    const double scaled = std::fabs(value) * scale;
    if (!(scaled < wholeFrom))
        return value;
    const double f = std::floor(scaled);
    double r;
    if (isTie(scaled, f))
        r = std::fmod(f, 2.0) == 0.0 ? f : f + 1;
    else
        r = scaled - f > 0.5 ? f + 1 : f;
    r /= scale;
    return value < 0 ? -r : r;
}

} // namespace Money
