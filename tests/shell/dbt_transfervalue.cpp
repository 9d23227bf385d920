#include "Db.h"
#include "TestDb.h"
#include "TransferValue.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The transfer value at the source warehouse's stock cost.
class TestTransferValue : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void valueOfTransfer_data();
    void valueOfTransfer();
};

void TestTransferValue::valueOfTransfer_data()
{
    QTest::addColumn<QList<QVariantList>>("stock");   // cpId, ckId, xccd, sl, je
    QTest::addColumn<double>("value");
    // Value 100 over quantity 10 gives a unit cost of 10, so the line of 3 pieces of product 1 is
    // worth 30.
    const QList<QVariantList> oneRow{{1, 7, 6000, 10, 100}};
    QTest::newRow("one source row") << oneRow << 30.0;
    QTest::newRow("no row") << QList<QVariantList>{{1, 8, 6000, 10, 100}} << 0.0;
    // Two rows of the product in the source warehouse leave the cost undecided, and the line
    // counts 0.
    QTest::newRow("two bar lengths")
        << QList<QVariantList>{{1, 7, 6000, 10, 100}, {1, 7, 4000, 5, 40}} << 0.0;
    QTest::newRow("quantity 0") << QList<QVariantList>{{1, 7, 6000, 0, 100}} << 0.0;
    QTest::newRow("quantity empty") << QList<QVariantList>{{1, 7, 6000, QVariant(), 100}} << 0.0;
    QTest::newRow("value over a negative quantity") << QList<QVariantList>{{1, 7, 6000, -10, 100}} << 0.0;
    // -100 / -10 is again a unit cost of 10, so the value is 30. A negative quantity with a
    // positive value gives 0.
    QTest::newRow("sold below zero") << QList<QVariantList>{{1, 7, 6000, -10, -100}} << 30.0;
}

void TestTransferValue::valueOfTransfer()
{
    QFETCH(QList<QVariantList>, stock);
    QFETCH(double, value);
    TestDb t;
    const Db &db = t.db();
    for (const QVariantList &row : stock)
        db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, je) values (?, ?, ?, ?, ?)"_s, row);
    const int transfer = db.insert(u"insert into dbd_m (dbdh, dcckId, drckId) values ('D1', 7, 9)"_s);
    db.exec(u"insert into dbd_c (dbdId, cpId, lx, sl) values (?, 1, 2, 3)"_s, {transfer});
    // A product the source does not hold counts 0.
    db.exec(u"insert into dbd_c (dbdId, cpId, lx, sl) values (?, 2, 2, 4)"_s, {transfer});
    // D2 has no lines, and its value is 0.
    const int empty = db.insert(u"insert into dbd_m (dbdh, dcckId, drckId) values ('D2', 7, 9)"_s);

    // The expression receives the outer query's document id and source warehouse columns and
    // yields one value per document row.
    const QString sql = u"select m.AutoID, %1 from dbd_m m order by m.AutoID"_s
                            .arg(TransferValue::documentValueSql(u"m.AutoID"_s, u"m.dcckId"_s));
    QSqlQuery q = db.query(sql);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), transfer);
    QCOMPARE(q.value(1).toDouble(), value);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), empty);
    QCOMPARE(q.value(1).toDouble(), 0.0);
}

QTEST_GUILESS_MAIN(TestTransferValue)
#include "dbt_transfervalue.moc"
