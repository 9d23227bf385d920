#pragma once

#include <QString>
#include <QStringList>

class Db;

// Brings a database of the older layout up to date by adding the seven columns it
// lacks, and, as steps of our own, adding the value kept with a transfer's lines
// (filled for the transfers executed before), widening userInfo.upass where it is too
// narrow for a password hash and creating the indexes of the current layout that it
// lacks. Each
// column and index is probed first, so a current database is left as it is. The first
// failing step throws DbError; what was done before it stays.
namespace SchemaUpgrade {

// Returns "table.column" for each column that was added or widened.
QStringList run(Db &db);

} // namespace SchemaUpgrade
