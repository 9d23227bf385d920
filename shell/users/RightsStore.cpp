#include "RightsStore.h"

#include "Db.h"
#include "Transaction.h"
#include "VanishedRow.h"

using namespace Qt::StringLiterals;

RightsStore::RightsStore(Db &db)
    : m_db(db)
{
}

QHash<QString, bool> RightsStore::load(int userId) const
{
    if (!m_db.scalar(u"select AutoID from userInfo where AutoID = ?"_s, {userId}).isValid())
        throw VanishedRow(u"用户"_s);
    QHash<QString, bool> rights;
    QSqlQuery q = m_db.query(u"select rolename, flag from role where userid = ?"_s, {userId});
    while (q.next()) {
        const QString name = q.value(0).toString().toCaseFolded();
        const bool granted = q.value(1).toInt() != 0;
        rights.insert(name, rights.value(name, true) && granted);
    }
    return rights;
}

void RightsStore::save(int userId, const QString &userName, const QList<std::pair<QString, bool>> &rights,
                       const std::optional<QHash<QString, bool>> &loaded) const
{
    Transaction tx(m_db);
    // Locks the user until the rights are written, so none are written for a user deleted meanwhile.
    VanishedRow::unlessChanged(m_db.exec(u"update userInfo set uname = uname where AutoID = ?"_s, {userId}), u"用户"_s,
                               userName);
    // Read after the lock: a save of the same user's rights on another workstation has
    // committed by now.
    const QHash<QString, bool> now = loaded ? load(userId) : QHash<QString, bool>();
    for (const auto &[name, granted] : rights) {
        // Left as the window showed it, but set otherwise meanwhile: the other
        // workstation's flag stays. Every other name is written, duplicates and all.
        const QString key = name.toCaseFolded();
        if (loaded && loaded->value(key, false) == granted && now.value(key, false) != granted)
            continue;
        if (m_db.exec(u"update role set flag = ? where userid = ? and rolename = ?"_s, {granted, userId, name}) == 0)
            m_db.exec(u"insert into role (userid, rolename, flag) values (?, ?, ?)"_s, {userId, name, granted});
    }
    tx.commit();
}

void RightsStore::grantManagerUserRights() const
{
    const QString manager = u"经理"_s;
    const QString right = u"用户权限设置"_s;
    Transaction tx(m_db);
    m_db.exec(u"update role set flag = 1 where rolename = ? "
              "and userid in (select AutoID from userInfo where uname = ?)"_s,
              {right, manager});
    m_db.exec(u"insert into role (userid, rolename, flag) select u.AutoID, ?, 1 from userInfo u "
              "where u.uname = ? and not exists "
              "(select 1 from role r where r.userid = u.AutoID and r.rolename = ?)"_s,
              {right, manager, right});
    tx.commit();
}
