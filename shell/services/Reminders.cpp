#include "Reminders.h"

#include "Db.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace Reminders {

ReminderCounts compute(const Db &db, const QDateTime &now)
{
    ReminderCounts counts;
    QSqlQuery due = db.query(
        u"SELECT xsd_m.khId, KeHuInfo.dwmc, count(*) as C "
        "FROM xsd_m INNER JOIN KeHuInfo ON xsd_m.khId = KeHuInfo.AutoID "
        "WHERE xsd_m.zxzt = ? AND xsd_m.jszt = ? "
        "AND KeHuInfo.AccountDate >= ? AND KeHuInfo.AccountDate < ? "
        "GROUP BY xsd_m.khId, KeHuInfo.dwmc ORDER BY KeHuInfo.dwmc"_s,
        {u"已执行"_s, u"未结算"_s, now.addDays(-1), now.addDays(2)});
    QStringList ids;
    while (due.next()) {
        ids << due.value(0).toString();
        counts.customerIdList << due.value(0).toInt();
    }
    counts.dueCustomers = int(ids.size());
    if (!ids.isEmpty())
        counts.customerIds = u'(' + ids.join(u',') + u')';

    counts.belowMin = db.scalar(u"select count(*) as C from kcInfo, cpInfo where kcInfo.cpId = cpInfo.AutoID "
                                "and kcInfo.sl < cpInfo.MinSL and cpInfo.MinSL >= 0"_s).toInt();
    counts.aboveMax = db.scalar(u"select count(*) as C from kcInfo, cpInfo where kcInfo.cpId = cpInfo.AutoID "
                                "and kcInfo.sl > cpInfo.MaxSL and cpInfo.MaxSL >= 0"_s).toInt();
    return counts;
}

} // namespace Reminders
