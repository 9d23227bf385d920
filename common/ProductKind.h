#pragma once

#include <QString>

// What a product (cpInfo.lx) and a document line (lx) are: profiles are stocked as
// bars of a length and weighed, hardware is counted.
enum class ProductKind : int { Profile = 1, Hardware = 2 };

inline int toInt(ProductKind kind)
{
    return static_cast<int>(kind);
}

// The product choosers take the kind as text.
inline QString kindText(ProductKind kind)
{
    return QString::number(toInt(kind));
}
