/*
 * Tests DataGrid, the table view over a DataTableModel, and the functions that export what it
 * shows to an .xlsx file. A shared sample table gives rows with known amounts and names that run
 * opposite to the row order. Sorting, footers and exports can therefore be checked against
 * computed numbers. Modal file dialogs are answered through whenModal, messages and progress are
 * recorded instead of shown, and exported sheets are read back cell by cell with readXlsxSheet.
 */
#include "AppContext.h"
#include "DataGrid.h"
#include "DataTableModel.h"
#include "DisplayFormat.h"
#include "GridExport.h"
#include "ModalDriver.h"
#include "OpenedFiles.h"
#include "Progress.h"
#include "RecordingMessages.h"
#include "XlsxSheet.h"
#include "XlsxWriter.h"

#include <QAbstractItemModelTester>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Column positions in sampleTable, in the order of its field list. Hidden is the AutoID column,
// the one given no label.
enum Column { No, Name, Amount, Kind, Hidden };

constexpr int rowCount = 3000;

// Rows numbered 1..n; every seventh a return; the amounts are i * 1.25, so their
// sum is known.
DataTable sampleTable(int rows = rowCount)
{
    DataTable table({u"xh"_s, u"mc"_s, u"je"_s, u"lx"_s, u"AutoID"_s});
    table.setLabel(No, u"序号"_s);
    table.setLabel(Name, u"名称"_s);
    table.setLabel(Amount, u"金额"_s);
    table.setLabel(Kind, u"类型"_s);
    for (int i = 1; i <= rows; ++i)
        table.appendRow({i, u"品名%1"_s.arg(rows - i, 4, 10, QChar(u'0')), i * 1.25, i % 7 == 0 ? u"退货"_s : u"正常"_s, 1000 + i});
    return table;
}

void clickTitle(DataGrid &grid, int column)
{
    QHeaderView *header = grid.horizontalHeader();
    // Clicks five pixels into the column's title, halfway down the header, so the click lands
    // inside that section.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

// Maps the first n rows as shown to their rows in the model, so a sort can be checked as a list of
// source indexes.
QList<int> firstSourceRows(const DataGrid &grid, int n)
{
    QList<int> rows;
    for (int i = 0; i < n; ++i)
        rows << grid.sourceRow(i);
    return rows;
}

// Records each call so the export tests can check that progress was shown, given text and hidden.
class RecordingProgress : public Progress
{
public:
    void showProgress() override { shown = true; }
    void UpdateMessage(const QString &text) override { texts << text; }
    void hideProgress() override { hidden = true; }
    bool shown = false;
    bool hidden = false;
    QStringList texts;
};

} // namespace

// The grid of the list and query windows over a model of a few thousand rows.
class TestDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void modelsPassTheModelTester();
    void numberPatterns_data();
    void numberPatterns();
    void cellsShowTheirColumnFormat();
    void footerSumsAndCountsFollowTheData();
    void titleClickCyclesAscendingDescendingNone();
    void formattedColumnSortsByNumberEvenForText_data();
    void formattedColumnSortsByNumberEvenForText();
    void onlyEditableColumnsCanBeEdited();
    void columnsWidenToWhatTheyShow();
    void rowColourRuleColoursReturns();
    void exportWritesSelectionOnlyWhenRowsAreSelected();
    void exportDialogReplacesTheExtensionOrCancels();
    void exportWritesDatesAndTellsOfCutTexts();
    void exportedFileNoProgramOpensIsNamed();
};

void TestDataGrid::modelsPassTheModelTester()
{
    DataTableModel model(sampleTable());
    // One tester watches the source model and one the model the grid puts over it. Sorting,
    // editing and replacing the table must keep both consistent.
    QAbstractItemModelTester sourceTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    DataGrid grid;
    grid.setModel(&model);
    QAbstractItemModelTester viewTester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.sortByColumn(Name, Qt::AscendingOrder);
    model.setData(model.index(5, Amount), 99.0);
    model.setTable(sampleTable(10));
    // After setTable, the grid's model follows the new row count.
    QCOMPARE(grid.model()->rowCount(), 10);
}

void TestDataGrid::numberPatterns_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::newRow("weight") << 12.3456789 << u"0.0000"_s << u"12.3457"_s;
    QTest::newRow("amount") << 2.5 << u"0.00"_s << u"2.50"_s;
    // Halves round away from zero, so -0.125 gives -0.13. A value that rounds to zero shows no
    // minus sign.
    QTest::newRow("half away from zero") << -0.125 << u"0.00"_s << u"-0.13"_s;
    QTest::newRow("total grouped") << 1234567.891 << u"#,##0.00"_s << u"1,234,567.89"_s;
    QTest::newRow("negative total") << -1234.5 << u"#,##0.00"_s << u"-1,234.50"_s;
    QTest::newRow("small total") << 12.0 << u"#,##0.00"_s << u"12.00"_s;
    QTest::newRow("nine-digit scaled value") << 60000.0 << u"0.0000"_s << u"60000.0000"_s;
    QTest::newRow("no negative zero") << -0.001 << u"0.00"_s << u"0.00"_s;
    // A # place shows a digit only when one is needed. Characters outside the pattern, such as 共
    // and 条, are copied around the number.
    QTest::newRow("optional decimals") << 3.1 << u"0.##"_s << u"3.1"_s;
    QTest::newRow("text around") << 5.0 << u"共0条"_s << u"共5条"_s;
}

void TestDataGrid::numberPatterns()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(DisplayFormat::number(value, pattern), text);
}

void TestDataGrid::cellsShowTheirColumnFormat()
{
    DataTable table({u"je"_s, u"rq"_s, u"bz"_s});
    // Some drivers hand decimals over as text; the pattern still applies.
    table.appendRow({1234.5, QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QVariant()});
    table.appendRow({u"7.125"_s, QDateTime(QDate(2024, 3, 2), QTime(8, 30)), u"x"_s});
    DataTableModel model(table);
    DataGrid grid;
    grid.setModel(&model);
    grid.setColumnFormat(0, u"#,##0.00"_s);
    const QAbstractItemModel *m = grid.model();
    QCOMPARE(m->index(0, 0).data().toString(), u"1,234.50"_s);
    // The text "7.125" is read as a number and rounded half away from zero to 7.13.
    QCOMPARE(m->index(1, 0).data().toString(), u"7.13"_s);
    // A time of midnight shows only the date; any other time adds hh:mm:ss.
    QCOMPARE(m->index(0, 1).data().toString(), u"2024-03-01"_s);
    QCOMPARE(m->index(1, 1).data().toString(), u"2024-03-02 08:30:00"_s);
    QCOMPARE(m->index(0, 2).data().toString(), QString());
    // EditRole keeps the raw value rather than the formatted text.
    QCOMPARE(m->index(0, 0).data(Qt::EditRole).toDouble(), 1234.5);
}

void TestDataGrid::footerSumsAndCountsFollowTheData()
{
    DataTableModel model(sampleTable());
    DataGrid grid;
    grid.setModel(&model);
    grid.setColumnFormat(Amount, u"0.00"_s);
    grid.setFooter(Amount, DataGrid::Footer::Sum, u"#,##0.00"_s);
    grid.setFooter(No, DataGrid::Footer::Count, u"共0条"_s);
    grid.resize(600, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // 1.25 * (1 + ... + 3000)
    QCOMPARE(grid.footerValue(Amount).toDouble(), 5626875.0);
    // The Sum footer uses its own grouped pattern, while the cells keep 0.00.
    QCOMPARE(grid.footerText(Amount), u"5,626,875.00"_s);
    QCOMPARE(grid.footerText(No), u"共3000条"_s);
    QCOMPARE(grid.footerText(Name), QString());

    // Row 0 goes from 1.25 to 101.25, raising the sum by 100.
    model.setData(model.index(0, Amount), 101.25);
    QCOMPARE(grid.footerText(Amount), u"5,626,975.00"_s);
    model.setTable(sampleTable(4));
    // Four rows sum to 1.25 * (1 + 2 + 3 + 4) = 12.5.
    QCOMPARE(grid.footerText(Amount), u"12.50"_s);
    QCOMPARE(grid.footerText(No), u"共4条"_s);

    // The footer takes a strip of its own under the rows.
    const QWidget *footer = grid.findChild<QWidget *>(u"footer"_s);
    QVERIFY(footer && footer->isVisible());
    QCOMPARE(footer->geometry().top(), grid.viewport()->geometry().bottom() + 1);
    QCOMPARE(footer->width(), grid.viewport()->width());
}

void TestDataGrid::titleClickCyclesAscendingDescendingNone()
{
    DataTableModel model(sampleTable());
    DataGrid grid;
    grid.setModel(&model);
    grid.resize(600, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Before any click, the view keeps the model's order.
    QCOMPARE(firstSourceRows(grid, 3), QList<int>({0, 1, 2}));

    // Names run backwards against the row order.
    clickTitle(grid, Name);
    QCOMPARE(firstSourceRows(grid, 3), QList<int>({rowCount - 1, rowCount - 2, rowCount - 3}));
    QCOMPARE(grid.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    clickTitle(grid, Name);
    QCOMPARE(firstSourceRows(grid, 3), QList<int>({0, 1, 2}));
    // A second click on the same title turns the order to descending, which here is the original
    // row order.
    QCOMPARE(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    clickTitle(grid, Amount);
    QCOMPARE(grid.horizontalHeader()->sortIndicatorSection(), int(Amount));
    clickTitle(grid, Amount);
    clickTitle(grid, Amount);
    // A third click clears the sort, leaving no indicator section and the model's order again.
    QCOMPARE(grid.horizontalHeader()->sortIndicatorSection(), -1);
    QCOMPARE(firstSourceRows(grid, 3), QList<int>({0, 1, 2}));
}

void TestDataGrid::formattedColumnSortsByNumberEvenForText_data()
{
    QTest::addColumn<QVariantList>("values");
    // Text and double values, each with a null among them, must sort the same way.
    QTest::newRow("texts") << QVariantList{u"9.5"_s, u"10.25"_s, QVariant(), u"-3"_s};
    QTest::newRow("numbers") << QVariantList{9.5, 10.25, QVariant(QMetaType::fromType<double>()), -3.0};
}

void TestDataGrid::formattedColumnSortsByNumberEvenForText()
{
    QFETCH(QVariantList, values);
    DataTable table({u"je"_s});
    for (const QVariant &v : values)
        table.appendRow({v});
    DataTableModel model(table);
    DataGrid grid;
    grid.setModel(&model);
    grid.setColumnFormat(0, u"0.00"_s);
    grid.sortByColumn(0, Qt::AscendingOrder);
    // Ascending by number, the null comes first, then -3, 9.5 and 10.25, which are rows 2, 3, 0
    // and 1. Compared as text, 10.25 would come before 9.5.
    QCOMPARE(firstSourceRows(grid, 4), QList<int>({2, 3, 0, 1}));
}

// A document number or a total is read whole; a long remark does not push the rest
// out of sight; a column a person widened stays so when the rows come again.
void TestDataGrid::columnsWidenToWhatTheyShow()
{
    DataTable table({u"djbh"_s, u"je"_s, u"bz"_s});
    table.appendRow({u"X20261214000123"_s, 1234567.891, QString(300, u'备')});
    DataTableModel model(table);
    DataGrid grid;
    grid.setColumnFormat(1, u"#,##0.00"_s);
    grid.resize(300, 200);
    grid.show();
    grid.setModel(&model);
    const QFontMetrics metrics = grid.fontMetrics();
    // Widths are measured from what the cells show once the model is in place. The 300-character
    // remark must stay within 400 pixels.
    QVERIFY(grid.columnWidth(0) > metrics.horizontalAdvance(u"X20261214000123"_s));
    QVERIFY(grid.columnWidth(1) > metrics.horizontalAdvance(u"1,234,567.89"_s));
    QVERIFY(grid.columnWidth(2) <= 400);

    grid.setColumnWidth(0, 450);
    // Putting the table back must not undo a width set by hand.
    model.setTable(table);
    QCOMPARE(grid.columnWidth(0), 450);
    // The grid must still paint after the reset.
    QVERIFY(!grid.grab().isNull());
}

void TestDataGrid::onlyEditableColumnsCanBeEdited()
{
    DataTableModel model(sampleTable(5));
    DataGrid grid;
    grid.setModel(&model);
    grid.setColumnEditable(Amount, true);
    // Only the column marked editable reports ItemIsEditable.
    QVERIFY(grid.model()->flags(grid.model()->index(0, Amount)) & Qt::ItemIsEditable);
    QVERIFY(!(grid.model()->flags(grid.model()->index(0, Name)) & Qt::ItemIsEditable));
    QVERIFY(grid.model()->setData(grid.model()->index(1, Amount), 8.5));
    // An edit through the grid's model reaches the underlying table.
    QCOMPARE(model.table().value(1, Amount).toDouble(), 8.5);
}

void TestDataGrid::rowColourRuleColoursReturns()
{
    DataTableModel model(sampleTable(20));
    DataGrid grid;
    grid.setModel(&model);
    // The rule gets a model and a row, and returns an invalid colour for rows it leaves alone.
    grid.setRowColorRule([](const QAbstractItemModel &m, int row) {
        return m.index(row, Kind).data().toString() == u"退货"_s ? QColor(Qt::red) : QColor();
    });
    // Sorting descending moves the returns to other view rows, so the colour must follow each
    // row's data and not its position.
    grid.sortByColumn(No, Qt::DescendingOrder);
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        const bool isReturn = model.table().value(grid.sourceRow(row), Kind).toString() == u"退货"_s;
        const QVariant brush = grid.model()->index(row, Name).data(Qt::ForegroundRole);
        // The colour also appears as the foreground brush in the Name column, not only in the
        // column the rule reads.
        QCOMPARE(brush.isValid() && brush.value<QBrush>().color() == Qt::red, isReturn);
    }
}

void TestDataGrid::exportWritesSelectionOnlyWhenRowsAreSelected()
{
    QTemporaryDir dir;
    DataTableModel model(sampleTable(50));
    DataGrid grid;
    grid.setModel(&model);
    grid.setColumnHidden(Hidden, true);
    grid.setColumnFormat(Amount, u"0.00"_s);
    grid.setFooter(Amount, DataGrid::Footer::Sum, u"#,##0.00"_s);
    // Sorted by No descending, the view shows the rows from 50 down to 1.
    grid.sortByColumn(No, Qt::DescendingOrder);

    // One highlighted row is the cursor: the whole grid goes out.
    grid.selectRow(3);
    const QString all = dir.filePath(u"all.xlsx"_s);
    QCOMPARE(writeGridToExcel(grid, all), QString());
    QHash<QString, XlsxCell> cells = readXlsxSheet(all);
    // Row 1 holds the column labels and rows 2 to 51 the data in view order. Row 52 holds the
    // footer, whose sum 1.25 * 1275 = 1593.75 keeps the footer's pattern.
    QCOMPARE(cells.value(u"A1"_s), (XlsxCell{true, u"序号"_s, {}}));
    QCOMPARE(cells.value(u"A2"_s).value, u"50"_s);
    QCOMPARE(cells.value(u"A51"_s).value, u"1"_s);
    QCOMPARE(cells.value(u"C52"_s), (XlsxCell{false, u"1593.75"_s, u"#,##0.00"_s}));

    // Rows 10 and 40 of the view, in the order shown, and the hidden column left out.
    grid.clearSelection();
    grid.selectionModel()->select(grid.model()->index(40, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Row 40 is selected before row 10, but the file follows the view order.
    grid.selectionModel()->select(grid.model()->index(10, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString selected = dir.filePath(u"selected.xlsx"_s);
    QCOMPARE(writeGridToExcel(grid, selected), QString());
    cells = readXlsxSheet(selected);
    // View row 10 holds No 40, name 品名0010 and amount 40 * 1.25 = 50, written with the column's
    // 0.00 pattern.
    QCOMPARE(cells.value(u"A2"_s).value, u"40"_s);
    QCOMPARE(cells.value(u"B2"_s), (XlsxCell{true, u"品名0010"_s, {}}));
    QCOMPARE(cells.value(u"C2"_s), (XlsxCell{false, u"50"_s, u"0.00"_s}));
    QCOMPARE(cells.value(u"D2"_s), (XlsxCell{true, u"正常"_s, {}}));
    QCOMPARE(cells.value(u"A3"_s).value, u"10"_s);
    // Column E, the hidden AutoID, is absent. So is any row past the footer at row 4.
    QVERIFY(!cells.contains(u"E1"_s));
    QVERIFY(!cells.contains(u"A5"_s));
    // The footer still sums the whole grid.
    QCOMPARE(cells.value(u"C4"_s).value, u"1593.75"_s);
}

void TestDataGrid::exportDialogReplacesTheExtensionOrCancels()
{
    QTemporaryDir dir;
    RecordingMessages messages;
    RecordingProgress progress;
    AppContext app(messages, progress);
    // Paths are taken from the temporary folder, so ExportPath lies inside it.
    app.setPaths(AppPaths::forProgramFolder(dir.path()));
    DataTableModel model(sampleTable(5));
    DataGrid grid;
    grid.setModel(&model);

    QString shownName;
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        // The first selected file is the name the dialog offers; rejecting the dialog cancels the
        // export.
        shownName = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    // A cancelled export returns an empty path and never shows progress.
    QCOMPARE(ExportGridToExcel(app, grid, u"其他费用明细表"_s), QString());
    QCOMPARE(QFileInfo(shownName).fileName(), u"其他费用明细表"_s);
    QCOMPARE(QFileInfo(shownName).absolutePath(), QDir(app.paths().ExportPath).absolutePath());
    QVERIFY(!progress.shown);

    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        // The dialog keeps the name field as it is while the user types in it.
        dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(u"a.txt"_s);
        static_cast<QDialog *>(dialog)->accept();
    });
    const QString written = ExportGridToExcel(app, grid, u"其他费用明细表"_s);
    // The typed .txt is replaced by .xlsx, and the name is joined to ExportPath.
    QCOMPARE(written, app.paths().ExportPath + u"a.xlsx"_s);
    QVERIFY(QFile::exists(written));
    QVERIFY(progress.shown && progress.hidden);
    QCOMPARE(progress.texts, QStringList{u"导出文件..."_s});
    // A successful export shows no message.
    QVERIFY(messages.entries.isEmpty());
}

void TestDataGrid::exportWritesDatesAndTellsOfCutTexts()
{
    QTemporaryDir dir;
    RecordingMessages messages;
    RecordingProgress progress;
    AppContext app(messages, progress);
    app.setPaths(AppPaths::forProgramFolder(dir.path()));
    DataTable table({u"rq"_s, u"sj"_s, u"bz"_s});
    table.appendRow({QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 6), QTime(18, 0)), QString(40000, u'长')});
    table.appendRow({QDateTime(QDate(2024, 3, 7), QTime(0, 0)), QVariant(), u"短"_s});
    DataTableModel model(table);
    DataGrid grid;
    grid.setModel(&model);

    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(u"dates"_s);
        static_cast<QDialog *>(dialog)->accept();
    });
    const QString written = ExportGridToExcel(app, grid, u"其他费用明细表"_s);
    QCOMPARE(written, app.paths().ExportPath + u"dates.xlsx"_s);
    const QHash<QString, XlsxCell> cells = readXlsxSheet(written);
    // Dates are written as day serial numbers: 2024-03-05 is 45356, and 18:00 adds 0.75 of a day.
    // A QDateTime at midnight gets the date-only pattern.
    QCOMPARE(cells.value(u"A2"_s), (XlsxCell{false, u"45356"_s, u"yyyy-mm-dd"_s}));
    QCOMPARE(cells.value(u"B2"_s), (XlsxCell{false, u"45357.75"_s, u"yyyy-mm-dd hh:mm:ss"_s}));
    // The 40000-character text is cut to XlsxWriter::maxTextLength characters, and a single
    // warning names the cut cell, C2.
    QCOMPARE(cells.value(u"C2"_s), (XlsxCell{true, QString(XlsxWriter::maxTextLength, u'长'), {}}));
    QCOMPARE(cells.value(u"A3"_s), (XlsxCell{false, u"45358"_s, u"yyyy-mm-dd"_s}));
    // The null cell is left out of the sheet.
    QVERIFY(!cells.contains(u"B3"_s));
    QCOMPARE(cells.value(u"C3"_s), (XlsxCell{true, u"短"_s, {}}));
    QCOMPARE(messages.entries.size(), 1);
    QCOMPARE(messages.entries.at(0).icon, Messages::Icon::Warning);
    QVERIFY2(messages.entries.at(0).text.contains(u"C2"_s), qPrintable(messages.entries.at(0).text));
}

void TestDataGrid::exportedFileNoProgramOpensIsNamed()
{
    RecordingMessages messages;
    RecordingProgress progress;
    AppContext app(messages, progress);
    const QString file = u"/tmp/导出/Temp.xlsx"_s;

    // The offscreen platform has no program for any file.
    OpenExportedFile(app, file);
    QCOMPARE(messages.entries.size(), 1);
    QCOMPARE(messages.entries.at(0).icon, Messages::Icon::Information);
    // The message names the file with the platform's separators, so the user can find it by hand.
    QVERIFY(messages.entries.at(0).text.contains(QDir::toNativeSeparators(file)));

    messages.clear();
    OpenedFiles opened;
    // While the handler is set, QDesktopServices sends file URLs to the open slot of opened. The
    // handler is removed before the checks, so a failing check leaves none behind.
    QDesktopServices::setUrlHandler(u"file"_s, &opened, "open");
    OpenExportedFile(app, file);
    QDesktopServices::unsetUrlHandler(u"file"_s);
    // The file is handed over as one local-file URL, and no message is shown.
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(file)});
    QVERIFY(messages.entries.isEmpty());
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
