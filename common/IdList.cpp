#include "IdList.h"

#include "Db.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace IdList {

QList<Part> parts(const Db &db, const QString &column, QList<int> ids)
{
    // The column is written into the condition: a fixed name, with its table's alias.
    for (const QString &name : column.split(u'.'))
        sqlName(name);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QList<Part> parts;
    if (ids.isEmpty())
        return parts;
    if (db.engine() == Engine::PostgreSQL) {
        parts.append({column + u" = any(?::int4[])"_s, {Dialect::arrayLiteral(ids)}});
        return parts;
    }
    constexpr qsizetype chunk = 200;
    for (qsizetype from = 0; from < ids.size(); from += chunk) {
        Part part;
        for (int id : ids.mid(from, chunk))
            part.params << id;
        // The checked column and one placeholder per id.
        part.condition = u"%1 in (?%2)"_s.arg(column, u", ?"_s.repeated(part.params.size() - 1));
        parts.append(part);
    }
    return parts;
}

int remove(const Db &db, const QString &table, const QList<int> &ids)
{
    int removed = 0;
    for (const Part &part : parts(db, u"AutoID"_s, ids)) {
        // %1: the caller's fixed table name (checked by sqlName); %2 the fixed column with
        // the ids' placeholders; every id is bound.
        removed += db.exec(u"delete from %1 where %2"_s.arg(sqlName(table), part.condition), part.params);
    }
    return removed;
}

} // namespace IdList
