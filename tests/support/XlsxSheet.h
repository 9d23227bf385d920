#pragma once

#include <QHash>
#include <QString>

// One cell of a written .xlsx sheet as a test reads it back.
struct XlsxCell
{
    bool text = false;      // a text cell; else a number
    QString value;          // the text, or the number as written
    QString numberFormat;   // the number format of the cell, empty for General
    bool operator==(const XlsxCell &other) const = default;
};

// The cells of the first sheet of an .xlsx file by reference ("A2"); empty when the
// file cannot be read.
QHash<QString, XlsxCell> readXlsxSheet(const QString &fileName);

// Replaces the stored values of number cells of the first sheet ("L3" → "NaN"), for
// values no writer of ours puts in a workbook but a file may hold. The cells must
// exist as number cells. False when the file cannot be changed.
bool setXlsxNumbers(const QString &fileName, const QHash<QString, QString> &values);
