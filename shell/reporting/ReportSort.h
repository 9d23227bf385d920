#pragma once

#include <QString>

#include <optional>

class DataTable;

// The order a template's name asks for: a template "X_按field" (or "_按field DESC", or
// a comma list of such) prints its master rows sorted by those fields.
namespace ReportSort {

// What follows "_按" at the first underscore of the name; none when the first
// underscore is not followed by "按".
std::optional<QString> sortTextOf(const QString &templateName);

// Sorts the rows by the sort text (stable; empty values first when ascending). False,
// with the rows left as they were, when the text names a field the table does not
// have or is not a list of "field [ASC|DESC]". An empty text leaves the order alone.
bool sortTable(DataTable &table, const QString &sortText);

} // namespace ReportSort
