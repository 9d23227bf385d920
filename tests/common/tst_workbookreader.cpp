/*
 * Checks WorkbookReader against workbooks built in a temporary folder and against fixture .xls
 * files. initTestCase writes every generated file once, and each data function pairs those paths
 * with what a cell, sheet or range should read as. The cells, sheets and onlyTheRangeIsKept slots
 * open a file and compare what text, number, sheetName and lastRow return. failures opens a good
 * workbook and then a bad one, checking the message and that nothing of the earlier read survives,
 * while numbers checks parseNumber on bare text. Rows and columns passed to the reader count from
 * 1, whereas the libxlsxwriter calls count from 0.
 */
#include "TestFiles.h"
#include "WorkbookReader.h"
#include "XlsxSheet.h"
#include "XlsxWriter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

// Lets the Sheet enum and the Range struct travel through QTest data columns; the addColumn and
// QFETCH calls for them need these declarations.
Q_DECLARE_METATYPE(WorkbookReader::Sheet)
Q_DECLARE_METATYPE(WorkbookReader::Range)

namespace {

// A two-sheet workbook with the kinds of cell a product list holds; the second sheet is
// active. Strings go to the shared-strings table.
void writeSharedWorkbook(const QString &fileName)
{
    // libxlsxwriter takes a byte path, so the name goes through the local file-name encoding; its
    // rows and columns count from 0, so row 1, column 5 here is read back as row 2, column 6.
    lxw_workbook *book = workbook_new(QFile::encodeName(fileName).constData());
    lxw_worksheet *first = workbook_add_worksheet(book, "产品");
    lxw_worksheet *second = workbook_add_worksheet(book, "库存");
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    worksheet_write_string(first, 0, 0, "代码", nullptr);
    worksheet_write_number(first, 1, 0, 1001, nullptr);
    worksheet_write_string(first, 1, 1, "铝方管 ", nullptr);
    worksheet_write_number(first, 1, 2, 12.5, nullptr);
    worksheet_write_string(first, 1, 3, "12,5", nullptr);
    // cells_data expects this date to read back as its serial, 45306, both as text and as a
    // number.
    lxw_datetime date = {2024, 1, 15, 0, 0, 0};
    worksheet_write_datetime(first, 1, 5, &date, dateFormat);
    // The last argument is the cached result stored with the formula; cells expects the reader to
    // return that 25 rather than work out C2*2.
    worksheet_write_formula_num(first, 1, 6, "=C2*2", nullptr, 25);
    worksheet_write_number(first, 1, 7, -3, nullptr);
    worksheet_write_boolean(first, 1, 8, 1, nullptr);
    // The cached text result is what the reader is expected to return for this cell.
    worksheet_write_formula_str(first, 1, 9, "=B2&\"x\"", nullptr, "铝方管 x");
    // 0.1 + 0.2 is not exactly 0.3 as a double; cells expects the text to read 0.3 while number
    // returns the exact sum.
    worksheet_write_number(first, 1, 11, 0.1 + 0.2, nullptr);
    worksheet_write_string(second, 0, 0, "第二页", nullptr);
    // Making the second sheet active lets Sheet::First and Sheet::Active open different sheets of
    // one file.
    worksheet_activate(second);
    // QCOMPARE may be used here because the helper returns void; on failure it records the failure
    // and returns from this helper.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
}

// The program's own export: one sheet, strings written inline.
void writeInlineWorkbook(const QString &fileName)
{
    // Coordinates are 0-based here too, since cells_data reads these cells at the same places as
    // in shared.xlsx.
    XlsxWriter w(fileName);
    w.writeText(0, 0, u"代码"_s);
    w.writeNumber(1, 0, 1001);
    w.writeText(1, 1, u"铝方管 "_s);
    w.writeNumber(1, 2, 12.5);
    w.writeText(1, 3, u"12,5"_s);
    // save returns an error text, and an empty one means the file was written.
    QVERIFY(w.save().isEmpty());
}

// A product list whose names (column B) end at row 5, blank there in one of three ways;
// strings go to the shared-strings table, so that the blank one is a shared string.
void writeListWorkbook(const QString &fileName, const char *blankName)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(fileName).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "产品");
    worksheet_write_string(sheet, 0, 1, "名称", nullptr);
    const char *names[] = {"窗框", "扇料", "压线"};
    for (int i = 0; i < 3; ++i) {
        worksheet_write_number(sheet, i + 1, 0, 1001 + i, nullptr);
        worksheet_write_string(sheet, i + 1, 1, names[i], nullptr);
        worksheet_write_number(sheet, i + 1, 2, 0.5 * (i + 1), nullptr);
    }
    // With a null blankName cell B5 is never written; with an empty or all-space text it holds a
    // shared string that reads as no name.
    if (blankName)
        worksheet_write_string(sheet, 4, 1, blankName, nullptr);
    // Row 5 still has 9 in column C, so the row exists while its name is missing; row 6 has a name
    // again, which the stop ranges must not reach.
    worksheet_write_number(sheet, 4, 2, 9, nullptr);
    worksheet_write_number(sheet, 5, 0, 1006, nullptr);
    worksheet_write_string(sheet, 5, 1, "角码", nullptr);
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
}

void writeEmptyWorkbook(const QString &fileName)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(fileName).constData());
    workbook_add_worksheet(book, "Sheet1");
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
}

QString fixture(const QString &name)
{
    return QStringLiteral(PLDR_FIXTURES_DIR) + u'/' + name;
}

} // namespace

class TestWorkbookReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cells_data();
    void cells();
    void sheets_data();
    void sheets();
    void failures_data();
    void failures();
    void numbers_data();
    void numbers();
    void onlyTheRangeIsKept_data();
    void onlyTheRangeIsKept();

private:
    // Holds every generated file for the whole run and is removed with the test object.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

void TestWorkbookReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    writeSharedWorkbook(path(u"shared.xlsx"_s));
    writeInlineWorkbook(path(u"inline.xlsx"_s));
    writeEmptyWorkbook(path(u"empty.xlsx"_s));
    writeListWorkbook(path(u"list-missing.xlsx"_s), nullptr);
    writeListWorkbook(path(u"list-blanks.xlsx"_s), "  ");
    writeListWorkbook(path(u"list-empty.xlsx"_s), "");
    const QByteArray good = readFile(path(u"shared.xlsx"_s));
    // Cut off: the zip's directory at the end is gone.
    writeFile(path(u"truncated.xlsx"_s), good.left(good.size() / 2));
    // Whole, but the compressed sheet data are overwritten.
    QByteArray garbled = good;
    // Finding the sheet's entry name locates that entry inside the zip; at > 0 also proves it was
    // found, since indexOf gives -1 otherwise.
    const qsizetype at = garbled.indexOf("xl/worksheets/sheet1.xml");
    QVERIFY(at > 0);
    // Overwrites up to 100 bytes starting 40 bytes after the name, so the zip's directory stays
    // whole but the entry's contents are damaged.
    for (qsizetype i = at + 40; i < at + 140 && i < garbled.size(); ++i)
        garbled[i] = char(0x5a);
    writeFile(path(u"garbled.xlsx"_s), garbled);
    // A text file with a workbook extension, which must be refused by what it holds rather than by
    // its name.
    writeFile(path(u"notes.xlsx"_s), "代码,名称\n1001,铝方管\n"_ba);
    writeFile(path(u"zero.xls"_s), QByteArray());
    const QByteArray xls = readFile(fixture(u"workbook.xls"_s));
    // Keeps only the first 1536 bytes of the .xls fixture, for the truncated-xls failure.
    writeFile(path(u"truncated.xls"_s), xls.left(1536));
    // A folder bearing a workbook name, for the case that expects the folder message.
    QDir().mkpath(path(u"folder.xlsx"_s));
    // Numbers beyond a double, written as a hand-made file may hold them.
    for (const auto &[name, number] : {std::pair{u"huge.xlsx"_s, u"1e309"_s}, std::pair{u"tiny.xlsx"_s, u"-1e-400"_s}}) {
        writeInlineWorkbook(path(name));
        // Replaces the value of C2, row 2 and column 3, with text no double can hold: 1e309 is too
        // large and -1e-400 too small, and failures expects both named by row, column and text.
        QVERIFY(setXlsxNumbers(path(name), {{u"C2"_s, number}}));
    }
}

void TestWorkbookReader::cells_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("number");

    const QString shared = path(u"shared.xlsx"_s);
    const QString inlined = path(u"inline.xlsx"_s);
    const QString xls = fixture(u"workbook.xls"_s);
    const QVariant none;
    // Every row in this loop must read the same from all three files, whatever their format or
    // string storage.
    for (const QString &file : {shared, inlined, xls}) {
        const QString f = QFileInfo(file).fileName();
        QTest::addRow("%s header", qPrintable(f)) << file << 1 << 1 << u"代码"_s << none;
        QTest::addRow("%s numeric code", qPrintable(f)) << file << 2 << 1 << u"1001"_s << QVariant(1001.0);
        QTest::addRow("%s text kept as it is", qPrintable(f)) << file << 2 << 2 << u"铝方管 "_s << none;
        QTest::addRow("%s decimal", qPrintable(f)) << file << 2 << 3 << u"12.5"_s << QVariant(12.5);
        QTest::addRow("%s comma is no decimal", qPrintable(f)) << file << 2 << 4 << u"12,5"_s << none;
        QTest::addRow("%s blank", qPrintable(f)) << file << 2 << 5 << QString() << none;
        // Far outside the written cells, text reads empty and number gives no value instead of
        // failing.
        QTest::addRow("%s beyond the sheet", qPrintable(f)) << file << 500 << 300 << QString() << none;
        // Column 0 lies before the 1-based columns and reads blank.
        QTest::addRow("%s column zero", qPrintable(f)) << file << 2 << 0 << QString() << none;
    }
    // Only shared.xlsx and the .xls fixture hold a date and a negative number; inline.xlsx ends at
    // column D.
    for (const QString &file : {shared, xls}) {
        const QString f = QFileInfo(file).fileName();
        QTest::addRow("%s date as its serial", qPrintable(f)) << file << 2 << 6 << u"45306"_s << QVariant(45306.0);
        QTest::addRow("%s negative", qPrintable(f)) << file << 2 << 8 << u"-3"_s << QVariant(-3.0);
    }
    QTest::newRow("xlsx formula: cached number") << shared << 2 << 7 << u"25"_s << QVariant(25.0);
    QTest::newRow("xlsx formula: cached text") << shared << 2 << 10 << u"铝方管 x"_s << none;
    QTest::newRow("xlsx boolean") << shared << 2 << 9 << u"TRUE"_s << none;
    QTest::newRow("xlsx binary fraction shown short") << shared << 2 << 12 << u"0.3"_s << QVariant(0.1 + 0.2);
    // The .xls fixture's formula cell reads blank, unlike the xlsx one whose cached value comes
    // back.
    QTest::newRow("xls formula reads blank") << xls << 2 << 7 << QString() << none;
}

void TestWorkbookReader::cells()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QVariant, number);

    // Read before opening, so the comparison at the end shows open and the reads left the file's
    // bytes as they were.
    const QByteArray before = readFile(file);
    WorkbookReader reader;
    QCOMPARE(reader.open(file), QString());
    QCOMPARE(reader.text(row, column), text);
    const std::optional<double> value = reader.number(row, column);
    // An invalid QVariant in the data means number must give no value; a valid one is compared as
    // an exact double.
    QCOMPARE(value.has_value(), number.isValid());
    if (value)
        QCOMPARE(*value, number.toDouble());
    // The workbook is only read.
    QCOMPARE(readFile(file), before);
}

void TestWorkbookReader::sheets_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<WorkbookReader::Sheet>("sheet");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("a1");
    QTest::addColumn<int>("lastRow");

    // lastRow is 2 for the product sheet, 1 for the active sheet's single cell, and 0 for an empty
    // sheet.
    QTest::newRow("xlsx first") << path(u"shared.xlsx"_s) << WorkbookReader::Sheet::First << u"产品"_s << u"代码"_s << 2;
    QTest::newRow("xlsx active") << path(u"shared.xlsx"_s) << WorkbookReader::Sheet::Active << u"库存"_s
                                 << u"第二页"_s << 1;
    QTest::newRow("xls first") << fixture(u"workbook.xls"_s) << WorkbookReader::Sheet::First << u"产品"_s
                               << u"代码"_s << 2;
    QTest::newRow("xls active") << fixture(u"workbook.xls"_s) << WorkbookReader::Sheet::Active << u"库存"_s
                                << u"第二页"_s << 1;
    QTest::newRow("xlsx empty sheet") << path(u"empty.xlsx"_s) << WorkbookReader::Sheet::First << u"Sheet1"_s
                                      << QString() << 0;
    QTest::newRow("xls empty sheet") << fixture(u"empty.xls"_s) << WorkbookReader::Sheet::First << u"Sheet1"_s
                                     << QString() << 0;
}

void TestWorkbookReader::sheets()
{
    QFETCH(QString, file);
    QFETCH(WorkbookReader::Sheet, sheet);
    QFETCH(QString, name);
    QFETCH(QString, a1);
    QFETCH(int, lastRow);

    WorkbookReader reader;
    QCOMPARE(reader.open(file, sheet), QString());
    QCOMPARE(reader.sheetName(), name);
    QCOMPARE(reader.text(1, 1), a1);
    QCOMPARE(reader.lastRow(), lastRow);
}

void TestWorkbookReader::failures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << path(u"nowhere.xlsx"_s) << u"文件不存在"_s;
    QTest::newRow("a folder") << path(u"folder.xlsx"_s) << u"这是一个文件夹"_s;
    QTest::newRow("text named .xlsx") << path(u"notes.xlsx"_s) << u"不是Excel工作簿"_s;
    QTest::newRow("empty file") << path(u"zero.xls"_s) << u"不是Excel工作簿"_s;
    QTest::newRow("truncated zip") << path(u"truncated.xlsx"_s) << u"文件已损坏或不完整"_s;
    QTest::newRow("damaged zip data") << path(u"garbled.xlsx"_s) << u"文件已损坏或不完整"_s;
    QTest::newRow("truncated xls") << path(u"truncated.xls"_s) << u"文件已损坏或不完整"_s;
    QTest::newRow("number too large") << path(u"huge.xlsx"_s) << u"第2行第3列的数字1e309超出了能表示的范围"_s;
    QTest::newRow("number too small") << path(u"tiny.xlsx"_s) << u"第2行第3列的数字-1e-400超出了能表示的范围"_s;
}

void TestWorkbookReader::failures()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);

    WorkbookReader reader;
    // A good workbook is opened first, so the checks after the failed open show that its cells
    // were dropped.
    QCOMPARE(reader.open(fixture(u"workbook.xls"_s)), QString());
    const QString message = reader.open(file);
    // The message must name the file with native separators and end with the reason, whatever
    // stands between them.
    QVERIFY2(message.contains(QDir::toNativeSeparators(file)), qPrintable(message));
    QVERIFY2(message.endsWith(reason), qPrintable(message));
    // What an earlier open read is gone.
    QCOMPARE(reader.lastRow(), 0);
    QCOMPARE(reader.text(1, 1), QString());
}

void TestWorkbookReader::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("number");

    // Surrounding spaces are allowed; a comma, a unit, empty text and inf give no value.
    QTest::newRow("plain") << u" 12.5 "_s << QVariant(12.5);
    QTest::newRow("signed") << u"-3"_s << QVariant(-3.0);
    QTest::newRow("exponent") << u"1e3"_s << QVariant(1000.0);
    QTest::newRow("comma") << u"12,5"_s << QVariant();
    QTest::newRow("thousands") << u"1,200"_s << QVariant();
    QTest::newRow("letters") << u"12kg"_s << QVariant();
    QTest::newRow("empty") << QString() << QVariant();
    QTest::newRow("infinity") << u"inf"_s << QVariant();
}

void TestWorkbookReader::numbers()
{
    QFETCH(QString, text);
    QFETCH(QVariant, number);
    const std::optional<double> value = WorkbookReader::parseNumber(text);
    QCOMPARE(value.has_value(), number.isValid());
    if (value)
        QCOMPARE(*value, number.toDouble());
}

void TestWorkbookReader::onlyTheRangeIsKept_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<WorkbookReader::Range>("range");
    QTest::addColumn<QStringList>("rows");   // columns 1 to 3 of rows 1 to 6, "|" between cells

    // The whole table as read with no range: row 5 has no name but 9 in column C.
    const QStringList whole{u"|名称|"_s, u"1001|窗框|0.5"_s, u"1002|扇料|1"_s, u"1003|压线|1.5"_s, u"||9"_s,
                            u"1006|角码|"_s};
    WorkbookReader::Range columns;
    // Only columns 1 and 3 are kept, so column 2 reads blank on every row.
    columns.columns = {1, 3};
    QTest::newRow("xlsx columns") << path(u"list-missing.xlsx"_s) << columns
                                  << QStringList{u"||"_s, u"1001||0.5"_s, u"1002||1"_s, u"1003||1.5"_s, u"||9"_s,
                                                 u"1006||"_s};
    WorkbookReader::Range rows;
    // Rows 2 to 3 inclusive are kept; row 1 and rows 4 on read blank.
    rows.firstRow = 2;
    rows.lastRow = 3;
    QTest::newRow("xlsx rows") << path(u"list-missing.xlsx"_s) << rows
                               << QStringList{u"||"_s, whole[1], whole[2], u"||"_s, u"||"_s, u"||"_s};
    WorkbookReader::Range names;
    names.firstRow = 2;
    // Reading stops at the first row from stopFrom on whose column stopColumn has no name; that
    // row is still kept, as its 9 shows, but row 6 after it reads blank.
    names.stopColumn = 2;
    names.stopFrom = 2;
    const QStringList toFirstBlankName{u"||"_s, whole[1], whole[2], whole[3], u"||9"_s, u"||"_s};
    QTest::newRow("xlsx to the first row without a name") << path(u"list-missing.xlsx"_s) << names << toFirstBlankName;
    QTest::newRow("xlsx to the first empty name") << path(u"list-empty.xlsx"_s) << names << toFirstBlankName;
    QStringList blanks = toFirstBlankName;
    blanks[4] = u"|  |9"_s;
    // A name of two spaces also stops the read, and its text still comes back as stored.
    QTest::newRow("xlsx to the first name of blanks") << path(u"list-blanks.xlsx"_s) << names << blanks;
    QTest::newRow("xlsx everything") << path(u"list-missing.xlsx"_s) << WorkbookReader::Range() << whole;
    WorkbookReader::Range none;
    none.firstRow = 4;
    // With firstRow after lastRow no row is kept, yet open still succeeds.
    none.lastRow = 3;
    QTest::newRow("xlsx first row after the last") << path(u"list-missing.xlsx"_s) << none
                                                   << QStringList(6, u"||"_s);

    const QString xls = fixture(u"workbook.xls"_s);
    WorkbookReader::Range secondRow;
    secondRow.firstRow = 2;
    // Row 2 from on with columns 1 and 3 only: row 1 and column 2 read blank.
    secondRow.columns = {1, 3};
    QTest::newRow("xls rows and columns") << xls << secondRow
                                          << QStringList{u"||"_s, u"1001||12.5"_s, u"||"_s, u"||"_s, u"||"_s, u"||"_s};
    WorkbookReader::Range codes;
    codes.stopColumn = 2;
    // With the check starting at row 1, only rows 1 and 2 of the .xls fixture come back.
    codes.stopFrom = 1;
    QTest::newRow("xls to the first row without a name") << xls << codes
                                                         << QStringList{u"代码|名称|"_s, u"1001|铝方管 |12.5"_s, u"||"_s,
                                                                        u"||"_s, u"||"_s, u"||"_s};
}

// A caller reads only its range: other cells read blank, and reading ends where the
// caller would stop.
void TestWorkbookReader::onlyTheRangeIsKept()
{
    QFETCH(QString, file);
    QFETCH(WorkbookReader::Range, range);
    QFETCH(QStringList, rows);

    WorkbookReader reader;
    // The range is given at open, so the reads that follow see only the cells inside it.
    QCOMPARE(reader.open(file, WorkbookReader::Sheet::First, range), QString());
    QStringList found;
    // Joins columns 1 to 3 of rows 1 to 6 with | to match the strings in the data.
    for (int r = 1; r <= 6; ++r)
        found << reader.text(r, 1) + u'|' + reader.text(r, 2) + u'|' + reader.text(r, 3);
    QCOMPARE(found, rows);
}

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestWorkbookReader)
#include "tst_workbookreader.moc"
