#pragma once

#include <QString>

class Db;
class WorkbookReader;

// Adds the sheet's profile rows to the stock of one warehouse: each row names a
// product id, a count of bars and a metre weight; bars are 6000 mm long unless the
// weight is "0". Every row is checked before anything is written, and all rows are
// written in one transaction through the stock posting, so a row adds to the stock
// row of its product, warehouse and length, or makes it.
class MaterialImport
{
public:
    struct Columns
    {
        int id = 0;        // counted from 0 ("A" is 0)
        int count = 14;
        int weight = 11;
    };

    // Rows firstRow..lastRow, counted from 1; a row whose id cell is blank is skipped.
    // Returns an empty text, or why nothing was written (naming the first bad row).
    // A database failure is thrown as DbError, with nothing written either.
    static QString run(Db &db, int warehouseId, const WorkbookReader &sheet, int firstRow, int lastRow,
                       const Columns &columns, int *rowsWritten = nullptr);

    // The bar length of a row: none when the weight text is exactly "0".
    static double barLength(const QString &weightText);
};
