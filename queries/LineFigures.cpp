/*
 * Computes the per-line figures. Line kind 1 (profile) uses weight, any other kind uses count. For
 * example, theoretical weight 6000 × 0.5 × 10 / 1000 = 30.
 */
#include "LineFigures.h"

#include "Money.h"

namespace LineFigures {

double rounded(double value)
{
    return Money::round(value, 2);
}

double theoryWeight(double barLength, double meterWeight, double count)
{
    return barLength * meterWeight * count / 1000;
}

double purchaseAmount(int lineKind, double actualWeight, double count, double price)
{
    return lineKind == 1 ? actualWeight * price : count * price;
}

double salesAmount(int lineKind, double actualWeight, double count, double price, double lossRate)
{
    return lineKind == 1 ? price * actualWeight * (1 + lossRate) : price * count;
}

} // namespace LineFigures
