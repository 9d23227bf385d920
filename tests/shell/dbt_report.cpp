/*
 * Renders a supplier query through the delivered model template to PDF and reads the PDF back as
 * text. The test sets the print settings, fills gysInfo, loads the aliased query into ReportData
 * and sorts it by the parsed sort suffix. It then replaces the template's wildcard cell with two
 * named cells, fills and prints the document, and looks for the settings' texts, the first row's
 * fields, the page footer and the rows in sorted order.
 */
#include "Db.h"
#include "PrintSettings.h"
#include "ReportSort.h"
#include "ReportTemplate.h"
#include "TestDb.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The text of a PDF file without its blanks, which the layout decides.
QString pdfText(const QString &fileName)
{
    QProcess pdftotext;
    // Waits up to 30 seconds; a timeout, a failed start or a nonzero exit gives an empty string,
    // which the test reports.
    pdftotext.start(u"pdftotext"_s, {u"-layout"_s, fileName, u"-"_s});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Blanks come from the -layout column placement, so dropping them lets the checks match
    // whatever the column widths are.
    text.remove(QRegularExpression(u"[ \t]"_s));
    return text;
}

QString deliveredModel()
{
    QFile model(QStringLiteral(PLDR_FIXTURES_DIR) + u"/../../report/"_s + ReportTemplate::modelFileName());
    return model.open(QIODevice::ReadOnly) ? QString::fromUtf8(model.readAll()) : QString();
}

} // namespace

// Reports over query results: Chinese aliases as field names, the print settings
// from the database, the delivered model template rendered to PDF.
class TestReportDb : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void modelTemplateRendersQueryDataToPdf();
};

void TestReportDb::modelTemplateRendersQueryDataToPdf()
{
    TestDb t;
    t.db().exec(u"update PrintSet set xsdjbt = ?, djggy = ?, gsxsdh = ?"_s,
                {u"铝材销售清单"_s, u"诚信经营"_s, u"0755-8888"_s});
    for (const auto &[name, balance] : {std::pair{u"华南铝材厂"_s, 1234.5}, {u"东方五金"_s, 20000.0}, {u"北方型材"_s, 0.0}})
        t.db().exec(u"insert into gysInfo (gysmc, zhje) values (?, ?)"_s, {name, balance});

    ReportData data;
    QSqlQuery q = t.db().query(u"select gysmc as 供应商, zhje as 余额 from gysInfo order by AutoID"_s);
    data.master = DataTable::fromQuery(q);
    data.masterIsDetail = true;
    data.printSettings = OpenPrintSettings(t.db());
    // The template of "供应商_按余额 DESC".
    const std::optional<QString> sortText = ReportSort::sortTextOf(u"供应商_按余额 DESC"_s);
    // The suffix sorts by 余额 descending: 20000, 1234.5, 0.
    QVERIFY(sortText && ReportSort::sortTable(data.master, *sortText));

    QString html = deliveredModel();
    QVERIFY(!html.isEmpty());
    // The second cell names the dataset in lower case and adds the pattern #,##0.00, under which
    // 20000.0 prints as 20,000.00.
    html.replace(u"<td>{{RMDBDataSet2.*}}</td>"_s,
                 u"<td>{{RMDBDataSet2.供应商}}</td><td align=\"right\">{{rmdbdataset2.余额|#,##0.00}}</td>"_s);
    const std::unique_ptr<QTextDocument> doc = ReportTemplate::document(ReportTemplate::fill(html, data));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(t.folder() + u"/供应商.pdf"_s);
    QCOMPARE(ReportTemplate::print(*doc, printer), QString());

    const QString text = pdfText(printer.outputFileName());
    QVERIFY2(!text.isEmpty(), "pdftotext gave no text");
    for (const QString &expected : {u"铝材销售清单"_s, u"诚信经营"_s, u"供应商：东方五金"_s, u"余额：20000"_s,
                                    u"销售电话：0755-8888"_s, u"第1页/共1页"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" not in:\n"_s + text));
    // The lines in the order of the suffix, amounts in their pattern.
    const QStringList lines = {u"东方五金"_s, u"20,000.00"_s, u"华南铝材厂"_s, u"1,234.50"_s, u"北方型材"_s, u"0.00"_s};
    // The search starts one character into the header that shows the first sorted row, and each
    // text must be found past the previous match.
    qsizetype at = text.indexOf(u"供应商：东方五金"_s) + 1;
    for (const QString &line : lines) {
        const qsizetype next = text.indexOf(line, at);
        QVERIFY2(next > at, qPrintable(line + u" out of order in:\n"_s + text));
        at = next;
    }
    QVERIFY(!text.contains(u"{{"_s));
}

QTEST_MAIN(TestReportDb)
#include "dbt_report.moc"
