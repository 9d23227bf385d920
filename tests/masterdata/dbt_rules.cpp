/*
 * Drives the member-points dialog THyjfSetF and the commission dialog TTcblSetF against a
 * PartiesFixture database, then checks what reached the JfSetInfo and tcbl tables, which messages
 * were shown, and where focus went. Each test empties its table first and may seed one row, so
 * every read-back sees at most one row. Points tests call loadPointsRule before the dialog is
 * built, so the app's cached pointsRule starts equal to the seeded row and can be compared after a
 * save. Some edits use retype, which sends keystrokes, and some use setText plus a direct slot
 * call, which skips whatever the box accepts during typing.
 */
#include "PartiesFixture.h"

#include "HyjfSetFrm.h"
#include "TcblSetFrm.h"
#include "Typing.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Returns null when no QLineEdit has that object name, and callers use the result unchecked, so
// the name must match the dialog's widget exactly.
QLineEdit *edit(QWidget *w, const QString &name)
{
    return w->findChild<QLineEdit *>(name);
}

// Replaces the box's text as a person does: select it all and type over it.
void retype(QWidget *w, const QString &name, const QString &text)
{
    // After selectAll, Delete empties the box; an empty text then types nothing, which is how the
    // rows with empty values are produced.
    QLineEdit *box = edit(w, name);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(box, text);
}

} // namespace

// The member-points rule with its cached copy, and the commission rule.
class TestRules : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before each test function.
    void init() { PLDR_REQUIRE_ENGINE(); }
    void pointsRuleNeedsTwoPositiveValues_data();
    void pointsRuleNeedsTwoPositiveValues();
    void failedSaveLeavesTheCachedRule();
    void commissionRule_data();
    void commissionRule();
    void commissionValuesAreNumbers_data();
    void commissionValuesAreNumbers();
};

void TestRules::pointsRuleNeedsTwoPositiveValues_data()
{
    QTest::addColumn<bool>("rowExists");
    QTest::addColumn<QString>("kg");
    QTest::addColumn<QString>("money");
    // Holds the object name of the box that must take focus after a refusal.
    QTest::addColumn<QString>("refusedField");   // empty: saved

    // With kilograms refused, EditA gets focus even though the money value is valid; "1,000" is
    // refused like plain text.
    QTest::newRow("zero kilograms") << true << u"0"_s << u"1"_s << u"EditA"_s;
    QTest::newRow("empty kilograms") << true << QString() << u"1"_s << u"EditA"_s;
    QTest::newRow("negative kilograms") << true << u"-5"_s << u"1"_s << u"EditA"_s;
    QTest::newRow("text for kilograms") << true << u"abc"_s << u"1"_s << u"EditA"_s;
    QTest::newRow("nan kilograms") << true << u"nan"_s << u"1"_s << u"EditA"_s;
    QTest::newRow("thousands separator") << true << u"1,000"_s << u"1"_s << u"EditA"_s;
    // Kilograms are valid here (100), so these rows isolate the money box, EditB.
    QTest::newRow("inf money") << true << u"100"_s << u"inf"_s << u"EditB"_s;
    QTest::newRow("zero money") << true << u"100"_s << u"0"_s << u"EditB"_s;
    QTest::newRow("empty money") << true << u"100"_s << QString() << u"EditB"_s;
    QTest::newRow("valid") << true << u"250"_s << u"0.5"_s << QString();
    // No JfSetInfo row exists, so the save has to create the first one.
    QTest::newRow("valid, first row") << false << u"250"_s << u"0.5"_s << QString();
}

void TestRules::pointsRuleNeedsTwoPositiveValues()
{
    QFETCH(bool, rowExists);
    QFETCH(QString, kg);
    QFETCH(QString, money);
    QFETCH(QString, refusedField);
    PartiesFixture f;
    f.db().exec(u"delete from JfSetInfo"_s);
    if (rowExists)
        f.db().exec(u"insert into JfSetInfo (Heavy, fentormb) values (?, ?)"_s, {1000, 2});
    // Loads the cache before the dialog exists; the refusal branch later expects it still to read
    // 1000.
    f.app.loadPointsRule();

    THyjfSetF dialog(f.app);
    dialog.show();
    // A stored row is shown in the boxes on open, e.g. Heavy 1000 in EditA and fentormb 2 in
    // EditB.
    if (rowExists) {
        QCOMPARE(edit(&dialog, u"EditA"_s)->text(), u"1000"_s);
        QCOMPARE(edit(&dialog, u"EditB"_s)->text(), u"2"_s);
    }
    retype(&dialog, u"EditA"_s, kg);
    retype(&dialog, u"EditB"_s, money);
    // Clicking the button, rather than calling the slot, also exercises the button's connection.
    dialog.findChild<QPushButton *>(u"RzBitBtn1"_s)->click();

    QSqlQuery q = f.db().query(u"select Heavy, fentormb from JfSetInfo"_s);
    QStringList rows;
    // Each row becomes "Heavy/fentormb", e.g. 250 and 0.5 give "250/0.5".
    while (q.next())
        rows << u"%1/%2"_s.arg(q.value(0).toDouble()).arg(q.value(1).toDouble());
    // A refusal shows one warning, moves focus to the bad box, keeps the dialog open and leaves
    // both the stored row and the cached rule unchanged.
    if (!refusedField.isEmpty()) {
        QCOMPARE(f.messages.texts(), QStringList{u"请填写正确的信息!"_s});
        QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
        QCOMPARE(dialog.focusWidget(), edit(&dialog, refusedField));
        QVERIFY(dialog.isVisible());
        QCOMPARE(rows, QStringList{u"1000/2"_s});
        QCOMPARE(f.app.pointsRule().kgPerPoint, std::optional<double>(1000));
        return;
    }
    // A good save shows no message at all and accepts the dialog.
    QVERIFY(f.messages.entries.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(rows, QStringList{u"250/0.5"_s});
    // The cached rule holds the new values at once.
    QCOMPARE(f.app.pointsRule().kgPerPoint, std::optional<double>(250));
    QCOMPARE(f.app.pointsRule().moneyPerPoint, std::optional<double>(0.5));
}

// The fixture refuses writes to JfSetInfo, so the save fails: exactly one Critical message, the
// dialog stays open, and neither the cache nor the stored Heavy of 1000 may change.
void TestRules::failedSaveLeavesTheCachedRule()
{
    PartiesFixture f;
    f.db().exec(u"delete from JfSetInfo"_s);
    f.db().exec(u"insert into JfSetInfo (Heavy, fentormb) values (?, ?)"_s, {1000, 2});
    f.app.loadPointsRule();
    f.refuseWrites(u"JfSetInfo"_s);

    THyjfSetF dialog(f.app);
    dialog.show();
    edit(&dialog, u"EditA"_s)->setText(u"300"_s);
    edit(&dialog, u"EditB"_s)->setText(u"0.1"_s);
    dialog.RzBitBtn1Click();

    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Critical);
    QVERIFY(dialog.isVisible());
    QCOMPARE(f.app.pointsRule().kgPerPoint, std::optional<double>(1000));
    QCOMPARE(f.app.pointsRule().moneyPerPoint, std::optional<double>(2));
    QCOMPARE(f.db().scalar(u"select Heavy from JfSetInfo"_s).toDouble(), 1000.0);
}

void TestRules::commissionRule_data()
{
    // An invalid QVariant means no tcbl row is inserted.
    QTest::addColumn<QVariant>("storedTcfs");   // invalid: no row yet
    QTest::addColumn<QString>("select");        // the radio button clicked, if any
    QTest::addColumn<int>("savedTcfs");
    // Checking RzRadioButton1 saves method 1 and RzRadioButton2 saves 2; with neither checked, the
    // stored 7 is written back unchanged.
    QTest::newRow("by weight chosen") << QVariant(2) << u"RzRadioButton1"_s << 1;
    QTest::newRow("by amount chosen") << QVariant(1) << u"RzRadioButton2"_s << 2;
    QTest::newRow("neither, kept") << QVariant(7) << QString() << 7;
    QTest::newRow("first row") << QVariant() << u"RzRadioButton2"_s << 2;
}

void TestRules::commissionRule()
{
    QFETCH(QVariant, storedTcfs);
    QFETCH(QString, select);
    QFETCH(int, savedTcfs);
    PartiesFixture f;
    f.db().exec(u"delete from tcbl"_s);
    if (storedTcfs.isValid())
        f.db().exec(u"insert into tcbl (tcfs, xs1, tc1, xs2, tc2) values (?, 1, 2, 3, 4)"_s, {storedTcfs});

    TTcblSetF dialog(f.app);
    dialog.show();
    auto *byWeight = dialog.findChild<QRadioButton *>(u"RzRadioButton1"_s);
    auto *byAmount = dialog.findChild<QRadioButton *>(u"RzRadioButton2"_s);
    // On open, method 1 checks the first button and 2 the second; 7, or no row (invalid compares
    // unequal to both), checks neither.
    QCOMPARE(byWeight->isChecked(), storedTcfs == QVariant(1));
    QCOMPARE(byAmount->isChecked(), storedTcfs == QVariant(2));
    // The seeded row has xs2 = 3; RzDBEdit1 to RzDBEdit4 map to xs1, tc1, xs2, tc2, as the
    // read-back below confirms.
    if (storedTcfs.isValid())
        QCOMPARE(edit(&dialog, u"RzDBEdit3"_s)->text(), u"3"_s);
    if (!select.isEmpty())
        dialog.findChild<QRadioButton *>(select)->setChecked(true);
    // Values are not checked: negative and zero ones are saved as typed.
    edit(&dialog, u"RzDBEdit1"_s)->setText(u"-1.5"_s);
    edit(&dialog, u"RzDBEdit2"_s)->setText(u"0"_s);
    edit(&dialog, u"RzDBEdit3"_s)->setText(u"20000"_s);
    edit(&dialog, u"RzDBEdit4"_s)->setText(u"2.5"_s);
    dialog.btnOkClick();

    // The success text appears even for the first-row case, where the save must insert the only
    // row.
    QCOMPARE(f.messages.texts(), QStringList{u"业务员提成比例修改成功!"_s});
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Information);
    QSqlQuery q = f.db().query(u"select tcfs, xs1, tc1, xs2, tc2 from tcbl"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), savedTcfs);
    QCOMPARE(q.value(1).toDouble(), -1.5);
    QCOMPARE(q.value(2).toDouble(), 0.0);
    QCOMPARE(q.value(3).toDouble(), 20000.0);
    QCOMPARE(q.value(4).toDouble(), 2.5);
    // Exactly one tcbl row may exist after the save.
    QVERIFY(!q.next());
}

void TestRules::commissionValuesAreNumbers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // The success text, expected only for the emptied-box row.
    const QString saved = u"业务员提成比例修改成功!"_s;
    // The box lets these through while they are being typed.
    QTest::newRow("bare exponent") << u"RzDBEdit2"_s << u"1e"_s << u"每吨提成[1e]不是有效的数字!"_s;
    QTest::newRow("sign alone") << u"RzDBEdit3"_s << u"-"_s << u"销售金额[-]不是有效的数字!"_s;
    QTest::newRow("point alone") << u"RzDBEdit4"_s << u"."_s << u"提成比例[.]不是有效的数字!"_s;
    QTest::newRow("thousands separator") << u"RzDBEdit3"_s << u"1,000"_s << u"销售金额[1,000]不是有效的数字!"_s;
    // "1e15" is a number, but too large for a money column, so it gets the range message instead.
    QTest::newRow("beyond a money column") << u"RzDBEdit2"_s << u"1e15"_s << u"每吨提成[1e15]超出允许的范围!"_s;
    // Emptying RzDBEdit1 is accepted and stores xs1 as NULL.
    QTest::newRow("emptied stays empty") << u"RzDBEdit1"_s << QString() << saved;
}

void TestRules::commissionValuesAreNumbers()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    PartiesFixture f;
    f.db().exec(u"delete from tcbl"_s);
    f.db().exec(u"insert into tcbl (tcfs, xs1, tc1, xs2, tc2) values (1, 1, 2, 3, 4)"_s);

    TTcblSetF dialog(f.app);
    dialog.show();
    retype(&dialog, field, typed);
    dialog.findChild<QPushButton *>(u"btnOk"_s)->click();

    QCOMPARE(f.messages.texts(), QStringList{message});
    QSqlQuery q = f.db().query(u"select xs1, tc1, xs2, tc2 from tcbl"_s);
    QVERIFY(q.next());
    QStringList stored;
    for (int c = 0; c < 4; ++c)
        stored << (q.value(c).isNull() ? u"null"_s : QString::number(q.value(c).toDouble()));
    // Among these rows, only the success text starts with this prefix.
    if (message.startsWith(u"业务员"_s)) {
        QCOMPARE(stored, (QStringList{u"null"_s, u"2"_s, u"3"_s, u"4"_s}));
        return;
    }
    // A refused value leaves all four stored values untouched, keeps the dialog open and puts
    // focus on the offending box.
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
    QCOMPARE(stored, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.focusWidget(), edit(&dialog, field));
}

QTEST_MAIN(TestRules)
#include "dbt_rules.moc"
