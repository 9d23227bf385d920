#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class Db;

// A set of row ids put into a statement as bound values: on PostgreSQL as one array,
// on SQLite as parts of a few hundred placeholders, far below its limit on bound values.
namespace IdList {

struct Part
{
    // "column = any(?::int4[])" or "column in (?, ?, …)".
    QString condition;
    QVariantList params;
};

// The ids, sorted and each once, as conditions on column (a fixed, code-chosen name,
// which may carry its table's alias): one part on PostgreSQL, on SQLite as many as
// needed. None for no ids.
QList<Part> parts(const Db &db, const QString &column, QList<int> ids);

// Deletes the rows of the table (a fixed name) with these AutoIDs; returns how many went.
int remove(const Db &db, const QString &table, const QList<int> &ids);

} // namespace IdList
