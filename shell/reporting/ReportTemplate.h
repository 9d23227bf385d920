#pragma once

#include "DataTable.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QPrinter;
class QTextDocument;

// What a print button hands to the report template manager: the master rows, the
// detail rows (or the master rows again) and the print settings, under the names
// the templates use: RMDBDataSet1, RMDBDataSet2 and RMDBDataSetSystemInfo.
struct ReportData
{
    DataTable master;
    std::optional<DataTable> detail;
    std::optional<DataTable> printSettings;
    // Lists that print one line per master row bind the master as detail too, so a
    // sort of the master orders the lines as well.
    bool masterIsDetail = false;

    const DataTable *detailTable() const;
};

// Report templates are HTML files that QTextDocument renders. Tokens name the data:
//   {{RMDBDataSet1.field}}            a value of the first master row (likewise
//                                     RMDBDataSetSystemInfo, and RMDBDataSet2 outside
//                                     a detail row)
//   {{RMDBDataSet2.je|#,##0.00}}      a number pattern after a bar
//   {{#RMDBDataSet2.field}}           the field's caption
//   {{SUM(RMDBDataSet2.je)|#,##0.00}} the sum of the field's numbers over all rows of
//                                     the data set (empty when none is a number), for
//                                     footers and totals
// A table row holding value tokens of RMDBDataSet2 (sums aside) repeats once per
// detail row. A cell holding tokens with the field "*" repeats once per field of that
// data set, "*" standing for each field, so a template can show data it does not
// name. Rows and cells are those the HTML makes, closed by their end tags or not.
// Fields and data sets that are not there give empty text.
namespace ReportTemplate {

// The model template every new template starts from, in the report folder.
QString modelFileName();
// The font the reports are set in: one that holds the Chinese characters.
QString fontFamily();

// The template with its tokens replaced and its repeating rows and cells repeated.
QString fill(const QString &templateHtml, const ReportData &data);

// The filled HTML as a document in the report font.
std::unique_ptr<QTextDocument> document(const QString &filledHtml);

// Lays the document out on the printer's pages, each with "第 n 页 / 共 m 页" at its
// foot. Returns an empty text, or why the printer could not be used.
QString print(QTextDocument &document, QPrinter &printer);

// Fills the template and prints it as above, giving the number of pages printed. A
// long detail table is laid out a few pages at a time, with the column widths of the
// first rows, and pages of rows of one line each are drawn from one page of blank rows,
// so that the time grows with the rows and not faster.
QString print(const QString &templateHtml, const ReportData &data, QPrinter &printer, int *pageCount = nullptr);

// The filled report as one worksheet: each line outside tables in a row of its own,
// each table row in a row with its cells; a cell that is one value keeps its type
// (numbers and dates as such). Returns an empty text on success, else why the file
// could not be written; what the writer changed on the way goes to warnings.
QString exportToExcel(const QString &templateHtml, const ReportData &data, const QString &fileName,
                      QStringList *warnings = nullptr);

} // namespace ReportTemplate
