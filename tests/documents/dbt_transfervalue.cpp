/*
 * Checks that a transfer line's value comes out the same three ways: the per-line SQL from
 * TransferValue::lineValueSql, the per-document SQL from documentValueSql, and pendingValues
 * working it out for lines not yet stored. Each data row describes source stock rows and transfer
 * lines in a short text form that the test turns into kcInfo and dbd_c rows. After execution the
 * shown values must persist, the stock's total value must be unchanged, and zeroing the stock
 * values afterwards must not alter them.
 */
#include "Db.h"
#include "DocumentExecution.h"
#include "Money.h"
#include "TestDb.h"
#include "TransferValue.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// A transfer's value: what executing it moves, the same whether the statements of the
// lists and queries work it out, the editor does, or execution moves and keeps it.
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
    // Stock rows of the source warehouse, "P/6000 sl=10 zzl=90 je=1800 dgzl=9" (P a
    // profile of 1.5 kg/m, H hardware; "-" an empty length); lines "P n=3 l=6000";
    // what each line is worth.
    QTest::addColumn<QStringList>("stock");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<double>>("values");
    const QString heavy = u"P/6000 sl=10 zzl=92.7 je=3708 dgzl=9"_s;
    // 3 of 10 bars take 3/10 of 3708, 1112.4; by weight, 27.81 of 92.7 kg at 40 per kg gives the
    // same.
    QTest::newRow("part of heavy bars") << QStringList{heavy} << QStringList{u"P n=3 l=6000"_s} << QList<double>{1112.4};
    QTest::newRow("all of them") << QStringList{heavy} << QStringList{u"P n=10 l=6000"_s} << QList<double>{3708};
    // The 2 bars held with their 736, the 3 missing at 9 kg and 40 per kg.
    QTest::newRow("more than the row holds") << QStringList{u"P/6000 sl=2 zzl=18.4 je=736 dgzl=9"_s}
                                             << QStringList{u"P n=5 l=6000"_s} << QList<double>{1816};
    // A 6000 mm line finds no row when only 4000 mm bars are held, so it is worth 0.
    QTest::newRow("no row") << QStringList{u"P/4000 sl=10 zzl=60 je=1200 dgzl=6"_s}
                            << QStringList{u"P n=3 l=6000"_s} << QList<double>{0};
    // Each length is valued against its own row: 2 of 10 bars of 1200 is 240.
    QTest::newRow("several bar lengths") << QStringList{u"P/4000 sl=10 zzl=60 je=1200 dgzl=6"_s, heavy}
                                         << QStringList{u"P n=2 l=4000"_s, u"P n=10 l=6000"_s}
                                         << QList<double>{240, 3708};
    // With no weight the share goes by bars: 4 of 10 of 500 is 200.
    QTest::newRow("part of a row without weight") << QStringList{u"P/6000 sl=10 zzl=0 je=500 dgzl=9"_s}
                                                  << QStringList{u"P n=4 l=6000"_s} << QList<double>{200};
    QTest::newRow("all of a row without weight") << QStringList{u"P/6000 sl=10 zzl=0 je=500 dgzl=9"_s}
                                                 << QStringList{u"P n=10 l=6000"_s} << QList<double>{500};
    QTest::newRow("all of a row at a negative value") << QStringList{u"P/6000 sl=10 zzl=90 je=-900 dgzl=9"_s}
                                                      << QStringList{u"P n=10 l=6000"_s} << QList<double>{-900};
    QTest::newRow("part of a row at a negative value") << QStringList{u"P/6000 sl=10 zzl=90 je=-900 dgzl=9"_s}
                                                       << QStringList{u"P n=3 l=6000"_s} << QList<double>{0};
    // Bars out of a row below zero go at its 10 per kg: 3 × 9 kg × 10 = 270.
    QTest::newRow("out of a row below zero") << QStringList{u"P/6000 sl=-10 zzl=-90 je=-900 dgzl=9"_s}
                                             << QStringList{u"P n=3 l=6000"_s} << QList<double>{270};
    QTest::newRow("two lines on one row") << QStringList{u"P/6000 sl=10 zzl=90 je=1800 dgzl=9"_s}
                                          << QStringList{u"P n=3 l=6000"_s, u"P n=4 l=6000"_s}
                                          << QList<double>{540, 720};
    // 12 bars against 10: 1800 for the 10 and 2 × 9 kg × 20 for the rest, 2160, split evenly as
    // 1080 each.
    QTest::newRow("two lines taking more than the row holds")
        << QStringList{u"P/6000 sl=10 zzl=90 je=1800 dgzl=9"_s} << QStringList{u"P n=6 l=6000"_s, u"P n=6 l=6000"_s}
        << QList<double>{1080, 1080};
    // Lines on one row move as one: the piece beyond the row goes at its value as it would in one line.
    QTest::newRow("a line after the row was emptied") << QStringList{u"H/0 sl=3 je=100"_s}
                                                      << QStringList{u"H n=3"_s, u"H n=1"_s}
                                                      << QList<double>{100, 33.3333};
    // Values are differences of rounded running totals, 33.3333, 66.6667, 100 and 233.3333 (200
    // plus a seventh piece at 33.3333), so the second line carries the extra 0.0001.
    QTest::newRow("lines of thirds") << QStringList{u"H/0 sl=6 je=200"_s}
                                     << QStringList{u"H n=1"_s, u"H n=1"_s, u"H n=1"_s, u"H n=4"_s}
                                     << QList<double>{33.3333, 33.3334, 33.3333, 133.3333};
    // 24.0018 / 3 = 8.0006 to four places.
    QTest::newRow("hardware") << QStringList{u"H/0 sl=3 je=24.0018"_s} << QStringList{u"H n=1"_s}
                              << QList<double>{8.0006};
    QTest::newRow("hardware without a length, all of it") << QStringList{u"H/- sl=3 je=20"_s}
                                                          << QStringList{u"H n=3"_s} << QList<double>{20};
    QTest::newRow("a row left holding nothing but a value") << QStringList{u"H/0 sl=0 je=7"_s}
                                                            << QStringList{u"H n=2"_s} << QList<double>{0};
}

void TestTransferValue::valueOfTransfer()
{
    QFETCH(QStringList, stock);
    QFETCH(QStringList, lines);
    QFETCH(QList<double>, values);
    TestDb t;
    Db &db = t.db();
    const QHash<QString, int> products{
        {u"P"_s, db.insert(u"insert into cpInfo (xcdm, xl, mz) values ('P', 1, 1.5)"_s)},
        {u"H"_s, db.insert(u"insert into cpInfo (xcdm, xl) values ('H', 2)"_s)}};
    const int source = db.insert(u"insert into ckInfo (ckmc) values ('A')"_s);
    const int destination = db.insert(u"insert into ckInfo (ckmc) values ('B')"_s);
    // Reads "name=value" from a row; an absent key gives a null, so hardware rows store no weight
    // and hardware lines no length.
    const auto field = [](const QString &text, const QString &name) {
        const QString value = text.section(name + u'=', 1).section(u' ', 0, 0);
        return value.isEmpty() ? QVariant() : QVariant(value.toDouble());
    };
    for (const QString &row : stock) {
        // The first token after "/": "6000", "0", or "-", which stores a null length.
        const QString length = row.section(u' ', 0, 0).section(u'/', 1);
        db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, zzl, je, dgzl) values (?, ?, ?, ?, ?, ?, ?)"_s,
                {products.value(row.left(1)), source, length == u"-"_s ? QVariant() : QVariant(length.toDouble()),
                 field(row, u"sl"_s), field(row, u"zzl"_s), field(row, u"je"_s), field(row, u"dgzl"_s)});
    }
    const int transfer = db.insert(u"insert into dbd_m (dbdh, dcckId, drckId, zxzt) values ('D1', ?, ?, '未执行')"_s,
                                   {source, destination});
    QList<TransferValue::PendingLine> pending;
    for (const QString &line : lines) {
        const bool profile = line.startsWith(u'P');
        db.exec(u"insert into dbd_c (dbdId, cpId, lx, sl, xccd) values (?, ?, ?, ?, ?)"_s,
                {transfer, products.value(line.left(1)), profile ? 1 : 2, field(line, u"n"_s), field(line, u"l"_s)});
        // The same lines, unstored, for pendingValues; an absent length becomes 0.
        pending.append({products.value(line.left(1)), profile, field(line, u"l"_s).toDouble(),
                        field(line, u"n"_s).toDouble()});
    }
    // What rows with pieces hold: a row without any holds nothing, whatever an older
    // version left in it.
    const auto stockValue = [&] {
        return db.scalar(u"select coalesce(sum(je), 0) from kcInfo where coalesce(sl, 0) <> 0"_s).toDouble();
    };
    const auto shown = [&] {
        QList<double> lineValues;
        // Lines are joined to their header so the SQL takes the source warehouse from it.
        QSqlQuery q = db.query(u"select %1 from dbd_c l join dbd_m m on m.AutoID = l.dbdId order by l.AutoID"_s.arg(
            TransferValue::lineValueSql(u"l"_s, u"m.dcckId"_s)));
        while (q.next())
            lineValues << Money::round(q.value(0).toDouble(), 4);
        return lineValues;
    };
    const auto documentValue = [&] {
        return Money::round(db.scalar(u"select %1 from dbd_m m"_s.arg(TransferValue::documentValueSql(
                                          u"m.AutoID"_s, u"m.dcckId"_s)))
                                .toDouble(),
                            4);
    };
    // The document value is checked against the sum of the expected line values.
    double total = 0;
    for (double value : std::as_const(values))
        total += value;

    QCOMPARE(shown(), values);
    QCOMPARE(documentValue(), total);
    QCOMPARE(TransferValue::pendingValues(db, source, pending), values);

    // Executed, it moves what was shown, keeps it, and the stock is worth what it was.
    const double before = stockValue();
    QCOMPARE(DocumentExecution(db, 10).execute(DocumentKind::Transfer, transfer),
             DocumentExecution::Outcome::Executed);
    QCOMPARE(shown(), values);
    QCOMPARE(documentValue(), total);
    QCOMPARE(Money::round(stockValue(), 4), Money::round(before, 4));
    // Zeroing every stock value after execution must not change what the executed lines are worth.
    db.exec(u"update kcInfo set je = 0"_s);
    QCOMPARE(shown(), values);
}

QTEST_GUILESS_MAIN(TestTransferValue)
#include "dbt_transfervalue.moc"
