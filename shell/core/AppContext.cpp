/*
 * Holds the shared run state and builds each service on demand from the current connection; every
 * accessor that needs the database goes through db(), so a missing connection surfaces as DbError.
 * The report session is created on first use and then kept, while rights are queried anew on each
 * call and the points rule whenever it is loaded.
 */
#include "AppContext.h"

#include "Db.h"
#include "DocumentAmounts.h"
#include "DocumentNumbers.h"
#include "Lookups.h"
#include "Messages.h"
#include "ReportSession.h"
#include "StockServices.h"
#include "WindowRegistry.h"

using namespace Qt::StringLiterals;

AppContext::AppContext(Messages &messages, Progress &progress)
    : m_messages(messages)
    , m_progress(progress)
    , m_windows(std::make_unique<WindowRegistry>(*this))
{
}

AppContext::~AppContext() = default;

UserPasswords AppContext::passwords() const
{
    return UserPasswords(m_settings.loginKey, m_settings.defaultKey, m_settings.missingCipherKey());
}

Db &AppContext::db() const
{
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
    // Reset first, so a table with no rows leaves both values empty instead of those of an earlier
    // load.
    m_pointsRule = {};
    // Only the first row by AutoID counts; any later rows are ignored.
    QSqlQuery q = db().query(u"select Heavy, fentormb from JfSetInfo order by AutoID"_s);
    if (q.next()) {
        // An empty weight is no rule at all, not a rule of 0.
        if (!q.value(0).isNull())
            m_pointsRule.kgPerPoint = q.value(0).toDouble();
        // Set whenever a row exists; a null value here becomes 0.
        m_pointsRule.moneyPerPoint = q.value(1).toDouble();
    }
}

Lookups AppContext::lookups() const
{
    return Lookups(db());
}

DocumentNumbers AppContext::documentNumbers() const
{
    return DocumentNumbers(db());
}

StockServices AppContext::stock() const
{
    return StockServices(db());
}

DocumentAmounts AppContext::amounts() const
{
    return DocumentAmounts(db());
}

ReportSession &AppContext::reportSession()
{
    if (!m_reportSession)
        m_reportSession = std::make_unique<ReportSession>(m_messages);
    return *m_reportSession;
}

bool AppContext::HasPermission(const QString &rightName) const
{
    // count(*) counts the rows for the right and the sum counts those whose flag is null or 0:
    // rows with flags 1 and 0 give 2 and 1, so the right is refused.
    QSqlQuery q = db().query(u"select count(*), sum(case when coalesce(flag, 0) = 0 then 1 else 0 end) "
                             "from role where userid = ? and rolename = ?"_s,
                             {m_loginUserId, rightName});
    // With no rows the count is 0 and the first test fails, whatever the null sum converts to.
    return q.next() && q.value(0).toInt() > 0 && q.value(1).toInt() == 0;
}

bool AppContext::checkPermission(const QString &rightName) const
{
    if (HasPermission(rightName))
        return true;
    m_messages.warn(u"您没有权限操作此功能,请联系管理员"_s);
    return false;
}
