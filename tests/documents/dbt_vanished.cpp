/*
 * Checks that windows showing rows another workstation has since deleted refuse to act on them.
 * The windows covered are the document lists and editors for three document kinds, the cost window
 * and editor, the points-exchange dialog and the settlement window. Each test builds its rows
 * through MoneyFixture, opens the window, deletes rows with plain SQL and clicks a button by
 * object name. It then compares the recorded message texts and icon, the table counts and the
 * grid's rows. Work inside a modal editor happens in a whenModal callback while the click that
 * opened the editor is still blocked, and a callback that leaves the editor open rejects it so
 * that click returns.
 */
#include "DataGrid.h"
#include "DocumentListFrm.h"
#include "DocumentWindows.h"
#include "JfdhFrm.h"
#include "JieSuanFrm.h"
#include "JsEditFrm.h"
#include "ModalDriver.h"
#include "MoneyFixture.h"
#include "OtherMoneyFrm.h"
#include "Typing.h"
#include "CostEditFrm.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The document type a test row runs against; tablesOf and addDocument map it to its tables and
// rows.
enum class Kind { Purchase, Sales, Transfer };

// The header table, the line table and the noun that replaces %1 in the expected messages for one
// Kind.
struct KindTables
{
    QString header;
    QString lines;
    QString noun;
};

KindTables tablesOf(Kind kind)
{
    // Transfer breaks out to the final return, which also catches any value outside the three
    // named cases.
    switch (kind) {
    case Kind::Purchase:
        return {u"rkd_m"_s, u"rkd_c"_s, u"入库单"_s};
    case Kind::Sales:
        return {u"xsd_m"_s, u"xsd_c"_s, u"销售单"_s};
    case Kind::Transfer:
        break;
    }
    return {u"dbd_m"_s, u"dbd_c"_s, u"调拨单"_s};
}

// An unexecuted document "D1" of today with one hardware line, complete enough to save.
int addDocument(MoneyFixture &f, Kind kind)
{
    // The warehouse and product come first because the header names the warehouse and the line
    // names the product. Each line is lx 2 with quantity 1, at price 5 for purchase and sales.
    const int ck = f.warehouse(u"一号仓"_s);
    const int product = f.db().insert(u"insert into cpInfo (xcdm, pm, gg, dw, xl) values ('H1', '拉手', '大', '个', 2)"_s);
    const QDateTime now = QDateTime::currentDateTime();
    // Stays 0 only when kind matches no case.
    int id = 0;
    switch (kind) {
    case Kind::Purchase:
        id = f.db().insert(u"insert into rkd_m (rkbh, rksj, ckId, gysId, czr, zxzt, jszt, isth, yf, zzl) "
                           "values ('D1', ?, ?, ?, '经理', '未执行', '未结算', 0, 0, 0)"_s,
                           {now, ck, f.supplier(u"供应商甲"_s)});
        f.db().exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj) values (?, ?, 2, 1, 5)"_s, {id, product});
        break;
    case Kind::Sales:
        id = f.db().insert(u"insert into xsd_m (xsbh, xsrq, ckId, khId, fhr, yf, bzshl, isth, zxzt, jszt, zzl) "
                           "values ('D1', ?, ?, ?, '经理', 0, 0, 0, '未执行', '未结算', 0)"_s,
                           {now, ck, f.customer(u"客户甲"_s)});
        f.db().exec(u"insert into xsd_c (xsdId, cpId, lx, xssl, dj) values (?, ?, 2, 1, 5)"_s, {id, product});
        break;
    case Kind::Transfer:
        // A transfer needs a second warehouse as its target, so one is inserted beside the first;
        // its line carries no price.
        id = f.db().insert(u"insert into dbd_m (dbdh, dbrq, dcckId, drckId, dbr, zxzt) "
                           "values ('D1', ?, ?, ?, '经理', '未执行')"_s,
                           {now, ck, f.warehouse(u"二号仓"_s)});
        f.db().exec(u"insert into dbd_c (dbdId, cpId, lx, sl) values (?, ?, 2, 1)"_s, {id, product});
        break;
    }
    return id;
}

std::unique_ptr<DocumentListFrm> openList(MoneyFixture &f, Kind kind)
{
    registerDocumentWindows(f.app);
    std::unique_ptr<DocumentListFrm> list;
    switch (kind) {
    case Kind::Purchase:
        list = std::make_unique<TRkdF>(f.app);
        break;
    case Kind::Sales:
        list = std::make_unique<TXsdF>(f.app);
        break;
    case Kind::Transfer:
        list = std::make_unique<TDbdF>(f.app);
        break;
    }
    list->show();
    DataGrid *grid = list->grid();
    // Selects column 1 of row 0 so the list's buttons act on D1. With an empty grid this index is
    // invalid, so listCommandOnADeletedDocument checks that the row is there.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    return list;
}

// Finds a button among the window's descendants by object name and clicks it; a missing button
// fails with its name as the message.
void click(QWidget *window, const QString &button)
{
    QAbstractButton *found = window->findChild<QAbstractButton *>(button);
    QVERIFY2(found, qPrintable(button));
    found->click();
}

// Closes any dialog that opens, and remembers that one did.
struct DialogWatch
{
    bool opened = false;
    // Armed as soon as the watch is constructed: from then on any QDialog going modal is marked
    // and rejected at once, so a command that opens an editor does not leave the test waiting in
    // its exec.
    QTimer *timer = whenModal<QDialog>([this](QDialog *dialog) {
        opened = true;
        dialog->done(QDialog::Rejected);
    });
    // The timer is deleted only when no dialog was caught, so an unused watch cannot act on a
    // dialog of a later test.
    ~DialogWatch()
    {
        if (!opened)
            delete timer;
    }
};

} // namespace

// Lets QTest::addColumn<Kind> and QFETCH carry the enum through the data table.
Q_DECLARE_METATYPE(Kind)

// Rows another workstation deleted while this one showed them: the document lists and
// editors, the costs, points and settlement say so and write nothing.
class TestVanished : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init before each test function, once per data row.
    void init() { PLDR_REQUIRE_ENGINE(); }
    void listCommandOnADeletedDocument_data();
    void listCommandOnADeletedDocument();
    void editorSaveAfterDeletion_data();
    void editorSaveAfterDeletion();
    void costDeletedMeanwhile_data();
    void costDeletedMeanwhile();
    void pointsOfADeletedCustomer_data();
    void pointsOfADeletedCustomer();
    void settlementOfADeletedDocument_data();
    void settlementOfADeletedDocument();
};

void TestVanished::listCommandOnADeletedDocument_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("messages");
    // A single warning naming the kind; for Purchase it becomes 入库单已被其他工作站删除!. The 删除 rows expect
    // the confirmation first and then the warning that carries the number.
    const QStringList openNothing{u"%1已被其他工作站删除!"_s};
    QTest::newRow("purchase 修改") << Kind::Purchase << u"btnEdit"_s << openNothing;
    QTest::newRow("sales 修改") << Kind::Sales << u"btnEdit"_s << openNothing;
    QTest::newRow("transfer 修改") << Kind::Transfer << u"btnEdit"_s << openNothing;
    QTest::newRow("purchase 删除") << Kind::Purchase << u"btnDel"_s
                                   << QStringList{u"您确定要删除入库编号[D1]这条记录?"_s, u"%1[D1]已被其他工作站删除!"_s};
    QTest::newRow("transfer 删除") << Kind::Transfer << u"btnDel"_s
                                   << QStringList{u"您确定要删除调拨单号[D1]这条记录?"_s, u"%1[D1]已被其他工作站删除!"_s};
    QTest::newRow("sales 执行") << Kind::Sales << u"btnExec"_s << openNothing;
    QTest::newRow("transfer 执行") << Kind::Transfer << u"btnExec"_s << openNothing;
}

void TestVanished::listCommandOnADeletedDocument()
{
    QFETCH(Kind, kind);
    QFETCH(QString, button);
    QFETCH(QStringList, messages);
    MoneyFixture f;
    const KindTables t = tablesOf(kind);
    const int id = addDocument(f, kind);
    const std::unique_ptr<DocumentListFrm> list = openList(f, kind);
    QCOMPARE(list->grid()->model()->rowCount(), 1);
    // The header goes by its id and the line table is emptied, while the list still shows D1 from
    // its last load.
    f.db().exec(u"delete from %1 where AutoID = ?"_s.arg(t.header), {id});
    f.db().exec(u"delete from %1"_s.arg(t.lines));

    // The one prepared answer confirms the question asked in the 删除 rows.
    f.messages.answers = {true};
    // Any editor that a command opens is caught and rejected; the check below requires that none
    // opened.
    DialogWatch watch;
    click(list.get(), button);
    QVERIFY(!watch.opened);
    // Fills %1 with the kind's noun. For example, the second transfer 删除 text becomes
    // 调拨单[D1]已被其他工作站删除!.
    for (QString &text : messages)
        text = text.arg(t.noun);
    QCOMPARE(f.messages.texts(), messages);
    QCOMPARE(f.messages.entries.last().icon, Messages::Icon::Warning);
    // Nothing was written back: the header and line tables both stay empty.
    QCOMPARE(f.number(u"select count(*) from %1"_s.arg(t.header)), 0.0);
    QCOMPARE(f.number(u"select count(*) from %1"_s.arg(t.lines)), 0.0);
    // Execution refused leaves the list as it was; the other commands reload it.
    QCOMPARE(list->grid()->model()->rowCount(), button == u"btnExec"_s ? 1 : 0);
}

// lineOnly deletes just the lines and keeps the header; lineTyped first types a new quantity into
// the loaded line.
void TestVanished::editorSaveAfterDeletion_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("lineOnly");
    QTest::addColumn<bool>("lineTyped");   // its quantity typed anew in the editor
    QTest::addColumn<QString>("message");
    QTest::newRow("purchase") << Kind::Purchase << false << false << u"入库单[D1]已被其他工作站删除!"_s;
    QTest::newRow("sales") << Kind::Sales << false << false << u"销售单[D1]已被其他工作站删除!"_s;
    QTest::newRow("transfer") << Kind::Transfer << false << false << u"调拨单[D1]已被其他工作站删除!"_s;
    QTest::newRow("purchase line") << Kind::Purchase << true << true << u"入库单[D1]的一行明细已被其他工作站删除!"_s;
    QTest::newRow("sales line") << Kind::Sales << true << true << u"销售单[D1]的一行明细已被其他工作站删除!"_s;
    QTest::newRow("transfer line") << Kind::Transfer << true << true << u"调拨单[D1]的一行明细已被其他工作站删除!"_s;
    // A line left as it was loaded stays deleted: the other workstation's deletion stands.
    QTest::newRow("purchase line left alone") << Kind::Purchase << true << false << u"入库单保存成功!"_s;
    QTest::newRow("transfer line left alone") << Kind::Transfer << true << false << u"调拨单保存成功!"_s;
}

void TestVanished::editorSaveAfterDeletion()
{
    QFETCH(Kind, kind);
    QFETCH(bool, lineOnly);
    QFETCH(bool, lineTyped);
    QFETCH(QString, message);
    MoneyFixture f;
    const KindTables t = tablesOf(kind);
    const int id = addDocument(f, kind);
    const std::unique_ptr<DocumentListFrm> list = openList(f, kind);
    bool opened = false;
    // Runs once the editor opened by btnEdit is modal, so the deletions happen after it has loaded
    // D1 and its lines, and the editor then saves stale data.
    whenModal<QDialog>([&](QDialog *editor) {
        opened = true;
        if (lineTyped) {
            // The lines are on tab 1. The quantity column is found by its header 数量 rather than by
            // position, and it stays -1, an invalid index, if no header matches.
            editor->findChild<QTabWidget *>(u"RzPageControl1"_s)->setCurrentIndex(1);
            auto *grid = editor->findChild<DataGrid *>(u"cxTreeList2"_s);
            const QAbstractItemModel *model = grid->model();
            int quantity = -1;
            for (int c = 0; c < model->columnCount(); ++c) {
                if (model->headerData(c, Qt::Horizontal).toString() == u"数量"_s)
                    quantity = c;
            }
            typeIntoCell(grid, model->index(0, quantity), u"3"_s);
        }
        // The header is deleted only in whole-document rows; the lines are deleted in every row.
        if (!lineOnly)
            f.db().exec(u"delete from %1 where AutoID = ?"_s.arg(t.header), {id});
        f.db().exec(u"delete from %1"_s.arg(t.lines));
        click(editor, u"btnSave"_s);
        // A refused save leaves the editor open; rejecting it ends its exec so the click on
        // btnEdit returns.
        if (editor->isVisible())
            editor->done(QDialog::Rejected);
    });
    click(list.get(), u"btnEdit"_s);
    QVERIFY(opened);
    QCOMPARE(f.messages.texts(), QStringList{message});
    // Warning when the save is refused, Information for the success message of the two left-alone
    // rows.
    QCOMPARE(f.messages.entries.last().icon, lineTyped || !lineOnly ? Messages::Icon::Warning : Messages::Icon::Information);
    // The header survives only in lineOnly rows, and no row puts the deleted line back, not even a
    // successful save.
    QCOMPARE(f.number(u"select count(*) from %1"_s.arg(t.header)), lineOnly ? 1.0 : 0.0);
    QCOMPARE(f.number(u"select count(*) from %1"_s.arg(t.lines)), 0.0);
}

// beforeOpening deletes the cost before the button is clicked; otherwise the editor's callback
// deletes it and then saves.
void TestVanished::costDeletedMeanwhile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("beforeOpening");
    QTest::addColumn<QStringList>("messages");
    const QString gone = u"费用[房租]已被其他工作站删除!"_s;
    QTest::newRow("修改") << u"btnEdit"_s << true << QStringList{gone};
    QTest::newRow("保存") << u"btnEdit"_s << false << QStringList{gone};
    QTest::newRow("删除") << u"btnDel"_s << true << QStringList{u"确定要删除吗?"_s, gone};
}

void TestVanished::costDeletedMeanwhile()
{
    QFETCH(QString, button);
    QFETCH(bool, beforeOpening);
    QFETCH(QStringList, messages);
    MoneyFixture f;
    // One cost row of type 房租 for 10, dated now.
    const int id = f.db().insert(u"insert into Cost (CostType, CostDate, Amount, UserName) values ('房租', ?, 10, '经理')"_s,
                                 {QDateTime::currentDateTime()});
    TOtherMoneyF window(f.app);
    // Loads the list and selects its row 0, which the buttons act on.
    window.LoadCosts({});
    auto *grid = window.findChild<QAbstractItemView *>(u"grd1"_s);
    grid->setCurrentIndex(grid->model()->index(0, 1));
    if (beforeOpening)
        f.db().exec(u"delete from Cost where AutoID = ?"_s, {id});
    bool opened = false;
    // Runs only if an editor opens. It deletes the cost under the editor, changes RzDBEdit2 to 12
    // and confirms with btnOk, then rejects the editor if it is still showing.
    QTimer *driver = whenModal<TCostEditF>([&](TCostEditF *edit) {
        opened = true;
        f.db().exec(u"delete from Cost where AutoID = ?"_s, {id});
        edit->findChild<QLineEdit *>(u"RzDBEdit2"_s)->setText(u"12"_s);
        click(edit, u"btnOk"_s);
        if (edit->isVisible())
            edit->done(QDialog::Rejected);
    });
    // Confirms the 删除 row's question 确定要删除吗?.
    f.messages.answers = {true};
    click(&window, button);
    // If no editor opened, the driver is still waiting; deleting it keeps it from catching a later
    // dialog.
    if (!opened)
        delete driver;
    // The editor opens only when the cost still existed at the time of the click.
    QCOMPARE(opened, !beforeOpening);
    QCOMPARE(f.messages.texts(), messages);
    QCOMPARE(f.messages.entries.last().icon, Messages::Icon::Warning);
    QCOMPARE(f.number(u"select count(*) from Cost"_s), 0.0);
    // In every row the window reloads its list, which is now empty.
    QCOMPARE(window.costs().rowCount(), 0);
}

void TestVanished::pointsOfADeletedCustomer_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("message");
    // open deletes the customer before the dialog is built. RzBitBtn1 deletes the customer after
    // the dialog has loaded. RzBitBtn2 deletes the existing exchange record instead.
    QTest::newRow("opening") << u"open"_s << u"客户已被其他工作站删除!"_s;
    QTest::newRow("兑换") << u"RzBitBtn1"_s << u"客户[甲公司]已被其他工作站删除!"_s;
    QTest::newRow("删除 an exchange deleted meanwhile") << u"RzBitBtn2"_s << u"积分兑换记录已被其他工作站删除!"_s;
}

void TestVanished::pointsOfADeletedCustomer()
{
    QFETCH(QString, step);
    QFETCH(QString, message);
    MoneyFixture f;
    // Replaces any points rule with a single row and has the app load it before the dialog reads
    // it.
    f.db().exec(u"delete from JfSetInfo"_s);
    f.db().exec(u"insert into JfSetInfo (Heavy, fentormb) values (100, 0.5)"_s);
    f.app.loadPointsRule();
    // The final check expects a jf sum of 100 while the customer exists, so this customer starts
    // with 100 points.
    const int kh = f.customer(u"甲公司"_s, 0, 100);
    // An existing exchange of 10 points; it is the only jfdh row the checks allow to remain.
    const int exchange = f.db().insert(
        u"insert into jfdh (khid, khmc, dhrq, dhjf, dqdhje) values (?, '甲公司', ?, 10, 5)"_s, {kh, QDateTime::currentDateTime()});
    if (step == u"open"_s) {
        f.db().exec(u"delete from KeHuInfo where AutoID = ?"_s, {kh});
        DialogWatch watch;
        TJfdhF dialog(f.app, kh);
        // exec must return without the dialog ever going modal, which the watch would have caught.
        dialog.exec();
        QVERIFY(!watch.opened);
    } else {
        TJfdhF dialog(f.app, kh);
        dialog.show();
        // Types 10 as the points to exchange.
        dialog.findChild<QLineEdit *>(u"EditDhjf"_s)->setText(u"10"_s);
        if (step == u"RzBitBtn1"_s)
            f.db().exec(u"delete from KeHuInfo where AutoID = ?"_s, {kh});
        else
            f.db().exec(u"delete from jfdh where AutoID = ?"_s, {exchange});
        // A yes/no answer and a Yes choice are both queued for whichever prompt the clicked button
        // raises.
        f.messages.answers = {true};
        f.messages.choices = {Messages::Answer::Yes};
        click(&dialog, step);
    }
    QCOMPARE(f.messages.texts().last(), message);
    QCOMPARE(f.messages.entries.last().icon, Messages::Icon::Warning);
    // No exchange besides the preexisting one was written.
    QCOMPARE(f.number(u"select count(*) from jfdh where AutoID <> ?"_s, {exchange}), 0.0);
    // With the customer gone, the sum over no rows is coalesced to 0; in the RzBitBtn2 row the
    // customer keeps its 100 points.
    QCOMPARE(f.number(u"select coalesce(sum(jf), 0) from KeHuInfo"_s), step == u"open"_s || step == u"RzBitBtn1"_s ? 0.0 : 100.0);
}

void TestVanished::settlementOfADeletedDocument_data()
{
    QTest::addColumn<bool>("beforeOpening");
    QTest::addColumn<QString>("message");
    // If the sale is deleted before the click, the message names S1; if it is deleted inside the
    // editor, the message names only the kind.
    QTest::newRow("结算") << true << u"销售单[S1]已被其他工作站删除!"_s;
    QTest::newRow("确定") << false << u"销售单已被其他工作站删除!"_s;
}

void TestVanished::settlementOfADeletedDocument()
{
    QFETCH(bool, beforeOpening);
    QFETCH(QString, message);
    MoneyFixture f;
    const int kh = f.customer(u"甲公司"_s);
    const int sale = f.sale(u"S1"_s, kh, QDateTime::currentDateTime(), 10, 2);
    TJieSuanF window(f.app);
    window.show();
    // The order grid lists S1 only after choosing 销售订单 and searching.
    window.findChild<QComboBox *>(u"cmbDjlx"_s)->setCurrentText(u"销售订单"_s);
    click(&window, u"btnSearch"_s);
    auto *orders = window.findChild<QAbstractItemView *>(u"cxTreeList_ddlb"_s);
    QCOMPARE(orders->model()->rowCount(), 1);
    orders->setCurrentIndex(orders->model()->index(0, 1));
    // Removes the sale's header and every sales line.
    auto deleteSale = [&] {
        f.db().exec(u"delete from xsd_m where AutoID = ?"_s, {sale});
        f.db().exec(u"delete from xsd_c"_s);
    };
    if (beforeOpening)
        deleteSale();
    bool opened = false;
    // Runs only if the editor opens: it deletes the sale under the editor, enters 20 and confirms
    // with RzBitBtn1.
    QTimer *driver = whenModal<TJsEditF>([&](TJsEditF *edit) {
        opened = true;
        deleteSale();
        edit->findChild<QLineEdit *>(u"EditJsje"_s)->setText(u"20"_s);
        click(edit, u"RzBitBtn1"_s);
        if (edit->isVisible())
            edit->done(QDialog::Rejected);
    });
    f.messages.answers = {true};
    click(&window, u"btnAdd"_s);
    if (!opened)
        delete driver;
    QCOMPARE(opened, !beforeOpening);
    QCOMPARE(f.messages.texts().last(), message);
    QCOMPARE(f.messages.entries.last().icon, Messages::Icon::Warning);
    // No settlement row was written, and the customer's zhje stayed 0.
    QCOMPARE(f.number(u"select count(*) from jsInfo"_s), 0.0);
    QCOMPARE(f.number(u"select zhje from KeHuInfo"_s), 0.0);
    // The order list is reloaded without S1.
    QCOMPARE(orders->model()->rowCount(), 0);
}

// QTEST_MAIN gives the test the QApplication that the windows need.
QTEST_MAIN(TestVanished)
#include "dbt_vanished.moc"
