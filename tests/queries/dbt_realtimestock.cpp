/*
 * Exercises the real-time stock query with its pending quantities, its MDI window, the stock
 * warning query and dialog, and the reminder popup that opens that dialog. Each test builds a
 * fresh Fixture: an AppFixture plus a QueryShop on its database. Stock rows are inserted straight
 * into kcInfo by stockRow. Pending documents come from short spec strings parsed by addDocument.
 * Pending figures are checked both from StockQueries::realTime and from PendingStock for the same
 * row. Windows are driven through main-window actions, and the modal dialog is driven through a
 * whenModal callback that must be registered before the action opens it.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "DataGrid.h"
#include "DataTable.h"
#include "Db.h"
#include "KcTjFrm.h"
#include "KcyjSearchFrm.h"
#include "Lookups.h"
#include "MainFrm.h"
#include "ModalDriver.h"
#include "PendingStock.h"
#include "QueryShop.h"
#include "QueryWindows.h"
#include "Reminders.h"
#include "ShowMessageUnt.h"
#include "StockQueries.h"
#include "TestDb.h"
#include "WindowRegistry.h"
#include "XlsxSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// The real-time stock list with its pending quantities, and the stock warning list
// with the reminder's counts.
class TestRealTimeStock : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test, so each test starts with an engine check.
    void init() { PLDR_REQUIRE_ENGINE(); }
    void pendingQuantities_data();
    void pendingQuantities();
    void realTimeListsEveryRow();
    void realTimeWindow();
    void warningList_data();
    void warningList();
    void warningListsMatchTheReminder();
    void warningWindow();
    void reminderOpensTheWarningPreset();
};

namespace {

// A full application context plus QueryShop helpers on the same database; every test makes its
// own, so no state crosses tests.
struct Fixture : AppFixture
{
    QueryShop shop{t.db()};

    // je is always 0 and zzl is count × pieceWeight. For example, 3 × 12.34567 = 37.03701, which
    // realTimeListsEveryRow reads back as 37.037. Returns the new row's id.
    int stockRow(int product, int warehouse, double barLength, double count, double pieceWeight = 0)
    {
        return t.db().insert(u"insert into kcInfo (cpId, ckId, xccd, sl, je, dgzl, zzl) values (?, ?, ?, ?, 0, ?, ?)"_s,
                             {product, warehouse, barLength, count, pieceWeight, count * pieceWeight});
    }
    // Creates a kind 1 product with the given MinSL and MaxSL. A null QVariant leaves the limit
    // unset. The colour and unit are filled so warning rows show them.
    int limitedProduct(const QString &code, const QVariant &minSl, const QVariant &maxSl)
    {
        const int id = shop.product(code, 1, 1.2);
        t.db().exec(u"update cpInfo set MinSL = ?, MaxSL = ?, ys = ?, dw = ? where AutoID = ?"_s,
                    {minSl, maxSl, u"银白"_s, u"支"_s, id});
        return id;
    }
};

// "R P5@6000 H3": a purchase (X a sale) with its lines, product P (profile) or H
// (hardware), quantity and bar length; flags after the kind: t return, e executed,
// b in warehouse B.
void addDocument(Fixture &f, int profile, int hardware, const QString &spec)
{
    const QStringList parts = spec.split(u' ', Qt::SkipEmptyParts);
    const QString head = parts.first();
    const bool sale = head.startsWith(u'X');
    // Flags are searched anywhere in the head, so "Rbe" would be both executed and in warehouse B.
    const int isth = head.contains(u't') ? 1 : 0;
    const QString state = head.contains(u'e') ? u"已执行"_s : u"未执行"_s;
    const int warehouse = head.contains(u'b') ? f.shop.warehouseB : f.shop.warehouseA;
    Db &db = f.t.db();
    // Every header is dated 2024-03-01 and gets the same number 'X' or 'R', so documents differ
    // only by id.
    const int doc = sale ? db.insert(u"insert into xsd_m (xsbh, xsrq, ckId, khId, isth, zxzt) values ('X', ?, ?, ?, ?, ?)"_s,
                                     {at(2024, 3, 1), warehouse, f.shop.customer, isth, state})
                         : db.insert(u"insert into rkd_m (rkbh, rksj, ckId, gysId, isth, zxzt) values ('R', ?, ?, ?, ?, ?)"_s,
                                     {at(2024, 3, 1), warehouse, f.shop.supplier, isth, state});
    for (const QString &line : parts.mid(1)) {
        const bool isProfile = line.startsWith(u'P');
        const int product = isProfile ? profile : hardware;
        // "P5@6000" gives count 5 from the text before '@' and length 6000 from the text after it.
        // "H5" has no '@', so its length section is empty and reads as 0.
        const double count = line.mid(1).section(u'@', 0, 0).toDouble();
        const double length = line.section(u'@', 1, 1).toDouble();
        // Every line costs 10; a sale line passes the length twice.
        if (sale)
            f.shop.saleLine(doc, product, isProfile ? 1 : 2, count, 10, 0, length, length);
        else
            f.shop.purchaseLine(doc, product, isProfile ? 1 : 2, count, 10, 0, length);
    }
}

} // namespace

void TestRealTimeStock::pendingQuantities_data()
{
    QTest::addColumn<QStringList>("documents");
    // In transit and sold of the rows P 6000, P 4000 and H.
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("nothing pending") << QStringList{} << QList<double>{0, 0, 0, 0, 0, 0};
    // Both lines are 6000 bars on one purchase, so 5 + 7 = 12 in transit on the first row.
    QTest::newRow("5 + 7 on one document") << QStringList{u"R P5@6000 P7@6000"_s}
                                           << QList<double>{12, 0, 0, 0, 0, 0};
    // Purchases add 5 + 7 = 12 in transit across documents, and sales add 2 + 3 = 5 sold but not
    // executed.
    QTest::newRow("5 + 7 on two documents") << QStringList{u"R P5@6000"_s, u"R P7@6000"_s, u"X P2@6000"_s, u"X P3@6000"_s}
                                            << QList<double>{12, 5, 0, 0, 0, 0};
    QTest::newRow("each bar length its own") << QStringList{u"R P5@6000 P3@4000"_s, u"X P2@6000 P1@4000"_s}
                                             << QList<double>{5, 2, 3, 1, 0, 0};
    // Returns subtract: 7 − 2 = 5 in transit and 4 − 1 = 3 sold.
    QTest::newRow("returns take away") << QStringList{u"R P7@6000"_s, u"Rt P2@6000"_s, u"X P4@6000"_s, u"Xt P1@6000"_s}
                                       << QList<double>{5, 3, 0, 0, 0, 0};
    // Only "R P1@6000" is unexecuted and in warehouse A, where the stock rows are, so only it
    // counts.
    QTest::newRow("executed and other warehouse left out")
        << QStringList{u"Re P9@6000"_s, u"Rb P9@6000"_s, u"Xe P9@6000"_s, u"Xb P4@6000"_s, u"R P1@6000"_s}
        << QList<double>{1, 0, 0, 0, 0, 0};
    // Hardware matches its length-0 stock row whatever the line's length: 5 + 4 = 9 in transit and
    // 3 − 1 = 2 sold.
    QTest::newRow("hardware whatever the length") << QStringList{u"R H5"_s, u"R H4@500"_s, u"X H3"_s, u"Xt H1"_s}
                                                  << QList<double>{0, 0, 0, 0, 9, 2};
}

void TestRealTimeStock::pendingQuantities()
{
    QFETCH(QStringList, documents);
    QFETCH(QList<double>, expected);
    Fixture f;
    const int profile = f.shop.product(u"P"_s, 1, 1.2);
    const int hardware = f.shop.product(u"H"_s, 2);
    // The query must list the rows in insertion order, since row i is matched to rows[i] by
    // AutoID.
    const QList<int> rows{f.stockRow(profile, f.shop.warehouseA, 6000, 20), f.stockRow(profile, f.shop.warehouseA, 4000, 10),
                          f.stockRow(hardware, f.shop.warehouseA, 0, 50)};
    for (const QString &spec : documents)
        addDocument(f, profile, hardware, spec);

    const DataTable table = StockQueries::realTime(f.t.db(), std::nullopt);
    QCOMPARE(table.rowCount(), 3);
    for (int i = 0; i < rows.size(); ++i) {
        const QByteArray row = QByteArray::number(i);
        QCOMPARE(table.value(i, u"AutoID"_s).toInt(), rows.at(i));
        // Adding 1 to both sides is needed because qFuzzyCompare cannot compare against zero.
        QVERIFY2(qFuzzyCompare(1 + table.value(i, u"在途数"_s).toDouble(), 1 + expected.at(2 * i)), row);
        QVERIFY2(qFuzzyCompare(1 + table.value(i, u"已销售未提交数量"_s).toDouble(), 1 + expected.at(2 * i + 1)), row);
        // Sellable stock is the stock count minus the sold-unexecuted figure; in-transit
        // quantities do not change it.
        QVERIFY2(qFuzzyCompare(table.value(i, u"可销售量"_s).toDouble(),
                               table.value(i, u"库存数量"_s).toDouble() - expected.at(2 * i + 1)),
                 row);
        // One figure, whoever asks for it.
        const PendingStock::Quantities q = PendingStock::ofStockRow(f.t.db(), rows.at(i));
        QVERIFY2(qFuzzyCompare(1 + q.inTransit, 1 + expected.at(2 * i)), row);
        QVERIFY2(qFuzzyCompare(1 + q.soldUnexecuted, 1 + expected.at(2 * i + 1)), row);
    }
}

void TestRealTimeStock::realTimeListsEveryRow()
{
    Fixture f;
    const int profile = f.shop.product(u"P"_s, 1, 1.2);
    const int hardware = f.shop.product(u"H"_s, 2);
    f.t.db().exec(u"update cpInfo set dw = '支', ys = '银白', bzfs = '纸包' where AutoID = ?"_s, {profile});
    f.stockRow(profile, f.shop.warehouseA, 6000, 3, 12.34567);
    // A hardware row with zero count in warehouse B is still listed.
    f.stockRow(hardware, f.shop.warehouseB, 0, 0);

    const DataTable all = StockQueries::realTime(f.t.db(), std::nullopt);
    QCOMPARE(all.rowCount(), 2);
    // Compared by position and as text, so the order of the first nine columns is part of what is
    // checked.
    const QVariantList first{1, u"一号库"_s, u"某厂"_s, u"60系列"_s, u"品P"_s, u"G"_s, u"支"_s, u"银白"_s, 3.0};
    for (int c = 0; c < first.size(); ++c)
        QCOMPARE(all.value(0, c).toString(), first.at(c).toString());
    // 3 × 12.34567 = 37.03701 is listed as 37.037.
    QCOMPARE(all.value(0, u"总重量"_s).toDouble(), 37.037);
    QCOMPARE(all.value(0, u"型材长度"_s).toDouble(), 6000.0);
    QCOMPARE(all.value(0, u"包装方式"_s).toString(), u"纸包"_s);
    QCOMPARE(all.value(1, u"型材五金名称"_s).toString(), u"品H"_s);
    QCOMPARE(all.value(1, u"型材长度"_s).toDouble(), 0.0);

    const DataTable b = StockQueries::realTime(f.t.db(), f.shop.warehouseB);
    QCOMPARE(b.rowCount(), 1);
    QCOMPARE(b.value(0, u"所在仓库"_s).toString(), u"二号库"_s);
    // The serial restarts at 1 within the filtered list.
    QCOMPARE(b.value(0, u"序号"_s).toInt(), 1);
    // A warehouse that is not there lists nothing rather than everything.
    QCOMPARE(StockQueries::realTime(f.t.db(), -1).rowCount(), 0);
}

void TestRealTimeStock::realTimeWindow()
{
    Fixture f;
    const int profile = f.shop.product(u"P"_s, 1, 1.2);
    f.stockRow(profile, f.shop.warehouseA, 6000, 4);
    f.stockRow(profile, f.shop.warehouseB, 6000, 6);
    // Adds an unexecuted sale of 1 bar from warehouse A; profile is passed as both products
    // because the spec has only a P line.
    addDocument(f, profile, profile, u"X P1@6000"_s);

    TMainF mainF(f.app);
    registerQueryWindows(f.app);
    // The toolbar button runs the command of the hidden menu item.
    auto *button = mainF.findChild<QAction *>(u"RzToolButton4"_s);
    QVERIFY(button->isEnabled());
    button->trigger();
    QCOMPARE(mainF.mdiArea()->subWindowList().size(), 1);
    auto *w = qobject_cast<TKcTjF *>(mainF.mdiArea()->subWindowList().first()->widget());
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"实时库存统计"_s);
    // The window opens empty until a query is run.
    QVERIFY(!w->hasResult());

    // With the warehouse box ticked but no warehouse chosen, the query is refused with a warning
    // and no result.
    w->findChild<QCheckBox *>(u"ck_Ck"_s)->setChecked(true);
    w->findChild<QPushButton *>(u"btnHZ"_s)->click();
    QCOMPARE(f.messages.texts(), QStringList{u"请选择要查询的仓库!"_s});
    QCOMPARE(f.messages.entries.value(0).caption, u"提示"_s);
    QCOMPARE(f.messages.entries.value(0).icon, Messages::Icon::Warning);
    QVERIFY(!w->hasResult());

    w->findChild<QComboBox *>(u"cmbCk"_s)->setCurrentText(u"一号库"_s);
    w->findChild<QPushButton *>(u"btnHZ"_s)->click();
    // Only warehouse A's row is listed: 4 in stock minus the 1 pending sale gives 3 sellable.
    QCOMPARE(w->result().rowCount(), 1);
    QCOMPARE(w->result().value(0, u"可销售量"_s).toDouble(), 3.0);
    QVERIFY(w->findChild<QPushButton *>(u"btnHZ"_s)->isEnabled());

    w->findChild<QCheckBox *>(u"ck_Ck"_s)->setChecked(false);
    w->findChild<QPushButton *>(u"btnHZ"_s)->click();
    // Both warehouses are listed: the stock footer is 4 + 6 = 10, and the pending sale shows as
    // "1".
    QCOMPARE(w->result().rowCount(), 2);
    const int stock = w->result().columnOf(u"库存数量"_s);
    QCOMPARE(w->grid()->footerValue(stock).toDouble(), 10.0);
    QCOMPARE(w->grid()->footerText(w->result().columnOf(u"已销售未提交数量"_s)), u"1"_s);
    // Only the warning from the refused query was raised.
    QCOMPARE(f.messages.entries.size(), 1);
}

void TestRealTimeStock::warningList_data()
{
    QTest::addColumn<int>("limitCase");
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QStringList>("expected");   // code and type of each row listed
    // limitCase is cast straight to StockLimitCase, so 0, 1 and 2 must match its values. "All"
    // lists LOW in A, HIGH, BOTH and LOW's 1-bar row in B.
    QTest::newRow("all") << 0 << QString()
                         << QStringList{u"LOW 低于限额"_s, u"HIGH 高于限额"_s, u"BOTH 高于限额"_s, u"LOW 低于限额"_s};
    // BOTH (7 against minimum 10 and maximum 5) is below and above at once; it is listed here but
    // typed as above.
    QTest::newRow("below") << 1 << QString() << QStringList{u"LOW 低于限额"_s, u"BOTH 高于限额"_s, u"LOW 低于限额"_s};
    QTest::newRow("above") << 2 << QString() << QStringList{u"HIGH 高于限额"_s, u"BOTH 高于限额"_s};
    // Rows are checked one by one, not summed per product: LOW's B rows are 1 and 5 against
    // minimum 5, so only the 1 is listed even though 1 + 5 = 6 is above the minimum.
    QTest::newRow("below in B") << 1 << u"二号库"_s << QStringList{u"LOW 低于限额"_s};
    QTest::newRow("above in B") << 2 << u"二号库"_s << QStringList{};
}

namespace {

// Rows on each side of the limits, and products without limits that are never listed.
void limitShop(Fixture &f)
{
    // A limit of -1, as on NONE, never lists a row, even at 1000 or −5. UNSET's null limits are
    // never listed either. HIGH's 10 is not above its maximum of 10; only the 11 is.
    const int low = f.limitedProduct(u"LOW"_s, 5, -1);
    const int none = f.limitedProduct(u"NONE"_s, -1, -1);
    const int high = f.limitedProduct(u"HIGH"_s, 0, 10);
    const int both = f.limitedProduct(u"BOTH"_s, 10, 5);
    const int unset = f.limitedProduct(u"UNSET"_s, QVariant(), QVariant());
    f.stockRow(low, f.shop.warehouseA, 6000, 2);
    f.stockRow(none, f.shop.warehouseA, 6000, 1000);
    f.stockRow(none, f.shop.warehouseA, 4000, -5);
    f.stockRow(high, f.shop.warehouseA, 6000, 11);
    f.stockRow(high, f.shop.warehouseA, 4000, 10);
    f.stockRow(both, f.shop.warehouseA, 6000, 7);
    f.stockRow(unset, f.shop.warehouseA, 6000, 3);
    f.stockRow(low, f.shop.warehouseB, 6000, 1);
    f.stockRow(low, f.shop.warehouseB, 4000, 5);
}

QStringList codesAndTypes(const DataTable &table)
{
    QStringList out;
    for (int r = 0; r < table.rowCount(); ++r)
        out << table.value(r, u"dm"_s).toString() + u' ' + table.value(r, u"type"_s).toString();
    return out;
}

} // namespace

void TestRealTimeStock::warningList()
{
    QFETCH(int, limitCase);
    QFETCH(QString, warehouse);
    QFETCH(QStringList, expected);
    Fixture f;
    limitShop(f);
    std::optional<int> warehouseId;
    if (!warehouse.isEmpty())
        warehouseId = f.app.lookups().GetWarehouseID(warehouse);
    const DataTable table = StockQueries::warning(f.t.db(), StockLimitCase(limitCase), warehouseId);
    QCOMPARE(codesAndTypes(table), expected);
    for (int r = 0; r < table.rowCount(); ++r)
        QCOMPARE(table.value(r, u"xh"_s).toInt(), r + 1);
}

void TestRealTimeStock::warningListsMatchTheReminder()
{
    Fixture f;
    limitShop(f);
    const ReminderCounts counts = Reminders::compute(f.t.db(), QDateTime::currentDateTime());
    // Three rows are below their minimum: LOW in A, BOTH, and LOW's 1-bar row in B.
    QCOMPARE(counts.belowMin, 3);
    QCOMPARE(StockQueries::warning(f.t.db(), StockLimitCase::BelowMin, std::nullopt).rowCount(), counts.belowMin);
    QCOMPARE(StockQueries::warning(f.t.db(), StockLimitCase::AboveMax, std::nullopt).rowCount(), counts.aboveMax);
}

void TestRealTimeStock::warningWindow()
{
    Fixture f;
    limitShop(f);
    TMainF mainF(f.app);
    registerQueryWindows(f.app);
    QVERIFY(mainF.findChild<QAction *>(u"N48"_s)->isEnabled());
    const QString file = f.folder.filePath(u"预警.xlsx"_s);
    bool checked = false;
    // Registered before the action at the end triggers the modal dialog, and it runs while the
    // dialog is open.
    whenModal<TKcyjSearchF>([&](TKcyjSearchF *dialog) {
        // A failed check returns early: the dialog must close all the same.
        const auto close = qScopeGuard([dialog] { dialog->reject(); });
        auto *limit = dialog->findChild<QComboBox *>(u"cbb1"_s);
        QCOMPARE(limit->currentText(), u"全部"_s);
        QCOMPARE(dialog->result().rowCount(), 4);
        const DataTable &table = dialog->result();
        // Rows below their limit are red, the others are not.
        DataGrid *grid = dialog->grid();
        const QColor red(Qt::red);
        // Row 0 is LOW, below its minimum, and row 1 is HIGH.
        QCOMPARE(grid->model()->index(0, 3).data(Qt::ForegroundRole).value<QBrush>().color(), red);
        QVERIFY(grid->model()->index(1, 3).data(Qt::ForegroundRole).value<QBrush>().color() != red);
        QVERIFY(grid->isColumnHidden(table.columnOf(u"AutoID"_s)));
        QVERIFY(grid->isColumnHidden(table.columnOf(u"cpid"_s)));

        // Index 2 of the limit box gives the above-maximum list and index 1 gives the
        // below-minimum list, as in the data rows.
        limit->setCurrentIndex(2);
        QCOMPARE(codesAndTypes(dialog->result()), (QStringList{u"HIGH 高于限额"_s, u"BOTH 高于限额"_s}));
        // The kind buttons filter nothing.
        dialog->findChild<QRadioButton *>(u"rb_wj"_s)->click();
        QCOMPARE(dialog->result().rowCount(), 2);
        // The export below shows this index selects 二号库, where nothing is above the maximum.
        dialog->findChild<QComboBox *>(u"cmbCk"_s)->setCurrentIndex(1);
        QCOMPARE(dialog->result().rowCount(), 0);
        limit->setCurrentIndex(1);
        QCOMPARE(codesAndTypes(dialog->result()), QStringList{u"LOW 低于限额"_s});

        // The header goes on sheet row 2 and the single LOW row on row 3; nothing is written at
        // A4.
        QVERIFY(dialog->exportTo(file));
        const QHash<QString, XlsxCell> sheet = readXlsxSheet(file);
        QCOMPARE(sheet.value(u"A2"_s).value, u"序号"_s);
        QCOMPARE(sheet.value(u"K2"_s).value, u"类型"_s);
        QCOMPARE(sheet.value(u"K3"_s).value, u"低于限额"_s);
        QCOMPARE(sheet.value(u"O3"_s).value, u"二号库"_s);
        QVERIFY(!sheet.contains(u"A4"_s));
        // Set before the final click so the outer check sees that every check above passed.
        checked = true;
        dialog->findChild<QPushButton *>(u"RzBitBtn2"_s)->click();
    });
    mainF.findChild<QAction *>(u"N48"_s)->trigger();
    QVERIFY(checked);
    // Opening, filtering and exporting raised no messages.
    QVERIFY(f.messages.entries.isEmpty());
}

void TestRealTimeStock::reminderOpensTheWarningPreset()
{
    Fixture f;
    limitShop(f);
    TMainF mainF(f.app);
    registerQueryWindows(f.app);
    const ReminderCounts counts = Reminders::compute(f.t.db(), QDateTime::currentDateTime());
    showReminderPopup(f.app, &mainF, counts);
    auto *popup = mainF.findChild<TShowMessageFrm *>();
    QVERIFY(popup);
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    bool checked = false;
    whenModal<TKcyjSearchF>([&](TKcyjSearchF *dialog) {
        // A failed check returns early: the dialog must close all the same.
        const auto close = qScopeGuard([dialog] { dialog->reject(); });
        // By the time the dialog is open, the popup has been hidden.
        QVERIFY(!popup->isVisible());
        // The dialog opens preset to below-minimum and lists exactly the reminder's count.
        QCOMPARE(dialog->findChild<QComboBox *>(u"cbb1"_s)->currentText(), u"低于限额"_s);
        QCOMPARE(dialog->result().rowCount(), counts.belowMin);
        checked = true;
    });
    auto *line = popup->findChild<QLabel *>(u"lblMin"_s);
    // Clicking the below-minimum line of the popup opens the warning dialog.
    QTest::mouseClick(line, Qt::LeftButton, {}, line->rect().center());
    QVERIFY(checked);
}

QTEST_MAIN(TestRealTimeStock)
#include "dbt_realtimestock.moc"
