// Reads a 10,000-row product sheet and imports it. The reading is timed against the
// least the libraries need to read the same file (libzip and an XML stream reader,
// every cell kept, the products taken from the cells by the layout's columns); the
// import against that reading, where it should cost no more than three times as much,
// and against the reading and the bare inserts of what it read (one statement a row in
// one transaction, or 500 rows a statement on the shop, where the server may be a round
// trip away). The products read, and those each writes, are compared value by value.
// Into fresh SQLite files, or into the shop the environment names, every run rolled back.

#include "BenchSupport.h"
#include "Db.h"
#include "Transaction.h"
#include "ProductImport.h"
#include "Progress.h"
#include "SchemaCreator.h"
#include "WorkbookReader.h"
#include "XlsxWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int rowCount = 10000;

bool writeSheet(const QString &file)
{
    XlsxWriter w(file);
    const QStringList captions = {u"序号"_s, u"代码"_s, u"名称"_s, u"规格"_s, u"壁厚"_s, u"颜色"_s, u"包装方式"_s,
                                  u"单位"_s, u"单包支数"_s, u"米重"_s, u"库存上限"_s, u"库存下限"_s, u"零售单价"_s};
    for (int c = 0; c < captions.size(); ++c)
        w.writeText(0, c, captions[c]);
    for (int r = 1; r <= rowCount; ++r) {
        w.writeNumber(r, 0, r);
        w.writeText(r, 1, u"XC-%1"_s.arg(1000 + r));
        w.writeText(r, 2, u"铝合金型材%1"_s.arg(r % 37));
        w.writeText(r, 3, u"%1x%2"_s.arg(20 + r % 30).arg(10 + r % 20));
        w.writeText(r, 4, u"1.%1"_s.arg(r % 9));
        w.writeText(r, 5, r % 2 ? u"白"_s : u"香槟"_s);
        w.writeText(r, 6, u"捆"_s);
        w.writeText(r, 7, u"支"_s);
        w.writeNumber(r, 8, 6 + r % 4);
        w.writeNumber(r, 9, 0.3 + (r % 50) / 100.0);
        w.writeNumber(r, 10, 500);
        w.writeNumber(r, 11, 20);
        w.writeNumber(r, 12, 18.5 + r % 7);
    }
    const QString error = w.save();
    if (!error.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return error.isEmpty();
}

// A product's fields as the floor and the program give them, texts then numbers.
const QStringList productFields{u"xcdm"_s, u"pm"_s,    u"gg"_s,    u"bh"_s,    u"ys"_s,    u"bzfs"_s,
                                u"dw"_s,   u"dbzzs"_s, u"mz"_s,    u"MaxSL"_s, u"MinSL"_s, u"lsdj"_s};
constexpr int textFields = 7;

QList<Bench::Shown> productColumns()
{
    QList<Bench::Shown> columns;
    for (int f = 0; f < productFields.size(); ++f)
        columns << (f < textFields ? Bench::Shown::text(productFields[f]) : Bench::Shown::number(productFields[f]));
    return columns;
}

// The products of the sheet as the floor takes them from its cells: columns 2 to 8 the
// texts, 9 to 13 the numbers (an empty one 0, the limits whole), from the second row
// down to the first without a name.
QList<QVariantList> sheetProducts(const QList<Bench::ScannedCell> &cells)
{
    QList<QVariantList> products;
    qsizetype i = 0;
    for (int r = 2;; ++r) {
        QVariantList product(productFields.size());
        for (int f = 0; f < productFields.size(); ++f)
            product[f] = f < textFields ? QVariant(QString()) : QVariant(0.0);
        while (i < cells.size() && cells.at(i).row < r)
            ++i;
        for (; i < cells.size() && cells.at(i).row == r; ++i) {
            const Bench::ScannedCell &cell = cells.at(i);
            const int f = cell.column - 2;
            if (f < 0 || f >= productFields.size())
                continue;
            if (f < textFields)
                product[f] = (cell.isText ? cell.text : QString::number(cell.number, 'g', 15)).trimmed();
            else
                product[f] = cell.isText ? cell.text.trimmed().toDouble() : cell.number;
        }
        if (product[1].toString().isEmpty())
            break;
        for (int f : {9, 10})
            product[f] = std::trunc(product[f].toDouble());
        products << product;
    }
    return products;
}

// The products the program read, as a table of the fields above.
DataTable programTable(const QList<ImportedProduct> &products)
{
    DataTable table(productFields);
    for (const ImportedProduct &p : products)
        table.appendRow({p.xcdm, p.pm, p.gg, p.bh, p.ys, p.bzfs, p.dw, p.dbzzs, p.mz, double(p.MaxSL), double(p.MinSL),
                         p.lsdj});
    return table;
}

DataTable floorTable(const QList<QVariantList> &products)
{
    DataTable table(productFields);
    for (const QVariantList &p : products)
        table.appendRow(p);
    return table;
}

// The floor's reading: the cells, then the products in them.
QList<QVariantList> floorRead(const QString &file)
{
    QList<Bench::ScannedCell> cells;
    if (!Bench::scanXlsx(file, {}, &cells))
        qFatal("cannot scan %s", qPrintable(file));
    return sheetProducts(cells);
}

// One product's values in the order of the insert below, after its bound series.
QVariantList insertValues(const QVariantList &p, int series)
{
    return {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], series, int(p[9].toDouble()),
            int(p[10].toDouble()), p[11]};
}

std::unique_ptr<Db> freshDatabase(const QString &file)
{
    DbConfig config;
    config.file = file;
    SchemaCreator::createFile(config, u"bench"_s);
    return Db::open(config);
}

// The products an import wrote: those after the given id, every column it fills.
const QStringList writtenFields{u"xcdm"_s, u"pm"_s,    u"gg"_s,  u"bh"_s, u"ys"_s,   u"bzfs"_s,  u"dw"_s,
                                u"kcdw"_s, u"bzdw"_s,  u"dbzzs"_s, u"mz"_s, u"xlID"_s, u"xl"_s,  u"kcsl"_s,
                                u"MaxSL"_s, u"MinSL"_s, u"lsdj"_s};

DataTable productsWritten(const Db &db, int afterId)
{
    // %1: the fixed column list above; the id is bound.
    QSqlQuery q = db.query(u"select %1 from cpInfo where AutoID > ? order by AutoID"_s.arg(writtenFields.join(u", "_s)),
                           {afterId});
    DataTable table(writtenFields);
    while (q.next()) {
        QVariantList row;
        for (int c = 0; c < writtenFields.size(); ++c)
            row << q.value(c);
        table.appendRow(row);
    }
    return table;
}

QList<Bench::Shown> writtenColumns()
{
    QList<Bench::Shown> columns;
    for (int f = 0; f < writtenFields.size(); ++f)
        columns << (f < 9 ? Bench::Shown::text(writtenFields[f]) : Bench::Shown::number(writtenFields[f]));
    return columns;
}

// The best of three runs, in seconds.
double best(const std::function<void()> &run)
{
    double seconds = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        seconds = std::min(seconds, timer.nsecsElapsed() / 1e9);
    }
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString sheetFile = dir.filePath(u"products.xlsx"_s);
    if (!writeSheet(sheetFile))
        return 1;

    QList<ImportedProduct> products;
    const double programReading = best([&] {
        WorkbookReader reader;
        const QString error = reader.open(sheetFile);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        products = ProductImport::readRows(reader, ProductImportLayout(), nullptr);
    });
    if (products.size() != rowCount) {
        std::fprintf(stderr, "read %lld rows, expected %d\n", qlonglong(products.size()), rowCount);
        return 1;
    }
    QList<QVariantList> scanned;
    const double reading = best([&] { scanned = floorRead(sheetFile); });
    const QString readOperation = u"read a product sheet of %1 rows (.xlsx)"_s.arg(rowCount);
    Bench::result(readOperation, programReading * 1000, reading * 1000, u"<=2x"_s,
                  Bench::sameRows(readOperation, programTable(products), productColumns(), floorTable(scanned)));

    if (const std::optional<DbConfig> shop = Bench::shopFromEnvironment()) {
        try {
            std::unique_ptr<Db> db = Db::open(*shop);
            const int series = db->scalar(u"select min(AutoID) from xlInfo where xl = 1"_s).toInt();
            NullProgress progress;
            const int lastProduct = db->scalar(u"select coalesce(max(AutoID), 0) from cpInfo"_s).toInt();
            double import = 1e18, bare = 1e18;
            DataTable imported, inserted;
            for (int run = 0; run < 3; ++run) {
                // Rolled back, so the shop keeps its products.
                Transaction outer(*db);
                import = std::min(import, Bench::bestMs(1, [&] {
                    WorkbookReader reader;
                    reader.open(sheetFile);
                    ProductImport::insert(*db, ProductImport::readRows(reader, ProductImportLayout(), nullptr), series,
                                          1, progress);
                }));
                imported = productsWritten(*db, lastProduct);
            }
            for (int run = 0; run < 3; ++run) {
                Transaction outer(*db);
                bare = std::min(bare, Bench::bestMs(1, [&] {
                    // Many rows a statement, so that a server is not asked once a row.
                    const QString row = u"(?, ?, ?, ?, ?, ?, ?, '', '', ?, ?, ?, 1, 0, ?, ?, ?)"_s;
                    Transaction tx(*db);
                    for (qsizetype start = 0; start < scanned.size(); start += 500) {
                        const qsizetype end = std::min<qsizetype>(start + 500, scanned.size());
                        QVariantList params;
                        for (qsizetype i = start; i < end; ++i)
                            params << insertValues(scanned.at(i), series);
                        db->exec(u"insert into cpInfo (xcdm, pm, gg, bh, ys, bzfs, dw, kcdw, bzdw, dbzzs, mz, xlID, "
                                 "xl, kcsl, MaxSL, MinSL, lsdj) values "_s
                                     + row + (u", "_s + row).repeated(end - start - 1),
                                 params);
                    }
                    tx.commit();
                }));
                inserted = productsWritten(*db, lastProduct);
            }
            const Bench::Check written =
                Bench::sameRows(u"product sheet import"_s, imported, writtenColumns(), inserted);
            Bench::result(u"product sheet import, %1 rows, against the libraries reading the sheet"_s.arg(rowCount),
                          import, reading * 1000, u"<=3x"_s, written);
            // The import reads and inserts: its floor is both.
            Bench::result(u"product sheet import, %1 rows, against the libraries reading it and bare inserts"_s.arg(rowCount),
                          import, reading * 1000 + bare, u"<=2x"_s, written);
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 1;
        }
        return 0;
    }

    // The databases are made before the clock runs: only the import is timed.
    std::vector<std::unique_ptr<Db>> importDbs;
    QStringList bareFiles;
    for (int i = 0; i < 3; ++i) {
        importDbs.push_back(freshDatabase(dir.filePath(u"import%1.db"_s.arg(i))));
        bareFiles << dir.filePath(u"bare%1.db"_s.arg(i));
        freshDatabase(bareFiles.last());
    }

    int run = 0;
    NullProgress progress;
    const double import = best([&] {
        WorkbookReader reader;
        reader.open(sheetFile);
        ProductImport::insert(*importDbs.at(run++), ProductImport::readRows(reader, ProductImportLayout(), nullptr),
                              1, 1, progress);
    });

    DbConfig bareConfig;
    bareConfig.file = bareFiles.first();
    run = 0;
    const double bare = best([&] {
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bare"_s);
            c.setDatabaseName(bareFiles.at(run++));
            c.open();
            c.transaction();
            QSqlQuery q(c);
            q.prepare(u"insert into cpInfo (xcdm, pm, gg, bh, ys, bzfs, dw, kcdw, bzdw, dbzzs, mz, xlID, xl, kcsl, "
                      "MaxSL, MinSL, lsdj) values (?, ?, ?, ?, ?, ?, ?, '', '', ?, ?, ?, 1, 0, ?, ?, ?)"_s);
            for (const QVariantList &p : std::as_const(scanned)) {
                for (const QVariant &v : insertValues(p, 1))
                    q.addBindValue(v);
                if (!q.exec())
                    qFatal("bare insert failed");
            }
            c.commit();
        }
        QSqlDatabase::removeDatabase(u"bare"_s);
    });

    const Bench::Check written = Bench::sameRows(u"product sheet import"_s, productsWritten(*importDbs.front(), 0),
                                                 writtenColumns(), productsWritten(*Db::open(bareConfig), 0));
    std::printf("product sheet of %d rows (.xlsx), best of 3 runs on SQLite:\n", rowCount);
    std::printf("  libzip and an XML scan reading it: %.3f s\n", reading);
    std::printf("  bare inserts:       %.3f s\n", bare);
    std::printf("  import (read+save): %.3f s = %.2fx the reading (goal <= 3x), %.2fx the bare inserts\n", import,
                import / reading, import / bare);
    Bench::result(u"product sheet import, %1 rows, against the libraries reading the sheet"_s.arg(rowCount),
                  import * 1000, reading * 1000, u"<=3x"_s, written);
    Bench::result(u"product sheet import, %1 rows, against the libraries reading it and bare inserts"_s.arg(rowCount),
                  import * 1000, (reading + bare) * 1000, u"<=2x"_s, written);
    return 0;
}
