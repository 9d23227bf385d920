#include "RowChanges.h"

#include "Db.h"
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

bool isNone(const QVariant &v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

bool same(const QVariant &a, const QVariant &b)
{
    if (isNone(a) || isNone(b))
        return isNone(a) && isNone(b);
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return dbDateTime(a) == dbDateTime(b);
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return dbDate(a) == dbDate(b);
    return a.typeId() == b.typeId() && a == b;
}

QVariantMap changed(const QStringList &columns, const QVariantList &before, const QVariantList &after)
{
    QVariantMap changes;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (before.isEmpty() || !same(before.value(c), after.value(c)))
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
        if (it.value().typeId() == QMetaType::QString)
            TextLimits::requireFits(table, it.key(), it.value().toString());
        sets << sqlName(it.key()) + u" = ?"_s;
        params << it.value();
    }
    params << id;
    // %1, %2: the caller's fixed, code-chosen table and columns (checked by sqlName);
    // every value is bound.
    VanishedRow::unlessChanged(
        db.exec(u"update %1 set %2 where AutoID = ?"_s.arg(sqlName(table), sets.join(u", "_s)), params), kind, name);
    return true;
}

} // namespace RowChanges
