/*
 * Drives the purchase editor TRkdEditF offscreen through AppFixture, checking computed cells, save
 * validation, recovery after failed or refused saves, code entry and view mode. Cells are read and
 * written through the grids' models by column header text, the way a user's edits arrive. Results
 * are checked both in the editor's own state and in rkd_m and rkd_c. The fixture captures the
 * messages the editor shows and lets a test set answers to its questions in advance. Row 0 of each
 * grid is the entry row, so chosen lines start at row 1.
 */
#include "AppContext.h"
#include "AppFixture.h"
#include "DataGrid.h"
#include "DocumentFixture.h"
#include "PurchaseStore.h"
#include "RkdEditFrm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Adds DocumentData on the fixture's database and a readout of a document's lines as "lx rksl dj
// sjzl xccd bz".
struct Fixture : AppFixture
{
    DocumentData data{t.db()};

    QStringList lines(int documentId)
    {
        QStringList rows;
        QSqlQuery q = t.db().query(u"select lx, rksl, dj, sjzl, xccd, bz from rkd_c where rkdId = ? order by AutoID"_s,
                                   {documentId});
        while (q.next()) {
            QStringList values;
            for (int c = 0; c < 6; ++c)
                values << (q.value(c).isNull() ? u"-"_s : QString::number(q.value(c).toDouble()));
            values[5] = q.value(5).toString();
            rows << values.join(u' ');
        }
        return rows;
    }
};

// Sets a cell as an edit of the user would, by column name.
void edit(TRkdEditF &editor, const QString &gridName, int row, const QString &column, const QVariant &value)
{
    // Finds the column by its header text. A failed QVERIFY here records the failure and returns
    // from this helper only, and an unknown header fails with the column's name.
    auto *grid = editor.findChild<DataGrid *>(gridName);
    QAbstractItemModel *model = grid->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == column) {
            QVERIFY(model->flags(model->index(row, c)) & Qt::ItemIsEditable);
            QVERIFY(model->setData(model->index(row, c), value));
            return;
        }
    }
    QFAIL(qPrintable(column));
}

// Returns an invalid QVariant when no header matches, which compares as 0 or an empty string.
QVariant cell(TRkdEditF &editor, const QString &gridName, int row, const QString &column)
{
    QAbstractItemModel *model = editor.findChild<DataGrid *>(gridName)->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == column)
            return model->index(row, c).data();
    }
    return {};
}

// Preset values for an add request; the editor's number field and window title are checked against
// them.
WindowRequest newPurchase()
{
    return WindowRequest::add({{u"rkbh"_s, u"R2026030500007"_s},
                               {u"zxzt"_s, u"未执行"_s},
                               {u"jszt"_s, u"未结算"_s},
                               {u"rksj"_s, QDate(2026, 3, 5)},
                               {u"czr"_s, u"经理"_s},
                               {u"zzl"_s, 0}},
                              u"添加入库单"_s);
}

} // namespace

// The purchase document editor, offscreen.
class TestPurchaseEditor : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void newDocumentFromThePreset();
    void saveRefusals();
    void failedSaveCanBeRepeated();
    void newDocumentNamingWhatWasDeleted_data();
    void newDocumentNamingWhatWasDeleted();
    void codeEntryAndViewMode();
    void derivedWeightIsStoredRounded();
};

void TestPurchaseEditor::newDocumentFromThePreset()
{
    Fixture f;
    const int p1 = f.data.addProduct(u"A1"_s, 1, 1);
    const int p2 = f.data.addProduct(u"A2"_s, 1, 3);
    const int h1 = f.data.addProduct(u"H1"_s, 2);
    TRkdEditF editor(f.app, newPurchase());
    editor.show();
    QCOMPARE(editor.windowTitle(), u"添加入库单"_s);
    QCOMPARE(editor.findChild<QLineEdit *>(u"EditRkbh"_s)->text(), u"R2026030500007"_s);
    // No chooser is registered here: their buttons wait for one.
    QVERIFY(!editor.findChild<QToolButton *>(u"btnCk"_s)->isEnabled());
    QVERIFY(!editor.findChild<QToolButton *>(u"btnAdd"_s)->isEnabled());

    editor.SetWarehouse(f.data.warehouse);
    editor.SetSupplier(f.data.supplier);
    QCOMPARE(editor.findChild<QLineEdit *>(u"EditGys"_s)->text(), u"供应商甲"_s);
    editor.AddChosenProfile(f.data.product(p1));
    editor.AddChosenProfile(f.data.product(p2));
    editor.AddChosenHardware(f.data.product(h1));
    // Row 0 of each grid is the entry line; chosen lines come after it.
    QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"系列"_s).toString(), u"50系列"_s);
    QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"型材长度"_s).toDouble(), 6000.0);
    edit(editor, u"cxTreeList1"_s, 1, u"入库数量"_s, 1);
    edit(editor, u"cxTreeList1"_s, 2, u"入库数量"_s, 1);
    edit(editor, u"cxTreeList1"_s, 1, u"单价"_s, 10);
    QCOMPARE(cell(editor, u"cxTreeList1"_s, 2, u"单价"_s).toDouble(), 10.0);
    // Row 2's weight of 18 is 6000 / 1000 × 3 × quantity 1, and row 1's is 6. Row 2 shows a price
    // of 10 even though only row 1's price was set.
    QCOMPARE(cell(editor, u"cxTreeList1"_s, 2, u"重量"_s).toDouble(), 18.0);
    editor.findChild<QLineEdit *>(u"edtZZL"_s)->setText(u"48"_s);
    // The total weight of 48 is shared by theoretical weight: 48 × 6 / 24 = 12 and 48 × 18 / 24 =
    // 36.
    QCOMPARE(cell(editor, u"cxTreeList1"_s, 1, u"实际重量"_s).toDouble(), 12.0);
    QCOMPARE(cell(editor, u"cxTreeList1"_s, 2, u"实际重量"_s).toDouble(), 36.0);
    // A changed bar length is taken into the weights at once.
    edit(editor, u"cxTreeList1"_s, 2, u"型材长度"_s, 3000);
    // At length 3000, row 2 weighs 9 and the total becomes 15, so the shares become 19.2 and 28.8,
    // which are the stored values.
    QCOMPARE(cell(editor, u"cxTreeList1"_s, 2, u"重量"_s).toDouble(), 9.0);
    QCOMPARE(cell(editor, u"cxTreeList1"_s, 2, u"实际重量"_s).toDouble(), 48.0 * 9 / 15);
    edit(editor, u"cxTreeList2"_s, 1, u"数量"_s, 2);
    edit(editor, u"cxTreeList2"_s, 1, u"单价"_s, 3);
    editor.findChild<QLineEdit *>(u"edtEditYf"_s)->setText(u"20"_s);
    editor.ShowTotal();
    // 506 is 19.2 × 10 + 28.8 × 10 = 480 for the profiles, plus hardware 2 × 3 = 6, plus freight
    // 20.
    QCOMPARE(editor.findChild<QLabel *>(u"labZJE"_s)->text(), u"总金额:506.00"_s);

    editor.findChild<QPushButton *>(u"btnSave"_s)->click();
    QCOMPARE(f.messages.texts(), QStringList{u"入库单保存成功!"_s});
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    const int id = f.t.db().scalar(u"select AutoID from rkd_m where rkbh = 'R2026030500007'"_s).toInt();
    // Entry rows are not stored. The hardware line has no length and no actual weight, so both
    // read as -.
    QCOMPARE(f.lines(id), (QStringList{u"1 1 10 19.2 6000 "_s, u"1 1 10 28.8 3000 "_s, u"2 2 3 - - "_s}));
    QCOMPARE(f.t.db().scalar(u"select yf from rkd_m where AutoID = ?"_s, {id}).toDouble(), 20.0);
    QCOMPARE(f.t.db().scalar(u"select zzl from rkd_m where AutoID = ?"_s, {id}).toDouble(), 48.0);
}

void TestPurchaseEditor::saveRefusals()
{
    Fixture f;
    const int p1 = f.data.addProduct(u"A1"_s, 1);
    const int h1 = f.data.addProduct(u"H1"_s, 2);
    TRkdEditF editor(f.app, newPurchase());
    editor.show();
    // Clears the captured messages, clicks save and returns the first message, or an empty string
    // if there is none.
    auto save = [&] {
        f.messages.clear();
        editor.findChild<QPushButton *>(u"btnSave"_s)->click();
        return f.messages.texts().value(0);
    };
    // Each refusal names only the first gap, in this order: warehouse, supplier, a profile's
    // quantity, its length, then the hardware quantity. Nothing is stored along the way.
    QCOMPARE(save(), u"请选择仓库!"_s);
    editor.SetWarehouse(f.data.warehouse);
    QCOMPARE(save(), u"请选择供应商!"_s);
    editor.SetSupplier(f.data.supplier);
    editor.AddChosenProfile(f.data.product(p1));
    QCOMPARE(save(), u"型材[A1名]的入库数量为0,请填写!"_s);
    edit(editor, u"cxTreeList1"_s, 1, u"入库数量"_s, 2);
    edit(editor, u"cxTreeList1"_s, 1, u"型材长度"_s, -1);
    QCOMPARE(save(), u"型材[A1名]的型材长度必须大于0!"_s);
    edit(editor, u"cxTreeList1"_s, 1, u"型材长度"_s, 6000);
    editor.AddChosenHardware(f.data.product(h1));
    QCOMPARE(save(), u"品名[H1名]的入库数量为0,请填写!"_s);
    QCOMPARE(f.t.db().scalar(u"select count(*) from rkd_m"_s).toInt(), 0);
}

void TestPurchaseEditor::failedSaveCanBeRepeated()
{
    Fixture f;
    const int p1 = f.data.addProduct(u"A1"_s, 1);
    failLinesMarkedBoom(f.t.db());
    TRkdEditF editor(f.app, newPurchase());
    editor.show();
    editor.SetWarehouse(f.data.warehouse);
    editor.SetSupplier(f.data.supplier);
    editor.AddChosenProfile(f.data.product(p1));
    editor.AddChosenProfile(f.data.product(p1));
    edit(editor, u"cxTreeList1"_s, 1, u"入库数量"_s, 1);
    edit(editor, u"cxTreeList1"_s, 2, u"入库数量"_s, 2);
    edit(editor, u"cxTreeList1"_s, 2, u"备注"_s, u"boom"_s);
    editor.findChild<QPushButton *>(u"btnSave"_s)->click();
    // The DbError from the boom line is reported once, as a critical message, and the editor stays
    // open.
    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Critical);
    QVERIFY(f.messages.entries[0].text.contains(u"boom"_s));
    QVERIFY(editor.isVisible());
    // DocID stays 0 and the chosen lines stay new, so the next save inserts the document and all
    // its lines again.
    QCOMPARE(editor.DocID(), 0);
    QVERIFY(editor.lines().profiles[1].isNew());
    QVERIFY(editor.lines().profiles[2].isNew());
    QCOMPARE(f.t.db().scalar(u"select count(*) from rkd_m"_s).toInt(), 0);

    edit(editor, u"cxTreeList1"_s, 2, u"备注"_s, u"ok"_s);
    editor.findChild<QPushButton *>(u"btnSave"_s)->click();
    QCOMPARE(f.messages.texts().last(), u"入库单保存成功!"_s);
    QCOMPARE(f.t.db().scalar(u"select count(*) from rkd_m"_s).toInt(), 1);
    // Two rows are stored, because the entry row is not written.
    QCOMPARE(f.lines(editor.DocID()).size(), 2);
    QVERIFY(editor.lines().profiles[2].isStored());
}

void TestPurchaseEditor::newDocumentNamingWhatWasDeleted_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("message");
    QTest::newRow("supplier") << u"gysInfo"_s << u"供货商已被其他工作站删除!"_s;
    QTest::newRow("product") << u"cpInfo"_s << u"产品[A1名]已被其他工作站删除!"_s;
}

// The supplier or the product of a new purchase is deleted on another workstation
// while it is entered: 保存 says so, and nothing is stored until another is chosen.
void TestPurchaseEditor::newDocumentNamingWhatWasDeleted()
{
    QFETCH(QString, deleted);
    QFETCH(QString, message);
    Fixture f;
    const int p1 = f.data.addProduct(u"A1"_s, 1);
    const int p2 = f.data.addProduct(u"A2"_s, 1);
    // A second supplier to switch to after the first one is deleted.
    const int other = f.t.db().insert(u"insert into gysInfo (gysmc, zhje) values ('供应商乙', 0)"_s);
    TRkdEditF editor(f.app, newPurchase());
    editor.show();
    editor.SetWarehouse(f.data.warehouse);
    editor.SetSupplier(f.data.supplier);
    editor.AddChosenProfile(f.data.product(p1));
    edit(editor, u"cxTreeList1"_s, 1, u"入库数量"_s, 2);
    // A fixed table name of the test's own.
    f.t.db().exec(u"delete from %1 where AutoID = ?"_s.arg(deleted), {deleted == u"gysInfo"_s ? f.data.supplier : p1});

    editor.findChild<QPushButton *>(u"btnSave"_s)->click();
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.entries[0].icon, Messages::Icon::Warning);
    QVERIFY(editor.isVisible());
    QCOMPARE(f.t.db().scalar(u"select count(*) from rkd_m"_s).toInt(), 0);

    // To recover, the supplier case picks the other supplier. The product case adds p2 and uses
    // btnDel to delete row 1, the line of the deleted product.
    if (deleted == u"gysInfo"_s) {
        editor.SetSupplier(other);
    } else {
        editor.AddChosenProfile(f.data.product(p2));
        edit(editor, u"cxTreeList1"_s, 2, u"入库数量"_s, 2);
        auto *grid = editor.findChild<DataGrid *>(u"cxTreeList1"_s);
        grid->setCurrentIndex(grid->model()->index(1, 1));
        editor.findChild<QToolButton *>(u"btnDel"_s)->click();
    }
    f.messages.clear();
    // The second save is answered yes to any question it asks.
    f.messages.answers = {true};
    editor.findChild<QPushButton *>(u"btnSave"_s)->click();
    QCOMPARE(f.messages.texts().last(), u"入库单保存成功!"_s);
    // One line is stored: p1's in the supplier case, p2's in the product case.
    QCOMPARE(f.t.db().scalar(u"select count(*) from rkd_c"_s).toInt(), 1);
}

void TestPurchaseEditor::codeEntryAndViewMode()
{
    Fixture f;
    const int h1 = f.data.addProduct(u"H1"_s, 2);
    f.data.addProduct(u"A1"_s, 1);
    DocumentLines lines;
    DocumentLine stored = DocumentLine::newHardware(f.data.product(h1), {}, {});
    stored.quantity = 3;
    lines.hardware << stored;
    PurchaseHeader header;
    header.rkbh = u"R1"_s;
    header.zxzt = u"未执行"_s;
    header.ckId = f.data.warehouse;
    header.gysId = f.data.supplier;
    // A document with one hardware line of quantity 3 is stored first, without going through the
    // editor.
    const int id = PurchaseStore(f.t.db()).save(header, lines).headerId;

    {
        TRkdEditF editor(f.app, WindowRequest::edit(id));
        editor.show();
        QCOMPARE(editor.windowTitle(), u"修改入库单"_s);
        QCOMPARE(editor.findChild<QLineEdit *>(u"EditCk"_s)->text(), u"一号仓"_s);
        edit(editor, u"cxTreeList2"_s, 1, u"五金代码"_s, u"nope"_s);
        QCOMPARE(f.messages.texts(), QStringList{u"该代码无数据!"_s});
        // A hardware code is found whatever its kind: here a profile's.
        edit(editor, u"cxTreeList2"_s, 0, u"五金代码"_s, u"A1"_s);
        QCOMPARE(cell(editor, u"cxTreeList2"_s, 0, u"五金名称"_s).toString(), u"A1名"_s);
        // QTRY_COMPARE keeps processing events until the count is reached or its timeout passes.
        // The last row is a fresh entry row.
        QTRY_COMPARE(editor.lines().hardware.size(), 3);
        QVERIFY(editor.lines().hardware.last().isEntry());
        // One id is queued for deletion. The final rows below hold a single line of quantity 4, so
        // the stored line of quantity 3 is gone after the save.
        QCOMPARE(editor.lines().deletedHardwareIds.size(), 1);
        edit(editor, u"cxTreeList2"_s, 0, u"数量"_s, 4);
        editor.findChild<QPushButton *>(u"btnSave"_s)->click();
        QCOMPARE(f.messages.texts().last(), u"入库单保存成功!"_s);
    }
    // The line keeps kind 2, as for hardware, although A1 was added as kind 1.
    QCOMPARE(f.lines(id), QStringList{u"2 4 0 - - "_s});

    // View mode disables saving, the total weight field and both toolbars, while the profile grid
    // itself stays enabled.
    TRkdEditF view(f.app, WindowRequest::view(id));
    view.show();
    QCOMPARE(view.windowTitle(), u"查看入库单"_s);
    QVERIFY(!view.findChild<QPushButton *>(u"btnSave"_s)->isEnabled());
    QVERIFY(!view.findChild<QLineEdit *>(u"edtZZL"_s)->isEnabled());
    QVERIFY(!view.findChild<QWidget *>(u"RzToolbar1"_s)->isEnabled());
    QVERIFY(!view.findChild<QWidget *>(u"RzToolbar2"_s)->isEnabled());
    QVERIFY(view.findChild<QWidget *>(u"cxTreeList1"_s)->isEnabled());
}

void TestPurchaseEditor::derivedWeightIsStoredRounded()
{
    Fixture f;
    const int p1 = f.data.addProduct(u"A1"_s, 1, 1.234);
    TRkdEditF editor(f.app, newPurchase());
    editor.show();
    editor.SetWarehouse(f.data.warehouse);
    editor.SetSupplier(f.data.supplier);
    editor.AddChosenProfile(f.data.product(p1));
    edit(editor, u"cxTreeList1"_s, 1, u"入库数量"_s, 7);
    // 6000 / 1000 × 1.234 / 51.828 × 355 × 7 is 354.99999999999994 in binary arithmetic.
    editor.findChild<QLineEdit *>(u"edtZZL"_s)->setText(u"355"_s);
    editor.findChild<QPushButton *>(u"btnSave"_s)->click();
    QCOMPARE(f.messages.texts(), QStringList{u"入库单保存成功!"_s});
    // The single line takes the whole 355. Its shortest round-trip form reads 355 only if the
    // stored value was rounded rather than kept as 354.99999999999994.
    const QVariant stored = f.t.db().scalar(u"select sjzl from rkd_c where rkdId = ?"_s, {editor.DocID()});
    QCOMPARE(QString::number(stored.toDouble(), 'g', QLocale::FloatingPointShortest), u"355"_s);
}

QTEST_MAIN(TestPurchaseEditor)
#include "dbt_purchaseeditor.moc"
