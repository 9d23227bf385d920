/*
 * Reads and saves the single-row settings tables for member points and salesman commission. A read
 * takes the row with the lowest AutoID, keeping a null as null and reading numbers as doubles and
 * tcfs as an int; an empty table gives all nulls. A save runs saveFirstRow in a transaction: it
 * asks RowChanges which values differ from the ones loaded, updates just those in the
 * lowest-AutoID row, and inserts a whole row when no row was updated. The new and loaded values
 * pass through the same conversion, so rounding alone does not count as a change.
 */
#include "RuleStore.h"

#include "Db.h"
#include "Money.h"
#include "RowChanges.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace {

// A null stays null, so an empty column is not shown or saved as 0.
QVariant number(const QVariant &value)
{
    return value.isNull() ? QVariant() : QVariant(value.toDouble());
}

// Like number, but rounded by Money::round.
QVariant money(const QVariant &value)
{
    return value.isNull() ? QVariant() : QVariant(Money::round(value.toDouble()));
}

} // namespace

RuleStore::RuleStore(Db &db)
    : m_db(db)
{
}

PointsRuleRow RuleStore::points() const
{
    QSqlQuery q = m_db.query(u"select Heavy, fentormb from JfSetInfo order by AutoID"_s);
    if (!q.next())
        return {};
    return {number(q.value(0)), number(q.value(1))};
}

namespace {

// Writes the changed values to the table's first row, or all of them to a new row
// when the table has none.
void saveFirstRow(const Db &db, const QString &table, const QStringList &columns, const QVariantList &values,
                  const QVariantList &before)
{
    const QVariantMap changes = RowChanges::changed(table, columns, before, values);
    // With nothing changed no statement runs, not even the insert, so an empty table stays empty.
    if (changes.isEmpty())
        return;
    QStringList sets;
    QVariantList params;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        sets << sqlName(it.key()) + u" = ?"_s;
        params << it.value();
    }
    // %1, %2: the fixed, code-chosen table and columns (checked by sqlName); every value is bound.
    if (db.exec(u"update %1 set %2 where AutoID = (select min(AutoID) from %1)"_s.arg(sqlName(table), sets.join(u", "_s)),
                params)
        == 0)
        db.insert(u"insert into %1 (%2) values (?%3)"_s.arg(sqlName(table), sqlNames(columns).join(u", "_s),
                                                              u", ?"_s.repeated(columns.size() - 1)),
                  values);
}

// Used for both the new and the loaded rule, so the same value entered again compares equal after
// conversion.
QVariantList pointsValues(const QVariant &heavy, const QVariant &fentormb)
{
    return {number(heavy), money(fentormb)};
}

// The order matches the column list in saveCommission; tc1 and xs2 are rounded as money.
QVariantList commissionValues(const CommissionRuleRow &row)
{
    return {numberParam(row.tcfs, u"tcfs"_s, true), numberParam(row.xs1, u"xs1"_s),
            money(numberParam(row.tc1, u"tc1"_s)), money(numberParam(row.xs2, u"xs2"_s)), numberParam(row.tc2, u"tc2"_s)};
}

} // namespace

void RuleStore::savePoints(double heavy, double fentormb, const std::optional<PointsRuleRow> &loaded) const
{
    Transaction tx(m_db);
    saveFirstRow(m_db, u"JfSetInfo"_s, {u"Heavy"_s, u"fentormb"_s}, pointsValues(heavy, fentormb),
                 loaded ? pointsValues(loaded->Heavy, loaded->fentormb) : QVariantList());
    tx.commit();
}

CommissionRuleRow RuleStore::commission() const
{
    QSqlQuery q = m_db.query(u"select tcfs, xs1, tc1, xs2, tc2 from tcbl order by AutoID"_s);
    if (!q.next())
        return {};
    // tcfs is read as an int so the dialog can compare it with 1 and 2.
    return {q.value(0).isNull() ? QVariant() : QVariant(q.value(0).toInt()), number(q.value(1)),
            number(q.value(2)), number(q.value(3)), number(q.value(4))};
}

void RuleStore::saveCommission(const CommissionRuleRow &row, const std::optional<CommissionRuleRow> &loaded) const
{
    Transaction tx(m_db);
    saveFirstRow(m_db, u"tcbl"_s, {u"tcfs"_s, u"xs1"_s, u"tc1"_s, u"xs2"_s, u"tc2"_s}, commissionValues(row),
                 loaded ? commissionValues(*loaded) : QVariantList());
    tx.commit();
}
