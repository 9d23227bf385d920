#include "DatabaseCopy.h"

#include "AppContext.h"
#include "Db.h"
#include "PickLists.h"
#include "SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace DatabaseCopy {

namespace {

// Tables every database of the program has; a file without them is not its backup.
const QStringList ownTables = {u"userInfo"_s, u"role"_s, u"cpInfo"_s, u"kcinfo"_s, u"xsd_m"_s, u"rkd_m"_s};

bool isNetworkFileSystem(const QByteArray &type)
{
    static const QList<QByteArray> network = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p",
                                              "fuse.sshfs", "sshfs", "davfs", "fuse.davfs", "glusterfs", "ceph"};
    return network.contains(type);
}

QString shownPath(const QString &file)
{
    return QDir::toNativeSeparators(file);
}

// Moves from over to; the rename replaces to in one step.
void replaceFile(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw DbError(u"无法写入文件[%1]"_s.arg(shownPath(to)));
}

QString temporaryBeside(const QString &file)
{
    const QString temp = file + u".part"_s;
    QFile::remove(temp);
    return temp;
}

// Runs a PostgreSQL client program on the connection's server; the connection's
// settings and password go in its environment, never on its command line.
QByteArray runClient(const DbConfig &config, const QString &program, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PGHOST"_s, config.host);
    env.insert(u"PGPORT"_s, QString::number(config.port));
    env.insert(u"PGUSER"_s, config.user);
    env.insert(u"PGPASSWORD"_s, config.password);
    env.insert(u"PGDATABASE"_s, config.database);
    env.insert(u"PGCONNECT_TIMEOUT"_s, u"10"_s);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, QStringList{u"--no-password"_s} + arguments);
    if (!process.waitForStarted())
        throw DbError(u"无法运行%1: %2"_s.arg(program, process.errorString()));
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QByteArray output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        throw DbError(error.isEmpty() ? u"%1失败"_s.arg(program) : error);
    }
    return output;
}

// The database as a connection string, so that a name holding "=" stays a name.
QString conninfoDbname(QString name)
{
    name.replace(u'\\', u"\\\\"_s).replace(u'\'', u"\\'"_s);
    return u"dbname='"_s + name + u'\'';
}

QStringList schemaArguments(const DbConfig &config)
{
    if (config.schema.isEmpty())
        return {};
    return {u"--schema="_s + config.schema};
}

void checkSQLiteBackup(const QString &file)
{
    DbConfig probe;
    probe.engine = Engine::SQLite;
    probe.file = file;
    try {
        const std::unique_ptr<Db> db = Db::open(probe);
        for (const QString &table : ownTables) {
            if (!db->hasTable(table))
                throw DbError(QString());
        }
    } catch (const DbError &) {
        throw DbError(u"文件不是本系统的数据库备份"_s);
    }
}

void checkPostgresBackup(const DbConfig &config, const QString &file)
{
    QString listing;
    try {
        listing = QString::fromUtf8(runClient(config, u"pg_restore"_s, {u"--list"_s, file}));
    } catch (const DbError &) {
        throw DbError(u"文件不是本系统的数据库备份"_s);
    }
    for (const QString &table : ownTables) {
        const QRegularExpression entry(u"\\bTABLE \\S+ %1 "_s.arg(QRegularExpression::escape(table.toLower())));
        if (!listing.contains(entry))
            throw DbError(u"文件不是本系统的数据库备份"_s);
    }
}

void restoreSQLite(AppContext &app, const DbConfig &config, const QString &file)
{
    if (!QFileInfo(file).isFile())
        throw DbError(u"找不到文件[%1]"_s.arg(shownPath(file)));
    // The copy is checked, so what is checked is what replaces the database.
    const QString temp = temporaryBeside(config.file);
    if (!QFile::copy(file, temp))
        throw DbError(u"无法写入文件[%1]"_s.arg(shownPath(temp)));
    try {
        checkSQLiteBackup(temp);
        QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
        app.setDb(nullptr);
        replaceFile(temp, config.file);
    } catch (const DbError &) {
        QFile::remove(temp);
        throw;
    }
}

void restorePostgres(AppContext &app, const DbConfig &config, const QString &file)
{
    if (!QFileInfo(file).isFile())
        throw DbError(u"找不到文件[%1]"_s.arg(shownPath(file)));
    checkPostgresBackup(config, file);
    const int others = app.db()
                           .scalar(u"select count(*) from pg_stat_activity where datname = current_database() "
                                   "and pid <> pg_backend_pid() and backend_type = 'client backend'"_s)
                           .toInt();
    if (others > 0)
        throw DbError(u"还有%1个其他客户端连接到数据库，不能还原。请关闭其他客户端后再试。"_s.arg(others));
    app.setDb(nullptr);
    runClient(config, u"pg_restore"_s,
              QStringList{u"--clean"_s, u"--if-exists"_s, u"--single-transaction"_s, u"--exit-on-error"_s,
                          u"--no-owner"_s, u"--no-privileges"_s, u"--dbname="_s + conninfoDbname(config.database)}
                  + schemaArguments(config) + QStringList{file});
}

void reconnect(AppContext &app, const DbConfig &config)
{
    app.setDb(nullptr);
    app.setDb(Db::open(config));
    SchemaUpgrade::run(app.db());
    fillPickListsAtStartUp(app);
    app.loadPointsRule();
}

} // namespace

QStringList places(const QString &backupFolder, const QList<Volume> &volumes)
{
    QStringList result{backupFolder};
    for (const Volume &volume : volumes) {
        // Local block devices only: no network, memory or pseudo file systems.
        if (!volume.ready || volume.readOnly || !volume.device.startsWith(u"/dev/"_s)
            || isNetworkFileSystem(volume.fileSystem.toUtf8()) || !volume.writable)
            continue;
        QString root = volume.root;
        if (!root.endsWith(u'/'))
            root += u'/';
        if (!result.contains(root))
            result << root;
    }
    return result;
}

QStringList places(const QString &backupFolder)
{
    QList<Volume> volumes;
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        if (v.isValid())
            volumes << Volume{v.rootPath(), QString::fromUtf8(v.device()), QString::fromUtf8(v.fileSystemType()),
                              v.isReady(), v.isReadOnly(), QFileInfo(v.rootPath()).isWritable()};
    }
    return places(backupFolder, volumes);
}

void backup(const Db &db, const QString &file)
{
    const QString temp = temporaryBeside(file);
    try {
        if (db.engine() == Engine::SQLite) {
            db.exec(u"VACUUM INTO ?"_s, {temp});
        } else {
            runClient(db.config(), u"pg_dump"_s,
                      QStringList{u"--format=custom"_s, u"--file="_s + temp} + schemaArguments(db.config()));
        }
        QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
        replaceFile(temp, file);
    } catch (const DbError &) {
        QFile::remove(temp);
        throw;
    }
}

void restore(AppContext &app, const QString &file)
{
    const DbConfig config = app.db().config();
    std::optional<DbError> failure;
    try {
        if (config.engine == Engine::SQLite)
            restoreSQLite(app, config, file);
        else
            restorePostgres(app, config, file);
    } catch (const DbError &e) {
        failure = e;
    }
    try {
        reconnect(app, config);
    } catch (const DbError &e) {
        failure = failure ? DbError(failure->text() + u"\n\n"_s + e.text()) : e;
    }
    if (failure)
        throw *failure;
}

} // namespace DatabaseCopy
