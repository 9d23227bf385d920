#pragma once

#include <QList>

// What a document line contributes to its document's total. kind is the line's
// `lx`: 1 a profile line, 2 a hardware line. An empty value in the database reads as 0.
struct LineValues
{
    int kind = 0;
    double price = 0;      // dj: per kilogram for a profile, per piece otherwise
    double quantity = 0;   // rksl or xssl
    double actualWeight = 0; // sjzl, the actual weight in kilograms
    double lossRate = 0;   // packaging-loss rate of a sales line
};

// The totals of purchase and sales documents, as the editors show them, execution
// books them and settlement settles them. Nothing is rounded here; a value is rounded
// where it is written.
namespace DocumentTotals {

// Price times actual weight for a profile line, price times quantity for any other.
double purchaseLineAmount(const LineValues &line);
// The document value owed to the supplier; the freight is not part of it.
double purchaseTotal(const QList<LineValues> &lines);

// Price times actual weight times (1 + the line's rate) for a profile line, price
// times quantity for a hardware line, nothing for any other kind.
double salesLineAmount(const LineValues &line);
// The line amounts times (1 + the document's rate), plus the freight. A document
// without lines is worth its freight: the customer owes the delivery all the same.
double salesTotal(const QList<LineValues> &lines, double documentRate, double freight);

} // namespace DocumentTotals
