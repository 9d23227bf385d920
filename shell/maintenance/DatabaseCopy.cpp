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
#include <QTemporaryFile>

#include <cstdio>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/file.h>
#endif
#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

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

// What a backup is written under until it is complete: the file's name, this mark and
// six letters or digits.
const QString temporaryMark = u".pldr-tmp-"_s;

// Temporary backups that a backup killed in the middle left in the folder, with the
// journal SQLite keeps beside one while it writes it. One that another backup is
// still writing is locked by it, and stays with its journal.
void removeLeftovers(const QString &file)
{
    static const QRegularExpression leftover(QRegularExpression::escape(temporaryMark)
                                             + u"[A-Za-z0-9]{6}(-journal)?$"_s);
    for (const QFileInfo &entry : QFileInfo(file).absoluteDir().entryInfoList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = leftover.match(entry.fileName());
        if (!match.hasMatch())
            continue;
        // A journal goes with the backup it belongs to.
        const QString backup = entry.filePath().chopped(match.capturedLength(1));
#ifdef Q_OS_UNIX
        QFile temp(backup);
        if (temp.exists() && (!temp.open(QIODevice::ReadOnly) || flock(temp.handle(), LOCK_EX | LOCK_NB) != 0))
            continue;
#endif
        QFile::remove(entry.filePath());
    }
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
#ifdef Q_OS_LINUX
    // Ends with the program, however that ends: nobody would wait for it, and a dump
    // would go on filling a file nobody removes.
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program may have ended before the line above.
        if (getppid() != parent)
            _exit(1);
    });
#endif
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

const QString notABackup = u"文件不是本系统的数据库备份"_s;

// The backup opened for reading, inside a read transaction that holds until it is
// closed: what is checked here is what is copied.
std::unique_ptr<Db> openSQLiteBackup(const QString &file)
{
    DbConfig probe;
    probe.engine = Engine::SQLite;
    probe.file = file;
    probe.readOnly = true;
    try {
        std::unique_ptr<Db> db = Db::open(probe);
        db->exec(u"BEGIN"_s);
        for (const QString &table : ownTables) {
            if (!db->hasTable(table))
                throw DbError(QString());
        }
        return db;
    } catch (const DbError &) {
        throw DbError(notABackup);
    }
}

// The backup's table of contents, checked to hold the program's tables.
QString checkPostgresBackup(const DbConfig &config, const QString &file)
{
    QString listing;
    try {
        listing = QString::fromUtf8(runClient(config, u"pg_restore"_s, {u"--list"_s, file}));
    } catch (const DbError &) {
        throw DbError(notABackup);
    }
    for (const QString &table : ownTables) {
        const QRegularExpression entry(u"\\bTABLE \\S+ %1 "_s.arg(QRegularExpression::escape(table.toLower())));
        if (!listing.contains(entry))
            throw DbError(notABackup);
    }
    return listing;
}

// The table of contents without the extensions and their comments: an extension
// belongs to whoever created it (the superuser, for citext), and the program's login
// may neither drop nor create it. The database being restored into has it already.
QByteArray withoutExtensions(const QString &listing)
{
    static const QRegularExpression extension(u"^\\d+; \\d+ \\d+ (EXTENSION|COMMENT - EXTENSION) "_s);
    QStringList kept;
    for (const QString &line : listing.split(u'\n')) {
        if (!extension.match(line).hasMatch())
            kept << line;
    }
    return kept.join(u'\n').toUtf8();
}

// Copies the backup into the database in place, through SQLite's online backup: a
// workstation that has the database open keeps its connection and reads the restored
// data at its next statement, instead of holding on to a file that was replaced.
void restoreSQLite(const DbConfig &config, const QString &file)
{
    if (!QFileInfo(file).isFile())
        throw DbError(u"找不到文件[%1]"_s.arg(shownPath(file)));
    const std::unique_ptr<Db> backup = openSQLiteBackup(file);
    Db::open(config)->replaceWith(*backup);
}

void restorePostgres(AppContext &app, const DbConfig &config, const QString &file)
{
    if (!QFileInfo(file).isFile())
        throw DbError(u"找不到文件[%1]"_s.arg(shownPath(file)));
    const QString listing = checkPostgresBackup(config, file);
    const int others = app.db()
                           .scalar(u"select count(*) from pg_stat_activity where datname = current_database() "
                                   "and pid <> pg_backend_pid() and backend_type = 'client backend'"_s)
                           .toInt();
    if (others > 0)
        throw DbError(u"还有%1个其他客户端连接到数据库，不能还原。请关闭其他客户端后再试。"_s.arg(others));
    QTemporaryFile list;
    if (!list.open() || list.write(withoutExtensions(listing)) < 0 || !list.flush())
        throw DbError(u"无法写入临时文件: %1"_s.arg(list.errorString()));
    app.setDb(nullptr);
    runClient(config, u"pg_restore"_s,
              QStringList{u"--clean"_s, u"--if-exists"_s, u"--single-transaction"_s, u"--exit-on-error"_s,
                          u"--no-owner"_s, u"--no-privileges"_s, u"--use-list="_s + list.fileName(),
                          u"--dbname="_s + conninfoDbname(config.database)}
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
    // A new file of a name nobody else uses, readable by its owner alone from the
    // start. Both writers fill the empty file they are given and keep its mode, and
    // SQLite gives its journal the same mode: nothing is readable by others while it
    // is written, and the user's file is replaced only by a complete backup. The
    // temporary file is removed on failure, and by a later backup when the program
    // was killed first.
    removeLeftovers(file);
    QTemporaryFile temp(file + temporaryMark + u"XXXXXX"_s);
    if (!temp.open())
        throw DbError(u"无法写入文件[%1]: %2"_s.arg(shownPath(file), temp.errorString()));
#ifdef Q_OS_UNIX
    // Kept open and locked while it is written; the lock ends with the process.
    flock(temp.handle(), LOCK_EX);
#else
    temp.close();
#endif
    if (db.engine() == Engine::SQLite) {
        // Read through the connection, so what the write-ahead log holds is included.
        db.exec(u"VACUUM INTO ?"_s, {temp.fileName()});
    } else {
        runClient(db.config(), u"pg_dump"_s,
                  QStringList{u"--format=custom"_s, u"--file="_s + temp.fileName()} + schemaArguments(db.config()));
    }
    replaceFile(temp.fileName(), file);
    temp.setAutoRemove(false);
}

void restore(AppContext &app, const QString &file)
{
    const DbConfig config = app.db().config();
    std::optional<DbError> failure;
    try {
        if (config.engine == Engine::SQLite)
            restoreSQLite(config, file);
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
