/*
 * Reads and writes the Cost table of other costs. It builds a filtered, labelled list, reads a
 * single row, and either inserts a row or writes only the fields that changed since the row was
 * loaded. Deleting, or changing, a row that no longer exists throws VanishedRow.
 */
#include "OtherCosts.h"

#include "Db.h"
#include "Money.h"
#include "RowChanges.h"
#include "TextLimits.h"
#include "VanishedRow.h"

using namespace Qt::StringLiterals;

OtherCosts::OtherCosts(Db &db)
    : m_db(db)
{
}

DataTable OtherCosts::load(const CostFilter &filter) const
{
    // "where 1 = 1" lets each filter part below append its condition with " and", whichever parts
    // are present.
    QString sql = u"select AutoID, CostType, CostDate, Amount, UserName, remark from Cost where 1 = 1"_s;
    QVariantList params;
    if (!filter.name.isEmpty()) {
        sql += u" and CostType = ?"_s;
        params << filter.name;
    }
    // Bound as moments, so a cost late on the last day is still inside the range.
    if (filter.from) {
        sql += u" and CostDate >= ?"_s;
        params << QDateTime(*filter.from, QTime(0, 0));
    }
    if (filter.to) {
        sql += u" and CostDate < ?"_s;
        // The end bound is the next day's midnight and is excluded. So when to is day D, a cost at
        // 23:59 on D passes and one at 00:00 on D+1 does not.
        params << QDateTime(filter.to->addDays(1), QTime(0, 0));
    }
    sql += u" order by CostDate, AutoID"_s;
    QSqlQuery q = m_db.query(sql, params);
    DataTable table = DataTable::fromQuery(q);
    // Both engines show the same date values.
    for (int r = 0; r < table.rowCount(); ++r)
        table.setValue(r, 2, dbDateTime(table.value(r, 2)));
    const QStringList labels{u"AutoID"_s, u"费用名称"_s, u"日期"_s, u"金额"_s, u"操作员"_s, u"说明"_s};
    // Labels are set only for the columns the table actually has.
    for (int c = 0; c < labels.size() && c < table.columnCount(); ++c)
        table.setLabel(c, labels[c]);
    return table;
}

std::optional<CostRow> OtherCosts::row(int id) const
{
    QSqlQuery q = m_db.query(u"select AutoID, CostType, CostDate, Amount, UserName, remark from Cost where AutoID = ?"_s,
                             {id});
    if (!q.next())
        return std::nullopt;
    return CostRow{q.value(0).toInt(), q.value(1).toString(), dbDateTime(q.value(2)), q.value(3).toDouble(),
                   q.value(4).toString(), q.value(5).toString()};
}

int OtherCosts::save(const CostRow &row, const std::optional<CostRow> &loaded)
{
    // Text lengths are checked before anything is written, so an overlong field fails before an
    // insert or an update starts.
    TextLimits::requireFits(u"Cost", {{u"CostType", row.name}, {u"UserName", row.userName}, {u"remark", row.remark}});
    const auto values = [](const CostRow &r) {
        // Both the loaded row and the new row pass through this lambda, so their amounts are
        // compared after the same rounding. An amount that differs only below Money::round is not
        // written as a change.
        return QVariantList{r.name, r.date, Money::round(r.amount), r.userName, r.remark};
    };
    if (row.id == 0)
        return m_db.insert(u"insert into Cost (CostType, CostDate, Amount, UserName, remark) values (?, ?, ?, ?, ?)"_s,
                           values(row));
    RowChanges::write(m_db, u"Cost"_s, row.id,
                      RowChanges::changed(u"Cost"_s,
                                          {u"CostType"_s, u"CostDate"_s, u"Amount"_s, u"UserName"_s, u"remark"_s},
                                          loaded ? values(*loaded) : QVariantList(), values(row)),
                      u"费用"_s, row.name);
    return row.id;
}

void OtherCosts::remove(int id, const QString &name)
{
    // unlessChanged throws when the delete removed no row.
    VanishedRow::unlessChanged(m_db.exec(u"delete from Cost where AutoID = ?"_s, {id}), u"费用"_s, name);
}
