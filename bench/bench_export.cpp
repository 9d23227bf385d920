// Exporting 100,000 rows of a grid to .xlsx through the grids' export, against
// libxlsxwriter writing the same cells itself. The rows are the shop's newest
// sales lines with their documents and products (repeated up to 100,000 when the
// shop has fewer), read before the clock runs; both files are read back and their cells
// compared. On the shop the environment names, or on a small shop generated into a
// temporary file.

#include "BenchSupport.h"
#include "DataSetExport.h"
#include "DataTable.h"
#include "Db.h"
#include "SchemaCreator.h"
#include "ShopGenerator.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace {

// Both the number of sales lines read and the number of rows the grid is filled up to.
constexpr int rowCount = 100000;

// The grid's rows: dates as dates, numbers as numbers.
DataTable gridRows(const Db &db)
{
    // Newest lines first by line id, capped at rowCount; the customer is a left join, so a
    // document without one still gives a row, with an empty name from toString.
    QSqlQuery q = db.query(u"select m.xsbh, m.xsrq, k.dwmc, p.xcdm, p.pm, c.xccd, c.xscd, c.xssl, c.sjzl, c.dj "
                           "from xsd_c c join xsd_m m on m.AutoID = c.xsdId join cpInfo p on p.AutoID = c.cpId "
                           "left join KeHuInfo k on k.AutoID = m.khId order by c.AutoID desc limit ?"_s,
                           {rowCount});
    DataTable table({u"xsbh"_s, u"xsrq"_s, u"dwmc"_s, u"xcdm"_s, u"pm"_s, u"xccd"_s, u"xscd"_s, u"xssl"_s, u"sjzl"_s,
                     u"dj"_s});
    while (q.next()) {
        // Columns 5 to 9 go in as doubles, so a null length, quantity, weight or price becomes 0;
        // the date goes in as a date-time for the export to write as a date.
        table.appendRow({q.value(0).toString(), dbDateTime(q.value(1)), q.value(2).toString(), q.value(3).toString(),
                         q.value(4).toString(), q.value(5).toDouble(), q.value(6).toDouble(), q.value(7).toDouble(),
                         q.value(8).toDouble(), q.value(9).toDouble()});
    }
    const int read = table.rowCount();
    // Copies rows in their order until rowCount is reached: with 3 rows read, row counts 3, 4, 5
    // pick rows 0, 1, 2, then start over. With no rows read the loop never runs, so no modulo by
    // zero happens.
    while (read > 0 && table.rowCount() < rowCount) {
        const QVariantList copy = table.row(table.rowCount() % read);
        table.appendRow(copy);
    }
    return table;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    DataTable table;
    try {
        std::optional<DbConfig> shop = Bench::shopFromEnvironment();
        if (!shop) {
            DbConfig config;
            config.file = dir.filePath(u"shop.db"_s);
            SchemaCreator::createFile(config, u"bench"_s);
            ShopGenerator(*Db::open(config), *ShopSize::named(u"small"_s), 1).run();
            shop = config;
        }
        // The rows are read once, before either timing, so neither side pays for the query.
        table = gridRows(*Db::open(*shop));
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    QString error;
    // Only the last run's message is kept and checked.
    const double program = Bench::bestMs(3, [&] {
        error = ExportDataSetToExcel(table, dir.filePath(u"grid.xlsx"_s));
    });
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QByteArray bareFile = QFile::encodeName(dir.filePath(u"bare.xlsx"_s));
    const double bare = Bench::bestMs(3, [&] {
        lxw_workbook_options options{};
        // Constant memory mode needs rows written in increasing order, which the loops below keep.
        options.constant_memory = LXW_TRUE;
        lxw_workbook *workbook = workbook_new_opt(bareFile.constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
        lxw_format *dateFormat = workbook_add_format(workbook);
        format_set_num_format(dateFormat, "yyyy-mm-dd hh:mm:ss");
        // Labels go in row 1 and data from row 2 (zero-based), leaving the first sheet row empty.
        for (int c = 0; c < table.columnCount(); ++c)
            worksheet_write_string(sheet, 1, lxw_col_t(c), table.labels().at(c).toUtf8().constData(), nullptr);
        for (int r = 0; r < table.rowCount(); ++r) {
            const lxw_row_t at = lxw_row_t(r + 2);
            worksheet_write_string(sheet, at, 0, table.value(r, 0).toString().toUtf8().constData(), nullptr);
            // Only whole seconds are written; any milliseconds are dropped.
            const QDateTime when = table.value(r, 1).toDateTime();
            lxw_datetime dt{when.date().year(), when.date().month(), when.date().day(),
                            when.time().hour(), when.time().minute(), double(when.time().second())};
            worksheet_write_datetime(sheet, at, 1, &dt, dateFormat);
            // Columns 2 to 4 are written as text and 5 to 9 as numbers, the same types gridRows
            // stored.
            for (int c = 2; c < 5; ++c)
                worksheet_write_string(sheet, at, lxw_col_t(c), table.value(r, c).toString().toUtf8().constData(),
                                       nullptr);
            for (int c = 5; c < 10; ++c)
                worksheet_write_number(sheet, at, lxw_col_t(c), table.value(r, c).toDouble(), nullptr);
        }
        workbook_close(workbook);
    });
    const QString operation = u"export %1 grid rows to .xlsx"_s.arg(table.rowCount());
    // Both files are read back and compared cell by cell; the target ratio is at most twice the
    // bare time.
    Bench::result(operation, program, bare, u"<=2x"_s,
                  Bench::sameCells(operation, dir.filePath(u"grid.xlsx"_s), dir.filePath(u"bare.xlsx"_s)));
    return 0;
}
