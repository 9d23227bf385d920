/*
 * Keeps the last stored value and its converted time, converting again only when the value
 * changes.
 */
#include "StoredTimes.h"

#include "Db.h"

const QDateTime &StoredTimes::operator()(const QVariant &stored)
{
    if (!m_any || stored != m_read) {
        m_time = dbDateTime(stored);
        m_read = stored;
        m_any = true;
    }
    return m_time;
}
