// Loading a month of each document list (purchases, sales, transfers, every state)
// through the list's own loader, against the list's joined statement with its rows
// only stepped through; for purchases also against the headers read without names.
// On the shop the environment names, or on a small shop generated into a temporary file.

#include "BenchSupport.h"
#include "Db.h"
#include "Dialect.h"
#include "DocumentList.h"
#include "SchemaCreator.h"
#include "ShopGenerator.h"
#include "TransferValue.h"

#include <QCoreApplication>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int stepThrough(const Db &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = db.query(sql, params);
    const int columns = q.record().count();
    int rows = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            q.value(c);
        ++rows;
    }
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    try {
        std::optional<DbConfig> shop = Bench::shopFromEnvironment();
        if (!shop) {
            DbConfig config;
            config.file = dir.filePath(u"shop.db"_s);
            SchemaCreator::createFile(config, u"bench"_s);
            ShopGenerator(*Db::open(config), *ShopSize::named(u"small"_s), 1).run();
            shop = config;
        }
        std::unique_ptr<Db> db = Db::open(*shop);
        const QDate month = Bench::lastMonth(*db);
        DocumentListFilter filter;
        filter.from = month;
        filter.to = month.addMonths(1).addDays(-1);
        filter.newestFirst = true;
        const DayRange range = DayRange::of(*filter.from, *filter.to);
        const QVariantList params{range.begin, range.end};

        // The lists' statements as the least the database does for them: names joined, newest first.
        const struct
        {
            DocumentKind kind;
            QString name;
            QString sql;
        } kinds[] = {
            {DocumentKind::Purchase, u"purchase"_s,
             u"select m.AutoID, m.rkbh, m.rksj, g.gysmc, c.ckmc, m.zxzt, m.czr, m.isth from rkd_m m "
             "left join gysInfo g on g.AutoID = m.gysId left join ckInfo c on c.AutoID = m.ckId "
             "where m.rksj >= ? and m.rksj < ? order by m.rksj desc, m.AutoID desc"_s},
            {DocumentKind::Sales, u"sales"_s,
             u"select m.AutoID, m.xsbh, m.xsrq, k.dwmc, c.ckmc, m.fhr, m.jszt, m.zxzt, m.isth from xsd_m m "
             "left join KeHuInfo k on k.AutoID = m.khId left join ckInfo c on c.AutoID = m.ckId "
             "where m.xsrq >= ? and m.xsrq < ? order by m.xsrq desc, m.AutoID desc"_s},
            {DocumentKind::Transfer, u"transfer"_s,
             u"select m.AutoID, m.dbdh, m.dbrq, s.ckmc, d.ckmc, m.dbr, %1, m.zxzt from dbd_m m "
             "left join ckInfo s on s.AutoID = m.dcckId left join ckInfo d on d.AutoID = m.drckId "
             "where m.dbrq >= ? and m.dbrq < ? order by m.dbrq desc, m.AutoID desc"_s
                 .arg(TransferValue::documentValueSql(u"m.AutoID"_s, u"m.dcckId"_s))},
        };
        for (const auto &k : kinds) {
            int rows = 0;
            const double program =
                Bench::bestMs(5, [&] { rows = DocumentList(*db, k.kind).load(filter).rowCount(); });
            int bareRows = 0;
            const double bare = Bench::bestMs(5, [&] { bareRows = stepThrough(*db, k.sql, params); });
            if (rows != bareRows)
                std::printf("%s list: %d rows, the bare statement %d\n", qPrintable(k.name), rows, bareRows);
            Bench::result(u"%1 list, a month (%2 documents)"_s.arg(k.name).arg(rows), program, bare);
            if (k.kind == DocumentKind::Purchase) {
                const double headers = Bench::bestMs(5, [&] {
                    stepThrough(*db, u"select AutoID, rkbh, rksj, gysId, ckId, zxzt, czr, isth from rkd_m "
                                     "where rksj >= ? and rksj < ? order by rksj desc, AutoID desc"_s,
                                params);
                });
                Bench::result(u"purchase list, a month, against the headers without names"_s, program, headers);
            }
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
