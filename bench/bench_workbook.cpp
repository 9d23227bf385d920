// Reads a 10,000-row product sheet and imports it. The reading is timed against the
// least the libraries need to read the same file (libzip and an XML stream reader,
// every cell kept); the import against that reading, where it should cost no more than
// three times as much, and against the bare inserts (one statement a row in one
// transaction, or 500 rows a statement on the shop, where the server may be a round trip
// away); the products each writes are compared. Into fresh SQLite files, or
// into the shop the environment names, every run rolled back.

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

// The rows that hold a cell and the sum of the numbers, as the plain scan counts them.
Bench::Tally cellTally(const WorkbookReader &reader)
{
    Bench::Tally tally;
    for (int r = 1; r <= reader.lastRow(); ++r) {
        bool any = false;
        for (int c = 1; c <= reader.lastColumn(); ++c) {
            const WorkbookCell cell = reader.cell(r, c);
            any = any || cell.kind != WorkbookCell::Kind::Blank;
            if (cell.kind == WorkbookCell::Kind::Number)
                tally.sum += cell.number;
        }
        tally.rows += any ? 1 : 0;
    }
    return tally;
}

std::unique_ptr<Db> freshDatabase(const QString &file)
{
    DbConfig config;
    config.file = file;
    SchemaCreator::createFile(config, u"bench"_s);
    return Db::open(config);
}

// The products an import wrote: those after the given id, every column it fills.
Bench::Tally productsWritten(const Db &db, int afterId)
{
    return Bench::rowsTally(db, u"select xcdm, pm, gg, bh, ys, bzfs, dw, kcdw, bzdw, dbzzs, mz, xlID, xl, kcsl, MaxSL, "
                                "MinSL, lsdj from cpInfo where AutoID > ? order by AutoID"_s,
                            {afterId});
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
    Bench::Tally programCells;
    const double programReading = best([&] {
        WorkbookReader reader;
        const QString error = reader.open(sheetFile);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        products = ProductImport::readRows(reader, ProductImportLayout(), nullptr);
    });
    {
        WorkbookReader reader;
        reader.open(sheetFile);
        programCells = cellTally(reader);
    }
    if (products.size() != rowCount) {
        std::fprintf(stderr, "read %lld rows, expected %d\n", qlonglong(products.size()), rowCount);
        return 1;
    }
    Bench::Tally scanned;
    const double reading = best([&] {
        const std::optional<Bench::Tally> tally = Bench::scanXlsx(sheetFile);
        if (!tally)
            qFatal("cannot scan %s", qPrintable(sheetFile));
        scanned = *tally;
    });
    Bench::compared(u"read a product sheet of %1 rows (.xlsx)"_s.arg(rowCount), programReading * 1000, programCells,
                    reading * 1000, scanned);

    if (const std::optional<DbConfig> shop = Bench::shopFromEnvironment()) {
        try {
            std::unique_ptr<Db> db = Db::open(*shop);
            const int series = db->scalar(u"select min(AutoID) from xlInfo where xl = 1"_s).toInt();
            NullProgress progress;
            const int lastProduct = db->scalar(u"select coalesce(max(AutoID), 0) from cpInfo"_s).toInt();
            double import = 1e18, bare = 1e18;
            Bench::Tally imported, inserted;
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
                    for (qsizetype start = 0; start < products.size(); start += 500) {
                        const qsizetype end = std::min<qsizetype>(start + 500, products.size());
                        QVariantList params;
                        for (qsizetype i = start; i < end; ++i) {
                            const ImportedProduct &p = products.at(i);
                            params << p.xcdm << p.pm << p.gg << p.bh << p.ys << p.bzfs << p.dw << p.dbzzs << p.mz
                                   << series << int(p.MaxSL) << int(p.MinSL) << p.lsdj;
                        }
                        db->exec(u"insert into cpInfo (xcdm, pm, gg, bh, ys, bzfs, dw, kcdw, bzdw, dbzzs, mz, xlID, "
                                 "xl, kcsl, MaxSL, MinSL, lsdj) values "_s
                                     + row + (u", "_s + row).repeated(end - start - 1),
                                 params);
                    }
                    tx.commit();
                }));
                inserted = productsWritten(*db, lastProduct);
            }
            const Bench::Check written = Bench::check(u"product sheet import"_s, imported, inserted);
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
                      "MaxSL, MinSL, lsdj) values (?, ?, ?, ?, ?, ?, ?, '', '', ?, ?, 1, 1, 0, ?, ?, ?)"_s);
            for (const ImportedProduct &p : products) {
                for (const QVariant &v : QVariantList{p.xcdm, p.pm, p.gg, p.bh, p.ys, p.bzfs, p.dw, p.dbzzs, p.mz,
                                                      int(p.MaxSL), int(p.MinSL), p.lsdj})
                    q.addBindValue(v);
                if (!q.exec())
                    qFatal("bare insert failed");
            }
            c.commit();
        }
        QSqlDatabase::removeDatabase(u"bare"_s);
    });

    const Bench::Check written = Bench::check(u"product sheet import"_s, productsWritten(*importDbs.front(), 0),
                                              productsWritten(*Db::open(bareConfig), 0));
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
