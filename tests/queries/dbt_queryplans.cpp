/*
 * Checks that every statement the query modules build for one month reaches the line, settlement
 * and document tables through a date condition rather than a whole-table read. initTestCase fills
 * one shared database with two years of daily documents. The _data function supplies one statement
 * builder per window and filter combination. planStartsFromTheDates asks the engine for each
 * statement's plan through wholeReads and fails with the offending reads followed by the full
 * plan. wholeReads reads SQLite's EXPLAIN QUERY PLAN rows, or otherwise a JSON plan taken with
 * sequential scans and hash and merge joins switched off.
 */
#include "CommissionQueries.h"
#include "Db.h"
#include "InOutDetail.h"
#include "LineQueries.h"
#include "QueryShop.h"
#include "SettlementStats.h"
#include "SummaryQueries.h"
#include "TestDb.h"
#include "Transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

// The plan of every query window that reads documents, for one month of a small shop
// with statistics: the lines are reached through their documents, and the documents
// through the date range, never by reading a whole table.
class TestQueryPlans : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void planStartsFromTheDates_data();
    void planStartsFromTheDates();

private:
    // Shared by every data row and created once in initTestCase; it stays null when a Postgres run
    // finds no server.
    std::unique_ptr<TestDb> m_db;
};

namespace {

// One month out of the 731 days that fill() writes, so a plan that filters by date touches about a
// twenty-fourth of the documents.
const DateFilter month{QDate(2024, 3, 1), QDate(2024, 3, 31)};

// The tables no window may read whole: the lines, the settlements, and the documents,
// whose date every case here filters by.
const QStringList wholeTableForbidden{u"rkd_c"_s, u"xsd_c"_s, u"dbd_c"_s, u"jsInfo"_s, u"rkd_m"_s,
                                      u"xsd_m"_s,  u"dbd_m"_s, u"jfdh"_s};

// Everything is written inside one transaction and committed only after the analyze at the end.
void fill(Db &db)
{
    Transaction tx(db);
    QueryShop shop(db);
    QList<int> products;
    // Even i gives kind 1 with 1.5 as the last argument; odd i gives kind 2 with 0.
    for (int i = 0; i < 40; ++i)
        products << shop.product(u"P%1"_s.arg(i), i % 2 + 1, i % 2 ? 0 : 1.5);
    for (int p : std::as_const(products)) {
        shop.stock(p, shop.warehouseA, 6000, 10, 100);
        shop.stock(p, shop.warehouseB, 6000, 10, 100);
    }
    // Two years of documents, one a day, so that one month is a small part of them.
    int n = 0;
    // 2023 has 365 days and 2024 has 366, so n runs from 1 to 731 and each table gets 731
    // documents.
    for (QDate day(2023, 1, 1); day < QDate(2025, 1, 1); day = day.addDays(1)) {
        {
            ++n;
            const QDateTime when(day, QTime(9, 0));
            // Every ninth purchase and every eleventh sale get true as the flag argument, and
            // sales alternate between the two customers by the parity of n.
            const int r = shop.purchase(u"R%1"_s.arg(n), when, n % 9 == 0);
            const int x = shop.sale(u"X%1"_s.arg(n), when, n % 11 == 0, n % 2 ? shop.customer : shop.customer2);
            const int d = shop.transfer(u"D%1"_s.arg(n), when, shop.warehouseA, shop.warehouseB);
            for (int l = 0; l < 4; ++l) {
                // The index (n*7+l) % 40 has the same parity as n*7+l because 40 is even, so kind
                // always matches the product's own kind. For example, n = 1 gives products 7, 8,
                // 9, 10 with kinds 2, 1, 2, 1.
                const int p = products.at((n * 7 + l) % products.size());
                const int kind = (n * 7 + l) % 2 + 1;
                shop.purchaseLine(r, p, kind, 5, 18.5, 36, 6000);
                shop.saleLine(x, p, kind, 3, 21.5, 21.6, 6000, 6000, 0.02);
                shop.transferLine(d, p, kind, 2);
            }
            // One jsInfo row per day against that day's sale and one jfdh row for the first
            // customer, so these two tables grow as fast as the documents do.
            db.exec(u"insert into jsInfo (lx, ddid, ddxh, yjsje, jsrq) values (?, ?, ?, 10, ?)"_s,
                    {u"销售订单"_s, x, u"X%1"_s.arg(n), when});
            db.exec(u"insert into jfdh (khid, khmc, dhrq, dhjf) values (?, '甲门窗', ?, 10)"_s, {shop.customer, when});
        }
    }
    // Headers, lines, settlements and the lookup tables are analyzed, so the plans are chosen with
    // the row counts written above.
    db.analyze({u"rkd_m"_s, u"rkd_c"_s, u"xsd_m"_s, u"xsd_c"_s, u"dbd_m"_s, u"dbd_c"_s, u"jsInfo"_s, u"jfdh"_s,
                u"cpInfo"_s, u"kcInfo"_s, u"ckInfo"_s, u"gysInfo"_s, u"KeHuInfo"_s, u"xlInfo"_s, u"cjInfo"_s});
    tx.commit();
}

// alias -> table, from the statement's "from table alias" and "join table alias".
QHash<QString, QString> aliases(const QString &sql)
{
    // A word after the table that is one of these, as in "from rkd_m where", is not taken as an
    // alias.
    static const QStringList keywords{u"on"_s, u"where"_s, u"left"_s, u"join"_s, u"order"_s, u"group"_s,
                                      u"inner"_s, u"cross"_s, u"union"_s};
    QHash<QString, QString> result;
    // For "from rkd_c l join rkd_m m on" the result is rkd_c, rkd_m, l → rkd_c and m → rkd_m, all
    // keys in lower case.
    static const QRegularExpression pair(u"\\b(?:from|join)\\s+(\\w+)(?:\\s+(\\w+))?"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpressionMatch &m : pair.globalMatch(sql)) {
        const QString table = m.captured(1);
        const QString alias = m.captured(2);
        // The table is also mapped to itself, so a plan line that names the table rather than an
        // alias still resolves.
        result.insert(table.toLower(), table);
        if (!alias.isEmpty() && !keywords.contains(alias.toLower()))
            result.insert(alias.toLower(), table);
    }
    return result;
}

bool forbidden(const QString &table)
{
    return wholeTableForbidden.contains(table, Qt::CaseInsensitive);
}

// What in the plan reads a forbidden table whole; the whole plan as the second.
std::pair<QStringList, QString> wholeReads(const Db &db, const QueryStatement &s)
{
    QStringList reads;
    QString plan;
    if (db.engine() == Engine::SQLite) {
        const QHash<QString, QString> names = aliases(s.sql);
        QSqlQuery q = db.query(u"EXPLAIN QUERY PLAN "_s + s.sql, s.params);
        // "SCAN l", "SCAN l USING INDEX ..." and older "SCAN TABLE rkd_c AS l" read it whole.
        static const QRegularExpression scan(u"^SCAN (?:TABLE )?(\\w+)(?: AS (\\w+))?"_s);
        while (q.next()) {
            // Column 3 of SQLite's EXPLAIN QUERY PLAN row is the detail text; the others are ids.
            const QString detail = q.value(3).toString();
            plan += detail + u'\n';
            const QRegularExpressionMatch m = scan.match(detail);
            if (!m.hasMatch())
                continue;
            // The "AS" alias wins when present. A name with no entry in the alias map is looked up
            // as it stands.
            const QString name = (m.captured(2).isEmpty() ? m.captured(1) : m.captured(2)).toLower();
            if (forbidden(names.value(name, name)))
                reads << detail;
        }
        return {reads, plan};
    }
    // Tables this small are always read whole, and hashed whole, unless the planner is
    // told not to; what is left shows whether an index reaches every row it reads.
    const QStringList settings{u"enable_seqscan"_s, u"enable_hashjoin"_s, u"enable_mergejoin"_s};
    for (const QString &setting : settings)
        db.exec(u"SET %1 = off"_s.arg(setting));
    // The settings are reset right after, so later statements on the same connection plan with the
    // defaults again.
    const QString json = db.scalar(u"EXPLAIN (FORMAT JSON) "_s + s.sql, s.params).toString();
    for (const QString &setting : settings)
        db.exec(u"RESET "_s + setting);
    plan = json;
    // Visits the root and then every nested "Plans" entry depth first, so a scan anywhere under a
    // join is found.
    std::function<void(const QJsonObject &)> walk = [&](const QJsonObject &node) {
        const QString table = node.value(u"Relation Name"_s).toString();
        const QString type = node.value(u"Node Type"_s).toString();
        if (forbidden(table)) {
            // An index read without a condition is a whole read in the index's order.
            const bool whole = type == u"Seq Scan"_s
                               || ((type == u"Index Scan"_s || type == u"Index Only Scan"_s)
                                   && !node.contains(u"Index Cond"_s));
            if (whole)
                reads << type + u" on "_s + table;
        }
        const QJsonArray children = node.value(u"Plans"_s).toArray();
        for (const QJsonValue &child : children)
            walk(child.toObject());
    };
    // The JSON plan is an array whose first element holds the root node under "Plan".
    walk(QJsonDocument::fromJson(json.toUtf8()).array().at(0).toObject().value(u"Plan"_s).toObject());
    return {reads, plan};
}

} // namespace

// Lets QTest::addColumn and QFETCH carry the builder type.
Q_DECLARE_METATYPE(std::function<QueryStatement(const Db &)>)

void TestQueryPlans::initTestCase()
{
    if (TestDb::postgresRun() && !TestDb::postgresAvailable())
        return;
    m_db = std::make_unique<TestDb>();
    fill(m_db->db());
}

void TestQueryPlans::cleanupTestCase()
{
    m_db.reset();
}

void TestQueryPlans::planStartsFromTheDates_data()
{
    using Statement = std::function<QueryStatement(const Db &)>;
    QTest::addColumn<Statement>("statement");
    PurchaseLineFilter purchaseLines;
    purchaseLines.dates = month;
    SalesLineFilter salesLines;
    salesLines.dates = month;
    TransferLineFilter transferLines;
    transferLines.dates = month;
    // A copy of the same month filter with only grouping turned on.
    TransferLineFilter transferGroups = transferLines;
    transferGroups.grouped = true;
    QTest::newRow("采购汇总") << Statement([](const Db &db) {
        return SummaryQueries::purchaseStatement(db, {month, {}, {}});
    });
    QTest::newRow("销售汇总") << Statement([](const Db &db) {
        return SummaryQueries::salesStatement(db, {month, {}, {}, {}, false});
    });
    QTest::newRow("销售汇总 per customer") << Statement([](const Db &db) {
        return SummaryQueries::salesStatement(db, {month, {}, {}, {}, true});
    });
    QTest::newRow("调拨汇总") << Statement([](const Db &db) {
        return SummaryQueries::transferStatement(db, {month, {}, {}, {}});
    });
    // Capturing by value copies the filters into the lambda, which outlives these locals when
    // _data returns.
    QTest::newRow("采购查询") << Statement([=](const Db &db) { return *LineQueries::purchaseStatement(db, purchaseLines); });
    QTest::newRow("销售查询") << Statement([=](const Db &db) { return *LineQueries::salesStatement(db, salesLines); });
    QTest::newRow("调拨查询") << Statement([=](const Db &db) { return *LineQueries::transferStatement(db, transferLines); });
    QTest::newRow("调拨查询 grouped") << Statement([=](const Db &db) {
        return *LineQueries::transferStatement(db, transferGroups);
    });
    for (int kind : {1, 2}) {
        QTest::addRow("出入库明细表 kind %d", kind) << Statement([kind](const Db &db) {
            InOutFilter filter;
            filter.kind = kind;
            filter.dates = month;
            return InOutDetail::statement(db, filter);
        });
    }
    QTest::newRow("利润分析") << Statement([](const Db &db) {
        return SettlementStats::profitStatement(db, {{}, {}, month});
    });
    // Two purchase rows and four sales rows, one for each settled and per-customer pair.
    for (bool settled : {true, false}) {
        QTest::addRow("采购结算统计 settled %d", settled) << Statement([settled](const Db &db) {
            PurchaseSettlementFilter filter;
            filter.dates = month;
            filter.settled = settled;
            return SettlementStats::purchaseStatement(db, filter);
        });
        for (bool perCustomer : {false, true}) {
            QTest::addRow("销售结算统计 settled %d per customer %d", settled, perCustomer)
                << Statement([settled, perCustomer](const Db &db) {
                       SalesSettlementFilter filter;
                       filter.dates = month;
                       filter.settled = settled;
                       filter.perCustomer = perCustomer;
                       return SettlementStats::salesStatement(db, filter);
                   });
        }
    }
    // These builders need no Db and take only the month.
    QTest::newRow("收付款明细") << Statement([](const Db &) { return SettlementStats::paymentStatement(month); });
    QTest::newRow("业务员提成") << Statement([](const Db &) {
        return CommissionQueries::salesLinesStatement({{}, month});
    });
    QTest::newRow("积分兑换查询") << Statement([](const Db &) {
        return CommissionQueries::pointsExchangeStatement({{}, month});
    });
}

void TestQueryPlans::planStartsFromTheDates()
{
    PLDR_REQUIRE_ENGINE();
    QFETCH(std::function<QueryStatement(const Db &)>, statement);
    // The statement is built against the shared database and then explained on it.
    const auto [reads, plan] = wholeReads(m_db->db(), statement(m_db->db()));
    QVERIFY2(reads.isEmpty(), qPrintable(reads.join(u", "_s) + u"\n"_s + plan));
}

QTEST_GUILESS_MAIN(TestQueryPlans)
#include "dbt_queryplans.moc"
