/*
 * Tests the salesman commission query and the points-exchange query, both by calling
 * CommissionQueries directly and through the windows TYwytcSearchF and TJfdhSearchF and the
 * main-menu actions that open them. Fixture extends AppFixture with a QueryShop holding one
 * profile product and one hardware product; setRule rewrites the tcbl rule, sale tags a document
 * with a salesman, line adds one sales line and exchange adds a jfdh row. salesLines takes a
 * CommissionRule read from the database beforehand, and one test shows that an open commission
 * window keeps the rule it started with.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "CommissionQueries.h"
#include "CommissionWindows.h"
#include "DataGrid.h"
#include "DataTable.h"
#include "Db.h"
#include "MainFrm.h"
#include "ModalDriver.h"
#include "QueryShop.h"
#include "QueryWindows.h"
#include "TestDb.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QtTest>

#include <cmath>

// The salesman commission query and the points-exchange query over a test shop.
class TestCommission : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before each test function.
    void init() { PLDR_REQUIRE_ENGINE(); }
    void commissionPerLine_data();
    void commissionPerLine();
    void filtersAreBoundAndTakeTheWholeLastDay();
    void menuOpensBothWindows();
    void commissionWindowSortsOpensAndKeepsItsRule();
    void pointsWindowListsByCustomerAndDays();
};

namespace {

// Members initialise in declaration order, so shop is built from t.db() before the two products
// are created with it.
struct Fixture : AppFixture
{
    QueryShop shop{t.db()};
    int profile = shop.product(u"P1"_s, 1, 1.2);
    int hardware = shop.product(u"H1"_s, 2);

    void setRule(const QVariant &tcfs, double xs1, double tc1, double xs2, double tc2)
    {
        // Updates rather than inserts, so it only changes rows already in tcbl, giving every row
        // the same values; a null tcfs is stored as NULL.
        t.db().exec(u"update tcbl set tcfs = ?, xs1 = ?, tc1 = ?, xs2 = ?, tc2 = ?"_s, {tcfs, xs1, tc1, xs2, tc2});
    }
    int sale(const QString &number, const QDateTime &when, const QString &salesman, bool isReturn = false)
    {
        const int id = shop.sale(number, when, isReturn);
        // The salesman is set on the xsd_m row that shop.sale returned.
        t.db().exec(u"update xsd_m set ywy = ? where AutoID = ?"_s, {salesman, id});
        return id;
    }
    // A hardware line is stored without a weight, as the sales editor stores it.
    void line(int doc, const QVariant &weight, double price)
    {
        // A null weight selects the hardware product with lx 2; any other weight selects the
        // profile product with lx 1. Quantity is always 1.
        const bool isHardware = weight.isNull();
        t.db().exec(u"insert into xsd_c (xsdId, cpId, lx, xssl, dj, sjzl) values (?, ?, ?, 1, ?, ?)"_s,
                    {doc, isHardware ? hardware : profile, isHardware ? 2 : 1, price, weight});
    }
    int exchange(const QString &customer, const QDateTime &when, double points, double money)
    {
        // Returns the id of the new jfdh row; the customer id is always the shop's own customer,
        // and only the name varies.
        return t.db().insert(u"insert into jfdh (khid, khmc, dhrq, dhjf, dqdhje, bz) values (?, ?, ?, ?, ?, '')"_s,
                             {shop.customer, customer, when, points, money});
    }
};

void click(QWidget *window, const QString &button)
{
    QPushButton *b = window->findChild<QPushButton *>(button);
    // A failed QVERIFY2 returns from this helper only, so the calling test carries on after
    // recording the failure.
    QVERIFY2(b, qPrintable(button));
    b->click();
}

// Reads every row's value as a double, so NULL cells come back as 0.
QList<double> column(const DataTable &table, const QString &field)
{
    QList<double> values;
    for (int r = 0; r < table.rowCount(); ++r)
        values << table.value(r, field).toDouble();
    return values;
}

QStringList texts(const DataTable &table, const QString &field)
{
    QStringList values;
    for (int r = 0; r < table.rowCount(); ++r)
        values << table.value(r, field).toString();
    return values;
}

// Lists of different length never match; otherwise each pair must agree within 1e-9.
bool near(const QList<double> &a, const QList<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (std::abs(a.at(i) - b.at(i)) > 1e-9)
            return false;
    }
    return true;
}

} // namespace

void TestCommission::commissionPerLine_data()
{
    QTest::addColumn<QVariant>("tcfs");
    QTest::addColumn<QVariantList>("weights");   // null: a hardware line
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("isReturn");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QList<double>>("commissions");

    // The rule: over 10 by weight at 5 each; over 1000 by amount at 3 %.
    const QString weight = u"按重量提成"_s, amount = u"按金额提成"_s;
    QTest::newRow("weight 12 earns 10") << QVariant(1) << QVariantList{12.0} << 1.0 << false << weight
                                        << QList<double>{10.0};
    QTest::newRow("weight 8 earns nothing") << QVariant(1) << QVariantList{8.0} << 1.0 << false << weight
                                            << QList<double>{0.0};
    QTest::newRow("threshold per line, not per salesman")
        << QVariant(1) << QVariantList{8.0, 8.0} << 1.0 << false << weight << QList<double>{0.0, 0.0};
    QTest::newRow("amount 2000 earns 30") << QVariant(2) << QVariantList{100.0} << 20.0 << false << amount
                                          << QList<double>{30.0};
    QTest::newRow("amount 900 earns nothing") << QVariant(2) << QVariantList{45.0} << 20.0 << false << amount
                                              << QList<double>{0.0};
    // A NULL tcfs is treated as by amount.
    QTest::newRow("any other method is by amount")
        << QVariant() << QVariantList{100.0} << 20.0 << false << amount << QList<double>{30.0};
    // Hardware lines earn 0 under either rule and show NULL tons and NULL amount.
    QTest::newRow("hardware under the weight rule")
        << QVariant(1) << QVariantList{QVariant()} << 50.0 << false << weight << QList<double>{0.0};
    QTest::newRow("hardware under the amount rule")
        << QVariant(2) << QVariantList{QVariant()} << 5000.0 << false << amount << QList<double>{0.0};
    // A return earns the same positive commission as a sale with the same stored values.
    QTest::newRow("a return counts with its stored values")
        << QVariant(1) << QVariantList{12.0} << 1.0 << true << weight << QList<double>{10.0};
}

void TestCommission::commissionPerLine()
{
    QFETCH(QVariant, tcfs);
    QFETCH(QVariantList, weights);
    QFETCH(double, price);
    QFETCH(bool, isReturn);
    QFETCH(QString, method);
    QFETCH(QList<double>, commissions);
    Fixture f;
    f.setRule(tcfs, 10, 5, 1000, 3);
    const int doc = f.sale(u"X1"_s, at(2024, 3, 5), u"张三"_s, isReturn);
    for (const QVariant &w : weights)
        f.line(doc, w, price);

    const CommissionRule rule = CommissionRule::read(f.t.db());
    // An empty filter lists every sales line.
    const DataTable rows = CommissionQueries::salesLines(f.t.db(), rule, {});
    QCOMPARE(rows.rowCount(), int(weights.size()));
    // On failure, the actual commission texts are printed.
    QVERIFY2(near(column(rows, u"提成金额"_s), commissions), qPrintable(texts(rows, u"提成金额"_s).join(u' ')));
    QCOMPARE(rows.value(0, u"提成方式"_s).toString(), method);
    QCOMPARE(rows.value(0, u"AutoID"_s).toInt(), doc);
    QCOMPARE(rows.value(0, u"业务员"_s).toString(), u"张三"_s);
    QCOMPARE(rows.value(0, u"单号"_s).toString(), u"X1"_s);
    QCOMPARE(rows.value(0, u"日期"_s).toDateTime(), at(2024, 3, 5));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const bool isHardware = weights.at(r).isNull();
        QCOMPARE(rows.value(r, u"销售吨数"_s).isNull(), isHardware);
        QCOMPARE(rows.value(r, u"销售金额"_s).isNull(), isHardware);
        if (!isHardware)
            QCOMPARE(rows.value(r, u"销售金额"_s).toDouble(), weights.at(r).toDouble() * price);
    }
}

void TestCommission::filtersAreBoundAndTakeTheWholeLastDay()
{
    Fixture f;
    // A weight rule with threshold 0 and rate 1 makes each commission equal to the line's weight;
    // the weights 1, 2, 4, 8, 16 keep the documents apart.
    f.setRule(1, 0, 1, 0, 0);
    // The name contains a quote and "--", so it can only match if the query binds it as a value.
    const QString quoted = u"O'Neil -- x"_s;
    f.line(f.sale(u"X1"_s, at(2024, 3, 1, 0, 0), quoted), 1.0, 1);
    f.line(f.sale(u"X2"_s, at(2024, 3, 31, 15, 0), quoted), 2.0, 1);
    f.line(f.sale(u"X3"_s, at(2024, 4, 1, 0, 0), quoted), 4.0, 1);
    f.line(f.sale(u"X4"_s, at(2024, 2, 29, 23, 59), quoted), 8.0, 1);
    f.line(f.sale(u"X5"_s, at(2024, 3, 10), u"李四"_s), 16.0, 1);
    const CommissionRule rule = CommissionRule::read(f.t.db());
    // X1 (March 1, 00:00) and X2 (March 31, 15:00) fall in March; X3 (April 1, 00:00) and X4
    // (February 29, 23:59) fall outside, so the end date covers the whole last day.
    const DateFilter march{QDate(2024, 3, 1), QDate(2024, 3, 31)};

    QCOMPARE(texts(CommissionQueries::salesLines(f.t.db(), rule, {quoted, march}), u"单号"_s),
             (QStringList{u"X1"_s, u"X2"_s}));
    // An empty name matches every salesman, which adds X5.
    QCOMPARE(texts(CommissionQueries::salesLines(f.t.db(), rule, {{}, march}), u"单号"_s),
             (QStringList{u"X1"_s, u"X2"_s, u"X5"_s}));
    // A leading part of the name matches nothing, so the name filter is an exact match.
    QCOMPARE(CommissionQueries::salesLines(f.t.db(), rule, {u"O'Neil"_s, {}}).rowCount(), 0);
    QCOMPARE(CommissionQueries::salesLines(f.t.db(), rule, {quoted, {}}).rowCount(), 4);

    f.exchange(u"甲门窗"_s, at(2024, 3, 31, 15, 0), 10, 5);
    f.exchange(u"甲门窗"_s, at(2024, 4, 1, 0, 0), 20, 10);
    f.exchange(quoted, at(2024, 3, 2), 40, 20);
    // The 15:00 exchange on March 31 is kept and the one at April 1, 00:00 is dropped.
    QCOMPARE(column(CommissionQueries::pointsExchanges(f.t.db(), {u"甲门窗"_s, march}), u"dhjf"_s),
             QList<double>{10.0});
    QCOMPARE(column(CommissionQueries::pointsExchanges(f.t.db(), {quoted, {}}), u"dhjf"_s), QList<double>{40.0});
    QCOMPARE(column(CommissionQueries::pointsExchanges(f.t.db(), {{}, march}), u"dhjf"_s),
             (QList<double>{10.0, 40.0}));
}

void TestCommission::menuOpensBothWindows()
{
    Fixture f;
    TMainF mainF(f.app);
    // Registers the query windows so the menu actions have something to open.
    registerQueryWindows(f.app);
    f.exchange(u"甲门窗"_s, at(2024, 3, 1), 10, 5);
    for (const QString &action : {u"y2"_s, u"N43"_s})
        QVERIFY2(mainF.findChild<QAction *>(action)->isEnabled(), qPrintable(action));

    QString commissionTitle;
    QDate from, to;
    int before = -1;
    // The handler is set up before the action is triggered, because the dialog it inspects is
    // opened by the trigger call.
    whenModal<QueryDialog>([&](QueryDialog *dialog) {
        commissionTitle = dialog->windowTitle();
        from = dialog->findChild<OptionalDateEdit *>(u"date1"_s)->value().value_or(QDate());
        to = dialog->findChild<OptionalDateEdit *>(u"date2"_s)->value().value_or(QDate());
        before = dialog->findChild<DataGrid *>(u"grd1"_s)->model()->rowCount();
        click(dialog->body(), u"RzBitBtn2"_s);
    });
    mainF.findChild<QAction *>(u"y2"_s)->trigger();
    QCOMPARE(commissionTitle, u"业务员查询统计"_s);
    const QDate today = QDate::currentDate();
    // The commission window starts from the first of the current month up to today.
    QCOMPARE(from, QDate(today.year(), today.month(), 1));
    QCOMPARE(to, today);
    // Nothing is listed before "查询".
    QCOMPARE(before, 0);

    QString pointsTitle;
    int listed = -1;
    whenModal<QueryDialog>([&](QueryDialog *dialog) {
        pointsTitle = dialog->windowTitle();
        listed = dialog->findChild<DataGrid *>(u"grd1"_s)->model()->rowCount();
        click(dialog->body(), u"BtnCancel"_s);
    });
    mainF.findChild<QAction *>(u"N43"_s)->trigger();
    QCOMPARE(pointsTitle, u"积分兑换查询分析"_s);
    // Unlike the commission window, the points window lists its one exchange as soon as it opens.
    QCOMPARE(listed, 1);
    QVERIFY(f.messages.entries.isEmpty());
}

void TestCommission::commissionWindowSortsOpensAndKeepsItsRule()
{
    Fixture f;
    // Commissions are 10, 5 and 20 (total 35); weights are 12 + 11 + 14 = 37.
    f.setRule(1, 10, 5, 0, 0);
    const int first = f.sale(u"X1"_s, at(2024, 3, 1), u"张三"_s);
    f.line(first, 12.0, 1);   // 10
    f.line(f.sale(u"X2"_s, at(2024, 3, 2), u"李四"_s), 11.0, 1);   // 5
    f.line(f.sale(u"X3"_s, at(2024, 3, 3), u"张三"_s), 14.0, 1);   // 20
    TYwytcSearchF w(f.app);
    // Stops close from deleting a window that lives on the stack.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.resize(1000, 600);
    w.show();
    // A rule changed while the window is open applies only after reopening.
    f.setRule(2, 0, 0, 0, 100);
    // The sales are dated March 2024, so the default current-month dates are cleared to list them.
    w.findChild<OptionalDateEdit *>(u"date1"_s)->clearValue();
    w.findChild<OptionalDateEdit *>(u"date2"_s)->clearValue();

    // An empty result: print and double-click do nothing.
    w.findChild<QComboBox *>(u"cmbYwy"_s)->setEditText(u"无此人"_s);
    click(&w, u"RzBitBtn1"_s);
    QCOMPARE(w.result().rowCount(), 0);
    click(&w, u"btnPrint"_s);
    // Opening row 0 of an empty result must not show any message.
    w.openRow(0);
    QVERIFY(f.messages.entries.isEmpty());

    w.findChild<QComboBox *>(u"cmbYwy"_s)->setEditText({});
    click(&w, u"RzBitBtn1"_s);
    QCOMPARE(w.result().rowCount(), 3);
    DataGrid *grid = w.grid();
    const int commission = w.result().columnOf(u"提成金额"_s);
    // The commission total shows two decimals; the tons total shows none.
    QCOMPARE(grid->footerText(commission), u"35.00"_s);
    QCOMPARE(grid->footerText(w.result().columnOf(u"业务员"_s)), u"合计"_s);
    QCOMPARE(grid->footerText(w.result().columnOf(u"销售吨数"_s)), u"37"_s);

    std::optional<WindowRequest> asked;
    // Captures the request made by a double-click; returning nullptr means no dialog is actually
    // opened.
    f.app.windows().registerDialog(WindowKind::SalesEditor, [&](AppContext &, QWidget *, const WindowRequest &r) -> QDialog * {
        asked = r;
        return nullptr;
    });
    // AutoID is hidden, so the click uses the first visible column; row 0 is X1 in the unsorted
    // result.
    emit grid->doubleClicked(grid->model()->index(0, grid->visibleColumns().first()));
    QVERIFY(asked);
    QCOMPARE(asked->mode, WindowRequest::Mode::View);
    QCOMPARE(asked->id, first);
    QCOMPARE(asked->caption, u"查看销售单"_s);

    auto shown = [&] {
        QStringList numbers;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            numbers << grid->model()->index(r, w.result().columnOf(u"单号"_s)).data().toString();
        return numbers;
    };
    QHeaderView *header = grid->horizontalHeader();
    // Clicking 5 pixels into the commission header section.
    const QPoint title(header->sectionViewportPosition(commission) + 5, 5);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    // Three clicks cycle through ascending (5, 10, 20), then descending, then back to the query's
    // own order.
    QCOMPARE(shown(), (QStringList{u"X2"_s, u"X1"_s, u"X3"_s}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(shown(), (QStringList{u"X3"_s, u"X1"_s, u"X2"_s}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(shown(), (QStringList{u"X1"_s, u"X2"_s, u"X3"_s}));

    QVERIFY(grid->isColumnHidden(w.result().columnOf(u"AutoID"_s)));
}

void TestCommission::pointsWindowListsByCustomerAndDays()
{
    Fixture f;
    f.exchange(u"甲门窗"_s, at(2024, 3, 31, 15, 0), 10, 5.5);
    f.exchange(u"乙装饰"_s, at(2024, 3, 15), 20, 10);
    f.exchange(u"甲门窗"_s, at(2024, 4, 1, 0, 0), 40, 20);
    TJfdhSearchF w(f.app);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    // The rows are listed on construction, without any button click.
    QCOMPARE(w.result().rowCount(), 3);

    auto *customer = w.findChild<QComboBox *>(u"cmbKh"_s);
    // The customer list is fixed, and its empty first item means all customers.
    QVERIFY(!customer->isEditable());
    QCOMPARE(customer->itemText(0), QString());
    w.findChild<OptionalDateEdit *>(u"date1"_s)->setDate(QDate(2024, 3, 1));
    w.findChild<OptionalDateEdit *>(u"date2"_s)->setDate(QDate(2024, 3, 31));
    customer->setCurrentIndex(0);
    click(&w, u"RzBitBtn1"_s);
    // March keeps the 15:00 exchange on March 31 and the one on March 15: money 5.5 + 10 = 15.50,
    // points 10 + 20 = 30.
    QCOMPARE(column(w.result(), u"dhjf"_s), (QList<double>{10.0, 20.0}));
    QCOMPARE(w.grid()->footerText(w.result().columnOf(u"dqdhje"_s)), u"15.50"_s);
    QCOMPARE(w.grid()->footerText(w.result().columnOf(u"dhjf"_s)), u"30"_s);

    // The combo is not editable, so this selects the matching item.
    customer->setCurrentText(u"甲门窗"_s);
    click(&w, u"RzBitBtn1"_s);
    QCOMPARE(column(w.result(), u"dhjf"_s), QList<double>{10.0});
    QCOMPARE(w.result().value(0, u"khmc"_s).toString(), u"甲门窗"_s);
}

QTEST_MAIN(TestCommission)
#include "dbt_commission.moc"
