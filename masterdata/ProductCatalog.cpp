#include "ProductCatalog.h"

#include "DataTable.h"
#include "Db.h"
#include "Money.h"
#include "RowChanges.h"
#include "RowLocks.h"
#include "TextLimits.h"
#include "Transaction.h"
#include "VanishedRow.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

QVariant nullIfEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

ProductCatalog::ProductCatalog(Db &db)
    : m_db(db)
{
}

const QStringList &ProductCatalog::productColumns()
{
    static const QStringList columns{
        u"AutoID"_s, u"xcdm"_s, u"pm"_s, u"gg"_s, u"ys"_s, u"bh"_s, u"bzfs"_s, u"dw"_s, u"kcdw"_s,
        u"bzdw"_s, u"dbzzs"_s, u"xlID"_s, u"mz"_s, u"lsdj"_s, u"MinSL"_s, u"MaxSL"_s, u"xl"_s, u"kcsl"_s,
    };
    return columns;
}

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
    if (makerId < 0)
        return {u"请选择品名对用的厂家!"_s, Messages::Icon::Warning};
    if (name.isEmpty())
        return {u"请添加系列!"_s, Messages::Icon::Warning};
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

QVariantList productValues(const ProductValues &row)
{
    const QVariant lsdj = numberParam(row.lsdj, u"lsdj"_s);
    const QVariant kcsl = numberParam(row.kcsl, u"kcsl"_s, true);
    return {
        nullIfEmpty(row.xcdm), row.pm, nullIfEmpty(row.gg), nullIfEmpty(row.bh), nullIfEmpty(row.ys),
        nullIfEmpty(row.bzfs), nullIfEmpty(row.dw), nullIfEmpty(row.kcdw), nullIfEmpty(row.bzdw),
        numberParam(row.dbzzs, u"dbzzs"_s), numberParam(row.mz, u"mz"_s), row.xlID, row.xl,
        kcsl.isNull() ? QVariant(0) : kcsl, numberParam(row.MaxSL, u"MaxSL"_s, true),
        numberParam(row.MinSL, u"MinSL"_s, true),
        lsdj.isNull() ? QVariant(0.0) : QVariant(Money::round(lsdj.toDouble())),
    };
}

const QStringList makerColumns{u"cjmc"_s, u"dh"_s, u"dz"_s, u"bz"_s, u"lx"_s};
const QStringList seriesColumns{u"xlmc"_s, u"bz"_s, u"cjInfoId"_s, u"xl"_s};
const QStringList productWritten{u"xcdm"_s, u"pm"_s,   u"gg"_s, u"bh"_s,   u"ys"_s,    u"bzfs"_s,
                                 u"dw"_s,   u"kcdw"_s, u"bzdw"_s, u"dbzzs"_s, u"mz"_s,    u"xlID"_s,
                                 u"xl"_s,   u"kcsl"_s, u"MaxSL"_s, u"MinSL"_s, u"lsdj"_s};

// The insert of a new row of the columns (fixed names), or the update of the columns
// changed since the row was read.
int save(const Db &db, const QString &table, const QStringList &columns, int id, const QVariantList &values,
         const QVariantList &loaded, const QString &kind, const QString &name)
{
    if (id > 0) {
        RowChanges::write(db, table, id, RowChanges::changed(table, columns, loaded, values), kind, name);
        return id;
    }
    // %1, %2: the fixed, code-chosen table and columns (checked by sqlName); %3 the
    // placeholders; every value is bound.
    return db.insert(u"insert into %1 (%2) values (?%3)"_s.arg(sqlName(table), sqlNames(columns).join(u", "_s),
                                                              u", ?"_s.repeated(columns.size() - 1)),
                     values);
}

} // namespace

int ProductCatalog::saveMaker(const MakerRow &row, const std::optional<MakerRow> &loaded)
{
    TextLimits::requireFits(u"cjInfo", {{u"cjmc", row.cjmc}, {u"dh", row.dh}, {u"dz", row.dz}, {u"bz", row.bz}});
    return save(m_db, u"cjInfo"_s, makerColumns, row.AutoID, makerValues(row),
                loaded ? makerValues(*loaded) : QVariantList(), u"厂家"_s, row.cjmc);
}

int ProductCatalog::saveSeries(const SeriesRow &row, const std::optional<SeriesRow> &loaded)
{
    TextLimits::requireFits(u"xlInfo", {{u"xlmc", row.xlmc}, {u"bz", row.bz}});
    return save(m_db, u"xlInfo"_s, seriesColumns, row.AutoID, seriesValues(row),
                loaded ? seriesValues(*loaded) : QVariantList(), u"系列"_s, row.xlmc);
}

int ProductCatalog::saveProduct(const ProductValues &row, const std::optional<ProductValues> &loaded)
{
    TextLimits::requireFits(u"cpInfo", {{u"xcdm", row.xcdm}, {u"pm", row.pm}, {u"gg", row.gg}, {u"bh", row.bh},
                                        {u"ys", row.ys}, {u"bzfs", row.bzfs}, {u"dw", row.dw}, {u"kcdw", row.kcdw},
                                        {u"bzdw", row.bzdw}});
    return save(m_db, u"cpInfo"_s, productWritten, row.AutoID, productValues(row),
                loaded ? productValues(*loaded) : QVariantList(), u"产品"_s, row.pm);
}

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
    QSqlQuery q = m_db.query(u"select "_s + productColumns().join(u", "_s) + u" from cpInfo where "_s + where
                                 + u" order by AutoID"_s,
                             params);
    DataTable table(productColumns());
    while (q.next()) {
        QVariantList values;
        for (int i = 0; i < productColumns().size(); ++i)
            values << q.value(i);
        table.appendRow(values);
    }
    return table;
}

DataTable ProductCatalog::productsOfMaker(int makerId) const
{
    return products(u"xlID in (select AutoID from xlInfo where cjInfoId = ?)"_s, {makerId});
}

DataTable ProductCatalog::productsOfSeries(int seriesId) const
{
    return products(u"xlID = ?"_s, {seriesId});
}

int ProductCatalog::copySeries(int seriesId, const QString &seriesName, int targetMakerId, const QString &newName)
{
    TextLimits::requireFits(u"xlInfo", u"xlmc", newName);
    // Series and products stand or fall together: a failed product copy leaves no empty series.
    Transaction tx(m_db);
    // Locked until the copy is written, so the products copied are those of a series that is still there.
    VanishedRow::unlessChanged(m_db.exec(u"update xlInfo set xlmc = xlmc where AutoID = ?"_s, {seriesId}), u"系列"_s,
                               seriesName);
    const int newId = m_db.insert(u"insert into xlInfo (xlmc, bz, cjInfoId, xl) "
                                  "select ?, bz, ?, xl from xlInfo where AutoID = ?"_s,
                                  {newName, targetMakerId, seriesId});
    m_db.exec(u"insert into cpInfo (xcdm, pm, gg, bh, ys, bzfs, dw, kcdw, bzdw, dbzzs, mz, xlID, xl, kcsl, MaxSL, MinSL) "
              "select xcdm, pm, gg, bh, ys, bzfs, dw, kcdw, bzdw, dbzzs, mz, ?, xl, kcsl, MaxSL, MinSL "
              "from cpInfo where xlID = ? order by AutoID"_s,
              {newId, seriesId});
    tx.commit();
    return newId;
}

std::optional<QString> ProductCatalog::lockProductsInUse(const QString &where, const QVariantList &params) const
{
    QList<int> ids;
    // where is the caller's fixed condition; its values are bound.
    QSqlQuery q = m_db.query(u"select p.AutoID from cpInfo p where "_s + where, params);
    while (q.next())
        ids << q.value(0).toInt();
    RowLocks::lock(m_db, u"cpInfo"_s, ids, RowLocks::Mode::Update);
    // Read after the locks: a stock row or line written meanwhile has committed by now.
    QSqlQuery used = m_db.query(u"select p.pm, p.xcdm from cpInfo p where ("_s + where
                                    + u") and (exists (select 1 from kcInfo k where k.cpId = p.AutoID) "
                                      "or exists (select 1 from rkd_c c where c.cpId = p.AutoID) "
                                      "or exists (select 1 from xsd_c c where c.cpId = p.AutoID) "
                                      "or exists (select 1 from dbd_c c where c.cpId = p.AutoID)) "
                                      "order by p.AutoID limit 1"_s,
                                params);
    if (!used.next())
        return std::nullopt;
    return used.value(0).toString().isEmpty() ? used.value(1).toString() : used.value(0).toString();
}

Refusal ProductCatalog::deleteMaker(int makerId, const QString &name)
{
    Transaction tx(m_db);
    if (!RowLocks::lockOne(m_db, u"cjInfo"_s, makerId, RowLocks::Mode::Update))
        throw VanishedRow(u"厂家"_s, name);
    QList<int> series;
    QSqlQuery q = m_db.query(u"select AutoID from xlInfo where cjInfoId = ?"_s, {makerId});
    while (q.next())
        series << q.value(0).toInt();
    RowLocks::lock(m_db, u"xlInfo"_s, series, RowLocks::Mode::Update);
    if (const auto product = lockProductsInUse(u"p.xlID in (select AutoID from xlInfo where cjInfoId = ?)"_s, {makerId}))
        return {u"厂家[%1]下的产品[%2]已经在数据库中使用,无法删除!"_s.arg(name, *product), Messages::Icon::Warning};
    m_db.exec(u"delete from cpInfo where xlID in (select AutoID from xlInfo where cjInfoId = ?)"_s, {makerId});
    m_db.exec(u"delete from xlInfo where cjInfoId = ?"_s, {makerId});
    VanishedRow::unlessChanged(m_db.exec(u"delete from cjInfo where AutoID = ?"_s, {makerId}), u"厂家"_s, name);
    tx.commit();
    return {};
}

Refusal ProductCatalog::deleteSeries(int seriesId, const QString &name)
{
    Transaction tx(m_db);
    if (!RowLocks::lockOne(m_db, u"xlInfo"_s, seriesId, RowLocks::Mode::Update))
        throw VanishedRow(u"系列"_s, name);
    if (const auto product = lockProductsInUse(u"p.xlID = ?"_s, {seriesId}))
        return {u"系列[%1]中的产品[%2]已经在数据库中使用,无法删除!"_s.arg(name, *product), Messages::Icon::Warning};
    m_db.exec(u"delete from cpInfo where xlID = ?"_s, {seriesId});
    VanishedRow::unlessChanged(m_db.exec(u"delete from xlInfo where AutoID = ?"_s, {seriesId}), u"系列"_s, name);
    tx.commit();
    return {};
}

ProductCatalog::ProductDelete ProductCatalog::deleteProduct(int productId, const QString &name)
{
    Transaction tx(m_db);
    if (!RowLocks::lockOne(m_db, u"cpInfo"_s, productId, RowLocks::Mode::Update))
        throw VanishedRow(u"产品"_s, name);
    if (lockProductsInUse(u"p.AutoID = ?"_s, {productId}))
        return ProductDelete::InUse;
    VanishedRow::unlessChanged(m_db.exec(u"delete from cpInfo where AutoID = ?"_s, {productId}), u"产品"_s, name);
    tx.commit();
    return ProductDelete::Deleted;
}
