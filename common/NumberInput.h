#pragma once

#include <QString>
#include <QVariant>

#include <optional>

struct WorkbookCell;
class WorkbookReader;

// Numbers that come from a person or a workbook, read one way everywhere: a plain
// decimal (sign, digits, one point, an optional exponent) that is finite and fits the
// database's numeric(19,4) columns. Thousands separators, units, "nan" and "inf"
// are refused, so nothing that is not a number can reach a balance.
namespace NumberInput {

// Magnitudes at or above this do not fit a numeric(19,4) column.
inline constexpr double Limit = 1e15;

struct Reading
{
    enum class Kind { Number, Blank, Invalid, OutOfRange };
    Kind kind = Kind::Invalid;
    double value = 0;

    bool isNumber() const { return kind == Kind::Number; }
    bool isBlank() const { return kind == Kind::Blank; }
};

// Text is trimmed first; empty text is Blank.
Reading read(const QString &text);
// A cell's value: numbers must be finite and in range, texts are read as above, a
// null or empty value is Blank.
Reading read(const QVariant &value);

// A workbook cell as read() takes it: a number cell as its number, text and error
// cells as their text, TRUE/FALSE as text, a blank cell as null.
QVariant cellValue(const WorkbookCell &cell);

// What a refusal of the field says, naming the field and what it held.
QString refusal(const QString &field, const QString &text, Reading::Kind kind);
QString refusal(const QString &field, const QVariant &value, Reading::Kind kind);

// Reads a field. Blank gives blankValue, or a refusal when there is none. On a
// refusal *message (when given) is set and nothing is returned.
std::optional<double> field(const QString &text, const QString &fieldName, QString *message,
                            std::optional<double> blankValue = 0.0);
std::optional<double> field(const QVariant &value, const QString &fieldName, QString *message,
                            std::optional<double> blankValue = 0.0);

// A sheet's cell as field() reads it, named by its row, column and label, counted from 1
// as in Excel: "第3行第10列(米重)".
QString cellName(int row, int column, const QString &label);
std::optional<double> cell(const WorkbookReader &sheet, int row, int column, const QString &label, QString *message,
                           std::optional<double> blankValue = 0.0);

} // namespace NumberInput
