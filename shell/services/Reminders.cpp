/*
 * Works out the start-up reminder counts. One grouped query gives the due customers, then two
 * counts over kcInfo use the same limit conditions the stock warning query lists.
 */
#include "Reminders.h"

#include "Db.h"
#include "DocumentStates.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace Reminders {

ReminderCounts compute(const Db &db, const QDateTime &now)
{
    ReminderCounts counts;
    // The window is half open: an AccountDate exactly one day before now counts, and one exactly
    // two days after does not.
    QSqlQuery due = db.query(
        u"SELECT xsd_m.khId, KeHuInfo.dwmc, count(*) as C "
        "FROM xsd_m INNER JOIN KeHuInfo ON xsd_m.khId = KeHuInfo.AutoID "
        "WHERE xsd_m.zxzt = ? AND xsd_m.jszt = ? "
        "AND KeHuInfo.AccountDate >= ? AND KeHuInfo.AccountDate < ? "
        "GROUP BY xsd_m.khId, KeHuInfo.dwmc ORDER BY KeHuInfo.dwmc"_s,
        {ExecutionState::Executed, SettlementState::Open, now.addDays(-1), now.addDays(2)});
    QStringList ids;
    while (due.next()) {
        ids << due.value(0).toString();
        counts.customerIdList << due.value(0).toInt();
    }
    // Grouping by customer gives one row per customer, so the row count is the customer count.
    counts.dueCustomers = int(ids.size());
    if (!ids.isEmpty())
        counts.customerIds = u'(' + ids.join(u',') + u')';

    const QString rows = u"select count(*) as C from kcInfo k join cpInfo p on p.AutoID = k.cpId where "_s;
    counts.belowMin = db.scalar(rows + belowMinSql(u"k"_s, u"p"_s)).toInt();
    counts.aboveMax = db.scalar(rows + aboveMaxSql(u"k"_s, u"p"_s)).toInt();
    return counts;
}

// Table aliases only, never a user value.
QString belowMinSql(const QString &stock, const QString &product)
{
    // A limit of -1 makes the test false. With sl 4 and MinSL 5, the row counts.
    return u"(%1.sl < %2.MinSL and %2.MinSL >= 0)"_s.arg(stock, product);
}

QString aboveMaxSql(const QString &stock, const QString &product)
{
    return u"(%1.sl > %2.MaxSL and %2.MaxSL >= 0)"_s.arg(stock, product);
}

} // namespace Reminders
