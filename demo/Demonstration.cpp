/*
 * Builds and starts the demonstration shop: a SQLite database in a 演示 folder under the user's
 * folder, filled with generated data of a chosen size and opened by the main form. The database is
 * made under a .making name and renamed only when generation has finished. The target name
 * therefore appears only for a complete database, and an existing one is reused.
 */
#include "Demonstration.h"

#include "AppContext.h"
#include "Messages.h"
#include "Progress.h"
#include "SchemaCreator.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

ShopSize Demonstration::shopSize()
{
    // Big enough to fill every list and query, small enough to be made in seconds.
    return ShopSize{u"demonstration"_s, 4, 3, 60, 3, 8, 20, 4, 240, 8, 3};
}

ShopSize Demonstration::tinyShopSize()
{
    return ShopSize{u"tiny"_s, 2, 2, 12, 2, 3, 4, 2, 24, 4, 1};
}

AppPaths Demonstration::paths(const AppPaths &user)
{
    const QString folder = user.UserPath + u"演示/"_s;
    return AppPaths::forFolders(user.AppPath, folder, folder);
}

DbConfig Demonstration::database(const AppPaths &demoPaths)
{
    DbConfig config;
    config.engine = Engine::SQLite;
    config.file = demoPaths.DataPath + u"mtqa_2k.db"_s;
    return config;
}

QString Demonstration::managerPassword()
{
    return u"demo"_s;
}

QDate Demonstration::firstDay(const ShopSize &size, QDate lastDay)
{
    // The span ends on lastDay and covers size.months months. With months 3 and lastDay the end of
    // a month, it starts on the first day of the month two months before.
    return lastDay.addDays(1).addMonths(-size.months);
}

void Demonstration::ensureShop(const AppPaths &demoPaths, const ShopSize &size, Progress &progress, QDate lastDay)
{
    const DbConfig target = database(demoPaths);
    if (QFile::exists(target.file))
        return;
    ProgressScope scope(progress, u"正在生成演示数据,请稍候..."_s);
    DbConfig making = target;
    making.file += u".making"_s;
    // Leftovers of an interrupted run, the database and SQLite's side files, are removed first.
    for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s, u"-journal"_s})
        QFile::remove(making.file + suffix);
    if (!QDir().mkpath(demoPaths.DataPath))
        throw DbError(u"无法创建文件夹[%1]"_s.arg(QDir::toNativeSeparators(demoPaths.DataPath)));
    SchemaCreator::createFile(making, managerPassword());
    {
        // The database is closed at the end of this block, before the rename.
        const std::unique_ptr<Db> db = Db::open(making);
        ShopGenerator generator(*db, size, 1, firstDay(size, lastDay));
        generator.leaveUnexecutedFrom(lastDay.addDays(-6));
        generator.run();
    }
    if (!QFile::rename(making.file, target.file))
        throw DbError(u"无法保存演示数据库[%1]"_s.arg(QDir::toNativeSeparators(target.file)));
}

TMainF::StartUp Demonstration::start(TMainF &mainF, const AppPaths &user, const ShopSize &size, QDate lastDay)
{
    const AppPaths demoPaths = paths(user);
    AppContext &app = mainF.app();
    try {
        ensureShop(demoPaths, size, app.progress(), lastDay);
    } catch (const DbError &e) {
        // Any failure to make the shop ends the start-up after the message.
        app.messages().error(u"无法生成演示数据:\n\n"_s + e.text());
        return TMainF::StartUp::Quit;
    }
    return mainF.FormCreateDemonstration(demoPaths, database(demoPaths));
}
