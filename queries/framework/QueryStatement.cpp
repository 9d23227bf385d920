/*
 * Collects the WHERE conditions and bound values of a query statement and reads the statement's
 * rows into a table with named fields.
 */
#include "QueryStatement.h"

#include "DataTable.h"
#include "Db.h"

using namespace Qt::StringLiterals;

void QueryConditions::add(const QString &condition, const QVariantList &params)
{
    m_conditions << condition;
    m_params << params;
}

// For example, to = D gives column < D+1 00:00, so a document at 23:59 on D still matches.
void QueryConditions::addDays(const QString &column, const DateFilter &dates)
{
    // A document timed late on the last day still belongs to that day.
    if (dates.from)
        add(column + u" >= ?"_s, {QDateTime(*dates.from, QTime(0, 0))});
    if (dates.to)
        add(column + u" < ?"_s, {QDateTime(dates.to->addDays(1), QTime(0, 0))});
}

void QueryConditions::addContains(const QString &column, const QString &text)
{
    add(Dialect::likeClause(column), {Dialect::likeContains(text)});
}

// Every condition is prefixed by " and ", so the text must follow a WHERE clause that already
// holds a condition.
QString QueryConditions::sql() const
{
    QString text;
    for (const QString &c : m_conditions)
        text += u" and "_s + c;
    return text;
}

// Only the first fields.size() result columns are read, by position, so the select list must match
// the fields in order.
DataTable readRows(const Db &db, const QueryStatement &statement, const QStringList &fields)
{
    DataTable table(fields);
    QSqlQuery q = db.queryPlannedForValues(statement.sql, statement.params);
    const int n = int(fields.size());
    while (q.next()) {
        DataTable::RowWriter row = table.addRow();
        for (int i = 0; i < n; ++i)
            row << q.value(i);
    }
    return table;
}
