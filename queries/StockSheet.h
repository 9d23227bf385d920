#pragma once

#include "Choosers.h"

#include <QString>

class DataTable;
class Db;

// The fields of the stock list's rows, as the stock window fills them and the
// export writes them.
namespace StockListFields {
inline constexpr auto kcid = "kcid";   // kcInfo.AutoID; empty on grouped rows
inline constexpr auto xh = "xh";
inline constexpr auto ys = "ys";
inline constexpr auto xcdm = "xcdm";
inline constexpr auto pm = "pm";
inline constexpr auto gg = "gg";
inline constexpr auto dw = "dw";
inline constexpr auto bh = "bh";
inline constexpr auto xccd = "xccd";
inline constexpr auto sl = "sl";
inline constexpr auto dj = "dj";
inline constexpr auto je = "je";
inline constexpr auto cpid = "cpid";
inline constexpr auto mz = "mz";
inline constexpr auto zl = "zl";
inline constexpr auto zzl = "zzl";
inline constexpr auto ckmc = "ckmc";
inline constexpr auto xlmc = "xlmc";
inline constexpr auto cjmc = "cjmc";
}

struct StockImportResult
{
    // Empty when every row was written; else the row number and why, and nothing was written.
    QString refusal;
    int rows = 0;
    bool ok() const { return refusal.isEmpty(); }
};

// Stock rows to and from a workbook.
namespace StockSheet {
// Writes the listed rows to an .xlsx file: the stock-row id first, then the columns
// the view shows, titles in row 1. Empty when written, else why nothing was.
QString exportRows(const QString &fileName, bool profiles, bool grouped, const DataTable &rows);
// Reads and checks every row first, then writes them all in one transaction. Throws
// DbError when the database fails; nothing is written then.
StockImportResult importRows(Db &db, const StockImportParams &params);
}
