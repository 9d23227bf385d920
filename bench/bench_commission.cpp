// Times the salesman commission query and the points-exchange query filling their
// tables, for a month and for a year, against the least work the database needs for
// the same rows (statements written apart from the program's, the commission computed
// in SQL, rows only stepped through), checked to show the same values row by row
// (salesman, tonnage, amount, method, commission, date and number; customer, date,
// points, money and remark), and prints the ratio. The floor reads the commission rule
// and computes each line's commission itself. With
// PLDR_BENCH_SHOP (a SQLite file) or PLDR_BENCH_SHOP_PG ("host=... port=... user=...
// dbname=...") it reads that shop and generates nothing; otherwise it generates a shop
// of its own in a temporary SQLite file.

#include "BenchSupport.h"
#include "CommissionQueries.h"
#include "DataTable.h"
#include "Db.h"
#include "Dialect.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const int salesDocuments = 6000;   // over two years
const int linesPerDocument = 4;
const int exchanges = 3000;

void generate(Db &db)
{
    QRandomGenerator random(42);
    Transaction tx(db);
    QList<int> warehouses, customers, products;
    QStringList staff;
    for (int i = 0; i < 5; ++i)
        warehouses << db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"仓库%1"_s.arg(i)});
    for (int i = 0; i < 300; ++i)
        customers << db.insert(u"insert into KeHuInfo (dwmc, zjm) values (?, ?)"_s,
                               {u"客户%1"_s.arg(i), u"KH%1"_s.arg(i)});
    for (int i = 0; i < 12; ++i)
        staff << u"业务员%1"_s.arg(i);
    for (int i = 0; i < 800; ++i) {
        const int kind = i % 2 + 1;
        products << db.insert(u"insert into cpInfo (xcdm, pm, gg, xl, mz) values (?, ?, 'G', ?, ?)"_s,
                              {u"C%1"_s.arg(i), u"产品%1"_s.arg(i), kind, kind == 1 ? 1.2 : 0.0});
    }
    const QDateTime start(QDate(2023, 1, 1), QTime(8, 0));
    auto when = [&](int i, int count) { return start.addSecs(qint64(i) * 2 * 365 * 86400 / count); };
    auto pick = [&](const QList<int> &list) { return list.at(random.bounded(int(list.size()))); };
    for (int i = 0; i < salesDocuments; ++i) {
        const int x = db.insert(u"insert into xsd_m (xsbh, xsrq, ckId, khId, ywy, isth) values (?, ?, ?, ?, ?, ?)"_s,
                                {u"X%1"_s.arg(i), when(i, salesDocuments), pick(warehouses), pick(customers),
                                 staff.at(random.bounded(int(staff.size()))), random.bounded(10) == 0 ? 1 : 0});
        for (int l = 0; l < linesPerDocument; ++l) {
            const int p = pick(products);
            const bool profile = p % 2 == 1;
            db.exec(u"insert into xsd_c (xsdId, cpId, lx, xssl, dj, sjzl) values (?, ?, ?, 3, 21.5, ?)"_s,
                    {x, p, profile ? 1 : 2, profile ? QVariant(random.bounded(2000) / 10.0) : QVariant()});
        }
    }
    for (int i = 0; i < exchanges; ++i) {
        const int c = pick(customers);
        db.exec(u"insert into jfdh (khid, khmc, dhrq, dhjf, dqdhje, bz) values (?, ?, ?, 100, 50, '')"_s,
                {c, u"客户%1"_s.arg(c), when(i, exchanges)});
    }
    db.exec(u"update tcbl set tcfs = 1, xs1 = 10, tc1 = 5, xs2 = 1000, tc2 = 3"_s);
    tx.commit();
}

// The shop's commission rule as the floor reads it: the first row of tcbl, by weight
// when its method is "1", else by amount; no row, the amount rule with nothing to earn.
struct FloorRule
{
    bool byWeight = false;
    double weightFrom = 0, perWeight = 0, amountFrom = 0, percent = 0;

    static FloorRule read(const Db &db)
    {
        FloorRule rule;
        QSqlQuery q = db.query(u"select tcfs, xs1, tc1, xs2, tc2 from tcbl order by AutoID limit 1"_s);
        if (q.next()) {
            rule = {q.value(0).toString().trimmed() == u"1"_s, q.value(1).toDouble(), q.value(2).toDouble(),
                    q.value(3).toDouble(), q.value(4).toDouble()};
        }
        return rule;
    }
    QString method() const { return byWeight ? u"按重量提成"_s : u"按金额提成"_s; }
    // A line's commission from its weight and amount (empty when the line has none).
    double commission(const QVariant &weight, std::optional<double> amount) const
    {
        if (byWeight)
            return !weight.isNull() && weight.toDouble() > weightFrom ? (weight.toDouble() - weightFrom) * perWeight
                                                                      : 0.0;
        return amount && *amount > amountFrom ? (*amount - amountFrom) * (percent / 100) : 0.0;
    }
};

// The commission query's rows; the floor computes each line's amount and commission.
QueryStatement commissionFloor(const DayRange &days)
{
    return {u"select m.AutoID, m.ywy, l.sjzl, l.dj, m.xsrq, m.xsbh from xsd_m m "
            "join xsd_c l on l.xsdId = m.AutoID where m.xsrq >= ? and m.xsrq < ? order by m.AutoID, l.AutoID"_s,
            {days.begin, days.end}};
}

// A line's amount, empty without a price or a weight.
std::optional<double> lineAmount(const QSqlQuery &q)
{
    if (q.value(2).isNull() || q.value(3).isNull())
        return std::nullopt;
    return q.value(3).toDouble() * q.value(2).toDouble();
}

// The exchanges of the range in the order they were made.
QueryStatement exchangeFloor(const DayRange &days)
{
    return {u"select j.AutoID, j.khid, j.khmc, j.dhrq, j.dhjf, j.dqdhje, j.bz from jfdh j "
            "where j.dhrq >= ? and j.dhrq < ? order by j.AutoID"_s,
            {days.begin, days.end}};
}

// The month of the latest date in the column and the year that ends with it.
QList<std::pair<const char *, DateFilter>> ranges(const Db &db, const QString &sql)
{
    QDate last = dbDate(db.scalar(sql));
    if (!last.isValid())
        last = QDate::currentDate();
    return {{"month", {QDate(last.year(), last.month(), 1), last}}, {"year", {last.addYears(-1).addDays(1), last}}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    try {
        std::unique_ptr<Db> db = Bench::openShop(dir.path(), [](Db &own) {
            std::printf("generating %d sales documents and %d exchanges ...\n", salesDocuments, exchanges);
            generate(own);
        });
        const Db &d = *db;
        const CommissionRule rule = CommissionRule::read(d);
        const FloorRule floorRule = FloorRule::read(d);
        using Bench::Shown;
        const QString method = floorRule.method();
        struct Case
        {
            const char *operation;
            QString dateSql;
            std::function<DataTable(const DateFilter &)> run;
            std::function<QueryStatement(const DayRange &)> floor;
            QList<Shown> columns;
            std::function<double(const QSqlQuery &)> work;
            std::function<QVariantList(const QSqlQuery &)> shown;
        };
        const QList<Case> cases{
            {"commission (业务员查询统计)", u"select max(xsrq) from xsd_m"_s,
             [&](const DateFilter &dates) { return CommissionQueries::salesLines(d, rule, {{}, dates}); },
             commissionFloor,
             {Shown::number(u"AutoID"_s, 0), Shown::text(u"业务员"_s), Shown::number(u"销售吨数"_s, 4),
              Shown::number(u"销售金额"_s, 2), Shown::text(u"提成方式"_s), Shown::number(u"提成金额"_s, 2),
              Shown::time(u"日期"_s), Shown::text(u"单号"_s)},
             [&](const QSqlQuery &q) { return floorRule.commission(q.value(2), lineAmount(q)); },
             [&](const QSqlQuery &q) {
                 const std::optional<double> amount = lineAmount(q);
                 return QVariantList{q.value(0),
                                     q.value(1),
                                     q.value(2),
                                     amount ? QVariant(*amount) : QVariant(),
                                     method,
                                     floorRule.commission(q.value(2), amount),
                                     q.value(4),
                                     q.value(5)};
             }},
            {"points exchange (积分兑换查询分析)", u"select max(dhrq) from jfdh"_s,
             [&](const DateFilter &dates) { return CommissionQueries::pointsExchanges(d, {{}, dates}); },
             exchangeFloor,
             {Shown::number(u"AutoID"_s, 0), Shown::number(u"khid"_s, 0), Shown::text(u"khmc"_s),
              Shown::time(u"dhrq"_s), Shown::number(u"dhjf"_s, 4), Shown::number(u"dqdhje"_s, 2), Shown::text(u"bz"_s)},
             {},
             {}},
        };
        for (const Case &c : cases) {
            for (const auto &[name, dates] : ranges(d, c.dateSql)) {
                DataTable program;
                const double programMs = Bench::tableMs(3, [&] { return c.run(dates); }, &program);
                const Bench::Floor floor{c.floor(DayRange::of(*dates.from, *dates.to)), true, c.work, c.shown};
                const double floorMs = Bench::bestMs(3, [&] { Bench::stepThrough(d, floor); });
                const QString operation =
                    u"%1, a %2 (%3 rows)"_s.arg(QString::fromUtf8(c.operation), QString::fromLatin1(name))
                        .arg(program.rowCount());
                Bench::result(operation, programMs, floorMs, u"<=2x"_s,
                              Bench::sameRows(operation, program, c.columns, d, floor));
            }
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
