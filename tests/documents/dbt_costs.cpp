/*
 * Tests the other-costs window TOtherMoneyF and its edit dialog TCostEditF against the database of
 * a MoneyFixture. Rows go straight into the Cost table through addCost, the window is driven
 * through its named child widgets, and what it lists is read back through names(). Each modal
 * dialog is handled in a whenModal callback that is set up before the click or exec that opens it.
 * Answers to message boxes are queued on f.messages before the action that asks, and the texts
 * shown are compared afterwards in order.
 */
#include "CostEditFrm.h"
#include "DataGrid.h"
#include "DocumentWindows.h"
#include "ModalDriver.h"
#include "MoneyFixture.h"
#include "OtherMoneyFrm.h"
#include "Typing.h"
#include "WindowRegistry.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Reads CostType from every row in the table's own order, so a comparison of the result also
// checks the order of the listing.
QStringList names(const DataTable &costs)
{
    QStringList result;
    for (int r = 0; r < costs.rowCount(); ++r)
        result << costs.value(r, u"CostType"_s).toString();
    return result;
}

// Every row gets the same fixed user name, and the amount defaults to 10 when a test does not care
// about it.
int addCost(MoneyFixture &f, const QString &name, const QDateTime &when, double amount = 10)
{
    return f.db().insert(u"insert into Cost (CostType, CostDate, Amount, UserName) values (?, ?, ?, ?)"_s,
                         {name, when, amount, u"经理"_s});
}

} // namespace

// The other costs: the month the menu opens, the filter, and the edit dialog.
class TestCosts : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void menuMonthIncludesItsLastDay();
    void filter_data();
    void filter();
    void addEditDelete();
    void editDialogWritesOnlyOnOk_data();
    void editDialogWritesOnlyOnOk();
};

void TestCosts::menuMonthIncludesItsLastDay()
{
    MoneyFixture f;
    // The four rows lie around February 2024: the last second of January, midnight of February 1,
    // half a second before March on the leap day, and midnight of March 1.
    addCost(f, u"上月末"_s, QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)));
    addCost(f, u"月初"_s, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    addCost(f, u"月末"_s, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 500)));
    addCost(f, u"下月初"_s, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    registerDocumentWindows(f.app);
    // As the menu opens it: the first and the last day of the month.
    WindowRequest request;
    // The upper bound is a date, not a time, so the window has to take in all of February 29 to
    // list the row stamped 23:59:59.500.
    request.preset = {{u"from"_s, QDate(2024, 2, 1)}, {u"to"_s, QDate(2024, 2, 29)}};
    QStringList shown;
    // Runs on the window that exec below opens modally. It records the listing, clicks RzBitBtn2
    // and records again with "|" between the two, then closes the window so exec returns.
    whenModal<TOtherMoneyF>([&](TOtherMoneyF *window) {
        shown = names(window->costs());
        window->findChild<QPushButton *>(u"RzBitBtn2"_s)->click();
        shown << u"|"_s << names(window->costs());
        window->close();
    });
    QVERIFY(f.app.windows().exec(WindowKind::OtherCosts, request).has_value());
    // Only the two February rows are listed for the month; after RzBitBtn2 all four are listed in
    // the order they were inserted.
    QCOMPARE(shown, (QStringList{u"月初"_s, u"月末"_s, u"|"_s, u"上月末"_s, u"月初"_s, u"月末"_s, u"下月初"_s}));
}

void TestCosts::filter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("listed");
    // The name must match as a whole: the row named 房租水电 contains 房租 but is not listed.
    QTest::newRow("name exactly") << u"房租"_s << QDate() << QDate() << QStringList{u"房租"_s, u"房租"_s};
    // With only an end date, the 23:59:59 row on May 10 counts and the row at midnight of May 11
    // does not.
    QTest::newRow("only the end, its whole day") << QString() << QDate() << QDate(2024, 5, 10)
                                                 << QStringList{u"房租"_s, u"电费"_s};
    QTest::newRow("only the start") << QString() << QDate(2024, 5, 11) << QDate()
                                    << QStringList{u"房租水电"_s, u"房租"_s};
    // Both filters together: only the May 1 row, because the second 房租 row falls in June.
    QTest::newRow("name and days") << u"房租"_s << QDate(2024, 5, 1) << QDate(2024, 5, 10) << QStringList{u"房租"_s};
    // The quote is matched as part of the name, so no row qualifies and nothing is listed.
    QTest::newRow("quote in the name") << u"x' or '1'='1"_s << QDate() << QDate() << QStringList{};
}

void TestCosts::filter()
{
    QFETCH(QString, name);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, listed);
    MoneyFixture f;
    addCost(f, u"房租"_s, QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
    addCost(f, u"电费"_s, QDateTime(QDate(2024, 5, 10), QTime(23, 59, 59)));
    addCost(f, u"房租水电"_s, QDateTime(QDate(2024, 5, 11), QTime(0, 0)));
    addCost(f, u"房租"_s, QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    TOtherMoneyF window(f.app);
    window.findChild<QLineEdit *>(u"CostName"_s)->setText(name);
    // A row with no date leaves that field at the value the window gave it.
    if (from.isValid())
        window.findChild<QDateEdit *>(u"date1"_s)->setDate(from);
    if (to.isValid())
        window.findChild<QDateEdit *>(u"date2"_s)->setDate(to);
    window.findChild<QPushButton *>(u"RzBitBtn1"_s)->click();
    QCOMPARE(names(window.costs()), listed);
}

void TestCosts::addEditDelete()
{
    MoneyFixture f;
    f.app.setLogin(1, u"李四"_s);
    TOtherMoneyF window(f.app);
    window.LoadCosts({});
    // Runs on the add dialog that btnAdd opens: it checks the title, fills a name and an amount of
    // 0, and confirms.
    whenModal<TCostEditF>([](TCostEditF *edit) {
        QCOMPARE(edit->windowTitle(), u"添加其它费用"_s);
        edit->findChild<QLineEdit *>(u"RzDBEdit1"_s)->setText(u"运输费"_s);
        edit->findChild<QLineEdit *>(u"RzDBEdit2"_s)->setText(u"0"_s);
        edit->findChild<QPushButton *>(u"btnOk"_s)->click();
    });
    window.findChild<QToolButton *>(u"btnAdd"_s)->click();
    QCOMPARE(names(window.costs()), QStringList{u"运输费"_s});
    QCOMPARE(f.text(u"select UserName from Cost"_s), u"李四"_s);
    // The new cost is dated today, not with a date typed into the dialog.
    QCOMPARE(dbDate(f.db().scalar(u"select CostDate from Cost"_s)), QDate::currentDate());

    auto *grid = window.findChild<QAbstractItemView *>(u"grd1"_s);
    // The name column's footer is the caption of the amount's sum.
    QCOMPARE(static_cast<DataGrid *>(grid)->footerText(1), u"合计"_s);
    // btnEdit and btnDel act on the grid's current row, so row 0 is selected before each of them.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    whenModal<TCostEditF>([](TCostEditF *edit) {
        QCOMPARE(edit->windowTitle(), u"修改其它费用"_s);
        // The edit dialog shows the stored amount, which is "0" from the add above.
        QCOMPARE(edit->findChild<QLineEdit *>(u"RzDBEdit2"_s)->text(), u"0"_s);
        edit->findChild<QLineEdit *>(u"RzDBEdit2"_s)->setText(u"12.5"_s);
        edit->findChild<QPushButton *>(u"btnOk"_s)->click();
    });
    window.findChild<QToolButton *>(u"btnEdit"_s)->click();
    QCOMPARE(f.number(u"select Amount from Cost"_s), 12.5);
    // The edit changes the row in place: the count stays 1.
    QCOMPARE(f.number(u"select count(*) from Cost"_s), 1.0);

    grid->setCurrentIndex(grid->model()->index(0, 1));
    // Answers for the two delete confirmations: the first declines and keeps the row, the second
    // accepts.
    f.messages.answers = {false, true};
    window.findChild<QToolButton *>(u"btnDel"_s)->click();
    QCOMPARE(f.number(u"select count(*) from Cost"_s), 1.0);
    window.findChild<QToolButton *>(u"btnDel"_s)->click();
    QCOMPARE(f.number(u"select count(*) from Cost"_s), 0.0);
    // Two save messages, one for the add and one for the edit, then one delete question for each
    // click.
    QCOMPARE(f.messages.texts(), (QStringList{u"保存成功!"_s, u"保存成功!"_s, u"确定要删除吗?"_s, u"确定要删除吗?"_s}));
    QVERIFY(window.costs().rowCount() == 0);
}

void TestCosts::editDialogWritesOnlyOnOk_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("byBorder");
    QTest::addColumn<QString>("message");
    // Closing by the border asks nothing and writes nothing.
    QTest::newRow("closed by its border") << u"房租"_s << u"100"_s << true << QString();
    QTest::newRow("no name") << QString() << u"100"_s << false << u"请填写费用名称"_s;
    QTest::newRow("no amount") << u"房租"_s << QString() << false << u"请填写金额"_s;
    // Text that does not parse, "nan", and a number that overflows a double such as 1e309 each
    // have their own refusal message.
    QTest::newRow("amount not a number") << u"房租"_s << u"一百"_s << false << u"金额[一百]不是有效的数字!"_s;
    QTest::newRow("amount nan") << u"房租"_s << u"nan"_s << false << u"金额[nan]不是有效的数字!"_s;
    QTest::newRow("amount 1e309") << u"房租"_s << u"1e309"_s << false << u"金额[1e309]超出允许的范围!"_s;
}

void TestCosts::editDialogWritesOnlyOnOk()
{
    QFETCH(QString, name);
    QFETCH(QString, amount);
    QFETCH(bool, byBorder);
    QFETCH(QString, message);
    MoneyFixture f;
    CostRow row;
    row.date = QDateTime::currentDateTime();
    TCostEditF edit(f.app, row);
    edit.show();
    // Typed through key events, so the dialog's own input handling sees the text.
    typeText(edit.findChild<QLineEdit *>(u"RzDBEdit1"_s), name);
    typeText(edit.findChild<QLineEdit *>(u"RzDBEdit2"_s), amount);
    if (byBorder)
        edit.close();
    else
        edit.findChild<QPushButton *>(u"btnOk"_s)->click();
    // Exactly the one expected message, or none for the border close.
    QCOMPARE(f.messages.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(f.number(u"select count(*) from Cost"_s), 0.0);
    // A refused OK also leaves the dialog rejected, as the border close does, and no row is
    // written in either case.
    QCOMPARE(edit.result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestCosts)
#include "dbt_costs.moc"
