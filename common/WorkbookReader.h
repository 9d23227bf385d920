#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// One cell as the workbook holds it. Dates are numbers (their serial numbers in the
// workbook's date system); a formula cell holds its cached value, or is blank.
struct WorkbookCell
{
    enum class Kind { Blank, Text, Number, Boolean, Error };

    Kind kind = Kind::Blank;
    QString text;       // Text, and the error code of an Error cell ("#DIV/0!")
    double number = 0;  // Number; 1 or 0 for a Boolean
};

// Reads one worksheet of an .xls (FreeXL) or .xlsx (libzip and an XML stream) workbook
// into memory and answers by row and column, counted from 1 as in Excel. The file is
// opened read-only and closed again before open() returns.
class WorkbookReader
{
public:
    enum class Sheet { First, Active };

    // Reads the sheet; returns an empty text, or a message that names the file and
    // what is wrong with it. After a failure every cell reads as blank.
    QString open(const QString &fileName, Sheet sheet = Sheet::First);

    QString sheetName() const { return m_sheetName; }
    // The last row and column holding a cell; 0 for an empty sheet.
    int lastRow() const { return m_lastRow; }
    int lastColumn() const { return m_lastColumn; }

    // Outside the sheet, and for row or column numbers below 1: a blank cell.
    WorkbookCell cell(int row, int column) const;
    // The cell as text: a number without a trailing ".0" and in at most 15 significant
    // digits (1001 reads "1001", 12.5 "12.5"), "TRUE"/"FALSE", the error code; "" for blank.
    QString text(int row, int column) const;
    // A number cell's value, or a text cell whose trimmed text is a number in plain
    // notation ("12.5", "-3", "1e3"; not "12,5"); nothing otherwise.
    std::optional<double> number(int row, int column) const;

    // The text of a number as text() gives it.
    static QString numberText(double value);
    // The trimmed text as a plain-notation number, or nothing.
    static std::optional<double> parseNumber(const QString &text);

    // For the readers of the two formats.
    void setCell(int row, int column, WorkbookCell cell);
    void setSheetName(const QString &name) { m_sheetName = name; }

private:
    void clear();

    QHash<int, QList<WorkbookCell>> m_rows;
    QString m_sheetName;
    int m_lastRow = 0;
    int m_lastColumn = 0;
};
