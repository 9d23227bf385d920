#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class Db;

// What a window changed of one stored row since it read it. A save writes those
// columns only, so that a value another workstation saved after the window read the
// row stays. Every save that merges decides with the one rule of same() whether two
// values of a column are the same stored value.
namespace RowChanges {

// The decimals a fixed-point column keeps (numeric(19,4) keeps 4); nothing for a
// column that keeps what it is given. Table and column compare without regard to case.
std::optional<int> decimalsOf(QStringView table, QStringView column);

// Whether two values, as read or as a save would write them, are the same stored
// value: numbers as numbers, rounded to decimals when given; no value and an empty
// text alike; dates and times as instants. Unsure means no: a needless write costs
// time, a skipped one would lose an edit.
bool same(const QVariant &a, const QVariant &b, std::optional<int> decimals = std::nullopt);
// The same for a value of the table's column, at the column's precision.
bool same(QStringView table, QStringView column, const QVariant &a, const QVariant &b);

// The values of after, by column, that differ from before's (both in the columns'
// order). With before empty, nothing was read: every column counts as changed.
QVariantMap changed(const QString &table, const QStringList &columns, const QVariantList &before,
                    const QVariantList &after);

// Writes the columns changes holds (fixed, code-chosen names) to the row, their texts
// kept to their columns' limits; false when it holds none. Either way a row another
// workstation deleted throws VanishedRow, named by kind and name, and nothing is written.
bool write(const Db &db, const QString &table, int id, const QVariantMap &changes, const QString &kind,
           const QString &name = {});

} // namespace RowChanges
