#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class Db;

// The first column of every row of a statement, in row order.
QStringList columnValues(const Db &db, const QString &sql, const QVariantList &params = {});

// Turns the names users see into the ids the tables store and back, and builds the
// name and code lists of the drop-downs. Where several rows match, the one with the
// lowest AutoID wins. A miss gives -1 for an id and empty text for a name, except
// where a method says otherwise.
class Lookups
{
public:
    explicit Lookups(const Db &db);

    QString GetSupplierName(int supplierId) const;
    int GetSupplierID(const QString &name) const;
    QString GetWarehouseName(int warehouseId) const;
    int GetWarehouseID(const QString &name) const;
    QString GetCustomerName(int customerId) const;
    int GetCustomerID(const QString &name) const;
    int GetCustomerIDByZjm(const QString &code) const;
    // The maker's AutoID as text, empty when no maker has the name.
    QString GetMakerID(const QString &name) const;
    QString GetMakerName(int makerId) const;
    QString GetSeriesName(int seriesId) const;
    // The series' AutoID as text, "0" when none matches. An empty maker id looks at
    // the series of every maker.
    QString GetSeriesID(const QString &seriesName, const QString &makerId = {}) const;
    QString GetSeriesMakerName(int seriesId) const;
    QString GetProductSeriesName(int productId) const;
    QString GetProductMakerName(int productId) const;
    // "1" profile, "2" hardware, "无" when no product has the id.
    QString GetProductKind(int productId) const;
    // Kilograms per metre; 0 when the product has none, -1 when no product has the id.
    double GetProductMeterWeight(int productId) const;

    QStringList GetWarehouseList() const;
    QStringList GetSupplierList() const;
    // One empty item first, so that "no customer" can be chosen.
    QStringList GetCustomerList() const;
    QStringList GetStaffList() const;
    QStringList GetMakerListByKind(int kind) const;
    // The non-empty product codes of one kind; a code shared by two products is listed twice.
    QStringList GetProductCodeList(int kind) const;
    // The non-empty product codes of the first series with that name, of whatever maker.
    QStringList GetSeriesCodeList(const QString &seriesName) const;
    // No list at all when the maker has no series; callers must test for that.
    std::optional<QStringList> GetSeriesListOfMaker(int makerId) const;
    // Every maker name, of both kinds.
    QStringList makerNames() const;

private:
    QString text(const QString &sql, const QVariantList &params) const;
    int id(const QString &sql, const QString &name) const;

    const Db &m_db;
};
