#pragma once

#include <QString>

// What the .xls library does not tell, or tells only after it has taken the memory
// the file asks for: read from the compound file ourselves.
struct XlsFacts
{
    // A compound file that holds an encrypted Office package (a password-protected
    // .xlsx is stored that way rather than as a zip).
    bool encryptedPackage = false;
    // The name of the sheet that was active when the workbook was saved; empty when the
    // file does not say.
    QString activeSheetName;
    // The cells of the ranges the sheets declare, all sheets together: the library
    // holds that many cells in memory, filled or not.
    qint64 declaredCells = 0;
    // The rows and columns of the largest of those ranges.
    qint64 largestRows = 0;
    qint64 largestColumns = 0;
    // The strings the shared-string table declares, which the library makes room for.
    qint64 declaredStrings = 0;
};

// The facts of the file; all empty or zero when it cannot be read as a compound file.
XlsFacts readXlsFacts(const QString &fileName);
