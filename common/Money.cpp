#include "Money.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double scaleOf(int decimals)
{
    return std::pow(10.0, decimals);
}

// A scaled value within this distance of .5 counts as a tie: doubles cannot hold most
// decimal fractions exactly, so 2.675 arrives as 2.67499999.... The distance is a few
// units in the last place: a fixed share of the value would reach .5 itself once the
// scaled value has nine digits (60000.0 to four places became 60000.0001).
bool isTie(double scaled, double floorValue)
{
    const double eps = std::max(1e-6, 16 * std::numeric_limits<double>::epsilon() * std::fabs(scaled));
    return std::fabs(scaled - floorValue - 0.5) < eps;
}

} // namespace

namespace Money {

double round(double value, int decimals)
{
    const double scale = scaleOf(decimals);
    const double scaled = std::fabs(value) * scale;
    const double f = std::floor(scaled);
    double r = (isTie(scaled, f) || scaled - f > 0.5) ? f + 1 : f;
    r /= scale;
    return value < 0 ? -r : r;
}

double roundHalfEven(double value, int decimals)
{
    const double scale = scaleOf(decimals);
    const double scaled = std::fabs(value) * scale;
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
