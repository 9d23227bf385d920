/*
 * Tests the document lists for purchases, sales and transfers: the filters that DocumentList::load
 * applies, deletion that refuses a document executed after the list was loaded, the value shown
 * for a transfer, and list windows that keep their filter and current row after a change. Helpers
 * write header and line rows straight through Db and read back column 1 of a DataTable or grid.
 * ListFixture builds an AppFixture with a second warehouse, a customer and a hardware product, and
 * answers the warehouse chooser from a queue. Editors open modally, so each editor action is
 * queued with whenModal before the button that opens the editor is clicked.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "DataGrid.h"
#include "DocumentEditor.h"
#include "DocumentFixture.h"
#include "DocumentList.h"
#include "DocumentListFrm.h"
#include "DocumentWindows.h"
#include "Lookups.h"
#include "ModalDriver.h"
#include "Progress.h"
#include "RecordingMessages.h"
#include "Typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

Q_DECLARE_METATYPE(DocumentListFilter)

namespace {

// Inserts a purchase header with 未结算 and one line (product 1, lx 2, quantity 1, price 1) and
// returns the header id. By default the document is 未执行, made by 经理, with isth 0, which the
// returns filter leaves out.
int addPurchase(Db &db, const QString &number, const QDateTime &time, const QString &state = u"未执行"_s,
                const QString &czr = u"经理"_s, int isth = 0)
{
    const int id = db.insert(u"insert into rkd_m (rkbh, rksj, zxzt, jszt, czr, isth) values (?, ?, ?, '未结算', ?, ?)"_s,
                             {number, time, state, czr, isth});
    // The line lets the deletion test check that lines go with their header and that only that
    // header's lines are removed.
    db.exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj) values (?, 1, 2, 1, 1)"_s, {id});
    return id;
}

// Reads column 1 of each row in load order, so a comparison also checks the ordering, e.g. newest
// first.
QStringList numbers(const DataTable &table)
{
    QStringList list;
    for (int r = 0; r < table.rowCount(); ++r)
        list << table.value(r, 1).toString();
    return list;
}

// Fixed in 2026 so that filter rows can name exact dates that do not depend on today.
QDateTime at(int month, int day, const QTime &time = QTime(10, 0))
{
    return QDateTime(QDate(2026, month, day), time);
}

// Kind picks the tables, the columns and the list window; Change picks the action the window test
// performs.
enum class Kind { Purchase, Sales, Transfer };
enum class Change { New, Edited, Executed, Deleted };

// Documents of one kind from two warehouses, each with a hardware line: A and B from
// 一号仓 two months ago, C from 二号仓 this month; the choosers answer as a person would.
struct ListFixture : AppFixture
{
    // data works on the fixture's test database, and its warehouse is the fixture's 一号仓. other is
    // 二号仓. warehouses is the queue that the warehouse chooser consumes.
    DocumentData data{t.db()};
    int other = 0;
    int customer = 0;
    int hardware = 0;
    QList<int> warehouses;

    ListFixture()
    {
        other = addWarehouse(u"二号仓"_s);
        customer = addCustomer(u"建材店"_s);
        hardware = data.addProduct(u"H1"_s, 2);
        // Each call takes the next queued id. An empty queue gives nullopt, so an unexpected extra
        // call sees no choice.
        app.choosers().warehouse = [this](QWidget *, const QString &) -> std::optional<int> {
            return warehouses.isEmpty() ? std::nullopt : std::optional<int>(warehouses.takeFirst());
        };
        app.choosers().supplier = [this](QWidget *, const QString &) { return std::optional<int>(data.supplier); };
        app.choosers().customer = [this](QWidget *, const QString &) { return std::optional<int>(customer); };
        app.loadPointsRule();
        registerDocumentWindows(app);
    }

    // Inserts an unexecuted header and one hardware line of quantity 1. For a transfer, the
    // destination is the warehouse that is not the source: source other gives destination
    // data.warehouse, and any other source gives other.
    void add(Kind kind, const QString &number, int warehouse, const QDateTime &time)
    {
        Db &db = t.db();
        switch (kind) {
        case Kind::Purchase: {
            const int id = db.insert(u"insert into rkd_m (rkbh, rksj, ckId, gysId, czr, zxzt, jszt, isth, yf, zzl) "
                                     "values (?, ?, ?, ?, '经理', '未执行', '未结算', 0, 0, 0)"_s,
                                     {number, time, warehouse, data.supplier});
            db.exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj) values (?, ?, 2, 1, 5)"_s, {id, hardware});
            break;
        }
        case Kind::Sales: {
            const int id = db.insert(u"insert into xsd_m (xsbh, xsrq, ckId, khId, fhr, yf, bzshl, isth, zxzt, jszt, zzl) "
                                     "values (?, ?, ?, ?, '经理', 0, 0, 0, '未执行', '未结算', 0)"_s,
                                     {number, time, warehouse, customer});
            db.exec(u"insert into xsd_c (xsdId, cpId, lx, xssl, dj) values (?, ?, 2, 1, 5)"_s, {id, hardware});
            break;
        }
        case Kind::Transfer: {
            const int id = db.insert(u"insert into dbd_m (dbdh, dbrq, dcckId, drckId, dbr, zxzt) "
                                     "values (?, ?, ?, ?, '经理', '未执行')"_s,
                                     {number, time, warehouse, warehouse == other ? data.warehouse : other});
            db.exec(u"insert into dbd_c (dbdId, cpId, lx, sl) values (?, ?, 2, 1)"_s, {id, hardware});
            break;
        }
        }
    }

    // Returns the list window for the kind. The empty pointer after the switch is returned only
    // for a value outside the three kinds.
    std::unique_ptr<DocumentListFrm> open(Kind kind)
    {
        switch (kind) {
        case Kind::Purchase:
            return std::make_unique<TRkdF>(app);
        case Kind::Sales:
            return std::make_unique<TXsdF>(app);
        case Kind::Transfer:
            return std::make_unique<TDbdF>(app);
        }
        return {};
    }

    // The numbers of the kind's documents that come from the warehouse.
    QStringList numbersFrom(Kind kind, int warehouse)
    {
        // Transfers are matched on dcckId, the column that add fills with its warehouse argument.
        // This matches the list's 调出 (source) filter.
        const QString sql = kind == Kind::Purchase ? u"select rkbh from rkd_m where ckId = ? order by rkbh"_s
                            : kind == Kind::Sales  ? u"select xsbh from xsd_m where ckId = ? order by xsbh"_s
                                                   : u"select dbdh from dbd_m where dcckId = ? order by dbdh"_s;
        return columnValues(t.db(), sql, {warehouse});
    }
};

// Sorted, so comparisons ignore the grid's row order and line up with numbersFrom, which orders by
// number.
QStringList listed(DataGrid *grid)
{
    QStringList numbers;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        numbers << grid->model()->index(r, 1).data().toString();
    numbers.sort();
    return numbers;
}

// Clicks the centre of the cell's visual rectangle, so the row must be on screen. Row -1 gives an
// invalid index.
void clickCell(DataGrid *grid, int row, int column)
{
    const QModelIndex index = grid->model()->index(row, column);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

// Returns the first row whose column 1 equals the number, or -1 when none does.
int rowOf(DataGrid *grid, const QString &number)
{
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        if (grid->model()->index(r, 1).data().toString() == number)
            return r;
    }
    return -1;
}

// Returns the first column whose horizontal header equals the caption, or -1 when none does.
int columnOf(const QAbstractItemModel *model, const QString &caption)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    return -1;
}

// A hardware line typed by its code, with a quantity, as a person adds one.
void typeHardwareLine(DocumentEditor *editor, int row, const QString &quantity)
{
    // Shows the second tab so that its grid is on screen to be typed into.
    editor->findChild<QTabWidget *>(u"RzPageControl1"_s)->setCurrentIndex(1);
    auto *grid = editor->findChild<DataGrid *>(u"cxTreeList2"_s);
    // The code is typed only into an empty row. When the document is being edited, row 0 already
    // holds H1, and only the quantity changes.
    if (grid->model()->index(row, columnOf(grid->model(), u"五金代码"_s)).data().toString().isEmpty()) {
        typeIntoCell(grid, grid->model()->index(row, columnOf(grid->model(), u"五金代码"_s)), u"H1"_s);
        // A code typed into the last row makes the grid append an empty row, so row 0 leaves 2
        // rows. QTRY waits for that row to appear.
        QTRY_COMPARE(grid->model()->rowCount(), row + 2);
    }
    typeIntoCell(grid, grid->model()->index(row, columnOf(grid->model(), u"数量"_s)), quantity);
}

} // namespace

// Lets Kind and Change serve as QTest data columns.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Change)

// The document lists: their one statement with its filters, and deletion.
class TestLists : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function.
    void init() { PLDR_REQUIRE_ENGINE(); }
    void filters_data();
    void filters();
    void deletionTakesOnlyUnexecutedDocumentsWithTheirLines();
    void transferValue_data();
    void transferValue();
    void purchaseListWindow();
    void changeKeepsTheFilterAndTheRow_data();
    void changeKeepsTheFilterAndTheRow();
};

// Each expected list is in load order. The default filter for 2026-03-15 keeps March's unexecuted
// documents, newest first. R-last (3/31 23:59:59) comes before R-quote (3/1 00:00). R-next (4/1
// 00:00) and R-done (executed) are left out.
void TestLists::filters_data()
{
    QTest::addColumn<DocumentListFilter>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("this month, unexecuted, newest first")
        << DocumentListFilter::defaultFor(DocumentKind::Purchase, QDate(2026, 3, 15))
        << QStringList{u"R-last"_s, u"R-quote"_s};
    DocumentListFilter quote;
    quote.from = QDate(2026, 3, 1);
    quote.to = QDate(2026, 3, 31);
    quote.operatorName = u"O'Brien -- ?"_s;
    // Only an exact operator name matches. R-quote's "O'Brien" is not the same as "O'Brien -- ?",
    // and R-next lies outside March. The quote, the dashes and the question mark must match as
    // plain text.
    QTest::newRow("operator with a quote, last day at 23:59:59") << quote << QStringList{u"R-last"_s};
    DocumentListFilter executed;
    executed.state = u"已执行"_s;
    // No date range: R-done (3/10) comes before R-feb (2/10), newest first.
    QTest::newRow("executed, all months") << executed << QStringList{u"R-done"_s, u"R-feb"_s};
    DocumentListFilter returns;
    returns.returnsOnly = true;
    // R-feb is the only purchase with isth 1.
    QTest::newRow("returns") << returns << QStringList{u"R-feb"_s};
    DocumentListFilter noSupplier;
    noSupplier.partyId = -1;
    // No party has id -1, so no row is listed.
    QTest::newRow("a name that matches nothing") << noSupplier << QStringList{};
}

// Each data row gets a fresh TestDb with the same five purchases.
void TestLists::filters()
{
    QFETCH(DocumentListFilter, filter);
    TestDb t;
    Db &db = t.db();
    addPurchase(db, u"R-quote"_s, at(3, 1, QTime(0, 0)), u"未执行"_s, u"O'Brien"_s);
    addPurchase(db, u"R-last"_s, at(3, 31, QTime(23, 59, 59)), u"未执行"_s, u"O'Brien -- ?"_s);
    addPurchase(db, u"R-next"_s, at(4, 1, QTime(0, 0)), u"未执行"_s, u"O'Brien -- ?"_s);
    addPurchase(db, u"R-done"_s, at(3, 10), u"已执行"_s);
    addPurchase(db, u"R-feb"_s, at(2, 10), u"已执行"_s, u"经理"_s, 1);
    const DataTable table = DocumentList(db, DocumentKind::Purchase).load(filter);
    QTEST(numbers(table), "expected");
}

// Loads a list, marks R1 executed behind its back, then deletes through it. Deleting R1 is refused
// with a message and its single line stays. Deleting R2 returns an empty string and removes its
// line, so one line is left in all. The table loaded earlier still holds 2 rows.
void TestLists::deletionTakesOnlyUnexecutedDocumentsWithTheirLines()
{
    TestDb t;
    Db &db = t.db();
    const int keep = addPurchase(db, u"R1"_s, at(3, 1));
    const int gone = addPurchase(db, u"R2"_s, at(3, 2));
    DocumentList list(db, DocumentKind::Purchase);
    const DataTable shown = list.load({});
    // Another workstation executes R1 after the list was loaded.
    db.exec(u"update rkd_m set zxzt = '已执行' where AutoID = ?"_s, {keep});
    QCOMPARE(list.remove(keep, u"R1"_s), u"此单号[R1]已执行,无法进行删除!"_s);
    QCOMPARE(list.remove(gone, u"R2"_s), QString());
    QCOMPARE(numbers(list.load({})), QStringList{u"R1"_s});
    QCOMPARE(db.scalar(u"select count(*) from rkd_c where rkdId = ?"_s, {keep}).toInt(), 1);
    QCOMPARE(db.scalar(u"select count(*) from rkd_c"_s).toInt(), 1);
    QCOMPARE(shown.rowCount(), 2);
}

// A transfer of 3 units at bar length 6000 from the source. In the first row, 30 matches the
// source's 100 / 10 = 10 per unit times 3. In the second row the only stock is in warehouse 9, the
// destination, so the value is 0.
void TestLists::transferValue_data()
{
    QTest::addColumn<QList<QVariantList>>("stock");   // cpId, ckId, xccd, sl, je
    QTest::addColumn<double>("value");
    QTest::newRow("one source row") << QList<QVariantList>{{1, 7, 6000, 10, 100}} << 30.0;
    QTest::newRow("none") << QList<QVariantList>{{1, 9, 6000, 10, 100}} << 0.0;
    // The line's own bar length, whatever other lengths the product has there.
    QTest::newRow("several bar lengths") << QList<QVariantList>{{1, 7, 6000, 10, 100}, {1, 7, 4000, 5, 40}} << 30.0;
}

// The stock rows are inserted with ckId 7 before the source warehouse exists. The first ckInfo
// insert must get id 1, which is checked, and then ckId 7 is moved to 1. This puts that stock in
// the source while the "none" row stays in warehouse 9.
void TestLists::transferValue()
{
    QFETCH(QList<QVariantList>, stock);
    TestDb t;
    Db &db = t.db();
    for (const QVariantList &row : stock)
        db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, je) values (?, ?, ?, ?, ?)"_s, row);
    const int source = db.insert(u"insert into ckInfo (ckmc) values ('源')"_s);
    QCOMPARE(source, 1);
    db.exec(u"update kcInfo set ckId = 1 where ckId = 7"_s);
    const int transfer = db.insert(u"insert into dbd_m (dbdh, dbrq, dcckId, drckId, zxzt) values ('D1', ?, 1, 9, '未执行')"_s,
                                   {at(3, 1)});
    db.exec(u"insert into dbd_c (dbdId, cpId, lx, sl, xccd) values (?, 1, 1, 3, 6000)"_s, {transfer});
    // The default transfer filter must include D1, dated 2026-03-01; exactly one row is expected.
    const DataTable table = DocumentList(db, DocumentKind::Transfer).load(DocumentListFilter::defaultFor(DocumentKind::Transfer));
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.value(0, u"dcck"_s).toString(), u"源"_s);
    QTEST(table.value(0, u"dbje"_s).toDouble(), "value");
}

// Builds an AppContext by hand, so the add button can be checked before and after document windows
// are registered.
void TestLists::purchaseListWindow()
{
    TestDb t;
    RecordingMessages messages;
    NullProgress progress;
    AppContext app(messages, progress);
    app.setDb(Db::open(t.config()));
    app.setLogin(1, u"经理"_s);
    Db &db = t.db();
    const QDate today = QDate::currentDate();
    // What the purchases name, so that they can be executed.
    const int supplier = db.insert(u"insert into gysInfo (gysmc, zhje) values ('供应商甲', 0)"_s);
    QCOMPARE(db.insert(u"insert into cpInfo (xcdm, pm, xl) values ('H1', '拉手', 2)"_s), 1);
    const int old = addPurchase(db, u"R-old"_s, QDateTime(today, QTime(8, 0)));
    const int warehouse = db.insert(u"insert into ckInfo (ckmc) values ('一号仓')"_s);
    db.exec(u"update rkd_m set gysId = ?, ckId = ? where AutoID = ?"_s, {supplier, warehouse, old});
    const int ret = addPurchase(db, u"R-ret"_s, QDateTime(today, QTime(9, 0)), u"未执行"_s, u"经理"_s, 1);
    // Dated last month, so the default filter (this month, unexecuted) leaves it out and 2 rows
    // are expected.
    addPurchase(db, u"R-earlier"_s, QDateTime(today.addMonths(-1), QTime(9, 0)));

    TRkdF list(app);
    QToolButton *add = list.findChild<QToolButton *>(u"btnAdd"_s);
    QVERIFY(!add->isEnabled());
    registerDocumentWindows(app);
    QVERIFY(add->isEnabled());
    list.show();
    DataGrid *grid = list.grid();
    QCOMPARE(grid->model()->rowCount(), 2);
    // R-ret (9:00) comes before R-old (8:00), newest first. It shows in red because it has isth 1.
    QCOMPARE(grid->model()->index(0, 1).data().toString(), u"R-ret"_s);
    QCOMPARE(grid->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // The date column displays formatted text, while its EditRole keeps the full QDateTime.
    QCOMPARE(grid->model()->index(0, 2).data().toString(), today.toString(u"yyyy-MM-dd 09:00:00"_s));
    QCOMPARE(grid->model()->index(0, 2).data(Qt::EditRole).toDateTime(), QDateTime(today, QTime(9, 0)));

    // Selects R-ret, then executes it outside the window. The confirmation is answered yes, so the
    // deletion reaches the refusal.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    db.exec(u"update rkd_m set zxzt = '已执行' where AutoID = ?"_s, {ret});
    messages.answers = {true};
    list.findChild<QToolButton *>(u"btnDel"_s)->click();
    QCOMPARE(messages.texts(), (QStringList{u"您确定要删除入库编号[R-ret]这条记录?"_s, u"此单号[R-ret]已执行,无法进行删除!"_s}));
    // The reload keeps the list's filter, this month's unexecuted documents.
    QCOMPARE(grid->model()->rowCount(), 1);
    // All three purchases are still stored; R-ret is only filtered out of the reloaded list.
    QCOMPARE(db.scalar(u"select count(*) from rkd_m"_s).toInt(), 3);

    // So does the reload after an execution: the executed document leaves the list.
    messages.clear();
    messages.answers = {true};
    // After the reload, row 0 is R-old.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    list.findChild<QToolButton *>(u"btnExec"_s)->click();
    QCOMPARE(messages.texts().last(), u"入库单[R-old]执行入库成功!"_s);
    QCOMPARE(db.scalar(u"select zxzt from rkd_m where rkbh = 'R-old'"_s).toString(), u"已执行"_s);
    QCOMPARE(grid->model()->rowCount(), 0);
}

void TestLists::changeKeepsTheFilterAndTheRow_data()
{
    // Twelve rows in all: each of the three kinds with each of the four changes.
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Change>("change");
    for (const auto &[kind, name] : {std::pair{Kind::Purchase, "purchase"}, {Kind::Sales, "sales"}, {Kind::Transfer, "transfer"}}) {
        QTest::addRow("%s, new", name) << kind << Change::New;
        QTest::addRow("%s, edited", name) << kind << Change::Edited;
        QTest::addRow("%s, executed", name) << kind << Change::Executed;
        QTest::addRow("%s, deleted", name) << kind << Change::Deleted;
    }
}

// A list filtered by its warehouse and at document B keeps both after a document is
// saved, executed or deleted from it, as it does after a change made elsewhere.
void TestLists::changeKeepsTheFilterAndTheRow()
{
    QFETCH(Kind, kind);
    QFETCH(Change, change);
    // A and B are in 一号仓, dated two months back and one day apart. C is in 二号仓 and dated now.
    ListFixture f;
    const QDateTime earlier(QDate::currentDate().addMonths(-2), QTime(9, 0));
    f.add(kind, u"A"_s, f.data.warehouse, earlier);
    f.add(kind, u"B"_s, f.data.warehouse, earlier.addDays(1));
    f.add(kind, u"C"_s, f.other, QDateTime::currentDateTime());
    const std::unique_ptr<DocumentListFrm> list = f.open(kind);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    DataGrid *grid = list->grid();
    const bool transfer = kind == Kind::Transfer;
    // This month's purchases and sales, every month's transfers.
    QCOMPARE(listed(grid), (transfer ? QStringList{u"A"_s, u"B"_s, u"C"_s} : QStringList{u"C"_s}));

    // Transfers filter on the source warehouse, which has its own checkbox and combo box.
    auto *box = list->findChild<QCheckBox *>(transfer ? u"ck_dcck"_s : u"ck_ck"_s);
    auto *warehouse = list->findChild<QComboBox *>(transfer ? u"cmbDcck"_s : u"cmbCk"_s);
    // Opens the search panel, ticks the warehouse box, picks 一号仓 and applies with RzBitBtn1. After
    // this the list holds A and B.
    QTest::mouseClick(list->findChild<QToolButton *>(u"btnSearch"_s), Qt::LeftButton);
    QTest::mouseClick(box, Qt::LeftButton);
    warehouse->setCurrentIndex(warehouse->findText(u"一号仓"_s));
    QTest::mouseClick(list->findChild<QPushButton *>(u"RzBitBtn1"_s), Qt::LeftButton);
    QCOMPARE(listed(grid), (QStringList{u"A"_s, u"B"_s}));
    // Column 3 is chosen so the test can check that both the row and the column are kept.
    clickCell(grid, rowOf(grid, u"B"_s), 3);

    switch (change) {
    case Change::New:
        // The first warehouse choice gets 一号仓, so the new document counts for the first warehouse.
        // A second choice, if one is made, gets 二号仓.
        f.warehouses = {f.data.warehouse, f.other};
        // Registered before btnAdd is clicked because the editor blocks in its own modal loop. The
        // editor then sets the warehouse and the party, adds a line of 2 and saves.
        whenModal<DocumentEditor>([&](DocumentEditor *editor) {
            QTest::mouseClick(editor->findChild<QToolButton *>(u"btnCk"_s), Qt::LeftButton);
            QTest::mouseClick(editor->findChild<QToolButton *>(transfer ? u"RzToolButton5"_s : u"btnGys"_s), Qt::LeftButton);
            typeHardwareLine(editor, 0, u"2"_s);
            QTest::mouseClick(editor->findChild<QPushButton *>(u"btnSave"_s), Qt::LeftButton);
        });
        QTest::mouseClick(list->findChild<QToolButton *>(u"btnAdd"_s), Qt::LeftButton);
        break;
    case Change::Edited:
        // The editor opens on the current row, B, and saving sets its quantity to 3.
        whenModal<DocumentEditor>([&](DocumentEditor *editor) {
            typeHardwareLine(editor, 0, u"3"_s);
            QTest::mouseClick(editor->findChild<QPushButton *>(u"btnSave"_s), Qt::LeftButton);
        });
        QTest::mouseClick(list->findChild<QToolButton *>(u"btnEdit"_s), Qt::LeftButton);
        break;
    case Change::Executed:
        // Answers yes to the confirmation before the action runs.
        f.messages.answers = {true};
        QTest::mouseClick(list->findChild<QToolButton *>(u"btnExec"_s), Qt::LeftButton);
        break;
    case Change::Deleted:
        f.messages.answers = {true};
        QTest::mouseClick(list->findChild<QToolButton *>(u"btnDel"_s), Qt::LeftButton);
        break;
    }
    // Every change except deletion must end with a message containing 成功. On failure, all messages
    // are printed.
    QVERIFY2(f.messages.texts().last().contains(u"成功"_s) || change == Change::Deleted,
             qPrintable(f.messages.texts().join(u" / "_s)));
    const QStringList fromFirst = f.numbersFrom(kind, f.data.warehouse);
    // New adds a third document to 一号仓 and deletion leaves only A; editing and executing keep 2.
    QCOMPARE(fromFirst.size(), change == Change::New ? 3 : change == Change::Deleted ? 1 : 2);
    QVERIFY(box->isChecked());
    QCOMPARE(warehouse->currentText(), u"一号仓"_s);
    // The reloaded grid must show exactly the first warehouse's stored documents, so the warehouse
    // filter survived the reload.
    QCOMPARE(listed(grid), fromFirst);
    if (change != Change::Deleted) {
        // Deleting B removes the row it would return to, so row and column are checked only for
        // the other changes.
        QCOMPARE(grid->currentIndex().row(), rowOf(grid, u"B"_s));
        QCOMPARE(grid->currentIndex().column(), 3);
    }
    // The window must still render after the reload.
    QVERIFY(!list->grab().isNull());
}

QTEST_MAIN(TestLists)
#include "dbt_lists.moc"
