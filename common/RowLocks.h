#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

class Db;

// Row locks that a write takes before it reads what it depends on, inside the caller's
// transaction. On SQLite that transaction holds the whole database's write lock
// already, so the rows are only read.
namespace RowLocks {

enum class Mode {
    // The row will be changed or deleted: every other lock waits.
    Update,
    // The row must stay (its key is referred to): a delete waits, an update of its
    // other columns does not.
    KeyShare,
};

// Locks the rows of the table with these AutoIDs, in id order so that two
// workstations never wait for each other, and returns the ids that exist. The table
// is a fixed name of the caller's.
QSet<int> lock(const Db &db, const QString &table, QList<int> ids, Mode mode);
// The same for one row: false when it does not exist.
bool lockOne(const Db &db, const QString &table, int id, Mode mode);
// Locks the rows of the table whose column (a fixed name of the caller's) holds one of
// the values, in id order, and returns their ids in that order.
QList<int> lockWhere(const Db &db, const QString &table, const QString &column, const QList<int> &values, Mode mode);

} // namespace RowLocks
