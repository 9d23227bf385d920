#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class DataTable;
class XlsxWriter;

// Writes every row of data to an .xlsx workbook: the column labels in the second
// row, the rows from the third, numbers as numbers, dates and times as date cells and
// everything else as text. Returns an empty text on success, else why the file could
// not be written; a failed export leaves no file behind and an older file of that
// name unchanged. What was written differently from the data (a text cut to what a
// cell holds) is added to warnings, for the caller to show.
QString ExportDataSetToExcel(const DataTable &data, const QString &fileName, QStringList *warnings = nullptr);

// Writes a date, or a date and time, as a date cell shown as the grids show it (the
// time only when it is not midnight); false, with nothing written, for other values.
bool writeDateCell(XlsxWriter &writer, int row, int column, const QVariant &value);
