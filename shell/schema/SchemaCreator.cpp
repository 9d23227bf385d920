#include "SchemaCreator.h"

#include "Db.h"
#include "RightsTree.h"
#include "Transaction.h"
#include "UserPasswords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Gives the file at from the name to, unless a file of that name exists; 0 or errno.
int placeWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // Filesystems without renameat2: a hard link also refuses an existing name.
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    ::unlink(source.constData());
    return 0;
}

} // namespace

namespace SchemaCreator {

QString script(const Db &db)
{
    QFile file(db.engine() == Engine::SQLite ? u":/schema/sqlite.sql"_s : u":/schema/postgresql.sql"_s);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(u"找不到数据库创建脚本"_s);
    return QString::fromUtf8(file.readAll());
}

void create(Db &db, const QString &managerPassword)
{
    if (managerPassword.isEmpty())
        throw DbError(u"经理的密码不能为空!"_s);
    const QString manager = u"经理"_s;
    const QString hash = UserPasswords::store(managerPassword);
    // A new file takes its journal mode now; the mode cannot change inside the transaction.
    db.useWriteAheadLog();
    Transaction tx(db);
    db.execScript(script(db));
    const int id = db.insert(u"INSERT INTO userInfo (uname, upass, utruename, ctime) VALUES (?, ?, ?, ?)"_s,
                             {manager, hash, manager, QDate::currentDate()});
    for (const QString &right : allRightNames())
        db.exec(u"INSERT INTO role (userid, rolename, flag) VALUES (?, ?, ?)"_s, {id, right, true});
    tx.commit();
}

FileResult createFile(const DbConfig &config, const QString &managerPassword)
{
    const QFileInfo target(config.file);
    const QString shown = QDir::toNativeSeparators(target.absoluteFilePath());
    if (!QDir().mkpath(target.absolutePath()))
        throw DbError(u"无法创建文件夹%1"_s.arg(QDir::toNativeSeparators(target.absolutePath())));
    // QTemporaryFile creates the file for its owner alone and removes it in the end,
    // whether it was moved into place or not.
    QTemporaryFile temp(target.absoluteFilePath() + u".XXXXXX.new"_s);
    if (!temp.open())
        throw DbError(u"无法创建数据库文件%1: %2"_s.arg(shown, temp.errorString()));
    DbConfig building = config;
    building.file = temp.fileName();
    temp.close();
    {
        const std::unique_ptr<Db> db = Db::open(building);
        create(*db, managerPassword);
        // Only the file itself is moved into place, not its write-ahead log: leaving
        // that mode writes the log back into the file first. The next opening of the
        // database takes the mode again.
        if (db->scalar(u"PRAGMA journal_mode = DELETE"_s).toString().compare(u"delete"_s, Qt::CaseInsensitive) != 0)
            throw DbError(u"无法创建数据库文件%1: 数据库日志无法写回文件"_s.arg(shown));
    }
    const int error = placeWithoutReplacing(building.file, target.absoluteFilePath());
    if (error == EEXIST)
        return FileResult::AlreadyThere;
    if (error != 0)
        throw DbError(u"无法创建数据库文件%1: %2"_s.arg(shown, QString::fromLocal8Bit(std::strerror(error))));
    return FileResult::Created;
}

} // namespace SchemaCreator
