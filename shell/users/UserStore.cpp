#include "UserStore.h"

#include "Db.h"
#include "Transaction.h"
#include "UserPasswords.h"

using namespace Qt::StringLiterals;

UserStore::UserStore(Db &db)
    : m_db(db)
{
}

QList<UserRow> UserStore::load() const
{
    QList<UserRow> rows;
    QSqlQuery q = m_db.query(u"select AutoID, uname, utruename, ctime from userInfo order by AutoID"_s);
    while (q.next()) {
        const QString name = q.value(1).toString();
        // Compared here, not in SQL: the column ignores case and these two names do not.
        if (name == u"admin"_s || name == u"velmora"_s)
            continue;
        rows.append({q.value(0).toInt(), name, q.value(2).toString(), dbDate(q.value(3))});
    }
    return rows;
}

QList<int> UserStore::save(const QList<UserRow> &rows, const QList<int> &deletedIds,
                           const QString &newUserPassword) const
{
    QList<int> ids;
    Transaction tx(m_db);
    for (const UserRow &row : rows) {
        if (row.id == -1) {
            ids.append(m_db.insert(u"insert into userInfo (uname, upass, utruename, ctime) values (?, ?, ?, ?)"_s,
                                   {row.name, UserPasswords::store(newUserPassword), row.trueName, row.created}));
        } else {
            m_db.exec(u"update userInfo set uname = ?, utruename = ?, ctime = ? where AutoID = ?"_s,
                      {row.name, row.trueName, row.created, row.id});
            ids.append(row.id);
        }
    }
    for (int id : deletedIds)
        m_db.exec(u"delete from userInfo where AutoID = ?"_s, {id});
    tx.commit();
    return ids;
}

std::optional<QString> UserStore::storedPassword(int userId) const
{
    QSqlQuery q = m_db.query(u"select upass from userInfo where AutoID = ?"_s, {userId});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

bool UserStore::setPassword(int userId, const QString &password) const
{
    return m_db.exec(u"update userInfo set upass = ? where AutoID = ?"_s, {UserPasswords::store(password), userId}) > 0;
}
