/*
 * Works out which columns of one row a window changed, and writes only those. changed() compares
 * each column's before and after values through same(), which rounds numbers to the decimals that
 * decimalsOf() finds in the fixedPoint table. write() then builds a single update from the changed
 * columns, checks text lengths first, and turns a row that no longer exists into VanishedRow. No
 * state is kept between calls.
 */
#include "RowChanges.h"

#include "Db.h"
#include "Money.h"
#include "TextLimits.h"
#include "VanishedRow.h"

using namespace Qt::StringLiterals;

namespace RowChanges {

namespace {

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Invalid, null and the empty string all count as no value, but a string of spaces does not.
bool isNone(const QVariant &v)
{
    return !v.isValid() || v.isNull()
           || (v.typeId() == QMetaType::QString && static_cast<const QString *>(v.constData())->isEmpty());
}

struct FixedPoint
{
    const char16_t *table;
    const char16_t *column;
    int decimals;
};

// The schema's numeric columns. An older SQLite file may hold more decimals in them
// than the column keeps on a server, and than a save writes.
constexpr FixedPoint fixedPoint[] = {
    {u"cpInfo", u"lsdj", 4},     {u"gysInfo", u"zhje", 4},   {u"KeHuInfo", u"zhje", 4},
    {u"kcInfo", u"je", 4},       {u"rkd_m", u"yf", 2},       {u"rkd_m", u"zzl", 4},
    {u"rkd_c", u"dj", 4},        {u"xsd_m", u"yf", 4},       {u"xsd_m", u"zzl", 4},
    {u"xsd_c", u"dj", 4},        {u"xsd_c", u"bzshl", 4},    {u"jsInfo", u"yjsje", 4},
    {u"jsInfo", u"wjsje", 4},    {u"jsInfo", u"yhje", 4},    {u"jfdh", u"dqdhje", 4},
    {u"Cost", u"Amount", 4},     {u"JfSetInfo", u"fentormb", 4}, {u"tcbl", u"tc1", 4},
    {u"tcbl", u"xs2", 4},        {u"dbd_c", u"dbje", 4},
};

} // namespace

std::optional<int> decimalsOf(QStringView table, QStringView column)
{
    for (const FixedPoint &f : fixedPoint) {
        if (table.compare(QStringView(f.table), Qt::CaseInsensitive) == 0
            && column.compare(QStringView(f.column), Qt::CaseInsensitive) == 0)
            return f.decimals;
    }
    return std::nullopt;
}

bool same(const QVariant &a, const QVariant &b, std::optional<int> decimals)
{
    if (isNone(a) || isNone(b))
        return isNone(a) && isNone(b);
    if (isNumber(a) && isNumber(b)) {
        // Both values are rounded to the column's decimals, so for rkd_m.yf (2 decimals) 3.141 and
        // 3.14 count as the same.
        if (decimals)
            return Money::round(a.toDouble(), *decimals) == Money::round(b.toDouble(), *decimals);
        return a.toDouble() == b.toDouble();
    }
    // A date or date-time on either side converts both values through dbDateTime or dbDate, so
    // values of different types can still be equal.
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return dbDateTime(a) == dbDateTime(b);
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return dbDate(a) == dbDate(b);
    // Otherwise both type and value must match, so a number never equals a text and write() writes
    // it again.
    return a.typeId() == b.typeId() && a == b;
}

bool same(QStringView table, QStringView column, const QVariant &a, const QVariant &b)
{
    return same(a, b, decimalsOf(table, column));
}

QVariantMap changed(const QString &table, const QStringList &columns, const QVariantList &before,
                    const QVariantList &after)
{
    QVariantMap changes;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        // An empty before means nothing was read, so every column counts as changed; after.value()
        // gives an invalid value past the list's end.
        if (before.isEmpty() || !same(table, columns.at(c), before.value(c), after.value(c)))
            changes.insert(columns.at(c), after.value(c));
    }
    return changes;
}

bool write(const Db &db, const QString &table, int id, const QVariantMap &changes, const QString &kind,
           const QString &name)
{
    if (changes.isEmpty()) {
        // Nothing to write, but a row that is gone is said to be gone.
        // %1: the caller's fixed, code-chosen table (checked by sqlName); the id is bound.
        if (db.scalar(u"select count(*) from %1 where AutoID = ?"_s.arg(sqlName(table)), {id}).toInt() == 0)
            throw VanishedRow(kind, name);
        return false;
    }
    QStringList sets;
    QVariantList params;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // Only strings are length-checked, and requireFits throws DbError before the update runs.
        if (it.value().typeId() == QMetaType::QString)
            TextLimits::requireFits(table, it.key(), it.value().toString());
        sets << sqlName(it.key()) + u" = ?"_s;
        params << it.value();
    }
    // The id is bound last, to match the AutoID placeholder that follows the set clauses.
    params << id;
    // %1, %2: the caller's fixed, code-chosen table and columns (checked by sqlName);
    // every value is bound.
    VanishedRow::unlessChanged(
        db.exec(u"update %1 set %2 where AutoID = ?"_s.arg(sqlName(table), sets.join(u", "_s)), params), kind, name);
    return true;
}

} // namespace RowChanges
