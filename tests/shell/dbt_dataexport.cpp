/*
 * Checks ExportDataSetToExcel and OpenPrintSettings. A DataTable with labelled fields is exported
 * to a workbook, and readXlsxSheet reads it back as a map from cell name to XlsxCell, which is
 * compared with an expected map. Further cases pin the error rules: an export that cannot be
 * written returns a message naming the file, and leaves no new file, no folder and no changed old
 * file. The print settings test reads one row whose fields carry template names, after updating
 * two columns of PrintSet.
 */
#include "DataSetExport.h"
#include "DataTable.h"
#include "Db.h"
#include "PrintSettings.h"
#include "TestDb.h"
#include "XlsxWriter.h"
#include "XlsxSheet.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a text cell with no number format, so the expected map stays short.
XlsxCell text(const QString &value)
{
    return {true, value, {}};
}

XlsxCell number(const QString &value)
{
    return {false, value, {}};
}

} // namespace

QT_BEGIN_NAMESPACE
namespace QTest {
// QCOMPARE uses this to print both cells when they differ. QTest frees the returned string with
// delete[], which is why it is copied with qstrdup.
template<>
char *toString(const XlsxCell &cell)
{
    return qstrdup(((cell.text ? u"text "_s : u"number "_s) + cell.value).toUtf8().constData());
}
} // namespace QTest
QT_END_NAMESPACE

// The Excel export of a data table, and the print settings handed to the templates.
class TestDataExport : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void everyRowIsWrittenUnderTheLabels();
    void unwritableFileLeavesNothing();
    void printSettingsCarryTheTemplateNames();
};

void TestDataExport::everyRowIsWrittenUnderTheLabels()
{
    TestDb t;
    DataTable data({u"xcdm"_s, u"sl"_s, u"je"_s, u"rq"_s});
    data.setLabel(0, u"代码"_s);
    data.setLabel(1, u"数量"_s);
    data.setLabel(2, u"金额"_s);
    data.setLabel(3, u"日期"_s);
    data.appendRow({u"5001"_s, 12, 1234.5678, QDate(2024, 3, 5)});
    data.appendRow({u"O'Brien"_s, QVariant(), -0.25, QDateTime(QDate(2024, 3, 6), QTime(18, 0))});
    data.appendRow({u"最后一行"_s, qlonglong(3), 0.0, QString()});
    const QString fileName = t.folder() + u"/导出.xlsx"_s;

    QCOMPARE(ExportDataSetToExcel(data, fileName), QString());
    const QHash<QString, XlsxCell> cells = readXlsxSheet(fileName);
    // Labels go in row 2 and data from row 3 on. Dates become day serials: 2024-03-05 is 45356,
    // and 18:00 the next day adds 18/24 = 0.75, giving 45357.75, each with its own format. The
    // qlonglong 3 and 0.0 are written as the numbers "3" and "0".
    const QHash<QString, XlsxCell> expected{
        {u"A2"_s, text(u"代码"_s)},      {u"B2"_s, text(u"数量"_s)},  {u"C2"_s, text(u"金额"_s)},
        {u"D2"_s, text(u"日期"_s)},      {u"A3"_s, text(u"5001"_s)},  {u"B3"_s, number(u"12"_s)},
        {u"C3"_s, number(u"1234.5678"_s)}, {u"D3"_s, {false, u"45356"_s, u"yyyy-mm-dd"_s}},
        {u"A4"_s, text(u"O'Brien"_s)},   {u"C4"_s, number(u"-0.25"_s)},
        {u"D4"_s, {false, u"45357.75"_s, u"yyyy-mm-dd hh:mm:ss"_s}},
        {u"A5"_s, text(u"最后一行"_s)},  {u"B5"_s, number(u"3"_s)},  {u"C5"_s, number(u"0"_s)},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(cells.value(it.key()), it.value());
    // Row 1 stays empty, and empty values leave their cells empty.
    QCOMPARE(cells.size(), expected.size());

    // A text longer than a cell holds is cut, and the caller learns of it.
    DataTable remark({u"bz"_s});
    // 40000 characters is more than a cell takes, so the export must cut it.
    remark.appendRow({QString(40000, u'长')});
    QStringList warnings;
    QCOMPARE(ExportDataSetToExcel(remark, fileName, &warnings), QString());
    // A single field gives its label at A2 and the long text at A3.
    QCOMPARE(readXlsxSheet(fileName).value(u"A3"_s).value.size(), XlsxWriter::maxTextLength);
    QCOMPARE(warnings.size(), 1);
    // The warning must name the cell that was cut.
    QVERIFY(warnings.constFirst().contains(u"A3"_s));
}

void TestDataExport::unwritableFileLeavesNothing()
{
    TestDb t;
    DataTable data({u"a"_s});
    data.appendRow({1});
    const QString folder = t.folder() + u"/无此目录"_s;
    const QString error = ExportDataSetToExcel(data, folder + u"/x.xlsx"_s);
    QVERIFY(!error.isEmpty());
    // The message names the target file.
    QVERIFY(error.contains(u"x.xlsx"_s));
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(QDir(t.folder()).entryList(QDir::Files), QStringList{});

    // Every error of the writer stops the export, and an older file stays as it was.
    const QString old = t.folder() + u"/旧.xlsx"_s;
    QCOMPARE(ExportDataSetToExcel(data, old), QString());
    // Keeps the bytes of the good export so the failed export can be shown not to touch them. A
    // file that can't be opened reads as empty.
    const QByteArray oldBytes = [&] { QFile f(old); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }();
    QStringList fields;
    // Counting from 0 to 16384 inclusive gives 16385 fields.
    for (int i = 0; i <= 16384; ++i)
        fields << u"f%1"_s.arg(i);
    // One column more than a sheet has.
    const QString tooWide = ExportDataSetToExcel(DataTable(fields), old);
    // The error names XFE2, the label cell of the column past the last one.
    QVERIFY2(tooWide.contains(u"XFE2"_s), qPrintable(tooWide));
    QFile f(old);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), oldBytes);
    // No temporary or partial file is left beside the old one.
    QCOMPARE(QDir(t.folder()).entryList(QDir::Files), QStringList{u"旧.xlsx"_s});
}

void TestDataExport::printSettingsCarryTheTemplateNames()
{
    TestDb t;
    const Db &db = t.db();
    // This update has no where clause, so it changes every PrintSet row. The test expects exactly
    // one.
    db.exec(u"update PrintSet set gsxsdh = ?, gszhxx = ?"_s, {u"0757-1234567"_s, u"工行 6222"_s});
    const DataTable settings = OpenPrintSettings(db);
    QCOMPARE(settings.fields(), (QStringList{u"入库单据标题"_s, u"销售单据标题"_s, u"单据广告语"_s,
                                             u"公司销售电话"_s, u"公司账户信息"_s}));
    QCOMPARE(settings.rowCount(), 1);
    // The title columns were not updated, so they keep their stored values 采购入库单 and 销售单.
    QCOMPARE(settings.value(0, u"入库单据标题"_s).toString(), u"采购入库单"_s);
    QCOMPARE(settings.value(0, u"销售单据标题"_s).toString(), u"销售单"_s);
    QCOMPARE(settings.value(0, u"公司销售电话"_s).toString(), u"0757-1234567"_s);
    QCOMPARE(settings.value(0, u"公司账户信息"_s).toString(), u"工行 6222"_s);
}

QTEST_GUILESS_MAIN(TestDataExport)
#include "dbt_dataexport.moc"
