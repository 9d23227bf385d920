/*
 * Tests the product catalogue: ProductCatalog's checks and writes; the maker, series, product and
 * series copy dialogs (TCjEditF, TXlEditF, TCpEditF, TAF); and the tree window TCpxlEditF, which
 * lists makers, series and products and also serves as the product chooser. Each test builds the
 * Fixture catalogue, opens windows, drives modal dialogs with whenModal and recorded answers, and
 * compares the stored rows from catalogue() and the shown tree and grid with what is expected.
 * Deletes by another workstation are played by deleting rows directly while a window or dialog is
 * open. Failing statements are forced with the triggers of failOn.
 */
#include "AFrm.h"
#include "AppContext.h"
#include "AppFixture.h"
#include "CjEditFrm.h"
#include "CpEditFrm.h"
#include "CpxlEditFrm.h"
#include "DataGrid.h"
#include "Db.h"
#include "MasterdataWindows.h"
#include "ModalDriver.h"
#include "ProductCatalog.h"
#include "TestDb.h"
#include "TestFiles.h"
#include "Typing.h"
#include "VanishedRow.h"
#include "WindowRegistry.h"
#include "XlEditFrm.h"
#include "XlsxSheet.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A catalogue of two profile makers and one hardware maker, logged in as the manager.
//   Alu (1): S1 (p1, p2 with a stock row of quantity 0), S2 (p3)
//   Beta (1): S1 (p4)
//   Hw (2): H1 (p5)
struct Fixture : AppFixture
{
    // Ids of the rows the constructor makes; tests look rows up by these rather than by name,
    // since S1 exists under two makers.
    int alu = 0, beta = 0, hw = 0;
    int aluS1 = 0, aluS2 = 0, betaS1 = 0, h1 = 0;
    int p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0;

    Fixture()
    {
        alu = addMaker(u"Alu"_s, 1);
        beta = addMaker(u"Beta"_s, 1);
        hw = addMaker(u"Hw"_s, 2);
        aluS1 = addSeries(u"S1"_s, alu, 1);
        aluS2 = addSeries(u"S2"_s, alu, 1);
        betaS1 = addSeries(u"S1"_s, beta, 1);
        h1 = addSeries(u"H1"_s, hw, 2);
        p1 = product(u"P1"_s, aluS1, 1);
        p2 = product(u"P2"_s, aluS1, 1);
        p3 = product(u"P3"_s, aluS2, 1);
        p4 = product(u"P4"_s, betaS1, 1);
        p5 = product(u"P5"_s, h1, 2);
        // The one stock row, quantity 0, names P2 in a new warehouse. While it exists, P2, its
        // series and its maker count as in use and cannot be deleted.
        t.db().exec(u"insert into kcInfo (cpId, ckId, xccd, sl) values (?, ?, 6000, 0)"_s, {p2, addWarehouse(u"总仓"_s)});
    }
    // Every product gets the same fixed values, with the code "C-" plus the name and xl set to the
    // kind. For example, product(u"P1"_s, aluS1, 1) stores C-P1, P1, g, mz 1.25, kcsl 3, MaxSL
    // 100, MinSL 10 and lsdj 5.5.
    int product(const QString &name, int seriesId, int kind)
    {
        return t.db().insert(u"insert into cpInfo (xcdm, pm, gg, mz, xlID, xl, kcsl, MaxSL, MinSL, lsdj) "
                             "values (?, ?, 'g', 1.25, ?, ?, 3, 100, 10, 5.5)"_s,
                             {u"C-"_s + name, name, seriesId, kind});
    }
    // Every maker, series and product, by name, in the order they were made.
    QStringList catalogue()
    {
        // Makers, then series, then products, so the fixture reads Alu, Beta, Hw, S1, S2, S1, H1
        // and P1 to P5.
        QStringList rows;
        for (const QString &sql : {u"select cjmc from cjInfo order by AutoID"_s, u"select xlmc from xlInfo order by AutoID"_s,
                                   u"select pm from cpInfo order by AutoID"_s}) {
            QSqlQuery q = t.db().query(sql);
            while (q.next())
                rows << q.value(0).toString();
        }
        return rows;
    }
    // The next statement of that kind on the table fails, as a broken connection or
    // a constraint would make it.
    void failOn(const QString &table, const QString &event)
    {
        // The trigger is named fail_ plus the table; failOn("cpInfo", "insert") creates
        // fail_cpInfo before insert on cpInfo, and it stays until dropped. On PostgreSQL every
        // such trigger executes the one function pldr_fail, which create or replace lets each call
        // recreate.
        if (t.engine() == Engine::SQLite) {
            t.db().exec(u"create trigger fail_%1 before %2 on %1 begin select raise(abort, 'forced failure'); end"_s
                            .arg(table, event));
        } else {
            t.db().exec(u"create or replace function pldr_fail() returns trigger language plpgsql as "
                        "'begin raise exception ''forced failure''; end'"_s);
            t.db().exec(u"create trigger fail_%1 before %2 on %1 for each row execute function pldr_fail()"_s
                            .arg(table, event));
        }
    }
};

template<class T>
T *child(QWidget *window, const QString &name)
{
    // A missing widget only logs a warning and gives null, so the warning names the widget a
    // caller was about to use.
    T *widget = window->findChild<T *>(name);
    if (!widget)
        qWarning("no widget %s", qPrintable(name));
    return widget;
}

void click(QWidget *window, const QString &button)
{
    // Takes any QAbstractButton, so push, tool and radio buttons alike.
    child<QAbstractButton>(window, button)->click();
}

// Focuses the tree node with that text under the given maker (or the maker itself).
void focusNode(QWidget *window, const QString &maker, const QString &series = {})
{
    auto *tree = child<QTreeView>(window, u"cxTreeList1"_s);
    const QAbstractItemModel *model = tree->model();
    // Top-level rows are makers and their children are series, matched by shown text. The first
    // maker with that text wins, so a series name shared by makers is found through its maker.
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex m = model->index(r, 0);
        if (m.data().toString() != maker)
            continue;
        if (series.isEmpty()) {
            tree->setCurrentIndex(m);
            return;
        }
        for (int s = 0; s < model->rowCount(m); ++s) {
            if (model->index(s, 0, m).data().toString() == series) {
                tree->setCurrentIndex(model->index(s, 0, m));
                return;
            }
        }
    }
    // QFAIL returns only from this helper: the test is marked failed, but the caller goes on.
    QFAIL(qPrintable(u"no node "_s + maker + u'/' + series));
}

// The names shown in the product grid, in the order shown.
QStringList shownProducts(QWidget *window)
{
    // Column 2 of the grid's model holds the product name.
    auto *grid = child<DataGrid>(window, u"cxGrid1"_s);
    QStringList names;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        names << grid->model()->index(r, 2).data().toString();
    return names;
}

void focusProduct(QWidget *window, const QString &name)
{
    auto *grid = child<DataGrid>(window, u"cxGrid1"_s);
    // The row is found by the shown name, then column 1 of that row becomes current; a name not
    // shown fails the test before any index is set.
    const int row = int(shownProducts(window).indexOf(name));
    QVERIFY2(row >= 0, qPrintable(name));
    grid->setCurrentIndex(grid->model()->index(row, 1));
}

// Each maker is followed by its series indented by two spaces, the form the tests compare against.
QStringList treeText(QWidget *window)
{
    auto *tree = child<QTreeView>(window, u"cxTreeList1"_s);
    const QAbstractItemModel *model = tree->model();
    QStringList nodes;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex m = model->index(r, 0);
        nodes << m.data().toString();
        for (int s = 0; s < model->rowCount(m); ++s)
            nodes << u"  "_s + model->index(s, 0, m).data().toString();
    }
    return nodes;
}

} // namespace

// The product catalogue: maker, series and product rules and dialogs, the product
// tree window and the product chooser.
class TestProducts : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void namesAreUniqueWhereTheyMustBe_data();
    void namesAreUniqueWhereTheyMustBe();
    void dialogsAddOneAfterAnotherAndEditOnce();
    void productDialogChecksByKind_data();
    void productDialogChecksByKind();
    void productNumbersAreNumbers_data();
    void productNumbersAreNumbers();
    void storedNumbersAreNumbers_data();
    void storedNumbersAreNumbers();
    void seriesCopyIsAllOrNothing();
    void deletesAreAllOrNothing_data();
    void deletesAreAllOrNothing();
    void rowsDeletedMeanwhile_data();
    void rowsDeletedMeanwhile();
    void parentDeletedBeforeOk_data();
    void parentDeletedBeforeOk();
    void productMovedToADeletedSeries();
    void treeFollowsTheKindAndTheFocus();
    void treeShowsWhatTheAddDialogsSaved();
    void chooserHandsOverEveryPick();
    void chooserReturnsOnChoose();
    void maintenanceInAChooserNeedsTheRight();
    void exportAsksBeforeReplacingAndTellsFailures();
    // Frees the catalogue that namesAreUniqueWhereTheyMustBe shares across its rows.
    void cleanupTestCase() { m_shared.reset(); }

private:
    // Created on first use by namesAreUniqueWhereTheyMustBe and used only by its read-only checks.
    std::unique_ptr<Fixture> m_shared;
};

// mode is a ProductCatalog::Mode, 1 adding and 2 editing. own names the row being edited and maker
// the series' maker, both keys of the ids table in the test, and icon is 0 where nothing is
// refused. The rows show maker names unique over all makers of either kind and in any case. Series
// names are unique, also in any case, only within one maker.
void TestProducts::namesAreUniqueWhereTheyMustBe_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("icon");

    const int add = 1, edit = 2;
    const int warning = int(Messages::Icon::Warning), information = int(Messages::Icon::Information);
    QTest::newRow("maker without name") << u"maker"_s << QString() << QString() << add << QString() << u"请输入厂家名称!"_s << warning;
    QTest::newRow("maker name of the other kind") << u"maker"_s << QString() << u"Hw"_s << add << QString() << u"厂家名称[Hw],已经存在!"_s << information;
    QTest::newRow("maker name in other case") << u"maker"_s << QString() << u"ALU"_s << add << QString() << u"厂家名称[ALU],已经存在!"_s << information;
    QTest::newRow("new maker") << u"maker"_s << QString() << u"Gamma"_s << add << QString() << QString() << 0;
    // An edited maker may keep its own name, since the row given as own is left out of the check.
    QTest::newRow("maker keeps its name") << u"maker"_s << QString() << u"Alu"_s << edit << u"Alu"_s << QString() << 0;
    QTest::newRow("maker takes another's name") << u"maker"_s << QString() << u"alu"_s << edit << u"Beta"_s << u"厂家名称[alu],已经存在!"_s << information;
    QTest::newRow("series without maker") << u"series"_s << QString() << u"S9"_s << add << QString() << u"请选择品名对用的厂家!"_s << warning;
    QTest::newRow("series without name") << u"series"_s << u"Alu"_s << QString() << add << QString() << u"请添加系列!"_s << warning;
    QTest::newRow("series name taken") << u"series"_s << u"Alu"_s << u"s1"_s << add << QString() << u"系列有重复!"_s << warning;
    QTest::newRow("series name of another maker") << u"series"_s << u"Beta"_s << u"S2"_s << add << QString() << QString() << 0;
    QTest::newRow("series keeps its name") << u"series"_s << u"Alu"_s << u"S1"_s << edit << u"Alu/S1"_s << QString() << 0;
    QTest::newRow("series takes a sibling's name") << u"series"_s << u"Alu"_s << u"S1"_s << edit << u"Alu/S2"_s << u"系列有重复!"_s << warning;
    // Editing Alu/S2 with maker Beta moves the series. Beta already has S1, so that name is
    // refused, while S2 is free there.
    QTest::newRow("series moves onto a taken name") << u"series"_s << u"Beta"_s << u"S1"_s << edit << u"Alu/S1"_s << u"系列有重复!"_s << warning;
    QTest::newRow("series moves to a free name") << u"series"_s << u"Beta"_s << u"S2"_s << edit << u"Alu/S2"_s << QString() << 0;
}

void TestProducts::namesAreUniqueWhereTheyMustBe()
{
    QFETCH(QString, kind);
    QFETCH(QString, maker);
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(QString, own);
    QFETCH(QString, refusal);
    QFETCH(int, icon);
    // The checks only read, so the rows share one catalogue.
    if (!m_shared)
        m_shared = std::make_unique<Fixture>();
    Fixture &f = *m_shared;
    const QHash<QString, int> ids{{u"Alu"_s, f.alu}, {u"Beta"_s, f.beta}, {u"Alu/S1"_s, f.aluS1}, {u"Alu/S2"_s, f.aluS2}};
    ProductCatalog catalog(f.t.db());
    const auto m = ProductCatalog::Mode(mode);
    // ids.value(own) is 0 when own is empty, as for every add. ids.value(maker, -1) is -1 when no
    // maker is given, which checkSeries refuses as no maker chosen.
    const Refusal result = kind == u"maker"_s ? catalog.checkMaker(name, m, ids.value(own))
                                              : catalog.checkSeries(name, ids.value(maker, -1), m, ids.value(own));
    QCOMPARE(result.text, refusal);
    // The icon is compared only when something was refused.
    if (result.refused())
        QCOMPARE(int(result.icon), icon);
}

void TestProducts::dialogsAddOneAfterAnotherAndEditOnce()
{
    Fixture f;
    {
        // Kind is set as text here, unlike the product dialog's number. The three names save New1,
        // save New2 and then refuse new1, which differs from New1 only in case.
        TCjEditF makers(f.app);
        makers.Kind = u"2"_s;
        makers.show();
        for (const QString &name : {u"New1"_s, u"New2"_s, u"new1"_s}) {
            child<QLineEdit>(&makers, u"EditCjmc"_s)->setText(name);
            child<QLineEdit>(&makers, u"EditDh"_s)->setText(u"123"_s);
            click(&makers, u"btnOk"_s);
        }
        QVERIFY(makers.isVisible());
        // The refused name stays for correction; what was saved is cleared for the next.
        QCOMPARE(child<QLineEdit>(&makers, u"EditCjmc"_s)->text(), u"new1"_s);
        QCOMPARE(f.messages.texts(), QStringList{u"厂家名称[new1],已经存在!"_s});
    }
    // Both saved makers are of kind 2 and carry the phone text typed with each.
    QCOMPARE(f.t.db().scalar(u"select count(*) from cjInfo where cjmc in ('New1', 'New2') and lx = 2 and dh = '123'"_s).toInt(), 2);

    f.messages.clear();
    {
        TCjEditF maker(f.app);
        // EditMode 2 with MakerID loads that maker into the fields; the save ends the dialog
        // Accepted and reports success once.
        maker.EditMode = 2;
        maker.MakerID = f.alu;
        maker.show();
        QCOMPARE(child<QLineEdit>(&maker, u"EditCjmc"_s)->text(), u"Alu"_s);
        child<QLineEdit>(&maker, u"EditBz"_s)->setText(u"备注"_s);
        // Enter in the last field is OK.
        QTest::keyClick(child<QLineEdit>(&maker, u"EditBz"_s), Qt::Key_Return);
        QCOMPARE(maker.result(), int(QDialog::Accepted));
    }
    QCOMPARE(f.messages.texts(), QStringList{u"修改成功!"_s});
    QCOMPARE(f.t.db().scalar(u"select bz from cjInfo where AutoID = ?"_s, {f.alu}).toString(), u"备注"_s);

    // Two products in one opening: exactly those two rows, in the series, of the kind.
    {
        // Kind and SeriesID are set before show(); each save clears the name and keeps the dialog
        // open for the next.
        TCpEditF products(f.app);
        products.Kind = 1;
        products.SeriesID = f.aluS2;
        products.show();
        for (const QString &name : {u"N1"_s, u"N2"_s}) {
            child<QLineEdit>(&products, u"EditMC"_s)->setText(name);
            child<QLineEdit>(&products, u"EditMZ"_s)->setText(u"0.9"_s);
            click(&products, u"btnOk"_s);
        }
        QVERIFY(products.isVisible());
        QVERIFY(child<QLineEdit>(&products, u"EditMC"_s)->text().isEmpty());
    }
    // Only rows after p5, the fixture's last product, are the dialog's.
    QSqlQuery q = f.t.db().query(u"select pm, xlID, xl, kcsl, mz, lsdj from cpInfo where AutoID > ? order by AutoID"_s, {f.p5});
    QStringList rows;
    while (q.next())
        rows << u"%1 %2 %3 %4 %5 %6"_s.arg(q.value(0).toString()).arg(q.value(1).toInt()).arg(q.value(2).toInt())
                    .arg(q.value(3).toInt()).arg(q.value(4).toDouble()).arg(q.value(5).toDouble());
    const QString s = QString::number(f.aluS2);
    // Each row reads "name xlID xl kcsl mz lsdj": in aluS2, kind 1, stock 0, mz 0.9 as typed, and
    // lsdj 0 since no price was typed.
    QCOMPARE(rows, (QStringList{u"N1 "_s + s + u" 1 0 0.9 0"_s, u"N2 "_s + s + u" 1 0 0.9 0"_s}));
}

// For kind 1 a metre weight is required and the size is not; "0" and an empty weight are refused
// while "0.0" is stored. For kind 2 the size is required and the weight is not.
void TestProducts::productDialogChecksByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("metreWeight");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("no name") << 1 << QString() << u"1"_s << QString() << u"请填写品名!"_s;
    QTest::newRow("metre weight 0") << 1 << u"P"_s << u"0"_s << QString() << u"请填写正确的米重!"_s;
    QTest::newRow("metre weight empty") << 1 << u"P"_s << QString() << QString() << u"请填写正确的米重!"_s;
    QTest::newRow("metre weight 0.0") << 1 << u"P"_s << u"0.0"_s << QString() << QString();
    QTest::newRow("profile without size") << 1 << u"P"_s << u"1.5"_s << QString() << QString();
    QTest::newRow("hardware without size") << 2 << u"H"_s << QString() << QString() << u"请填规格!"_s;
    QTest::newRow("hardware without metre weight") << 2 << u"H"_s << QString() << u"M8"_s << QString();
}

void TestProducts::productDialogChecksByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, metreWeight);
    QFETCH(QString, size);
    QFETCH(QString, refusal);
    Fixture f;
    const int before = f.t.db().scalar(u"select count(*) from cpInfo"_s).toInt();
    TCpEditF dialog(f.app);
    dialog.Kind = kind;
    dialog.SeriesID = kind == 1 ? f.aluS1 : f.h1;
    dialog.show();
    // The size field shows only for hardware and the weight field is usable only for profiles. The
    // texts are set in every case, since setText also fills hidden and disabled fields.
    QCOMPARE(child<QLineEdit>(&dialog, u"EditGG"_s)->isVisible(), kind == 2);
    QCOMPARE(child<QLineEdit>(&dialog, u"EditMZ"_s)->isEnabled(), kind == 1);
    child<QLineEdit>(&dialog, u"EditMC"_s)->setText(name);
    child<QLineEdit>(&dialog, u"EditMZ"_s)->setText(metreWeight);
    child<QLineEdit>(&dialog, u"EditGG"_s)->setText(size);
    click(&dialog, u"btnOk"_s);
    QCOMPARE(f.messages.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    // One new row when nothing is refused, none otherwise.
    QCOMPARE(f.t.db().scalar(u"select count(*) from cpInfo"_s).toInt(), before + (refusal.isEmpty() ? 1 : 0));
}

// Each row types into one field; the refusal names the field with the typed text in brackets,
// except where the text never reaches the field.
void TestProducts::productNumbersAreNumbers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    // The box takes no letters: nothing reaches the metre weight.
    QTest::newRow("nan") << u"EditMZ"_s << u"nan"_s << u"请填写正确的米重!"_s;
    QTest::newRow("thousands separator") << u"EditMZ"_s << u"1,000"_s << u"米重[1,000]不是有效的数字!"_s;
    QTest::newRow("too large") << u"EditMZ"_s << u"1000000000000000"_s << u"米重[1000000000000000]超出允许的范围!"_s;
    QTest::newRow("sign alone") << u"edtLSDJ"_s << u"-"_s << u"零售单价[-]不是有效的数字!"_s;
    QTest::newRow("point alone") << u"EditDbzps"_s << u"."_s << u"单包装支数[.]不是有效的数字!"_s;
}

void TestProducts::productNumbersAreNumbers()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    Fixture f;
    const int before = f.t.db().scalar(u"select count(*) from cpInfo"_s).toInt();
    TCpEditF dialog(f.app);
    dialog.Kind = 1;
    dialog.SeriesID = f.aluS1;
    dialog.show();
    typeText(child<QLineEdit>(&dialog, u"EditMC"_s), u"P"_s);
    // A valid weight is typed first unless the weight is the field under test, so only the typed
    // field can refuse.
    if (field != u"EditMZ"_s)
        typeText(child<QLineEdit>(&dialog, u"EditMZ"_s), u"1.5"_s);
    typeText(child<QLineEdit>(&dialog, field), typed);
    click(&dialog, u"btnOk"_s);
    QCOMPARE(f.messages.texts(), QStringList{refusal});
    // Every refusal here is a warning.
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
    // When the refusal quotes the text, focus is on the refused field.
    if (refusal.contains(u'['))
        QCOMPARE(dialog.focusWidget(), child<QLineEdit>(&dialog, field));
    // Nothing was stored.
    QCOMPARE(f.t.db().scalar(u"select count(*) from cpInfo"_s).toInt(), before);
}

// stored is the text the column reads back. " inf" with its leading space, "-Infinity" and "nan"
// are refused like letters, and a fraction in a limit is refused too.
void TestProducts::storedNumbersAreNumbers_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("stored");    // empty: refused, nothing stored
    QTest::newRow("metre weight NaN") << u"mz"_s << QVariant(u"NaN"_s) << QString();
    QTest::newRow("metre weight inf") << u"mz"_s << QVariant(u" inf"_s) << QString();
    QTest::newRow("pieces -Infinity") << u"dbzzs"_s << QVariant(u"-Infinity"_s) << QString();
    QTest::newRow("price in letters") << u"lsdj"_s << QVariant(u"abc"_s) << QString();
    QTest::newRow("price nan") << u"lsdj"_s << QVariant(u"nan"_s) << QString();
    QTest::newRow("limit with a fraction") << u"MaxSL"_s << QVariant(u"1.5"_s) << QString();
    QTest::newRow("metre weight as text") << u"mz"_s << QVariant(u"2.5"_s) << u"2.5"_s;
    QTest::newRow("limit as text") << u"MinSL"_s << QVariant(u"12"_s) << u"12"_s;
}

// The catalogue's numbers come as any value; one that is no finite number is refused
// by the store itself, whoever hands it over, and a number in text is stored as a number.
void TestProducts::storedNumbersAreNumbers()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, stored);
    Fixture f;
    ProductCatalog catalog(f.app.db());
    // The row is read from p1 and only one field replaced, so every other value is one the store
    // accepts.
    ProductValues row = *catalog.product(f.p1);
    const int before = f.t.db().scalar(u"select count(*) from cpInfo"_s).toInt();
    QVariant *field = column == u"mz"_s      ? &row.mz
                    : column == u"dbzzs"_s   ? &row.dbzzs
                    : column == u"lsdj"_s    ? &row.lsdj
                    : column == u"MaxSL"_s   ? &row.MaxSL
                                             : &row.MinSL;
    *field = value;
    // With p1's id the save updates that row, and with 0 it inserts a new one, so each value goes
    // through both paths. A refusal is a DbError thrown by saveProduct.
    for (const int id : {f.p1, 0}) {
        row.AutoID = id;
        if (stored.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(DbError, catalog.saveProduct(row));
        } else {
            const int saved = catalog.saveProduct(row);
            // A fixed column name of the table above.
            const QVariant now = f.t.db().scalar(u"select %1 from cpInfo where AutoID = ?"_s.arg(column), {saved});
            // The value read back matches the text given and is not itself a string; "2.5" in mz
            // comes back as the number 2.5.
            QCOMPARE(now.toString(), stored);
            QVERIFY(now.typeId() != QMetaType::QString);
        }
    }
    // Only an accepted insert adds a row. p1's mz holds 2.5 after the mz update and keeps 1.25 in
    // every other row.
    QCOMPARE(f.t.db().scalar(u"select count(*) from cpInfo"_s).toInt(), before + (stored.isEmpty() ? 0 : 1));
    QCOMPARE(f.t.db().scalar(u"select mz from cpInfo where AutoID = ?"_s, {f.p1}).toString(),
             column == u"mz"_s && !stored.isEmpty() ? stored : u"1.25"_s);
}

void TestProducts::seriesCopyIsAllOrNothing()
{
    Fixture f;
    const QStringList before = f.catalogue();
    // Every insert into cpInfo now fails, so copying S1's products cannot succeed.
    f.failOn(u"cpInfo"_s, u"insert"_s);
    {
        TAF copy(f.app);
        copy.Kind = 1;
        copy.TargetMakerID = f.alu;
        copy.MakerName = u"Alu"_s;
        copy.SeriesID = f.aluS1;
        copy.SeriesName = u"S1"_s;
        copy.show();
        QCOMPARE(child<QLineEdit>(&copy, u"EditCurXl"_s)->text(), u"S1"_s);
        // RzBitBtn1 is the copy's OK; with no new name it is refused and the dialog stays.
        click(&copy, u"RzBitBtn1"_s);
        QCOMPARE(f.messages.texts(), QStringList{u"请输入新系列的名称!"_s});
        child<QLineEdit>(&copy, u"EditNewXl"_s)->setText(u"S1 copy"_s);
        click(&copy, u"RzBitBtn1"_s);
        // The failed copy still closes the dialog, and the failure box is the last one shown.
        QVERIFY(!copy.isVisible());
    }
    QCOMPARE(f.messages.texts().last(), u"复制失败!"_s);
    // Not even the new series row is left: the copy writes the series and its products together or
    // not at all.
    QCOMPARE(f.catalogue(), before);

    // PostgreSQL drops a trigger by name and table, SQLite by name only.
    f.t.db().exec(u"drop trigger fail_cpInfo"_s + (f.t.engine() == Engine::PostgreSQL ? u" on cpInfo"_s : QString()));
    // Copied directly, this time to Beta; the returned id is the new series, whose maker is Beta.
    const int copied = ProductCatalog(f.t.db()).copySeries(f.aluS1, u"S1"_s, f.beta, u"S1"_s);
    QCOMPARE(f.t.db().scalar(u"select cjInfoId from xlInfo where AutoID = ?"_s, {copied}).toInt(), f.beta);
    QSqlQuery q = f.t.db().query(u"select xcdm, pm, gg, mz, xl, kcsl, MaxSL, MinSL, lsdj from cpInfo where xlID = ? "
                                 "order by AutoID"_s,
                                 {copied});
    QStringList rows;
    while (q.next()) {
        rows << u"%1 %2 %3 %4 %5 %6 %7 %8 %9"_s.arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString())
                    .arg(q.value(3).toDouble()).arg(q.value(4).toInt()).arg(q.value(5).toInt()).arg(q.value(6).toInt())
                    .arg(q.value(7).toInt()).arg(q.value(8).toDouble());
    }
    // The retail price is not copied.
    QCOMPARE(rows, (QStringList{u"C-P1 P1 g 1.25 1 3 100 10 0"_s, u"C-P2 P2 g 1.25 1 3 100 10 0"_s}));
}

// target is the maker Alu, the series Alu/S1 or a product under S1. failingTable gets a failing
// delete trigger, and then only a critical box with the forced failure is checked; otherwise
// messages lists every box. removed names what must be gone from the catalogue. A maker delete
// asks and shows no success box, a series or product delete shows one, and an executed document
// blocks like a pending one.
void TestProducts::deletesAreAllOrNothing_data()
{
    QTest::addColumn<QString>("target");
    // What names P1 ("rkd_c", "xsd_c" or "dbd_c": a line of a pending document, "+executed"
    // one of an executed one); "free": nothing names P1 or P2, whose stock row is gone.
    QTest::addColumn<QString>("usedBy");
    QTest::addColumn<QString>("failingTable");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("removed");

    const QStringList none;
    const QString askMaker = u"删除厂家则会删除下属品名的全部规格,您确定继续吗?"_s;
    const QString askSeries = u"删除品名则会删除该品名的全部规格,您确定继续吗?"_s;
    const auto inUse = [](const QString &holder) { return u"此规格已经在%1中使用,无法删除!"_s.arg(holder); };
    QTest::newRow("maker") << u"maker"_s << u"free"_s << QString() << QStringList{askMaker}
                           << QStringList{u"Alu"_s, u"S1"_s, u"S2"_s, u"P1"_s, u"P2"_s, u"P3"_s};
    // An empty usedBy keeps P2's stock row, so the maker delete is refused for P2.
    QTest::newRow("maker, a product stocked")
        << u"maker"_s << QString() << QString()
        << QStringList{askMaker, u"厂家[Alu]下的产品[P2]已经在仓库[总仓]的库存中使用,无法删除!"_s} << none;
    QTest::newRow("maker, a product on a transfer")
        << u"maker"_s << u"dbd_c"_s << QString()
        << QStringList{askMaker, u"厂家[Alu]下的产品[P1]已经在调拨单[D9]中使用,无法删除!"_s} << none;
    QTest::newRow("maker, its row fails") << u"maker"_s << u"free"_s << u"cjInfo"_s << QStringList() << none;
    QTest::newRow("maker, products fail") << u"maker"_s << u"free"_s << u"cpInfo"_s << QStringList() << none;
    QTest::newRow("series") << u"series"_s << u"free"_s << QString() << QStringList{askSeries, u"删除成功!"_s}
                            << QStringList{u"S1"_s, u"P1"_s, u"P2"_s};
    QTest::newRow("series, a product on a pending sale")
        << u"series"_s << u"xsd_c"_s << QString()
        << QStringList{askSeries, u"系列[S1]中的产品[P1]已经在销售单[X9]中使用,无法删除!"_s} << none;
    QTest::newRow("series, its row fails") << u"series"_s << u"free"_s << u"xlInfo"_s << QStringList() << none;
    const QString askP1 = u"您确定要删除规格为[P1]的产品吗?"_s;
    QTest::newRow("stocked product") << u"P2"_s << QString() << QString()
                                     << QStringList{u"您确定要删除规格为[P2]的产品吗?"_s, inUse(u"仓库[总仓]的库存"_s)}
                                     << none;
    QTest::newRow("product on a pending purchase") << u"P1"_s << u"rkd_c"_s << QString()
                                                   << QStringList{askP1, inUse(u"入库单[R9]"_s)} << none;
    QTest::newRow("product on a pending sale") << u"P1"_s << u"xsd_c"_s << QString()
                                               << QStringList{askP1, inUse(u"销售单[X9]"_s)} << none;
    QTest::newRow("product on a transfer") << u"P1"_s << u"dbd_c"_s << QString()
                                           << QStringList{askP1, inUse(u"调拨单[D9]"_s)} << none;
    QTest::newRow("product on an executed purchase") << u"P1"_s << u"rkd_c+executed"_s << QString()
                                                     << QStringList{askP1, inUse(u"入库单[R9]"_s)} << none;
    QTest::newRow("free product") << u"P1"_s << QString() << QString() << QStringList{askP1, u"删除成功!"_s}
                                  << QStringList{u"P1"_s};
    QTest::newRow("free product fails") << u"P1"_s << QString() << u"cpInfo"_s << QStringList() << none;
}

void TestProducts::deletesAreAllOrNothing()
{
    QFETCH(QString, target);
    QFETCH(QString, usedBy);
    QFETCH(QString, failingTable);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, removed);
    Fixture f;
    QStringList expected = f.catalogue();
    // The first of each name is Alu's (S1) or the product's own.
    for (const QString &name : removed)
        expected.removeAt(expected.indexOf(name));
    if (usedBy == u"free"_s) {
        f.t.db().exec(u"delete from kcInfo"_s);
    } else if (!usedBy.isEmpty()) {
        // "rkd_c+executed" gives the line table rkd_c, the header rkd_m with key column rkdId, the
        // number column rkbh holding R9, and the state 已执行. Without "+executed" the state is 未执行.
        const QString lines = usedBy.section(u'+', 0, 0);
        const QString state = usedBy.endsWith(u"+executed"_s) ? u"已执行"_s : u"未执行"_s;
        // Fixed names of the table above; each document numbered as its kind's 9th.
        const QString header = lines.left(3) + u"_m"_s;
        const QString key = lines.left(3) + u"Id"_s;
        const QHash<QString, std::pair<QString, QString>> numbers{{u"rkd"_s, {u"rkbh"_s, u"R9"_s}},
                                                                  {u"xsd"_s, {u"xsbh"_s, u"X9"_s}},
                                                                  {u"dbd"_s, {u"dbdh"_s, u"D9"_s}}};
        const auto [numberColumn, number] = numbers.value(lines.left(3));
        // A header row numbered R9, X9 or D9, then one line of lx 1 that names P1 in it.
        const int document = f.t.db().insert(u"insert into %1 (zxzt, %2) values (?, ?)"_s.arg(header, numberColumn),
                                             {state, number});
        f.t.db().exec(u"insert into %1 (%2, cpId, lx) values (?, ?, 1)"_s.arg(lines, key), {document, f.p1});
    }
    if (!failingTable.isEmpty())
        f.failOn(failingTable, u"delete"_s);

    // A window opened after all rows are in place, so its tree and grid start from what is stored.
    TCpxlEditF window(f.app);
    window.show();
    // Each branch focuses its node, answers the one confirmation yes and clicks its delete button;
    // a product is picked from the grid of Alu/S1.
    if (target == u"maker"_s) {
        focusNode(&window, u"Alu"_s);
        f.messages.answers = {true};
        click(&window, u"btnCjDel"_s);
    } else if (target == u"series"_s) {
        focusNode(&window, u"Alu"_s, u"S1"_s);
        f.messages.answers = {true};
        click(&window, u"btnXlDel"_s);
    } else {
        focusNode(&window, u"Alu"_s, u"S1"_s);
        focusProduct(&window, target);
        f.messages.answers = {true};
        click(&window, u"btnCpDel"_s);
    }
    if (failingTable.isEmpty()) {
        QCOMPARE(f.messages.texts(), messages);
    } else {
        // A forced failure is reported as critical and carries the database's error text.
        QCOMPARE(f.messages.entries.last().icon, Messages::Icon::Critical);
        QVERIFY(f.messages.texts().last().contains(u"forced failure"_s));
    }
    // Exactly the removed names are gone, the rest kept in maker, series, product order.
    QCOMPARE(f.catalogue(), expected);
    // What is shown follows what is stored.
    QCOMPARE(treeText(&window).contains(u"Alu"_s), !removed.contains(u"Alu"_s));
    QCOMPARE(shownProducts(&window).contains(u"P1"_s), !removed.contains(u"P1"_s));
}

// Makers and series added one after another show in the tree once the dialog closes.
void TestProducts::treeShowsWhatTheAddDialogsSaved()
{
    Fixture f;
    TCpxlEditF window(f.app);
    window.show();
    // whenModal catches the TCjEditF that btnCjAdd opens; two makers are saved in one opening,
    // then the dialog is closed.
    whenModal<TCjEditF>([](TCjEditF *dialog) {
        for (const QString &name : {u"新厂甲"_s, u"新厂乙"_s}) {
            child<QLineEdit>(dialog, u"EditCjmc"_s)->setText(name);
            click(dialog, u"btnOk"_s);
        }
        dialog->close();
    });
    click(&window, u"btnCjAdd"_s);
    // Both are in the tree once the dialog has returned.
    QVERIFY(treeText(&window).contains(u"新厂甲"_s));
    QVERIFY(treeText(&window).contains(u"新厂乙"_s));
    // The new series is added under the focused new maker.
    focusNode(&window, u"新厂甲"_s);
    whenModal<TXlEditF>([](TXlEditF *dialog) {
        child<QLineEdit>(dialog, u"EditXlmc"_s)->setText(u"新系列"_s);
        click(dialog, u"btnOk"_s);
        dialog->close();
    });
    click(&window, u"btnXlAdd"_s);
    // Three entries from the new maker on: the maker, its new series indented, then the second new
    // maker, so the series went under the right maker.
    QCOMPARE(treeText(&window).mid(treeText(&window).indexOf(u"新厂甲"_s), 3),
             (QStringList{u"新厂甲"_s, u"  新系列"_s, u"新厂乙"_s}));
    // No box came up at all.
    QCOMPARE(f.messages.texts(), QStringList());
}

// inTheDialog true deletes the row after its edit dialog opened and before OK. false deletes it
// before the button is clicked, so the window reports it without opening a dialog; a delete asks
// its confirmation first.
void TestProducts::rowsDeletedMeanwhile_data()
{
    QTest::addColumn<QString>("row");          // what another workstation deletes
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("inTheDialog");     // deleted while the dialog is open, then 确定
    QTest::addColumn<QStringList>("messages");
    const QString maker = u"厂家[Alu]已被其他工作站删除!"_s;
    const QString series = u"系列[S1]已被其他工作站删除!"_s;
    const QString product = u"产品[P1]已被其他工作站删除!"_s;
    QTest::newRow("maker edited") << u"Alu"_s << u"btnCjEdit"_s << true << QStringList{maker};
    QTest::newRow("series edited") << u"S1"_s << u"btnXlEdit"_s << true << QStringList{series};
    QTest::newRow("product edited") << u"P1"_s << u"btnCpEdit"_s << true << QStringList{product};
    QTest::newRow("maker to edit") << u"Alu"_s << u"btnCjEdit"_s << false << QStringList{maker};
    QTest::newRow("series to edit") << u"S1"_s << u"btnXlEdit"_s << false << QStringList{series};
    QTest::newRow("product to edit") << u"P1"_s << u"btnCpEdit"_s << false << QStringList{product};
    QTest::newRow("maker to delete") << u"Alu"_s << u"btnCjDel"_s << false
                                     << QStringList{u"删除厂家则会删除下属品名的全部规格,您确定继续吗?"_s, maker};
    QTest::newRow("series to delete") << u"S1"_s << u"btnXlDel"_s << false
                                      << QStringList{u"删除品名则会删除该品名的全部规格,您确定继续吗?"_s, series};
    QTest::newRow("product to delete") << u"P1"_s << u"btnCpDel"_s << false
                                       << QStringList{u"您确定要删除规格为[P1]的产品吗?"_s, product};
}

void TestProducts::rowsDeletedMeanwhile()
{
    QFETCH(QString, row);
    QFETCH(QString, button);
    QFETCH(bool, inTheDialog);
    QFETCH(QStringList, messages);
    Fixture f;
    QStringList expected = f.catalogue();
    expected.removeAt(expected.indexOf(row));
    // Alu maps to cjInfo, S1 to Alu's S1 in xlInfo, and anything else to P1 in cpInfo.
    const auto [table, id] = row == u"Alu"_s  ? std::pair{u"cjInfo"_s, f.alu}
                             : row == u"S1"_s ? std::pair{u"xlInfo"_s, f.aluS1}
                                              : std::pair{u"cpInfo"_s, f.p1};
    auto deleteRow = [&f, table, id] { f.t.db().exec(u"delete from %1 where AutoID = ?"_s.arg(table), {id}); };

    TCpxlEditF window(f.app);
    window.show();
    if (row == u"Alu"_s) {
        focusNode(&window, u"Alu"_s);
    } else {
        focusNode(&window, u"Alu"_s, u"S1"_s);
        if (row == u"P1"_s)
            focusProduct(&window, u"P1"_s);
    }
    if (!inTheDialog)
        deleteRow();
    bool opened = false;
    // whenModal<QDialog> takes whatever dialog comes up. It deletes the row, clicks OK, and
    // rejects the dialog if the refusal left it open, so the modal call returns.
    QTimer *driver = whenModal<QDialog>([&](QDialog *dialog) {
        opened = true;
        deleteRow();
        click(dialog, u"btnOk"_s);
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
    f.messages.answers = {true};
    click(&window, button);
    // No dialog came up, so the driver, whose lambda refers to this function's locals, is deleted
    // here.
    if (!opened)
        delete driver;
    QCOMPARE(opened, inTheDialog);
    QCOMPARE(f.messages.texts(), messages);
    // The report is a warning.
    QCOMPARE(f.messages.entries.last().icon, Messages::Icon::Warning);
    // Only the row deleted meanwhile is gone; the window wrote nothing.
    QCOMPARE(f.catalogue(), expected);
}

// node "Alu/S2" focuses a series and "Beta" a maker. typed entries are "field=text", ok is the
// dialog's accept button, and deleted is S2 or Beta. mniN7 and k1 are actions, the rest buttons.
// The two series rows move or copy to Beta while Beta is being deleted.
void TestProducts::parentDeletedBeforeOk_data()
{
    QTest::addColumn<QString>("node");      // maker/series focused in the tree
    QTest::addColumn<QString>("command");   // the button or menu item that opens the dialog
    QTest::addColumn<QStringList>("typed"); // "field=text": typed, or picked in a list
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("deleted");   // the parent another workstation deletes meanwhile
    QTest::addColumn<QString>("refusal");
    const QString series = u"系列已被其他工作站删除!"_s;
    const QString maker = u"厂家已被其他工作站删除!"_s;
    QTest::newRow("product added") << u"Alu/S2"_s << u"btnCpAdd"_s << QStringList{u"EditMC=N1"_s, u"EditMZ=0.9"_s}
                                   << u"btnOk"_s << u"S2"_s << series;
    QTest::newRow("product copied") << u"Alu/S2"_s << u"mniN7"_s << QStringList{u"EditMC=N1"_s} << u"btnOk"_s << u"S2"_s
                                    << series;
    QTest::newRow("series added") << u"Beta"_s << u"btnXlAdd"_s << QStringList{u"EditXlmc=S9"_s} << u"btnOk"_s
                                  << u"Beta"_s << maker;
    QTest::newRow("series moved") << u"Alu/S2"_s << u"btnXlEdit"_s << QStringList{u"CmbCj=Beta"_s} << u"btnOk"_s
                                  << u"Beta"_s << maker;
    QTest::newRow("series copied") << u"Alu/S2"_s << u"k1"_s << QStringList{u"cmbCj=Beta"_s, u"EditNewXl=S9"_s}
                                   << u"RzBitBtn1"_s << u"Beta"_s << maker;
}

// A dialog that makes a product or series under its parent, or moves it to another,
// is open while another workstation deletes that parent: OK is refused and writes
// nothing, so nothing is left naming a parent that is gone.
void TestProducts::parentDeletedBeforeOk()
{
    QFETCH(QString, node);
    QFETCH(QString, command);
    QFETCH(QStringList, typed);
    QFETCH(QString, ok);
    QFETCH(QString, deleted);
    QFETCH(QString, refusal);
    Fixture f;
    TCpxlEditF window(f.app);
    window.show();
    focusNode(&window, node.section(u'/', 0, 0), node.section(u'/', 1));
    QStringList afterDelete;
    bool opened = false;
    QTimer *driver = whenModal<QDialog>([&](QDialog *dialog) {
        opened = true;
        // Each step splits at "=": "EditMZ=0.9" puts 0.9 into EditMZ.
        for (const QString &step : typed) {
            QWidget *field = child<QWidget>(dialog, step.section(u'=', 0, 0));
            const QString text = step.section(u'=', 1);
            if (auto *list = qobject_cast<QComboBox *>(field)) {
                // Typed on the closed list, as a person picks by its first letters.
                list->setFocus();
                QTest::keyClicks(list, text);
                // The pick is checked before OK, so a refusal cannot come from a wrong maker.
                QCOMPARE(list->currentText(), text);
            } else {
                field->setFocus();
                // The field's text is selected first, so the typed text replaces what the dialog
                // put in.
                qobject_cast<QLineEdit *>(field)->selectAll();
                typeText(field, text);
            }
        }
        // A second catalogue on the test database does the delete in place of the other
        // workstation. It must go through, since no product of S2 or of Beta is stocked.
        ProductCatalog other(f.t.db());
        const Refusal gone =
            deleted == u"S2"_s ? other.deleteSeries(f.aluS2, deleted) : other.deleteMaker(f.beta, deleted);
        QVERIFY(!gone.refused());
        // The catalogue right after the delete is what OK must leave unchanged.
        afterDelete = f.catalogue();
        click(dialog, ok);
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
    // The two menu commands are QActions, found by object name and triggered.
    if (command == u"mniN7"_s || command == u"k1"_s)
        child<QAction>(&window, command)->trigger();
    else
        click(&window, command);
    if (!opened)
        delete driver;
    QVERIFY(opened);
    QCOMPARE(f.messages.texts(), QStringList{refusal});
    QCOMPARE(f.messages.entries.last().icon, Messages::Icon::Warning);
    QCOMPARE(f.catalogue(), afterDelete);
}

// A product moved to another series is written under that series' lock too.
void TestProducts::productMovedToADeletedSeries()
{
    Fixture f;
    ProductCatalog catalog(f.app.db());
    // read is the product as a window would hold it, taken before Beta's S1 is deleted.
    const ProductValues read = *catalog.product(f.p3);
    QVERIFY(!ProductCatalog(f.t.db()).deleteSeries(f.betaS1, u"S1"_s).refused());
    ProductValues moved = read;
    moved.xlID = f.betaS1;
    try {
        // Saved with the values read before as the second argument; the missing target series
        // comes back as a VanishedRow.
        catalog.saveProduct(moved, read);
        QFAIL("moved into a series that is gone");
    } catch (const VanishedRow &e) {
        QCOMPARE(e.text(), u"系列已被其他工作站删除!"_s);
    }
    // p3 still belongs to Alu's S2.
    QCOMPARE(f.t.db().scalar(u"select xlID from cpInfo where AutoID = ?"_s, {f.p3}).toInt(), f.aluS2);
}

void TestProducts::treeFollowsTheKindAndTheFocus()
{
    Fixture f;
    // A maker without series, to show a maker node with no children and an empty grid.
    f.addMaker(u"Empty"_s, 1);
    TCpxlEditF window(f.app);
    // The tester checks the tree's model for consistency from before the first show through every
    // reload below.
    QAbstractItemModelTester tester(child<QTreeView>(&window, u"cxTreeList1"_s)->model());
    window.show();
    QCOMPARE(treeText(&window), (QStringList{u"Alu"_s, u"  S1"_s, u"  S2"_s, u"Beta"_s, u"  S1"_s, u"Empty"_s}));
    focusNode(&window, u"Alu"_s);
    // A maker node lists the products of all its series, here S1's P1 and P2 and S2's P3.
    QCOMPARE(shownProducts(&window), (QStringList{u"P1"_s, u"P2"_s, u"P3"_s}));
    auto *grid = child<DataGrid>(&window, u"cxGrid1"_s);
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), u"型材代码"_s);
    // Column 3 is hidden and column 12 shown for profiles; for hardware it is the other way round.
    QVERIFY(grid->isColumnHidden(3) && !grid->isColumnHidden(12));
    focusNode(&window, u"Beta"_s, u"S1"_s);
    QCOMPARE(shownProducts(&window), QStringList{u"P4"_s});
    focusNode(&window, u"Empty"_s);
    QCOMPARE(shownProducts(&window), QStringList());

    // rb2 switches to kind 2, and the tree then holds only kind-2 makers.
    click(&window, u"rb2"_s);
    QCOMPARE(treeText(&window), (QStringList{u"Hw"_s, u"  H1"_s}));
    focusNode(&window, u"Hw"_s, u"H1"_s);
    QCOMPARE(shownProducts(&window), QStringList{u"P5"_s});
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), u"五金名称"_s);
    QVERIFY(!grid->isColumnHidden(3) && grid->isColumnHidden(12));

    // Adding a product needs a series; a maker node is refused.
    focusNode(&window, u"Hw"_s);
    click(&window, u"btnCpAdd"_s);
    QCOMPARE(f.messages.texts(), QStringList{u"请选择品名!"_s});
}

// Opened through app.choosers().product with a caption, the kind as text and false as the third
// field. Each btnChoose passes the current row to the callback and leaves the chooser open, and
// reject then ends it with no row returned.
void TestProducts::chooserHandsOverEveryPick()
{
    Fixture f;
    registerMasterdataWindows(f.app);
    QVERIFY(f.app.choosers().product);
    QVERIFY(f.app.windows().isRegistered(WindowKind::Products));
    bool stayedOpen = true;
    QString caption;
    whenModal<TCpxlEditF>([&](TCpxlEditF *chooser) {
        caption = chooser->windowTitle();
        QVERIFY(child<QToolButton>(chooser, u"btnChoose"_s)->isVisible());
        focusNode(chooser, u"Alu"_s);
        for (const QString &name : {u"P3"_s, u"P1"_s, u"P2"_s}) {
            focusProduct(chooser, name);
            click(chooser, u"btnChoose"_s);
            stayedOpen = stayedOpen && chooser->isVisible();
        }
        chooser->reject();
    });
    QList<ProductRow> picks;
    const std::optional<ProductRow> returned = f.app.choosers().product(
        nullptr, {u"型材产品选择-入库"_s, u"1"_s, false}, [&](const ProductRow &row) { picks << row; });
    QVERIFY(!returned);
    QVERIFY(stayedOpen);
    QCOMPARE(caption, u"型材产品选择-入库"_s);
    QCOMPARE(picks.size(), 3);
    // Picks arrive in click order, P3, P1 and P2, each with its id, name, series, metre weight and
    // code.
    QCOMPARE(picks[0].AutoID, f.p3);
    QCOMPARE(picks[1].pm, u"P1"_s);
    QCOMPARE(picks[2].xlID, f.aluS1);
    QCOMPARE(picks[2].mz, 1.25);
    QCOMPARE(picks[2].xcdm, u"C-P2"_s);
    // The whole row comes along.
    QCOMPARE(picks[2].columns.size(), 18);
}

// With true as the third field, the first pick ends the chooser and returns that row, here by a
// double-click, and the callback is still called once. Kind "2" shows only hardware makers and
// disables the profiles radio button.
void TestProducts::chooserReturnsOnChoose()
{
    Fixture f;
    registerMasterdataWindows(f.app);
    QStringList tree;
    bool profilesEnabled = true;
    whenModal<TCpxlEditF>([&](TCpxlEditF *chooser) {
        tree = treeText(chooser);
        profilesEnabled = child<QRadioButton>(chooser, u"rb1"_s)->isEnabled();
        focusNode(chooser, u"Hw"_s, u"H1"_s);
        focusProduct(chooser, u"P5"_s);
        // A double-click in a chooser picks.
        auto *grid = child<DataGrid>(chooser, u"cxGrid1"_s);
        emit grid->doubleClicked(grid->currentIndex());
    });
    int calls = 0;
    const std::optional<ProductRow> returned = f.app.choosers().product(
        nullptr, {u"五金产品选择-入库"_s, u"2"_s, true}, [&](const ProductRow &) { ++calls; });
    QVERIFY(returned);
    QCOMPARE(returned->AutoID, f.p5);
    QCOMPARE(returned->pm, u"P5"_s);
    QCOMPARE(calls, 1);
    QCOMPARE(tree, (QStringList{u"Hw"_s, u"  H1"_s}));
    QVERIFY(!profilesEnabled);
}

void TestProducts::maintenanceInAChooserNeedsTheRight()
{
    Fixture f;
    registerMasterdataWindows(f.app);
    // A user with an empty password and one role that is not 产品及系列维护, logged in through setLogin.
    const int clerk = f.t.db().insert(u"insert into userInfo (uname, upass, utruename) values ('clerk', '', 'clerk')"_s);
    f.t.db().exec(u"insert into role (userid, rolename, flag) values (?, '采购订单', 1)"_s, {clerk});
    f.app.setLogin(clerk, u"clerk"_s);
    const QStringList before = f.catalogue();
    const QStringList maintenance{u"btnCjAdd"_s, u"btnCjDel"_s, u"btnXlDel"_s, u"btnCpAdd"_s,
                                  u"btnCpEdit"_s, u"btnCpDel"_s, u"btnImport1"_s};
    QStringList enabled;
    int picks = 0;
    whenModal<TCpxlEditF>([&](TCpxlEditF *chooser) {
        for (const QString &name : maintenance) {
            if (child<QToolButton>(chooser, name)->isEnabled())
                enabled << name;
        }
        focusNode(chooser, u"Alu"_s, u"S1"_s);
        focusProduct(chooser, u"P1"_s);
        // Two yes answers in case a delete asks. btnCpDel and btnXlDel are disabled, so their
        // clicks do nothing and the catalogue stays as it was.
        f.messages.answers = {true, true};
        click(chooser, u"btnCpDel"_s);
        click(chooser, u"btnXlDel"_s);
        // Export and choose stay usable without the right, and the choose counts one pick.
        QVERIFY(child<QToolButton>(chooser, u"RzToolButton1"_s)->isEnabled());
        click(chooser, u"btnChoose"_s);
        chooser->reject();
    });
    f.app.choosers().product(nullptr, {u"型材产品选择-销售"_s, u"1"_s, false}, [&](const ProductRow &) { ++picks; });
    QCOMPARE(enabled, QStringList());
    QCOMPARE(f.catalogue(), before);
    QCOMPARE(picks, 1);

    // With the right, the same chooser offers the commands; the import once it is there.
    f.t.db().exec(u"insert into role (userid, rolename, flag) values (?, '产品及系列维护', 1)"_s, {clerk});
    f.app.windows().registerDialog(WindowKind::ProductImport, [](AppContext &, QWidget *) -> QDialog * { return nullptr; });
    whenModal<TCpxlEditF>([&](TCpxlEditF *chooser) {
        enabled.clear();
        for (const QString &name : maintenance) {
            if (child<QToolButton>(chooser, name)->isEnabled())
                enabled << name;
        }
        chooser->reject();
    });
    // An empty callback, as nothing is picked.
    f.app.choosers().product(nullptr, {u"型材产品选择-销售"_s, u"1"_s, false}, {});
    QCOMPARE(enabled, maintenance);
}

void TestProducts::exportAsksBeforeReplacingAndTellsFailures()
{
    Fixture f;
    TCpxlEditF window(f.app);
    window.show();
    focusNode(&window, u"Alu"_s, u"S1"_s);
    // The target already exists with the text old, so the first two exports meet it.
    const QString target = f.folder.filePath(u"材料导出.xlsx"_s);
    writeFile(target, "old");
    // Drives the QFileDialog the export opens through its file name field, accepting it from
    // inside the modal, then clicks the export button.
    auto exportTo = [&](const QString &name) {
        whenModal<QFileDialog>([name](QFileDialog *dialog) {
            dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(name);
            static_cast<QDialog *>(dialog)->accept();
        });
        click(&window, u"RzToolButton1"_s);
    };

    f.messages.answers = {false};
    // A name without extension still meets the existing .xlsx file of that name, so the overwrite
    // question comes, and the answer no leaves the file as it was.
    exportTo(f.folder.filePath(u"材料导出"_s));
    QCOMPARE(f.messages.texts(), QStringList{u"该文件已经存在,要覆盖吗"_s});
    QCOMPARE(readFile(target), QByteArray("old"));

    f.messages.clear();
    f.messages.answers = {true};
    exportTo(target);
    QCOMPARE(f.messages.texts(), (QStringList{u"该文件已经存在,要覆盖吗"_s, u"文件导出成功!"_s}));
    // The exported sheet has the field names in row 2 from column B and the focused series'
    // products below it, P1 and P2, with nothing after them.
    const QHash<QString, XlsxCell> cells = readXlsxSheet(target);
    QCOMPARE(cells.value(u"B2"_s).value, u"xcdm"_s);
    QCOMPARE(cells.value(u"C3"_s).value, u"P1"_s);
    QCOMPARE(cells.value(u"C4"_s).value, u"P2"_s);
    QVERIFY(!cells.contains(u"C5"_s));

    f.messages.clear();
    // A folder that does not exist: no overwrite question, only the failure, as a warning.
    exportTo(f.folder.filePath(u"missing/材料导出"_s));
    QCOMPARE(f.messages.texts(), QStringList{u"文件导出失败!"_s});
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
}

QTEST_MAIN(TestProducts)
#include "dbt_products.moc"
