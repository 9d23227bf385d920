#include "RowLocks.h"

#include "Db.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace RowLocks {

QSet<int> lock(const Db &db, const QString &table, QList<int> ids, Mode mode)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QSet<int> found;
    if (ids.isEmpty())
        return found;
    const auto read = [&found](QSqlQuery q) {
        while (q.next())
            found.insert(q.value(0).toInt());
    };
    if (db.engine() == Engine::PostgreSQL) {
        // The rows are locked in the order they are returned.
        const QString sql = mode == Mode::Update
            ? u"select AutoID from %1 where AutoID = any(?::int4[]) order by AutoID for update"_s
            : u"select AutoID from %1 where AutoID = any(?::int4[]) order by AutoID for key share"_s;
        // %1: the caller's fixed, code-chosen table name (checked by sqlName); the ids are bound as one array.
        read(db.query(sql.arg(sqlName(table)), {Dialect::arrayLiteral(ids)}));
        return found;
    }
    constexpr qsizetype chunk = 200;
    for (qsizetype from = 0; from < ids.size(); from += chunk) {
        const QList<int> part = ids.mid(from, chunk);
        QVariantList params;
        for (int id : part)
            params << id;
        // %1: the caller's fixed, code-chosen table name (checked by sqlName); %2: more
        // placeholders, one per id; every id is bound.
        read(db.query(u"select AutoID from %1 where AutoID in (?%2)"_s.arg(sqlName(table),
                                                                            u", ?"_s.repeated(part.size() - 1)),
                      params));
    }
    return found;
}

bool lockOne(const Db &db, const QString &table, int id, Mode mode)
{
    return lock(db, table, {id}, mode).contains(id);
}

} // namespace RowLocks
