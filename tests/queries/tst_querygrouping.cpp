/*
 * Checks the grouping grid of the line queries and the per-line figures: GroupingModel nests
 * DataTableModel rows under one group row per distinct text of each grouping column, with a footer
 * row per group summing the chosen columns. GroupingGrid groups when a column header is dropped on
 * its panel and ungroups through the panel's buttons. Grid footers must show a sum with no more
 * decimals than its values need. LineFigures gives the purchase and sales amounts, rounding and
 * theory weight.
 */
#include "DataGrid.h"
#include "DataTableModel.h"
#include "GroupingGrid.h"
#include "GroupingModel.h"
#include "LineFigures.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace Qt::StringLiterals;

// The grouping grid of the line queries and the figures they derive per line.
class TestGrouping : public QObject
{
    Q_OBJECT
private slots:
    void groupsNestWithFootersThatSumTheirRows();
    void headerDroppedOnThePanelGroupsAndItsButtonUngroups();
    void emptyAndMissingTextsMakeOneGroup();
    void sumsShowNoMoreDecimalsThanTheirValues_data();
    void sumsShowNoMoreDecimalsThanTheirValues();
    void lineFigures_data();
    void lineFigures();
};

namespace {

// Column indexes in the order lines() declares them: ck, dm, sl, zl.
enum { Warehouse, Product, Count, Weight };

// Three rows in 二号库 (rows 0, 2, 3) and one in 一号库 (row 1); the label on ck is what group rows
// show.
DataTable lines()
{
    DataTable table({u"ck"_s, u"dm"_s, u"sl"_s, u"zl"_s});
    table.setLabel(Warehouse, u"仓库"_s);
    table.appendRow({u"二号库"_s, u"P1"_s, 2.0, 1.5});
    table.appendRow({u"一号库"_s, u"P1"_s, 3.0, 2.5});
    table.appendRow({u"二号库"_s, u"P2"_s, -1.0, 0.25});
    table.appendRow({u"二号库"_s, u"P1"_s, 4.0, 1.0});
    return table;
}

// The top group that holds the table row.
QModelIndex groupHolding(const GroupingModel &model, int sourceRow)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.sourceRows(model.index(r, 0)).contains(sourceRow))
            return model.index(r, 0);
    }
    return {};
}

} // namespace

void TestGrouping::groupsNestWithFootersThatSumTheirRows()
{
    DataTableModel source(lines());
    GroupingModel model;
    // The tester checks the model's consistency on every change made below and fails the test
    // through QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSourceModel(&source);
    model.setGroupSumColumns({Count, Weight});
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.sourceRow(model.index(2, 0)), 2);

    model.setGroupColumns({Warehouse});
    QCOMPARE(model.rowCount(), 2);
    QModelIndex second = groupHolding(model, 0);
    const QModelIndex first = groupHolding(model, 1);
    QCOMPARE(model.rowKind(second), GroupingModel::RowKind::Group);
    QCOMPARE(model.sourceRows(second), (QList<int>{0, 2, 3}));
    QCOMPARE(model.sourceRows(first), (QList<int>{1}));
    // The 二号库 footer sums counts 2 - 1 + 4 = 5 and weights 1.5 + 0.25 + 1.0 = 2.75; the product
    // column is not summed, so it stays invalid.
    QCOMPARE(model.rowCount(second), 4);   // three rows and the footer
    QCOMPARE(model.index(0, Count, second).data(Qt::EditRole).toDouble(), 2.0);
    const QModelIndex footer = model.index(3, Count, second);
    QCOMPARE(model.rowKind(footer), GroupingModel::RowKind::Footer);
    QCOMPARE(footer.data(Qt::EditRole).toDouble(), 5.0);
    QCOMPARE(model.index(3, Weight, second).data(Qt::EditRole).toDouble(), 2.75);
    QVERIFY(!model.index(3, Product, second).data(Qt::EditRole).isValid());
    QVERIFY(model.index(0, 0).data().toString().contains(u"仓库"_s));

    // The group rows of all levels add up to the rows below them.
    model.setGroupColumns({Warehouse, Product});
    second = groupHolding(model, 0);
    const QModelIndex p1 = model.index(0, 0, second);
    QCOMPARE(model.sourceRows(p1), (QList<int>{0, 3}));
    // Inside 二号库, P1 holds rows 0 and 3 with a footer of 2 + 4 = 6, and the warehouse footer still
    // sums all three rows to 5.
    QCOMPARE(model.index(model.rowCount(p1) - 1, Count, p1).data(Qt::EditRole).toDouble(), 6.0);
    QCOMPARE(model.rowCount(second), 3);   // two product groups and the footer
    QCOMPARE(model.index(2, Count, second).data(Qt::EditRole).toDouble(), 5.0);

    // A new result keeps the grouping.
    DataTable more = lines();
    more.appendRow({u"三号库"_s, u"P3"_s, 1.0, 1.0});
    // Replacing the table keeps the grouping column, so the new warehouse adds a third group.
    source.setTable(more);
    QCOMPARE(model.rowCount(), 3);
}

void TestGrouping::headerDroppedOnThePanelGroupsAndItsButtonUngroups()
{
    DataTableModel source(lines());
    GroupingGrid grid;
    grid.setModel(&source);
    grid.setFooter(Count, DataGrid::Footer::Sum, u"0.00"_s);
    grid.show();
    QWidget *panel = grid.findChild<QWidget *>(u"groupPanel"_s);
    QVERIFY(panel);

    QMimeData mime;
    // The drag carries the column number as text under the grid's own mime type; the panel must
    // accept the enter before the drop counts.
    mime.setData(GroupingGrid::columnMimeType(), QByteArray::number(Warehouse));
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &drop);
    QCOMPARE(grid.groupColumns(), QList<int>{Warehouse});
    QCOMPARE(grid.view()->model()->rowCount(), 2);
    // The grand footer uses the "0.00" pattern: 2 + 3 - 1 + 4 = 8.00.
    QCOMPARE(grid.footerText(Count), u"8.00"_s);

    auto *button = panel->findChild<QToolButton *>(u"group%1"_s.arg(Warehouse));
    QVERIFY(button);
    button->click();
    QVERIFY(grid.groupColumns().isEmpty());
    QCOMPARE(grid.view()->model()->rowCount(), 4);
}

// A group is the text its rows show: no product and an empty one are one group.
void TestGrouping::emptyAndMissingTextsMakeOneGroup()
{
    DataTable table({u"ck"_s, u"dm"_s, u"sl"_s, u"zl"_s});
    // A null QVariant of type QString, an empty string and a null QString all show as empty text,
    // so they form one group.
    const QVariantList products{u"P1"_s, u""_s, QVariant(QMetaType::fromType<QString>()), u"P1"_s, QString()};
    for (const QVariant &product : products)
        table.appendRow({u"一号库"_s, product, 1.0, 1.0});
    DataTableModel source(table);
    GroupingModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSourceModel(&source);
    model.setGroupSumColumns({Count});
    model.setGroupColumns({Product});
    QCOMPARE(source.table().kind(Product), DataTable::Kind::Text);
    QCOMPARE(model.rowCount(), 2);
    // The empty group comes first and holds rows 1, 2 and 4; P1 holds rows 0 and 3.
    QCOMPARE(model.sourceRows(model.index(0, 0)), (QList<int>{1, 2, 4}));
    QCOMPARE(model.sourceRows(model.index(1, 0)), (QList<int>{0, 3}));
    const QModelIndex p1 = model.index(1, 0);
    QCOMPARE(model.index(2, Count, p1).data(Qt::EditRole).toDouble(), 2.0);
    QCOMPARE(model.sourceRow(model.index(1, Count, p1)), 3);
}

// Each set of values is appended the given number of times; the sum shows without float noise or
// trailing zeros, e.g. 0.1 × 100 shows 10 and (1.1 + 0.07) × 50 shows 58.5.
void TestGrouping::sumsShowNoMoreDecimalsThanTheirValues_data()
{
    QTest::addColumn<QVariantList>("values");   // repeated as the rows of one warehouse
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0.1 a hundred times") << QVariantList{0.1} << 100 << u"10"_s;
    QTest::newRow("two-decimal weights") << QVariantList{90.93789} << 1000 << u"90937.89"_s;
    QTest::newRow("12.35 a thousand times") << QVariantList{12.35} << 1000 << u"12350"_s;
    QTest::newRow("returns negated") << QVariantList{-0.3} << 300 << u"-90"_s;
    QTest::newRow("one and two decimals") << QVariantList{1.1, 0.07} << 50 << u"58.5"_s;
    // Summed where a driver hands decimals over as text.
    QTest::newRow("decimals as text") << QVariantList{u"0.07"_s, QVariant()} << 100 << u"7"_s;
}

// A footer of a column without a pattern shows its sum as the column shows values:
// in the plain grid, the grouping grid, and the group footers.
void TestGrouping::sumsShowNoMoreDecimalsThanTheirValues()
{
    QFETCH(QVariantList, values);
    QFETCH(int, times);
    QFETCH(QString, shown);
    DataTable table({u"ck"_s, u"dm"_s, u"sl"_s, u"zl"_s});
    for (int i = 0; i < times; ++i) {
        for (const QVariant &value : values)
            table.appendRow({u"一号库"_s, u"P1"_s, 1, value});
    }
    DataTableModel source(table);

    DataGrid plain;
    plain.setModel(&source);
    plain.setFooter(Weight, DataGrid::Footer::Sum);
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    // Grabbing paints the grid, so the footer is formatted as the painted grid would show it.
    QVERIFY(!plain.grab().isNull());
    QCOMPARE(plain.footerText(Weight), shown);

    GroupingGrid grouping;
    grouping.setModel(&source);
    grouping.setFooter(Weight, DataGrid::Footer::Sum);
    grouping.setGroupSumColumns({Weight});
    grouping.addGroupColumn(Warehouse);
    grouping.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grouping));
    QVERIFY(!grouping.grab().isNull());
    QCOMPARE(grouping.footerText(Weight), shown);
    const QAbstractItemModel *model = grouping.view()->model();
    const QModelIndex group = model->index(0, 0);
    // The last child row of the group is its footer, and it must show the same text as the grid
    // footers.
    QCOMPARE(model->index(model->rowCount(group) - 1, Weight, group).data().toString(), shown);
}

void TestGrouping::lineFigures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("actualWeight");
    QTest::addColumn<double>("count");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("lossRate");
    QTest::addColumn<double>("purchase");
    QTest::addColumn<double>("sales");
    // A profile is priced by actual weight, 100 × 20 = 2000, and the sale adds the loss rate, 2000
    // × 1.05 = 2100; hardware is count × price, 3 × 10 = 30, with the loss rate ignored.
    QTest::newRow("profile by weight") << 1 << 100.0 << 2.0 << 20.0 << 0.05 << 2000.0 << 2100.0;
    QTest::newRow("hardware by count") << 2 << 100.0 << 3.0 << 10.0 << 0.05 << 30.0 << 30.0;
    // 0.125 is an exact tie, and it rounds up to 0.13.
    QTest::newRow("rounded half up") << 2 << 0.0 << 1.0 << 0.125 << 0.0 << 0.13 << 0.13;
}

void TestGrouping::lineFigures()
{
    QFETCH(int, kind);
    QFETCH(double, actualWeight);
    QFETCH(double, count);
    QFETCH(double, price);
    QFETCH(double, lossRate);
    QFETCH(double, purchase);
    QFETCH(double, sales);
    QCOMPARE(LineFigures::rounded(LineFigures::purchaseAmount(kind, actualWeight, count, price)), purchase);
    QCOMPARE(LineFigures::rounded(LineFigures::salesAmount(kind, actualWeight, count, price, lossRate)), sales);
    // Theory weight is bar length × weight per metre × count / 1000: 6000 × 1.5 × 2 / 1000 = 18.
    QCOMPARE(LineFigures::theoryWeight(6000, 1.5, 2), 18.0);
}

QTEST_MAIN(TestGrouping)
#include "tst_querygrouping.moc"
