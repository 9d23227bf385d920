// Hostile and oversized workbooks: each is read in a process of its own whose address
// space is capped, so that a reader that takes the memory the file asks for fails there
// (and shows here) instead of taking the machine's memory.
#include "TestFiles.h"
#include "WorkbookReader.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/resource.h>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

const QString readSwitch = u"--read-workbook"_s;
// What one reading may add to the process, as the program promises.
constexpr qint64 allowedGrowthKb = 200 * 1024;

qint64 statusKb(const QByteArray &field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').constFirst().toLongLong();
    }
    return 0;
}

// The child: reads the file with the range of its arguments and prints what it found
// and how much its resident memory grew.
int readWorkbook(const QStringList &args)
{
    // Room for the program itself and for a reader that keeps its promise, no more.
    const rlim_t cap = rlim_t(statusKb("VmSize") + 1024 * 1024) * 1024;
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
    const qint64 before = statusKb("VmRSS");

    WorkbookReader::Range range;
    range.firstRow = args.value(3).toInt();
    range.lastRow = args.value(4).toInt();
    for (const QString &column : args.value(5).split(u',', Qt::SkipEmptyParts))
        range.columns << column.toInt();
    range.stopColumn = args.value(6).toInt();
    range.stopFrom = args.value(7).toInt();
    WorkbookReader reader;
    const QString error = reader.open(args.value(2), WorkbookReader::Sheet::First, range);

    // The peak of this process image alone: the resource usage counts the parent's too.
    QTextStream out(stdout);
    out << "grew " << (statusKb("VmHWM") - before) << '\n';
    if (!error.isEmpty())
        out << "error " << error << '\n';
    else
        out << "cells " << reader.lastRow() << ' ' << reader.lastColumn() << ' '
            << reader.text(args.value(8).toInt(), args.value(9).toInt()) << '\n';
    return 0;
}

// A package with one sheet, and the shared strings when given.
void writeXlsx(const QString &fileName, const QByteArray &sheetData, const QByteArray &sharedStrings = {})
{
    const QByteArray strings = sharedStrings.isNull() ? QByteArray() : R"(
  <Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";
    const QList<QPair<QByteArray, QByteArray>> parts{
        {"_rels/.rels", R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)"},
        {"xl/workbook.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
  <sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets>
</workbook>)"},
        {"xl/_rels/workbook.xml.rels", R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
                                          + strings + "\n</Relationships>"},
        {"xl/worksheets/sheet1.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
                                         + sheetData + "</sheetData></worksheet>"},
    };
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(archive);
    const auto add = [archive](const char *name, const QByteArray &data) {
        zip_source_t *source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        return source && zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) >= 0;
    };
    for (const auto &[name, data] : parts)
        QVERIFY(add(name.constData(), data));
    const QByteArray sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           + sharedStrings + "</sst>";
    if (!sharedStrings.isNull())
        QVERIFY(add("xl/sharedStrings.xml", sst));
    // The buffers must live until the archive is written.
    QCOMPARE(zip_close(archive), 0);
}

QByteArray numberRow(int row, int columns)
{
    QByteArray xml = "<row r=\"" + QByteArray::number(row) + "\">";
    for (int c = 0; c < columns; ++c)
        xml += "<c r=\"" + QByteArray(1, char('A' + c)) + QByteArray::number(row) + "\"><v>" + QByteArray::number(c + 1)
               + "</v></c>";
    return xml + "</row>";
}

struct Reading
{
    bool ok = false;
    qint64 grewKb = -1;
    QString result;   // "lastRow lastColumn probe", or the error
};

Reading readInChild(const QString &file, const WorkbookReader::Range &range, int probeRow = 1, int probeColumn = 1)
{
    QStringList columns;
    for (int column : range.columns)
        columns << QString::number(column);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {readSwitch, file, QString::number(range.firstRow), QString::number(range.lastRow), columns.join(u','),
                 QString::number(range.stopColumn), QString::number(range.stopFrom), QString::number(probeRow),
                 QString::number(probeColumn)});
    Reading reading;
    if (!child.waitForFinished(240000)) {
        child.kill();
        reading.result = u"the reading did not end"_s;
        return reading;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        reading.result = u"the reading failed: "_s + QString::fromUtf8(child.readAllStandardError().right(300));
        return reading;
    }
    for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(u"grew "_s))
            reading.grewKb = line.mid(5).toLongLong();
        else if (line.startsWith(u"cells "_s))
            reading = {true, reading.grewKb, line.mid(6)};
        else if (line.startsWith(u"error "_s))
            reading = {false, reading.grewKb, line.mid(6)};
    }
    return reading;
}

WorkbookReader::Range everything()
{
    return {};
}

// The range the product import reads with its default columns: from row 2, names in
// column 3, to the first blank name.
WorkbookReader::Range productColumns()
{
    WorkbookReader::Range range;
    range.firstRow = 2;
    range.columns = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    range.stopColumn = 3;
    range.stopFrom = 2;
    return range;
}

// The material import: rows 3 to 999 of columns A, L and O.
WorkbookReader::Range materialRows()
{
    WorkbookReader::Range range;
    range.firstRow = 3;
    range.lastRow = 999;
    range.columns = {1, 12, 15};
    return range;
}

} // namespace

Q_DECLARE_METATYPE(WorkbookReader::Range)

class TestWorkbookLimits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void hostileFilesReadInBoundedMemory_data();
    void hostileFilesReadInBoundedMemory();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

void TestWorkbookLimits::hostileFilesReadInBoundedMemory_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<WorkbookReader::Range>("range");
    QTest::addColumn<QPoint>("probe");   // row, column
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("result");

    const QString tooMuch = u"要读取的数据超过100万个单元格或1600万个字符，请分成几个文件导入"_s;
    const QString damaged = u"文件已损坏或不完整"_s;

    // A few kilobytes: one cell in the last column of each of 20,000 rows.
    {
        QByteArray rows;
        for (int r = 1; r <= 20000; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) + "\"><v>" +
                    QByteArray::number(r) + "</v></c></row>";
        writeXlsx(path(u"far.xlsx"_s), rows);
    }
    QTest::newRow("a cell in the last column of every row") << path(u"far.xlsx"_s) << everything()
                                                            << QPoint(20000, 16384) << true << u"20000 16384 20000"_s;
    QTest::newRow("the same, read for products") << path(u"far.xlsx"_s) << productColumns() << QPoint(2, 3) << true
                                                 << u"0 0 "_s;

    // Three rows of data, then 40 MB of rows, and the package ends in broken markup.
    {
        QByteArray rows;
        rows += numberRow(1, 3) + numberRow(2, 3);
        rows += "<row r=\"3\"><c r=\"A3\"><v>7</v></c><c r=\"L3\"><v>0.42</v></c><c r=\"O3\"><v>10</v></c></row>";
        rows.reserve(42 * 1024 * 1024);
        for (int r = 4; rows.size() < 40 * 1024 * 1024; ++r)
            rows += numberRow(r, 26);
        rows += "<row r=\"9999999\"><<<";
        writeXlsx(path(u"bomb.xlsx"_s), rows);
    }
    QTest::newRow("rows beyond the last one read") << path(u"bomb.xlsx"_s) << materialRows() << QPoint(3, 12) << true
                                                   << u"999 15 0.42"_s;
    QTest::newRow("rows beyond what may be held") << path(u"bomb.xlsx"_s) << everything() << QPoint() << false
                                                  << tooMuch;

    // One value of 64 MB, after a row without a name.
    {
        QByteArray rows = numberRow(1, 1) + numberRow(2, 1) + "<row r=\"3\"><c r=\"A3\"><v>";
        rows += QByteArray(64 * 1024 * 1024, '1');
        rows += "</v></c></row>";
        writeXlsx(path(u"long.xlsx"_s), rows);
    }
    QTest::newRow("a value longer than any cell") << path(u"long.xlsx"_s) << everything() << QPoint() << false
                                                  << damaged;
    QTest::newRow("the same, stopped before it") << path(u"long.xlsx"_s) << productColumns() << QPoint(1, 1) << true
                                                 << u"0 0 "_s;

    // Three million elements nested in one cell.
    {
        QByteArray rows = numberRow(1, 1) + "<row r=\"2\"><c r=\"A2\">";
        rows += QByteArray("<x>").repeated(3 * 1000 * 1000);
        writeXlsx(path(u"deep.xlsx"_s), rows);
    }
    QTest::newRow("elements nested without end") << path(u"deep.xlsx"_s) << everything() << QPoint() << false
                                                  << damaged;

    // Two million shared strings, of which the sheet uses three.
    {
        QByteArray strings;
        strings.reserve(64 * 1024 * 1024);
        strings += "<si><t>窗框</t></si><si><t> </t></si>";
        for (int i = 0; i < 2 * 1000 * 1000; ++i)
            strings += "<si><t>string number " + QByteArray::number(i) + "</t></si>";
        QByteArray rows = "<row r=\"2\"><c r=\"C2\" t=\"s\"><v>0</v></c></row>"
                          "<row r=\"3\"><c r=\"C3\" t=\"s\"><v>1</v></c></row>"
                          "<row r=\"4\"><c r=\"C4\" t=\"s\"><v>2000001</v></c></row>";
        writeXlsx(path(u"strings.xlsx"_s), rows, strings);
    }
    QTest::newRow("many shared strings, few used") << path(u"strings.xlsx"_s) << everything() << QPoint(4, 3) << true
                                                   << u"4 3 string number 1999999"_s;
    // The blank string of row 3 ends the products: row 4 is not kept.
    QTest::newRow("the same, read for products") << path(u"strings.xlsx"_s) << productColumns() << QPoint(2, 3)
                                                 << true << u"3 3 窗框"_s;

    // An .xls sheet declaring 65536 rows of 256 columns, which the library would hold.
    {
        QByteArray xls = readFile(QStringLiteral(PLDR_FIXTURES_DIR "/workbook.xls"));
        // DIMENSION record, BIFF8: first row, row after the last, first column, column after the last.
        const qsizetype at = xls.indexOf(QByteArray::fromHex("00020e00"));
        QVERIFY(at > 0);
        qToLittleEndian<quint32>(65536, xls.data() + at + 8);
        qToLittleEndian<quint16>(256, xls.data() + at + 14);
        writeFile(path(u"wide.xls"_s), xls);
    }
    // A file of 5.6 KB: what is refused is the range it declares, and the refusal says so.
    QTest::newRow("an .xls sheet declaring every cell")
        << path(u"wide.xls"_s) << everything() << QPoint() << false
        << u"工作表声明的区域共有16777217个单元格（空白的也算在内，最大的一张为65536行×256列），"
           "超过了.xls文件能读取的2097152个，请在Excel中另存为.xlsx文件后再导入"_s;
}

void TestWorkbookLimits::hostileFilesReadInBoundedMemory()
{
    QFETCH(QString, file);
    QFETCH(WorkbookReader::Range, range);
    QFETCH(QPoint, probe);
    QFETCH(bool, ok);
    QFETCH(QString, result);

    const Reading reading = readInChild(file, range, probe.x(), probe.y());
    QVERIFY2(reading.grewKb >= 0, qPrintable(reading.result));
    QVERIFY2(reading.grewKb < allowedGrowthKb, qPrintable(u"grew by %1 KB"_s.arg(reading.grewKb)));
    QCOMPARE(reading.ok, ok);
    if (ok)
        QCOMPARE(reading.result, result);
    else
        QVERIFY2(reading.result.endsWith(result), qPrintable(reading.result));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == readSwitch)
        return readWorkbook(app.arguments());
    TestWorkbookLimits test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_workbooklimits.moc"
