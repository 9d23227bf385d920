#include "ListEditStore.h"

#include "Db.h"
#include "PartyStore.h"
#include "TextLimits.h"
#include "Transaction.h"
#include "VanishedRow.h"

using namespace Qt::StringLiterals;

ListEditStore::ListEditStore(Db &db, QString table, QStringList columns, QString noun)
    : m_db(db)
    , m_table(std::move(table))
    , m_columns(std::move(columns))
    , m_noun(std::move(noun))
{
}

QList<ListEditRow> ListEditStore::load(const QString &filter) const
{
    QString sql = u"select AutoID, "_s + m_columns.join(u", "_s) + u" from "_s + m_table;
    QVariantList params;
    if (!filter.isEmpty()) {
        sql += u" where "_s + Dialect::likeClause(m_columns.constFirst());
        params << Dialect::likeContains(filter);
    }
    sql += u" order by AutoID"_s;
    QList<ListEditRow> rows;
    QSqlQuery q = m_db.query(sql, params);
    while (q.next()) {
        ListEditRow row;
        row.id = q.value(0).toInt();
        for (int c = 0; c < m_columns.size(); ++c)
            row.values << q.value(c + 1).toString();
        rows << row;
    }
    return rows;
}

QList<int> ListEditStore::save(const QList<ListEditRow> &rows, const QList<ListEditRow> &deleted) const
{
    QStringList marks;
    QStringList sets;
    for (const QString &column : m_columns) {
        marks << u"?"_s;
        sets << column + u" = ?"_s;
    }
    const QString insertSql = u"insert into "_s + m_table + u" ("_s + m_columns.join(u", "_s) + u") values ("_s
        + marks.join(u", "_s) + u")"_s;
    const QString updateSql = u"update "_s + m_table + u" set "_s + sets.join(u", "_s) + u" where AutoID = ?"_s;

    for (const ListEditRow &row : rows) {
        for (int c = 0; c < m_columns.size(); ++c)
            TextLimits::requireFits(m_table, m_columns[c], row.values.value(c));
    }
    QList<int> ids;
    Transaction tx(m_db);
    for (const ListEditRow &row : rows) {
        QVariantList values;
        for (int c = 0; c < m_columns.size(); ++c)
            values << storedText(row.values.value(c));
        if (row.id == -1) {
            ids << m_db.insert(insertSql, values);
        } else {
            VanishedRow::unlessChanged(m_db.exec(updateSql, values << row.id), m_noun, row.values.value(0));
            ids << row.id;
        }
    }
    for (const ListEditRow &row : deleted)
        VanishedRow::unlessChanged(m_db.exec(u"delete from "_s + m_table + u" where AutoID = ?"_s, {row.id}), m_noun,
                                   row.values.value(0));
    tx.commit();
    return ids;
}
