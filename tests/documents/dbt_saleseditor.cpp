/*
 * Drives the sales document editor TXsdEditF offscreen against a test database and checks both
 * what its grids and labels show and what it writes to xsd_m and xsd_c. A Fixture per test
 * supplies the database, a customer and helpers that read stored lines back as text. Free helpers
 * find grid columns by header caption, set cells through the model as an edit would, and press
 * save while capturing the first message shown. Each test builds an editor from a WindowRequest
 * (add, edit or view), fills it through the editor's public setters and grid edits, saves, and
 * then checks the database or a reopened editor.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "DataGrid.h"
#include "DocumentFixture.h"
#include "DocumentListFrm.h"
#include "DocumentWindows.h"
#include "ExecuteDocument.h"
#include "ModalDriver.h"
#include "SalesStore.h"
#include "XsdEditFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Test state for the helpers below: data supplies products, the warehouse id and counts, and
// customer is the id of a customer named 建材店 that the tests book to or type by name.
struct Fixture : AppFixture
{
    DocumentData data{t.db()};
    int customer = addCustomer(u"建材店"_s);

    // "lx xssl dj sjzl xccd xscd bzshl" of each stored line, in line order.
    QStringList lines(int documentId)
    {
        QStringList rows;
        QSqlQuery q = t.db().query(u"select lx, xssl, dj, sjzl, xccd, xscd, bzshl from xsd_c where xsdId = ? "
                                   "order by AutoID"_s,
                                   {documentId});
        while (q.next()) {
            QStringList values;
            for (int c = 0; c < 7; ++c)
                values << (q.value(c).isNull() ? u"-"_s : QString::number(q.value(c).toDouble()));
            rows << values.join(u' ');
        }
        return rows;
    }
    int documents() { return data.count(u"select count(*) from xsd_m"_s); }
    // A sale of one line to the customer on the day, as an earlier save left it.
    void addSale(int customerId, int productId, const QDate &day, double price)
    {
        // Numbers the header X1, X2, … from the current document count, so successive calls never
        // repeat a number, and stamps the day at midnight; bzshl, yf and isth are written as 0.
        const int id = t.db().insert(u"insert into xsd_m (xsbh, xsrq, khId, ckId, zxzt, jszt, bzshl, yf, isth) "
                                     "values (?, ?, ?, ?, '未执行', '未结算', 0, 0, 0)"_s,
                                     {u"X%1"_s.arg(documents() + 1), QDateTime(day, QTime(0, 0)), customerId,
                                      data.warehouse});
        // One line of type 2, the hardware kind in these tests, with quantity 1 at the given
        // price: the history the default-price cases expect GetDefaultPrice to follow.
        t.db().insert(u"insert into xsd_c (xsdId, cpId, lx, xssl, dj, bzshl) values (?, ?, 2, 1, ?, 0)"_s,
                      {id, productId, price});
    }
};

// Finds a column by its horizontal header caption rather than by a fixed index; returns -1 when no
// header matches, and an index built from -1 is invalid.
int columnOf(TXsdEditF &editor, const QString &gridName, const QString &caption)
{
    QAbstractItemModel *model = editor.findChild<DataGrid *>(gridName)->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    return -1;
}

// Sets a cell as an edit of the user would, by column caption.
void edit(TXsdEditF &editor, const QString &gridName, int row, const QString &caption, const QVariant &value)
{
    // Goes through the model's setData, as an edit in the grid would, so the editor's own
    // recalculation runs; the caption in the failure message names a column that was not found,
    // and the flags check fails on a read-only cell.
    QAbstractItemModel *model = editor.findChild<DataGrid *>(gridName)->model();
    const QModelIndex index = model->index(row, columnOf(editor, gridName, caption));
    QVERIFY2(index.isValid(), qPrintable(caption));
    QVERIFY(model->flags(index) & Qt::ItemIsEditable);
    QVERIFY(model->setData(index, value));
}

QVariant cell(TXsdEditF &editor, const QString &gridName, int row, const QString &caption)
{
    QAbstractItemModel *model = editor.findChild<DataGrid *>(gridName)->model();
    // Returns the display value, or an invalid QVariant when the caption is unknown or the row is
    // out of range.
    return model->index(row, columnOf(editor, gridName, caption)).data();
}

// An add request whose map presets the header fields the editor reads on open: a fixed number, the
// two state texts, the day, the rate in bzshl, zzl of 0 and a fhr value; the last argument becomes
// the window title, as the first test checks.
WindowRequest newSale(double documentRate = 0)
{
    return WindowRequest::add({{u"xsbh"_s, u"X2026030500007"_s},
                               {u"zxzt"_s, u"未执行"_s},
                               {u"jszt"_s, u"未结算"_s},
                               {u"xsrq"_s, QDate(2026, 3, 5)},
                               {u"bzshl"_s, documentRate},
                               {u"zzl"_s, 0},
                               {u"fhr"_s, u"经理"_s}},
                              u"添加销售单"_s);
}

void typeCustomer(TXsdEditF &editor, const QString &name)
{
    // Sets the editable combo's text as typing would and leaves resolving the name to the editor;
    // an empty string leaves no customer.
    editor.findChild<QComboBox *>(u"EditKh"_s)->setCurrentText(name);
}

QString save(Fixture &f, TXsdEditF &editor)
{
    // Earlier messages are cleared so that value(0) is this save's message; it yields an empty
    // string when the click showed nothing.
    f.messages.clear();
    editor.findChild<QPushButton *>(u"btnSave"_s)->click();
    return f.messages.texts().value(0);
}

} // namespace

// The sales document editor, offscreen.
class TestSalesEditor : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void lineArithmeticAndSave();
    void saveRefusals_data();
    void saveRefusals();
    void defaultPrice_data();
    void defaultPrice();
    void chosenCustomerOfASharedNameIsBooked();
    void shownTotalIsWhatExecutionBooks();
    void stockRowsAndViewMode();
    void stockPanelsSayNothingIsInStock_data();
    void stockPanelsSayNothingIsInStock();
    void executedElsewhereIsNotOverwritten();
    void addEditViewAndExecuteThroughTheList();
    void derivedWeightIsStoredRounded();
};

void TestSalesEditor::lineArithmeticAndSave()
{
    Fixture f;
    const int p1 = f.data.addProduct(u"A1"_s, 1, 1.2);
    const int p2 = f.data.addProduct(u"A2"_s, 1, 1);
    const int h1 = f.data.addProduct(u"H1"_s, 2);
    TXsdEditF editor(f.app, newSale());
    editor.show();
    QCOMPARE(editor.windowTitle(), u"添加销售单"_s);
    QCOMPARE(editor.findChild<QLineEdit *>(u"EditRkbh"_s)->text(), u"X2026030500007"_s);
    // No chooser is registered here: their buttons wait for one.
    for (const char *button : {"btnCk", "btnGys", "btnAdd", "RzToolButton3", "RzToolButton4"})
        QVERIFY(!editor.findChild<QToolButton *>(QLatin1String(button))->isEnabled());

    // Warehouse and customer are set by id directly, since the chooser buttons checked above are
    // disabled.
    editor.SetWarehouse(f.data.warehouse);
    editor.SetCustomer(f.customer);
    editor.AddChosenProfile(f.data.product(p1));
    editor.AddChosenProfile(f.data.product(p2));
    editor.AddChosenHardware(f.data.product(h1));
    // Row 0 of each grid is the entry line; chosen lines come after it.
    const QString g1 = u"cxTreeList1"_s;
    // A chosen profile starts with its sold length at the full bar length, 6000.
    QCOMPARE(cell(editor, g1, 1, u"销售长度"_s).toDouble(), 6000.0);
    edit(editor, g1, 1, u"销售长度"_s, 3000);
    edit(editor, g1, 1, u"数量"_s, 10);
    edit(editor, g1, 1, u"包装损耗率"_s, 0.05);
    edit(editor, g1, 1, u"单价"_s, 20);
    // 3000 / 1000 × 1.2 × 10 = 36; with no weighed total typed yet, the actual weight equals the
    // theoretical one.
    QCOMPARE(cell(editor, g1, 1, u"理论重量"_s).toDouble(), 36.0);
    QCOMPARE(cell(editor, g1, 1, u"实际重量"_s).toDouble(), 36.0);
    // Amount is actual weight × (1 + loss rate) × price: 36 × 1.05 × 20 = 756.
    QCOMPARE(cell(editor, g1, 1, u"金额"_s).toDouble(), 756.0);
    // The price was copied to the other line still at 0.
    QCOMPARE(cell(editor, g1, 2, u"单价"_s).toDouble(), 20.0);
    // A changed sold length alone is taken into the weight and amount.
    edit(editor, g1, 1, u"销售长度"_s, 1500);
    // Halving the sold length halves both: 1500 / 1000 × 1.2 × 10 = 18, and 18 × 1.05 × 20 = 378.
    QCOMPARE(cell(editor, g1, 1, u"理论重量"_s).toDouble(), 18.0);
    QCOMPARE(cell(editor, g1, 1, u"金额"_s).toDouble(), 378.0);
    edit(editor, g1, 2, u"数量"_s, 2);
    // The weighed total is spread over the lines by their theoretical weights (18 and 12).
    editor.findChild<QLineEdit *>(u"edtZZL"_s)->setText(u"50"_s);
    QCOMPARE(cell(editor, g1, 1, u"实际重量"_s).toDouble(), 30.0);
    QCOMPARE(cell(editor, g1, 2, u"实际重量"_s).toDouble(), 20.0);
    edit(editor, u"cxTreeList2"_s, 1, u"数量"_s, 3);
    edit(editor, u"cxTreeList2"_s, 1, u"单价"_s, 2.5);
    QCOMPARE(cell(editor, u"cxTreeList2"_s, 1, u"总金额"_s).toDouble(), 7.5);
    QCOMPARE(editor.findChild<QLabel *>(u"labZJE"_s)->text(), u"总金额:1,037.50"_s);

    QCOMPARE(save(f, editor), u"销售单保存成功!"_s);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    const int id = editor.DocID();
    // Each string is lx, xssl, dj, sjzl, xccd, xscd and bzshl: the profile lines keep the bar
    // length 6000 in xccd and the sold length in xscd, and the hardware line has neither.
    QCOMPARE(f.lines(id), (QStringList{u"1 10 20 30 6000 1500 0.05"_s, u"1 2 20 20 6000 6000 0"_s, u"2 3 2.5 - - - 0"_s}));
    QCOMPARE(f.t.db().scalar(u"select khId from xsd_m where AutoID = ?"_s, {id}).toInt(), f.customer);
    QCOMPARE(f.t.db().scalar(u"select zzl from xsd_m where AutoID = ?"_s, {id}).toDouble(), 50.0);
    // Every grid line carries its stored id now; the entry lines were not written.
    QVERIFY(editor.lines().profiles[1].isStored());
    // The entry rows stay entry rows and are not written, which is why three lines are stored from
    // two grids holding five rows.
    QVERIFY(editor.lines().profiles[0].isEntry());

    // Reopened, the lines read back as they were saved.
    TXsdEditF reopened(f.app, WindowRequest::edit(id));
    QCOMPARE(reopened.windowTitle(), u"修改销售单"_s);
    QCOMPARE(reopened.findChild<QComboBox *>(u"EditKh"_s)->currentText(), u"建材店"_s);
    // Opened for edit, row 0 holds the first stored line, its amount worked out from the stored
    // weight: 30 × 1.05 × 20 = 630.
    QCOMPARE(cell(reopened, g1, 0, u"金额"_s).toDouble(), 630.0);
    QCOMPARE(reopened.findChild<QLabel *>(u"labZJE"_s)->text(), u"总金额:1,037.50"_s);
}

void TestSalesEditor::saveRefusals_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<double>("meterWeight");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("soldLength");
    QTest::addColumn<bool>("isReturn");
    QTest::addColumn<QString>("message");

    // Each row sets up one product A1, which the messages name A1名, and one line, then expects the
    // first message of the save; the rows each trip one check, and only the last one saves.
    QTest::newRow("no customer") << u""_s << 1.0 << 1.0 << 6000.0 << false << u"请选择客户!"_s;
    QTest::newRow("unknown customer") << u"建材铺"_s << 1.0 << 1.0 << 6000.0 << false
                                      << u"客户名称填写错误,请核对后重新填写"_s;
    // The quantity is named first, although the weight is 0 as well.
    QTest::newRow("quantity 0") << u"建材店"_s << 1.0 << 0.0 << 6000.0 << false << u"型材[A1名]的出库数量为0,请填写!"_s;
    QTest::newRow("weight 0") << u"建材店"_s << 0.0 << 1.0 << 6000.0 << false
                              << u"型材[A1名]的型材销售实际重量必须大于0!"_s;
    // 6500 is longer than the 6000 bar; the return row shows that the length check holds whether
    // or not RzDBCheckBox1 is ticked.
    QTest::newRow("cut longer than the bar") << u"建材店"_s << 1.0 << 1.0 << 6500.0 << false
                                             << u"型材[A1名]的型材销售长度必须小于等于库存型材长度!"_s;
    QTest::newRow("return, cut longer than the bar") << u"建材店"_s << 1.0 << 1.0 << 6500.0 << true
                                                     << u"型材[A1名]的型材销售长度必须小于等于库存型材长度!"_s;
    // A length equal to the bar passes, so the check allows equality.
    QTest::newRow("cut as long as the bar") << u"建材店"_s << 1.0 << 1.0 << 6000.0 << false << u"销售单保存成功!"_s;
}

void TestSalesEditor::saveRefusals()
{
    QFETCH(QString, customer);
    QFETCH(double, meterWeight);
    QFETCH(double, quantity);
    QFETCH(double, soldLength);
    QFETCH(bool, isReturn);
    QFETCH(QString, message);
    Fixture f;
    const int p1 = f.data.addProduct(u"A1"_s, 1, meterWeight);
    TXsdEditF editor(f.app, newSale());
    editor.show();
    // With nothing chosen, the warehouse is checked first, so every row sees this message before
    // its own.
    QCOMPARE(save(f, editor), u"请选择仓库!"_s);
    editor.SetWarehouse(f.data.warehouse);
    typeCustomer(editor, customer);
    editor.findChild<QCheckBox *>(u"RzDBCheckBox1"_s)->setChecked(isReturn);
    editor.AddChosenProfile(f.data.product(p1));
    edit(editor, u"cxTreeList1"_s, 1, u"数量"_s, quantity);
    edit(editor, u"cxTreeList1"_s, 1, u"销售长度"_s, soldLength);
    QCOMPARE(save(f, editor), message);
    // Only the success message leaves a document; every refusal leaves xsd_m empty.
    const bool saved = message == u"销售单保存成功!"_s;
    QCOMPARE(f.documents(), saved ? 1 : 0);
}

void TestSalesEditor::defaultPrice_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<double>("price");

    // history: "customer:yyyy-MM-dd:price" per earlier sale of the product, in insert order;
    // the product's retail price is 7.5.
    QTest::newRow("latest date wins over a later document")
        << u"a:2026-03-02:11 a:2026-03-01:9"_s << u"a"_s << 11.0;
    QTest::newRow("same date: the later document")
        << u"a:2026-03-01:12 a:2026-03-01:13"_s << u"a"_s << 13.0;
    QTest::newRow("sold only to another customer: retail price") << u"b:2026-03-01:50"_s << u"a"_s << 7.5;
    QTest::newRow("no customer: retail price") << u"a:2026-03-01:12"_s << u""_s << 7.5;
    QTest::newRow("unknown customer: retail price") << u"a:2026-03-01:12"_s << u"nobody"_s << 7.5;
}

void TestSalesEditor::defaultPrice()
{
    QFETCH(QString, history);
    QFETCH(QString, customer);
    QFETCH(double, price);
    Fixture f;
    const int p = f.data.addProduct(u"H1"_s, 2);
    const int bare = f.data.addProduct(u"H2"_s, 2);
    // Gives p a retail price of 7.5, while bare gets no update, so the fallback can be told apart
    // from 0.
    f.t.db().exec(u"update cpInfo set lsdj = 7.5 where AutoID = ?"_s, {p});
    // Maps the short names used in history to ids: "a" is the fixture's customer and "b" a second
    // customer made here.
    const QHash<QString, int> customers{
        {u"a"_s, f.customer}, {u"b"_s, f.t.db().insert(u"insert into KeHuInfo (dwmc) values ('b店')"_s)}};
    for (const QString &sale : history.split(u' ')) {
        const QStringList parts = sale.split(u':');
        f.addSale(customers.value(parts[0]), p, QDate::fromString(parts[1], Qt::ISODate), parts[2].toDouble());
    }
    TXsdEditF editor(f.app, newSale());
    // "a" is typed by its real name; any other value is typed as it stands, so "" means no
    // customer and "nobody" matches none.
    typeCustomer(editor, customer == u"a"_s ? u"建材店"_s : customer);
    QCOMPARE(editor.GetDefaultPrice(p), price);
    // With no sales history and no retail price set, bare defaults to 0 in every case.
    QCOMPARE(editor.GetDefaultPrice(bare), 0.0);
    // A hardware line from the product chooser starts at that price.
    editor.AddChosenHardware(f.data.product(p));
    QCOMPARE(editor.lines().hardware.last().price, price);
}

void TestSalesEditor::chosenCustomerOfASharedNameIsBooked()
{
    Fixture f;
    const int h1 = f.data.addProduct(u"H1"_s, 2);
    // A second customer under the same name 建材店; each of the two has bought h1 once, at 4 and at
    // 6, so the default price shows which one the editor uses.
    const int second = f.t.db().insert(u"insert into KeHuInfo (dwmc, zhje) values ('建材店', 0)"_s);
    f.addSale(f.customer, h1, QDate(2026, 3, 1), 4);
    f.addSale(second, h1, QDate(2026, 3, 1), 6);
    const int before = f.documents();
    TXsdEditF editor(f.app, newSale());
    editor.show();
    editor.SetWarehouse(f.data.warehouse);
    editor.SetCustomer(second);
    // The price and the booking follow the chosen customer, not the first of the name.
    QCOMPARE(editor.GetDefaultPrice(h1), 6.0);
    editor.AddChosenHardware(f.data.product(h1));
    edit(editor, u"cxTreeList2"_s, 1, u"数量"_s, 1);
    QCOMPARE(save(f, editor), u"销售单保存成功!"_s);
    QCOMPARE(f.documents(), before + 1);
    // The header is booked to the id that was chosen, not to the first customer the name would
    // find.
    QCOMPARE(f.t.db().scalar(u"select khId from xsd_m where AutoID = ?"_s, {editor.DocID()}).toInt(), second);

    // Typing the name over again is still that customer; another name is looked up.
    TXsdEditF reopened(f.app, WindowRequest::edit(editor.DocID()));
    // Typing the same name again does not switch to the fixture's customer: the price stays 6.
    typeCustomer(reopened, u"建材店"_s);
    QCOMPARE(reopened.GetDefaultPrice(h1), 6.0);
    const int third = f.t.db().insert(u"insert into KeHuInfo (dwmc) values ('五金店')"_s);
    // A different name is looked up afresh, and the save moves the document to that customer.
    typeCustomer(reopened, u"五金店"_s);
    QCOMPARE(save(f, reopened), u"销售单保存成功!"_s);
    QCOMPARE(f.t.db().scalar(u"select khId from xsd_m where AutoID = ?"_s, {editor.DocID()}).toInt(), third);
}

void TestSalesEditor::shownTotalIsWhatExecutionBooks()
{
    Fixture f;
    const int p1 = f.data.addProduct(u"A1"_s, 1, 1.2);
    const int h1 = f.data.addProduct(u"H1"_s, 2);
    // A header rate bzshl of 0.1 raises the line total by 10% before the freight is added.
    TXsdEditF editor(f.app, newSale(0.1));
    editor.show();
    editor.SetWarehouse(f.data.warehouse);
    editor.SetCustomer(f.customer);
    editor.findChild<QLineEdit *>(u"EditYf"_s)->setText(u"15"_s);
    editor.ShowTotal();
    // Without lines the document is worth its freight.
    QCOMPARE(editor.findChild<QLabel *>(u"labZJE"_s)->text(), u"总金额:15.00"_s);
    editor.AddChosenProfile(f.data.product(p1));
    editor.AddChosenHardware(f.data.product(h1));
    edit(editor, u"cxTreeList1"_s, 1, u"销售长度"_s, 3000);
    edit(editor, u"cxTreeList1"_s, 1, u"数量"_s, 10);
    edit(editor, u"cxTreeList1"_s, 1, u"包装损耗率"_s, 0.05);
    edit(editor, u"cxTreeList1"_s, 1, u"单价"_s, 20.123);
    edit(editor, u"cxTreeList2"_s, 1, u"数量"_s, 3);
    edit(editor, u"cxTreeList2"_s, 1, u"单价"_s, 2.333);
    // (36 × 1.05 × 20.123 + 3 × 2.333) × 1.1 + 15
    QCOMPARE(editor.findChild<QLabel *>(u"labZJE"_s)->text(), u"总金额:859.41"_s);
    QCOMPARE(save(f, editor), u"销售单保存成功!"_s);

    f.app.loadPointsRule();
    // The single queued answer accepts the question that execution asks before it books.
    f.messages.answers = {true};
    QVERIFY(ExecuteDocument(f.app).execute(DocumentKind::Sales, editor.DocID()));
    // The customer owes what the editor showed.
    const double owed = -f.t.db().scalar(u"select zhje from KeHuInfo where AutoID = ?"_s, {f.customer}).toDouble();
    QCOMPARE(u"总金额:"_s + QString::number(owed, 'f', 2), editor.findChild<QLabel *>(u"labZJE"_s)->text());
}

void TestSalesEditor::stockRowsAndViewMode()
{
    Fixture f;
    const int p1 = f.data.addProduct(u"A1"_s, 1, 1);
    const int h1 = f.data.addProduct(u"H1"_s, 2);
    Db &db = f.t.db();
    // A profile stock row with a bar length of 4500 and quantity 0.
    const int bars = db.insert(u"insert into kcInfo (cpId, ckId, xccd, sl, zzl, je) values (?, ?, 4500, 0, 0, 0)"_s,
                               {p1, f.data.warehouse});
    // A hardware stock row of 8 pieces.
    const int pieces = db.insert(u"insert into kcInfo (cpId, ckId, xccd, sl, zzl, je) values (?, ?, 0, 8, 0, 0)"_s,
                                 {h1, f.data.warehouse});
    int id = 0;
    {
        // The editor is scoped so that it is gone before the view opens on the same document.
        TXsdEditF editor(f.app, newSale());
        editor.show();
        editor.SetWarehouse(f.data.warehouse);
        editor.SetCustomer(f.customer);
        editor.AddStockProfile(bars);
        editor.AddStockHardware(pieces);
        // An id with no stock row adds nothing: the profile grid holds its entry line plus one.
        editor.AddStockProfile(999999);
        QCOMPARE(editor.lines().profiles.size(), 2);
        // Before saving, a line taken from stock shows code and name joined in the 型材 cell and
        // leaves 代码 empty.
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"型材"_s).toString(), u"A1A1名"_s);
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"代码"_s).toString(), QString());
        // Both lengths come from the stock row's xccd of 4500, not the 6000 that a chosen profile
        // starts at.
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"型材长度"_s).toDouble(), 4500.0);
        QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"销售长度"_s).toDouble(), 4500.0);
        QCOMPARE(cell(editor, u"cxTreeList2"_s, 1, u"五金名称"_s).toString(), u"H1名"_s);
        // Not looked up yet: the line is not drawn red.
        auto *grid = editor.findChild<DataGrid *>(u"cxTreeList1"_s);
        QVERIFY(!grid->model()->index(1, 0).data(Qt::ForegroundRole).isValid());
        edit(editor, u"cxTreeList1"_s, 1, u"数量"_s, 2);
        // Editing the quantity looks up the stock, 0 here, and selling 2 from 0 draws the line
        // red; value_or(-99) fails the compare if no lookup was stored.
        QCOMPARE(editor.lines().profiles[1].stockQuantity.value_or(-99), 0.0);
        QCOMPARE(grid->model()->index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        // Focusing the quantity shows the stock, for the hardware whether or not it is a return.
        editor.findChild<QCheckBox *>(u"RzDBCheckBox1"_s)->setChecked(true);
        auto *hardware = editor.findChild<DataGrid *>(u"cxTreeList2"_s);
        // Making the quantity cell current is what shows PanelShow2; the return box ticked just
        // before does not hide it.
        hardware->setCurrentIndex(hardware->model()->index(1, columnOf(editor, u"cxTreeList2"_s, u"数量"_s)));
        QVERIFY(!editor.findChild<QWidget *>(u"PanelShow2"_s)->isHidden());
        // The stock row's 8, shown with four decimals.
        QCOMPARE(editor.findChild<QLabel *>(u"Label5"_s)->text(), u"8.0000"_s);
        edit(editor, u"cxTreeList2"_s, 1, u"数量"_s, 1);
        QCOMPARE(save(f, editor), u"销售单保存成功!"_s);
        id = editor.DocID();
    }
    // 9 is 4500 / 1000 × 1 × 2; the price stays 0, as nothing gave A1 a default price.
    QCOMPARE(f.lines(id), (QStringList{u"1 2 0 9 4500 4500 0"_s, u"2 1 0 - - - 0"_s}));

    TXsdEditF view(f.app, WindowRequest::view(id));
    view.show();
    QCOMPARE(view.windowTitle(), u"查看销售单"_s);
    // Saved and read back, code and name have their own cells; the stock comes with the line.
    QCOMPARE(cell(view, u"cxTreeList1"_s, 0, u"代码"_s).toString(), u"A1"_s);
    QCOMPARE(cell(view, u"cxTreeList1"_s, 0, u"型材"_s).toString(), u"A1名"_s);
    QCOMPARE(view.lines().profiles[0].stockQuantity.value_or(-99), 0.0);
    // View mode disables saving, the weighed-total box and both grid toolbars.
    QVERIFY(!view.findChild<QPushButton *>(u"btnSave"_s)->isEnabled());
    QVERIFY(!view.findChild<QLineEdit *>(u"edtZZL"_s)->isEnabled());
    QVERIFY(!view.findChild<QWidget *>(u"RzToolbar1"_s)->isEnabled());
    QVERIFY(!view.findChild<QWidget *>(u"RzToolbar2"_s)->isEnabled());
}

void TestSalesEditor::stockPanelsSayNothingIsInStock_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("stock");   // the warehouse's row; none when invalid
    QTest::addColumn<QString>("shown");
    // kind 1 is a profile and 2 hardware; a row's own sl is shown with four decimals, negative
    // values included, while a missing row must show 0.0000.
    QTest::newRow("profile without a row") << 1 << QVariant() << u"0.0000"_s;
    QTest::newRow("profile sold one short") << 1 << QVariant(-1.0) << u"-1.0000"_s;
    QTest::newRow("profile in stock") << 1 << QVariant(3.0) << u"3.0000"_s;
    QTest::newRow("hardware without a row") << 2 << QVariant() << u"0.0000"_s;
    QTest::newRow("hardware sold one short") << 2 << QVariant(-1.0) << u"-1.0000"_s;
}

// A product the warehouse has no stock row for has none in stock: the panel over the
// grid shows 0, never the lookup's -1, which reads as one piece short.
void TestSalesEditor::stockPanelsSayNothingIsInStock()
{
    QFETCH(int, kind);
    QFETCH(QVariant, stock);
    Fixture f;
    const int product = f.data.addProduct(u"P1"_s, kind, 1);
    // Profiles get a bar length of 6000 in their stock row, hardware 0.
    if (stock.isValid())
        f.t.db().exec(u"insert into kcInfo (cpId, ckId, xccd, sl, zzl, je) values (?, ?, ?, ?, 0, 0)"_s,
                      {product, f.data.warehouse, kind == 1 ? 6000 : 0, stock});
    TXsdEditF editor(f.app, newSale());
    editor.show();
    // The window has to be exposed so that visualRect and the click below work on real geometry.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.SetWarehouse(f.data.warehouse);
    const QString gridName = kind == 1 ? u"cxTreeList1"_s : u"cxTreeList2"_s;
    if (kind == 1) {
        editor.AddChosenProfile(f.data.product(product));
    } else {
        editor.AddChosenHardware(f.data.product(product));
        // Hardware sits on the second tab; switching to it makes that grid visible to click.
        editor.findChild<QTabWidget *>(u"RzPageControl1"_s)->setCurrentIndex(1);
    }
    auto *grid = editor.findChild<DataGrid *>(gridName);
    const QModelIndex quantity = grid->model()->index(1, columnOf(editor, gridName, u"数量"_s));
    // A real click on the quantity cell, rather than setCurrentIndex, goes through the view as a
    // user would; the next line checks that it landed.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(quantity).center());
    QCOMPARE(grid->currentIndex(), quantity);
    QVERIFY(editor.findChild<QWidget *>(kind == 1 ? u"PanelShow"_s : u"PanelShow2"_s)->isVisible());
    QTEST(editor.findChild<QLabel *>(kind == 1 ? u"labKcsl"_s : u"Label5"_s)->text(), "shown");
    // Rendering the whole window with the panel shown must succeed.
    QVERIFY(!editor.grab().isNull());
}

void TestSalesEditor::executedElsewhereIsNotOverwritten()
{
    Fixture f;
    const int h1 = f.data.addProduct(u"H1"_s, 2);
    SalesHeader header;
    header.xsbh = u"X1"_s;
    header.zxzt = u"未执行"_s;
    header.ckId = f.data.warehouse;
    header.khId = f.customer;
    DocumentLines lines;
    // A hardware line with quantity 2, saved straight through SalesStore without an editor.
    DocumentLine line = DocumentLine::newHardware(f.data.product(h1), {}, {});
    line.quantity = 2;
    lines.hardware << line;
    const int id = SalesStore(f.t.db()).save(header, lines).headerId;

    TXsdEditF editor(f.app, WindowRequest::edit(id));
    editor.show();
    // In edit mode row 0 holds the stored line.
    edit(editor, u"cxTreeList2"_s, 0, u"数量"_s, 5);
    // Another workstation executes the document meanwhile, on its own connection.
    {
        // A second connection, closed at the end of the block, marks the document executed behind
        // the open editor.
        std::unique_ptr<Db> other = Db::open(f.t.config());
        other->exec(u"update xsd_m set zxzt = '已执行' where AutoID = ?"_s, {id});
    }
    // The save reads the state again and refuses: the editor stays open and the stored quantity is
    // still 2, not 5.
    QCOMPARE(save(f, editor), u"此销售单号[X1]已执行,无法进行编辑!"_s);
    QVERIFY(editor.isVisible());
    QCOMPARE(f.lines(id), QStringList{u"2 2 0 - - - 0"_s});

    // Two workstations saving new documents under the same proposed number get two numbers.
    std::unique_ptr<Db> otherDb = Db::open(f.t.config());
    SalesHeader fresh = header;
    fresh.xsbh = u"X2026030500009"_s;
    // The other connection saves first and gets the proposed number, so its takenNumber is empty.
    QVERIFY(SalesStore(*otherDb).save(fresh, {}).takenNumber.isEmpty());
    const SalesSaveResult second = SalesStore(f.t.db()).save(fresh, {});
    // The second save reports the number it found taken and stores under another one, leaving
    // three distinct numbers: X1 and two new ones.
    QCOMPARE(second.takenNumber, u"X2026030500009"_s);
    QVERIFY(second.number != fresh.xsbh);
    QCOMPARE(f.data.count(u"select count(distinct xsbh) from xsd_m"_s), 3);
}

void TestSalesEditor::addEditViewAndExecuteThroughTheList()
{
    Fixture f;
    const int h1 = f.data.addProduct(u"H1"_s, 2);
    TXsdF list(f.app);
    auto *add = list.findChild<QToolButton *>(u"btnAdd"_s);
    // The list's add button stays disabled until the document windows are registered with the app.
    QVERIFY(!add->isEnabled());
    registerDocumentWindows(f.app);
    QVERIFY(add->isEnabled());
    list.show();

    QString caption;
    // whenModal sets up a handler for the next modal TXsdEditF, so it has to be in place before
    // the click that opens the editor.
    whenModal<TXsdEditF>([&](TXsdEditF *editor) {
        caption = editor->windowTitle();
        editor->SetWarehouse(f.data.warehouse);
        editor->SetCustomer(f.customer);
        editor->AddChosenHardware(f.data.product(h1));
        edit(*editor, u"cxTreeList2"_s, 1, u"数量"_s, 4);
        edit(*editor, u"cxTreeList2"_s, 1, u"单价"_s, 2.5);
        editor->findChild<QPushButton *>(u"btnSave"_s)->click();
    });
    add->click();
    QCOMPARE(caption, u"添加销售单"_s);
    QCOMPARE(f.messages.texts().last(), u"销售单保存成功!"_s);
    // The saved document appears in the list without a new search.
    DataGrid *grid = list.grid();
    QCOMPARE(grid->model()->rowCount(), 1);
    // Row 0 is made current so that the edit, view and exec buttons act on that document.
    grid->setCurrentIndex(grid->model()->index(0, 1));

    whenModal<TXsdEditF>([&](TXsdEditF *editor) {
        caption = editor->windowTitle();
        // Quantity 5 at 2.5 gives the 12.50 that the view below reports.
        edit(*editor, u"cxTreeList2"_s, 0, u"数量"_s, 5);
        editor->findChild<QPushButton *>(u"btnSave"_s)->click();
    });
    list.findChild<QToolButton *>(u"btnEdit"_s)->click();
    QCOMPARE(caption, u"修改销售单"_s);
    grid->setCurrentIndex(grid->model()->index(0, 1));
    whenModal<TXsdEditF>([&](TXsdEditF *editor) {
        caption = editor->windowTitle() + u' ' + editor->findChild<QLabel *>(u"labZJE"_s)->text();
        editor->findChild<QPushButton *>(u"btnClose"_s)->click();
    });
    list.findChild<QToolButton *>(u"btnView"_s)->click();
    QCOMPARE(caption, u"查看销售单 总金额:12.50"_s);

    f.app.loadPointsRule();
    // One yes answer for the question that execution asks.
    f.messages.answers = {true};
    grid->setCurrentIndex(grid->model()->index(0, 1));
    list.findChild<QToolButton *>(u"btnExec"_s)->click();
    QCOMPARE(f.t.db().scalar(u"select zxzt from xsd_m"_s).toString(), u"已执行"_s);
    // Execution moved the customer's account by the document's 12.50.
    QCOMPARE(f.t.db().scalar(u"select zhje from KeHuInfo where AutoID = ?"_s, {f.customer}).toDouble(), -12.5);
}

void TestSalesEditor::derivedWeightIsStoredRounded()
{
    Fixture f;
    const int p1 = f.data.addProduct(u"A1"_s, 1, 1.234);
    TXsdEditF editor(f.app, newSale());
    editor.show();
    editor.SetWarehouse(f.data.warehouse);
    editor.SetCustomer(f.customer);
    editor.AddChosenProfile(f.data.product(p1));
    // 6000 / 1000 × 1.234 × 7 = 51.828 theoretical weight, all of it on the only line.
    edit(editor, u"cxTreeList1"_s, 1, u"数量"_s, 7);
    // 6000 / 1000 × 1.234 / 51.828 × 355 × 7 is 354.99999999999994 in binary arithmetic.
    editor.findChild<QLineEdit *>(u"edtZZL"_s)->setText(u"355"_s);
    QCOMPARE(save(f, editor), u"销售单保存成功!"_s);
    const QVariant stored = f.t.db().scalar(u"select sjzl from xsd_c where xsdId = ?"_s, {editor.DocID()});
    // Printed in its shortest form, the stored sjzl has to read 355, so the binary leftover is not
    // what is stored.
    QCOMPARE(QString::number(stored.toDouble(), 'g', QLocale::FloatingPointShortest), u"355"_s);
}

QTEST_MAIN(TestSalesEditor)
#include "dbt_saleseditor.moc"
