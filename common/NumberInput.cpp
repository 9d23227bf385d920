/*
 * Turns typed text, variants and spreadsheet cells into checked numbers or a refusal message. Text
 * must match a plain decimal pattern before it converts, and every number then passes through
 * checked, which refuses NaN, infinities and any magnitude at or above Limit. field combines read
 * and refusal: it returns the number, the caller's blank value for an empty input, or nullopt with
 * the message filled in. cell feeds a workbook cell through cellValue and names it by row, column
 * and label.
 */
#include "NumberInput.h"

#include "NumericTypes.h"
#include "WorkbookReader.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace NumberInput {

namespace {

Reading checked(double value)
{
    // A numeric variant can hold NaN or infinity, which no bound applies to, so these are refused
    // as invalid rather than out of range.
    if (!std::isfinite(value))
        return {Reading::Kind::Invalid, 0};
    // The bound is exclusive: a value equal to Limit is already out of range.
    if (std::fabs(value) >= Limit)
        return {Reading::Kind::OutOfRange, 0};
    // A typed "-0" is stored and shown as 0.
    return {Reading::Kind::Number, value == 0 ? 0.0 : value};
}

// As a spreadsheet shows the number: 1e+308, not 1.0000000000000001e+308.
QString shown(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

} // namespace

Reading read(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {Reading::Kind::Blank, 0};
    // Qt's own reading also takes "nan", "inf" and locale forms; only plain digits pass here.
    static const QRegularExpression plain(uR"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"_s);
    // "1.", ".5" and "-2e3" pass; "1,000", "nan" and "0x10" are invalid.
    if (!plain.match(t).hasMatch())
        return {Reading::Kind::Invalid, 0};
    bool ok = false;
    const double value = t.toDouble(&ok);
    // Plain digits that do not convert are beyond a double, too large or too small ("1e-400").
    if (!ok)
        return {Reading::Kind::OutOfRange, 0};
    return checked(value);
}

Reading read(const QVariant &value)
{
    if (value.isNull())
        return {Reading::Kind::Blank, 0};
    // Numeric types go straight to the range check, strings are read as typed text, and any other
    // type is invalid.
    if (isNumericType(value.typeId()))
        return checked(value.toDouble());
    if (value.typeId() == QMetaType::QString)
        return read(value.toString());
    return {Reading::Kind::Invalid, 0};
}

QVariant cellValue(const WorkbookCell &cell)
{
    switch (cell.kind) {
    case WorkbookCell::Kind::Blank:
        return {};
    case WorkbookCell::Kind::Number:
        return cell.number;
    case WorkbookCell::Kind::Boolean:
        // A Boolean cell becomes the text TRUE or FALSE, so read() refuses it as no number and the
        // message shows that word.
        return cell.number != 0 ? u"TRUE"_s : u"FALSE"_s;
    case WorkbookCell::Kind::Text:
    case WorkbookCell::Kind::Error:
        // An error cell carries its text, which is then refused as no valid number.
        return cell.text;
    }
    return {};
}

QString refusal(const QString &field, const QString &text, Reading::Kind kind)
{
    switch (kind) {
    case Reading::Kind::Blank:
        return u"请填写%1!"_s.arg(field);
    case Reading::Kind::OutOfRange:
        return u"%1[%2]超出允许的范围!"_s.arg(field, text.trimmed());
    // Invalid and every other kind get the not-a-number message.
    default:
        return u"%1[%2]不是有效的数字!"_s.arg(field, text.trimmed());
    }
}

QString refusal(const QString &field, const QVariant &value, Reading::Kind kind)
{
    return refusal(field, shown(value), kind);
}

std::optional<double> field(const QString &text, const QString &fieldName, QString *message,
                            std::optional<double> blankValue)
{
    return field(QVariant(text), fieldName, message, blankValue);
}

std::optional<double> field(const QVariant &value, const QString &fieldName, QString *message,
                            std::optional<double> blankValue)
{
    const Reading r = read(value);
    if (r.isNumber())
        return r.value;
    // Blank input gives the caller's blankValue when one is set; otherwise it falls through to the
    // Blank refusal.
    if (r.isBlank() && blankValue)
        return blankValue;
    // message may be null when the caller needs only the result.
    if (message)
        *message = refusal(fieldName, value, r.kind);
    return std::nullopt;
}

QString cellName(int row, int column, const QString &label)
{
    return u"第%1行第%2列(%3)"_s.arg(row).arg(column).arg(label);
}

std::optional<double> cell(const WorkbookReader &sheet, int row, int column, const QString &label, QString *message,
                           std::optional<double> blankValue)
{
    return field(cellValue(sheet.cell(row, column)), cellName(row, column, label), message, blankValue);
}

} // namespace NumberInput
