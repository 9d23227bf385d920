#pragma once

#include <QString>
#include <QStringList>

class Db;

// Brings a database of the older layout up to date by adding the seven columns it
// lacks. Each column is probed first, so a current database is left as it is. The
// first failing step throws DbError; columns added before it stay added.
namespace SchemaUpgrade {

// Returns "table.column" for each column that was added.
QStringList run(Db &db);

} // namespace SchemaUpgrade
