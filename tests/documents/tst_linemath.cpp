/*
 * Tests the arithmetic of profile and hardware document lines in LineMath and the line bookkeeping
 * of DocumentLines. Profile lines come from a helper whose theoretical weight is computed by
 * LineMath itself, which the tests show as length in millimetres / 1000 × metre weight × quantity.
 * A default DocumentLine serves as the blank entry line at the end of a list.
 */
#include "Choosers.h"
#include "LineMath.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a profile line of product 1 with the given metre weight; with 1000 mm and one bar, its
// theoretical weight equals the metre weight.
DocumentLine profile(double length, double meterWeight, double quantity, double price = 0)
{
    ProductRow product;
    product.AutoID = 1;
    product.mz = meterWeight;
    DocumentLine line = DocumentLine::newProfile(product, {}, {});
    line.length = length;
    line.quantity = quantity;
    line.price = price;
    line.theoreticalWeight = LineMath::theoreticalWeight(length, meterWeight, quantity);
    return line;
}

} // namespace

// The arithmetic of document lines.
class TestLineMath : public QObject
{
    Q_OBJECT
private slots:
    void theoreticalWeightRoundsToFourDecimals();
    void actualTotalIsSpreadByTheoreticalWeight_data();
    void actualTotalIsSpreadByTheoreticalWeight();
    void priceIsCopiedToLinesWithoutOne();
    void lengthEditIsTakenIntoTheLine();
    void hardwareAndEditorTotal();
    void removingAndReplacingQueueStoredLines();
};

void TestLineMath::theoreticalWeightRoundsToFourDecimals()
{
    // 6000 mm × 1.23456 kg/m × 3 is 22.22208 kg, kept as 22.2221; 6000 × 0.5 × 2 gives exactly 6.
    QCOMPARE(LineMath::theoreticalWeight(6000, 1.23456, 3), 22.2221);
    QCOMPARE(LineMath::theoreticalWeight(6000, 0.5, 2), 6.0);
    QCOMPARE(LineMath::sumTheoryWeight({profile(1000, 0.1, 1), profile(1000, 0.2, 1)}), 0.3);
}

void TestLineMath::actualTotalIsSpreadByTheoreticalWeight_data()
{
    QTest::addColumn<double>("weight1");
    QTest::addColumn<double>("weight2");
    QTest::addColumn<QString>("total");
    QTest::addColumn<double>("actual1");
    QTest::addColumn<double>("actual2");
    // 50 kg spread by theoretical weight gives 50 × 10/40 = 12.5 and 50 × 30/40 = 37.5. Every
    // other row keeps the theoretical weights: a total that is blank, zero, not a plain finite
    // number or written with a thousands separator is ignored, and zero weights leave nothing to
    // divide by.
    QTest::newRow("50 over 10 and 30") << 10.0 << 30.0 << u"50"_s << 12.5 << 37.5;
    QTest::newRow("blank total") << 10.0 << 30.0 << u" "_s << 10.0 << 30.0;
    QTest::newRow("empty total") << 10.0 << 30.0 << QString() << 10.0 << 30.0;
    QTest::newRow("0") << 10.0 << 30.0 << u"0"_s << 10.0 << 30.0;
    QTest::newRow("0.0 is zero too") << 10.0 << 30.0 << u"0.0"_s << 10.0 << 30.0;
    QTest::newRow("not a number") << 10.0 << 30.0 << u"abc"_s << 10.0 << 30.0;
    QTest::newRow("nan") << 10.0 << 30.0 << u"nan"_s << 10.0 << 30.0;
    QTest::newRow("inf") << 10.0 << 30.0 << u"inf"_s << 10.0 << 30.0;
    QTest::newRow("thousands separator") << 10.0 << 30.0 << u"1,000"_s << 10.0 << 30.0;
    QTest::newRow("all weights zero") << 0.0 << 0.0 << u"50"_s << 0.0 << 0.0;
}

void TestLineMath::actualTotalIsSpreadByTheoreticalWeight()
{
    QFETCH(double, weight1);
    QFETCH(double, weight2);
    QFETCH(QString, total);
    // 1000 mm at weight kg/m, one bar: the theoretical weight is the metre weight.
    QList<DocumentLine> lines{profile(1000, weight1, 1, 2), profile(1000, weight2, 1, 2), DocumentLine()};
    LineMath::distributeActualWeight(lines, LineMath::sumTheoryWeight(lines), 0, LineMath::actualTotalOf(total));
    QTEST(lines[0].actualWeight, "actual1");
    QTEST(lines[1].actualWeight, "actual2");
    // Each amount follows its new actual weight at price 2.
    QCOMPARE(lines[0].amount, 2 * lines[0].actualWeight);
    QVERIFY(lines[2].isEntry());
    QCOMPARE(lines[2].price, 0.0);
}

void TestLineMath::priceIsCopiedToLinesWithoutOne()
{
    QList<DocumentLine> lines{profile(6000, 1, 1), profile(6000, 1, 1, 15), profile(6000, 1, 1)};
    lines[0].price = 12;
    LineMath::calcProfileLine(lines, 0, 0);
    QCOMPARE(lines[0].price, 12.0);
    QCOMPARE(lines[1].price, 15.0);
    QCOMPARE(lines[2].price, 12.0);
    QCOMPARE(lines[2].amount, 72.0);
}

void TestLineMath::lengthEditIsTakenIntoTheLine()
{
    QList<DocumentLine> lines{profile(6000, 1, 2, 10)};
    // 6000 mm × 1 kg/m × 2 bars gives 12 kg. After the length becomes 3000, recalculating gives 6
    // kg and an amount of 6 × 10 = 60, so the theoretical weight is recomputed from the length.
    LineMath::calcProfileLine(lines, 0, 0);
    QCOMPARE(lines[0].actualWeight, 12.0);
    lines[0].length = 3000;
    LineMath::calcProfileLine(lines, 0, 0);
    QCOMPARE(lines[0].theoreticalWeight, 6.0);
    QCOMPARE(lines[0].actualWeight, 6.0);
    QCOMPARE(lines[0].amount, 60.0);
}

void TestLineMath::hardwareAndEditorTotal()
{
    DocumentLines lines;
    DocumentLine hw;
    // 7 × 0.333 = 2.331, rounded to an amount of 2.33.
    hw.id = DocumentLine::NewLine;
    hw.quantity = 7;
    hw.price = 0.333;
    LineMath::calcHardwareLine(hw);
    QCOMPARE(hw.amount, 2.33);
    lines.hardware << hw << DocumentLine();
    lines.profiles << profile(6000, 1, 1, 10);
    LineMath::calcProfileLine(lines.profiles, 0, 0);
    // The expected total counts the hardware as 7 × 0.333 = 2.331, not its rounded amount, beside
    // the profile's 6 kg × 10 = 60 and the 20; the blank hardware line adds nothing.
    QCOMPARE(LineMath::purchaseEditorTotal(lines, 20), 60 + 7 * 0.333 + 20);
}

void TestLineMath::removingAndReplacingQueueStoredLines()
{
    DocumentLines lines;
    DocumentLine stored = profile(6000, 1, 1);
    stored.id = 7;
    DocumentLine other = stored;
    other.id = 8;
    lines.profiles << stored << other << profile(6000, 1, 1) << DocumentLine();
    // Index 2 is the unsaved line, so it goes without queuing an id. Index 2 is then the blank
    // entry line, which cannot be removed.
    QVERIFY(lines.removeProfile(2));
    QVERIFY(!lines.removeProfile(2));
    QVERIFY(lines.deletedProfileIds.isEmpty());
    lines.replaceProfile(0, profile(6000, 2, 1));
    QVERIFY(lines.profiles[0].isNew());
    QVERIFY(lines.removeProfile(1));
    QCOMPARE(lines.deletedProfileIds, (QList<int>{7, 8}));
    QVERIFY(lines.deletedHardwareIds.isEmpty());
}

QTEST_GUILESS_MAIN(TestLineMath)
#include "tst_linemath.moc"
