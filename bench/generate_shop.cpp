// Generates a shop into a new database:
//     generate_shop small|full <SQLite file | "host=... port=... user=... dbname=..."> [seed]
// A SQLite file must not exist yet; a PostgreSQL database must be empty or hold only
// the schema. The manager's password is "bench".

#include "BenchSupport.h"
#include "Db.h"
#include "SchemaCreator.h"
#include "ShopGenerator.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const std::optional<ShopSize> size = args.size() > 2 ? ShopSize::named(args.at(1)) : std::nullopt;
    if (!size || args.size() > 4) {
        std::fprintf(stderr, "usage: generate_shop small|full <sqlite file | \"host=... port=... user=... dbname=...\"> "
                             "[seed]\n");
        return 2;
    }
    const QString target = args.at(2);
    const std::uint32_t seed = args.size() > 3 ? args.at(3).toUInt() : 1;
    const QString password = u"bench"_s;
    try {
        std::unique_ptr<Db> db;
        if (target.contains(u'=')) {
            db = Db::open(Bench::postgresConfig(target));
            if (db->tableCount() == 0)
                SchemaCreator::create(*db, password);
        } else {
            if (QFile::exists(target)) {
                std::fprintf(stderr, "%s exists already\n", qPrintable(target));
                return 1;
            }
            DbConfig config;
            config.file = target;
            SchemaCreator::createFile(config, password);
            db = Db::open(config);
        }
        ShopGenerator(*db, *size, seed).run();
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
