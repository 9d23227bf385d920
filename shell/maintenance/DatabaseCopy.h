#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class AppContext;
class Db;

// Backup of the database to a file on this workstation and restore from one. A
// SQLite database is copied with SQLite's own consistent copy and restored in place
// through its online backup; a PostgreSQL database with pg_dump and pg_restore, given
// the password in their environment. Every failure is thrown as DbError with the
// database's or the tool's message.
namespace DatabaseCopy {

// The places a backup can go: the backup folder first, then the roots of the
// writable local volumes, each with a trailing "/".
QStringList places(const QString &backupFolder);

// A mounted volume as the place list sees it.
struct Volume
{
    QString root;
    QString device;
    QString fileSystem;
    bool ready = true;
    bool readOnly = false;
    bool writable = true;
};
QStringList places(const QString &backupFolder, const QList<Volume> &volumes);

// Writes the backup to a new temporary file beside file, readable by its owner only,
// that replaces file only once complete.
void backup(const Db &db, const QString &file);

// Replaces the database with the backup in file, after checking that the file is a
// backup of this program. On SQLite the content is copied into the database in one
// transaction, and other workstations read the restored data at their next
// statement; on PostgreSQL the restore is refused while another session uses the
// database. Whatever happens, the program is connected again afterwards, the
// start-up upgrade runs and the cached pick lists and points rule are read again;
// a failure of that reconnection is thrown after the restore's own.
void restore(AppContext &app, const QString &file);

} // namespace DatabaseCopy

Q_DECLARE_METATYPE(DatabaseCopy::Volume)
