/*
 * Holds the services and session state the windows share: messages, progress, the database
 * connection, the login and the points rule.
 */
#include "AppContext.h"

#include "Db.h"

using namespace Qt::StringLiterals;

AppContext::AppContext(Messages &messages, Progress &progress)
    : m_messages(messages)
    , m_progress(progress)
{
}

AppContext::~AppContext() = default;

UserPasswords AppContext::passwords() const
{
    return UserPasswords(m_settings.loginKey, m_settings.defaultKey);
}

Db &AppContext::db() const
{
    // With no database set, callers get a DbError, which reaches the same failure handling as a
    // failed statement.
    if (!m_db)
        throw DbError(u"没有连接数据库"_s);
    return *m_db;
}

void AppContext::setDb(std::unique_ptr<Db> db)
{
    m_db = std::move(db);
}

void AppContext::setLogin(int userId, const QString &userName)
{
    m_loginUserId = userId;
    m_loginUserName = userName;
}

void AppContext::loadPointsRule()
{
    // The rule is reset first, so an empty JfSetInfo leaves a default rule. Only the row with the
    // lowest AutoID is read.
    m_pointsRule = {};
    QSqlQuery q = db().query(u"select Heavy, fentormb from JfSetInfo order by AutoID"_s);
    if (q.next()) {
        m_pointsRule.kgPerPoint = q.value(0).toDouble();
        m_pointsRule.moneyPerPoint = q.value(1).toDouble();
    }
}
