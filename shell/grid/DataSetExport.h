#pragma once

#include <QString>

class DataTable;

// Writes every row of data to an .xlsx workbook: the column labels in the second
// row, the rows from the third, numbers as numbers and everything else as text.
// Returns an empty text on success, else why the file could not be written; a
// failed export leaves no file behind and an older file of that name unchanged.
QString ExportDataSetToExcel(const DataTable &data, const QString &fileName);
