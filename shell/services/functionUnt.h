#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class AppContext;
class DataGrid;

// The program's version as "major.minor.release.build", from the version compiled in;
// empty when that is not four numbers.
QString GetFileVersionText();
// The same for a given version text: four numbers joined by ".", leading zeros dropped.
QString versionText(const QString &compiled);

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

// The letter of a GB2312 level-1 character code (first byte × 256 + second byte);
// a null character for any other code, such as a GBK character outside GB2312.
QChar pinyinLetter(int code);
// The initial of the first character of text: its pinyin letter (lower case unless
// upperCase), an ASCII letter or digit as it is, else a null character.
QChar GetPinyinInitial(const QString &text, bool upperCase);
// The initials of the characters of text that fit into maxLength GB2312 bytes (a
// Chinese character counts 2, an ASCII character 1); characters without an initial
// add nothing.
QString GetPinyinInitials(const QString &text, bool upperCase, int maxLength);
