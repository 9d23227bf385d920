#pragma once

#include <QList>
#include <QString>

class Db;
class Progress;
class WorkbookReader;

// Where the fields of a product are on the sheet: columns and the first data row,
// counted from 1 as in Excel.
struct ProductImportLayout
{
    int xcdm = 2;
    int pm = 3;
    int gg = 4;
    int bh = 5;
    int ys = 6;
    int bzfs = 7;
    int dw = 8;
    int dbzzs = 9;
    int mz = 10;
    int MaxSL = 11;
    int MinSL = 12;
    int lsdj = 13;
    int firstRow = 2;
};

// One product as read from its sheet row.
struct ImportedProduct
{
    int row = 0;
    QString xcdm, pm, gg, bh, ys, bzfs, dw;
    double dbzzs = 0, mz = 0, lsdj = 0;
    qint64 MaxSL = 0, MinSL = 0;
};

// Appends the products of a sheet to cpInfo, all into one series. An empty number cell
// counts as 0; a row the database cannot hold fails the whole import.
class ProductImport
{
public:
    // The rows from the first data row down to the first whose trimmed name is empty.
    // A number cell that holds no plain number or one the columns cannot hold, or a text
    // longer than its column takes, is an error naming its row and column; the text is
    // returned through error and no rows are.
    static QList<ImportedProduct> readRows(const WorkbookReader &sheet, const ProductImportLayout &layout,
                                           QString *error);
    // Inserts every product in one transaction; a refused row throws DbError naming
    // its sheet row, a series that is gone VanishedRow, and nothing is written.
    static void insert(Db &db, const QList<ImportedProduct> &products, int seriesId, int kind, Progress &progress);
};
