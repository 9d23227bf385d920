#include "DocumentTotals.h"

#include <QtTest>

Q_DECLARE_METATYPE(QList<LineValues>)

// The purchase and sales document totals over their line values.
class TestDocumentTotals : public QObject
{
    Q_OBJECT
private slots:
    void totals_data();
    void totals();
};

void TestDocumentTotals::totals_data()
{
    QTest::addColumn<QList<LineValues>>("lines");
    QTest::addColumn<double>("documentRate");
    QTest::addColumn<double>("freight");
    QTest::addColumn<double>("purchase");
    QTest::addColumn<double>("sales");

    //                  kind, price, quantity, weight, rate
    const LineValues profile{1, 30, 2, 9, 0.05};
    const LineValues profile2{1, 30, 1, 9, 0.02};
    const LineValues hardware{2, 8, 2, 0, 0};
    // A kind the sales total does not know adds nothing there; a purchase prices it per piece.
    const LineValues other{3, 5, 4, 7, 0};

    // A sale without lines still owes its freight; the rate has nothing to raise.
    QTest::newRow("no lines") << QList<LineValues>{} << 0.1 << 20.0 << 0.0 << 20.0;
    QTest::newRow("profile by weight, not by quantity") << QList<LineValues>{profile} << 0.0 << 0.0 << 270.0 << 283.5;
    QTest::newRow("hardware by quantity") << QList<LineValues>{hardware} << 0.0 << 0.0 << 16.0 << 16.0;
    QTest::newRow("other kind") << QList<LineValues>{other} << 0.0 << 0.0 << 20.0 << 0.0;
    // (283.5 + 275.4 + 16) × 1.1 + 20; freight and rates never reach a purchase.
    QTest::newRow("rates and freight") << QList<LineValues>{profile, profile2, hardware} << 0.1 << 20.0 << 556.0
                                       << 652.39;
}

void TestDocumentTotals::totals()
{
    QFETCH(QList<LineValues>, lines);
    QFETCH(double, documentRate);
    QFETCH(double, freight);
    QFETCH(double, purchase);
    QFETCH(double, sales);
    QCOMPARE(DocumentTotals::purchaseTotal(lines), purchase);
    QCOMPARE(DocumentTotals::salesTotal(lines, documentRate, freight), sales);
}

QTEST_GUILESS_MAIN(TestDocumentTotals)
#include "tst_documenttotals.moc"
