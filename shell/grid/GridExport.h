#pragma once

#include <QString>
#include <QStringList>

class AppContext;
class DataGrid;

// Export of a grid, as it is shown, to an .xlsx workbook, and what every export
// tells or opens afterwards.
// Asks for a file name (starting in the program folder with defaultName), writes the
// grid there as an .xlsx workbook while the progress window shows, and returns the
// file written, or an empty text when the user cancelled or the file could not be
// written (which is reported). Selected rows only when the user selected rows.
// What the file could not hold as shown (a text cut to what a cell holds) is told.
QString ExportGridToExcel(AppContext &app, DataGrid &grid, const QString &defaultName);
// The name with its extension replaced by ".xlsx", or ".xlsx" added.
QString xlsxFileName(const QString &chosen);
// Writes the export rows of the grid (titles, rows, footer) to the file: numbers as
// numbers in the column's format, dates as date cells, the rest as shown. Returns an
// empty text on success, else why the file could not be written; the writer's
// warnings are added to warnings.
QString writeGridToExcel(const DataGrid &grid, const QString &fileName, QStringList *warnings = nullptr);
// Shows the warnings of an export in one box; nothing when there are none.
void ShowExportWarnings(AppContext &app, const QStringList &warnings);
// Opens an exported file with the desktop's program for it; when there is none, tells
// the user where the file is.
void OpenExportedFile(AppContext &app, const QString &fileName);
