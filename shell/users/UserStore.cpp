#include "UserStore.h"

#include "Db.h"
#include "RowChanges.h"
#include "TextLimits.h"
#include "Transaction.h"
#include "UserPasswords.h"
#include "VanishedRow.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

UserStore::UserStore(Db &db)
    : m_db(db)
{
}

QString UserStore::managerName()
{
    return u"经理"_s;
}

bool UserStore::isHiddenName(const QString &name)
{
    // Compared here, not in SQL: the column ignores case and these two names do not.
    return name == u"admin"_s || name == u"velmora"_s;
}

bool UserStore::isReservedName(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.compare(u"admin"_s, Qt::CaseInsensitive) == 0 || trimmed.compare(u"velmora"_s, Qt::CaseInsensitive) == 0;
}

QList<UserRow> UserStore::load() const
{
    QList<UserRow> rows;
    QSqlQuery q = m_db.query(u"select AutoID, uname, utruename, ctime from userInfo order by AutoID"_s);
    while (q.next()) {
        const QString name = q.value(1).toString();
        if (isHiddenName(name))
            continue;
        rows.append({q.value(0).toInt(), name, q.value(2).toString(), dbDate(q.value(3))});
    }
    return rows;
}

namespace {

UserSaveResult refused(qsizetype row, const QString &text)
{
    UserSaveResult result;
    result.refusedRow = int(row);
    result.refusal = text;
    return result;
}

// The lock of the user list, one key for every process; the documents' numbering
// locks use keys just below it.
constexpr qint64 userListLock = 0x706c6472'0100LL;

QString nameTaken(const QString &name)
{
    return u"用户名[%1]已存在"_s.arg(name);
}

} // namespace

UserSaveResult UserStore::save(const QList<UserRow> &rows, const QList<UserRow> &deleted,
                               const QString &newUserPassword, const QHash<int, UserRow> &loaded) const
{
    // The login finds a user by name without regard to case: two users of one name
    // would both be locked out.
    QSet<QString> seen;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QString &name = rows[r].name;
        if (name.trimmed().isEmpty())
            return refused(r, u"用户名不能为空"_s);
        for (const auto &[column, text] : {std::pair{u"uname", name}, std::pair{u"utruename", rows[r].trueName}}) {
            if (const QString tooLong = TextLimits::overLong(u"userInfo", column, text); !tooLong.isEmpty())
                return refused(r, tooLong);
        }
        const QString key = name.toCaseFolded();
        if (seen.contains(key))
            return refused(r, nameTaken(name));
        seen.insert(key);
    }

    // Hashing takes a while: done before the transaction, so that its locks are held
    // only for the writes.
    QStringList newPasswords;
    for (const UserRow &row : rows)
        newPasswords << (row.id == -1 ? UserPasswords::store(newUserPassword) : QString());

    UserSaveResult result;
    Transaction tx(m_db);
    // The names are checked against every stored user below, after the writes: a
    // second workstation saving users waits here until this save has committed, or
    // neither would see the other's new name. SQLite's transaction holds the write
    // lock of the whole database already.
    if (m_db.engine() == Engine::PostgreSQL)
        m_db.query(u"select pg_advisory_xact_lock(cast(? as bigint))"_s, {userListLock});
    // A user renamed to a service account would vanish from the list for good, or in
    // another letter case be logged in as one. A user stored under such a name before
    // they were refused keeps it.
    QHash<int, QString> storedReserved;
    QSqlQuery reserved =
        m_db.query(u"select AutoID, uname from userInfo where uname = ? or uname = ?"_s, {u"admin"_s, u"velmora"_s});
    while (reserved.next())
        storedReserved.insert(reserved.value(0).toInt(), reserved.value(1).toString());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (isReservedName(rows[r].name) && storedReserved.value(rows[r].id) != rows[r].name)
            return refused(r, u"用户名[%1]为系统保留,不能使用"_s.arg(rows[r].name));
    }
    // The stored row decides, not the text now in the list: without the built-in user
    // nobody could be given the right to keep users again.
    QSet<int> managerIds;
    QSqlQuery managers = m_db.query(u"select AutoID from userInfo where uname = ?"_s, {managerName()});
    while (managers.next())
        managerIds.insert(managers.value(0).toInt());
    for (const UserRow &row : deleted) {
        if (managerIds.contains(row.id))
            return refused(-1, u"用户[%1]不能删除!"_s.arg(managerName()));
    }
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (managerIds.contains(rows[r].id) && rows[r].name != managerName())
            return refused(r, u"用户[%1]不能改名!"_s.arg(managerName()));
    }
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const UserRow &row = rows[r];
        if (row.id == -1) {
            result.ids.append(m_db.insert(
                u"insert into userInfo (uname, upass, utruename, ctime) values (?, ?, ?, ?)"_s,
                {row.name, newPasswords[r], row.trueName, row.created}));
        } else {
            const auto values = [](const UserRow &user) {
                return QVariantList{user.name, user.trueName, user.created};
            };
            const auto before = loaded.constFind(row.id);
            RowChanges::write(m_db, u"userInfo"_s, row.id,
                              RowChanges::changed(u"userInfo"_s, {u"uname"_s, u"utruename"_s, u"ctime"_s},
                                                  before == loaded.cend() ? QVariantList() : values(*before), values(row)),
                              u"用户"_s, row.name);
            result.ids.append(row.id);
        }
    }
    for (const UserRow &row : deleted)
        VanishedRow::unlessChanged(m_db.exec(u"delete from userInfo where AutoID = ?"_s, {row.id}), u"用户"_s, row.name);

    // Checked after the writes, with the comparison the login uses, so that users the
    // list does not show count too and two names swapped in one save do not.
    QSet<int> sharing;
    QSqlQuery q = m_db.query(u"select u.AutoID from userInfo u where exists "
                             "(select 1 from userInfo o where o.uname = u.uname and o.AutoID <> u.AutoID)"_s);
    while (q.next())
        sharing.insert(q.value(0).toInt());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (sharing.contains(result.ids[r]))
            return refused(r, nameTaken(rows[r].name));
    }
    tx.commit();
    return result;
}

std::optional<QString> UserStore::storedPassword(int userId) const
{
    QSqlQuery q = m_db.query(u"select upass from userInfo where AutoID = ?"_s, {userId});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

bool UserStore::setPassword(int userId, const QString &userName, const QString &password,
                            const QString &replaced) const
{
    TextLimits::requireFits(u"userInfo", u"upass", password);
    if (m_db.exec(u"update userInfo set upass = ? where AutoID = ? and upass = ?"_s,
                  {UserPasswords::store(password), userId, replaced})
        == 1)
        return true;
    if (!storedPassword(userId))
        throw VanishedRow(u"用户"_s, userName);
    return false;
}
