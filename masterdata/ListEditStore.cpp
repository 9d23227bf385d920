#include "ListEditStore.h"

#include "Db.h"
#include "PartyStore.h"
#include "RowChanges.h"
#include "RowLocks.h"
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
    // The list's fixed, code-chosen columns and table (checked by sqlName); the filter is bound.
    QString sql = u"select AutoID, "_s + sqlNames(m_columns).join(u", "_s) + u" from "_s + sqlName(m_table);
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

namespace {

// The columns that name a row of the table by its AutoID; the code tables other than
// the warehouses are named by their text.
struct Reference
{
    QString table;
    QString column;
    QString what;
};

QList<Reference> referencesTo(const QString &table)
{
    if (table.compare(u"ckInfo"_s, Qt::CaseInsensitive) != 0)
        return {};
    return {{u"kcInfo"_s, u"ckId"_s, u"库存"_s},      {u"rkd_m"_s, u"ckId"_s, u"入库单"_s},
            {u"xsd_m"_s, u"ckId"_s, u"销售单"_s},     {u"dbd_m"_s, u"dcckId"_s, u"调拨单"_s},
            {u"dbd_m"_s, u"drckId"_s, u"调拨单"_s}};
}

QVariantList storedValues(const QStringList &texts, qsizetype columns)
{
    QVariantList values;
    for (qsizetype c = 0; c < columns; ++c)
        values << storedText(texts.value(c));
    return values;
}

} // namespace

QList<int> ListEditStore::save(const QList<ListEditRow> &rows, const QList<ListEditRow> &deleted,
                               const QHash<int, QStringList> &loaded) const
{
    for (const ListEditRow &row : rows) {
        for (int c = 0; c < m_columns.size(); ++c)
            TextLimits::requireFits(m_table, m_columns[c], row.values.value(c));
    }
    // %1, %2: the list's fixed, code-chosen table and columns (checked by sqlName); %3
    // the placeholders; every value is bound.
    const QString insertSql = u"insert into %1 (%2) values (?%3)"_s.arg(
        sqlName(m_table), sqlNames(m_columns).join(u", "_s), u", ?"_s.repeated(m_columns.size() - 1));
    QList<QVariantMap> changes(rows.size());
    // The rows this save changes or deletes, locked together in id order, as execution
    // locks the warehouses: two workstations never wait for each other.
    QList<int> locked;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const ListEditRow &row = rows.at(r);
        if (row.id == -1)
            continue;
        const auto before = loaded.constFind(row.id);
        const QVariantList read = before == loaded.cend() ? QVariantList() : storedValues(*before, m_columns.size());
        changes[r] = RowChanges::changed(m_table, m_columns, read, storedValues(row.values, m_columns.size()));
        if (!changes[r].isEmpty())
            locked << row.id;
    }
    for (const ListEditRow &row : deleted)
        locked << row.id;
    QList<int> ids;
    Transaction tx(m_db);
    const QSet<int> found = RowLocks::lock(m_db, m_table, locked, RowLocks::Mode::Update);
    for (const ListEditRow &row : deleted) {
        if (!found.contains(row.id))
            throw VanishedRow(m_noun, row.values.value(0));
    }
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const ListEditRow &row = rows.at(r);
        if (row.id == -1) {
            ids << m_db.insert(insertSql, storedValues(row.values, m_columns.size()));
            continue;
        }
        RowChanges::write(m_db, m_table, row.id, changes.at(r), m_noun, row.values.value(0));
        ids << row.id;
    }
    const QList<Reference> references = referencesTo(m_table);
    for (const ListEditRow &row : deleted) {
        const QString name = row.values.value(0);
        // Read after the lock: stock or a document written meanwhile has committed by now.
        for (const Reference &r : references) {
            // %1, %2: fixed, code-chosen names of the list above (checked by sqlName); the id is bound.
            if (m_db.scalar(u"select count(*) from %1 where %2 = ?"_s.arg(sqlName(r.table), sqlName(r.column)), {row.id})
                    .toInt()
                > 0)
                throw RefusedWrite(u"%1[%2]已经在%3中使用,无法删除!"_s.arg(m_noun, name, r.what));
        }
        // %1: the list's fixed, code-chosen table (checked by sqlName); the id is bound.
        VanishedRow::unlessChanged(m_db.exec(u"delete from %1 where AutoID = ?"_s.arg(sqlName(m_table)), {row.id}),
                                   m_noun, name);
    }
    tx.commit();
    return ids;
}
