/*
 * Keeps a three-level product catalog: makers in cjInfo, series in xlInfo naming their maker by
 * cjInfoId, and products in cpInfo naming their series by xlID. The check functions refuse empty
 * or duplicate names before a save. The read functions return one row, or for the tree and lists
 * the rows in AutoID order. A save inserts a row whose AutoID is 0 or less; otherwise it writes
 * only the columns that differ from the row as loaded, and a series or product is written under a
 * lock on its parent. A delete locks the row and everything under it, asks holderOf whether stock
 * or a document line names one of the products, and only then removes products, series and maker
 * in one transaction.
 */
#include "ProductCatalog.h"

#include "DataTable.h"
#include "Db.h"
#include "IdList.h"
#include "Money.h"
#include "RowChanges.h"
#include "RowLocks.h"
#include "TextLimits.h"
#include "Transaction.h"
#include "VanishedRow.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Optional catalog texts go in as NULL when empty, unlike PartyStore's storedText; the required
// names cjmc, xlmc and pm are passed as they are.
QVariant nullIfEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

ProductCatalog::ProductCatalog(Db &db)
    : m_db(db)
{
}

// Built once; its order is both the select list and the DataTable columns of products, which reads
// values by position.
const QStringList &ProductCatalog::productColumns()
{
    static const QStringList columns{
        u"AutoID"_s, u"xcdm"_s, u"pm"_s, u"gg"_s, u"ys"_s, u"bh"_s, u"bzfs"_s, u"dw"_s, u"kcdw"_s,
        u"bzdw"_s, u"dbzzs"_s, u"xlID"_s, u"mz"_s, u"lsdj"_s, u"MinSL"_s, u"MaxSL"_s, u"xl"_s, u"kcsl"_s,
    };
    return columns;
}

// Mode::Add counts every maker with the name, while an edit leaves ownId out, so saving a maker
// under its own name passes. The empty check comes first and needs no query.
Refusal ProductCatalog::checkMaker(const QString &name, Mode mode, int ownId) const
{
    if (name.isEmpty())
        return {u"请输入厂家名称!"_s, Messages::Icon::Warning};
    const QVariant taken = mode == Mode::Add
        ? m_db.scalar(u"select count(*) from cjInfo where cjmc = ?"_s, {name})
        : m_db.scalar(u"select count(*) from cjInfo where cjmc = ? and AutoID <> ?"_s, {name, ownId});
    if (taken.toInt() > 0)
        return {u"厂家名称["_s + name + u"],已经存在!"_s, Messages::Icon::Information};
    return {};
}

Refusal ProductCatalog::checkSeries(const QString &name, int makerId, Mode mode, int ownId) const
{
    // A makerId below 0 means no maker is chosen, which is the -1 that series gives for a NULL
    // cjInfoId.
    if (makerId < 0)
        return {u"请选择品名对用的厂家!"_s, Messages::Icon::Warning};
    if (name.isEmpty())
        return {u"请添加系列!"_s, Messages::Icon::Warning};
    // Names must be unique only within one maker: "A" under maker 1 and "A" under maker 2 both
    // pass.
    const QVariant taken = mode == Mode::Add
        ? m_db.scalar(u"select count(*) from xlInfo where xlmc = ? and cjInfoId = ?"_s, {name, makerId})
        : m_db.scalar(u"select count(*) from xlInfo where xlmc = ? and AutoID <> ? and cjInfoId = ?"_s,
                      {name, ownId, makerId});
    if (taken.toInt() > 0)
        return {u"系列有重复!"_s, Messages::Icon::Warning};
    return {};
}

std::optional<MakerRow> ProductCatalog::maker(int id) const
{
    QSqlQuery q = m_db.query(u"select AutoID, cjmc, dh, dz, bz, lx from cjInfo where AutoID = ?"_s, {id});
    if (!q.next())
        return std::nullopt;
    return MakerRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                    q.value(4).toString(), q.value(5).toInt()};
}

std::optional<SeriesRow> ProductCatalog::series(int id) const
{
    QSqlQuery q = m_db.query(u"select AutoID, xlmc, bz, cjInfoId, xl from xlInfo where AutoID = ?"_s, {id});
    if (!q.next())
        return std::nullopt;
    return SeriesRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).isNull() ? -1 : q.value(3).toInt(), q.value(4).toInt()};
}

std::optional<ProductValues> ProductCatalog::product(int id) const
{
    // Numeric columns stay QVariants so that a NULL is kept apart from 0 when the row is shown and
    // compared again on save.
    ProductValues row;
    QSqlQuery q = m_db.query(u"select AutoID, xcdm, pm, gg, bh, ys, bzfs, dw, kcdw, bzdw, dbzzs, mz, xlID, xl, "
                             "kcsl, MaxSL, MinSL, lsdj from cpInfo where AutoID = ?"_s,
                             {id});
    if (!q.next())
        return std::nullopt;
    row.AutoID = q.value(0).toInt();
    row.xcdm = q.value(1).toString();
    row.pm = q.value(2).toString();
    row.gg = q.value(3).toString();
    row.bh = q.value(4).toString();
    row.ys = q.value(5).toString();
    row.bzfs = q.value(6).toString();
    row.dw = q.value(7).toString();
    row.kcdw = q.value(8).toString();
    row.bzdw = q.value(9).toString();
    row.dbzzs = q.value(10);
    row.mz = q.value(11);
    row.xlID = q.value(12).toInt();
    row.xl = q.value(13).toInt();
    row.kcsl = q.value(14);
    row.MaxSL = q.value(15);
    row.MinSL = q.value(16);
    row.lsdj = q.value(17);
    return row;
}

namespace {

QVariantList makerValues(const MakerRow &row)
{
    return {row.cjmc, nullIfEmpty(row.dh), nullIfEmpty(row.dz), nullIfEmpty(row.bz), row.lx};
}

QVariantList seriesValues(const SeriesRow &row)
{
    return {row.xlmc, nullIfEmpty(row.bz), row.cjInfoId, row.xl};
}

// Same order as productWritten. A NULL kcsl is written as 0 and a NULL lsdj as 0.0, and a set lsdj
// is rounded with Money::round, so a loaded price and a typed price are compared after rounding.
QVariantList productValues(const ProductValues &row)
{
    const QVariant lsdj = numberParam(row.lsdj, u"lsdj"_s);
    const QVariant kcsl = numberParam(row.kcsl, u"kcsl"_s);
    return {
        nullIfEmpty(row.xcdm), row.pm, nullIfEmpty(row.gg), nullIfEmpty(row.bh), nullIfEmpty(row.ys),
        nullIfEmpty(row.bzfs), nullIfEmpty(row.dw), nullIfEmpty(row.kcdw), nullIfEmpty(row.bzdw),
        numberParam(row.dbzzs, u"dbzzs"_s), numberParam(row.mz, u"mz"_s), row.xlID, row.xl,
        kcsl.isNull() ? QVariant(0) : kcsl, numberParam(row.MaxSL, u"MaxSL"_s), numberParam(row.MinSL, u"MinSL"_s),
        lsdj.isNull() ? QVariant(0.0) : QVariant(Money::round(lsdj.toDouble())),
    };
}

// The integer columns take whole numbers only. Only what is written is checked: an
// older SQLite file may hold a fraction there, which a save that leaves it alone keeps.
void requireWhole(const QVariantMap &written)
{
    for (const QString &column : {u"kcsl"_s, u"MaxSL"_s, u"MinSL"_s}) {
        if (written.contains(column))
            numberParam(written.value(column), column, true);
    }
}

// Each list is in the order of its values function, as RowChanges::changed and the insert pair
// columns with values by position.
const QStringList makerColumns{u"cjmc"_s, u"dh"_s, u"dz"_s, u"bz"_s, u"lx"_s};
const QStringList seriesColumns{u"xlmc"_s, u"bz"_s, u"cjInfoId"_s, u"xl"_s};
const QStringList productWritten{u"xcdm"_s, u"pm"_s,   u"gg"_s, u"bh"_s,   u"ys"_s,    u"bzfs"_s,
                                 u"dw"_s,   u"kcdw"_s, u"bzdw"_s, u"dbzzs"_s, u"mz"_s,    u"xlID"_s,
                                 u"xl"_s,   u"kcsl"_s, u"MaxSL"_s, u"MinSL"_s, u"lsdj"_s};

// The values a save writes: every one of a new row (id 0 or less), else those that
// differ from loaded, the row as it was read (every one without it).
QVariantMap written(const QString &table, const QStringList &columns, int id, const QVariantList &values,
                    const QVariantList &loaded)
{
    return RowChanges::changed(table, columns, id > 0 ? loaded : QVariantList(), values);
}

// The insert of a new row of the columns (fixed names), or the update of the values
// changed; the row's AutoID.
int save(const Db &db, const QString &table, const QStringList &columns, int id, const QVariantList &values,
         const QVariantMap &changes, const QString &kind, const QString &name)
{
    // The result of RowChanges::write is dropped, so an update that changed nothing still returns
    // id. For an insert with five columns the placeholders come out as "?" plus four ", ?", one
    // per bound value.
    if (id > 0) {
        RowChanges::write(db, table, id, changes, kind, name);
        return id;
    }
    // %1, %2: the fixed, code-chosen table and columns (checked by sqlName); %3 the
    // placeholders; every value is bound.
    return db.insert(u"insert into %1 (%2) values (?%3)"_s.arg(sqlName(table), sqlNames(columns).join(u", "_s),
                                                              u", ?"_s.repeated(columns.size() - 1)),
                     values);
}

// A row made under its parent, or moved to another one, is written under the parent's
// lock: a delete of the parent on another workstation waits and then finds the row,
// or went first and the write is refused.
void lockParent(const Db &db, const QVariantMap &changes, const QString &column, const QString &table,
                const QString &noun)
{
    // This runs only when the parent column is among the changes, which means every column of a
    // new row or a changed parent. Example: a product update changing only lsdj locks no series. A
    // parent that is already gone throws VanishedRow with no name.
    if (changes.contains(column)
        && !RowLocks::lockOne(db, table, changes.value(column).toInt(), RowLocks::Mode::KeyShare))
        throw VanishedRow(noun);
}

} // namespace

int ProductCatalog::saveMaker(const MakerRow &row, const std::optional<MakerRow> &loaded)
{
    // No transaction or lock is needed here, as a maker has no parent; the length check runs
    // before anything is written.
    TextLimits::requireFits(u"cjInfo", {{u"cjmc", row.cjmc}, {u"dh", row.dh}, {u"dz", row.dz}, {u"bz", row.bz}});
    const QVariantList values = makerValues(row);
    return save(m_db, u"cjInfo"_s, makerColumns, row.AutoID, values,
                written(u"cjInfo"_s, makerColumns, row.AutoID, values, loaded ? makerValues(*loaded) : QVariantList()),
                u"厂家"_s, row.cjmc);
}

int ProductCatalog::saveSeries(const SeriesRow &row, const std::optional<SeriesRow> &loaded)
{
    TextLimits::requireFits(u"xlInfo", {{u"xlmc", row.xlmc}, {u"bz", row.bz}});
    const QVariantList values = seriesValues(row);
    const QVariantMap changes =
        written(u"xlInfo"_s, seriesColumns, row.AutoID, values, loaded ? seriesValues(*loaded) : QVariantList());
    // The lock and the write share this transaction, so the parent stays locked until the commit.
    Transaction tx(m_db);
    lockParent(m_db, changes, u"cjInfoId"_s, u"cjInfo"_s, u"厂家"_s);
    const int id = save(m_db, u"xlInfo"_s, seriesColumns, row.AutoID, values, changes, u"系列"_s, row.xlmc);
    tx.commit();
    return id;
}

int ProductCatalog::saveProduct(const ProductValues &row, const std::optional<ProductValues> &loaded)
{
    TextLimits::requireFits(u"cpInfo", {{u"xcdm", row.xcdm}, {u"pm", row.pm}, {u"gg", row.gg}, {u"bh", row.bh},
                                        {u"ys", row.ys}, {u"bzfs", row.bzfs}, {u"dw", row.dw}, {u"kcdw", row.kcdw},
                                        {u"bzdw", row.bzdw}});
    const QVariantList values = productValues(row);
    const QVariantMap changes =
        written(u"cpInfo"_s, productWritten, row.AutoID, values, loaded ? productValues(*loaded) : QVariantList());
    // A fraction in a written whole-number column is refused before the transaction and any lock.
    requireWhole(changes);
    Transaction tx(m_db);
    lockParent(m_db, changes, u"xlID"_s, u"xlInfo"_s, u"系列"_s);
    const int id = save(m_db, u"cpInfo"_s, productWritten, row.AutoID, values, changes, u"产品"_s, row.pm);
    tx.commit();
    return id;
}

// Two queries, each in AutoID order: first the makers of kind, then their series joined to the
// same kind. position maps a maker id to its index, so each series lands under its maker in order.
// A series whose maker was not read by the first query is skipped.
QList<MakerNode> ProductCatalog::makerTree(int kind) const
{
    QList<MakerNode> makers;
    QHash<int, qsizetype> position;
    QSqlQuery q = m_db.query(u"select AutoID, cjmc from cjInfo where lx = ? order by AutoID"_s, {kind});
    while (q.next()) {
        position.insert(q.value(0).toInt(), makers.size());
        makers.append({q.value(0).toInt(), q.value(1).toString(), {}});
    }
    QSqlQuery s = m_db.query(u"select x.AutoID, x.xlmc, x.cjInfoId from xlInfo x join cjInfo c on c.AutoID = x.cjInfoId "
                             "where c.lx = ? order by x.AutoID"_s,
                             {kind});
    while (s.next()) {
        const auto it = position.constFind(s.value(2).toInt());
        if (it != position.constEnd())
            makers[*it].series.append({s.value(0).toInt(), s.value(1).toString()});
    }
    return makers;
}

DataTable ProductCatalog::products(const QString &where, const QVariantList &params) const
{
    // where is appended as it stands; callers give fixed conditions whose values go in params.
    QSqlQuery q = m_db.query(u"select "_s + productColumns().join(u", "_s) + u" from cpInfo where "_s + where
                                 + u" order by AutoID"_s,
                             params);
    DataTable table(productColumns());
    while (q.next()) {
        QVariantList values;
        // Values are read by position, in productColumns order.
        for (int i = 0; i < productColumns().size(); ++i)
            values << q.value(i);
        table.appendRow(values);
    }
    return table;
}

DataTable ProductCatalog::productsOfMaker(int makerId) const
{
    // A maker's products are those of its series, found through xlInfo.
    return products(u"xlID in (select AutoID from xlInfo where cjInfoId = ?)"_s, {makerId});
}

DataTable ProductCatalog::productsOfSeries(int seriesId) const
{
    return products(u"xlID = ?"_s, {seriesId});
}

int ProductCatalog::copySeries(int seriesId, const QString &seriesName, int targetMakerId, const QString &newName)
{
    // Only the new name's length is checked. The copy keeps the source's bz and xl, and the
    // products keep every copied column except xlID, which points at the new series.
    TextLimits::requireFits(u"xlInfo", u"xlmc", newName);
    // Series and products stand or fall together: a failed product copy leaves no empty series.
    Transaction tx(m_db);
    // The copy is made under the target's lock, from a series that stays until it is written.
    if (!RowLocks::lockOne(m_db, u"cjInfo"_s, targetMakerId, RowLocks::Mode::KeyShare))
        throw VanishedRow(u"厂家"_s);
    // A source series already deleted throws VanishedRow with its name; a missing target maker
    // throws with the noun only.
    if (!RowLocks::lockOne(m_db, u"xlInfo"_s, seriesId, RowLocks::Mode::KeyShare))
        throw VanishedRow(u"系列"_s, seriesName);
    const int newId = m_db.insert(u"insert into xlInfo (xlmc, bz, cjInfoId, xl) "
                                  "select ?, bz, ?, xl from xlInfo where AutoID = ?"_s,
                                  {newName, targetMakerId, seriesId});
    // The products are copied in source AutoID order, all in one statement under newId.
    m_db.exec(u"insert into cpInfo (xcdm, pm, gg, bh, ys, bzfs, dw, kcdw, bzdw, dbzzs, mz, xlID, xl, kcsl, MaxSL, MinSL) "
              "select xcdm, pm, gg, bh, ys, bzfs, dw, kcdw, bzdw, dbzzs, mz, ?, xl, kcsl, MaxSL, MinSL "
              "from cpInfo where xlID = ? order by AutoID"_s,
              {newId, seriesId});
    tx.commit();
    return newId;
}

// Checks four kinds of holder in turn: stock rows first, then the lines of rkd_c, xsd_c and dbd_c,
// each split by IdList::parts into id conditions. Each query gives the lowest product id that kind
// holds. The overall lowest id wins, and on a tie the earlier kind wins. Example: for products 3
// and 9, where stock holds 9 and an rkd_c line holds 3, the result is product 3 with its rkd_m
// number.
std::optional<ProductCatalog::Holder> ProductCatalog::holderOf(const QList<int> &products) const
{
    struct Holding
    {
        QString sql;
        QString noun;
    };
    // h is the row that names the product, n what names that row; stock before documents.
    const Holding holdings[] = {
        {u"select p.pm, p.xcdm, n.ckmc, h.cpId from kcInfo h join cpInfo p on p.AutoID = h.cpId "
         "left join ckInfo n on n.AutoID = h.ckId"_s, {}},
        {u"select p.pm, p.xcdm, n.rkbh, h.cpId from rkd_c h join cpInfo p on p.AutoID = h.cpId "
         "left join rkd_m n on n.AutoID = h.rkdId"_s, u"入库单"_s},
        {u"select p.pm, p.xcdm, n.xsbh, h.cpId from xsd_c h join cpInfo p on p.AutoID = h.cpId "
         "left join xsd_m n on n.AutoID = h.xsdId"_s, u"销售单"_s},
        {u"select p.pm, p.xcdm, n.dbdh, h.cpId from dbd_c h join cpInfo p on p.AutoID = h.cpId "
         "left join dbd_m n on n.AutoID = h.dbdId"_s, u"调拨单"_s},
    };
    // The product of the lowest id that anything holds, and the first thing that holds it.
    std::optional<std::pair<int, Holder>> first;
    for (const Holding &holding : holdings) {
        for (const IdList::Part &part : IdList::parts(m_db, u"h.cpId"_s, products)) {
            // The fixed statements above and the ids' placeholders; every id is bound.
            QSqlQuery q = m_db.query(
                holding.sql + u" where "_s + part.condition + u" order by h.cpId, h.AutoID limit 1"_s, part.params);
            if (!q.next())
                continue;
            const int id = q.value(3).toInt();
            // A holder of a lower or equal id was already found, so this part's lowest is no
            // better and later parts hold only higher ids; this holding is done.
            if (first && first->first <= id)
                break;
            // The product goes by pm, or by xcdm when pm is empty.
            const QString product = q.value(0).toString().isEmpty() ? q.value(1).toString() : q.value(0).toString();
            const QString name = q.value(2).toString();
            QString holder;
            // An empty noun marks the stock row, named by its warehouse; a missing warehouse or
            // document name leaves just the noun.
            if (holding.noun.isEmpty())
                holder = name.isEmpty() ? u"库存"_s : u"仓库[%1]的库存"_s.arg(name);
            else
                holder = name.isEmpty() ? holding.noun : u"%1[%2]"_s.arg(holding.noun, name);
            first = {id, Holder{product, holder}};
            // The parts come in id order: a later one holds no lower id.
            break;
        }
    }
    if (!first)
        return std::nullopt;
    return first->second;
}

// Locks in order the maker, its series and their products, all for update, before reading holders.
// A refusal returns without commit, so nothing is deleted.
Refusal ProductCatalog::deleteMaker(int makerId, const QString &name)
{
    Transaction tx(m_db);
    if (!RowLocks::lockOne(m_db, u"cjInfo"_s, makerId, RowLocks::Mode::Update))
        throw VanishedRow(u"厂家"_s, name);
    const QList<int> series = RowLocks::lockWhere(m_db, u"xlInfo"_s, u"cjInfoId"_s, {makerId}, RowLocks::Mode::Update);
    const QList<int> products = RowLocks::lockWhere(m_db, u"cpInfo"_s, u"xlID"_s, series, RowLocks::Mode::Update);
    // Read after the locks: a stock row or line written meanwhile has committed by now.
    if (const auto held = holderOf(products)) {
        return {u"厂家[%1]下的产品[%2]已经在%3中使用,无法删除!"_s.arg(name, held->product, held->holder),
                Messages::Icon::Warning};
    }
    // Children go first: products, then series, then the maker itself.
    IdList::remove(m_db, u"cpInfo"_s, products);
    IdList::remove(m_db, u"xlInfo"_s, series);
    VanishedRow::unlessChanged(m_db.exec(u"delete from cjInfo where AutoID = ?"_s, {makerId}), u"厂家"_s, name);
    tx.commit();
    return {};
}

Refusal ProductCatalog::deleteSeries(int seriesId, const QString &name)
{
    Transaction tx(m_db);
    if (!RowLocks::lockOne(m_db, u"xlInfo"_s, seriesId, RowLocks::Mode::Update))
        throw VanishedRow(u"系列"_s, name);
    // Same order as deleteMaker one level down: the series, then its products, then the holder
    // check, then the products and the series.
    const QList<int> products = RowLocks::lockWhere(m_db, u"cpInfo"_s, u"xlID"_s, {seriesId}, RowLocks::Mode::Update);
    // Read after the locks: a stock row or line written meanwhile has committed by now.
    if (const auto held = holderOf(products)) {
        return {u"系列[%1]中的产品[%2]已经在%3中使用,无法删除!"_s.arg(name, held->product, held->holder),
                Messages::Icon::Warning};
    }
    IdList::remove(m_db, u"cpInfo"_s, products);
    VanishedRow::unlessChanged(m_db.exec(u"delete from xlInfo where AutoID = ?"_s, {seriesId}), u"系列"_s, name);
    tx.commit();
    return {};
}

// A refusal names only the holder, since the product is the one the caller asked to delete.
Refusal ProductCatalog::deleteProduct(int productId, const QString &name)
{
    Transaction tx(m_db);
    if (!RowLocks::lockOne(m_db, u"cpInfo"_s, productId, RowLocks::Mode::Update))
        throw VanishedRow(u"产品"_s, name);
    // Read after the lock: a stock row or line written meanwhile has committed by now.
    if (const auto held = holderOf({productId}))
        return {u"此规格已经在%1中使用,无法删除!"_s.arg(held->holder), Messages::Icon::Warning};
    VanishedRow::unlessChanged(m_db.exec(u"delete from cpInfo where AutoID = ?"_s, {productId}), u"产品"_s, name);
    tx.commit();
    return {};
}
