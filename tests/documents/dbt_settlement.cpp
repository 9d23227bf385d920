/*
 * Checks settlement of executed purchase and sales documents through the list window TJieSuanF,
 * the payment dialog TJsEditF it opens and the Settlement rules behind them, along with
 * RoundMoney, the reminder popup that opens the window, and the balances and states left in the
 * database. Helpers pick a document type and search, make a listed row current, and pay through
 * the dialog with whenModal, either by setting its boxes or by typing keys. MoneyFixture supplies
 * parties, documents and database reads, and records messages and queued answers. Several tests
 * open a second database connection, some on a thread, to show that a settlement holding a
 * document makes another one wait and then read the open amount again.
 */
#include "DataGrid.h"
#include "DocumentExecution.h"
#include "DocumentListFrm.h"
#include "DocumentWindows.h"
#include "ExecuteDocument.h"
#include "JieSuanFrm.h"
#include "JsEditFrm.h"
#include "ModalDriver.h"
#include "MoneyFixture.h"
#include "Reminders.h"
#include "RkdEditFrm.h"
#include "Settlement.h"
#include "ShowMessageUnt.h"
#include "Transaction.h"
#include "Typing.h"
#include "WindowRegistry.h"
#include "XsdEditFrm.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Reads the document numbers from column 2 of the order list, top to bottom; an empty result means
// nothing is listed.
QStringList listedNumbers(TJieSuanF &window)
{
    QStringList numbers;
    const QAbstractItemModel *model = window.findChild<QAbstractItemView *>(u"cxTreeList_ddlb"_s)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        numbers << model->index(r, 2).data().toString();
    return numbers;
}

void focusOrder(TJieSuanF &window, int row)
{
    // Makes column 2 of the row current; the window's OrderID and the dialog then act on that
    // document.
    auto *list = window.findChild<QAbstractItemView *>(u"cxTreeList_ddlb"_s);
    list->setCurrentIndex(list->model()->index(row, 2));
}

// Pays through the dialog as a user does; returns what the dialog offered as open.
QString payThroughDialog(MoneyFixture &f, TJieSuanF &window, const QString &amount, const QString &discount)
{
    QString offered;
    // One yes answer for the confirmation asked before a payment is booked.
    f.messages.answers = {true};
    // The handler runs when the btnAdd click below opens the dialog, so it is registered first;
    // EditWjsje is read before the new amounts change it.
    whenModal<TJsEditF>([&](TJsEditF *dialog) {
        offered = dialog->findChild<QLineEdit *>(u"EditWjsje"_s)->text();
        dialog->findChild<QLineEdit *>(u"EditJsje"_s)->setText(amount);
        dialog->findChild<QLineEdit *>(u"EditYhje"_s)->setText(discount);
        dialog->findChild<QPushButton *>(u"RzBitBtn1"_s)->click();
    });
    window.findChild<QPushButton *>(u"btnAdd"_s)->click();
    return offered;
}

// What the settlement dialog showed and what it wrote: the open amount offered, the
// open amount left after the amounts were typed, and the message of a refusal.
struct Typed
{
    QString offered;
    QString left;
};

// Pays through the dialog as a person types: over the amount it offers, Tab, the
// discount, Enter, and Enter again on "确定". beforeConfirm runs just before that.
Typed typeThroughDialog(MoneyFixture &f, TJieSuanF &window, const QString &amount, const QString &discount,
                        const std::function<void()> &beforeConfirm = {})
{
    Typed typed;
    f.messages.answers = {true};
    whenModal<TJsEditF>([&](TJsEditF *dialog) {
        auto *amountBox = dialog->findChild<QLineEdit *>(u"EditJsje"_s);
        auto *discountBox = dialog->findChild<QLineEdit *>(u"EditYhje"_s);
        typed.offered = dialog->findChild<QLineEdit *>(u"EditWjsje"_s)->text();
        amountBox->setFocus();
        amountBox->selectAll();
        // selectAll before typing makes the typed amount replace the one offered.
        typeText(amountBox, amount);
        QTest::keyClick(amountBox, Qt::Key_Tab);
        typeText(discountBox, discount);
        QTest::keyClick(discountBox, Qt::Key_Return);
        // Read after Return, once the dialog has worked out the open amount from what was typed.
        typed.left = dialog->findChild<QLineEdit *>(u"EditWjsje"_s)->text();
        // Lets a test signal another thread at the last moment before the payment is confirmed.
        if (beforeConfirm)
            beforeConfirm();
        // The first Enter went on to "确定"; a second one presses it.
        auto *ok = dialog->findChild<QPushButton *>(u"RzBitBtn1"_s);
        // Waits, processing events, until focus has reached the button.
        QTRY_VERIFY(ok->hasFocus());
        QTest::keyClick(ok, Qt::Key_Return);
    });
    QTest::mouseClick(window.findChild<QPushButton *>(u"btnAdd"_s), Qt::LeftButton);
    return typed;
}

// The settlement window, shown, with the executed sales documents of today listed.
void showSales(TJieSuanF &window)
{
    window.show();
    // The window must be exposed before the search button is clicked with the mouse.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QComboBox *>(u"cmbDjlx"_s)->setCurrentText(u"销售订单"_s);
    QTest::mouseClick(window.findChild<QPushButton *>(u"btnSearch"_s), Qt::LeftButton);
}

// Builds a payment as the dialog hands it over: shownOpen is the open amount the payer saw, which
// the settlement compares with the current one before booking.
SettlementPayment payment(const QString &type, int id, double shownOpen, double amount, double discount = 0)
{
    SettlementPayment p;
    p.type = type;
    p.orderId = id;
    p.shownOpen = shownOpen;
    p.amount = amount;
    p.discount = discount;
    p.method = u"现金"_s;
    p.date = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    return p;
}

} // namespace

// Settlement of executed documents against the supplier and customer accounts.
class TestSettlement : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    // The shared search fixture is released once every case of the class has run.
    void cleanupTestCase() { m_searched.reset(); }
    void roundMoney_data();
    void roundMoney();
    void paymentsUntilSettled();
    void eachTypeMovesItsAccount_data();
    void eachTypeMovesItsAccount();
    void failedBalanceUpdateWritesNothing();
    void halfCentsStayOffTheAccount_data();
    void halfCentsStayOffTheAccount();
    void twoWorkstationsSettleOneDocument();
    void halfCentsAfterAnotherWorkstationPaid();
    void aSettledAccountHoldsNothing_data();
    void aSettledAccountHoldsNothing();
    void badAmountsAreRefused_data();
    void badAmountsAreRefused();
    void reminderOpensTheDueCustomersOrders();
    void freightOnlyDocumentIsWorthTheSameEverywhere_data();
    void freightOnlyDocumentIsWorthTheSameEverywhere();
    void openListShowsTheSettlement();
    void search_data();
    void search();

private:
    // The documents the search cases look for, made once: searching writes nothing.
    std::unique_ptr<MoneyFixture> m_searched;
};

void TestSettlement::roundMoney_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rounded");
    // Halves go to the even cent: 0.125 becomes 0.12, 0.375 becomes 0.38 and -0.125 becomes -0.12.
    QTest::newRow("half down to even") << 0.125 << 0.12;
    QTest::newRow("half up to even") << 0.375 << 0.38;
    QTest::newRow("not a half") << 1049.996 << 1050.0;
    QTest::newRow("negative half") << -0.125 << -0.12;
    // The nearest double to 2.675 lies just below it, yet 2.68 is expected, so the rounding has to
    // take it as the decimal 2.675 and round that half to the even 2.68.
    QTest::newRow("decimal half held inexactly") << 2.675 << 2.68;
}

void TestSettlement::roundMoney()
{
    QFETCH(double, amount);
    QFETCH(double, rounded);
    QCOMPARE(RoundMoney(amount), rounded);
}

void TestSettlement::paymentsUntilSettled()
{
    MoneyFixture f;
    const int kh = f.customer(u"甲公司"_s, 0);
    // Lines worth 1000 at a header rate of 0, freight 50.
    const int id = f.sale(u"X2024030500001"_s, kh, QDateTime::currentDateTime(), 10, 100, 50);
    TJieSuanF window(f.app);
    window.findChild<QComboBox *>(u"cmbDjlx"_s)->setCurrentText(u"销售订单"_s);
    window.btnSearchClick();
    QCOMPARE(listedNumbers(window), QStringList{u"X2024030500001"_s});
    focusOrder(window, 0);
    QCOMPARE(window.OrderID(), id);

    // 1000 + 50 freight = 1050.00 is offered; paying 600 raises the customer's zhje from 0 to 600
    // and leaves the document unsettled and listed.
    QCOMPARE(payThroughDialog(f, window, u"600"_s, QString()), u"1050.00"_s);
    QCOMPARE(f.number(u"select zhje from KeHuInfo where AutoID = ?"_s, {kh}), 600.0);
    QCOMPARE(f.text(u"select jszt from xsd_m where AutoID = ?"_s, {id}), u"未结算"_s);
    QCOMPARE(listedNumbers(window), QStringList{u"X2024030500001"_s});

    focusOrder(window, 0);
    // 1050 − 600 = 450 is offered; 430 paid plus a 20 discount clears it, but only the 430 reaches
    // the account: 600 + 430 = 1030.
    QCOMPARE(payThroughDialog(f, window, u"430"_s, u"20"_s), u"450.00"_s);
    QCOMPARE(f.number(u"select zhje from KeHuInfo where AutoID = ?"_s, {kh}), 1030.0);
    QCOMPARE(f.text(u"select jszt from xsd_m where AutoID = ?"_s, {id}), u"已结算"_s);
    // The latest jsInfo row for the document has nothing left open.
    QCOMPARE(f.number(u"select wjsje from jsInfo where ddid = ? order by AutoID desc"_s, {id}), 0.0);
    QCOMPARE(f.number(u"select count(*) from jsInfo where ddid = ? and lx = ?"_s, {id, u"销售订单"_s}), 2.0);
    // A settled document leaves the list.
    QVERIFY(listedNumbers(window).isEmpty());
    // Each payment booked is told, once the lists show it.
    QCOMPARE(f.messages.texts(), (QStringList{u"确定要结算该订单?"_s, u"结算成功,未结算金额为[450.00]!"_s,
                                              u"确定要结算该订单?"_s, u"结算成功,此订单已结清!"_s}));
    // The final message is shown as information, not as a warning.
    QCOMPARE(f.messages.entries.last().icon, Messages::Icon::Information);
}

void TestSettlement::eachTypeMovesItsAccount_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("balanceAfter");  // from 1000, paying 100 of a document worth 300
    QTest::newRow("purchase lowers what is owed") << u"采购订单"_s << 900.0;
    QTest::newRow("purchase return raises it") << u"采购退货"_s << 1100.0;
    QTest::newRow("sale raises the customer's balance") << u"销售订单"_s << 1100.0;
    QTest::newRow("sales return lowers it") << u"销售退货"_s << 900.0;
}

void TestSettlement::eachTypeMovesItsAccount()
{
    QFETCH(QString, type);
    QFETCH(double, balanceAfter);
    MoneyFixture f;
    const bool purchase = SettlementType::isPurchase(type);
    const int isReturn = type.endsWith(u"退货"_s) ? 1 : 0;
    const int party = purchase ? f.supplier(u"乙厂"_s, 1000) : f.customer(u"甲公司"_s, 1000);
    // Freight counts for sales only.
    const int id = purchase ? f.purchase(u"R1"_s, party, QDateTime::currentDateTime(), 3, 100, 40, isReturn)
                            : f.sale(u"X1"_s, party, QDateTime::currentDateTime(), 2.6, 100, 40, 0, isReturn);
    Settlement settlement(f.app.db());
    // For a sale, 2.6 × 100 + 40 freight = 300; for a purchase, 3 × 100 = 300, with its 40 freight
    // not counted.
    QCOMPARE(settlement.openAmount(type, id), 300.0);
    // Paying 100 of 300 leaves 200 and moves the party's zhje by 100 from 1000, in the direction
    // the data row gives.
    const SettlementResult result = settlement.confirm(payment(type, id, 300, 100));
    QVERIFY2(result.refusal.isEmpty(), qPrintable(result.refusal));
    QCOMPARE(result.remaining, 200.0);
    const QString balance = purchase ? u"select zhje from gysInfo where AutoID = ?"_s
                                     : u"select zhje from KeHuInfo where AutoID = ?"_s;
    QCOMPARE(f.number(balance, {party}), balanceAfter);
    // The other type of the same table does not list it.
    const QString other = purchase ? (isReturn ? u"采购订单"_s : u"采购退货"_s) : (isReturn ? u"销售订单"_s : u"销售退货"_s);
    const QDate today = QDate::currentDate();
    // findOrders matches the exact type, so a document shows under its own type only, never under
    // the return or plain counterpart.
    QCOMPARE(settlement.findOrders(type, today, today, 0).size(), 1);
    QCOMPARE(settlement.findOrders(other, today, today, 0).size(), 0);
}

void TestSettlement::failedBalanceUpdateWritesNothing()
{
    MoneyFixture f;
    const int kh = f.customer(u"甲公司"_s, 0);
    const int id = f.sale(u"X1"_s, kh, QDateTime::currentDateTime(), 10, 100, 50);
    // With zhje renamed, the balance update inside confirm fails with DbError.
    f.db().exec(u"alter table KeHuInfo rename column zhje to zhje_gone"_s);
    Settlement settlement(f.app.db());
    QVERIFY_THROWS_EXCEPTION(DbError, settlement.confirm(payment(u"销售订单"_s, id, 1050, 1050)));
    // No jsInfo row and an unchanged state show that the payment row and the state change were
    // undone along with the failed update.
    QCOMPARE(f.number(u"select count(*) from jsInfo"_s), 0.0);
    QCOMPARE(f.text(u"select jszt from xsd_m where AutoID = ?"_s, {id}), u"未结算"_s);
}

void TestSettlement::halfCentsStayOffTheAccount_data()
{
    QTest::addColumn<double>("total");        // the document as execution moved the account by it
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("left");
    QTest::addColumn<double>("paid");         // yjsje booked
    QTest::addColumn<double>("balance");      // the customer's, after
    QTest::addColumn<QString>("state");
    // total is what execution booked, and the dialog offers it rounded to cents. When a payment
    // settles the document, the booked yjsje is the payment plus the part that was not offered:
    // 0.125 for 0.12, and 1 + 0.005 = 1.005 when 1 was paid, leaving −0.125 + 1.005 = 0.88. With a
    // discount, 100 + 0.005 = 100.005 is booked and −0.12 stays on the account.
    QTest::newRow("0.125 offered as 0.12, paid") << 0.125 << u"0.12"_s << QString() << u"0.12"_s << u"0.00"_s
                                                 << 0.125 << 0.0 << u"已结算"_s;
    QTest::newRow("0.375 offered as 0.38, paid") << 0.375 << u"0.38"_s << QString() << u"0.38"_s << u"0.00"_s
                                                 << 0.375 << 0.0 << u"已结算"_s;
    QTest::newRow("overpaid") << 0.125 << u"1"_s << QString() << u"0.12"_s << u"-0.88"_s << 1.005 << 0.88
                              << u"已结算"_s;
    // A discount never moves the account: what stays on it is the discount, in cents.
    QTest::newRow("with a discount") << 100.125 << u"100"_s << u"0.12"_s << u"100.12"_s << u"0.00"_s << 100.005
                                     << -0.12 << u"已结算"_s;
    // A part payment is booked as typed: −100.125 + 60 = −40.125 stays on the account, and 40.12
    // is shown open.
    QTest::newRow("paid in part") << 100.125 << u"60"_s << QString() << u"100.12"_s << u"40.12"_s << 60.0
                                  << -40.125 << u"未结算"_s;
}

// Execution moves the account by four decimals while the dialog offers whole cents.
void TestSettlement::halfCentsStayOffTheAccount()
{
    QFETCH(double, total);
    QFETCH(QString, amount);
    QFETCH(QString, discount);
    QFETCH(QString, offered);
    QFETCH(QString, left);
    QFETCH(double, paid);
    QFETCH(double, balance);
    QFETCH(QString, state);
    MoneyFixture f;
    // The customer starts at −total, as if execution had already booked the document.
    const int kh = f.customer(u"甲公司"_s, -total);
    // One line of total × 1, so the document is worth exactly total.
    const int id = f.sale(u"X1"_s, kh, QDateTime::currentDateTime(), total, 1);
    TJieSuanF window(f.app);
    showSales(window);
    focusOrder(window, 0);

    const Typed typed = typeThroughDialog(f, window, amount, discount);
    QCOMPARE(typed.offered, offered);
    QCOMPARE(typed.left, left);
    // The success message depends on whether anything is left open.
    QCOMPARE(f.messages.texts(), (QStringList{u"确定要结算该订单?"_s,
                                              left.toDouble() <= 0 ? u"结算成功,此订单已结清!"_s
                                                                   : u"结算成功,未结算金额为[%1]!"_s.arg(left)}));
    QCOMPARE(f.number(u"select yjsje from jsInfo where ddid = ?"_s, {id}), paid);
    QCOMPARE(QString::number(f.number(u"select wjsje from jsInfo where ddid = ?"_s, {id}), 'f', 2), left);
    QCOMPARE(f.number(u"select zhje from KeHuInfo where AutoID = ?"_s, {kh}), balance);
    QCOMPARE(f.text(u"select jszt from xsd_m where AutoID = ?"_s, {id}), state);
}

void TestSettlement::twoWorkstationsSettleOneDocument()
{
    MoneyFixture f;
    const int kh = f.customer(u"甲公司"_s, 0);
    const int id = f.sale(u"X1"_s, kh, QDateTime::currentDateTime(), 10, 100, 50);
    Db &first = f.app.db();
    SettlementResult second;
    std::atomic<bool> secondDone = false;
    {
        // The first connection's transaction stays open after its 600 payment, so the document is
        // held until the commit below.
        Transaction held(first);
        const SettlementResult firstResult = Settlement(first).confirm(payment(u"销售订单"_s, id, 1050, 600));
        QVERIFY(firstResult.refusal.isEmpty());
        // The other workstation opened its dialog on the same 1050 and pays it all.
        std::thread other([&] {
            // The thread's DbError becomes a refusal, so the main thread can check it after join.
            try {
                std::unique_ptr<Db> db = Db::open(f.t.config());
                second = Settlement(*db).confirm(payment(u"销售订单"_s, id, 1050, 1050));
            } catch (const DbError &e) {
                second.refusal = e.text();
            }
            secondDone = true;
        });
        // After 400 ms the second settlement has to be still blocked; waited records that before
        // the commit releases it.
        QTest::qWait(400);
        const bool waited = !secondDone;
        held.commit();
        other.join();
        QVERIFY2(waited, "the second settlement did not wait for the first");
    }
    // Once released, the second settlement reads the open amount again, now 1050 − 600 = 450, sees
    // that it differs from the 1050 it was shown, and refuses without writing.
    QCOMPARE(second.refusal, u"此订单的未结算金额已变为[450.00],请重新结算!"_s);
    QCOMPARE(f.number(u"select count(*) from jsInfo where ddid = ?"_s, {id}), 1.0);
    QCOMPARE(f.number(u"select zhje from KeHuInfo where AutoID = ?"_s, {kh}), 600.0);
    QCOMPARE(f.text(u"select jszt from xsd_m where AutoID = ?"_s, {id}), u"未结算"_s);
}

// The dialog offered the open amount before another workstation paid part of it; the
// settlement reads the open amount again once it holds the document, refuses, and the
// amount offered next, paid, leaves nothing on the account.
void TestSettlement::aSettledAccountHoldsNothing_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("price");       // of one kilogram, the document's only line
    QTest::addColumn<QList<double>>("payments");
    // Amounts with no exact binary form, whose parts summed in doubles need not come back to the
    // whole.
    QTest::newRow("sale of 356.28 paid 200 + 156.28") << u"销售订单"_s << 356.28 << QList<double>{200, 156.28};
    QTest::newRow("purchase of 0.3 paid 0.1 + 0.2") << u"采购订单"_s << 0.3 << QList<double>{0.1, 0.2};
    QTest::newRow("sale of 0.3 paid 0.1 + 0.2") << u"销售订单"_s << 0.3 << QList<double>{0.1, 0.2};
}

// Executed and then paid off in parts: the account holds exactly 0 on either engine,
// with no binary leftover for a balance test to take for money owed.
void TestSettlement::aSettledAccountHoldsNothing()
{
    QFETCH(QString, type);
    QFETCH(double, price);
    QFETCH(QList<double>, payments);
    MoneyFixture f;
    const bool purchase = SettlementType::isPurchase(type);
    const int party = purchase ? f.supplier(u"乙厂"_s) : f.customer(u"甲公司"_s);
    const int product = f.profile(u"窗框"_s, 1);
    const int warehouse = f.warehouse(u"一号仓"_s);
    const QDateTime now = QDateTime::currentDateTime();
    // The header and its single line are inserted directly and unexecuted, so that
    // DocumentExecution is what books the account.
    const int id = purchase
        ? f.db().insert(u"insert into rkd_m (rkbh, rksj, ckId, gysId, zxzt, jszt, isth) "
                        "values ('R1', ?, ?, ?, '未执行', '未结算', 0)"_s, {now, warehouse, party})
        : f.db().insert(u"insert into xsd_m (xsbh, xsrq, ckId, khId, yf, bzshl, isth, zxzt, jszt) "
                        "values ('X1', ?, ?, ?, 0, 0, 0, '未执行', '未结算')"_s, {now, warehouse, party});
    if (purchase)
        f.db().exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj, sjzl, xccd) values (?, ?, 1, 1, ?, 1, 6000)"_s,
                    {id, product, price});
    else
        f.db().exec(u"insert into xsd_c (xsdId, cpId, lx, xssl, dj, sjzl, xccd, xscd, bzshl) "
                    "values (?, ?, 1, 1, ?, 1, 6000, 6000, 0)"_s, {id, product, price});
    QCOMPARE(DocumentExecution(f.app.db(), 10.0).execute(purchase ? DocumentKind::Purchase : DocumentKind::Sales, id),
             DocumentExecution::Outcome::Executed);
    Settlement settlement(f.app.db());
    for (double paid : payments) {
        // Each payment is made against the open amount read just before it, as the dialog would
        // show it.
        const SettlementResult result = settlement.confirm(payment(type, id, settlement.openAmount(type, id), paid));
        QVERIFY2(result.refusal.isEmpty(), qPrintable(result.refusal));
    }
    // Payments that add up to the value leave the document settled.
    QCOMPARE(f.text(u"select jszt from %1 where AutoID = ?"_s.arg(purchase ? u"rkd_m"_s : u"xsd_m"_s), {id}),
             u"已结算"_s);
    // Compared exactly: QCOMPARE would take 2.8e-14 for 0.
    const double balance =
        f.number(u"select zhje from %1 where AutoID = ?"_s.arg(purchase ? u"gysInfo"_s : u"KeHuInfo"_s), {party});
    QVERIFY2(balance == 0, qPrintable(QString::number(balance, 'g', 17)));
}

void TestSettlement::halfCentsAfterAnotherWorkstationPaid()
{
    MoneyFixture f;
    // 1050.125 is already booked against the customer; 10 × 105.0125 is the same value, offered as
    // 1050.12.
    const int kh = f.customer(u"甲公司"_s, -1050.125);
    const int id = f.sale(u"X1"_s, kh, QDateTime::currentDateTime(), 10, 105.0125);
    TJieSuanF window(f.app);
    showSales(window);
    focusOrder(window, 0);

    std::atomic<bool> paying = false;
    std::atomic<bool> confirming = false;
    std::atomic<bool> committed = false;
    SettlementResult other;
    // Another workstation, on its own connection, pays 600 inside a transaction and keeps it open
    // until the dialog is about to confirm, then 400 ms longer.
    std::thread workstation([&] {
        try {
            std::unique_ptr<Db> db = Db::open(f.t.config());
            Transaction held(*db);
            other = Settlement(*db).confirm(payment(u"销售订单"_s, id, 1050.12, 600));
            paying = true;
            while (!confirming)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            // committed is set just before the commit; the main thread reads it once the dialog's
            // confirm has returned.
            committed = true;
            held.commit();
        } catch (const DbError &e) {
            other.refusal = e.text();
            paying = true;
        }
    });
    // The dialog opens only after the other payment holds the document.
    QTRY_VERIFY(paying);
    bool waited = false;
    // The dialog was shown the stale 1050.12; the callback sets confirming, and the confirm then
    // waits on the held document.
    const Typed first = typeThroughDialog(f, window, u"1050.12"_s, QString(), [&] { confirming = true; });
    waited = committed;
    workstation.join();
    QVERIFY2(other.refusal.isEmpty(), qPrintable(other.refusal));
    QCOMPARE(first.offered, u"1050.12"_s);
    QVERIFY2(waited, "the settlement did not wait for the other workstation");
    // After the wait the open amount is read again: 1050.125 − 600 = 450.125, shown as 450.12, so
    // the payment is refused.
    QCOMPARE(f.messages.texts().last(), u"此订单的未结算金额已变为[450.12],请重新结算!"_s);

    focusOrder(window, 0);
    // Paying the 450.12 now offered settles the document, and the half cent booked with it leaves
    // zhje exactly 0.
    const Typed second = typeThroughDialog(f, window, u"450.12"_s, QString());
    QCOMPARE(second.offered, u"450.12"_s);
    QCOMPARE(f.number(u"select count(*) from jsInfo where ddid = ?"_s, {id}), 2.0);
    QCOMPARE(f.text(u"select jszt from xsd_m where AutoID = ?"_s, {id}), u"已结算"_s);
    QCOMPARE(f.number(u"select zhje from KeHuInfo where AutoID = ?"_s, {kh}), 0.0);
}

void TestSettlement::badAmountsAreRefused_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("open");    // 未结算金额 as shown: what is no number counts nothing
    QTest::addColumn<QString>("message");
    // Each row types into the dialog, presses Return to update the open amount and then confirms;
    // every row has to be refused before anything is written.
    QTest::newRow("blank amount") << QString() << QString() << u"1050.00"_s << u"请填写结算金额!"_s;
    QTest::newRow("amount not a number") << u"六百"_s << QString() << u"1050.00"_s << u"结算金额[六百]不是有效的数字!"_s;
    QTest::newRow("amount nan") << u"nan"_s << QString() << u"1050.00"_s << u"结算金额[nan]不是有效的数字!"_s;
    // Would settle the document and leave an infinite balance.
    QTest::newRow("amount inf") << u"inf"_s << QString() << u"1050.00"_s << u"结算金额[inf]不是有效的数字!"_s;
    QTest::newRow("amount beyond a money column") << u"1e15"_s << QString() << u"1050.00"_s
                                                  << u"结算金额[1e15]超出允许的范围!"_s;
    QTest::newRow("discount not a number") << u"600"_s << u"1O"_s << u"450.00"_s << u"优惠金额[1O]不是有效的数字!"_s;
    QTest::newRow("discount nan") << u"600"_s << u"nan"_s << u"450.00"_s << u"优惠金额[nan]不是有效的数字!"_s;
    // Returns have types of their own; a negative payment would move the balance the wrong way.
    QTest::newRow("negative amount") << u"-100"_s << QString() << u"1150.00"_s << u"结算金额不能为负数!"_s;
    // Negative values push the open amount up: 1050 − (−100) = 1150 and 1050 − 600 − (−50) = 500.
    QTest::newRow("negative discount") << u"600"_s << u"-50"_s << u"500.00"_s << u"优惠金额不能为负数!"_s;
}

void TestSettlement::badAmountsAreRefused()
{
    QFETCH(QString, amount);
    QFETCH(QString, discount);
    QFETCH(QString, open);
    QFETCH(QString, message);
    MoneyFixture f;
    const int kh = f.customer(u"甲公司"_s, 0);
    const int id = f.sale(u"X1"_s, kh, QDateTime::currentDateTime(), 10, 100, 50);
    // The dialog is built directly for X1 with 1050 open, without the window.
    TJsEditF dialog(f.app, u"销售订单"_s, id, u"X1"_s, 1050);
    dialog.show();
    auto *amountBox = dialog.findChild<QLineEdit *>(u"EditJsje"_s);
    amountBox->clear();
    typeText(amountBox, amount);
    typeText(dialog.findChild<QLineEdit *>(u"EditYhje"_s), discount);
    // Return makes the dialog update EditWjsje from the typed text, counting anything that is not
    // a number as 0: 1050 − 600 = 450 in the discount rows.
    QTest::keyClick(amountBox, Qt::Key_Return);
    QCOMPARE(dialog.findChild<QLineEdit *>(u"EditWjsje"_s)->text(), open);
    dialog.findChild<QPushButton *>(u"RzBitBtn1"_s)->click();
    // Only the refusal is shown; no confirmation question comes before it.
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.entries.value(0).icon, Messages::Icon::Warning);
    // A refused dialog stays open for correction.
    QVERIFY(dialog.isVisible());
    QCOMPARE(f.number(u"select count(*) from jsInfo"_s), 0.0);
    QCOMPARE(f.number(u"select zhje from KeHuInfo where AutoID = ?"_s, {kh}), 0.0);
    QCOMPARE(f.text(u"select jszt from xsd_m where AutoID = ?"_s, {id}), u"未结算"_s);
    // For the negative rows, Settlement itself is checked to give the same refusal without the
    // dialog.
    if (message.endsWith(u"不能为负数!"_s)) {
        // The rule refuses it too, whoever calls it.
        SettlementPayment payment;
        payment.type = u"销售订单"_s;
        payment.orderId = id;
        payment.shownOpen = 1050;
        payment.amount = amount.toDouble();
        payment.discount = discount.toDouble();
        payment.date = QDateTime::currentDateTime();
        QCOMPARE(Settlement(f.app.db()).confirm(payment).refusal, message);
        QCOMPARE(f.number(u"select count(*) from jsInfo"_s), 0.0);
        QCOMPARE(f.number(u"select zhje from KeHuInfo where AutoID = ?"_s, {kh}), 0.0);
    }
}

void TestSettlement::reminderOpensTheDueCustomersOrders()
{
    MoneyFixture f;
    const int a = f.customer(u"甲公司"_s);
    const int b = f.customer(u"乙公司"_s);
    const int c = f.customer(u"丙公司"_s);
    const QDateTime longAgo(QDate(2020, 1, 2), QTime(9, 0));
    f.sale(u"X-B1"_s, b, longAgo, 1, 1);
    f.sale(u"X-A1"_s, a, longAgo, 1, 1);
    f.sale(u"X-C1"_s, c, longAgo, 1, 1);
    const int settled = f.sale(u"X-A2"_s, a, longAgo, 1, 1);
    // X-A2 is settled and must not be listed.
    f.db().exec(u"update xsd_m set jszt = ? where AutoID = ?"_s, {u"已结算"_s, settled});
    // Only customers a and b get an AccountDate of now; c is left out although its document is
    // unsettled.
    f.db().exec(u"update KeHuInfo set AccountDate = ? where AutoID in (?, ?)"_s, {QDateTime::currentDateTime(), a, b});

    QMainWindow mainWindow;
    auto *area = new QMdiArea(&mainWindow);
    mainWindow.setCentralWidget(area);
    // Windows open inside this MDI area, so the settlement window can be found among its
    // subwindows.
    f.app.windows().setHost(&mainWindow, area);
    registerDocumentWindows(f.app);
    const ReminderCounts counts = Reminders::compute(f.app.db(), QDateTime::currentDateTime());
    showReminderPopup(f.app, &mainWindow, counts);
    auto *popup = mainWindow.findChild<TShowMessageFrm *>();
    QVERIFY(popup);
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    auto *line = popup->findChild<QLabel *>(u"lblJS"_s);
    // Clicking the popup's lblJS line opens the settlement window and hides the popup.
    QTest::mouseClick(line, Qt::LeftButton, {}, line->rect().center());

    QCOMPARE(area->subWindowList().size(), 1);
    auto *window = qobject_cast<TJieSuanF *>(area->subWindowList().first()->widget());
    QVERIFY(window);
    QVERIFY(!popup->isVisible());
    QCOMPARE(window->findChild<QComboBox *>(u"cmbDjlx"_s)->currentText(), u"销售订单"_s);
    QCOMPARE(window->DocType(), u"销售订单"_s);
    // By customer id, whatever their dates; settled ones and other customers' are left out.
    QCOMPARE(listedNumbers(*window), (QStringList{u"X-A1"_s, u"X-B1"_s}));
}

void TestSettlement::freightOnlyDocumentIsWorthTheSameEverywhere_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("shown");      // the editor's total
    QTest::addColumn<double>("booked");      // what execution moved the party's account by
    QTest::addColumn<QString>("offered");    // what the settlement offers as open
    // The supplier is owed the goods only; the freight is the shop's own cost.
    QTest::newRow("purchase") << u"采购订单"_s << u"总金额:20.00"_s << 0.0 << u"0.00"_s;
    // For a sale the freight is the whole value: the account falls by 20 and 20.00 is offered.
    QTest::newRow("sale") << u"销售订单"_s << u"总金额:20.00"_s << -20.0 << u"20.00"_s;
}

// A document with freight and no lines, entered, executed and settled.
void TestSettlement::freightOnlyDocumentIsWorthTheSameEverywhere()
{
    QFETCH(QString, type);
    QFETCH(QString, shown);
    QFETCH(double, booked);
    QFETCH(QString, offered);
    MoneyFixture f;
    const bool purchase = SettlementType::isPurchase(type);
    const int warehouse = f.warehouse(u"一号仓"_s);
    const int party = purchase ? f.supplier(u"乙厂"_s) : f.customer(u"甲公司"_s);
    const QDate today = QDate::currentDate();
    // Both editor types share the DocumentEditor base, so one pointer owns whichever was made.
    std::unique_ptr<DocumentEditor> editor;
    if (purchase) {
        auto *rkd = new TRkdEditF(f.app, WindowRequest::add({{u"rkbh"_s, u"R1"_s}, {u"zxzt"_s, u"未执行"_s},
                                                             {u"jszt"_s, u"未结算"_s}, {u"rksj"_s, today},
                                                             {u"czr"_s, u"经理"_s}}));
        rkd->SetWarehouse(warehouse);
        rkd->SetSupplier(party);
        editor.reset(rkd);
    } else {
        auto *xsd = new TXsdEditF(f.app, WindowRequest::add({{u"xsbh"_s, u"X1"_s}, {u"zxzt"_s, u"未执行"_s},
                                                             {u"jszt"_s, u"未结算"_s}, {u"xsrq"_s, today},
                                                             {u"bzshl"_s, 0}, {u"zzl"_s, 0}, {u"fhr"_s, u"经理"_s}}));
        xsd->SetWarehouse(warehouse);
        xsd->SetCustomer(party);
        editor.reset(xsd);
    }
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    // The freight box has a different name in each editor.
    auto *freight = editor->findChild<QLineEdit *>(purchase ? u"edtEditYf"_s : u"EditYf"_s);
    // Typed with a click, select-all and Tab as a person would, so whatever the editor does on
    // leaving the box has run before the label is read.
    QTest::mouseClick(freight, Qt::LeftButton);
    freight->selectAll();
    typeText(freight, u"20"_s);
    QTest::keyClick(freight, Qt::Key_Tab);
    QCOMPARE(editor->findChild<QLabel *>(u"labZJE"_s)->text(), shown);
    QTest::mouseClick(editor->findChild<QPushButton *>(u"btnSave"_s), Qt::LeftButton);
    QCOMPARE(f.messages.texts().value(0), purchase ? u"入库单保存成功!"_s : u"销售单保存成功!"_s);

    f.messages.answers = {true};
    // Execution takes the saved document's id and uses the one yes answer queued above.
    QVERIFY(ExecuteDocument(f.app).execute(purchase ? DocumentKind::Purchase : DocumentKind::Sales, editor->DocID()));
    const QString balance = purchase ? u"select zhje from gysInfo where AutoID = ?"_s
                                     : u"select zhje from KeHuInfo where AutoID = ?"_s;
    QCOMPARE(f.number(balance, {party}), booked);

    TJieSuanF window(f.app);
    window.show();
    window.findChild<QComboBox *>(u"cmbDjlx"_s)->setCurrentText(type);
    QTest::mouseClick(window.findChild<QPushButton *>(u"btnSearch"_s), Qt::LeftButton);
    QCOMPARE(listedNumbers(window), QStringList{purchase ? u"R1"_s : u"X1"_s});
    focusOrder(window, 0);
    // Paying exactly what is offered, 0.00 for the purchase, is accepted and settles the document.
    QCOMPARE(payThroughDialog(f, window, offered, QString()), offered);
    // Paid what was offered, the account is where it started and the document settled.
    QCOMPARE(f.number(balance, {party}), 0.0);
    QVERIFY(listedNumbers(window).isEmpty());
}

// A sales list left open while its document is settled elsewhere shows the new state
// without a new search, and stays at the document.
void TestSettlement::openListShowsTheSettlement()
{
    MoneyFixture f;
    const int kh = f.customer(u"甲公司"_s);
    f.sale(u"X-other"_s, kh, QDateTime::currentDateTime(), 1, 1);
    f.sale(u"X-paid"_s, kh, QDateTime::currentDateTime(), 10, 100);
    registerDocumentWindows(f.app);
    TXsdF list(f.app);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The executed documents, as the person asked for them.
    QTest::mouseClick(list.findChild<QToolButton *>(u"btnSearch"_s), Qt::LeftButton);
    // After btnSearch, the execution-state filter is ticked and set, and RzBitBtn1 runs the query.
    QTest::mouseClick(list.findChild<QCheckBox *>(u"ck_zxzt"_s), Qt::LeftButton);
    list.findChild<QComboBox *>(u"cmbZxzt"_s)->setCurrentText(u"已执行"_s);
    QTest::mouseClick(list.findChild<QPushButton *>(u"RzBitBtn1"_s), Qt::LeftButton);
    DataGrid *grid = list.grid();
    // Finds a number in column 1 and returns column 6, the settlement state, or an empty string
    // when the number is not listed.
    const auto stateOf = [&](const QString &number) {
        const QAbstractItemModel *model = grid->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 1).data().toString() == number)
                return model->index(r, 6).data().toString();
        }
        return QString();
    };
    QCOMPARE(stateOf(u"X-paid"_s), u"未结算"_s);
    const auto rowOf = [&](const QString &number) {
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            if (grid->model()->index(r, 1).data().toString() == number)
                return r;
        }
        return -1;
    };
    // Column 3 of X-paid is made current so the test can check that the selection survives the
    // refresh.
    grid->setCurrentIndex(grid->model()->index(rowOf(u"X-paid"_s), 3));

    TJieSuanF window(f.app);
    showSales(window);
    focusOrder(window, int(listedNumbers(window).indexOf(u"X-paid"_s)));
    // 10 × 100 = 1000 is offered and paid in full.
    QCOMPARE(payThroughDialog(f, window, u"1000"_s, QString()), u"1000.00"_s);
    // The open list shows the new state without a search, and only the paid document changed.
    QCOMPARE(stateOf(u"X-paid"_s), u"已结算"_s);
    QCOMPARE(stateOf(u"X-other"_s), u"未结算"_s);
    QCOMPARE(grid->currentIndex().row(), rowOf(u"X-paid"_s));
    QCOMPARE(grid->currentIndex().column(), 3);
    // Rendering the list after the refresh must succeed.
    QVERIFY(!list.grab().isNull());
}

void TestSettlement::search_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QDate>("from");  // invalid: the box emptied
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("message");
    const QDate first(2024, 5, 1);
    const QDate last(2024, 5, 10);
    // X-A at 00:00 on the first day and X-B at 23:59:59 on the last are both inside the range;
    // X-late, at midnight after the last day, is not.
    QTest::newRow("both days whole") << u"销售订单"_s << first << last << QString() << QString()
                                     << QStringList{u"X-A"_s, u"X-B"_s} << QString();
    QTest::newRow("customer by name") << u"销售订单"_s << first << last << u"乙公司"_s << QString()
                                      << QStringList{u"X-B"_s} << QString();
    // With a code given, the name is ignored, so 甲 finds X-A even though 乙公司 is typed.
    QTest::newRow("the code wins over the name") << u"销售订单"_s << first << last << u"乙公司"_s << u"甲"_s
                                                 << QStringList{u"X-A"_s} << QString();
    QTest::newRow("a code of nobody") << u"销售订单"_s << first << last << QString() << u"无"_s << QStringList{}
                                      << QString();
    // X-T is a return and appears only under the return type.
    QTest::newRow("returns apart") << u"销售退货"_s << first << last << QString() << QString()
                                   << QStringList{u"X-T"_s} << QString();
    QTest::newRow("supplier by name") << u"采购订单"_s << first << last << u"乙厂"_s << QString()
                                      << QStringList{u"R-1"_s} << QString();
    // An invalid from date sets the box to its minimum date, which the window treats as no date
    // given.
    QTest::newRow("no date") << u"销售订单"_s << QDate() << last << QString() << QString() << QStringList{}
                             << u"请输入日期查询条件!"_s;
    QTest::newRow("no type") << QString() << first << last << QString() << QString() << QStringList{}
                             << u"请选择单据类型!"_s;
}

void TestSettlement::search()
{
    QFETCH(QString, type);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QStringList, listed);
    QFETCH(QString, message);
    // Built on the first row only and reused; searching writes nothing, so every row searches the
    // same five documents.
    if (!m_searched) {
        m_searched = std::make_unique<MoneyFixture>();
        MoneyFixture &f = *m_searched;
        const int a = f.customer(u"甲公司"_s);
        const int b = f.customer(u"乙公司"_s);
        f.sale(u"X-A"_s, a, QDateTime(QDate(2024, 5, 1), QTime(0, 0)), 1, 1);
        f.sale(u"X-B"_s, b, QDateTime(QDate(2024, 5, 10), QTime(23, 59, 59)), 1, 1);
        f.sale(u"X-late"_s, a, QDateTime(QDate(2024, 5, 11), QTime(0, 0)), 1, 1);
        f.sale(u"X-T"_s, a, QDateTime(QDate(2024, 5, 2), QTime(9, 0)), 1, 1, 0, 0, 1);
        f.purchase(u"R-1"_s, f.supplier(u"乙厂"_s), QDateTime(QDate(2024, 5, 3), QTime(9, 0)), 1, 1);
    }
    MoneyFixture &f = *m_searched;
    // Messages are cleared for each row, since the fixture outlives the rows.
    f.messages.clear();
    TJieSuanF window(f.app);
    window.findChild<QComboBox *>(u"cmbDjlx"_s)->setCurrentText(type);
    auto *fromBox = window.findChild<QDateEdit *>(u"EditRq1"_s);
    fromBox->setDate(from.isValid() ? from : fromBox->minimumDate());
    window.findChild<QDateEdit *>(u"EditRq2"_s)->setDate(to);
    window.findChild<QComboBox *>(u"cbbKH"_s)->setEditText(name);
    window.findChild<QLineEdit *>(u"edtZJM"_s)->setText(code);
    window.findChild<QPushButton *>(u"btnSearch"_s)->click();
    QCOMPARE(listedNumbers(window), listed);
    QCOMPARE(f.messages.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
}

QTEST_MAIN(TestSettlement)
#include "dbt_settlement.moc"
