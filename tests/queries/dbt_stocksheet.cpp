/*
 * Tests the round trip of stock rows to an xlsx workbook and back: exporting the stock list, then
 * importing edited quantities and weights from the sheet. StockShop builds a fresh test database
 * holding three profile rows and two hardware rows. Its list() mirrors the stock window's query
 * for the exporter, and snapshot() records id, quantity, weight and value so each test can compare
 * the database before and after. Tests export with StockSheet::exportRows, change cells through
 * rewriteSheet or write a sheet of their own with XlsxWriter, then run StockSheet::importRows. A
 * refused import must leave the snapshot unchanged and report zero rows.
 */
#include "DataTable.h"
#include "Db.h"
#include "Money.h"
#include "QueryShop.h"
#include "StockSheet.h"
#include "TestDb.h"
#include "TestFiles.h"
#include "Transaction.h"
#include "WorkbookReader.h"
#include "XlsxSheet.h"
#include "XlsxWriter.h"

#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>

// Stock rows out to a workbook and corrected quantities and weights back in.
class TestStockSheet : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before every test function, so each test starts behind this check.
    void init() { PLDR_REQUIRE_ENGINE(); }
    void exportLaysOutTheView_data();
    void exportLaysOutTheView();
    void editedCellsComeBackAndNothingElse();
    void badRowWritesNothing_data();
    void badRowWritesNothing();
    void hardwareSheetReadWithProfileColumnsIsRefused();
    void rowLimitCountsRowsAndBlankIdStops_data();
    void rowLimitCountsRowsAndBlankIdStops();
    void recountFromBelowZeroKeepsTheRowsPrice();
    void missingFileIsRefused();
    void rowDeletedByAnotherWorkstationStopsTheImport();
};

namespace {

namespace F = StockListFields;

// A shop with three profile rows and two hardware rows in two warehouses.
struct StockShop
{
    TestDb t;
    // Must stay declared after t: members are built in declaration order, and shop needs t's
    // database already open.
    QueryShop shop{t.db()};
    QList<int> profileRows;
    QList<int> hardwareRows;

    StockShop()
    {
        const int p1 = shop.product(u"P1"_s, 1, 1.2);
        const int p2 = shop.product(u"P'2"_s, 1, 0.8);
        const int h1 = shop.product(u"H1"_s, 2);
        // row() sets the value to 100 plus the count, so these rows are worth 110, 98 and 103.5.
        // The second row is the below-zero one (-2 bars, -14.4 kg) in warehouse B.
        profileRows << row(p1, shop.warehouseA, 6000, 10, 72) << row(p1, shop.warehouseB, 6000, -2, -14.4)
                    << row(p2, shop.warehouseA, 4500, 3.5, 12.6);
        hardwareRows << row(h1, shop.warehouseA, 0, 40, 0) << row(h1, shop.warehouseB, 0, 7, 0);
    }
    int row(int product, int warehouse, double barLength, double count, double weight)
    {
        // A product without a metre weight reads as 0. The per-bar weight becomes metreWeight *
        // barLength / 1000; for P1 that is 1.2 * 6000 / 1000 = 7.2, so list() shows 72 for 10
        // bars.
        const double metreWeight = t.db().scalar(u"select coalesce(mz, 0) from cpInfo where AutoID = ?"_s, {product}).toDouble();
        // Returns the new row's id, which the constructor collects into profileRows or
        // hardwareRows.
        return t.db().insert(u"insert into kcInfo (cpId, ckId, xccd, sl, zzl, je, dgzl) values (?, ?, ?, ?, ?, ?, ?)"_s,
                             {product, warehouse, barLength, count, weight, 100 + count, metreWeight * barLength / 1000});
    }
    // The rows as the stock window lists them.
    DataTable list(bool profiles)
    {
        // Price is fixed at 9.5 and the amount is 9.5 * quantity, so the exported amount never
        // comes from the stored value je. Ordering by id keeps sheet rows in the order of
        // profileRows and hardwareRows.
        QSqlQuery q = t.db().query(
            u"select k.AutoID as kcid, c.ys, c.xcdm, c.pm, c.gg, c.dw, c.bh, k.xccd, k.sl, k.cpId as cpid, c.mz, "
            "k.dgzl * k.sl as zl, k.zzl, 9.5 as dj, 9.5 * k.sl as je, w.ckmc, s.xlmc, m.cjmc "
            "from kcInfo k join cpInfo c on c.AutoID = k.cpId join ckInfo w on w.AutoID = k.ckId "
            "join xlInfo s on s.AutoID = c.xlID join cjInfo m on m.AutoID = s.cjInfoId "
            "where c.xl = ? order by k.AutoID"_s,
            {profiles ? 1 : 2});
        return DataTable::fromQuery(q);
    }
    // Every stock row's id, quantity, weight and value, in id order.
    QList<QVariantList> snapshot()
    {
        QList<QVariantList> rows;
        // Rows are inserted in order, so indices 0 to 2 are the profile rows and 3 to 4 the
        // hardware rows. Each entry holds [0] id, [1] quantity, [2] weight, [3] value.
        QSqlQuery q = t.db().query(u"select AutoID, sl, zzl, je from kcInfo order by AutoID"_s);
        while (q.next())
            rows << QVariantList{q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()};
        return rows;
    }
    QString file(const QString &name) const { return t.folder() + u'/' + name; }
};

// Copies the first sheet cell by cell with the program's writer, with some cells
// replaced ((row, column) from 1, as in Excel); NaN and infinite numbers, which the
// writer refuses, are patched in afterwards.
void rewriteSheet(const QString &from, const QString &to, const QHash<QPair<int, int>, QVariant> &changes)
{
    WorkbookReader reader;
    // A failing QCOMPARE inside a void helper returns only from this helper; the calling test
    // still records the failure.
    QCOMPARE(reader.open(from), QString());
    XlsxWriter writer(to);
    QHash<QString, QString> unwritable;
    for (int r = 1; r <= reader.lastRow(); ++r) {
        for (int c = 1; c <= reader.lastColumn(); ++c) {
            // Keys are 1-based (row, column); a replaced cell skips the copy of the original
            // below.
            const auto changed = changes.constFind({r, c});
            if (changed != changes.constEnd()) {
                const double number = changed->toDouble();
                if (changed->typeId() == QMetaType::QString) {
                    writer.writeText(r - 1, c - 1, changed->toString());
                } else if (std::isfinite(number)) {
                    writer.writeNumber(r - 1, c - 1, number);
                } else {
                    writer.writeNumber(r - 1, c - 1, 0);
                    // The cell name is built from a single letter, which covers columns A to Z;
                    // column 13, row 3 gives "M3".
                    unwritable.insert(QChar(u'A' + c - 1) + QString::number(r),
                                      std::isnan(number) ? u"NaN"_s : number < 0 ? u"-INF"_s : u"INF"_s);
                }
                continue;
            }
            const WorkbookCell cell = reader.cell(r, c);
            // Cells of any other kind are not written, so blank cells stay blank in the copy.
            if (cell.kind == WorkbookCell::Kind::Number)
                writer.writeNumber(r - 1, c - 1, cell.number);
            else if (cell.kind == WorkbookCell::Kind::Text)
                writer.writeText(r - 1, c - 1, cell.text);
        }
    }
    QCOMPARE(writer.save(), QString());
    // The file is patched only when a NaN or infinite value was replaced by the 0 placeholder.
    QVERIFY(unwritable.isEmpty() || setXlsxNumbers(to, unwritable));
}

StockImportParams profileColumns(const QString &file)
{
    // First data row 2, up to 999 rows, id in column 1, quantity in column 10 (J) and weight in
    // column 13 (M), as the profile export lays them out.
    return {file, 2, 999, 1, 10, 13};
}

// "A1" for column 0 of row 1.
QString cellName(qsizetype column, int row)
{
    // Only columns 0 to 25 map to a single letter.
    return QChar(char16_t(u'A' + column)) + QString::number(row);
}

} // namespace

void TestStockSheet::exportLaysOutTheView_data()
{
    QTest::addColumn<bool>("profiles");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("quantityCell");
    QTest::addColumn<QString>("weightCell");
    // For profiles the quantity title sits in column J and the actual weight in column M. For
    // hardware, which has no length or theoretical weight columns, they sit in H and K.
    QTest::newRow("profiles") << true << false
                              << QStringList{u"AutoID"_s, u"序号"_s, u"表面及颜色"_s, u"代码"_s, u"型材"_s, u"规格"_s,
                                             u"单位"_s, u"壁厚"_s, u"型材长度"_s, u"库存数量"_s, u"理论米重"_s,
                                             u"理论重量"_s, u"实际重量"_s, u"仓库"_s, u"系列"_s, u"厂家"_s}
                              << u"J"_s << u"M"_s;
    QTest::newRow("hardware") << false << false
                              << QStringList{u"AutoID"_s, u"序号"_s, u"表面及颜色"_s, u"代码"_s, u"五金"_s, u"规格"_s,
                                             u"单位"_s, u"库存数量"_s, u"单价"_s, u"金额"_s, u"实际重量"_s, u"仓库"_s,
                                             u"系列"_s, u"厂家"_s}
                              << u"H"_s << u"K"_s;
    // Grouped profiles lose the warehouse column, so series and manufacturer move one column left.
    QTest::newRow("grouped profiles") << true << true
                                      << QStringList{u"AutoID"_s, u"序号"_s, u"表面及颜色"_s, u"代码"_s, u"型材"_s,
                                                     u"规格"_s, u"单位"_s, u"壁厚"_s, u"型材长度"_s, u"库存数量"_s,
                                                     u"理论米重"_s, u"理论重量"_s, u"实际重量"_s, u"系列"_s, u"厂家"_s}
                                      << u"J"_s << u"M"_s;
}

void TestStockSheet::exportLaysOutTheView()
{
    QFETCH(bool, profiles);
    QFETCH(bool, grouped);
    QFETCH(QStringList, titles);
    QFETCH(QString, quantityCell);
    QFETCH(QString, weightCell);
    StockShop s;
    DataTable rows = s.list(profiles);
    // Clearing every id mimics a grouped list; column A of the data rows must then stay empty.
    if (grouped) {
        for (int r = 0; r < rows.rowCount(); ++r)
            rows.setValue(r, rows.columnOf(QString::fromLatin1(F::kcid)), QVariant());
    }
    const QString file = s.file(u"stock.xlsx"_s);
    QCOMPARE(StockSheet::exportRows(file, profiles, grouped, rows), QString());

    const QHash<QString, XlsxCell> cells = readXlsxSheet(file);
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(cells.value(cellName(c, 1)).value, titles.at(c));
    // The export must write no title past the expected last column.
    QVERIFY(!cells.contains(cellName(titles.size(), 1)));
    const int first = (profiles ? s.profileRows : s.hardwareRows).first();
    if (grouped)
        QVERIFY(!cells.contains(u"A2"_s));
    else
        QCOMPARE(cells.value(u"A2"_s), (XlsxCell{false, QString::number(first), {}}));
    // The sequence column counts data rows from 1, so the second data row shows 2.
    QCOMPARE(cells.value(u"B3"_s), (XlsxCell{false, u"2"_s, {}}));
    QCOMPARE(cells.value(u"D2"_s).value, profiles ? u"P1"_s : u"H1"_s);
    QCOMPARE(cells.value(quantityCell + u"2"_s), (XlsxCell{false, profiles ? u"10"_s : u"40"_s, {}}));
    // Row 3 is the second stock row: for profiles the below-zero row in warehouse B at -14.4 kg,
    // for hardware a row with weight 0.
    QCOMPARE(cells.value(weightCell + u"3"_s), (XlsxCell{false, profiles ? u"-14.4"_s : u"0"_s, {}}));
    QCOMPARE(cells.value(cellName(titles.size() - 1, 2)).value, u"某厂"_s);
    QCOMPARE(cells.value(cellName(titles.size() - 2, 2)).value, u"60系列"_s);
    // Warehouse appears only ungrouped; sheet row 3 is in warehouse B.
    if (!grouped)
        QCOMPARE(cells.value(cellName(titles.size() - 3, 3)).value, u"二号库"_s);
}

void TestStockSheet::editedCellsComeBackAndNothingElse()
{
    StockShop s;
    const QString exported = s.file(u"stock.xlsx"_s);
    QCOMPARE(StockSheet::exportRows(exported, true, false, s.list(true)), QString());
    QList<QVariantList> expected = s.snapshot();

    const QString edited = s.file(u"edited.xlsx"_s);
    // Sheet row 3, column 10 is the second stock row's quantity; sheet row 4, column 13 is the
    // third row's weight.
    rewriteSheet(exported, edited, {{{3, 10}, 5.0}, {{4, 13}, 13.25}});
    const StockImportResult result = StockSheet::importRows(s.t.db(), profileColumns(edited));
    QCOMPARE(result.refusal, QString());
    QCOMPARE(result.rows, 3);
    // A quantity-only change leaves weight and value as they were.
    expected[1][1] = 5.0;
    expected[2][2] = 13.25;
    // A recount keeps what a kilogram of the row is worth.
    expected[2][3] = Money::round(103.5 * 13.25 / 12.6, 4);
    QCOMPARE(s.snapshot(), expected);
}

void TestStockSheet::badRowWritesNothing_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("refusal");
    // Column 1 is the id, 10 the quantity and 13 the actual weight; every case breaks sheet row 3.
    QTest::newRow("unknown id") << 1 << QVariant(987654.0) << u"第3行：没有ID为987654的库存记录。"_s;
    QTest::newRow("id not whole") << 1 << QVariant(2.5) << u"第3行：ID“2.5”不是库存记录的编号。"_s;
    QTest::newRow("text quantity") << 10 << QVariant(u"五"_s) << u"第3行第10列(库存数量)[五]不是有效的数字!"_s;
    QTest::newRow("NaN quantity") << 10 << QVariant(std::nan("")) << u"第3行第10列(库存数量)[nan]不是有效的数字!"_s;
    QTest::newRow("1e308 quantity") << 10 << QVariant(1e308) << u"第3行第10列(库存数量)[1e+308]超出允许的范围!"_s;
    QTest::newRow("-INF weight") << 13 << QVariant(-HUGE_VAL) << u"第3行第13列(实际重量)[-inf]不是有效的数字!"_s;
    QTest::newRow("blank weight") << 13 << QVariant(u" "_s) << u"请填写第3行第13列(实际重量)!"_s;
}

void TestStockSheet::badRowWritesNothing()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QString, refusal);
    StockShop s;
    const QString exported = s.file(u"stock.xlsx"_s);
    QCOMPARE(StockSheet::exportRows(exported, true, false, s.list(true)), QString());
    const QList<QVariantList> before = s.snapshot();

    // Row 2 is changed too: it would be written before row 3 were rows written one by one.
    const QString edited = s.file(u"edited.xlsx"_s);
    // Row 2's quantity of 99 must not reach the database, proving that rows are checked before
    // anything is written.
    rewriteSheet(exported, edited, {{{2, 10}, 99.0}, {{3, column}, value}});
    const StockImportResult result = StockSheet::importRows(s.t.db(), profileColumns(edited));
    // Every refusal ends with the same suffix saying nothing was imported.
    QCOMPARE(result.refusal, refusal + u"没有导入任何数据。"_s);
    QCOMPARE(result.rows, 0);
    QCOMPARE(s.snapshot(), before);
}

void TestStockSheet::hardwareSheetReadWithProfileColumnsIsRefused()
{
    StockShop s;
    const QString file = s.file(u"hardware.xlsx"_s);
    QCOMPARE(StockSheet::exportRows(file, false, false, s.list(false)), QString());
    const QList<QVariantList> before = s.snapshot();

    // Column 10 holds the amount and column 13 the series: both would pass as numbers
    // once the series is a number, so the titles decide.
    rewriteSheet(file, file + u".x.xlsx"_s, {{{2, 13}, 1.0}, {{3, 13}, 1.0}});
    const StockImportResult refused = StockSheet::importRows(s.t.db(), profileColumns(file + u".x.xlsx"_s));
    // The title in row 1 is checked against the column chosen, so the import is refused before any
    // data row is read.
    QCOMPARE(refused.refusal, u"第1行：第10列的标题是“金额”，不是“库存数量”，所选的列与这份导出的表不符。没有导入任何数据。"_s);
    QCOMPARE(s.snapshot(), before);

    // Sheet row 3, column 8 is the second hardware row's quantity; columns 1, 8 and 11 are the
    // hardware sheet's id, quantity and weight.
    rewriteSheet(file, file + u".y.xlsx"_s, {{{3, 8}, 6.0}});
    const StockImportResult taken = StockSheet::importRows(s.t.db(), {file + u".y.xlsx"_s, 2, 999, 1, 8, 11});
    QCOMPARE(taken.refusal, QString());
    QCOMPARE(taken.rows, 2);
    QCOMPARE(s.t.db().scalar(u"select sl from kcInfo where AutoID = ?"_s, {s.hardwareRows.at(1)}).toDouble(), 6.0);
}

void TestStockSheet::rowLimitCountsRowsAndBlankIdStops_data()
{
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("blankAtRow4");
    // Entry i sits at sheet row i + 2 (1-based), one lower for entries 2 and 3 when row 4 is left
    // blank. Entry 3 repeats the first stock row.
    QTest::addColumn<QList<int>>("read");   // the sheet's entries read, in order
    QTest::newRow("limit 2 from row 3") << 3 << 2 << false << QList<int>{1, 2};
    QTest::newRow("limit 1 from row 2") << 2 << 1 << false << QList<int>{0};
    QTest::newRow("blank id stops") << 2 << 999 << true << QList<int>{0, 1};
    QTest::newRow("limit 0") << 2 << 0 << false << QList<int>{};
    QTest::newRow("repeated row keeps its last values") << 2 << 999 << false << QList<int>{0, 1, 2, 3};
}

void TestStockSheet::rowLimitCountsRowsAndBlankIdStops()
{
    QFETCH(int, firstRow);
    QFETCH(int, limit);
    QFETCH(bool, blankAtRow4);
    QFETCH(QList<int>, read);
    StockShop s;
    // A sheet of the user's own from row 2: the three profile rows and the first one
    // again, with row 4 left blank where asked.
    const QString file = s.file(u"own.xlsx"_s);
    XlsxWriter w(file);
    w.writeText(0, 0, u"编号"_s);
    const QList<int> ids{s.profileRows.at(0), s.profileRows.at(1), s.profileRows.at(2), s.profileRows.at(0)};
    for (int i = 0; i < ids.size(); ++i) {
        // Writer rows are 0-based, so entry 0 lands on sheet row 2. With a blank row 4, entries 2
        // and 3 shift down by one.
        const int sheetRow = i + 1 + (blankAtRow4 && i >= 2 ? 1 : 0);
        w.writeNumber(sheetRow, 0, ids.at(i));
        // Quantity 1000 + i and weight 2000 + i make each entry traceable in the database.
        w.writeNumber(sheetRow, 1, 1000 + i);
        w.writeNumber(sheetRow, 2, 2000 + i);
    }
    QCOMPARE(w.save(), QString());

    QList<QVariantList> expected = s.snapshot();
    // No title row is checked here; columns 1, 2 and 3 hold id, quantity and weight.
    const StockImportResult result = StockSheet::importRows(s.t.db(), {file, firstRow, limit, 1, 2, 3});
    QCOMPARE(result.refusal, QString());
    QCOMPARE(result.rows, read.size());
    const QList<QVariantList> before = s.snapshot();
    for (int i : read) {
        // i % 3 maps entry 3, the repeat of the first row, onto snapshot row 0, so its values
        // overwrite entry 0's.
        expected[i % 3][1] = 1000.0 + i;
        expected[i % 3][2] = 2000.0 + i;
        // A row holding goods keeps its value per kilogram; the second row held -14.4 kg
        // worth 98, no price to carry into its new weight.
        const double value = before[i % 3][3].toDouble();
        expected[i % 3][3] = i % 3 == 1 ? 0.0 : Money::round(value * (2000.0 + i) / before[i % 3][2].toDouble(), 4);
    }
    QCOMPARE(s.snapshot(), expected);
}

// A recount brings no price: a row that held nothing or less keeps the value per
// kilogram (piece) it had for what it holds now; a row counted empty holds nothing,
// whatever weight the sheet gives it; a row listed twice is recounted once, from what
// it held to its last values.
void TestStockSheet::recountFromBelowZeroKeepsTheRowsPrice()
{
    StockShop s;
    const int below = s.profileRows.at(1);    // -2 bars, -14.4 kg
    const int holding = s.profileRows.at(0);  // 10 bars, 72 kg, worth 110
    const int pieces = s.hardwareRows.at(1);
    const int emptied = s.profileRows.at(2);  // 3.5 bars, 12.6 kg
    // -144 over -14.4 kg gives this row 10 per kilogram.
    s.t.db().exec(u"update kcInfo set je = -144 where AutoID = ?"_s, {below});
    // -15 over -3 pieces gives this hardware row 5 per piece.
    s.t.db().exec(u"update kcInfo set sl = -3, je = -15 where AutoID = ?"_s, {pieces});
    const QString file = s.file(u"recount.xlsx"_s);
    XlsxWriter w(file);
    // The below-zero row appears first and last; only its last values, 3 bars and 21.6 kg, must
    // remain.
    const QList<QVariantList> sheet{{below, 7, 50.4}, {holding, 12, 80}, {pieces, 4, 0}, {emptied, 0, 12.6}, {below, 3, 21.6}};
    for (int r = 0; r < sheet.size(); ++r) {
        for (int c = 0; c < 3; ++c)
            w.writeNumber(r + 1, c, sheet.at(r).at(c).toDouble());
    }
    QCOMPARE(w.save(), QString());
    QList<QVariantList> expected = s.snapshot();

    const StockImportResult result = StockSheet::importRows(s.t.db(), {file, 2, 999, 1, 2, 3});
    QCOMPARE(result.refusal, QString());
    for (QVariantList &row : expected) {
        if (row.at(0).toInt() == below)
            row = {below, 3.0, 21.6, 216.0};
        else if (row.at(0).toInt() == holding)
            row = {holding, 12.0, 80.0, Money::round(110.0 * 80 / 72, 4)};
        else if (row.at(0).toInt() == pieces)
            row = {pieces, 4.0, 0.0, 20.0};
        else if (row.at(0).toInt() == emptied)
            row = {emptied, 0.0, 0.0, 0.0};
    }
    QCOMPARE(s.snapshot(), expected);
}

void TestStockSheet::missingFileIsRefused()
{
    StockShop s;
    const QString file = s.file(u"none.xlsx"_s);
    const StockImportResult result = StockSheet::importRows(s.t.db(), profileColumns(file));
    QVERIFY(!result.ok());
    // The refusal must name the path that failed to open.
    QVERIFY2(result.refusal.contains(file), qPrintable(result.refusal));

    // A file that exists but is not a workbook must also be refused.
    writeFile(file, "not a workbook");
    QVERIFY(!StockSheet::importRows(s.t.db(), profileColumns(file)).ok());
}

void TestStockSheet::rowDeletedByAnotherWorkstationStopsTheImport()
{
    StockShop s;
    const QString exported = s.file(u"stock.xlsx"_s);
    QCOMPARE(StockSheet::exportRows(exported, true, false, s.list(true)), QString());
    const QString edited = s.file(u"edited.xlsx"_s);
    rewriteSheet(exported, edited, {{{2, 10}, 77.0}});
    const int deleted = s.profileRows.at(1);

    StockImportResult result;
    // Atomic because the importer thread writes it while the main thread reads it.
    std::atomic<bool> done = false;
    {
        // The other workstation deletes a row and has not committed yet.
        Transaction other(s.t.db());
        s.t.db().exec(u"delete from kcInfo where AutoID = ?"_s, {deleted});
        // The import runs on its own connection, outside the open transaction, so it sees the
        // delete only once it is committed.
        std::thread importer([&] {
            try {
                std::unique_ptr<Db> db = Db::open(s.t.config());
                result = StockSheet::importRows(*db, profileColumns(edited));
            } catch (const DbError &e) {
                result.refusal = e.text();
            }
            done = true;
        });
        // If the import had already finished after 400 ms, it did not wait for the uncommitted
        // delete.
        QTest::qWait(400);
        const bool waited = !done;
        // Commit must come before join, or the main thread would wait on an import that waits on
        // this transaction.
        other.commit();
        importer.join();
        QVERIFY2(waited, "the import did not wait for the other workstation");
    }
    // The deleted id is the second stock row, which is sheet row 3.
    QCOMPARE(result.refusal, u"第3行：没有ID为%1的库存记录。没有导入任何数据。"_s.arg(deleted));
    // Row 2's edited quantity of 77 was not applied, so the first row still holds 10.
    QCOMPARE(s.t.db().scalar(u"select sl from kcInfo where AutoID = ?"_s, {s.profileRows.at(0)}).toDouble(), 10.0);
}

// QTEST_GUILESS_MAIN supplies main without a GUI application; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStockSheet)
#include "dbt_stocksheet.moc"
