#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class Db;

// What the start-up reminder reports: customers due for settlement and stock rows
// outside their limits.
struct ReminderCounts
{
    int dueCustomers = 0;     // customers with executed, unsettled sales and a settlement date near
    QString customerIds;      // their ids as "(3,7,12)"; empty when there are none
    QList<int> customerIdList; // the same ids
    int belowMin = 0;         // stock rows under the product's lower limit
    int aboveMax = 0;         // stock rows over the product's upper limit

    bool any() const { return dueCustomers + belowMin + aboveMax > 0; }
};

namespace Reminders {

// A customer is due when its next settlement date lies from one day before now to
// less than two days after it.
ReminderCounts compute(const Db &db, const QDateTime &now);

// The stock limit conditions the reminder counts and the stock warning query lists, on
// the aliases of kcInfo and cpInfo. A negative limit is no limit.
QString belowMinSql(const QString &stock, const QString &product);
QString aboveMaxSql(const QString &stock, const QString &product);

} // namespace Reminders
