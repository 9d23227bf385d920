#pragma once

#include <QString>
#include <QStringList>

class Db;
struct DbConfig;

// Creates the tables of a new, empty database with their initial rows, and the
// built-in user "经理" holding every right. All of it stands or falls together.
namespace SchemaCreator {

QString script(const Db &db);
// The script's CREATE INDEX statements, one line each: "CREATE INDEX name ON table (...)".
QStringList indexStatements(const Db &db);
// An empty password is refused (DbError).
void create(Db &db, const QString &managerPassword);
// The same with the password already in its stored form (UserPasswords::store): a
// stored form is slow to make on purpose, and tests make many databases.
void createWithStoredPassword(Db &db, const QString &storedManagerPassword);

enum class FileResult { Created, AlreadyThere };

// Creates a new SQLite database at config.file: built in a temporary file beside it,
// readable by its owner only, and moved into place only if no file is there by then
// (AlreadyThere: another program was first, and its file is left alone). A failure
// throws DbError and leaves nothing behind but what was there before.
FileResult createFile(const DbConfig &config, const QString &managerPassword);

} // namespace SchemaCreator
