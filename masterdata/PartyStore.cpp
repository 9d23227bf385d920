/*
 * Reads and writes the gysInfo and KeHuInfo rows for the supplier and customer lists and dialogs.
 * Reads turn numeric columns into doubles, with NULL left null, and dates go through dbDate.
 * Writes bind texts through storedText and money through Money::round. Updates pass only the
 * columns that changes finds different to RowChanges::write. Both deletes go through remove, which
 * locks the party row, refuses while a document names it or its balance is not 0, and deletes it
 * in one transaction.
 */
#include "PartyStore.h"

#include "Db.h"
#include "Money.h"
#include "RowChanges.h"
#include "RowLocks.h"
#include "TextLimits.h"
#include "Transaction.h"
#include "VanishedRow.h"

#include <QStringList>

using namespace Qt::StringLiterals;

// Every text written here goes through this, so an untouched QString field is written as '' rather
// than NULL.
QString storedText(const QString &text)
{
    // A null QString binds as NULL.
    return text.isNull() ? u""_s : text;
}

namespace {

QVariant storedDate(const QDate &date)
{
    // An invalid date, the dialog's "no date", is written as NULL.
    return date.isValid() ? QVariant(date) : QVariant();
}

// NULL stays a null QVariant, so a missing balance is shown empty rather than as 0.
QVariant number(const QVariant &value)
{
    // PostgreSQL hands numeric columns over as text.
    return value.isNull() ? QVariant() : QVariant(value.toDouble());
}

// Kept in the same order as supplierValues, since both are handed together to RowChanges::changed.
const QStringList supplierColumns{u"gysmc"_s, u"lxr"_s, u"lxdh"_s, u"lxdz"_s, u"zhje"_s};

QVariantList supplierValues(const SupplierFields &f)
{
    return {storedText(f.gysmc), storedText(f.lxr), storedText(f.lxdh), storedText(f.lxdz), Money::round(f.zhje)};
}

// zjm is left out because changes adds it by its own rule; AutoID and jf are never written here.
const QStringList customerWritten{u"dwmc"_s, u"jlr"_s, u"lxr"_s, u"lxdh"_s, u"cz"_s,
                                  u"sj"_s,   u"yx"_s,  u"zhje"_s, u"AccountDate"_s};

QVariantList customerValues(const CustomerFields &f)
{
    return {storedText(f.dwmc), storedText(f.jlr), storedText(f.lxr), storedText(f.lxdh), storedText(f.cz),
            storedText(f.sj),   storedText(f.yx),  Money::round(f.zhje), storedDate(f.accountDate)};
}

// Column order of the customer list; jf is read but not written by this class.
const QString customerColumns = u"AutoID, dwmc, zjm, zhje, AccountDate, jlr, lxr, lxdh, cz, sj, yx, jf"_s;

} // namespace

PartyStore::PartyStore(Db &db)
    : m_db(db)
{
}

DataTable PartyStore::suppliers() const
{
    QSqlQuery q = m_db.query(u"select AutoID, gysmc, zhje, lxr, lxdh, lxdz from gysInfo order by AutoID"_s);
    DataTable table = DataTable::fromQuery(q);
    const int zhje = table.columnOf(u"zhje"_s);
    for (int r = 0; r < table.rowCount(); ++r)
        table.setValue(r, zhje, number(table.value(r, zhje)));
    return table;
}

std::optional<SupplierFields> PartyStore::supplier(int id) const
{
    QSqlQuery q = m_db.query(u"select gysmc, lxr, lxdh, lxdz, zhje from gysInfo where AutoID = ?"_s, {id});
    // nullopt when no row has the id.
    if (!q.next())
        return std::nullopt;
    return SupplierFields{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toDouble()};
}

int PartyStore::addSupplier(const SupplierFields &f) const
{
    TextLimits::requireFits(u"gysInfo", {{u"gysmc", f.gysmc}, {u"lxr", f.lxr}, {u"lxdh", f.lxdh}, {u"lxdz", f.lxdz}});
    return m_db.insert(u"insert into gysInfo (gysmc, lxr, lxdh, lxdz, zhje) values (?, ?, ?, ?, ?)"_s,
                       supplierValues(f));
}

QVariantMap PartyStore::changes(const SupplierFields &before, const SupplierFields &after)
{
    return RowChanges::changed(u"gysInfo"_s, supplierColumns, supplierValues(before), supplierValues(after));
}

bool PartyStore::updateSupplier(int id, const SupplierFields &before, const SupplierFields &after) const
{
    return update(u"gysInfo"_s, id, changes(before, after), u"供应商"_s, before.gysmc);
}

QString PartyStore::deleteSupplier(int id, const QString &name) const
{
    return remove({u"gysInfo"_s, u"供应商"_s, u"rkd_m"_s, u"gysId"_s, u"rkbh"_s, u"入库单"_s}, id, name);
}

DataTable PartyStore::customers(const CustomerSearch &search) const
{
    // "where 1=1" lets each set filter begin with " and "; with no filter set, every customer
    // comes back.
    QString sql = u"select "_s + customerColumns + u" from KeHuInfo where 1=1"_s;
    QVariantList params;
    // Typed texts are bound, with LIKE's own characters escaped, so "50%" finds just that.
    const std::pair<const std::optional<QString> &, QString> filters[] = {
        {search.dwmc, u"dwmc"_s}, {search.jlr, u"jlr"_s}, {search.lxr, u"lxr"_s}};
    for (const auto &[text, column] : filters) {
        // An unset filter adds no clause and so does not narrow the rows.
        if (!text)
            continue;
        sql += u" and "_s + Dialect::likeClause(column);
        params << Dialect::likeContains(*text);
    }
    sql += u" order by AutoID"_s;
    QSqlQuery q = m_db.query(sql, params);
    DataTable table = DataTable::fromQuery(q);
    const int date = table.columnOf(u"AccountDate"_s);
    const int zhje = table.columnOf(u"zhje"_s);
    const int jf = table.columnOf(u"jf"_s);
    for (int r = 0; r < table.rowCount(); ++r) {
        const QVariant day = table.value(r, date);
        // A NULL account date stays null; any other value is turned into a date through dbDate.
        table.setValue(r, date, day.isNull() ? QVariant() : QVariant(dbDate(day)));
        table.setValue(r, zhje, number(table.value(r, zhje)));
        table.setValue(r, jf, number(table.value(r, jf)));
    }
    return table;
}

std::optional<CustomerFields> PartyStore::customer(int id) const
{
    QSqlQuery q = m_db.query(
        u"select dwmc, zjm, jlr, lxr, lxdh, cz, sj, yx, zhje, AccountDate from KeHuInfo where AutoID = ?"_s, {id});
    if (!q.next())
        return std::nullopt;
    CustomerFields f;
    f.dwmc = q.value(0).toString();
    f.zjm = q.value(1).toString();
    // toString gives empty text for both NULL and '', so NULL is recorded separately for changes.
    f.zjmIsNull = q.value(1).isNull();
    f.jlr = q.value(2).toString();
    f.lxr = q.value(3).toString();
    f.lxdh = q.value(4).toString();
    f.cz = q.value(5).toString();
    f.sj = q.value(6).toString();
    f.yx = q.value(7).toString();
    f.zhje = q.value(8).toDouble();
    if (!q.value(9).isNull())
        f.accountDate = dbDate(q.value(9));
    return f;
}

bool PartyStore::IsZjmDuplicate(const QString &zjm, std::optional<int> ownId) const
{
    // With ownId the customer being edited does not count itself: customer 7 keeping code "A1"
    // counts only other rows holding "A1". Empty text is compared as text, since storedText never
    // makes it NULL.
    const QVariant count = ownId
        ? m_db.scalar(u"select count(*) from KeHuInfo where zjm = ? and AutoID <> ?"_s, {storedText(zjm), *ownId})
        : m_db.scalar(u"select count(*) from KeHuInfo where zjm = ?"_s, {storedText(zjm)});
    return count.toInt() > 0;
}

int PartyStore::addCustomer(const CustomerFields &f) const
{
    TextLimits::requireFits(u"KeHuInfo", {{u"dwmc", f.dwmc}, {u"zjm", f.zjm}, {u"jlr", f.jlr}, {u"lxr", f.lxr},
                                          {u"lxdh", f.lxdh}, {u"cz", f.cz}, {u"sj", f.sj}, {u"yx", f.yx}});
    // Unlike an update, an insert writes every column, zjm as text even when empty.
    return m_db.insert(u"insert into KeHuInfo (dwmc, zjm, jlr, lxr, lxdh, cz, sj, yx, zhje, AccountDate) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                       {storedText(f.dwmc), storedText(f.zjm), storedText(f.jlr), storedText(f.lxr),
                        storedText(f.lxdh), storedText(f.cz), storedText(f.sj), storedText(f.yx),
                        Money::round(f.zhje), storedDate(f.accountDate)});
}

QVariantMap PartyStore::changes(const CustomerFields &before, const CustomerFields &after)
{
    QVariantMap c =
        RowChanges::changed(u"KeHuInfo"_s, customerWritten, customerValues(before), customerValues(after));
    // A NULL mnemonic becomes empty text, which the duplicate check can see.
    if (before.zjm != after.zjm || before.zjmIsNull)
        c.insert(u"zjm"_s, storedText(after.zjm));
    return c;
}

bool PartyStore::updateCustomer(int id, const CustomerFields &before, const CustomerFields &after) const
{
    return update(u"KeHuInfo"_s, id, changes(before, after), u"客户"_s, before.dwmc);
}

QString PartyStore::deleteCustomer(int id, const QString &name) const
{
    return remove({u"KeHuInfo"_s, u"客户"_s, u"xsd_m"_s, u"khId"_s, u"xsbh"_s, u"销售单"_s}, id, name);
}

// The party row is locked for update first, and a missing row throws VanishedRow. The checks below
// then see every document committed before the lock. A refusal returns before the delete, without
// commit.
QString PartyStore::remove(const PartyKind &kind, int id, const QString &name) const
{
    Transaction tx(m_db);
    if (!RowLocks::lockOne(m_db, kind.table, id, RowLocks::Mode::Update))
        throw VanishedRow(kind.noun, name);
    // Read after the lock: a document saved or executed naming the party has committed by now.
    // Fixed names from the kind above (checked by sqlName); the id is bound.
    const QVariant document = m_db.scalar(u"select %1 from %2 where %3 = ? order by AutoID limit 1"_s.arg(
                                              sqlName(kind.numberColumn), sqlName(kind.documents),
                                              sqlName(kind.partyColumn)),
                                          {id});
    // The document of lowest AutoID that names the party, and an invalid value means none does.
    // Example: a customer named in two sales documents, numbered X1 and then X2 by AutoID, is
    // refused naming X1.
    if (document.isValid())
        return u"%1[%2]已经在%3[%4]中使用,无法删除!"_s.arg(kind.noun, name, kind.documentNoun, document.toString());
    // A fixed table name (checked by sqlName); the id is bound.
    const double balance =
        Money::round(m_db.scalar(u"select coalesce(zhje, 0) from %1 where AutoID = ?"_s.arg(sqlName(kind.table)), {id})
                         .toDouble());
    // coalesce counts a NULL balance as 0, so such a party can be deleted; the message shows the
    // rounded amount with two decimals.
    if (balance != 0)
        return u"%1[%2]的账户余额为%3,不为0,无法删除!"_s.arg(kind.noun, name, QString::number(balance, 'f', 2));
    // A fixed table name (checked by sqlName); the id is bound.
    VanishedRow::unlessChanged(m_db.exec(u"delete from %1 where AutoID = ?"_s.arg(sqlName(kind.table)), {id}),
                               kind.noun, name);
    // unlessChanged throws VanishedRow when the delete touched no row, so the commit is reached
    // only once the row was removed.
    tx.commit();
    return {};
}

bool PartyStore::update(const QString &table, int id, const QVariantMap &changes, const QString &kind,
                        const QString &name) const
{
    // Shared by both updates; kind and name go to RowChanges::write for the message when the row
    // has vanished.
    return RowChanges::write(m_db, table, id, changes, kind, name);
}
