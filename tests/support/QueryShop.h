/*
 * Writes a fixed set of reference rows in its constructor, then lets the test add products,
 * document headers, lines and stock through small helpers, each a single Db::insert or Db::exec.
 * Header helpers return the new row's id, which the test passes as doc to the matching line
 * helper. Line and stock helpers return nothing. Purchases and sales always use warehouseA, and
 * every product joins the one series made here.
 */
#pragma once

#include "Db.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

// A small shop for the query tests: two warehouses, a supplier, two customers, one
// maker and series, and documents added by the test.
struct QueryShop
{
    // Held by reference, so the database must outlive the shop.
    const Db &db;
    int warehouseA = 0;
    int warehouseB = 0;
    int supplier = 0;
    int customer = 0;
    int customer2 = 0;
    int series = 0;

    explicit QueryShop(const Db &database)
        : db(database)
    {
        warehouseA = db.insert(u"insert into ckInfo (ckmc) values ('一号库')"_s);
        warehouseB = db.insert(u"insert into ckInfo (ckmc) values ('二号库')"_s);
        supplier = db.insert(u"insert into gysInfo (gysmc) values ('华东铝业')"_s);
        customer = db.insert(u"insert into KeHuInfo (dwmc, zjm) values ('甲门窗', 'JMC')"_s);
        customer2 = db.insert(u"insert into KeHuInfo (dwmc, zjm) values ('乙装饰', 'YZS')"_s);
        // The maker's id is needed only to link the series, so it is not kept.
        const int maker = db.insert(u"insert into cjInfo (cjmc, lx) values ('某厂', 1)"_s);
        series = db.insert(u"insert into xlInfo (xlmc, cjInfoId, xl) values ('60系列', ?, 1)"_s, {maker});
    }
    int product(const QString &code, int kind, double meterWeight = 0)
    {
        // A meterWeight of 0 is stored as NULL, not 0. The name is "品" followed by the code.
        return db.insert(u"insert into cpInfo (xcdm, pm, gg, xl, mz, xlID) values (?, ?, 'G', ?, ?, ?)"_s,
                         {code, u"品"_s + code, kind, meterWeight == 0 ? QVariant() : QVariant(meterWeight), series});
    }
    int purchase(const QString &number, const QDateTime &when, bool isReturn = false)
    {
        return db.insert(u"insert into rkd_m (rkbh, rksj, ckId, gysId, czr, isth, zxzt) "
                         "values (?, ?, ?, ?, '张三', ?, '未执行')"_s,
                         {number, when, warehouseA, supplier, isReturn ? 1 : 0});
    }
    void purchaseLine(int doc, int product, int kind, double count, double price, double actualWeight = 0,
                      double barLength = 0)
    {
        db.exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj, sjzl, xccd) values (?, ?, ?, ?, ?, ?, ?)"_s,
                {doc, product, kind, count, price, actualWeight, barLength});
    }
    // A customerId of 0 falls back to customer. For example, sale(n, when) and sale(n, when,
    // false, customer) write the same row.
    int sale(const QString &number, const QDateTime &when, bool isReturn = false, int customerId = 0,
             double freight = 0)
    {
        // The header's bzshl is always 0.05, whatever the lines carry.
        return db.insert(u"insert into xsd_m (xsbh, xsrq, ckId, khId, fhr, isth, yf, bzshl, zxzt) "
                         "values (?, ?, ?, ?, '李四', ?, ?, 0.05, '未执行')"_s,
                         {number, when, warehouseA, customerId ? customerId : customer, isReturn ? 1 : 0, freight});
    }
    void saleLine(int doc, int product, int kind, double count, double price, double actualWeight = 0,
                  double barLength = 0, double soldLength = 0, double lossRate = 0)
    {
        db.exec(u"insert into xsd_c (xsdId, cpId, lx, xssl, dj, sjzl, xccd, xscd, bzshl) "
                "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                {doc, product, kind, count, price, actualWeight, barLength, soldLength, lossRate});
    }
    // Unlike purchases and sales, a transfer names both warehouses.
    int transfer(const QString &number, const QDateTime &when, int from, int to)
    {
        return db.insert(u"insert into dbd_m (dbdh, dbrq, dbr, dcckId, drckId, zxzt) values (?, ?, '王五', ?, ?, '未执行')"_s,
                         {number, when, from, to});
    }
    void transferLine(int doc, int product, int kind, double count)
    {
        db.exec(u"insert into dbd_c (dbdId, cpId, lx, sl) values (?, ?, ?, ?)"_s, {doc, product, kind, count});
    }
    void stock(int product, int warehouse, double barLength, double count, double value)
    {
        db.exec(u"insert into kcInfo (cpId, ckId, xccd, sl, je) values (?, ?, ?, ?, ?)"_s,
                {product, warehouse, barLength, count, value});
    }
};

// The time defaults to 10:00:00. An invalid date or time gives an invalid QDateTime.
inline QDateTime at(int year, int month, int day, int h = 10, int m = 0, int s = 0)
{
    return {QDate(year, month, day), QTime(h, m, s)};
}
