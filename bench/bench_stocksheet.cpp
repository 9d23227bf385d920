// Exports 10,000 stock rows to an .xlsx sheet and imports the sheet back, and prints
// each against the least the workbook libraries need for the same cells in the same
// run: the export against libxlsxwriter writing those cells itself, the import
// (reading, checking, writing the rows) against libzip and an XML stream reader
// reading the cells it needs from the same file. The export's cells are read back and
// compared with libxlsxwriter's; the import takes a stock count in the export's own
// form, and the stock rows it wrote are compared with the figures of the sheet.
//
// With PLDR_BENCH_SHOP (a SQLite file) or PLDR_BENCH_SHOP_PG ("host=... port=...
// user=... dbname=...") it runs on that generated shop and generates nothing; the
// import is rolled back there, so the shop keeps its values. Otherwise it makes a
// SQLite database of its own.

#include "BenchSupport.h"
#include "DataTable.h"
#include "Db.h"
#include "StockSheet.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int rowCount = 10000;

void generate(Db &db)
{
    Transaction tx(db);
    QList<int> warehouses;
    for (int i = 0; i < 5; ++i)
        warehouses << db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"仓库%1"_s.arg(i)});
    const int maker = db.insert(u"insert into cjInfo (cjmc, lx) values ('厂家', 1)"_s);
    const int series = db.insert(u"insert into xlInfo (xlmc, cjInfoId, xl) values ('系列', ?, 1)"_s, {maker});
    for (int i = 0; i < rowCount / 5; ++i) {
        const int product = db.insert(u"insert into cpInfo (xcdm, pm, gg, bh, ys, dw, xl, mz, xlID) "
                                      "values (?, ?, '60x40', '1.4', '白', '支', 1, ?, ?)"_s,
                                      {u"C%1"_s.arg(i), u"型材%1"_s.arg(i % 37), 0.5 + i % 9 / 10.0, series});
        for (int w : warehouses)
            db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, zzl, je, dgzl) values (?, ?, 6000, ?, ?, 100, 3)"_s,
                    {product, w, 1 + i % 40, 3.0 * (1 + i % 40)});
    }
    tx.commit();
}

// The first 10,000 profile rows as the stock window lists them.
DataTable loadRows(Db &db)
{
    QSqlQuery q = db.query(
        u"select k.AutoID as kcid, c.ys, c.xcdm, c.pm, c.gg, c.dw, c.bh, k.xccd, k.sl, k.cpId as cpid, "
        "coalesce(c.mz, 0) as mz, coalesce(k.dgzl * k.sl, 0) as zl, coalesce(k.zzl, 0) as zzl, w.ckmc, s.xlmc, m.cjmc "
        "from kcInfo k join cpInfo c on c.AutoID = k.cpId join ckInfo w on w.AutoID = k.ckId "
        "join xlInfo s on s.AutoID = c.xlID join cjInfo m on m.AutoID = s.cjInfoId "
        "where c.xl = 1 and k.sl is not null and k.sl <> 0 order by k.AutoID limit ?"_s,
        {rowCount});
    DataTable rows = DataTable::fromQuery(q);
    const int xh = rows.columnOf(u"xh"_s);
    if (xh < 0) {
        DataTable numbered(QStringList{u"xh"_s} + rows.fields());
        for (int r = 0; r < rows.rowCount(); ++r)
            numbered.appendRow(QVariantList{r + 1} + rows.row(r));
        return numbered;
    }
    return rows;
}

// The same cells written by libxlsxwriter alone: the export's titles, empty texts left
// out and empty figures written as 0.
void bareWrite(const QString &file, const DataTable &rows)
{
    static const char *fields[] = {"kcid", "xh", "ys", "xcdm", "pm", "gg", "dw", "bh", "xccd", "sl",
                                   "mz", "zl", "zzl", "ckmc", "xlmc", "cjmc"};
    static const char *titles[] = {"AutoID", "序号", "表面及颜色", "代码", "型材", "规格", "单位", "壁厚",
                                   "型材长度", "库存数量", "理论米重", "理论重量", "实际重量", "仓库", "系列", "厂家"};
    static const bool numeric[] = {true, true, false, false, false, false, false, false, true, true,
                                   true, true, true, false, false, false};
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    QList<int> columns;
    for (int c = 0; c < 16; ++c) {
        columns << rows.columnOf(QString::fromLatin1(fields[c]));
        worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c], nullptr);
    }
    for (int r = 0; r < rows.rowCount(); ++r) {
        for (int c = 0; c < 16; ++c) {
            const QVariant value = rows.value(r, columns.at(c));
            if (numeric[c]) {
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), value.toDouble(), nullptr);
            } else if (const QString text = value.toString(); !text.trimmed().isEmpty()) {
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), text.toUtf8().constData(), nullptr);
            }
        }
    }
    workbook_close(workbook);
}

// The rows after a stock count: every third held one piece more, weighing 1.5 more.
DataTable counted(DataTable rows)
{
    const int quantity = rows.columnOf(u"sl"_s);
    const int weight = rows.columnOf(u"zzl"_s);
    for (int r = 0; r < rows.rowCount(); r += 3) {
        rows.setValue(r, quantity, rows.value(r, quantity).toDouble() + 1);
        rows.setValue(r, weight, rows.value(r, weight).toDouble() + 1.5);
    }
    return rows;
}

// The ids, counts and weights the import wrote into the stock rows the sheet names.
Bench::Tally written(const Db &db, const QList<Bench::ScannedCell> &cells)
{
    Bench::Tally tally;
    for (const Bench::ScannedCell &cell : cells) {
        if (cell.row == 1 || cell.column != 1)
            continue;
        QSqlQuery q = db.query(u"select AutoID, sl, zzl from kcInfo where AutoID = ?"_s, {int(cell.number)});
        if (!q.next())
            continue;
        for (int c = 0; c < 3; ++c)
            tally.add(q.value(c), c);
        ++tally.rows;
    }
    return tally;
}

// The ids, counts and weights the sheet holds below its titles.
Bench::Tally inSheet(const QList<Bench::ScannedCell> &cells)
{
    Bench::Tally tally;
    for (const Bench::ScannedCell &cell : cells) {
        if (cell.row == 1)
            continue;
        const int position = cell.column == 1 ? 0 : cell.column == 10 ? 1 : cell.column == 13 ? 2 : -1;
        if (position == 0)
            ++tally.rows;
        if (position >= 0)
            tally.add(cell.number, position);
    }
    return tally;
}

// The best of three runs, in milliseconds.
double best(const std::function<void()> &run)
{
    double ms = 1e12;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        ms = std::min(ms, timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bool own = false;
    std::unique_ptr<Db> db;
    try {
        db = Bench::openShop(dir.path(), generate, &own);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 0;
    }
    const DataTable rows = loadRows(*db);
    const QString sheet = dir.filePath(u"stock.xlsx"_s);
    const QString bareSheet = dir.filePath(u"bare.xlsx"_s);

    QString error;
    const double exportMs = best([&] { error = StockSheet::exportRows(sheet, true, false, rows); });
    if (!error.isEmpty())
        std::fprintf(stderr, "export: %s\n", qPrintable(error));
    const double bareWriteMs = best([&] { bareWrite(bareSheet, rows); });
    std::printf("%d profile stock rows (%s, %s), best of 3 runs\n", int(rows.rowCount()),
                db->engine() == Engine::PostgreSQL ? "PostgreSQL" : "SQLite", own ? "own data" : "generated shop");
    Bench::result(u"stock export %1 rows"_s.arg(rows.rowCount()), exportMs, bareWriteMs, u"<=2x"_s,
                  Bench::sameCells(u"stock export"_s, sheet, bareSheet));

    // What a person imports: the sheet of a stock count, in the export's own form.
    const QString countSheet = dir.filePath(u"counted.xlsx"_s);
    error = StockSheet::exportRows(countSheet, true, false, counted(rows));
    if (!error.isEmpty())
        std::fprintf(stderr, "export: %s\n", qPrintable(error));
    QList<Bench::ScannedCell> figures;
    Bench::scanXlsx(countSheet, {1, 10, 13}, &figures);
    StockImportResult imported;
    Bench::Tally wrote;
    double importMs = 1e12;
    for (int run = 0; run < 3; ++run) {
        // Rolled back, so that every run, and the shop, starts from the same values.
        Transaction keep(*db);
        importMs = std::min(importMs, Bench::bestMs(1, [&] {
            imported = StockSheet::importRows(*db, {countSheet, 2, rowCount, 1, 10, 13});
        }));
        wrote = written(*db, figures);
    }
    if (!imported.ok())
        std::fprintf(stderr, "import: %s\n", qPrintable(imported.refusal));
    // The cells the import reads: the titles it checks, the id, quantity and weight.
    Bench::Tally scanned;
    const double readMs =
        best([&] { scanned = Bench::scanXlsx(countSheet, {1, 2, 5, 10, 13}).value_or(Bench::Tally()); });
    Bench::Check check = Bench::check(u"stock import"_s, wrote, inSheet(figures));
    // Its title row aside.
    if (scanned.rows - 1 != imported.rows) {
        std::printf("the import took %d rows, the plain reading found %d\n", imported.rows, scanned.rows - 1);
        check = Bench::Check::Differs;
    }
    Bench::result(u"stock import %1 rows"_s.arg(imported.rows), importMs, readMs, u"<=3x"_s, check);
    return 0;
}
