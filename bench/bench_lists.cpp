// Loading a month of each document list (purchases, sales, transfers, every state)
// through the list's own loader, against a joined statement written apart from the
// list's, with its rows only stepped through, checked to show the same values (numbers,
// dates, names, states and transfer values, row by row); for purchases also, for scale,
// against the headers read without names. On the shop the environment names, or on a
// small shop generated into a temporary file.

#include "BenchSupport.h"
#include "Db.h"
#include "Dialect.h"
#include "DocumentList.h"
#include "SchemaCreator.h"
#include "ShopGenerator.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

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

        // The lists' statements as the least the database does for them, written apart from
        // the program's: names joined, newest first; a transfer's value summed from its lines.
        using Bench::Shown;
        const auto type = u"case when m.isth = 1 then '退货' else '正常' end"_s;
        const struct
        {
            DocumentKind kind;
            QString name;
            QString sql;
            QList<Shown> columns;
        } kinds[] = {
            {DocumentKind::Purchase, u"purchase"_s,
             u"select m.AutoID, m.rkbh, m.rksj, g.gysmc, c.ckmc, m.zxzt, m.czr, %1 from rkd_m m "
             "left join gysInfo g on g.AutoID = m.gysId left join ckInfo c on c.AutoID = m.ckId "
             "where m.rksj >= ? and m.rksj < ? order by m.rksj desc, m.AutoID desc"_s.arg(type),
             {Shown::number(u"AutoID"_s, 0), Shown::text(u"rkbh"_s), Shown::time(u"rksj"_s), Shown::text(u"ghs"_s),
              Shown::text(u"ck"_s), Shown::text(u"zxzt"_s), Shown::text(u"czr"_s), Shown::text(u"lx"_s)}},
            {DocumentKind::Sales, u"sales"_s,
             u"select m.AutoID, m.xsbh, m.xsrq, k.dwmc, c.ckmc, m.fhr, m.jszt, m.zxzt, %1 from xsd_m m "
             "left join KeHuInfo k on k.AutoID = m.khId left join ckInfo c on c.AutoID = m.ckId "
             "where m.xsrq >= ? and m.xsrq < ? order by m.xsrq desc, m.AutoID desc"_s.arg(type),
             {Shown::number(u"AutoID"_s, 0), Shown::text(u"rkbh"_s), Shown::time(u"rksj"_s), Shown::text(u"ghs"_s),
              Shown::text(u"ck"_s), Shown::text(u"czr"_s), Shown::text(u"jszt"_s), Shown::text(u"zxzt"_s),
              Shown::text(u"lx"_s)}},
            {DocumentKind::Transfer, u"transfer"_s,
             u"select m.AutoID, m.dbdh, m.dbrq, a.ckmc, b.ckmc, m.dbr, coalesce(sum(%1), 0), m.zxzt "
             "from dbd_m m left join dbd_c l on l.dbdId = m.AutoID%2"
             "left join ckInfo a on a.AutoID = m.dcckId left join ckInfo b on b.AutoID = m.drckId "
             "where m.dbrq >= ? and m.dbrq < ? group by m.AutoID, m.dbdh, m.dbrq, a.ckmc, b.ckmc, m.dbr, m.zxzt "
             "order by m.dbrq desc, m.AutoID desc"_s.arg(Bench::transferLineValue(),
                                                          Bench::transferPendingLines(u"l"_s)),
             {Shown::number(u"AutoID"_s, 0), Shown::text(u"dbbh"_s), Shown::time(u"dbrq"_s), Shown::text(u"dcck"_s),
              Shown::text(u"drck"_s), Shown::text(u"dbr"_s), Shown::number(u"dbje"_s, 2), Shown::text(u"zxzt"_s)}},
        };
        for (const auto &k : kinds) {
            // The transfers' pending lines are picked by the range too.
            const Bench::Floor floor{{k.sql, k.kind == DocumentKind::Transfer ? params + params : params}};
            DataTable program;
            const double programMs =
                Bench::tableMs(5, [&] { return DocumentList(*db, k.kind).load(filter); }, &program);
            const double floorMs = Bench::bestMs(5, [&] { Bench::stepThrough(*db, floor); });
            const QString operation = u"%1 list, a month (%2 documents)"_s.arg(k.name).arg(program.rowCount());
            Bench::result(operation, programMs, floorMs, u"<=2x"_s,
                          Bench::sameRows(operation, program, k.columns, *db, floor));
            if (k.kind == DocumentKind::Purchase) {
                // For scale only: the fair floor is the one with the names the list shows.
                const Bench::Floor headers{{u"select AutoID, rkbh, rksj, gysId, ckId, zxzt, czr, isth from rkd_m "
                                            "where rksj >= ? and rksj < ? order by rksj desc, AutoID desc"_s,
                                            params}};
                const double headersMs = Bench::bestMs(5, [&] { Bench::stepThrough(*db, headers); });
                Bench::result(u"purchase list, a month, against the headers without names"_s, programMs, headersMs,
                              QString());
            }
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
