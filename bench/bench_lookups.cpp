// Each lookup service called once for every row of a list of up to 5,000 rows (the
// way a window fills a column of names), against the least a lookup per row costs: one
// statement prepared once on a plain connection, bound and run for every row. One
// statement joining the same names or ids to the list is printed beside it, for what a
// lookup per row costs at all. Each side's answers are checked against the program's.
// On the shop the environment names, or on a small shop generated into a temporary file.

#include "BenchSupport.h"
#include "Db.h"
#include "Lookups.h"
#include "SchemaCreator.h"
#include "ShopGenerator.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// One lookup service under test: the list column it is given, how it is called for one value, and
// the two statements its time and answers are set against.
struct Case
{
    // The service's name, used only in the printed operation.
    QString service;
    QString listSql;   // one column: what the service is given
    // Wraps the service so every case is called alike: the list's value is turned into the
    // parameter type with toInt or toString, and the result is boxed in a QVariant, which main
    // turns to text for the comparison.
    std::function<QVariant(const Lookups &, const QVariant &)> call;
    // The answer is this statement's last column. For the ID cases the name comes first and the id
    // last, and the joined pass finds the id with record().count() - 1.
    QString bareSql;   // the list with the answer joined
    // Has one placeholder, bound to each list value in turn. For the ID cases, min(AutoID) makes
    // the statement give a single id even when several rows share the name.
    QString rowSql;    // the answer for one value, as a plain statement
};

// Each list stops at 5000 rows through limit 5000. Sales and purchases take their newest documents
// (AutoID descending), and products are taken from the lowest AutoID up.
QList<Case> cases()
{
    // Rows of the newest sales and purchases, and the products in code order.
    const QString sales = u" from xsd_m m order by m.AutoID desc limit 5000"_s;
    // Built the same way as sales, but over rkd_m, for the supplier cases.
    const QString purchases = u" from rkd_m m order by m.AutoID desc limit 5000"_s;
    const QString products = u" from cpInfo p order by p.AutoID limit 5000"_s;
    // The inner join drops sales rows whose khId has no KeHuInfo row, so every name or zjm handed
    // to GetCustomerID and GetCustomerIDByZjm exists in KeHuInfo.
    const QString salesCustomer = u" from xsd_m m join KeHuInfo k on k.AutoID = m.khId order by m.AutoID desc limit 5000"_s;
    // Reaches each product's series through p.xlID. It gives both the GetSeriesID list and the
    // joined answers of the two series-name cases.
    const QString productSeries = u" from cpInfo p join xlInfo x on x.AutoID = p.xlID order by p.AutoID limit 5000"_s;
    // A product reaches its maker only through its series. This list serves three cases' joined
    // statements and is also GetMakerID's own list.
    const QString productMaker = u" from cpInfo p join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId "
                                 "order by p.AutoID limit 5000"_s;
    // The cases run and print in this order. Each list, per-row statement and joined statement is
    // meant to give the same answers row for row.
    return {
        {u"GetCustomerName"_s, u"select m.khId"_s + sales,
         [](const Lookups &l, const QVariant &v) { return QVariant(l.GetCustomerName(v.toInt())); },
         u"select (select k.dwmc from KeHuInfo k where k.AutoID = m.khId)"_s + sales,
         u"select dwmc from KeHuInfo where AutoID = ?"_s},
        {u"GetWarehouseName"_s, u"select m.ckId"_s + sales,
         [](const Lookups &l, const QVariant &v) { return QVariant(l.GetWarehouseName(v.toInt())); },
         u"select (select c.ckmc from ckInfo c where c.AutoID = m.ckId)"_s + sales,
         u"select ckmc from ckInfo where AutoID = ?"_s},
        {u"GetSupplierName"_s, u"select m.gysId"_s + purchases,
         [](const Lookups &l, const QVariant &v) { return QVariant(l.GetSupplierName(v.toInt())); },
         u"select (select g.gysmc from gysInfo g where g.AutoID = m.gysId)"_s + purchases,
         u"select gysmc from gysInfo where AutoID = ?"_s},
        {u"GetSeriesName"_s, u"select p.xlID"_s + products,
         [](const Lookups &l, const QVariant &v) { return QVariant(l.GetSeriesName(v.toInt())); },
         u"select (select x.xlmc from xlInfo x where x.AutoID = p.xlID)"_s + products,
         u"select xlmc from xlInfo where AutoID = ?"_s},
        {u"GetSeriesMakerName"_s, u"select p.xlID"_s + products,
         [](const Lookups &l, const QVariant &v) { return QVariant(l.GetSeriesMakerName(v.toInt())); },
         u"select j.cjmc"_s + productMaker,
         u"select j.cjmc from xlInfo x join cjInfo j on j.AutoID = x.cjInfoId where x.AutoID = ?"_s},
        {u"GetMakerName"_s, u"select x.cjInfoId"_s + productSeries,
         [](const Lookups &l, const QVariant &v) { return QVariant(l.GetMakerName(v.toInt())); },
         u"select j.cjmc"_s + productMaker,
         u"select cjmc from cjInfo where AutoID = ?"_s},
        {u"GetProductSeriesName"_s, u"select p.AutoID"_s + products,
         [](const Lookups &l, const QVariant &v) { return QVariant(l.GetProductSeriesName(v.toInt())); },
         u"select x.xlmc"_s + productSeries,
         u"select x.xlmc from cpInfo p join xlInfo x on x.AutoID = p.xlID where p.AutoID = ?"_s},
        {u"GetProductMakerName"_s, u"select p.AutoID"_s + products,
         [](const Lookups &l, const QVariant &v) { return QVariant(l.GetProductMakerName(v.toInt())); },
         u"select j.cjmc"_s + productMaker,
         u"select j.cjmc from cpInfo p join xlInfo x on x.AutoID = p.xlID join cjInfo j on j.AutoID = x.cjInfoId where p.AutoID = ?"_s},
        {u"GetProductKind"_s, u"select p.AutoID"_s + products,
         [](const Lookups &l, const QVariant &v) { return QVariant(l.GetProductKind(v.toInt())); },
         u"select p.xl"_s + products,
         u"select xl from cpInfo where AutoID = ?"_s},
        {u"GetProductMeterWeight"_s, u"select p.AutoID"_s + products,
         [](const Lookups &l, const QVariant &v) { return QVariant(l.GetProductMeterWeight(v.toInt())); },
         u"select p.mz"_s + products,
         u"select mz from cpInfo where AutoID = ?"_s},
        {u"GetCustomerID"_s, u"select k.dwmc"_s + salesCustomer,
         [](const Lookups &l, const QVariant &v) { return QVariant(l.GetCustomerID(v.toString())); },
         u"select k.dwmc, k.AutoID"_s + salesCustomer,
         u"select min(AutoID) from KeHuInfo where dwmc = ?"_s},
        {u"GetCustomerIDByZjm"_s, u"select k.zjm"_s + salesCustomer,
         [](const Lookups &l, const QVariant &v) { return QVariant(l.GetCustomerIDByZjm(v.toString())); },
         u"select k.zjm, k.AutoID"_s + salesCustomer,
         u"select min(AutoID) from KeHuInfo where zjm = ?"_s},
        {u"GetSupplierID"_s,
         u"select g.gysmc from rkd_m m join gysInfo g on g.AutoID = m.gysId order by m.AutoID desc limit 5000"_s,
         [](const Lookups &l, const QVariant &v) { return QVariant(l.GetSupplierID(v.toString())); },
         u"select g.gysmc, g.AutoID from rkd_m m join gysInfo g on g.AutoID = m.gysId order by m.AutoID desc limit 5000"_s,
         u"select min(AutoID) from gysInfo where gysmc = ?"_s},
        {u"GetWarehouseID"_s,
         u"select c.ckmc from xsd_m m join ckInfo c on c.AutoID = m.ckId order by m.AutoID desc limit 5000"_s,
         [](const Lookups &l, const QVariant &v) { return QVariant(l.GetWarehouseID(v.toString())); },
         u"select c.ckmc, c.AutoID from xsd_m m join ckInfo c on c.AutoID = m.ckId order by m.AutoID desc limit 5000"_s,
         u"select min(AutoID) from ckInfo where ckmc = ?"_s},
        {u"GetMakerID"_s, u"select j.cjmc"_s + productMaker,
         [](const Lookups &l, const QVariant &v) { return QVariant(l.GetMakerID(v.toString())); },
         u"select j.cjmc, j.AutoID"_s + productMaker,
         u"select min(AutoID) from cjInfo where cjmc = ?"_s},
        {u"GetSeriesID"_s, u"select x.xlmc"_s + productSeries,
         [](const Lookups &l, const QVariant &v) { return QVariant(l.GetSeriesID(v.toString())); },
         u"select x.xlmc, x.AutoID"_s + productSeries,
         u"select min(AutoID) from xlInfo where xlmc = ?"_s},
    };
}

} // namespace

// Any DbError from opening, generating or querying ends the run with its text on stderr and exit
// status 1.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Stays alive for all of main, so the generated file outlasts every case.
    QTemporaryDir dir;
    try {
        std::optional<DbConfig> shop = Bench::shopFromEnvironment();
        if (!shop) {
            DbConfig config;
            config.file = dir.filePath(u"shop.db"_s);
            // The schema goes into the file first. The generator then works on a Db of its own,
            // which is destroyed at the end of that statement, before db is opened below.
            SchemaCreator::createFile(config, u"bench"_s);
            ShopGenerator(*Db::open(config), *ShopSize::named(u"small"_s), 1).run();
            shop = config;
        }
        // The program's services and the joined statements run through this Db, while the per-row
        // floor uses the separate plain connection.
        std::unique_ptr<Db> db = Db::open(*shop);
        const Lookups lookups(*db);
        // Opened from the same configuration as db, so both sides read the same rows.
        QSqlDatabase plain = Bench::plainConnection(*shop);
        for (const Case &c : cases()) {
            // Each side's answers, in the list's order, as text: a service may give a number as text.
            Bench::Tally program, perRow, joined;
            // bestMs is given 3 and the pass. The pass's tally comes back through &program, and
            // answers.rows++ hands add the row's index before counting it.
            const double programMs = Bench::bestMs(3, [&] {
                QSqlQuery list = db->query(c.listSql);
                Bench::Tally answers;
                while (list.next())
                    answers.add(c.call(lookups, list.value(0)).toString(), answers.rows++);
                return answers;
            }, &program);
            // The list is read once, untimed, so the per-row timing covers only binding and
            // running the one statement.
            QList<QVariant> values;
            for (QSqlQuery list = db->query(c.listSql); list.next();)
                values.append(list.value(0));
            const double perRowMs = Bench::bestMs(3, [&] {
                // In one read transaction, as the program's lookups run while its list is open.
                plain.transaction();
                // Forward-only: each result is read once, in order, so nothing needs to be kept
                // for scrolling back.
                QSqlQuery q(plain);
                q.setForwardOnly(true);
                // Prepared once per pass, outside the row loop, which is the least a lookup per
                // row can cost.
                if (!q.prepare(c.rowSql))
                    throw DbError(q.lastError().text());
                Bench::Tally answers;
                for (const QVariant &value : values) {
                    q.bindValue(0, value);
                    if (!q.exec())
                        throw DbError(q.lastError().text());
                    // A value with no matching row is tallied as empty text, keeping its position
                    // in the order.
                    answers.add(q.next() ? q.value(0).toString() : QString(), answers.rows++);
                }
                // The result set is released before the commit that ends the read transaction.
                q.finish();
                plain.commit();
                return answers;
            }, &perRow);
            const double joinedMs = Bench::bestMs(3, [&] {
                QSqlQuery q = db->query(c.bareSql);
                // The index of the answer column: 0 for one-column statements, 1 for the
                // name-and-id statements of the ID cases.
                const int answer = q.record().count() - 1;
                Bench::Tally answers;
                while (q.next()) {
                    // The list's value is read as well, as the program's pass reads list.value(0)
                    // for each row before calling the service.
                    q.value(0);
                    answers.add(q.value(answer).toString(), answers.rows++);
                }
                return answers;
            }, &joined);
            // The row count comes from the program's tally, for example "lookup GetCustomerName
            // once per row, 5000 rows".
            const QString operation = u"lookup %1 once per row, %2 rows"_s.arg(c.service).arg(program.rows);
            // Printed twice under one operation name. The second line appends ", against one join"
            // and sets the program against the joined statement.
            Bench::compared(operation, programMs, program, perRowMs, perRow);
            Bench::compared(operation + u", against one join"_s, programMs, program, joinedMs, joined, QString());
        }
    } catch (const DbError &e) {
        // qPrintable converts the error text to 8-bit for fprintf.
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
