/*
 * Turns the names users see into ids and ids back into names, and gathers drop-down lists, all
 * through three helpers. columnValues reads the first column of every row, text reads one value as
 * text, and id binds a name and maps a miss to -1. Lookups keeps only a reference to the Db, so
 * the Db must outlive it. Every value is bound as a parameter; only fixed table and column names
 * are in the statement text.
 */
#include "Lookups.h"

#include "Db.h"

using namespace Qt::StringLiterals;

namespace {

// A null text would be bound as NULL and match nothing; the empty name is a name.
QVariant nameValue(const QString &name)
{
    return name.isNull() ? QVariant(u""_s) : QVariant(name);
}

} // namespace

QStringList columnValues(const Db &db, const QString &sql, const QVariantList &params)
{
    // Each row's first column goes through toString, so a null value becomes an empty item and is
    // kept, not skipped.
    QStringList items;
    QSqlQuery q = db.query(sql, params);
    while (q.next())
        items << q.value(0).toString();
    return items;
}

Lookups::Lookups(const Db &db)
    : m_db(db)
{
}

QString Lookups::text(const QString &sql, const QVariantList &params) const
{
    // A null value converts to empty text.
    return m_db.scalar(sql, params).toString();
}

int Lookups::id(const QString &sql, const QString &name) const
{
    // min() over no matching rows still yields one row holding null, so a miss is null here and
    // becomes -1. A match gives the lowest AutoID: rows 4 and 9 with the same name give 4.
    const QVariant value = m_db.scalar(sql, {nameValue(name)});
    return value.isNull() ? -1 : value.toInt();
}

QString Lookups::GetSupplierName(int supplierId) const
{
    return text(u"select gysmc from gysInfo where AutoID = ?"_s, {supplierId});
}

int Lookups::GetSupplierID(const QString &name) const
{
    return id(u"select min(AutoID) from gysInfo where gysmc = ?"_s, name);
}

QString Lookups::GetWarehouseName(int warehouseId) const
{
    return text(u"select ckmc from ckInfo where AutoID = ?"_s, {warehouseId});
}

int Lookups::GetWarehouseID(const QString &name) const
{
    return id(u"select min(AutoID) from ckInfo where ckmc = ?"_s, name);
}

QString Lookups::GetCustomerName(int customerId) const
{
    return text(u"select dwmc from KeHuInfo where AutoID = ?"_s, {customerId});
}

int Lookups::GetCustomerID(const QString &name) const
{
    return id(u"select min(AutoID) from KeHuInfo where dwmc = ?"_s, name);
}

int Lookups::GetCustomerIDByZjm(const QString &code) const
{
    return id(u"select min(AutoID) from KeHuInfo where zjm = ?"_s, code);
}

QString Lookups::GetMakerID(const QString &name) const
{
    const int makerId = id(u"select min(AutoID) from cjInfo where cjmc = ?"_s, name);
    // The -1 of a miss becomes empty text, and a match such as 17 becomes "17".
    return makerId < 0 ? QString() : QString::number(makerId);
}

QString Lookups::GetMakerName(int makerId) const
{
    return text(u"select cjmc from cjInfo where AutoID = ?"_s, {makerId});
}

QString Lookups::GetSeriesName(int seriesId) const
{
    return text(u"select xlmc from xlInfo where AutoID = ?"_s, {seriesId});
}

QString Lookups::GetSeriesID(const QString &seriesName, const QString &makerId) const
{
    QVariant value;
    // A maker id of only spaces counts as empty and searches the series of every maker.
    if (makerId.trimmed().isEmpty()) {
        value = m_db.scalar(u"select min(AutoID) from xlInfo where xlmc = ?"_s, {nameValue(seriesName)});
    } else {
        bool ok = false;
        const int maker = makerId.trimmed().toInt(&ok);
        // Text that is not a number, such as "abc", throws instead of falling back to every maker.
        if (!ok)
            throw DbError(u"厂家编号无效: %1"_s.arg(makerId));
        value = m_db.scalar(u"select min(AutoID) from xlInfo where xlmc = ? and cjInfoId = ?"_s,
                            {nameValue(seriesName), maker});
    }
    // A miss gives "0" here, not the -1 that id() gives.
    return value.isNull() ? u"0"_s : QString::number(value.toInt());
}

QString Lookups::GetSeriesMakerName(int seriesId) const
{
    // The inner join means a series whose maker row is gone gives no row, and so empty text.
    return text(u"select cjInfo.cjmc from xlInfo join cjInfo on cjInfo.AutoID = xlInfo.cjInfoId "
                "where xlInfo.AutoID = ?"_s,
                {seriesId});
}

QString Lookups::GetProductSeriesName(int productId) const
{
    return text(u"select xlInfo.xlmc from cpInfo join xlInfo on xlInfo.AutoID = cpInfo.xlID "
                "where cpInfo.AutoID = ?"_s,
                {productId});
}

QString Lookups::GetProductMakerName(int productId) const
{
    return text(u"select cjInfo.cjmc from cpInfo join xlInfo on xlInfo.AutoID = cpInfo.xlID "
                "join cjInfo on cjInfo.AutoID = xlInfo.cjInfoId where cpInfo.AutoID = ?"_s,
                {productId});
}

QString Lookups::GetProductKind(int productId) const
{
    QSqlQuery q = m_db.query(u"select xl from cpInfo where AutoID = ?"_s, {productId});
    // No row gives "无". A product whose xl is null gives empty text.
    return q.next() ? q.value(0).toString() : u"无"_s;
}

double Lookups::GetProductMeterWeight(int productId) const
{
    QSqlQuery q = m_db.query(u"select mz from cpInfo where AutoID = ?"_s, {productId});
    // A null mz converts to 0, which keeps "no weight" apart from the -1 of a missing product.
    return q.next() ? q.value(0).toDouble() : -1.0;
}

QStringList Lookups::GetWarehouseList() const
{
    return columnValues(m_db, u"select ckmc from ckInfo order by AutoID"_s);
}

QStringList Lookups::GetSupplierList() const
{
    return columnValues(m_db, u"select gysmc from gysInfo order by AutoID"_s);
}

QStringList Lookups::GetCustomerList() const
{
    // The empty item sits at index 0, ahead of the customers in AutoID order.
    return QStringList{QString()} + columnValues(m_db, u"select dwmc from KeHuInfo order by AutoID"_s);
}

QStringList Lookups::GetStaffList() const
{
    return columnValues(m_db, u"select ygmc from ygInfo order by AutoID"_s);
}

QStringList Lookups::GetMakerListByKind(int kind) const
{
    return columnValues(m_db, u"select cjmc from cjInfo where lx = ? order by AutoID"_s, {kind});
}

QStringList Lookups::GetProductCodeList(int kind) const
{
    // Null and empty codes are left out, and the kind is matched against xl.
    return columnValues(m_db, u"select xcdm from cpInfo where xcdm is not null and xcdm <> '' and xl = ? order by AutoID"_s,
                {kind});
}

QStringList Lookups::GetSeriesCodeList(const QString &seriesName) const
{
    // A name no series has looks for series 0, as the series lookup's miss value says.
    return columnValues(m_db, u"select xcdm from cpInfo where xcdm is not null and xcdm <> '' and xlID = "
                "coalesce((select min(AutoID) from xlInfo where xlmc = ?), 0) order by AutoID"_s,
                {nameValue(seriesName)});
}

std::optional<QStringList> Lookups::GetSeriesListOfMaker(int makerId) const
{
    QStringList names = columnValues(m_db, u"select xlmc from xlInfo where cjInfoId = ? order by AutoID"_s, {makerId});
    // An unknown maker id also yields no rows, so it too gives no list.
    if (names.isEmpty())
        return std::nullopt;
    return names;
}

QStringList Lookups::makerNames() const
{
    return columnValues(m_db, u"select cjmc from cjInfo order by AutoID"_s);
}
