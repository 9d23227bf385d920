/*
 * Tests report templates end to end. ReportTemplate::fill replaces {{set.field}} tokens in HTML
 * with values from a ReportData; document and print turn the result into pages; exportToExcel
 * writes it as a worksheet; ReportSort orders rows by a suffix of the template name. The later
 * tests drive TReportFormF through its tool buttons. They answer its prompts and dialogs with
 * whenModal, registered before the click that opens them, and RecordingMessages records its
 * message boxes. Each of these tests builds a Fixture, whose AppContext points at a temporary
 * program folder.
 */
#include "AppContext.h"
#include "InputNameFrm.h"
#include "MainFrm.h"
#include "ModalDriver.h"
#include "OpenedFiles.h"
#include "Progress.h"
#include "RecordingMessages.h"
#include "ReportFormFrm.h"
#include "ReportSession.h"
#include "ReportSort.h"
#include "ReportTemplate.h"
#include "TemplateEditorFrm.h"
#include "XlsxSheet.h"

#include <QDesktopServices>
#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The text of each page of a PDF, without white space.
QStringList pdfPages(const QString &file)
{
    // Runs pdftotext with the layout kept, writing to standard output. A missing tool, a run past
    // 30 seconds or a failing exit gives an empty list, which then fails the page-count checks.
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    // Pages are split at form feeds. A blank piece after the last one is dropped so it does not
    // count as a page.
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
    if (pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    // All white space is removed, so checks compare only the characters, however the layout spread
    // them out.
    for (QString &page : pages)
        page.remove(QRegularExpression(u"\\s"_s));
    return pages;
}

// Builds a DataTable from the field names and appends the rows in the order given.
DataTable table(const QStringList &fields, const QList<QVariantList> &rows)
{
    DataTable t(fields);
    for (const QVariantList &row : rows)
        t.appendRow(row);
    return t;
}

// A purchase document: one header, three lines and the print settings.
ReportData documentData()
{
    ReportData data;
    // The supplier holds angle brackets, so tests can see values escaped as HTML. The third line
    // has no amount, which shows how empty values print and how sums skip them.
    data.master = table({u"编号"_s, u"供应商"_s}, {{u"R2024030100001"_s, u"华南<铝材>厂"_s}});
    data.detail = table({u"pm"_s, u"je"_s}, {{u"型材甲"_s, 1234.5}, {u"型材乙"_s, 0.125}, {u"五金丙"_s, QVariant()}});
    // The print settings are what the RMDBDataSetSystemInfo tokens read.
    data.printSettings = table({u"入库单据标题"_s}, {{u"采购入库单"_s}});
    return data;
}

// A list printed one line per master row.
ReportData listData()
{
    ReportData data;
    // Neither names nor amounts are in order, so a sort changes the row order visibly.
    data.master = table({u"dwmc"_s, u"je"_s}, {{u"乙"_s, 2.0}, {u"甲"_s, 3.0}, {u"丙"_s, 1.0}});
    // With masterIsDetail set, the master rows are also what the RMDBDataSet2 tokens read, as the
    // list tests expect.
    data.masterIsDetail = true;
    return data;
}

// One column of every row as text, used to compare row orders.
QStringList column(const DataTable &t, int c)
{
    QStringList values;
    for (int r = 0; r < t.rowCount(); ++r)
        values << t.value(r, c).toString();
    return values;
}

// The report folders of a program in a temporary folder, with a small model template.
struct Fixture
{
    // Members are built in declaration order and destroyed in reverse. The folder, messages and
    // progress therefore exist before the AppContext that is given them and outlive it.
    QTemporaryDir dir;
    RecordingMessages messages;
    NullProgress progress;
    AppContext app{messages, progress};

    Fixture()
    {
        // Points the context's paths at the temporary folder, then creates the report folder and
        // writes the model template into it. The new-template test expects a new file to hold the
        // model's text.
        app.setPaths(AppPaths::forProgramFolder(dir.path()));
        QDir().mkpath(app.paths().ReportPath);
        write(app.paths().ReportPath + ReportTemplate::modelFileName(), u"<p>{{RMDBDataSet1.dwmc}}</p>"_s);
    }
    // The folder the form lists. It ends in a slash, so a file name is appended directly.
    QString folder() const { return app.paths().ReportPath + u"入库单/"_s; }
    // Writes the text as UTF-8 over any earlier content. A failed QVERIFY marks the test failed
    // but returns only from this helper.
    static void write(const QString &file, const QString &text)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    void addTemplate(const QString &name, const QString &html = u"<p>x</p>"_s) const
    {
        // Creates the template folder if needed, so templates can be added before the form is
        // opened.
        QDir().mkpath(folder());
        write(folder() + name + u".html"_s, html);
    }
    // Opens a shown form on the data, by default the list data, pointed at the template folder.
    // The caller owns the form.
    std::unique_ptr<TReportFormF> open(ReportData data = listData())
    {
        auto form = std::make_unique<TReportFormF>(app);
        form->setReportData(std::move(data));
        form->setReportDir(folder());
        form->show();
        return form;
    }
};

QTreeWidget *list(TReportFormF &form)
{
    // The form's template list, found by its object name, which every helper below relies on.
    return form.findChild<QTreeWidget *>(u"cxTreeList1"_s);
}

QStringList rows(TReportFormF &form)
{
    // Sorted, so checks do not depend on the list's own order.
    QStringList names;
    for (int i = 0; i < list(form)->topLevelItemCount(); ++i)
        names << list(form)->topLevelItem(i)->text(0);
    names.sort();
    return names;
}

void focus(TReportFormF &form, const QString &name)
{
    // Makes the row with exactly this name current; the commands act on that row. QVERIFY returns
    // from this helper when no row matches.
    const QList<QTreeWidgetItem *> found = list(form)->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    list(form)->setCurrentItem(found.constFirst());
}

void click(TReportFormF &form, const char *button)
{
    // Clicks one of the form's tool buttons, found by its object name.
    form.findChild<QToolButton *>(QString::fromLatin1(button))->click();
}

// Answers the next name prompt with the answer, or cancels it without one.
void answerPrompt(const std::optional<QString> &answer, QString *shown = nullptr)
{
    // Handles the next name prompt, so it must be set up before the click that opens one.
    whenModal<TInputNameF>([answer, shown](TInputNameF *prompt) {
        auto *edit = prompt->findChild<QLineEdit *>(u"Edit1"_s);
        // Copies out what the prompt offered before changing it.
        if (shown)
            *shown = edit->text();
        if (!answer) {
            prompt->reject();
            return;
        }
        edit->setText(*answer);
        // Clicks BitBtn1 instead of accepting directly, so the prompt's own click handling runs.
        prompt->findChild<QPushButton *>(u"BitBtn1"_s)->click();
    });
}

} // namespace

// Report templates: filling, the sort suffix, and the template manager's commands.
class TestReport : public QObject
{
    Q_OBJECT
private slots:
    void tokensTakeValuesLabelsAndPatterns();
    void detailRowRepeatsPerDetailRow();
    void starCellsRepeatPerField();
    void sumsAddUpAllRows();
    void rowsAndCellsAsTheHtmlMakesThem_data();
    void rowsAndCellsAsTheHtmlMakesThem();
    void lineBreaksInValuesArePrinted();
    void missingDataRendersEmpty();
    void everyPageNumbersItself_data();
    void everyPageNumbersItself();
    void sortText_data();
    void sortText();
    void sortTable_data();
    void sortTable();
    void emptyFolderIsCreatedAndOnlyNewWorks();
    void newTemplateChecksTheName();
    void renameChecksTheName();
    void deleteAsksFirst();
    void missingTemplateFileIsReported();
    void previewSortsByTheSuffix();
    void exportWritesNumbersAndDoesNotSort();
    void exportKeepsCellTypesApartFromText();
    void exportTellsWhereTheFileIsWhenNothingOpensIt();
    void printAsksBeforeEveryFile();
    void statusBarShowsWhereAFileWent_data();
    void statusBarShowsWhereAFileWent();
    void designerInsertsFieldsAndSaves();
    void designerAsksBeforeDroppingEdits();
    void escapeCloses();
};

void TestReport::tokensTakeValuesLabelsAndPatterns()
{
    // A plain token gives the value, HTML-escaped. A leading # gives the field's label, here its
    // name. A pattern after | formats numbers. Case and blanks inside the braces do not matter. An
    // unknown field or an absent setting gives nothing. Outside a repeated row, a detail token
    // reads the first line, so 1234.5 prints as 1,234.50.
    const QString html = u"<h1>{{RMDBDataSetSystemInfo.入库单据标题}}</h1>"
                         "<p>{{#RMDBDataSet1.编号}}：{{ rmdbdataset1 . 编号 }} {{RMDBDataSet1.供应商}}</p>"
                         "<p>{{RMDBDataSet2.je|#,##0.00}}|{{RMDBDataSet1.nosuch}}|{{RMDBDataSetSystemInfo.公司账户信息}}</p>"_s;
    QCOMPARE(ReportTemplate::fill(html, documentData()),
             u"<h1>采购入库单</h1><p>编号：R2024030100001 华南&lt;铝材&gt;厂</p><p>1,234.50||</p>"_s);

    // A misspelt data set is as empty as a missing field.
    QCOMPARE(ReportTemplate::fill(u"<p>[{{RMDBDataSet3.编号}}|{{#RMDBDataSe1.编号}}|{{RMDBDataSet.*}}]</p>"_s,
                                  documentData()),
             u"<p>[||]</p>"_s);
}

void TestReport::rowsAndCellsAsTheHtmlMakesThem_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("shown");
    // Every row expects the same text: the header once, one row per line with 0.125 rounded to
    // 0.13 and an empty amount, then the master number.
    const QString lines = u"pm\tje\n型材甲\t1234.50\n型材乙\t0.13\n五金丙\t\nR2024030100001"_s;
    QTest::newRow("closed") << u"<table><tr><th>{{#RMDBDataSet2.pm}}</th><th>{{#RMDBDataSet2.je}}</th></tr>"
                               "<tr><td>{{RMDBDataSet2.pm}}</td><td>{{RMDBDataSet2.je|0.00}}</td></tr>"
                               "<tr><td>{{RMDBDataSet1.编号}}</td></tr></table>"_s
                            << lines;
    QTest::newRow("rows without end tags") << u"<table><tr><th>{{#RMDBDataSet2.pm}}</th><th>{{#RMDBDataSet2.je}}</th>"
                                              "<tr><td>{{RMDBDataSet2.pm}}</td><td>{{RMDBDataSet2.je|0.00}}</td>\n"
                                              "<tr><td>{{RMDBDataSet1.编号}}</td></table>"_s
                                           << lines;
    QTest::newRow("cells without end tags") << u"<table><tr><th>{{#RMDBDataSet2.pm}}<th>{{#RMDBDataSet2.je}}</tr>"
                                               "<tr><td>{{RMDBDataSet2.pm}}<td>{{RMDBDataSet2.je|0.00}}"
                                               "<tr><td>{{RMDBDataSet1.编号}}</table>"_s
                                            << lines;
    QTest::newRow("last row unclosed") << u"<table><tr><th>{{#RMDBDataSet2.pm}}<th>{{#RMDBDataSet2.je}}"
                                          "<tr><td>{{RMDBDataSet2.pm}}<td>{{RMDBDataSet2.je|0.00}}</table>"
                                          "<p>{{RMDBDataSet1.编号}}</p>"_s
                                       << lines;
    QTest::newRow("field cells without end tags") << u"<table><tr><th>{{#RMDBDataSet2.*}}</tr>"
                                                     "<tr><td>{{RMDBDataSet2.*|0.00}}<tr><td>{{RMDBDataSet1.编号}}</table>"_s
                                                  << lines;
    QTest::newRow("in a cell of a layout table")
        << u"<table><tr><td><table><tr><th>{{#RMDBDataSet2.*}}</th></tr>"
           "<tr><td>{{RMDBDataSet2.*|0.00}}</td></tr></table></td></tr>"
           "<tr><td>{{RMDBDataSet1.编号}}</td></tr></table>"_s
        << lines;
    QTest::newRow("row and field cells unclosed in a layout cell")
        << u"<table><tr><td><table><tr><th>{{#RMDBDataSet2.*}}<tr><td>{{RMDBDataSet2.*|0.00}}</table>"
           "<td>{{RMDBDataSet1.编号}}</table>"_s
        << u"pm\tje\n型材甲\t1234.50\n型材乙\t0.13\n五金丙\t\n\nR2024030100001"_s;
    // End tags inside a comment, inside a style sheet and a > inside a quoted attribute must not
    // be taken as row or cell boundaries.
    QTest::newRow("end tags in a comment and a style sheet")
        << u"<style>p { color: black } /* </tr> */</style><table><!-- </td></tr><tr> -->"
           "<tr><th>{{#RMDBDataSet2.pm}}<th>{{#RMDBDataSet2.je}}"
           "<tr><td>{{RMDBDataSet2.pm}}<td title=\"a>b\">{{RMDBDataSet2.je|0.00}}"
           "<tr><td>{{RMDBDataSet1.编号}}</table>"_s
        << lines;
}

// Rows and cells are found as an HTML reader finds them, so a template that leaves
// end tags out prints every detail row once and no piece of itself twice.
void TestReport::rowsAndCellsAsTheHtmlMakesThem()
{
    QFETCH(QString, html);
    QFETCH(QString, shown);
    // Only text is compared. Both sides collapse runs of newlines, and tabs in the expectation
    // become newlines, so only cell contents and their order count, not the table layout.
    const std::unique_ptr<QTextDocument> doc = ReportTemplate::document(ReportTemplate::fill(html, documentData()));
    QString text = doc->toPlainText();
    // Both characters are stripped before comparing.
    text.remove(QChar(0xFDD0)).remove(QChar(0xFDD1));
    text.replace(QRegularExpression(u"\n+"_s), u"\n"_s);
    QString wanted = shown;
    wanted.replace(u'\t', u'\n').replace(QRegularExpression(u"\n+"_s), u"\n"_s);
    QCOMPARE(text.trimmed(), wanted);
}

void TestReport::lineBreaksInValuesArePrinted()
{
    ReportData data = listData();
    // A value with an LF, a CRLF and angle brackets, printed both in a paragraph and in a table
    // cell.
    data.master.setValue(0, 0, u"一号仓库\n二号仓库\r\n<三号>"_s);
    const std::unique_ptr<QTextDocument> doc = ReportTemplate::document(
        ReportTemplate::fill(u"<p>{{RMDBDataSet1.dwmc}}</p><table><tr><td>{{RMDBDataSet1.dwmc}}</td></tr></table>"_s, data));
    // Both kinds of line break start a new line, and the brackets print as text. The count of 2
    // checks the table cell as well as the paragraph.
    QVERIFY2(doc->toPlainText().startsWith(u"一号仓库\n二号仓库\n<三号>"_s), qPrintable(doc->toPlainText()));
    QCOMPARE(doc->toPlainText().count(u"二号仓库\n<三号>"_s), 2);
}

void TestReport::detailRowRepeatsPerDetailRow()
{
    // The row holding detail tokens is copied once per detail line. The copies follow each other
    // directly, with the template's newline kept after the last one. The row holding only a master
    // token stays single.
    const QString html = u"<table><tr><th>{{#RMDBDataSet2.pm}}</th></tr>\n"
                         "<tr class=\"line\"><td>{{RMDBDataSet2.pm}}</td><td>{{RMDBDataSet2.je|0.00}}</td></tr>\n"
                         "<tr><td>{{RMDBDataSet1.编号}}</td></tr></table>"_s;
    QCOMPARE(ReportTemplate::fill(html, documentData()),
             u"<table><tr><th>pm</th></tr>\n"
             "<tr class=\"line\"><td>型材甲</td><td>1234.50</td></tr>"
             "<tr class=\"line\"><td>型材乙</td><td>0.13</td></tr>"
             "<tr class=\"line\"><td>五金丙</td><td></td></tr>\n"
             "<tr><td>R2024030100001</td></tr></table>"_s);

    ReportData noLines = documentData();
    // With no detail table at all, the repeated row disappears and the header label is empty too,
    // leaving both newlines in place.
    noLines.detail.reset();
    QCOMPARE(ReportTemplate::fill(html, noLines),
             u"<table><tr><th></th></tr>\n\n<tr><td>R2024030100001</td></tr></table>"_s);

    // In a list, RMDBDataSet2 reads the master rows in their stored order.
    const QString list = u"<table><tr><td>{{RMDBDataSet2.dwmc}}</td></tr></table>"_s;
    QCOMPARE(ReportTemplate::fill(list, listData()),
             u"<table><tr><td>乙</td></tr><tr><td>甲</td></tr><tr><td>丙</td></tr></table>"_s);
}

void TestReport::starCellsRepeatPerField()
{
    // In a detail row, a star cell repeats once per field and the row repeats per line. With # it
    // gives labels, and a pattern formats only numbers. On the master the row is single and each
    // cell gives label=value, where 2.0 with no pattern prints as 2. The list data has no print
    // settings, so their star leaves an empty row.
    const QString html = u"<tr><th>{{#RMDBDataSet2.*}}</th></tr><tr><td align=\"right\">{{RMDBDataSet2.*|0.0}}</td></tr>"
                         "<tr><td>{{#RMDBDataSet1.*}}={{RMDBDataSet1.*}}</td></tr>"
                         "<tr><td>{{RMDBDataSetSystemInfo.*}}</td></tr>"_s;
    ReportData data = listData();
    // A label set on the first field replaces its name wherever # is used.
    data.master.setLabel(0, u"单位"_s);
    QCOMPARE(ReportTemplate::fill(html, data),
             u"<tr><th>单位</th><th>je</th></tr>"
             "<tr><td align=\"right\">乙</td><td align=\"right\">2.0</td></tr>"
             "<tr><td align=\"right\">甲</td><td align=\"right\">3.0</td></tr>"
             "<tr><td align=\"right\">丙</td><td align=\"right\">1.0</td></tr>"
             "<tr><td>单位=乙</td><td>je=2</td></tr>"
             "<tr></tr>"_s);
}

// A footer's sum stands for every detail row, so its row is printed once, and the
// sum goes to a worksheet as a number.
void TestReport::sumsAddUpAllRows()
{
    // The lines sum to 1234.5 + 0.125 = 1234.625, shown as 1,234.63, and the empty amount adds
    // nothing. Names hold no numbers, nosuch and RMDBDataSet1.je are missing, and these three sums
    // stay empty. Over the list, the star sum leaves dwmc empty and gives je as 2 + 3 + 1 = 6.0.
    const QString html = u"<table><tr><td>{{RMDBDataSet2.pm}}</td><td>{{RMDBDataSet2.je|0.00}}</td></tr>"
                         "<tr><td>合计</td><td>{{SUM(RMDBDataSet2.je)|#,##0.00}}</td></tr></table>"
                         "<p>{{ sum ( rmdbdataset2 . pm ) }}|{{SUM(RMDBDataSet2.nosuch)}}|{{Sum(RMDBDataSet1.je)}}</p>"_s;
    // Lines of 1234.5, 0.125 and none; names are no numbers; a master of one row.
    QCOMPARE(ReportTemplate::fill(html, documentData()),
             u"<table><tr><td>型材甲</td><td>1234.50</td></tr><tr><td>型材乙</td><td>0.13</td></tr>"
             "<tr><td>五金丙</td><td></td></tr>"
             "<tr><td>合计</td><td>1,234.63</td></tr></table><p>||</p>"_s);
    // Over a list's rows, in a field cell, and with no rows at all.
    QCOMPARE(ReportTemplate::fill(u"<table><tr><td>{{SUM(RMDBDataSet2.*)|0.0}}</td></tr></table>"_s, listData()),
             u"<table><tr><td></td><td>6.0</td></tr></table>"_s);
    ReportData noLines = documentData();
    // The rows are cleared but the table is kept. A sum over no rows is empty, not 0.00.
    noLines.detail->clearRows();
    QCOMPARE(ReportTemplate::fill(u"<p>{{SUM(RMDBDataSet2.je)|0.00}}</p>"_s, noLines), u"<p></p>"_s);

    QTemporaryDir dir;
    const QString file = dir.filePath(u"sum.xlsx"_s);
    QCOMPARE(ReportTemplate::exportToExcel(html, documentData(), file), QString());
    const QHash<QString, XlsxCell> cells = readXlsxSheet(file);
    // Row 4 of the sheet is the total after the header-less three lines. It holds the label as
    // text and the sum unrounded, with the pattern as the cell's number format. Row 5 holds the
    // paragraph.
    QCOMPARE(cells.value(u"A4"_s), (XlsxCell{true, u"合计"_s, {}}));
    QCOMPARE(cells.value(u"B4"_s), (XlsxCell{false, u"1234.625"_s, u"#,##0.00"_s}));
    QCOMPARE(cells.value(u"A5"_s), (XlsxCell{true, u"||"_s, {}}));
}

void TestReport::missingDataRendersEmpty()
{
    // Reads the model template from the source tree, found relative to PLDR_FIXTURES_DIR.
    QFile model(QStringLiteral(PLDR_FIXTURES_DIR) + u"/../../report/"_s + ReportTemplate::modelFileName());
    QVERIFY(model.open(QIODevice::ReadOnly));
    const std::unique_ptr<QTextDocument> doc =
        ReportTemplate::document(ReportTemplate::fill(QString::fromUtf8(model.readAll()), ReportData()));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"empty.pdf"_s));
    QCOMPARE(ReportTemplate::print(*doc, printer), QString());
    QCOMPARE(doc->pageCount(), 1);
    QVERIFY(doc->toPlainText().contains(u"销售电话："_s));
    QVERIFY(!doc->toPlainText().contains(u"{{"_s));
}

void TestReport::everyPageNumbersItself_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("fromTemplate");
    QTest::addColumn<int>("tallFrom");
    QTest::addColumn<bool>("someTwoLines");
    QTest::addColumn<bool>("likeOneDocument");
    // Columns: the number of lines; whether print works from the template or from a laid-out
    // document; the first of 300 tall lines, 0 for none; whether some lines get a second line; and
    // whether the pages are compared with printing the whole document.
    QTest::newRow("document") << 400 << false << 0 << true << false;
    // Long enough to be laid out a few pages at a time.
    QTest::newRow("template") << 1500 << true << 0 << true << false;
    // Pages that hold far fewer lines than the pages before them, and then far more.
    QTest::newRow("lines grow taller, then short again") << 1500 << true << 600 << true << false;
    // Pages of lines of one line each are drawn from a page of blank lines; their
    // pages hold what the pages of the whole document hold.
    QTest::newRow("one line each") << 500 << true << 0 << false << true;
}

// A list of many pages: each page carries its number and the page count, and every
// line is printed once, none lost or doubled where a page breaks, also where some
// lines are taller than others.
void TestReport::everyPageNumbersItself()
{
    QFETCH(int, lines);
    QFETCH(bool, fromTemplate);
    QFETCH(int, tallFrom);
    QFETCH(bool, someTwoLines);
    QFETCH(bool, likeOneDocument);
    ReportData data;
    data.master = DataTable({u"dwmc"_s, u"je"_s});
    for (int i = 0; i < lines; ++i) {
        // Lines tallFrom to tallFrom + 299 get nine extra lines each. Otherwise, lines with i % 7
        // == 3, such as 3, 10 and 17, get one.
        const bool tall = tallFrom > 0 && i >= tallFrom && i < tallFrom + 300;
        // Names are padded to four digits, so each line's name is unique and can be counted.
        data.master.appendRow({u"客户%1号"_s.arg(i, 4, 10, QChar(u'0'))
                                   + (tall                           ? u"\n一\n二\n三\n四\n五\n六\n七\n八\n九"_s
                                      : someTwoLines && i % 7 == 3 ? u"\n分号"_s
                                                                   : QString()),
                               i * 1.5});
    }
    data.masterIsDetail = true;
    const QString html = u"<h2>对账单</h2><table border=\"1\" width=\"100%\"><thead><tr><th>名称</th><th>金额</th></tr></thead>"
                         "<tr><td>{{RMDBDataSet2.dwmc}}</td><td>{{RMDBDataSet2.je|0.00}}</td></tr></table><p>完</p>"_s;
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A5));
    printer.setOutputFileName(dir.filePath(u"list.pdf"_s));
    int pageCount = 0;
    // From the template, print fills the data, lays out the pages itself and reports the count.
    // Otherwise the test lays out the document and reads its count.
    if (fromTemplate) {
        QCOMPARE(ReportTemplate::print(html, data, printer, &pageCount), QString());
    } else {
        const std::unique_ptr<QTextDocument> doc = ReportTemplate::document(ReportTemplate::fill(html, data));
        QCOMPARE(ReportTemplate::print(*doc, printer), QString());
        pageCount = doc->pageCount();
    }

    const QStringList pages = pdfPages(printer.outputFileName());
    // At least five A5 pages, so the page breaks under test really occur.
    QVERIFY2(pages.size() >= 5, qPrintable(QString::number(pages.size())));
    QCOMPARE(pages.size(), pageCount);
    QString all;
    for (int i = 0; i < pages.size(); ++i) {
        const QString &page = pages.at(i);
        // Each page must end with its own number over the total, and carry that footer once.
        const QString footer = u"第%1页/共%2页"_s.arg(i + 1).arg(pages.size());
        QVERIFY2(page.endsWith(footer), qPrintable(footer + u" not at the foot of:\n"_s + page));
        QCOMPARE(page.count(u"页/共"_s), 1);
        // The column titles head every page the table runs on.
        QVERIFY2(page.contains(u"名称金额"_s), qPrintable(page));
        all += page;
    }
    // Each line name appears exactly once across all pages, so no break drops or repeats a line.
    for (int i = 0; i < lines; ++i)
        QCOMPARE(all.count(u"客户%1号"_s.arg(i, 4, 10, QChar(u'0'))), 1);
    QVERIFY(all.contains(u"完"_s));
    // Printing in pieces must give the very same page texts as printing the whole document at
    // once.
    if (likeOneDocument) {
        printer.setOutputFileName(dir.filePath(u"whole.pdf"_s));
        const std::unique_ptr<QTextDocument> doc = ReportTemplate::document(ReportTemplate::fill(html, data));
        QCOMPARE(ReportTemplate::print(*doc, printer), QString());
        QCOMPARE(pages, pdfPages(printer.outputFileName()));
    }
}

void TestReport::sortText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QString>>("sortText");
    // The sort text is what follows the first underscore when it starts with 按. Any other first
    // suffix gives none, and nothing after 按 gives an empty text.
    QTest::newRow("field") << u"销售单_按xsbh"_s << std::optional<QString>(u"xsbh"_s);
    QTest::newRow("descending list") << u"X_按je DESC,dwmc"_s << std::optional<QString>(u"je DESC,dwmc"_s);
    QTest::newRow("other suffix") << u"销售单_A4"_s << std::optional<QString>();
    QTest::newRow("only the first underscore") << u"销售单_A4_按je"_s << std::optional<QString>();
    QTest::newRow("no underscore") << u"按je"_s << std::optional<QString>();
    QTest::newRow("nothing after") << u"X_按"_s << std::optional<QString>(QString());
}

void TestReport::sortText()
{
    QFETCH(QString, name);
    QFETCH(std::optional<QString>, sortText);
    QCOMPARE(ReportSort::sortTextOf(name), sortText);
}

void TestReport::sortTable_data()
{
    QTest::addColumn<QString>("sortText");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("order");
    // Rows: (mc, je) = (b, 10), (A, 9.5), (a, NULL), (c, 10)
    QTest::newRow("numbers ascending, empty first") << u"je"_s << true << QStringList{u"a"_s, u"A"_s, u"b"_s, u"c"_s};
    QTest::newRow("descending, ties stay") << u"JE desc"_s << true << QStringList{u"b"_s, u"c"_s, u"A"_s, u"a"_s};
    // A and a tie without case, so they keep their original order.
    QTest::newRow("text without case, ties stay") << u"mc ASC"_s << true << QStringList{u"A"_s, u"a"_s, u"b"_s, u"c"_s};
    // je DESC ties b and c at 10, and mc DESC then puts c before b.
    QTest::newRow("two keys") << u"je DESC, mc DESC"_s << true << QStringList{u"c"_s, u"b"_s, u"A"_s, u"a"_s};
    // A rejected text leaves the rows in their original order; an empty text is accepted and
    // changes nothing.
    QTest::newRow("unknown field") << u"je,dwmc"_s << false << QStringList{u"b"_s, u"A"_s, u"a"_s, u"c"_s};
    QTest::newRow("not a direction") << u"je DOWN"_s << false << QStringList{u"b"_s, u"A"_s, u"a"_s, u"c"_s};
    QTest::newRow("empty item") << u"je,"_s << false << QStringList{u"b"_s, u"A"_s, u"a"_s, u"c"_s};
    QTest::newRow("empty text") << u""_s << true << QStringList{u"b"_s, u"A"_s, u"a"_s, u"c"_s};
}

void TestReport::sortTable()
{
    QFETCH(QString, sortText);
    QFETCH(bool, accepted);
    QFETCH(QStringList, order);
    // The numeric column mixes an int, doubles and a NULL.
    DataTable t = table({u"mc"_s, u"je"_s}, {{u"b"_s, 10}, {u"A"_s, 9.5}, {u"a"_s, QVariant()}, {u"c"_s, 10.0}});
    QCOMPARE(ReportSort::sortTable(t, sortText), accepted);
    QCOMPARE(column(t, 0), order);
}

void TestReport::emptyFolderIsCreatedAndOnlyNewWorks()
{
    Fixture f;
    const std::unique_ptr<TReportFormF> form = f.open();
    // Opening the form creates its missing template folder.
    QVERIFY(QDir(f.folder()).exists());
    QCOMPARE(form->ReportDir(), f.folder());
    QCOMPARE(form->TemplateFile(), f.app.paths().ReportPath + u"系统模板Grid.html"_s);
    QCOMPARE(list(*form)->topLevelItemCount(), 0);
    QCOMPARE(list(*form)->headerItem()->text(0), u"报表名称"_s);

    // Nothing to act on: no box, no dialog, and the commands on a template are off.
    const auto templateCommands = {"RzToolButton1", "RzToolButton2", "RzToolButton4", "RzToolButton3"};
    auto enabled = [&] {
        QList<bool> states;
        for (const char *button : templateCommands)
            states << form->findChild<QToolButton *>(QString::fromLatin1(button))->isEnabled();
        return states;
    };
    // The four commands on a chosen template are disabled while the list is empty.
    QCOMPARE(enabled(), QList<bool>(4, false));
    for (const char *button : {"RzToolButton1", "RzToolButton2", "RzToolButton4", "RzToolButton3", "RzToolButton7",
                               "RzToolButton8"})
        click(*form, button);
    QVERIFY(f.messages.entries.isEmpty());

    // After a new template is made, the four commands are enabled and its file holds the model's
    // text.
    answerPrompt(u"送货单"_s);
    click(*form, "RzToolButton6");
    QCOMPARE(rows(*form), QStringList{u"送货单"_s});
    QCOMPARE(enabled(), QList<bool>(4, true));
    QFile copy(f.folder() + u"送货单.html"_s);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(copy.readAll()), u"<p>{{RMDBDataSet1.dwmc}}</p>"_s);
    QVERIFY(f.messages.entries.isEmpty());
    QCOMPARE(f.app.reportSession().inputName().windowTitle(), u"新建报表"_s);

    focus(*form, u"送货单"_s);
    // answers holds the replies the recorded boxes give, here yes to the delete question.
    f.messages.answers = {true};
    click(*form, "RzToolButton8");
    QCOMPARE(rows(*form), QStringList());
    QCOMPARE(enabled(), QList<bool>(4, false));
}

void TestReport::newTemplateChecksTheName()
{
    Fixture f;
    f.addTemplate(u"A4"_s);
    const std::unique_ptr<TReportFormF> form = f.open();
    QCOMPARE(rows(*form), QStringList{u"A4"_s});

    // Names are compared without case, so a4 clashes with A4, and the warning is the only message.
    answerPrompt(u"a4"_s);
    click(*form, "RzToolButton6");
    QCOMPARE(f.messages.texts(), QStringList{u"报表已经存在，不能新建！"_s});
    QCOMPARE(f.messages.entries.value(0).icon, Messages::Icon::Warning);

    // The prompt keeps the last answer for the next new template.
    QString shown;
    // A name with a slash fails to create.
    answerPrompt(u"a/b"_s, &shown);
    click(*form, "RzToolButton6");
    QCOMPARE(shown, u"a4"_s);
    QCOMPARE(f.messages.texts().value(1), u"新建失败，请确认文件名是否合法！"_s);

    // With the form's TemplateFile removed, creating fails with the same message.
    QFile::remove(form->TemplateFile());
    answerPrompt(u"B5"_s);
    click(*form, "RzToolButton6");
    QCOMPARE(f.messages.texts().value(2), u"新建失败，请确认文件名是否合法！"_s);

    // A cancelled prompt adds no message, row or file.
    answerPrompt(std::nullopt);
    click(*form, "RzToolButton6");
    QCOMPARE(f.messages.entries.size(), 3);
    QCOMPARE(rows(*form), QStringList{u"A4"_s});
    QCOMPARE(QDir(f.folder()).entryList(QDir::Files), QStringList{u"A4.html"_s});
}

void TestReport::renameChecksTheName()
{
    Fixture f;
    f.addTemplate(u"A4"_s, u"<p>a4</p>"_s);
    f.addTemplate(u"B5"_s);
    const std::unique_ptr<TReportFormF> form = f.open();
    focus(*form, u"A4"_s);

    QString shown;
    // Renaming to the current name offers that name in the prompt and changes nothing, without a
    // message.
    answerPrompt(u"A4"_s, &shown);
    click(*form, "RzToolButton7");
    QCOMPARE(shown, u"A4"_s);
    QCOMPARE(f.app.reportSession().inputName().windowTitle(), u"报表重命名"_s);
    QVERIFY(f.messages.entries.isEmpty());

    // Another case of the same name counts as existing, as do other templates.
    answerPrompt(u"a4"_s);
    click(*form, "RzToolButton7");
    answerPrompt(u"b5"_s);
    click(*form, "RzToolButton7");
    answerPrompt(u"A:4"_s);
    click(*form, "RzToolButton7");
    // A:4 is refused as an invalid name.
    QCOMPARE(f.messages.texts(), QStringList({u"报表已经存在，不能重命名！"_s, u"报表已经存在，不能重命名！"_s,
                                              u"重命名失败，请确认文件名是否合法！"_s}));

    answerPrompt(u"A4横版"_s);
    click(*form, "RzToolButton7");
    // A rename moves the file along with its content, and the list shows the new name.
    QCOMPARE(rows(*form), QStringList({u"A4横版"_s, u"B5"_s}));
    QVERIFY(!QFile::exists(f.folder() + u"A4.html"_s));
    QFile renamed(f.folder() + u"A4横版.html"_s);
    QVERIFY(renamed.open(QIODevice::ReadOnly));
    QCOMPARE(renamed.readAll(), QByteArray("<p>a4</p>"));
}

void TestReport::deleteAsksFirst()
{
    Fixture f;
    f.addTemplate(u"A4"_s);
    f.addTemplate(u"B5"_s);
    const std::unique_ptr<TReportFormF> form = f.open();
    focus(*form, u"A4"_s);

    // A No to the question keeps the file.
    f.messages.answers = {false};
    click(*form, "RzToolButton8");
    QCOMPARE(f.messages.entries.value(0).text, u"真的要删除当前报表吗？删除后不可恢复！！"_s);
    QCOMPARE(f.messages.entries.value(0).caption, u"提示"_s);
    QCOMPARE(f.messages.entries.value(0).icon, Messages::Icon::Question);
    QVERIFY(QFile::exists(f.folder() + u"A4.html"_s));

    f.messages.answers = {true};
    click(*form, "RzToolButton8");
    QVERIFY(!QFile::exists(f.folder() + u"A4.html"_s));
    QCOMPARE(rows(*form), QStringList{u"B5"_s});

    // A file that went away meanwhile only loses its row.
    focus(*form, u"B5"_s);
    QFile::remove(f.folder() + u"B5.html"_s);
    f.messages.answers = {true};
    click(*form, "RzToolButton8");
    QCOMPARE(rows(*form), QStringList());
    // Three messages in all, one question per delete, and none for the missing file.
    QCOMPARE(f.messages.texts().size(), 3);
    QVERIFY(!f.messages.texts().contains(u"删除失败！"_s));

    // A folder that looks like a template is listed, and cannot be deleted as one.
    QVERIFY(QDir().mkpath(f.folder() + u"Z.html/内容"_s));
    // ListTemplates reloads the rows from the folder.
    form->ListTemplates();
    focus(*form, u"Z"_s);
    f.messages.answers = {true};
    click(*form, "RzToolButton8");
    // Entry 3 is the question; entry 4 is the failure warning, and the row stays.
    QCOMPARE(f.messages.texts().value(4), u"删除失败！"_s);
    QCOMPARE(f.messages.entries.value(4).icon, Messages::Icon::Warning);
    QCOMPARE(rows(*form), QStringList{u"Z"_s});
}

void TestReport::missingTemplateFileIsReported()
{
    Fixture f;
    f.addTemplate(u"A4"_s);
    const std::unique_ptr<TReportFormF> form = f.open();
    QFile::remove(f.folder() + u"A4.html"_s);
    // Preview and export both warn when the listed file is gone.
    click(*form, "RzToolButton2");
    click(*form, "RzToolButton3");
    QCOMPARE(f.messages.texts(), QStringList({u"报表文件不存在！"_s, u"报表文件不存在！"_s}));
    QCOMPARE(f.messages.entries.value(0).icon, Messages::Icon::Warning);
}

void TestReport::previewSortsByTheSuffix()
{
    Fixture f;
    f.addTemplate(u"X_按je DESC"_s, u"<table><tr><td>{{RMDBDataSet2.dwmc}}</td></tr></table>"_s);
    f.addTemplate(u"Y_按nosuch"_s);
    const std::unique_ptr<TReportFormF> form = f.open();

    int previews = 0;
    int pages = 0;
    // Counts previews, keeps the page count of the last one, and closes it.
    auto closePreview = [&](QPrintPreviewDialog *preview) {
        ++previews;
        auto *widget = preview->findChild<QPrintPreviewWidget *>();
        pages = widget->pageCount();
        // Readable at once: most of the screen, the page as wide as the view.
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        QVERIFY2(preview->width() >= screen.width() * 0.8 && preview->height() >= screen.height() * 0.8,
                 qPrintable(u"%1x%2"_s.arg(preview->width()).arg(preview->height())));
        QCOMPARE(widget->zoomMode(), QPrintPreviewWidget::FitToWidth);
        preview->reject();
    };
    // An unknown field in the suffix brings a warning, still previews, and leaves the rows
    // unsorted.
    focus(*form, u"Y_按nosuch"_s);
    whenModal<QPrintPreviewDialog>(closePreview);
    click(*form, "RzToolButton2");
    QCOMPARE(f.messages.texts(), QStringList{u"后缀名错误!"_s});
    QCOMPARE(previews, 1);
    QCOMPARE(column(form->reportData().master, 0), QStringList({u"乙"_s, u"甲"_s, u"丙"_s}));

    // je DESC sorts the form's own data by 3, 2 and 1, and it stays sorted after the preview.
    focus(*form, u"X_按je DESC"_s);
    whenModal<QPrintPreviewDialog>(closePreview);
    click(*form, "RzToolButton2");
    QCOMPARE(previews, 2);
    QCOMPARE(pages, 1);
    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(column(form->reportData().master, 0), QStringList({u"甲"_s, u"乙"_s, u"丙"_s}));
}

void TestReport::exportWritesNumbersAndDoesNotSort()
{
    Fixture f;
    // The suffix asks for a sort by je, which export ignores: A3 to A5 keep the stored order.
    f.addTemplate(u"X_按je"_s, u"<p>{{RMDBDataSetSystemInfo.入库单据标题}} 第{{RMDBDataSet1.je}}号</p><table>"
                               "<tr><th>{{#RMDBDataSet2.*}}</th></tr>"
                               "<tr><td>{{RMDBDataSet2.dwmc}}</td><td>{{RMDBDataSet2.je|#,##0.00}}</td></tr></table>"_s);
    ReportData data = listData();
    data.printSettings = table({u"入库单据标题"_s}, {{u"采购入库单"_s}});
    const std::unique_ptr<TReportFormF> form = f.open(data);
    OpenedFiles opened;
    // Routes file URLs to OpenedFiles::open, so the test records what would be opened instead of
    // starting a program.
    QDesktopServices::setUrlHandler(u"file"_s, &opened, "open");

    // Both exports go to the same Temp.xlsx, the only file left in the temp folder.
    click(*form, "RzToolButton3");
    click(*form, "RzToolButton3");
    QDesktopServices::unsetUrlHandler(u"file"_s);
    const QString file = f.app.paths().TempPath + u"Temp.xlsx"_s;
    QCOMPARE(opened.urls, QList<QUrl>({QUrl::fromLocalFile(file), QUrl::fromLocalFile(file)}));
    QVERIFY(f.messages.entries.isEmpty());
    const QHash<QString, XlsxCell> cells = readXlsxSheet(file);
    // Tokens in a paragraph merge into one text cell, with the first master je as 2. A value with
    // a pattern becomes a number in that format, 2.0 stored as 2.
    QCOMPARE(cells.value(u"A1"_s), (XlsxCell{true, u"采购入库单 第2号"_s, {}}));
    QCOMPARE(cells.value(u"A2"_s), (XlsxCell{true, u"dwmc"_s, {}}));
    QCOMPARE(cells.value(u"A3"_s), (XlsxCell{true, u"乙"_s, {}}));
    QCOMPARE(cells.value(u"B3"_s), (XlsxCell{false, u"2"_s, u"#,##0.00"_s}));
    QCOMPARE(cells.value(u"A5"_s), (XlsxCell{true, u"丙"_s, {}}));
    QCOMPARE(QDir(f.app.paths().TempPath).entryList(QDir::Files), QStringList{u"Temp.xlsx"_s});
}

void TestReport::exportKeepsCellTypesApartFromText()
{
    ReportData data;
    data.master = table({u"编号"_s, u"rq"_s}, {{u"R1"_s, QDate(2024, 3, 1)}});
    // Texts that look like the marks of an old export, a line break, dates and times.
    data.detail = table({u"pm"_s, u"sl"_s, u"sj"_s},
                        {{u"\uE0000\uE001"_s, 3, QDateTime(QDate(2024, 3, 1), QTime(14, 30, 5))},
                         {u"甲\uE001\uE0001\uE001乙"_s, 2.5, QDateTime(QDate(2024, 3, 2), QTime(0, 0))},
                         {u"上\n下"_s, QVariant(), QVariant()}});
    // Cells holding only a token, blanks aside, keep the value's type. A token beside other text,
    // as in the date label or the count with 件, becomes text. The missing sl leaves R1 alone in
    // the paragraph.
    const QString html = u"<p>{{RMDBDataSet1.编号}} {{RMDBDataSet1.sl}}</p><table>"
                         "<tr><td>{{RMDBDataSet1.rq}}<td>日期 {{RMDBDataSet1.rq}}"
                         "<tr><td>{{RMDBDataSet2.pm}}<td>{{RMDBDataSet2.sl|0.0}}<td> {{RMDBDataSet2.sj}} "
                         "<td>{{RMDBDataSet2.sl}}件</table><p>完</p>"_s;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"r.xlsx"_s);
    // The list starts with an entry and must come back empty, so export clears what was there.
    QStringList warnings{u"old"_s};
    QCOMPARE(ReportTemplate::exportToExcel(html, data, file, &warnings), QString());
    QCOMPARE(warnings, QStringList());
    const QHash<QString, XlsxCell> cells = readXlsxSheet(file);
    // Dates are day numbers counted from 1899-12-30, with a date format.
    const QHash<QString, XlsxCell> wanted = {
        {u"A1"_s, {true, u"R1"_s, {}}},
        {u"A2"_s, {false, u"45352"_s, u"yyyy-mm-dd"_s}},
        {u"B2"_s, {true, u"日期 2024-03-01"_s, {}}},
        {u"A3"_s, {true, u"\uE0000\uE001"_s, {}}},
        {u"B3"_s, {false, u"3"_s, u"0.0"_s}},
        {u"C3"_s, {false, u"45352.604224537"_s, u"yyyy-mm-dd hh:mm:ss"_s}},
        {u"D3"_s, {true, u"3件"_s, {}}},
        {u"A4"_s, {true, u"甲\uE001\uE0001\uE001乙"_s, {}}},
        {u"B4"_s, {false, u"2.5"_s, u"0.0"_s}},
        {u"C4"_s, {false, u"45353"_s, u"yyyy-mm-dd"_s}},
        {u"D4"_s, {true, u"2.5件"_s, {}}},
        {u"A5"_s, {true, u"上\n下"_s, {}}},
        {u"D5"_s, {true, u"件"_s, {}}},
        {u"A6"_s, {true, u"完"_s, {}}},
    };
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
        XlsxCell got = cells.value(it.key());
        // Number cells are compared after rounding to nine decimals with trailing zeros cut, so a
        // time of day stored as a long fraction matches.
        if (!got.text && !it->text)
            got.value = QString::number(got.value.toDouble(), 'f', 9).remove(QRegularExpression(u"\\.?0+$"_s));
        QVERIFY2(got == *it, qPrintable(it.key() + u": "_s + got.value + u" / "_s + got.numberFormat));
    }
    // The count shows that no other cell was written; the empty values in row 5 leave none.
    QCOMPARE(cells.size(), wanted.size());
}

void TestReport::exportTellsWhereTheFileIsWhenNothingOpensIt()
{
    Fixture f;
    f.addTemplate(u"A4"_s, u"<p>{{RMDBDataSet1.dwmc}}</p>"_s);
    const std::unique_ptr<TReportFormF> form = f.open();
    // A handler that cannot be called stands for a desktop without a program for the file.
    OpenedFiles opened;
    QDesktopServices::setUrlHandler(u"file"_s, &opened, "nosuch");
    click(*form, "RzToolButton3");
    QDesktopServices::unsetUrlHandler(u"file"_s);
    // The information message must contain the file's path in native separators.
    const QString file = QDir::toNativeSeparators(f.app.paths().TempPath + u"Temp.xlsx"_s);
    QVERIFY(QFile::exists(file));
    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.messages.entries.value(0).icon, Messages::Icon::Information);
    QVERIFY2(f.messages.texts().value(0).contains(file), qPrintable(f.messages.texts().value(0)));
}

// A print to a file asks where to each time, rather than write over the last one;
// the main window's status bar says where each print went.
void TestReport::printAsksBeforeEveryFile()
{
    Fixture f;
    TMainF mainF(f.app);
    const QStatusBar *status = mainF.findChild<QStatusBar *>(u"RzStatusBar1"_s);
    f.addTemplate(u"成本"_s, u"<p>成本清单</p>"_s);
    f.addTemplate(u"采购"_s, u"<p>采购查询</p>"_s);
    const std::unique_ptr<TReportFormF> form = f.open();
    const QString cost = f.dir.filePath(u"cost.pdf"_s);
    // The session's printer already prints to cost.pdf, yet each print still shows the dialog.
    QPrinter &printer = f.app.reportSession().printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(cost);

    int dialogs = 0;
    // Handles the next print dialog. It accepts or rejects it and, given a file, types it over the
    // dialog's file name field.
    const auto answer = [&](bool accept, const QString &file = {}) {
        whenModal<QPrintDialog>([&dialogs, accept, file](QPrintDialog *dialog) {
            ++dialogs;
            if (!file.isEmpty()) {
                auto *name = dialog->findChild<QLineEdit *>(u"filename"_s);
                QVERIFY(name);
                name->selectAll();
                QTest::keyClicks(name, file);
            }
            if (accept)
                static_cast<QDialog *>(dialog)->accept();
            else
                dialog->reject();
        });
    };
    focus(*form, u"成本"_s);
    answer(false);
    // A rejected dialog prints nothing and leaves the status bar empty.
    click(*form, "RzToolButton1");
    QCOMPARE(dialogs, 1);
    QVERIFY(!QFile::exists(cost));
    QCOMPARE(status->currentMessage(), QString());

    answer(true);
    click(*form, "RzToolButton1");
    QCOMPARE(dialogs, 2);
    QCOMPARE(pdfPages(cost), QStringList{u"成本清单第1页/共1页"_s});
    QCOMPARE(status->currentMessage(), u"报表已打印到文件[%1]"_s.arg(QDir::toNativeSeparators(cost)));

    // The next report is asked for again, and goes where the user now says.
    const QString purchases = f.dir.filePath(u"purchases.pdf"_s);
    focus(*form, u"采购"_s);
    answer(true, purchases);
    click(*form, "RzToolButton1");
    QCOMPARE(dialogs, 3);
    // The second report goes to the new file, and the first file keeps its content.
    QCOMPARE(pdfPages(cost), QStringList{u"成本清单第1页/共1页"_s});
    QCOMPARE(pdfPages(purchases), QStringList{u"采购查询第1页/共1页"_s});
    QCOMPARE(status->currentMessage(), u"报表已打印到文件[%1]"_s.arg(QDir::toNativeSeparators(purchases)));
    QVERIFY(f.messages.entries.isEmpty());
}

void TestReport::statusBarShowsWhereAFileWent_data()
{
    QTest::addColumn<bool>("preview");
    QTest::newRow("打印") << false;
    QTest::newRow("the preview's print") << true;
}

// However a report reaches a file, the main window's status bar says where, in room
// of its own beside the panes.
void TestReport::statusBarShowsWhereAFileWent()
{
    QFETCH(bool, preview);
    Fixture f;
    TMainF mainF(f.app);
    // A fixed size and an exposed window give the status bar a real width to measure the room
    // against.
    mainF.resize(1024, 700);
    mainF.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainF));
    auto *status = mainF.findChild<QStatusBar *>(u"RzStatusBar1"_s);
    f.addTemplate(u"成本"_s, u"<p>成本清单</p>"_s);
    const std::unique_ptr<TReportFormF> form = f.open();
    focus(*form, u"成本"_s);
    const QString file = f.dir.filePath(u"成本.pdf"_s);
    QPrinter &printer = f.app.reportSession().printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);

    // Accepts the print dialog, including the one the preview's print opens.
    whenModal<QPrintDialog>([](QPrintDialog *dialog) { static_cast<QDialog *>(dialog)->accept(); });
    if (preview) {
        // The preview's own print button, the one of its toolbar named Print.
        whenModal<QPrintPreviewDialog>([](QPrintPreviewDialog *dialog) {
            auto *toolbar = dialog->findChild<QToolBar *>();
            for (QAction *action : toolbar->actions()) {
                // The action is found by its text Print. If none matches, the preview is just
                // closed.
                if (action->text() == u"Print"_s) {
                    QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
                    return;
                }
            }
            dialog->reject();
        });
    }
    click(*form, preview ? "RzToolButton2" : "RzToolButton1");
    QCOMPARE(pdfPages(file), QStringList{u"成本清单第1页/共1页"_s});
    const QString where = u"报表已打印到文件[%1]"_s.arg(QDir::toNativeSeparators(file));
    QCOMPARE(status->currentMessage(), where);
    // The message is drawn left of the first pane shown, with a margin on either side.
    const auto room = [status] {
        int left = status->width();
        for (const QLabel *pane : status->findChildren<QLabel *>()) {
            if (pane->isVisible())
                left = std::min(left, pane->x());
        }
        return left;
    };
    // The check is retried while the layout settles, and the message must fit with 8 pixels to
    // spare.
    QTRY_VERIFY2(room() >= status->fontMetrics().horizontalAdvance(where) + 8,
                 qPrintable(u"%1 pixels for %2"_s.arg(room()).arg(status->fontMetrics().horizontalAdvance(where))));
    QVERIFY(!status->grab().isNull());
    QVERIFY(f.messages.entries.isEmpty());
    // The telephones come back with the room once the message has gone.
    status->clearMessage();
    QVERIFY(mainF.findChild<QLabel *>(u"RzStatusPanename"_s)->isVisible());
}

void TestReport::designerInsertsFieldsAndSaves()
{
    Fixture f;
    f.addTemplate(u"A4"_s, u"<p>原样</p>"_s);
    const std::unique_ptr<TReportFormF> form = f.open(documentData());
    QStringList fields;
    // Runs on the editor the click below opens, and finishes by closing it.
    whenModal<TTemplateEditorF>([&](TTemplateEditorF *editor) {
        auto *items = editor->findChild<QListWidget *>(u"lstFields"_s);
        for (int i = 0; i < items->count(); ++i)
            fields << items->item(i)->text();
        editor->findChild<QTabWidget *>(u"tabs"_s)->setCurrentIndex(1);
        auto *source = editor->findChild<QPlainTextEdit *>(u"edtSource"_s);
        QCOMPARE(source->toPlainText(), u"<p>原样</p>"_s);
        source->moveCursor(QTextCursor::End);
        // Row 1 of the field list is the supplier token, inserted at the end of the source.
        items->setCurrentRow(1);
        editor->findChild<QPushButton *>(u"btnInsert"_s)->click();
        editor->findChild<QPushButton *>(u"btnSave"_s)->click();
        // Save writes the template file at once, while the editor is still open.
        QFile saved(f.folder() + u"A4.html"_s);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), u"<p>原样</p>{{RMDBDataSet1.供应商}}"_s);

        // The designed document takes the source over and is saved as HTML.
        editor->findChild<QTabWidget *>(u"tabs"_s)->setCurrentIndex(0);
        auto *design = editor->findChild<QTextEdit *>(u"edtDesign"_s);
        QCOMPARE(design->toPlainText(), u"原样\n{{RMDBDataSet1.供应商}}"_s);
        design->moveCursor(QTextCursor::End);
        // Row 2 is the first detail field, inserted in the design view.
        items->setCurrentRow(2);
        editor->findChild<QPushButton *>(u"btnInsert"_s)->click();
        editor->findChild<QPushButton *>(u"btnSave"_s)->click();
        editor->findChild<QPushButton *>(u"btnClose"_s)->click();
    });
    click(*form, "RzToolButton4");
    QCOMPARE(fields, QStringList({u"{{RMDBDataSet1.编号}}"_s, u"{{RMDBDataSet1.供应商}}"_s, u"{{RMDBDataSet2.pm}}"_s,
                                  u"{{RMDBDataSet2.je}}"_s, u"{{RMDBDataSetSystemInfo.入库单据标题}}"_s}));
    QFile saved(f.folder() + u"A4.html"_s);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const std::unique_ptr<QTextDocument> doc =
        ReportTemplate::document(ReportTemplate::fill(QString::fromUtf8(saved.readAll()), documentData()));
    // The saved design fills with the supplier and then the first line's name, printed as plain
    // text.
    QCOMPARE(doc->toPlainText(), u"原样\n华南<铝材>厂型材甲"_s);
}

void TestReport::designerAsksBeforeDroppingEdits()
{
    Fixture f;
    f.addTemplate(u"A4"_s, u"<p>原样</p>"_s);
    const std::unique_ptr<TReportFormF> form = f.open(documentData());
    const QString file = f.folder() + u"A4.html"_s;
    auto saved = [&] {
        QFile in(file);
        // The file's current text, or empty when it cannot be opened.
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    };
    auto edit = [](TTemplateEditorF *editor, bool inSource) {
        if (inSource) {
            editor->findChild<QTabWidget *>(u"tabs"_s)->setCurrentIndex(1);
            auto *source = editor->findChild<QPlainTextEdit *>(u"edtSource"_s);
            source->moveCursor(QTextCursor::End);
            source->insertPlainText(u"<p>新</p>"_s);
        } else {
            auto *design = editor->findChild<QTextEdit *>(u"edtDesign"_s);
            design->moveCursor(QTextCursor::End);
            design->insertPlainText(u"新"_s);
        }
    };

    // Unchanged, or changed and saved: it closes without a word.
    whenModal<TTemplateEditorF>([&](TTemplateEditorF *editor) {
        // Switching tabs both ways without editing counts as no change.
        editor->findChild<QTabWidget *>(u"tabs"_s)->setCurrentIndex(1);
        editor->findChild<QTabWidget *>(u"tabs"_s)->setCurrentIndex(0);
        editor->findChild<QPushButton *>(u"btnClose"_s)->click();
    });
    click(*form, "RzToolButton4");
    whenModal<TTemplateEditorF>([&](TTemplateEditorF *editor) {
        edit(editor, false);
        editor->findChild<QPushButton *>(u"btnSave"_s)->click();
        // Closes without the Close button; since the edit was saved, no question comes.
        editor->reject();
    });
    click(*form, "RzToolButton4");
    QVERIFY(f.messages.entries.isEmpty());
    QVERIFY(saved().contains(u"新"_s));
    // Restores the file for the cases below.
    Fixture::write(file, u"<p>原样</p>"_s);

    // Changed in the source and closed with No: the file stays as it was.
    f.messages.answers = {false};
    whenModal<TTemplateEditorF>([&](TTemplateEditorF *editor) {
        edit(editor, true);
        editor->findChild<QPushButton *>(u"btnClose"_s)->click();
    });
    click(*form, "RzToolButton4");
    QCOMPARE(f.messages.texts(), QStringList{u"报表已修改，是否保存？"_s});
    QCOMPARE(f.messages.entries.value(0).icon, Messages::Icon::Question);
    QCOMPARE(saved(), u"<p>原样</p>"_s);

    // Changed in the design, closed by Escape, and Yes: saved first.
    f.messages.answers = {true};
    whenModal<TTemplateEditorF>([&](TTemplateEditorF *editor) {
        edit(editor, false);
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    click(*form, "RzToolButton4");
    // One more message, the save question, answered yes.
    QCOMPARE(f.messages.entries.size(), 2);
    QVERIFY(saved().contains(u"新"_s));
}

void TestReport::escapeCloses()
{
    Fixture f;
    f.addTemplate(u"A4"_s);
    const std::unique_ptr<TReportFormF> form = f.open();
    // The key press needs a shown window with focus in the list.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    list(*form)->setFocus();
    QTest::keyClick(list(*form), Qt::Key_Escape);
    QVERIFY(!form->isVisible());
}

// A full application, since these tests show widgets.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
