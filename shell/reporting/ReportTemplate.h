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
// A table row holding value tokens of RMDBDataSet2 repeats once per detail row. A
// cell holding tokens with the field "*" repeats once per field of that data set,
// "*" standing for each field, so a template can show data it does not name.
// Fields and data sets that are not there give empty text.
namespace ReportTemplate {

// The model template every new template starts from, in the report folder.
QString modelFileName();
// The font the reports are set in: one that holds the Chinese characters.
QString fontFamily();

// Where a numeric value stands in filled text when the filling is for an export.
struct NumberMark
{
    double value = 0;
    QString pattern;
};

// The template with its tokens replaced. With marks, numbers become placeholders
// indexing marks, so an export can write them as numbers.
QString fill(const QString &templateHtml, const ReportData &data, QList<NumberMark> *marks = nullptr);

// The filled HTML as a document in the report font.
std::unique_ptr<QTextDocument> document(const QString &filledHtml);

// Lays the document out on the printer's pages, each with "第 n 页 / 共 m 页" at its
// foot. Returns an empty text, or why the printer could not be used.
QString print(QTextDocument &document, QPrinter &printer);

// The filled report as one worksheet: each line outside tables in a row of its own,
// each table row in a row with its cells, numbers as numbers. Returns an empty text
// on success, else why the file could not be written.
QString exportToExcel(const QString &templateHtml, const ReportData &data, const QString &fileName);

} // namespace ReportTemplate
