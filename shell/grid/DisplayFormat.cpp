/*
 * Turns values into the text that grids, reports and exports show. number() finds the run of
 * placeholder characters in a pattern, rounds through Money::round to the pattern's most decimals,
 * drops the optional '#' zeros, pads and groups the integer part and puts back the text around the
 * run. text() sends numbers through number() when a pattern is given and formats dates and other
 * types itself. ColumnSum adds up a footer total and rounds it to the most decimals any added
 * value shows, measured by plainDecimals.
 */
#include "DisplayFormat.h"

#include "DataTable.h"
#include "Money.h"
#include "NumericTypes.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace DisplayFormat {

namespace {

bool isPlaceholder(QChar c)
{
    // ',' and '.' join the digit run only when they touch it, since the run is grown outward from
    // the first '0' or '#'.
    return c == u'0' || c == u'#' || c == u',' || c == u'.';
}

// The decimals of the plain text of a number: up to fifteen significant digits, as
// text() shows it.
int plainDecimals(double value)
{
    if (value == 0 || !std::isfinite(value))
        return 0;
    // Half a unit of the last significant digit shown; anything smaller is not seen.
    const double unseen = 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 14);
    // For 1234.5 the first digit is at 10^3, so unseen is 0.5e-11; with no decimals rounding
    // leaves 0.5 off, with one it is exact, so 1 is returned.
    double scale = 1;
    for (int decimals = 0; decimals < 15; ++decimals, scale *= 10) {
        if (std::fabs(std::round(value * scale) / scale - value) < unseen)
            return decimals;
    }
    // Values still off after fourteen decimals count as fifteen, the most ColumnSum keeps.
    return 15;
}

QString groupThousands(const QString &digits)
{
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes before each group of three counted from the right: "1234567" becomes
        // "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += u',';
        grouped += digits.at(i);
    }
    return grouped;
}

} // namespace

QString number(double value, const QString &pattern)
{
    const qsizetype first = [&] {
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            if (pattern.at(i) == u'0' || pattern.at(i) == u'#')
                return i;
        }
        return qsizetype(-1);
    }();
    // A pattern with no '0' or '#' shows the value as plain text of up to fifteen significant
    // digits.
    if (first < 0)
        return QString::number(value, 'g', 15);
    qsizetype start = first;
    while (start > 0 && isPlaceholder(pattern.at(start - 1)))
        --start;
    qsizetype end = first;
    while (end < pattern.size() && isPlaceholder(pattern.at(end)))
        ++end;
    // The run is widened both ways over placeholders, so "#,##0.00 kg" gives the digits "#,##0.00"
    // and keeps " kg" after them.
    const QString digits = pattern.mid(start, end - start);
    const qsizetype point = digits.indexOf(u'.');
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    const QString whole = point < 0 ? digits : digits.left(point);
    // For "#,##0.0#" the fraction "0#" gives at most two and at least one decimal.
    const int maxDecimals = int(fraction.count(u'0') + fraction.count(u'#'));
    const int minDecimals = int(fraction.count(u'0'));

    const double rounded = Money::round(value, maxDecimals);
    // The digits are built from the absolute value so that padding and grouping see only digits;
    // the sign is put in front last.
    QString text = QString::number(std::fabs(rounded), 'f', maxDecimals);
    if (maxDecimals > minDecimals) {
        qsizetype cut = text.size();
        // Only zeros in the '#' places are dropped: with "0.0#", 1.50 shows "1.5" and 2.00 shows
        // "2.0".
        while (cut > 0 && text.size() - cut < maxDecimals - minDecimals && text.at(cut - 1) == u'0')
            --cut;
        text.truncate(cut);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    qsizetype intEnd = text.indexOf(u'.');
    if (intEnd < 0)
        intEnd = text.size();
    QString intPart = text.left(intEnd);
    const QString rest = text.mid(intEnd);
    const int minIntDigits = int(whole.count(u'0'));
    // With no '0' before the point a fraction loses its leading zero: 0.5 with "#.00" shows ".50".
    if (intPart == u"0"_s && minIntDigits == 0 && !rest.isEmpty())
        intPart.clear();
    // Pads to the count of '0's before the point: 7 with "000" shows "007".
    while (intPart.size() < minIntDigits)
        intPart.prepend(u'0');
    if (whole.contains(u','))
        intPart = groupThousands(intPart);
    // The sign is taken from the rounded value; a negative zero compares not less than zero and
    // shows no minus.
    const bool negative = rounded < 0;
    return pattern.left(start) + (negative ? u"-"_s : QString()) + intPart + rest + pattern.mid(end);
}

bool isNumeric(const QVariant &value)
{
    return isNumericType(value.typeId());
}

bool toNumber(const QVariant &value, double *number)
{
    // A null value is no number even when its type is numeric, so empty cells add nothing to sums.
    if (value.isNull())
        return false;
    if (isNumeric(value)) {
        *number = value.toDouble();
        return true;
    }
    if (value.typeId() != QMetaType::QString)
        return false;
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    if (ok)
        *number = d;
    return ok;
}

void ColumnSum::add(const QVariant &value)
{
    double d = 0;
    if (toNumber(value, &d))
        add(d);
}

void ColumnSum::add(double value)
{
    m_sum += value;
    // A value equal to the last one counted cannot raise the decimals, and at fifteen nothing more
    // can, so both skip the count.
    if (m_decimals < 15 && value != m_last) {
        m_decimals = std::max(m_decimals, plainDecimals(value));
        m_last = value;
    }
}

void ColumnSum::add(const DataTable &table, int row, int column)
{
    // Number columns are read as doubles, skipping null cells; other kinds go through the QVariant
    // path so texts that read as numbers still count.
    switch (table.kind(column)) {
    case DataTable::Kind::Empty:
        return;
    case DataTable::Kind::Number:
        if (!table.isNull(row, column))
            add(table.number(row, column));
        return;
    default:
        add(table.value(row, column));
        return;
    }
}

double ColumnSum::value() const
{
    // Adding 0.1 and 0.2 gives 0.30000000000000004; the decimals counted are one, so 0.3 is
    // returned.
    return Money::round(m_sum, m_decimals);
}

QString text(const QVariant &value, const QString &pattern)
{
    if (value.isNull())
        return {};
    double d = 0;
    // A pattern also applies to texts that read as numbers, since toNumber accepts them.
    if (!pattern.isEmpty() && toNumber(value, &d))
        return number(d, pattern);
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(u"yyyy-MM-dd"_s) : dt.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Without a pattern floating values show up to fifteen significant digits, the count
        // plainDecimals measures against.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

} // namespace DisplayFormat
