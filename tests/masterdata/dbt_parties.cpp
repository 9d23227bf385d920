/*
 * Tests the supplier and customer edit dialogs and lists against a database that PartiesFixture
 * sets up. The tests find widgets by object name, drive them, then read the stored rows back with
 * SQL. Each test builds its own fixture, inserts rows directly and opens a dialog or list on the
 * fixture's app. It then compares stored columns, grid text and the messages the fixture recorded.
 * Modal dialogs are driven by a whenModal callback registered before the click that opens them,
 * and messages.answers supplies the replies to confirmation questions.
 */
#include "PartiesFixture.h"

#include "GysEditFrm.h"
#include "GysFrm.h"
#include "KeHuEditFrm.h"
#include "KeHuInfoFrm.h"
#include "OptionalDateEdit.h"
#include "PartyStore.h"
#include "WindowRegistry.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Inserts a customer row and returns what db.insert gives back, which the tests use as the row's
// AutoID. A null zjm QVariant stores NULL, which the mnemonic cases rely on. Balance and points
// default to 0, so deletion is not blocked by a balance unless one is given.
int addCustomer(Db &db, const QString &name, const QVariant &zjm, double zhje = 0, double jf = 0)
{
    return db.insert(u"insert into KeHuInfo (dwmc, zjm, zhje, jf) values (?, ?, ?, ?)"_s, {name, zjm, zhje, jf});
}

// Finds a line edit by object name anywhere under w. A wrong name yields a null pointer, which the
// caller then dereferences.
QLineEdit *edit(QWidget *w, const QString &name)
{
    return w->findChild<QLineEdit *>(name);
}

// Collects the display text of one column for every row of the named item view's model, in model
// row order. The result is exactly what the grid holds, including rows the view may not have
// painted yet.
QStringList shownColumn(QWidget *list, const QString &grid, int column)
{
    QStringList values;
    const QAbstractItemModel *model = list->findChild<QAbstractItemView *>(grid)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        values << model->index(r, column).data().toString();
    return values;
}

// Moves the focus out of the name, as a user leaving the field does.
void leaveName(TKeHuEditF &editor)
{
    // Focus goes to the name field first so that the next step is always a focus change away from
    // it, even when focus started in another widget.
    edit(&editor, u"Edit1"_s)->setFocus();
    edit(&editor, u"Edit2"_s)->setFocus();
}

} // namespace

// Suppliers and customers: their dialogs, lists, search and choosers.
class TestParties : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init before every test function, so each test starts with this check.
    void init() { PLDR_REQUIRE_ENGINE(); }
    void mnemonicMustBeUnique_data();
    void mnemonicMustBeUnique();
    void mnemonicDefaultsToInitials();
    void searchTextsMatchOnlyThemselves_data();
    void searchTextsMatchOnlyThemselves();
    void editKeepsBalancesChangedMeanwhile_data();
    void editKeepsBalancesChangedMeanwhile();
    void settlementDateMayStayEmpty();
    void suppliersAreEnteredOneAfterAnother();
    void customerListCommands();
    void choosersReturnTheRowAndAskTheRight();
    void rowsDeletedMeanwhile_data();
    void rowsDeletedMeanwhile();
    void deleteWaitsForDocumentsAndBalance_data();
    void deleteWaitsForDocumentsAndBalance();
};

void TestParties::mnemonicMustBeUnique_data()
{
    // A null QVariant here stores NULL, which differs from an empty string in the uniqueness
    // check: see the first two rows.
    QTest::addColumn<QVariant>("existing");   // the mnemonic another customer holds
    QTest::addColumn<bool>("editOwn");        // edit a customer of its own instead of adding
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");

    // NULL held elsewhere does not block an empty code, but an empty string does. Example: "empty
    // beside NULL" is accepted and stores '', so "empty beside empty" is then refused.
    QTest::newRow("empty beside NULL") << QVariant() << false << QString() << false;
    QTest::newRow("empty beside empty") << QVariant(u""_s) << false << QString() << true;
    QTest::newRow("equal code") << QVariant(u"BJ"_s) << false << u"BJ"_s << true;
    // Comparison ignores case and surrounding blanks: " BJ " and "BJ" both clash with "bj".
    QTest::newRow("equal but for case") << QVariant(u"bj"_s) << false << u"BJ"_s << true;
    QTest::newRow("blanks trimmed") << QVariant(u"BJ"_s) << false << u" BJ "_s << true;
    QTest::newRow("other code") << QVariant(u"BJ"_s) << false << u"SH"_s << false;
    // Editing must not count the row's own stored code as a duplicate of itself, while a code
    // another row holds is still refused.
    QTest::newRow("own row kept") << QVariant(u"BJ"_s) << true << u"OWN"_s << false;
    QTest::newRow("own row given another's") << QVariant(u"BJ"_s) << true << u"BJ"_s << true;
    QTest::newRow("own NULL row emptied") << QVariant() << true << QString() << false;
}

void TestParties::mnemonicMustBeUnique()
{
    QFETCH(QVariant, existing);
    QFETCH(bool, editOwn);
    QFETCH(QString, typed);
    QFETCH(bool, refused);

    PartiesFixture f;
    const int other = addCustomer(f.db(), u"别家"_s, existing);
    // The own row starts with code "OWN", or with NULL when the typed text is empty. That lets
    // "own NULL row emptied" check that saving an empty code on a NULL row is accepted.
    const int own = editOwn ? addCustomer(f.db(), u"自家"_s, typed.isEmpty() ? QVariant() : QVariant(u"OWN"_s)) : 0;
    TKeHuEditF editor(f.app, editOwn ? TKeHuEditF::Mode::Edit : TKeHuEditF::Mode::Add, own);
    editor.show();
    if (!editOwn)
        edit(&editor, u"Edit1"_s)->setText(u"新客户"_s);
    edit(&editor, u"edtZJM"_s)->setText(typed);
    // btnOkClick is called directly, so the save path runs without a click event and without the
    // dialog being modal.
    editor.btnOkClick();

    const int count = f.db().scalar(u"select count(*) from KeHuInfo"_s).toInt();
    // A refused save shows exactly one warning, puts focus back on the code field and writes
    // nothing. An add leaves only the other row (1), and an edit leaves both rows with the own
    // code still "OWN".
    if (refused) {
        QCOMPARE(f.messages.texts(), QStringList{u"助记码重复!"_s});
        QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
        QCOMPARE(editor.focusWidget(), edit(&editor, u"edtZJM"_s));
        QCOMPARE(count, editOwn ? 2 : 1);
        if (editOwn)
            QCOMPARE(f.db().scalar(u"select zjm from KeHuInfo where AutoID = ?"_s, {own}).toString(), u"OWN"_s);
        return;
    }
    QVERIFY2(f.messages.entries.isEmpty(), qPrintable(f.messages.texts().join(u'|')));
    QCOMPARE(count, 2);
    // Excluding the other row picks the row just added or edited, and ordering by AutoID
    // descending takes the newest when there are two.
    const QVariant stored = f.db().scalar(u"select zjm from KeHuInfo where AutoID <> ? order by AutoID desc"_s, {other});
    // An empty code is stored as empty text, so that the next empty one is seen as taken.
    QVERIFY(!stored.isNull());
    QCOMPARE(stored.toString(), typed.trimmed());
}

void TestParties::mnemonicDefaultsToInitials()
{
    PartiesFixture f;
    TKeHuEditF editor(f.app, TKeHuEditF::Mode::Add, 0);
    editor.show();
    // Focus-out handling only fires if the window is actually active, so the test waits for
    // activation before moving focus.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QLineEdit *name = edit(&editor, u"Edit1"_s);
    QLineEdit *code = edit(&editor, u"edtZJM"_s);

    // The expected initials come from the Chinese name: 北京铝业 gives BJLY, one letter per character.
    name->setText(u"北京铝业"_s);
    leaveName(editor);
    QCOMPARE(code->text(), u"BJLY"_s);
    editor.btnOkClick();

    // Continuous entry: the next customer gets its own initials; a code typed by hand stays.
    QCOMPARE(name->text(), QString());
    QCOMPARE(code->text(), QString());
    name->setText(u"上海门窗厂"_s);
    leaveName(editor);
    QCOMPARE(code->text(), u"SHMCC"_s);
    // Once the code has been typed by hand, a renamed entry no longer overwrites it, even though
    // leaveName fires again.
    code->setText(u"SH1"_s);
    name->setText(u"上海门窗总厂"_s);
    leaveName(editor);
    QCOMPARE(code->text(), u"SH1"_s);
    editor.btnOkClick();

    // A name longer than 20 bytes gives the initials of its first ten characters.
    name->setText(u"一二三四五六七八九十百千"_s);
    leaveName(editor);
    // The name has twelve characters, yet the code has ten letters.
    QCOMPARE(code->text().size(), 10);

    // The third name is never saved, so only the two customers confirmed with btnOkClick appear,
    // in insert order.
    QSqlQuery q = f.db().query(u"select dwmc, zjm from KeHuInfo order by AutoID"_s);
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + u'/' + q.value(1).toString();
    QCOMPARE(rows, (QStringList{u"北京铝业/BJLY"_s, u"上海门窗总厂/SH1"_s}));
}

void TestParties::searchTextsMatchOnlyThemselves_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // Each case pairs a name with a lookalike that a LIKE wildcard or an unescaped character would
    // also match. For example, "50%" must not find 铝材500, and "a_b" must not find axb五金.
    QTest::newRow("percent") << u"50%"_s << QStringList{u"铝材50%"_s};
    QTest::newRow("underscore") << u"a_b"_s << QStringList{u"a_b五金"_s};
    QTest::newRow("quote") << u"O'N"_s << QStringList{u"O'Neil"_s};
    QTest::newRow("backslash") << u"c\\d"_s << QStringList{u"c\\d"_s};
    // An empty search text lists all eight rows in their insert order, the same order shownColumn
    // reports.
    QTest::newRow("empty lists all named") << QString()
                                           << QStringList{u"铝材50%"_s, u"铝材500"_s, u"a_b五金"_s, u"axb五金"_s,
                                                          u"O'Neil"_s, u"ONeil"_s, u"c\\d"_s, u"cd"_s};
}

void TestParties::searchTextsMatchOnlyThemselves()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    PartiesFixture f;
    // Every row gets the same contact 王, so the contact condition added later narrows nothing and
    // the expected list stays the same.
    for (const QString &name : {u"铝材50%"_s, u"铝材500"_s, u"a_b五金"_s, u"axb五金"_s, u"O'Neil"_s, u"ONeil"_s,
                                u"c\\d"_s, u"cd"_s})
        f.db().exec(u"insert into KeHuInfo (dwmc, jlr, lxr) values (?, ?, ?)"_s, {name, name, u"王"_s});

    TKeHuF list(f.app);
    list.show();
    // The search panel is hidden until btnSearch is pressed.
    click(&list, u"btnSearch"_s);
    QVERIFY(list.findChild<QWidget *>(u"pancelSearch"_s)->isVisible());
    list.findChild<QCheckBox *>(u"ckDwmc"_s)->setChecked(true);
    edit(&list, u"EditDwmc"_s)->setText(text);
    click(&list, u"btnok"_s);
    // Column 1 of cxGrid1 holds the unit name.
    QCOMPARE(shownColumn(&list, u"cxGrid1"_s, 1), found);

    // The other boxes bind their texts the same way, each as one more condition.
    list.findChild<QCheckBox *>(u"ckDwmc"_s)->setChecked(false);
    list.findChild<QCheckBox *>(u"ckJlr"_s)->setChecked(true);
    edit(&list, u"EditJlr"_s)->setText(text);
    list.findChild<QCheckBox *>(u"ckLxr"_s)->setChecked(true);
    edit(&list, u"EditLxr"_s)->setText(u"王"_s);
    click(&list, u"btnok"_s);
    // The jlr and lxr conditions are combined, so the same rows must come back as with the name
    // alone.
    QCOMPARE(shownColumn(&list, u"cxGrid1"_s, 1), found);
    QVERIFY(f.messages.entries.isEmpty());
}

void TestParties::editKeepsBalancesChangedMeanwhile_data()
{
    QTest::addColumn<bool>("customer");
    QTest::addColumn<bool>("amountTyped");
    QTest::newRow("supplier") << false << false;
    QTest::newRow("supplier, amount typed") << false << true;
    QTest::newRow("customer") << true << false;
    QTest::newRow("customer, amount typed") << true << true;
}

void TestParties::editKeepsBalancesChangedMeanwhile()
{
    QFETCH(bool, customer);
    QFETCH(bool, amountTyped);
    PartiesFixture f;
    const QString table = customer ? u"KeHuInfo"_s : u"gysInfo"_s;
    // The balance starts at 100 so the dialog's loaded value can be told apart from the 350
    // written while it is open.
    const int id = customer ? addCustomer(f.db(), u"客户甲"_s, u"KHJ"_s, 100, 7)
                            : f.db().insert(u"insert into gysInfo (gysmc, zhje) values (?, ?)"_s, {u"供应商甲"_s, 100});

    std::unique_ptr<QDialog> editor;
    if (customer)
        editor = std::make_unique<TKeHuEditF>(f.app, TKeHuEditF::Mode::Edit, id);
    else
        editor = std::make_unique<TGysEditF>(f.app, TGysEditF::Mode::Edit, id);
    editor->show();
    auto *amount = editor->findChild<QDoubleSpinBox *>(customer ? u"Edit3"_s : u"edtzhje"_s);
    QCOMPARE(amount->value(), 100.0);
    // Another workstation executes a document and settles meanwhile.
    f.db().exec(u"update "_s + table + u" set zhje = 350"_s);
    if (customer)
        f.db().exec(u"update KeHuInfo set jf = 20"_s);
    // Only the contact field is edited. Saving must write it without sending back the balance and
    // points loaded when the dialog opened.
    edit(editor.get(), customer ? u"Edit7"_s : u"EditLxr"_s)->setText(u"赵六"_s);
    // A balance the user types in wins over the concurrent one. Untyped, the stored 350 must
    // survive, not be reset to 100.
    if (amountTyped)
        amount->setValue(88.5);
    if (customer)
        static_cast<TKeHuEditF *>(editor.get())->btnOkClick();
    else
        static_cast<TGysEditF *>(editor.get())->btnOkClick();

    QVERIFY(f.messages.entries.isEmpty());
    // Edit mode closes the dialog as accepted after one save, unlike Add mode, which stays open
    // for the next entry.
    QCOMPARE(editor->result(), int(QDialog::Accepted));
    QCOMPARE(f.db().scalar(u"select lxr from "_s + table).toString(), u"赵六"_s);
    QCOMPARE(f.db().scalar(u"select zhje from "_s + table).toDouble(), amountTyped ? 88.5 : 350.0);
    if (customer) {
        QCOMPARE(f.db().scalar(u"select jf from KeHuInfo"_s).toDouble(), 20.0);
        // Points changed elsewhere (20) and the mnemonic must both be left as stored.
        QCOMPARE(f.db().scalar(u"select zjm from KeHuInfo"_s).toString(), u"KHJ"_s);
    }
}

void TestParties::settlementDateMayStayEmpty()
{
    PartiesFixture f;
    TKeHuEditF editor(f.app, TKeHuEditF::Mode::Add, 0);
    editor.show();
    auto *date = editor.findChild<OptionalDateEdit *>(u"edtAccountDate"_s);
    // A new customer's date field starts empty rather than defaulting to today.
    QVERIFY(!date->optionalDate().isValid());
    edit(&editor, u"Edit1"_s)->setText(u"无日期"_s);
    edit(&editor, u"edtZJM"_s)->setText(u"A"_s);
    editor.btnOkClick();
    edit(&editor, u"Edit1"_s)->setText(u"有日期"_s);
    edit(&editor, u"edtZJM"_s)->setText(u"B"_s);
    date->setOptionalDate(QDate(2026, 3, 15));
    editor.btnOkClick();
    QVERIFY(f.messages.entries.isEmpty());
    // The empty date is stored as NULL, not as a placeholder date.
    QVERIFY(f.db().scalar(u"select AccountDate from KeHuInfo where dwmc = ?"_s, {u"无日期"_s}).isNull());
    const int dated = f.db().scalar(u"select AutoID from KeHuInfo where dwmc = ?"_s, {u"有日期"_s}).toInt();
    // dbDate converts the stored column to a QDate for the comparison.
    QCOMPARE(dbDate(f.db().scalar(u"select AccountDate from KeHuInfo where AutoID = ?"_s, {dated})), QDate(2026, 3, 15));

    // Emptied again in an edit, the date goes back to NULL.
    TKeHuEditF again(f.app, TKeHuEditF::Mode::Edit, dated);
    auto *againDate = again.findChild<OptionalDateEdit *>(u"edtAccountDate"_s);
    QCOMPARE(againDate->optionalDate(), QDate(2026, 3, 15));
    againDate->setFocus();
    // Pressing Delete on the focused field empties it, and the next save writes NULL over the
    // stored date.
    QTest::keyClick(againDate, Qt::Key_Delete);
    again.btnOkClick();
    QVERIFY(f.db().scalar(u"select AccountDate from KeHuInfo where AutoID = ?"_s, {dated}).isNull());
}

void TestParties::suppliersAreEnteredOneAfterAnother()
{
    PartiesFixture f;
    TGysF list(f.app);
    list.show();
    // Pressing this button on an empty list only reports that there is no data.
    click(&list, u"RzToolButton2"_s);
    QCOMPARE(f.messages.texts(), QStringList{u"无数据!"_s});
    f.messages.clear();

    // The callback is registered before btnAdd is clicked and runs once the supplier dialog is
    // shown modally.
    whenModal<TGysEditF>([&f](TGysEditF *editor) {
        QCOMPARE(editor->windowTitle(), u"添加供应商信息"_s);
        QCOMPARE(editor->findChild<QPushButton *>(u"btnOk"_s)->text(), u"添加"_s);
        // Saving with no supplier name is refused with one message, and focus goes to the name
        // field.
        editor->btnOkClick();
        QCOMPARE(f.messages.texts(), QStringList{u"请填写供应商名称!"_s});
        QCOMPARE(editor->focusWidget(), edit(editor, u"EditGys"_s));
        // Two suppliers of one name are both kept; Enter walks the fields and the last one saves.
        for (int i = 0; i < 2; ++i) {
            edit(editor, u"EditGys"_s)->setText(u"同名"_s);
            edit(editor, u"EditLxdz"_s)->setText(u"地址"_s + QString::number(i));
            auto *amount = editor->findChild<QDoubleSpinBox *>(u"edtzhje"_s);
            amount->setValue(12.5);
            amount->setFocus();
            // Return in the amount field, the last one, saves the supplier; the empty name field
            // then shows the form was reset for the next entry.
            QTest::keyClick(amount, Qt::Key_Return);
            QCOMPARE(edit(editor, u"EditGys"_s)->text(), QString());
        }
        // Closing ends the modal loop so that the click on btnAdd returns.
        editor->close();
    });
    click(&list, u"btnAdd"_s);
    // Both suppliers of the same name are kept, and the list shows them after the dialog closes.
    QCOMPARE(shownColumn(&list, u"grd1"_s, 1), (QStringList{u"同名"_s, u"同名"_s}));
    // Two saves of 12.5 each give a total of 25.0.
    QCOMPARE(f.db().scalar(u"select sum(zhje) from gysInfo"_s).toDouble(), 25.0);

    // The supplier added last is the current one; delete asks, and goes only once
    // nothing is owed: then it says nothing after.
    f.messages.clear();
    f.messages.answers = {true};
    click(&list, u"RzToolButton3"_s);
    // The confirmation comes first, then the refusal, because the balance of 12.50 is not zero.
    // Both rows remain.
    QCOMPARE(f.messages.texts(),
             (QStringList{u"您确定删除供应商为[同名]的记录吗?"_s, u"供应商[同名]的账户余额为12.50,不为0,无法删除!"_s}));
    QCOMPARE(f.db().scalar(u"select count(*) from gysInfo"_s).toInt(), 2);
    f.db().exec(u"update gysInfo set zhje = 0"_s);
    f.messages.clear();
    f.messages.answers = {true};
    click(&list, u"RzToolButton3"_s);
    // On success the supplier list shows no message beyond the confirmation, unlike the customer
    // list.
    QCOMPARE(f.messages.texts(), QStringList{u"您确定删除供应商为[同名]的记录吗?"_s});
    QCOMPARE(f.messages.entries[0].caption, u"询问"_s);
    QCOMPARE(f.db().scalar(u"select count(*) from gysInfo"_s).toInt(), 1);
    // The remaining row's address (column 5) is 地址0, so the row deleted was 地址1, the one added
    // last.
    QCOMPARE(shownColumn(&list, u"grd1"_s, 5), QStringList{u"地址0"_s});
}

void TestParties::customerListCommands()
{
    PartiesFixture f;
    const int a = addCustomer(f.db(), u"甲"_s, u"J"_s, 10, 3);
    addCustomer(f.db(), u"乙"_s, u"Y"_s, 20, 4);
    TKeHuF list(f.app);
    list.show();
    auto *exchange = list.findChild<QAbstractButton *>(u"RzToolButton2"_s);
    // The exchange button is disabled because no pointsExchange handler has been registered yet on
    // the app's choosers.
    QVERIFY(!exchange->isEnabled());

    // The view shows the stored code and cannot save.
    whenModal<TKeHuEditF>([](TKeHuEditF *editor) {
        QCOMPARE(editor->windowTitle(), u"查看客户资料"_s);
        QCOMPARE(edit(editor, u"edtZJM"_s)->text(), u"J"_s);
        QVERIFY(!editor->findChild<QPushButton *>(u"btnOk"_s)->isEnabled());
        edit(editor, u"Edit1"_s)->setText(u"改了"_s);
        editor->close();
    });
    auto *grid = list.findChild<QAbstractItemView *>(u"cxGrid1"_s);
    // Emitting doubleClicked directly opens the view dialog for the first row without needing a
    // mouse click.
    emit grid->doubleClicked(grid->model()->index(0, 1));
    QCOMPARE(f.db().scalar(u"select dwmc from KeHuInfo where AutoID = ?"_s, {a}).toString(), u"甲"_s);

    // The points exchange, once registered, gets the customer; the list then shows
    // every customer again with the new points.
    int exchanged = 0;
    // The handler is set before the second list is created, so that list enables its exchange
    // button. It zeroes the customer's points to stand in for an exchange.
    f.app.choosers().pointsExchange = [&](QWidget *, int customerId) {
        exchanged = customerId;
        f.db().exec(u"update KeHuInfo set jf = 0 where AutoID = ?"_s, {customerId});
    };
    // A new list is created because the first one was built while no handler existed.
    TKeHuF again(f.app);
    again.show();
    click(&again, u"btnSearch"_s);
    again.findChild<QCheckBox *>(u"ckDwmc"_s)->setChecked(true);
    edit(&again, u"EditDwmc"_s)->setText(u"甲"_s);
    click(&again, u"btnok"_s);
    // The search is a partial match: 甲 also matches 甲二 and 甲三 added below.
    QCOMPARE(shownColumn(&again, u"cxGrid1"_s, 1), QStringList{u"甲"_s});

    // Adding, editing and deleting keep the search the box shows.
    whenModal<TKeHuEditF>([](TKeHuEditF *editor) {
        edit(editor, u"Edit1"_s)->setText(u"甲二"_s);
        click(editor, u"btnOk"_s);
        editor->close();
    });
    // After the add, the list re-runs the active search rather than showing all rows.
    click(&again, u"btnAdd"_s);
    QCOMPARE(shownColumn(&again, u"cxGrid1"_s, 1), (QStringList{u"甲"_s, u"甲二"_s}));
    whenModal<TKeHuEditF>([](TKeHuEditF *editor) {
        edit(editor, u"Edit1"_s)->setText(u"甲三"_s);
        click(editor, u"btnOk"_s);
    });
    // The edited row is 甲二, which shows the added row became current. The results show 甲 and 甲三.
    click(&again, u"btnEdit"_s);
    QCOMPARE(shownColumn(&again, u"cxGrid1"_s, 1), (QStringList{u"甲"_s, u"甲三"_s}));
    f.messages.answers = {true};
    // The row deleted is 甲三, whose balance is 0, so it goes after one confirmation.
    click(&again, u"btnDel"_s);
    QCOMPARE(shownColumn(&again, u"cxGrid1"_s, 1), QStringList{u"甲"_s});
    f.messages.clear();

    click(&again, u"RzToolButton2"_s);
    // The exchange is called with the current row's id, which is 甲 after 甲三 was deleted.
    QCOMPARE(exchanged, a);
    // After the exchange the search is dropped and all customers are listed. Column 11 holds the
    // points, now 0 for 甲 and 4 for 乙.
    QCOMPARE(shownColumn(&again, u"cxGrid1"_s, 1), (QStringList{u"甲"_s, u"乙"_s}));
    QCOMPARE(shownColumn(&again, u"cxGrid1"_s, 11), (QStringList{u"0"_s, u"4"_s}));

    // Its balance settled, 甲 may go.
    f.db().exec(u"update KeHuInfo set zhje = 0 where AutoID = ?"_s, {a});
    f.messages.answers = {true};
    click(&again, u"btnDel"_s);
    // The customer list confirms a deletion with a second message, shown with the Information
    // icon.
    QCOMPARE(f.messages.texts(), (QStringList{u"您确定要删除单位名称为[甲]的客户信息吗?"_s, u"单位信息删除成功!"_s}));
    QCOMPARE(f.messages.entries[1].icon, Messages::Icon::Information);
    QCOMPARE(shownColumn(&again, u"cxGrid1"_s, 1), QStringList{u"乙"_s});
}

void TestParties::choosersReturnTheRowAndAskTheRight()
{
    PartiesFixture f;
    const int supplier = f.db().insert(u"insert into gysInfo (gysmc) values (?)"_s, {u"供应商甲"_s});
    addCustomer(f.db(), u"甲"_s, u"J"_s);
    const int customer = addCustomer(f.db(), u"乙"_s, u"Y"_s);
    f.app.choosers().pointsExchange = [](QWidget *, int) {};
    // With rights removed, the lists below must disable their changing buttons while still
    // allowing a choice.
    f.loginWithoutRights();

    // The callback drives the supplier list that the chooser opens modally; a double-click on a
    // row picks it.
    whenModal<TGysF>([](TGysF *list) {
        QCOMPARE(list->windowTitle(), u"供应商选择"_s);
        for (const QString &button : {u"btnAdd"_s, u"RzToolButton1"_s, u"RzToolButton3"_s})
            QVERIFY2(!list->findChild<QAbstractButton *>(button)->isEnabled(), qPrintable(button));
        // RzToolButton2 stays enabled in the supplier chooser even without rights.
        QVERIFY(list->findChild<QAbstractButton *>(u"RzToolButton2"_s)->isEnabled());
        auto *grid = list->findChild<QAbstractItemView *>(u"grd1"_s);
        emit grid->doubleClicked(grid->model()->index(0, 1));
    });
    // The chooser returns the chosen row's id, here the only supplier.
    QCOMPARE(f.app.choosers().supplier(nullptr, u"供应商选择"_s), std::optional<int>(supplier));

    // The pointsExchange handler is registered, so a disabled exchange button here comes from the
    // missing rights.
    whenModal<TKeHuF>([](TKeHuF *list) {
        for (const QString &button : {u"btnAdd"_s, u"btnEdit"_s, u"btnDel"_s, u"RzToolButton2"_s})
            QVERIFY2(!list->findChild<QAbstractButton *>(button)->isEnabled(), qPrintable(button));
        QVERIFY(list->findChild<QAbstractButton *>(u"btnView"_s)->isEnabled());
        auto *grid = list->findChild<QAbstractItemView *>(u"cxGrid1"_s);
        // Row 1 is 乙, the second customer inserted, so its id must come back.
        grid->setCurrentIndex(grid->model()->index(1, 1));
        click(list, u"btnChoose"_s);
    });
    QCOMPARE(f.app.choosers().customer(nullptr, u"客户选择-销售单"_s), std::optional<int>(customer));

    // Closed without a choice, nothing comes back.
    whenModal<TKeHuF>([](TKeHuF *list) { list->close(); });
    // Closing the chooser without choosing yields an empty optional rather than an id.
    QCOMPARE(f.app.choosers().customer(nullptr, u"客户选择-销售单"_s), std::nullopt);
}

void TestParties::deleteWaitsForDocumentsAndBalance_data()
{
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QString>("document");  // none, "pending", "executed" (unsettled) or "settled"
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("refusal");   // empty: deleted

    QTest::newRow("supplier without documents") << false << QString() << 0.0 << QString();
    // A pending, unexecuted or settled document all block deletion, and each message names the
    // document number.
    QTest::newRow("supplier on a pending purchase") << false << u"pending"_s << 0.0
                                                    << u"供应商[甲]已经在入库单[R1]中使用,无法删除!"_s;
    QTest::newRow("supplier on an unsettled purchase") << false << u"executed"_s << 0.0
                                                       << u"供应商[甲]已经在入库单[R1]中使用,无法删除!"_s;
    QTest::newRow("supplier on a settled purchase") << false << u"settled"_s << 0.0
                                                    << u"供应商[甲]已经在入库单[R1]中使用,无法删除!"_s;
    // A negative balance blocks too, and is shown with two decimals: -12.50.
    QTest::newRow("supplier owed to") << false << QString() << -12.5
                                      << u"供应商[甲]的账户余额为-12.50,不为0,无法删除!"_s;
    QTest::newRow("customer on a pending sale") << true << u"pending"_s << 0.0
                                                << u"客户[甲]已经在销售单[X1]中使用,无法删除!"_s;
    QTest::newRow("customer on an unsettled sale") << true << u"executed"_s << 0.0
                                                   << u"客户[甲]已经在销售单[X1]中使用,无法删除!"_s;
    QTest::newRow("customer with a balance") << true << QString() << 10.0
                                             << u"客户[甲]的账户余额为10.00,不为0,无法删除!"_s;
    QTest::newRow("customer on a settled sale") << true << u"settled"_s << 0.0
                                                << u"客户[甲]已经在销售单[X1]中使用,无法删除!"_s;
    QTest::newRow("customer without documents") << true << QString() << 0.0 << QString();
}

// A party named by any document, however done with, or with a balance is kept,
// whichever list deletes it: the documents would otherwise name nobody.
void TestParties::deleteWaitsForDocumentsAndBalance()
{
    QFETCH(bool, customer);
    QFETCH(QString, document);
    QFETCH(double, balance);
    QFETCH(QString, refusal);
    PartiesFixture f;
    const QString table = customer ? u"KeHuInfo"_s : u"gysInfo"_s;
    const int id = customer ? addCustomer(f.db(), u"甲"_s, u"J"_s, balance)
                            : f.db().insert(u"insert into gysInfo (gysmc, zhje) values ('甲', ?)"_s, {balance});
    if (!document.isEmpty()) {
        // pending maps to not executed and unsettled; executed to executed and unsettled; settled
        // to executed and settled.
        const QString executed = document == u"pending"_s ? u"未执行"_s : u"已执行"_s;
        const QString settled = document == u"settled"_s ? u"已结算"_s : u"未结算"_s;
        if (customer)
            f.db().exec(u"insert into xsd_m (xsbh, khId, zxzt, jszt) values ('X1', ?, ?, ?)"_s, {id, executed, settled});
        else
            f.db().exec(u"insert into rkd_m (rkbh, gysId, zxzt, jszt) values ('R1', ?, ?, ?)"_s, {id, executed, settled});
    }
    std::unique_ptr<QWidget> list;
    if (customer)
        list = std::make_unique<TKeHuF>(f.app);
    else
        list = std::make_unique<TGysF>(f.app);
    list->show();
    auto *grid = list->findChild<QAbstractItemView *>(customer ? u"cxGrid1"_s : u"grd1"_s);
    // The first row is made current, since delete acts on the current row.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    f.messages.answers = {true};
    click(list.get(), customer ? u"btnDel"_s : u"RzToolButton3"_s);

    const QString question = customer ? u"您确定要删除单位名称为[甲]的客户信息吗?"_s : u"您确定删除供应商为[甲]的记录吗?"_s;
    QStringList expected{question};
    if (!refusal.isEmpty())
        expected << refusal;
    else if (customer)
        expected << u"单位信息删除成功!"_s;
    QCOMPARE(f.messages.texts(), expected);
    // The last message decides the icon. A supplier success leaves the confirmation (Question)
    // last, a customer success adds Information, and any refusal ends with Warning.
    QCOMPARE(f.messages.entries.last().icon, refusal.isEmpty() && !customer ? Messages::Icon::Question
                                             : refusal.isEmpty()            ? Messages::Icon::Information
                                                                            : Messages::Icon::Warning);
    QCOMPARE(f.db().scalar(u"select count(*) from "_s + table).toInt(), refusal.isEmpty() ? 0 : 1);
    // A refused delete keeps the grid row as well as the table row.
    QCOMPARE(grid->model()->rowCount(), refusal.isEmpty() ? 0 : 1);
}

void TestParties::rowsDeletedMeanwhile_data()
{
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QString>("button");
    // When false the row is deleted before the button is pressed, so the dialog must never open.
    QTest::addColumn<bool>("inTheDialog");   // deleted while the dialog is open, then 确定
    QTest::addColumn<QStringList>("messages");
    const QString supplier = u"供应商[供应商甲]已被其他工作站删除!"_s;
    const QString customer = u"客户[客户甲]已被其他工作站删除!"_s;
    QTest::newRow("supplier edited") << false << u"RzToolButton1"_s << true << QStringList{supplier};
    // Editing an already-deleted row gives a message without the name, while deleting one still
    // names it from the grid.
    QTest::newRow("supplier to edit") << false << u"RzToolButton1"_s << false << QStringList{u"供应商已被其他工作站删除!"_s};
    QTest::newRow("supplier to delete") << false << u"RzToolButton3"_s << false
                                        << QStringList{u"您确定删除供应商为[供应商甲]的记录吗?"_s, supplier};
    QTest::newRow("customer edited") << true << u"btnEdit"_s << true << QStringList{customer};
    QTest::newRow("customer to edit") << true << u"btnEdit"_s << false << QStringList{u"客户已被其他工作站删除!"_s};
    QTest::newRow("customer to delete") << true << u"btnDel"_s << false
                                        << QStringList{u"您确定要删除单位名称为[客户甲]的客户信息吗?"_s, customer};
}

void TestParties::rowsDeletedMeanwhile()
{
    QFETCH(bool, customer);
    QFETCH(QString, button);
    QFETCH(bool, inTheDialog);
    QFETCH(QStringList, messages);
    PartiesFixture f;
    const QString table = customer ? u"KeHuInfo"_s : u"gysInfo"_s;
    const int id = customer ? addCustomer(f.db(), u"客户甲"_s, u"KHJ"_s)
                            : f.db().insert(u"insert into gysInfo (gysmc, zhje) values ('供应商甲', 0)"_s);
    // The table name is substituted into the SQL, and id is captured by reference; it is fixed
    // before the lambda is called.
    auto deleteRow = [&] { f.db().exec(u"delete from %1 where AutoID = ?"_s.arg(table), {id}); };
    std::unique_ptr<QWidget> list;
    if (customer)
        list = std::make_unique<TKeHuF>(f.app);
    else
        list = std::make_unique<TGysF>(f.app);
    list->show();
    auto *grid = list->findChild<QAbstractItemView *>(customer ? u"cxGrid1"_s : u"grd1"_s);
    QCOMPARE(grid->model()->rowCount(), 1);
    grid->setCurrentIndex(grid->model()->index(0, 1));
    if (!inTheDialog)
        deleteRow();
    bool opened = false;
    // whenModal returns the timer that watches for the dialog. When no dialog opens, the test
    // deletes it so that it is not left pending after the test.
    QTimer *driver = whenModal<QDialog>([&](QDialog *editor) {
        opened = true;
        // The row disappears after the dialog has loaded it, as if another workstation deleted it,
        // and then the user saves.
        deleteRow();
        edit(editor, customer ? u"Edit7"_s : u"EditLxr"_s)->setText(u"赵六"_s);
        editor->findChild<QPushButton *>(u"btnOk"_s)->click();
        // If the save did not close the dialog, it is rejected so that the modal loop ends and the
        // test can check the messages.
        if (editor->isVisible())
            editor->done(QDialog::Rejected);
    });
    f.messages.answers = {true};
    click(list.get(), button);
    if (!opened)
        delete driver;
    QCOMPARE(opened, inTheDialog);
    QCOMPARE(f.messages.texts(), messages);
    QCOMPARE(f.messages.entries.last().icon, Messages::Icon::Warning);
    // The row stays gone, so neither the save nor the delete wrote it back.
    QCOMPARE(f.db().scalar(u"select count(*) from "_s + table).toInt(), 0);
}

QTEST_MAIN(TestParties)
#include "dbt_parties.moc"
