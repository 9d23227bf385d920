#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class Db;

// What a window changed of one stored row since it read it. A save writes those
// columns only, so that a value another workstation saved after the window read the
// row stays. Values are compared as they are bound: numbers by value, dates and times
// as instants, no text and an empty text alike.
namespace RowChanges {

bool same(const QVariant &a, const QVariant &b);

// The values of after, by column, that differ from before's (both in the columns'
// order). With before empty, nothing was read: every column counts as changed.
QVariantMap changed(const QStringList &columns, const QVariantList &before, const QVariantList &after);

// Writes the columns changes holds (fixed, code-chosen names) to the row, their texts
// kept to their columns' limits; false when it holds none. Either way a row another
// workstation deleted throws VanishedRow, named by kind and name, and nothing is written.
bool write(const Db &db, const QString &table, int id, const QVariantMap &changes, const QString &kind,
           const QString &name = {});

} // namespace RowChanges
