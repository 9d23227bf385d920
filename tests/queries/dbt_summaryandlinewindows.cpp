/*
 * Drives the summary windows, the line-query windows and the in/out detail dialog through their
 * widgets, over an AppFixture whose database a QueryShop fills. Buttons are found by object name
 * and clicked; results come from result(), and the grids show them as text, footers and colours.
 * Message boxes are recorded in the fixture's messages instead of being shown, so the tests check
 * their texts. Document editors and the product chooser come from registrations on the application
 * context, so each test registers a stub when it needs one and records what the window asked for.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "CRKMXBUnt.h"
#include "DataGrid.h"
#include "DataTable.h"
#include "Db.h"
#include "GroupingGrid.h"
#include "LineQueryWindows.h"
#include "MainFrm.h"
#include "ModalDriver.h"
#include "QueryShop.h"
#include "QueryWindows.h"
#include "SummaryWindows.h"
#include "TestDb.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

// The summary and line-query windows, and the in/out detail report, over a test shop.
class TestQueryWindows : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void menuCommandsOpenTheWindows();
    void doubleClickOpensTheDocumentReadOnly_data();
    void doubleClickOpensTheDocumentReadOnly();
    void failedRunKeepsTheRowsAndShowsTheMessage();
    void salesSummaryPerCustomer();
    void lineQueryGroupsAndExports();
    void inOutReportRefusesAndSums();
    void inOutReportPicksOneProduct();
};

namespace {

// The base is built first, so t already exists when the QueryShop member is bound to its database.
struct Fixture : AppFixture
{
    QueryShop shop{t.db()};
};

// A missing button fails the test with its name and returns from this helper before anything is
// clicked.
void click(QWidget *window, const QString &button)
{
    QPushButton *b = window->findChild<QPushButton *>(button);
    QVERIFY2(b, qPrintable(button));
    b->click();
}

// The shown text of a row of a plain grid, by field.
QString shown(DataGrid *grid, const DataTable &table, int row, const QString &field)
{
    // Reads the display text, so the number formatting of the grid is what gets compared.
    return grid->model()->index(row, table.columnOf(field)).data().toString();
}

} // namespace

void TestQueryWindows::menuCommandsOpenTheWindows()
{
    Fixture f;
    TMainF mainF(f.app);
    registerQueryWindows(f.app);
    // Each pair is a menu action and the object name of the window it must open; the loop checks
    // after every trigger.
    const QList<std::pair<QString, QString>> children{
        {u"N16"_s, u"RkhzF"_s},      {u"N21"_s, u"XshzF"_s},     {u"N49"_s, u"dbhzF"_s},
        {u"r1"_s, u"RkSearchF"_s},   {u"x1"_s, u"XsSearchF"_s},  {u"mniN51"_s, u"DbSearchF"_s},
    };
    for (const auto &[action, window] : children) {
        mainF.findChild<QAction *>(action)->trigger();
        QStringList open;
        for (QMdiSubWindow *sub : mainF.mdiArea()->subWindowList())
            open << sub->widget()->objectName();
        QVERIFY2(open.contains(window), qPrintable(action));
    }
    // Six triggers must leave six separate subwindows open, none replaced.
    QCOMPARE(mainF.mdiArea()->subWindowList().size(), 6);
    bool shown = false;
    // The report opens modally, so the handler is set up before the trigger; the flag proves it
    // ran and that the date defaults to today.
    whenModal<TCRKMXBFrm>([&](TCRKMXBFrm *dialog) {
        shown = dialog->findChild<QDateEdit *>(u"dtp1"_s)->date() == QDate::currentDate();
        // No product chooser is registered: nothing to pick with.
        QVERIFY(!dialog->findChild<QToolButton *>(u"btn1"_s)->isEnabled());
        dialog->reject();
    });
    mainF.findChild<QAction *>(u"mniN50"_s)->trigger();
    QVERIFY(shown);
}

void TestQueryWindows::doubleClickOpensTheDocumentReadOnly_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("purchase") << 0 << int(WindowKind::PurchaseEditor) << u"查看入库单"_s;
    QTest::newRow("sales") << 1 << int(WindowKind::SalesEditor) << u"查看销售单"_s;
    QTest::newRow("transfer") << 2 << int(WindowKind::TransferEditor) << u"查看调拨单"_s;
}

void TestQueryWindows::doubleClickOpensTheDocumentReadOnly()
{
    QFETCH(int, window);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    Fixture f;
    f.shop.purchase(u"R0"_s, at(2024, 3, 1));
    f.shop.sale(u"X0"_s, at(2024, 3, 1));
    f.shop.transfer(u"D0"_s, at(2024, 3, 1), f.shop.warehouseA, f.shop.warehouseB);
    // R0, X0 and D0 come first, so the document under test is the second row, and the checked id
    // cannot be the first row's by chance.
    const int id = window == 0   ? f.shop.purchase(u"R1"_s, at(2024, 3, 2))
                   : window == 1 ? f.shop.sale(u"X1"_s, at(2024, 3, 2))
                                 : f.shop.transfer(u"D1"_s, at(2024, 3, 2), f.shop.warehouseA, f.shop.warehouseB);
    std::unique_ptr<QueryWindow> w;
    if (window == 0)
        w = std::make_unique<TRkhzF>(f.app);
    else if (window == 1)
        w = std::make_unique<TXshzF>(f.app);
    else
        w = std::make_unique<TdbhzF>(f.app);
    // The unique_ptr owns the window, so deletion on close is turned off to avoid a second delete.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1000, 600);
    w->show();
    // The buttons stand in the order 查询, 导出, 退出.
    auto left = [&w](const char *name) { return w->findChild<QPushButton *>(QString::fromLatin1(name))->x(); };
    QVERIFY(left("btnSearch") < left("btnExcel"));
    QVERIFY(left("btnExcel") < left("btnClose"));
    click(w.get(), u"btnSearch"_s);
    QCOMPARE(w->result().rowCount(), 2);
    DataGrid *grid = w->grid();
    const QRect cell = grid->visualRect(grid->model()->index(1, grid->visibleColumns().first()));

    // No editor registered yet: the double-click does nothing.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(f.messages.entries.isEmpty());

    std::optional<WindowRequest> asked;
    // The stub records the request and returns no dialog, so nothing opens and only the request is
    // checked.
    f.app.windows().registerDialog(WindowKind(kind), [&](AppContext &, QWidget *, const WindowRequest &r) -> QDialog * {
        asked = r;
        return nullptr;
    });
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(asked);
    QCOMPARE(asked->mode, WindowRequest::Mode::View);
    QCOMPARE(asked->id, id);
    QCOMPARE(asked->caption, caption);
}

void TestQueryWindows::failedRunKeepsTheRowsAndShowsTheMessage()
{
    Fixture f;
    const int hardware = f.shop.product(u"H1"_s, 2);
    f.shop.purchaseLine(f.shop.purchase(u"R1"_s, at(2024, 3, 1), true), hardware, 2, 10, 5);
    TRkhzF w(f.app);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    click(&w, u"btnSearch"_s);
    QCOMPARE(w.result().rowCount(), 1);
    QCOMPARE(shown(w.grid(), w.result(), 0, u"je"_s), u"-50.00"_s);
    QCOMPARE(w.grid()->footerText(w.result().columnOf(u"je"_s)), u"-50.00"_s);
    // A return row is painted red, and its amount shows with two decimals and a minus sign.
    QCOMPARE(w.grid()->model()->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));

    // Dropping the table makes the next query fail; the window must report it once and keep
    // showing the previous row.
    f.t.db().exec(u"drop table rkd_c"_s);
    click(&w, u"btnSearch"_s);
    QCOMPARE(f.messages.entries.size(), 1);
    QVERIFY(!f.messages.entries[0].text.isEmpty());
    QCOMPARE(w.result().rowCount(), 1);
}

void TestQueryWindows::salesSummaryPerCustomer()
{
    Fixture f;
    const int hardware = f.shop.product(u"H1"_s, 2);
    f.shop.saleLine(f.shop.sale(u"X1"_s, at(2024, 3, 1)), hardware, 2, 1, 10);
    f.shop.saleLine(f.shop.sale(u"X2"_s, at(2024, 3, 2)), hardware, 2, 2, 10);
    TXshzF w(f.app);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.findChild<QLineEdit *>(u"EditRkbh"_s)->setText(u"X1"_s);
    // Switching to per customer empties and disables the number field, since a number cannot apply
    // to customer rows.
    w.findChild<QCheckBox *>(u"chkHZ"_s)->click();
    QVERIFY(w.findChild<QLineEdit *>(u"EditRkbh"_s)->text().isEmpty());
    QVERIFY(!w.findChild<QLineEdit *>(u"EditRkbh"_s)->isEnabled());
    click(&w, u"btnSearch"_s);
    QCOMPARE(w.result().rowCount(), 1);
    // The two sales are 1 × 10 and 2 × 10, giving 30 for the single customer.
    QCOMPARE(w.result().value(0, u"je"_s).toDouble(), 30.0);
    // Per-document columns are hidden in per-customer mode; the amount stays visible.
    for (const QString &field : {u"bh"_s, u"rq"_s, u"fhr"_s, u"ck"_s})
        QVERIFY(w.grid()->isColumnHidden(w.result().columnOf(field)));
    QVERIFY(!w.grid()->isColumnHidden(w.result().columnOf(u"je"_s)));
}

void TestQueryWindows::lineQueryGroupsAndExports()
{
    Fixture f;
    const int hardware = f.shop.product(u"H1"_s, 2);
    const int other = f.shop.product(u"H2"_s, 2);
    const int doc = f.shop.purchase(u"R1"_s, at(2024, 3, 1));
    f.shop.purchaseLine(doc, hardware, 2, 2, 5);
    f.shop.purchaseLine(doc, other, 2, 3, 5);
    f.shop.purchaseLine(f.shop.purchase(u"R2"_s, at(2024, 3, 2), true), hardware, 2, 1, 5);
    TRkSearchF w(f.app);
    w.setAttribute(Qt::WA_DeleteOnClose, false);

    // Before the first query the export does nothing; without rows it refuses.
    click(&w, u"RzBitBtn1"_s);
    QVERIFY(f.messages.entries.isEmpty());
    w.findChild<QLineEdit *>(u"edtDM"_s)->setText(u"无"_s);
    click(&w, u"btnSearch"_s);
    click(&w, u"RzBitBtn1"_s);
    QCOMPARE(f.messages.texts(), QStringList{u"无数据,无法导出!"_s});

    w.findChild<QLineEdit *>(u"edtDM"_s)->clear();
    click(&w, u"btnSearch"_s);
    QCOMPARE(w.result().rowCount(), 3);
    GroupingGrid *grid = w.groupingGrid();
    const int count = w.result().columnOf(u"rksl"_s);
    // The count footer is 2 + 3 - 1 = 4, the return counted negative.
    QCOMPARE(grid->footerText(count), u"4"_s);
    grid->addGroupColumn(w.result().columnOf(u"dm"_s));
    QAbstractItemModel *model = grid->view()->model();
    QCOMPARE(model->rowCount(), 2);
    const QModelIndex h1 = model->index(0, 0);
    // The H1 group holds its two lines and a footer, and the footer is 2 + (-1) = 1.
    QCOMPARE(model->rowCount(h1), 3);
    QCOMPARE(model->index(2, count, h1).data(Qt::EditRole).toDouble(), 1.0);   // 2 and the return's -1
    // A new query keeps the grouping.
    click(&w, u"btnSearch"_s);
    QCOMPARE(grid->groupColumns(), QList<int>{w.result().columnOf(u"dm"_s)});

    const QString file = f.folder.filePath(u"lines.xlsx"_s);
    QVERIFY(w.exportTo(file));
    const QHash<QString, XlsxCell> sheet = readXlsxSheet(file);
    // The header is on sheet row 2, so the third data row lands on row 5.
    QCOMPARE(sheet.value(u"A2"_s).value, u"序号"_s);
    QCOMPARE(sheet.value(u"B2"_s).value, u"入库日期"_s);
    QCOMPARE(sheet.value(u"A5"_s).value, u"3"_s);
}

void TestQueryWindows::inOutReportRefusesAndSums()
{
    Fixture f;
    const int hardware = f.shop.product(u"H1"_s, 2);
    const int doc = f.shop.purchase(u"R1"_s, at(2024, 3, 1));
    f.shop.purchaseLine(doc, hardware, 2, 10, 5);
    f.shop.purchaseLine(doc, hardware, 2, 10, 5);
    f.shop.saleLine(f.shop.sale(u"X1"_s, at(2024, 3, 2), true), hardware, 2, 1, 8);
    TCRKMXBFrm w(f.app);
    w.show();
    // chkWZ is checked before any product is chosen, which gives the first refusal; then a product
    // is chosen and ck_Ck checked with no warehouse picked, which gives the second; then supplier
    // and customer are both checked, which gives the third.
    w.findChild<QRadioButton *>(u"rb_wj"_s)->setChecked(true);

    w.findChild<QCheckBox *>(u"chkWZ"_s)->setChecked(true);
    click(&w, u"BtnSearch"_s);
    w.setChosenProduct(hardware, u"品H1"_s);
    w.findChild<QCheckBox *>(u"ck_Ck"_s)->setChecked(true);
    click(&w, u"BtnSearch"_s);
    w.findChild<QComboBox *>(u"cmbCk"_s)->setCurrentIndex(0);
    w.findChild<QCheckBox *>(u"chkGYS"_s)->setChecked(true);
    w.findChild<QCheckBox *>(u"chkKH"_s)->setChecked(true);
    click(&w, u"BtnSearch"_s);
    QCOMPARE(f.messages.texts(),
             (QStringList{u"没有选择物资"_s, u"没有选择仓库"_s, u"不能同时选择供应商和客户"_s}));
    QCOMPARE(f.messages.entries[0].caption, u"提示"_s);
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
    // Every refused search leaves the result empty.
    QCOMPARE(w.result().rowCount(), 0);

    w.findChild<QCheckBox *>(u"chkGYS"_s)->setChecked(false);
    w.findChild<QCheckBox *>(u"chkKH"_s)->setChecked(false);
    click(&w, u"BtnSearch"_s);
    QCOMPARE(w.result().rowCount(), 3);
    DataGrid *grid = w.grid();
    // Two purchase lines of -50 and a sale return of -8 give -108; the purchase counts give 20;
    // the return row is red.
    QCOMPARE(grid->footerText(w.result().columnOf(u"金额"_s)), u"-108.00"_s);
    QCOMPARE(grid->footerText(w.result().columnOf(u"采购数量"_s)), u"20"_s);
    QCOMPARE(grid->model()->index(2, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
}

void TestQueryWindows::inOutReportPicksOneProduct()
{
    Fixture f;
    std::optional<ChooserOptions> asked;
    // The stub chooser records the options and returns product 42, so no dialog is shown.
    f.app.choosers().product = [&](QWidget *, const ChooserOptions &options, const Choosers::ProductPick &) {
        asked = options;
        ProductRow row;
        row.AutoID = 42;
        row.pm = u"合页"_s;
        return std::optional<ProductRow>(row);
    };
    TCRKMXBFrm w(f.app);
    w.findChild<QRadioButton *>(u"rb_wj"_s)->setChecked(true);
    QToolButton *choose = w.findChild<QToolButton *>(u"btn1"_s);
    QVERIFY(choose->isEnabled());
    choose->click();
    QVERIFY(asked);
    QCOMPARE(asked->caption, u"五金产品选择-入库"_s);
    QCOMPARE(asked->kindFilter, u"2"_s);
    QVERIFY(asked->returnOnChoose);
    QCOMPARE(w.findChild<QLineEdit *>(u"edtWZ"_s)->text(), u"合页"_s);
    // The chosen id is kept as text.
    QCOMPARE(w.ChosenProductID(), u"42"_s);
}

QTEST_MAIN(TestQueryWindows)
#include "dbt_summaryandlinewindows.moc"
