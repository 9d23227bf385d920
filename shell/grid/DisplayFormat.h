#pragma once

#include <QString>
#include <QVariant>

class DataTable;

// How values are shown in grids, reports and exports: number patterns such as
// "0.0000", "0.00" and "#,##0.00", and the plain text of any other value.
namespace DisplayFormat {

// The number as the pattern shows it: digits after the point as the pattern has
// ('0' always shown, '#' only when not zero), thousands separated when the pattern
// holds a ',', text before and after the digits kept. Rounds half away from zero.
QString number(double value, const QString &pattern);

// The value as a number: numeric types, and texts that read as one (some drivers
// return decimal columns as text).
bool toNumber(const QVariant &value, double *number);

// The shown text of a value: empty for null, the pattern applied to numbers when one
// is given, dates as yyyy-MM-dd (with the time when it is not midnight).
QString text(const QVariant &value, const QString &pattern = {});

// True for values of a numeric type (not texts that happen to read as numbers).
bool isNumeric(const QVariant &value);

// Adds up the numbers of a column for a footer. The sum keeps no more decimals than
// the values added show as plain text, so what adding binary fractions leaves over
// (90937.8900000001 for a column of two-decimal weights) is never shown.
class ColumnSum
{
public:
    // Values that are no number (null, text) add nothing.
    void add(const QVariant &value);
    void add(double value);
    // A cell of a table, read without a QVariant where its column holds numbers.
    void add(const DataTable &table, int row, int column);
    double value() const;

private:
    double m_sum = 0;
    int m_decimals = 0;
    double m_last = 0;   // its decimals counted; a column often repeats a value
};

} // namespace DisplayFormat
