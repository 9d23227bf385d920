/*
 * Money test fixture on top of AppFixture's logged-in program. The warehouse, customer and
 * supplier helpers are short names for AppFixture's adders. sale() and purchase() write an
 * executed, unsettled header and one line straight into the tables with SQL, without going through
 * any store. number() and text() read a single value back.
 */
#pragma once

#include "AppFixture.h"
#include "Db.h"

#include <QDateTime>

// The program logged in as the manager, and the few rows the settlement, points,
// costs and synthesis tests build on.
struct MoneyFixture : AppFixture
{
    int warehouse(const QString &name) { return addWarehouse(name); }
    int customer(const QString &name, double balance = 0, double points = 0)
    {
        // The last value passed is the first character of the name, e.g. "王五" gives "王".
        return addCustomer(name, balance, points, name.left(1));
    }
    int supplier(const QString &name, double owed = 0) { return addSupplier(name, owed); }
    int profile(const QString &name, double meterWeight)
    {
        // The code is "D-" followed by the name, and the series kind is fixed at 1.
        return db().insert(QStringLiteral("insert into cpInfo (xcdm, pm, gg, ys, dw, bh, mz, xl) values (?, ?, ?, ?, ?, ?, ?, 1)"),
                           {QStringLiteral("D-") + name, name, QStringLiteral("50x20"), QStringLiteral("银白"),
                            QStringLiteral("支"), QStringLiteral("1.2"), meterWeight});
    }
    // An executed, unsettled sales document with one profile line worth price × weight.
    int sale(const QString &number, int customerId, const QDateTime &when, double price, double weight,
             double freight = 0, double rate = 0, int isReturn = 0)
    {
        // Warehouse id 1 and the operator are fixed; the header carries the freight, the rate and
        // the return flag.
        const int id = db().insert(QStringLiteral("insert into xsd_m (xsbh, xsrq, ckId, khId, fhr, yf, bzshl, isth, zxzt, jszt) "
                                                  "values (?, ?, 1, ?, ?, ?, ?, ?, ?, ?)"),
                                   {number, when, customerId, QStringLiteral("张三"), freight, rate, isReturn,
                                    QStringLiteral("已执行"), QStringLiteral("未结算")});
        // Product id 0, quantity 10, and bar and sold lengths of 6000, with the line's own rate 0
        // whatever the header rate is.
        db().exec(QStringLiteral("insert into xsd_c (xsdId, cpId, lx, xssl, dj, sjzl, xccd, xscd, bzshl) "
                                 "values (?, 0, 1, 10, ?, ?, 6000, 6000, 0)"),
                  {id, price, weight});
        return id;
    }
    int purchase(const QString &number, int supplierId, const QDateTime &when, double price, double weight,
                 double freight = 0, int isReturn = 0)
    {
        const int id = db().insert(QStringLiteral("insert into rkd_m (rkbh, rksj, ckId, gysId, czr, zxzt, jszt, isth, yf) "
                                                  "values (?, ?, 1, ?, ?, ?, ?, ?, ?)"),
                                   {number, when, supplierId, QStringLiteral("张三"), QStringLiteral("已执行"),
                                    QStringLiteral("未结算"), isReturn, freight});
        // The same fixed line as a sale, except that a purchase line has no sold length.
        db().exec(QStringLiteral("insert into rkd_c (rkdId, cpId, lx, rksl, dj, sjzl, xccd) values (?, 0, 1, 10, ?, ?, 6000)"),
                  {id, price, weight});
        return id;
    }
    double number(const QString &sql, const QVariantList &params = {})
    {
        // A NULL or missing result reads as 0.
        return db().scalar(sql, params).toDouble();
    }
    QString text(const QString &sql, const QVariantList &params = {})
    {
        return db().scalar(sql, params).toString();
    }
};
