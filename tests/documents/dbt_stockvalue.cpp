#include "DocumentExecution.h"
#include "MaterialSynthesis.h"
#include "StockCorrection.h"
#include "StockFixture.h"
#include "TestDb.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A stock row as the checks read it.
struct Row
{
    int id = 0;
    QString product;
    int warehouse = 1;          // 1 or 2
    double length = 0;
    double pieces = 0;
    double weight = 0;
    double value = 0;
    bool profile = true;

    double measure() const { return profile ? weight : pieces; }
    double unit() const { return StockValue::unitTaken(value, measure()); }
    QString key() const { return u"%1/%2/%3"_s.arg(product).arg(warehouse).arg(length); }
};

// What the value of stock must be, kept apart from the program: purchases bring their
// price × weight, goods sold or returned to the supplier leave at the value of the
// row they leave (all of it when they empty it), sales returns come back at it, and
// transfers, off-cuts and synthesis move value between rows without making any.
struct Ledger
{
    StockFixture &f;
    double expected = 0;
    QHash<QString, double> highest;   // per product: the highest price paid for it

    QList<Row> rows() const
    {
        QList<Row> all;
        QSqlQuery q = f.t.db().query(u"select s.AutoID, s.cpId, s.ckId, s.xccd, s.sl, s.zzl, s.je, p.xl from kcInfo s "
                                     "join cpInfo p on p.AutoID = s.cpId order by s.AutoID"_s);
        while (q.next()) {
            all.append({q.value(0).toInt(), f.productName(q.value(1).toInt()),
                        q.value(2).toInt() == f.warehouses[0] ? 1 : 2, q.value(3).toDouble(), q.value(4).toDouble(),
                        q.value(5).toDouble(), q.value(6).toDouble(), q.value(7).toInt() != 2});
        }
        return all;
    }
    Row row(const QString &product, int warehouse, double length) const
    {
        for (const Row &r : rows()) {
            if (r.product == product && r.warehouse == warehouse && r.length == length)
                return r;
        }
        return {0, product, warehouse, length, 0, 0, 0, product != u"H"_s};
    }
    double total() const
    {
        double sum = 0;
        for (const Row &r : rows())
            sum += r.value;
        return sum;
    }
    // The value of n pieces weighing weighed leaving a row that holds at least n.
    static double leaving(const Row &r, double n, double weighed)
    {
        if (n == r.pieces)
            return r.value;
        return r.profile && r.weight > 0 ? r.unit() * weighed : StockValue::unitTaken(r.value, r.pieces) * n;
    }

    // Every row holding pieces is worth between 0 and the highest price paid for its
    // product, every row without pieces holds nothing, and the stock is worth what the
    // documents say. Empty when so.
    QString check(const QString &step) const
    {
        for (const Row &r : rows()) {
            const QString where = u"%1: %2 (%3 pieces, %4 kg, worth %5)"_s.arg(step, r.key())
                                      .arg(r.pieces)
                                      .arg(r.weight)
                                      .arg(r.value);
            if (r.pieces == 0 && (r.weight != 0 || r.value != 0))
                return where + u" holds something without pieces"_s;
            // Values and weights are kept to four decimals.
            if (r.pieces > 0 && r.measure() != 0
                && (r.value / r.measure() < -0.001 || r.value / r.measure() > highest.value(r.product) + 0.001))
                return where + u" is worth %1 a unit, the highest price paid %2"_s.arg(r.value / r.measure())
                                   .arg(highest.value(r.product));
        }
        if (qAbs(total() - expected) > 0.01)
            return u"%1: the stock is worth %2, the documents say %3"_s.arg(step).arg(total(), 0, 'f', 4).arg(
                expected, 0, 'f', 4);
        return {};
    }
};

// Executes one document of the fixture's kinds; false with the messages when refused.
bool execute(StockFixture &f, const QString &kind, bool isReturn, const QString &line, bool inSecond)
{
    const int id = f.addDocument(kind, isReturn, {line}, 0, 0, inSecond);
    return DocumentExecution(f.app.db(), f.app.pointsRule().kgPerPoint).execute(kindOf(kind), id)
        == DocumentExecution::Outcome::Executed;
}

double field(const QString &line, const QString &key)
{
    return line.section(key + u'=', 1).section(u' ', 0, 0).toDouble();
}

} // namespace

// The value of stock, what every movement brings in, takes out and moves between rows.
class TestStockValue : public QObject
{
    Q_OBJECT
private slots:
    void init() { PLDR_REQUIRE_ENGINE(); }
    void valueIsKeptBetweenRows_data();
    void valueIsKeptBetweenRows();
    void randomMovementsKeepTheValue_data();
    void randomMovementsKeepTheValue();
};

void TestStockValue::valueIsKeptBetweenRows_data()
{
    // Each step in warehouse 1, or with "@2" in warehouse 2:
    // - "purchase|preturn|sale|return|transfer" and a document line (a transfer goes to
    //   the other warehouse; preturn is a purchase return);
    // - "synth" scrap rows "P/2000 n=2" and "=>" the bars made, "Q/6000 n=1";
    // - "correct P/6000 sl=8 zzl=70", a recount in the stock list.
    // A 6000 bar of P weighs 9 kg by its metre weight, a 2000 piece 3 kg, a 4000 piece 6 kg.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("heavy bars, most of them moved")
        << QStringList{u"purchase P n=10 dj=40 w=92.7 l=6000"_s, u"transfer P n=9 l=6000"_s,
                       u"transfer@2 P n=4 l=6000"_s, u"sale P n=5 dj=50 w=46.35 l=6000 s=6000"_s};
    QTest::newRow("light bars, all of them moved")
        << QStringList{u"purchase P n=10 dj=40 w=87.3 l=6000"_s, u"transfer P n=10 l=6000"_s,
                       u"purchase P n=2 dj=30 w=18 l=6000"_s, u"transfer@2 P n=10 l=6000"_s};
    QTest::newRow("the last bars sold, heavier and lighter than weighed")
        << QStringList{u"purchase P n=10 dj=40 w=92.7 l=6000"_s, u"sale P n=10 dj=50 w=90 l=6000 s=6000"_s,
                       u"purchase P n=10 dj=40 w=87.3 l=6000"_s, u"sale P n=10 dj=50 w=90 l=6000 s=6000"_s,
                       u"purchase P n=10 dj=40 w=90 l=6000"_s, u"sale P n=9 dj=50 w=81 l=6000 s=6000"_s,
                       u"sale P n=1 dj=50 w=6 l=6000 s=4000"_s};
    QTest::newRow("purchase returns at either price")
        << QStringList{u"purchase P n=10 dj=10 w=90 l=6000"_s, u"purchase P n=10 dj=30 w=90 l=6000"_s,
                       u"sale P n=8 dj=50 w=72 l=6000 s=6000"_s, u"preturn P n=10 dj=30 w=90 l=6000"_s,
                       u"purchase P n=10 dj=10 w=90 l=6000"_s, u"preturn P n=3 dj=10 w=27 l=6000"_s,
                       u"purchase H n=4 dj=5"_s, u"purchase H n=4 dj=9"_s, u"preturn H n=4 dj=9"_s};
    // The bars are at 24.75 per kg when the pieces cut at 21 come back.
    QTest::newRow("off-cuts back into bars bought dearer since")
        << QStringList{u"purchase P n=10 dj=21 w=90 l=6000"_s, u"sale P n=3 dj=50 w=9 l=6000 s=2000"_s,
                       u"purchase P n=5 dj=30 w=45 l=6000"_s, u"return P n=3 dj=50 w=9 l=6000 s=2000"_s,
                       u"transfer P n=12 l=6000"_s};
    QTest::newRow("off-cuts moved, then pieces of them returned there")
        << QStringList{u"purchase P n=4 dj=30 w=37 l=6000"_s, u"sale P n=2 dj=50 w=12 l=6000 s=4000"_s,
                       u"transfer P n=2 l=2000"_s, u"return@2 P n=2 dj=50 w=12 l=6000 s=4000"_s,
                       u"sale@2 P n=2 dj=50 w=18 l=6000 s=6000"_s};
    // The 3 bars missing leave at 40 per kg and are bought back at 40: the row below
    // zero is revalued at exactly what was paid.
    QTest::newRow("more moved than held")
        << QStringList{u"purchase P n=2 dj=40 w=18.4 l=6000"_s, u"transfer P n=5 l=6000"_s,
                       u"sale@2 P n=5 dj=50 w=45.4 l=6000 s=6000"_s, u"purchase P n=3 dj=40 w=27 l=6000"_s};
    QTest::newRow("hardware moved and sold")
        << QStringList{u"purchase H n=4 dj=5"_s, u"purchase H n=6 dj=8"_s, u"transfer H n=3"_s,
                       u"transfer@2 H n=3"_s, u"transfer H n=7"_s, u"sale@2 H n=2 dj=12"_s,
                       u"return H n=2 dj=12"_s};
    QTest::newRow("synthesis of a whole row into a row that holds bars")
        << QStringList{u"purchase P n=10 dj=20 w=60 l=4000"_s, u"purchase Q n=5 dj=30 w=60 l=6000"_s,
                       u"synth P/4000 n=10 => Q/6000 n=2"_s, u"sale Q n=7 dj=50 w=84 l=6000 s=6000"_s};
    QTest::newRow("synthesis of parts of rows into new rows")
        << QStringList{u"purchase P n=10 dj=20 w=90 l=6000"_s, u"sale P n=4 dj=50 w=24 l=6000 s=4000"_s,
                       u"synth P/2000 n=3 P/6000 n=1 => Q/6000 n=1 P/3000@2 n=2"_s,
                       u"transfer@2 P n=2 l=3000"_s, u"synth P/2000 n=1 => Q/6000 n=1"_s};
    QTest::newRow("recounts")
        << QStringList{u"purchase P n=10 dj=40 w=90 l=6000"_s, u"correct P/6000 sl=10 zzl=45"_s,
                       u"sale P n=2 dj=50 w=9 l=6000 s=6000"_s, u"correct P/6000 sl=0 zzl=36"_s,
                       u"purchase H n=4 dj=5"_s, u"correct H/0 sl=2 zzl=0"_s, u"sale H n=2 dj=9"_s};
}

void TestStockValue::valueIsKeptBetweenRows()
{
    QFETCH(QStringList, steps);
    StockFixture f;
    Ledger ledger{f, 0, {}};
    for (const QString &step : std::as_const(steps)) {
        const QString head = step.section(u' ', 0, 0);
        const QString what = head.section(u'@', 0, 0);
        const int warehouse = head.endsWith(u"@2"_s) ? 2 : 1;
        const QString line = step.section(u' ', 1);
        const QString product = line.section(u' ', 0, 0);
        const double n = field(line, u"n"_s);
        const double weighed = field(line, u"w"_s);
        const double length = field(line, u"l"_s);
        const bool hardware = product == u"H"_s;
        const Row before = ledger.row(product, warehouse, length);

        if (what == u"synth"_s) {
            MaterialSynthesis synthesis(f.t.db());
            QList<ScrapRow> scrap;
            QList<TargetRow> targets;
            bool made = false;
            double valueIn = 0;
            double madeWeight = 0;
            const QStringList parts = line.split(u' ');
            for (int i = 0; i < parts.size(); ++i) {
                if (parts.at(i) == u"=>"_s) {
                    made = true;
                    continue;
                }
                const QString name = parts.at(i).section(u'/', 0, 0);
                const QString place = parts.at(i).section(u'/', 1);
                const int in = place.endsWith(u"@2"_s) ? 2 : 1;
                const double barLength = place.section(u'@', 0, 0).toDouble();
                const double count = field(parts.at(i + 1), u"n"_s);
                ++i;
                if (!made) {
                    const Row r = ledger.row(name, in, barLength);
                    ScrapRow s = *synthesis.scrapRow(r.id);
                    s.sxsl = count;
                    scrap << s;
                    valueIn += Ledger::leaving(r, count, r.weight * count / r.pieces);
                } else {
                    TargetRow t;
                    t.cpId = f.products.value(name);
                    t.llmz = name == u"P"_s ? 1.5 : 2;
                    t.xccd = barLength;
                    t.hcsl = count;
                    t.ck = in == 1 ? u"总仓"_s : u"分仓"_s;
                    madeWeight += MaterialSynthesis::weight(t.llmz, count, barLength);
                    targets << t;
                }
            }
            QCOMPARE(synthesis.run(scrap, targets), QString());
            // The bars made are paid for with the scrap's value.
            for (const TargetRow &t : std::as_const(targets)) {
                const QString name = f.productName(t.cpId);
                ledger.highest[name] = std::max(ledger.highest.value(name), valueIn / madeWeight);
            }
        } else if (what == u"correct"_s) {
            const QString key = line.section(u' ', 0, 0);
            const Row r = ledger.row(key.section(u'/', 0, 0), warehouse, key.section(u'/', 1).toDouble());
            const StockCorrectionRow corrected{r.id, 1, r.pieces, r.weight, field(line, u"sl"_s), field(line, u"zzl"_s)};
            QCOMPARE(StockCorrection::write(f.t.db(), {corrected}), QString());
            const Row after = ledger.row(r.product, warehouse, r.length);
            // A recount brings no price: what a unit is worth stays.
            if (after.pieces > 0 && r.measure() > 0 && after.measure() > 0)
                QVERIFY2(qAbs(after.unit() - r.unit()) < 0.001, qPrintable(step));
            ledger.expected += after.value - r.value;
        } else {
            const bool isReturn = what == u"return"_s || what == u"preturn"_s;
            const QString kind = what == u"return"_s ? u"sale"_s : what == u"preturn"_s ? u"purchase"_s : what;
            const double measure = hardware ? n : weighed;
            if (what == u"purchase"_s) {
                ledger.highest[product] = std::max(ledger.highest.value(product), field(line, u"dj"_s));
                ledger.expected += field(line, u"dj"_s) * measure;
            } else if (what == u"return"_s) {
                ledger.expected += before.unit() * measure;
            } else if (what == u"sale"_s || what == u"preturn"_s) {
                // A cut leaves its remainder pieces behind at the bars' value per kilogram.
                const double remainder =
                    hardware ? 0 : n * 1.5 * (length - (what == u"sale"_s ? field(line, u"s"_s) : length)) / 1000;
                ledger.expected -= Ledger::leaving(before, n, measure + remainder) - before.unit() * remainder;
            }
            QVERIFY2(execute(f, kind, isReturn, line, warehouse == 2), qPrintable(step));
        }
        const QString fault = ledger.check(step);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
}

void TestStockValue::randomMovementsKeepTheValue_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    QTest::newRow("seed 47") << 47u << 520;
}

// Purchases and their returns, sales and cut sales and their returns, transfers and
// synthesis in random order and amounts, none taking more than a row holds: after
// every step the rows and the stock's value are checked (Ledger::check).
void TestStockValue::randomMovementsKeepTheValue()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    StockFixture f;
    Ledger ledger{f, 0, {}};
    QRandomGenerator random(seed);
    const QString profiles[] = {u"P"_s, u"Q"_s};
    const auto metreWeight = [](const QString &product) { return product == u"P"_s ? 1.5 : 2.0; };
    // A weight off the bars' theory by up to 3%, to the hundredth of a kilogram.
    const auto weighed = [&](double theory) {
        return std::round(theory * (0.97 + random.bounded(61) / 1000.0) * 100) / 100;
    };
    const auto pick = [&](const std::function<bool(const Row &)> &wanted) -> std::optional<Row> {
        QList<Row> found;
        for (const Row &r : ledger.rows()) {
            if (r.pieces > 0 && wanted(r))
                found << r;
        }
        if (found.isEmpty())
            return std::nullopt;
        return found.at(random.bounded(int(found.size())));
    };
    // Up to all of what the row holds, all of it now and then.
    const auto howMany = [&](const Row &r) {
        return random.bounded(4) == 0 ? r.pieces : 1 + random.bounded(int(r.pieces));
    };
    // What pieces of a row weigh when they leave it: their share, weighed, but never so
    // much that the pieces left would weigh nothing.
    const auto leavingWeight = [&](const Row &r, double n) {
        if (n == r.pieces)
            return weighed(r.weight);
        return std::min(weighed(r.weight * n / r.pieces), std::round((r.weight - 0.5 * (r.pieces - n)) * 100) / 100);
    };
    for (int step = 0; step < steps; ++step) {
        const int roll = random.bounded(100);
        const int warehouse = 1 + random.bounded(2);
        QString what;
        QString line;
        int in = warehouse;
        if (roll < 25) {
            const bool hardware = random.bounded(4) == 0;
            const QString product = hardware ? u"H"_s : profiles[random.bounded(2)];
            const int n = 1 + random.bounded(10);
            const double price = (10 + random.bounded(31)) * (hardware ? 0.5 : 1);
            what = u"purchase"_s;
            line = hardware ? u"H n=%1 dj=%2"_s.arg(n).arg(price)
                            : u"%1 n=%2 dj=%3 w=%4 l=6000"_s.arg(product).arg(n).arg(price).arg(
                                  weighed(n * metreWeight(product) * 6));
            ledger.highest[product] = std::max(ledger.highest.value(product), price);
            ledger.expected += price * (hardware ? n : field(line, u"w"_s));
        } else if (roll < 35 || roll < 75) {
            // Goods leaving: a purchase return, a sale, a cut sale.
            const bool purchaseReturn = roll < 35;
            const bool cut = !purchaseReturn && roll >= 60;
            const auto r = pick([&](const Row &row) { return !cut || (row.profile && row.length == 6000); });
            if (!r)
                continue;
            in = r->warehouse;
            const double n = howMany(*r);
            const double sold = cut ? (random.bounded(2) ? 4000 : 2000) : r->length;
            const double remainder = cut ? n * metreWeight(r->product) * (r->length - sold) / 1000 : 0;
            double weight = 0;
            if (r->profile) {
                weight = cut ? weighed(n * metreWeight(r->product) * sold / 1000) : leavingWeight(*r, n);
                // The pieces left must still weigh something.
                if (n < r->pieces && weight + remainder > r->weight - 0.5 * (r->pieces - n))
                    continue;
            }
            what = purchaseReturn ? u"preturn"_s : u"sale"_s;
            line = r->profile ? u"%1 n=%2 dj=25 w=%3 l=%4 s=%5"_s.arg(r->product).arg(n).arg(weight).arg(r->length).arg(sold)
                              : u"H n=%1 dj=9"_s.arg(n);
            ledger.expected -= Ledger::leaving(*r, n, weight + remainder) - r->unit() * remainder;
        } else if (roll < 85) {
            // Goods coming back: into a bars' row, or cut pieces with their off-cuts.
            const auto r = pick([](const Row &row) { return !row.profile || row.length != 6000; });
            const bool cut = r && r->profile;
            const QString product = r ? r->product : profiles[random.bounded(2)];
            in = r ? r->warehouse : warehouse;
            const double n = r ? 1 + random.bounded(int(r->pieces)) : 1 + random.bounded(5);
            const Row bars = ledger.row(product, in, product == u"H"_s ? 0 : 6000);
            const double sold = cut ? 6000 - r->length : 6000;
            const double weight = product == u"H"_s ? 0 : weighed(n * metreWeight(product) * sold / 1000);
            what = u"return"_s;
            line = product == u"H"_s ? u"H n=%1 dj=9"_s.arg(n)
                                     : u"%1 n=%2 dj=25 w=%3 l=6000 s=%4"_s.arg(product).arg(n).arg(weight).arg(sold);
            ledger.expected += bars.unit() * (product == u"H"_s ? n : weight);
        } else if (roll < 95) {
            const auto r = pick([](const Row &) { return true; });
            if (!r)
                continue;
            in = r->warehouse;
            what = u"transfer"_s;
            line = r->profile ? u"%1 n=%2 l=%3"_s.arg(r->product).arg(howMany(*r)).arg(r->length)
                              : u"H n=%1"_s.arg(howMany(*r));
        } else {
            MaterialSynthesis synthesis(f.t.db());
            QList<ScrapRow> scrap;
            double valueIn = 0;
            for (int i = 1 + random.bounded(2); i > 0; --i) {
                const auto r = pick([&](const Row &row) {
                    return row.profile && std::none_of(scrap.cbegin(), scrap.cend(), [&](const ScrapRow &s) {
                               return s.kcId == row.id;
                           });
                });
                if (!r)
                    break;
                ScrapRow s = *synthesis.scrapRow(r->id);
                s.sxsl = howMany(*r);
                valueIn += Ledger::leaving(*r, s.sxsl, r->weight * s.sxsl / r->pieces);
                scrap << s;
            }
            QList<TargetRow> targets;
            double madeWeight = 0;
            for (int i = 1 + random.bounded(2); i > 0; --i) {
                TargetRow t;
                const QString product = profiles[random.bounded(2)];
                t.cpId = f.products.value(product);
                t.llmz = metreWeight(product);
                t.xccd = random.bounded(2) ? 6000 : 3000;
                t.hcsl = 1 + random.bounded(3);
                t.ck = random.bounded(2) ? u"总仓"_s : u"分仓"_s;
                madeWeight += MaterialSynthesis::weight(t.llmz, t.hcsl, t.xccd);
                targets << t;
            }
            const QString text = u"step %1: synthesis of %2 rows into %3"_s.arg(step).arg(scrap.size()).arg(targets.size());
            QVERIFY2(synthesis.run(scrap, targets).isEmpty(), qPrintable(text));
            for (const TargetRow &t : std::as_const(targets)) {
                const QString name = f.productName(t.cpId);
                ledger.highest[name] = std::max(ledger.highest.value(name), valueIn / madeWeight);
            }
            const QString fault = ledger.check(text);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            continue;
        }
        const QString text = u"step %1: %2@%3 %4"_s.arg(step).arg(what).arg(in).arg(line);
        const bool isReturn = what == u"return"_s || what == u"preturn"_s;
        const QString kind = what == u"return"_s ? u"sale"_s : what == u"preturn"_s ? u"purchase"_s : what;
        QVERIFY2(execute(f, kind, isReturn, line, in == 2), qPrintable(text));
        const QString fault = ledger.check(text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
}

QTEST_GUILESS_MAIN(TestStockValue)
#include "dbt_stockvalue.moc"
