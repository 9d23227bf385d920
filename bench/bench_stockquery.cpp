// Times the stock list filling its table over 100,000 stock rows (row by row and summed
// over the warehouses, profiles and hardware) against the least statement the database
// needs for the same rows (written apart from the program's, checked to show the same
// values row by row), in the same run; the list's own statement alone is shown
// beside. With PLDR_BENCH_SHOP (a SQLite file)
// or PLDR_BENCH_SHOP_PG ("host=... port=... user=... dbname=...") it runs over that
// generated shop; otherwise it makes its own in a temporary SQLite file.

#include "BenchSupport.h"
#include "DataTable.h"
#include "Db.h"
#include "SchemaCreator.h"
#include "StockSheet.h"
#include "StockQuery.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const int products = 5000;
const int warehouses = 20;   // products × warehouses stock rows

void generate(Db &db)
{
    Transaction tx(db);
    QList<int> stores;
    for (int i = 0; i < warehouses; ++i)
        stores << db.insert(u"insert into ckInfo (ckmc) values (?)"_s, {u"仓库%1"_s.arg(i)});
    const int maker = db.insert(u"insert into cjInfo (cjmc, lx) values ('厂家', 1)"_s);
    const int series = db.insert(u"insert into xlInfo (xlmc, cjInfoId, xl) values ('系列', ?, 1)"_s, {maker});
    const int purchase = db.insert(u"insert into rkd_m (rkbh, ckId, zxzt) values ('R1', ?, ?)"_s,
                                   {stores.first(), u"已执行"_s});
    for (int i = 0; i < products; ++i) {
        const int kind = i % 2 + 1;
        const int p = db.insert(u"insert into cpInfo (xcdm, pm, gg, dw, ys, xl, mz, xlID) values (?, ?, 'G', '支', '银', ?, ?, ?)"_s,
                                {u"C%1"_s.arg(i, 5, 10, QChar(u'0')), u"产品%1"_s.arg(i), kind,
                                 kind == 1 ? 1.2 : 0.0, series});
        for (int w : stores)
            db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, zzl, dgzl, je) values (?, ?, ?, ?, ?, ?, 100)"_s,
                    {p, w, kind == 1 ? 6000.0 : 0.0, double(1 + (i + w) % 40), kind == 1 ? QVariant(50.0) : QVariant(),
                     kind == 1 ? QVariant(7.2) : QVariant()});
        if (kind == 2)
            for (int l = 0; l < 4; ++l)
                db.exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj) values (?, ?, 2, ?, ?)"_s,
                        {purchase, p, 5 + l, 2.5 + l});
    }
    tx.commit();
}

// The least statement for the list's rows, written apart from the program's: the
// products of the kind with their stock rows by the product index, and for hardware
// the average purchase price of each hardware product over its executed purchase lines.
QueryStatement floorOf(const StockFilter &filter)
{
    const bool hardware = filter.kind == 2;
    const QString paid = hardware ? u"left join (select l.cpId, sum(l.rksl * l.dj) as a, sum(l.rksl) as q "
                                    "from rkd_c l join rkd_m m on m.AutoID = l.rkdId "
                                    "join cpInfo lp on lp.AutoID = l.cpId and lp.xl = 2 "
                                    "where m.zxzt = ? group by l.cpId) paid on paid.cpId = p.AutoID "_s
                                  : QString();
    const QString price = hardware ? u"paid.a, paid.q"_s : u"null, null"_s;
    QueryStatement s;
    if (hardware)
        s.params << u"已执行"_s;
    if (filter.grouped) {
        s.sql = u"select p.ys, p.xcdm, p.pm, p.gg, p.dw, p.bh, g.xccd, g.sl, p.AutoID, p.mz, g.tw, g.zzl, x.xlmc, "
                "j.cjmc, %1 "
                "from (select k.cpId, k.xccd, sum(k.sl) as sl, "
                "sum(case when k.zzl is null then 0 else coalesce(k.dgzl, 0) * k.sl end) as tw, "
                "sum(coalesce(k.zzl, 0)) as zzl "
                "from kcInfo k join cpInfo kp on kp.AutoID = k.cpId join ckInfo w on w.AutoID = k.ckId "
                "where kp.xl = ? and k.sl <> 0 group by k.cpId, k.xccd) g "
                "join cpInfo p on p.AutoID = g.cpId join xlInfo x on x.AutoID = p.xlID "
                "join cjInfo j on j.AutoID = x.cjInfoId %2"
                "order by p.xcdm, p.AutoID, g.xccd"_s.arg(price, paid);
        // The price's state is bound after the kind here.
        s.params.prepend(filter.kind);
        return s;
    }
    s.sql = u"select k.AutoID, p.ys, p.xcdm, p.pm, p.gg, p.dw, p.bh, k.xccd, k.sl, k.cpId, p.mz, k.dgzl, k.zzl, "
            "w.ckmc, x.xlmc, j.cjmc, %1 "
            "from cpInfo p join kcInfo k on k.cpId = p.AutoID join xlInfo x on x.AutoID = p.xlID "
            "join cjInfo j on j.AutoID = x.cjInfoId left join ckInfo w on w.AutoID = k.ckId %2"
            "where p.xl = ? and k.sl <> 0 "
            "order by p.xcdm, p.AutoID, k.xccd, k.ckId, k.AutoID"_s.arg(price, paid);
    s.params << filter.kind;
    return s;
}

// A row's figures: the average purchase price of a hardware product and the row's
// value at it (nothing for profiles), and the theoretical weight of a row with an
// actual weight (a grouped row has it summed already).
struct StockFigures
{
    QVariant price, amount;
    double theoryWeight;
};

StockFigures stockFigures(const QSqlQuery &q, const StockFilter &filter)
{
    const int quantity = filter.grouped ? 7 : 8;
    const int paid = filter.grouped ? 14 : 16;
    const double sl = q.value(quantity).toDouble();
    StockFigures figures;
    if (filter.kind == 2) {
        const double count = q.value(paid + 1).toDouble();
        const double price = count == 0 ? 0 : q.value(paid).toDouble() / count;
        figures.price = price;
        figures.amount = sl * price;
    }
    figures.theoryWeight = filter.grouped ? q.value(10).toDouble()
                                          : q.value(12).isNull() ? 0 : q.value(11).toDouble() * sl;
    return figures;
}

QVariantList stockShown(const QSqlQuery &q, const StockFilter &filter)
{
    const StockFigures f = stockFigures(q, filter);
    if (filter.grouped)
        return {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6).toDouble(),
                q.value(7), f.price, f.amount, q.value(8), q.value(9).toDouble(), f.theoryWeight,
                q.value(11).toDouble(), q.value(12), q.value(13)};
    return {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6), q.value(7).toDouble(),
            q.value(8), f.price, f.amount, q.value(9), q.value(10).toDouble(), f.theoryWeight,
            q.value(12).toDouble(), q.value(13), q.value(14), q.value(15)};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    try {
        std::optional<DbConfig> config = Bench::shopFromEnvironment();
        std::unique_ptr<Db> db;
        if (config) {
            db = Db::open(*config);
        } else {
            DbConfig own;
            own.file = dir.filePath(u"bench.db"_s);
            SchemaCreator::createFile(own, u"bench"_s);
            db = Db::open(own);
            std::printf("generating %d stock rows ...\n", products * warehouses);
            generate(*db);
        }
        struct Case
        {
            const char *name;
            StockFilter filter;
        };
        StockFilter profiles;
        StockFilter hardware;
        hardware.kind = 2;
        StockFilter grouped;
        grouped.grouped = true;
        StockFilter groupedHardware = hardware;
        groupedHardware.grouped = true;
        const QList<Case> cases{{"stock list profiles", profiles},
                                {"stock list hardware", hardware},
                                {"stock list profiles 汇总", grouped},
                                {"stock list hardware 汇总", groupedHardware}};
        using Bench::Shown;
        const auto text = [](const char *field) { return Shown::text(QString::fromLatin1(field)); };
        const auto number = [](const char *field, int decimals = 4) {
            return Shown::number(QString::fromLatin1(field), decimals);
        };
        namespace F = StockListFields;
        // The columns the list shows of its kind, and the fields behind them.
        const QList<Shown> rowColumns{number(F::kcid, 0), Shown::serial(QString::fromLatin1(F::xh)), text(F::ys),
                                      text(F::xcdm), text(F::pm), text(F::gg), text(F::dw), text(F::bh),
                                      number(F::xccd), number(F::sl), number(F::dj, 2), number(F::je, 2),
                                      number(F::cpid, 0), number(F::mz), number(F::zl), number(F::zzl),
                                      text(F::ckmc), text(F::xlmc), text(F::cjmc)};
        QList<Shown> groupColumns = rowColumns;
        groupColumns.removeFirst();
        groupColumns.removeAt(groupColumns.size() - 3);
        for (const Case &c : cases) {
            DataTable program;
            const double programMs = Bench::tableMs(3, [&] { return StockQuery::rows(*db, c.filter); }, &program);
            const StockFilter filter = c.filter;
            const Bench::Floor floor{floorOf(filter), false,
                                     [filter](const QSqlQuery &q) {
                                         const StockFigures f = stockFigures(q, filter);
                                         return f.theoryWeight + f.amount.toDouble();
                                     },
                                     [filter](const QSqlQuery &q) { return stockShown(q, filter); }};
            const double floorMs = Bench::bestMs(3, [&] { Bench::stepThrough(*db, floor); });
            const Bench::Floor own{StockQuery::statement(c.filter)};
            const double ownMs = Bench::bestMs(3, [&] { Bench::stepThrough(*db, own); });
            const QString operation = u"%1 (%2 rows)"_s.arg(QString::fromUtf8(c.name)).arg(program.rowCount());
            Bench::result(operation, programMs, floorMs, u"<=2x"_s,
                          Bench::sameRows(operation, program, c.filter.grouped ? groupColumns : rowColumns, *db,
                                          floor));
            std::printf("   its own statement alone: %.1f ms (%.2fx the floor)\n", ownMs, ownMs / floorMs);
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
