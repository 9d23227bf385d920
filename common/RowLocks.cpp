#include "RowLocks.h"

#include "Db.h"
#include "IdList.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace RowLocks {

QSet<int> lock(const Db &db, const QString &table, QList<int> ids, Mode mode)
{
    QSet<int> found;
    // The rows are locked in the order they are returned; SQLite's transaction holds
    // the whole database already.
    const QString clause = db.engine() != Engine::PostgreSQL ? QString()
                         : mode == Mode::Update            ? u" order by AutoID for update"_s
                                                           : u" order by AutoID for key share"_s;
    for (const IdList::Part &part : IdList::parts(db, u"AutoID"_s, std::move(ids))) {
        // %1: the caller's fixed, code-chosen table name (checked by sqlName); %2 the
        // fixed column with the ids' placeholders, %3 the fixed lock clause; every id is bound.
        QSqlQuery q = db.query(u"select AutoID from %1 where %2%3"_s.arg(sqlName(table), part.condition, clause),
                               part.params);
        while (q.next())
            found.insert(q.value(0).toInt());
    }
    return found;
}

QList<int> lockWhere(const Db &db, const QString &table, const QString &column, const QList<int> &values, Mode mode)
{
    const QString clause = db.engine() != Engine::PostgreSQL ? QString()
                         : mode == Mode::Update            ? u" order by AutoID for update"_s
                                                           : u" order by AutoID for key share"_s;
    QList<int> ids;
    for (const IdList::Part &part : IdList::parts(db, column, values)) {
        // %1: the caller's fixed table name (checked by sqlName), %2 the column (checked
        // by IdList) with the values' placeholders, %3 the fixed lock clause; every value
        // is bound. A row changed by another workstation while this waited for it is
        // tested against the condition again, so one that no longer meets it is neither
        // locked nor returned.
        QSqlQuery q = db.query(u"select AutoID from %1 where %2%3"_s.arg(sqlName(table), part.condition, clause),
                               part.params);
        while (q.next())
            ids << q.value(0).toInt();
    }
    // SQLite reads in parts; its transaction holds the whole database already.
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool lockOne(const Db &db, const QString &table, int id, Mode mode)
{
    return lock(db, table, {id}, mode).contains(id);
}

} // namespace RowLocks
