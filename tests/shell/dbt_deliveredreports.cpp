/*
 * Prints every delivered report folder to PDF through the real window that owns it. Shop builds a
 * fixture database with one purchase, sale and transfer, stock, costs, suppliers and customers.
 * For each data row the test registers a handler for the modal TReportFormF, then runs that
 * folder's entry in printButtons, which opens the window and presses its buttons until the form
 * appears. The handler selects each template in the form's list, prints it to a named PDF while
 * accepting the print dialog, records what it saw, then rejects the form. The test then checks the
 * caption, the folder and no messages, and uses pdftotext to search each PDF for the expected
 * texts.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "CommissionWindows.h"
#include "DataGrid.h"
#include "Db.h"
#include "DocumentListFrm.h"
#include "GysFrm.h"
#include "KcTjFrm.h"
#include "KeHuInfoFrm.h"
#include "LineQueryWindows.h"
#include "ModalDriver.h"
#include "OtherMoneyFrm.h"
#include "QueryShop.h"
#include "ReportFormFrm.h"
#include "ReportSession.h"
#include "SettlementStatsWindows.h"
#include "TestDb.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

// Every delivered report template, printed to PDF with the data that the print
// button of its window hands to the template manager, over a small shop. When
// PLDR_REPORT_PDF_DIR names a folder, the PDFs are kept there.
class TestDeliveredReports : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void everyFolderPrintsWhatItsWindowHandsOver_data();
    void everyFolderPrintsWhatItsWindowHandsOver();
};

namespace {

// The text of a PDF file without its blanks, which the layout decides.
QString pdfText(const QString &fileName)
{
    // pdftotext with "-" as the output writes the text to standard output.
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {u"-layout"_s, fileName, u"-"_s});
    // A timeout of 30 s or a failing exit gives an empty string, which the caller reports as a
    // missing PDF.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Only spaces and tabs are removed, so newlines still split the lines of the page.
    text.remove(QRegularExpression(u"[ \t]"_s));
    return text;
}

QString today()
{
    return QDate::currentDate().toString(u"yyyy-MM-dd"_s);
}

// Builds the first number of the day, for example R2024030500001 on 2024-03-05 for prefix R.
QString number(QChar prefix)
{
    return prefix + QDate::currentDate().toString(u"yyyyMMdd"_s) + u"00001"_s;
}

// A shop of one month: a purchase, a sale and a transfer, all still open, the stock
// they draw on, costs, suppliers and customers with balances, and a payment.
struct Shop : AppFixture
{
    // This is built from the fixture's database, so it relies on the AppFixture base being set up
    // first.
    QueryShop shop{t.db()};
    int purchase = 0;
    int sale = 0;
    int transfer = 0;

    Shop()
    {
        // The program folder is the source tree: its report/ holds the delivered templates.
        app.setPaths(AppPaths::forFolders(QStringLiteral(PLDR_FIXTURES_DIR) + u"/../.."_s, folder.path(), folder.path()));
        Db &db = t.db();
        db.exec(u"update PrintSet set rkdjbt = ?, xsdjbt = ?, djggy = ?, gsxsdh = ?, gszhxx = ?"_s,
                {u"华东门窗采购入库单"_s, u"华东门窗销售单"_s, u"质量第一信誉至上"_s, u"0571-88886666"_s,
                 u"工行6222000011112222"_s});
        // There is no where clause, so every existing supplier gets these contacts and a balance
        // of 12345.6. With 南方五金 at 1000 the supplier list totals 13,345.60.
        db.exec(u"update gysInfo set lxr = '赵六', lxdh = '13800000001', lxdz = '杭州', zhje = 12345.6"_s);
        db.exec(u"insert into gysInfo (gysmc, lxr, zhje) values ('南方五金', '钱七', 1000)"_s);
        // Every customer first gets 2500.5, then customer2 is set to 300, so the customer list
        // totals 2,800.50.
        db.exec(u"update KeHuInfo set lxr = '孙八', lxdh = '13900000002', yx = '宁波', zhje = 2500.5"_s);
        db.exec(u"update KeHuInfo set zhje = 300 where AutoID = ?"_s, {shop.customer2});
        const int hardwareMaker = db.insert(u"insert into cjInfo (cjmc, lx) values ('五金厂', 2)"_s);
        const int hardwareSeries =
            db.insert(u"insert into xlInfo (xlmc, cjInfoId, xl) values ('执手', ?, 2)"_s, {hardwareMaker});
        const int profile = db.insert(u"insert into cpInfo (xcdm, pm, gg, ys, dw, bh, mz, xlID, xl) "
                                      "values ('P60', '平开框', '60', '白', '支', '1.4', 1.234, ?, 1)"_s,
                                      {shop.series});
        const int hardware = db.insert(u"insert into cpInfo (xcdm, pm, gg, ys, dw, xlID, xl) "
                                       "values ('H1', '执手', 'L', '银', '个', ?, 2)"_s,
                                       {hardwareSeries});
        const QDateTime day(QDate::currentDate(), QTime(0, 0));

        // 10 × 74.04 kg at 20 and 4 × 2.5: 1,480.80 + 10.00, with 30 freight 1,520.80.
        purchase = shop.purchase(number(u'R'), day);
        // jszt 未结算 is what the settlement statistics find once their rb2 radio button is checked.
        db.exec(u"update rkd_m set yf = 30, jszt = '未结算' where AutoID = ?"_s, {purchase});
        // The weight line costs 74.04 × 20 = 1480.80 and ignores rksl. It is the key line of 采购查询.
        db.exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj, sjzl, xccd, bz) values (?, ?, 1, 10, 20, 74.04, 6000, '加急')"_s,
                {purchase, profile});
        db.exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj) values (?, ?, 2, 4, 2.5)"_s, {purchase, hardware});
        // This records a payment of 500 on the purchase. 进货结算统计 expects 1,490.80 − 500 = 990.80,
        // and 付款流水账 shows it as −500.00.
        db.exec(u"insert into jsInfo (lx, ddid, ddxh, jsfs, yjsje, yhje, wjsje, jsrq) values ('采购订单', ?, ?, '现金', 500, 0, 0, ?)"_s,
                {purchase, number(u'R'), day});

        // 40 kg at 25 with 5% loss and 3 × 12.5: 1,050.00 + 37.50, with 20 freight 1,107.50.
        sale = shop.sale(number(u'X'), day, false, 0, 20);
        db.exec(u"update xsd_m set bzshl = 0, ywy = '王业务', jszt = '未结算' where AutoID = ?"_s, {sale});
        // 40 × 1.05 × 25 = 1050.00. 销售结算统计 then expects 1,107.50 − 100 = 1,007.50.
        db.exec(u"insert into xsd_c (xsdId, cpId, lx, xssl, dj, sjzl, xccd, xscd, bzshl) "
                "values (?, ?, 1, 5, 25, 40, 6000, 6000, 0.05)"_s,
                {sale, profile});
        db.exec(u"insert into xsd_c (xsdId, cpId, lx, xssl, dj) values (?, ?, 2, 3, 12.5)"_s, {sale, hardware});
        db.exec(u"insert into jsInfo (lx, ddid, ddxh, jsfs, yjsje, yhje, wjsje, jsrq) values ('销售订单', ?, ?, '现金', 100, 0, 0, ?)"_s,
                {sale, number(u'X'), day});
        // Commission: 2% of the amount above nothing.
        db.exec(u"update tcbl set tcfs = 2, xs1 = 0, tc1 = 0, xs2 = 0, tc2 = 2"_s);

        // Stock bought earlier: a bar at 148.08, a handle at 2.50.
        db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, je, zzl) values (?, ?, 6000, 10, 1480.8, 74.04)"_s,
                {profile, shop.warehouseA});
        // je 10 over 4 handles gives 2.50 each.
        db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, je, zzl) values (?, ?, 0, 4, 10, 0)"_s,
                {hardware, shop.warehouseA});
        // 2 bars and a handle: 296.16 + 2.50 = 298.66.
        transfer = shop.transfer(number(u'D'), day, shop.warehouseA, shop.warehouseB);
        db.exec(u"insert into dbd_c (dbdId, cpId, lx, sl, xccd, bz) values (?, ?, 1, 2, 6000, '补货')"_s,
                {transfer, profile});
        // The transfer takes one handle at 2.50 from the stock above.
        shop.transferLine(transfer, hardware, 2, 1);

        // These two costs make 3000 + 456.78 = 3,456.78, the total 其他费用 expects.
        db.exec(u"insert into Cost (CostType, CostDate, Amount, UserName, remark) values ('房租', ?, 3000, '经理', '三月')"_s,
                {day});
        db.exec(u"insert into Cost (CostType, CostDate, Amount, UserName, remark) values ('电费', ?, 456.78, '经理', '')"_s,
                {day});
    }
};

// Finds the button by object name and fails the test with that name if it is missing.
void click(QWidget *window, const QString &button)
{
    auto *b = window->findChild<QAbstractButton *>(button);
    QVERIFY2(b, qPrintable(button));
    b->click();
}

// Opens the window of a folder and presses its print button (searching first where
// the window needs it).
using PrintButton = std::function<void(Shop &)>;

template<class Window>
void queryAndPrint(Shop &s, const QString &search, const QString &print, bool unsettled = false)
{
    Window w(s.app);
    // The window lives on the stack, so it must not delete itself on close.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    if (unsettled) {
        // rb2 is checked only if the window has one, for the settlement lists whose documents are
        // still 未结算.
        if (auto *open = w.template findChild<QRadioButton *>(u"rb2"_s))
            open->setChecked(true);
    }
    click(&w, search);
    click(&w, print);
}

template<class Window>
void listAndPrint(Shop &s, const QString &print)
{
    Window w(s.app);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    // The window is shown and exposed before a row is selected.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The print button prints the current row. Row 0 is the fixture's single document.
    w.grid()->setCurrentIndex(w.grid()->model()->index(0, 1));
    click(&w, print);
}

const QHash<QString, PrintButton> &printButtons()
{
    // Maps each folder name in the data table to the clicks that open its template manager. 其他费用
    // presses RzBitBtn2 before btnPrint.
    static const QHash<QString, PrintButton> buttons{
        {u"入库单"_s, [](Shop &s) { listAndPrint<TRkdF>(s, u"btnPrint"_s); }},
        {u"销售单"_s, [](Shop &s) { listAndPrint<TXsdF>(s, u"btnPrint"_s); }},
        {u"调拨单"_s, [](Shop &s) { listAndPrint<TDbdF>(s, u"btnPrint"_s); }},
        {u"供应商信息"_s,
         [](Shop &s) {
             TGysF w(s.app);
             click(&w, u"RzToolButton2"_s);
         }},
        {u"客户信息"_s,
         [](Shop &s) {
             TKeHuF w(s.app);
             click(&w, u"RzToolButton1"_s);
         }},
        {u"其他费用"_s,
         [](Shop &s) {
             TOtherMoneyF w(s.app);
             click(&w, u"RzBitBtn2"_s);
             click(&w, u"btnPrint"_s);
         }},
        {u"采购查询"_s, [](Shop &s) { queryAndPrint<TRkSearchF>(s, u"btnSearch"_s, u"btn1"_s); }},
        {u"调拨明细"_s, [](Shop &s) { queryAndPrint<TDbSearchF>(s, u"btnSearch"_s, u"btn1"_s); }},
        {u"实时库存统计"_s, [](Shop &s) { queryAndPrint<TKcTjF>(s, u"btnHZ"_s, u"btnPrint"_s); }},
        {u"利润分析"_s, [](Shop &s) { queryAndPrint<TLrfxF>(s, u"RzBitBtn1"_s, u"RzBitBtn2"_s); }},
        {u"进货结算统计"_s, [](Shop &s) { queryAndPrint<TJhjstjF>(s, u"RzBitBtn1"_s, u"RzBitBtn2"_s, true); }},
        {u"付款流水账"_s, [](Shop &s) { queryAndPrint<TFklsztjF>(s, u"RzBitBtn1"_s, u"RzBitBtn2"_s); }},
        {u"销售结算统计"_s, [](Shop &s) { queryAndPrint<TXsjstjF>(s, u"RzBitBtn1"_s, u"RzBitBtn2"_s, true); }},
        {u"业务员提成"_s, [](Shop &s) { queryAndPrint<TYwytcSearchF>(s, u"RzBitBtn1"_s, u"btnPrint"_s); }},
    };
    return buttons;
}

// What the template manager of one print request was given, and the PDF of each of
// its templates, printed with its "打印".
struct Printed
{
    // caption is the form's window title, and folder is its ReportDir.
    QString caption;
    QString folder;
    QStringList templates;
    // pdfs runs parallel to templates: entry i is the PDF printed for template i.
    QStringList pdfs;
};

QString pdfFolder(const Shop &s)
{
    const QString kept = qEnvironmentVariable("PLDR_REPORT_PDF_DIR");
    // With no variable set, the PDFs go into the fixture's temporary folder.
    if (kept.isEmpty())
        return s.folder.path() + u"/pdf/"_s;
    // Each engine gets its own subfolder so that runs on the two engines don't overwrite each
    // other's PDFs.
    return kept + u'/' + (s.t.engine() == Engine::PostgreSQL ? u"postgresql/"_s : u"sqlite/"_s);
}

} // namespace

void TestDeliveredReports::everyFolderPrintsWhatItsWindowHandsOver_data()
{
    QTest::addColumn<QString>("folder");
    // Texts each printed page must hold, blanks removed: the document's or the
    // list's key, a line's amount and the total.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("入库单") << u"入库单"_s
                         << QStringList{u"华东门窗采购入库单"_s, number(u'R'), today(), u"华东铝业"_s, u"一号库"_s,
                                        u"74.04"_s, u"1,480.80"_s, u"10.00"_s, u"30.00"_s, u"1,520.80"_s,
                                        u"质量第一信誉至上"_s, u"0571-88886666"_s, u"工行6222000011112222"_s};
    QTest::newRow("销售单") << u"销售单"_s
                         << QStringList{u"华东门窗销售单"_s, number(u'X'), today(), u"甲门窗"_s, u"一号库"_s,
                                        u"40"_s, u"1,050.00"_s, u"37.50"_s, u"20.00"_s, u"1,107.50"_s,
                                        u"质量第一信誉至上"_s, u"0571-88886666"_s, u"工行6222000011112222"_s};
    QTest::newRow("调拨单") << u"调拨单"_s
                         << QStringList{number(u'D'), today(), u"一号库"_s, u"二号库"_s, u"148.08"_s,
                                        u"296.16"_s, u"2.50"_s, u"298.66"_s, u"质量第一信誉至上"_s};
    QTest::newRow("供应商信息") << u"供应商信息"_s
                           << QStringList{u"华东铝业"_s, u"13800000001"_s, u"12,345.60"_s, u"13,345.60"_s};
    QTest::newRow("客户信息") << u"客户信息"_s
                          << QStringList{u"甲门窗"_s, u"13900000002"_s, u"2,500.50"_s, u"2,800.50"_s};
    QTest::newRow("其他费用") << u"其他费用"_s
                          << QStringList{u"房租"_s, today(), u"456.78"_s, u"3,456.78"_s};
    QTest::newRow("采购查询") << u"采购查询"_s
                          << QStringList{u"华东铝业"_s, today(), u"P60"_s, u"1,480.80"_s, u"1,490.80"_s};
    QTest::newRow("调拨明细") << u"调拨明细"_s
                          << QStringList{u"一号库"_s, u"二号库"_s, u"P60"_s, u"296.16"_s, u"298.66"_s};
    QTest::newRow("实时库存统计") << u"实时库存统计"_s
                            << QStringList{u"一号库"_s, u"平开框"_s, u"6000"_s, u"合计14"_s};
    QTest::newRow("利润分析") << u"利润分析"_s
                          << QStringList{number(u'X'), today(), u"甲门窗"_s, u"1,000.00"_s, u"1,037.50"_s, u"230.00"_s};
    QTest::newRow("进货结算统计") << u"进货结算统计"_s
                            << QStringList{number(u'R'), u"华东铝业"_s, u"1,490.80"_s, u"500.00"_s, u"990.80"_s};
    QTest::newRow("付款流水账") << u"付款流水账"_s
                           << QStringList{number(u'R'), number(u'X'), u"-500.00"_s, u"100.00"_s, u"-400.00"_s};
    QTest::newRow("销售结算统计") << u"销售结算统计"_s
                            << QStringList{number(u'X'), u"甲门窗"_s, u"1,107.50"_s, u"100.00"_s, u"1,007.50"_s};
    QTest::newRow("业务员提成") << u"业务员提成"_s
                           << QStringList{u"王业务"_s, number(u'X'), u"1,000.00"_s, u"20.00"_s};
}

void TestDeliveredReports::everyFolderPrintsWhatItsWindowHandsOver()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, expected);
    Shop s;
    // prepareUserFolders returns an empty string when it succeeds.
    QCOMPARE(s.app.paths().prepareUserFolders(), QString());
    const QString out = pdfFolder(s);
    QVERIFY(QDir().mkpath(out));
    QPrinter &printer = s.app.reportSession().printer();
    printer.setOutputFormat(QPrinter::PdfFormat);

    std::optional<Printed> printed;
    // The form is modal, so this handler must be registered before the print button is pressed. It
    // runs while the form is open.
    whenModal<TReportFormF>([&](TReportFormF *form) {
        Printed p{form->windowTitle(), form->ReportDir(), {}, {}};
        auto *list = form->findChild<QTreeWidget *>(u"cxTreeList1"_s);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            // The print button acts on the current item, so each template is selected before its
            // PDF is named and printed.
            list->setCurrentItem(list->topLevelItem(i));
            const QString name = list->topLevelItem(i)->text(0);
            p.templates << name;
            p.pdfs << out + folder + u'-' + name + u".pdf"_s;
            printer.setOutputFileName(p.pdfs.last());
            // A print to a file asks where each time; the file name set stays.
            whenModal<QPrintDialog>([](QPrintDialog *dialog) { static_cast<QDialog *>(dialog)->accept(); });
            click(form, u"RzToolButton1"_s);
        }
        printed = p;
        // Rejecting the form ends its modal loop, so the print button's call can return.
        form->reject();
    });
    // Looks up this row's folder and runs its button sequence. Every data row has an entry in
    // printButtons.
    printButtons().value(folder)(s);
    QVERIFY2(printed, "the print button opened no template manager");
    // Any message box text shown during the run fails the test and is printed in full.
    QVERIFY2(s.messages.entries.isEmpty(), qPrintable(s.messages.texts().join(u'\n')));
    // The 进货结算统计 window titles its manager 采购结算统计, and every other folder uses its own name.
    QCOMPARE(printed->caption, u"打印标签管理器-"_s + (folder == u"进货结算统计"_s ? u"采购结算统计"_s : folder));
    // The last component of ReportDir must equal the folder name.
    QCOMPARE(QDir(printed->folder).dirName(), folder);
    QVERIFY2(!printed->templates.isEmpty(), "no template delivered");

    for (const QString &pdf : std::as_const(printed->pdfs)) {
        const QString text = pdfText(pdf);
        QVERIFY2(!text.isEmpty(), qPrintable(pdf));
        // Dates print the same on both engines; no token is left unfilled.
        QVERIFY2(!text.contains(u"T00:00"_s), qPrintable(text));
        QVERIFY2(!text.contains(u"{{"_s), qPrintable(text));
        // Each template must fit its data on one page.
        QVERIFY2(text.contains(u"第1页/共1页"_s), qPrintable(text));
        for (const QString &e : std::as_const(expected))
            QVERIFY2(text.contains(e), qPrintable(e + u" not in "_s + pdf + u":\n"_s + text));
    }
}

// QTEST_MAIN builds a full GUI application, which the windows and print dialogs need.
QTEST_MAIN(TestDeliveredReports)
#include "dbt_deliveredreports.moc"
