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
// opened read-only and closed again before open() returns. Only the cells the caller
// names are kept, and a file whose cells, or whose parts the reading needs, would take
// more memory than a product list can is refused.
class WorkbookReader
{
public:
    enum class Sheet { First, Active };

    // The largest sheet Excel makes.
    static constexpr int maxRow = 1048576;
    static constexpr int maxColumn = 16384;
    // What the kept cells may hold; a range that needs more is refused.
    static constexpr qsizetype maxCells = 1000000;
    static constexpr qsizetype maxText = 16000000;   // characters

    // The cells a caller reads: rows from firstRow to lastRow, in the given columns
    // (all when empty). Reading also ends after the first row from stopFrom on whose
    // stopColumn cell is blank (its trimmed text empty), for a caller that stops there.
    struct Range
    {
        int firstRow = 1;
        int lastRow = maxRow;
        QList<int> columns;
        int stopColumn = 0;   // 0: none
        int stopFrom = 1;
    };

    // Reads the sheet; returns an empty text, or a message that names the file and
    // what is wrong with it. After a failure every cell reads as blank.
    QString open(const QString &fileName, Sheet sheet, const Range &range);
    // The whole sheet.
    QString open(const QString &fileName, Sheet sheet = Sheet::First);

    QString sheetName() const { return m_sheetName; }
    // The last row and column holding a kept cell; 0 for an empty sheet.
    int lastRow() const { return m_lastRow; }
    int lastColumn() const { return m_lastColumn; }

    // Outside the sheet or the range read, and for row or column numbers below 1: a blank cell.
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

    QHash<quint64, WorkbookCell> m_cells;   // by row << 16 | column
    QString m_sheetName;
    int m_lastRow = 0;
    int m_lastColumn = 0;
};
