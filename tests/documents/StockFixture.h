#pragma once

#include "AppFixture.h"
#include "Db.h"
#include "DocumentKindInfo.h"
#include "Money.h"
#include "StockPosting.h"

#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

// A database with two warehouses, a profile "P" (1.5 kg/m), a hardware product "H",
// a supplier and a customer.
// "X" names a product that no longer exists.
struct StockFixture : AppFixture
{
    int warehouses[2] = {};
    QHash<QString, int> products;
    int supplier = 0;
    int customer = 0;

    explicit StockFixture(double kgPerPoint = 10)
    {
        Db &db = t.db();
        warehouses[0] = addWarehouse(u"总仓"_s);
        warehouses[1] = addWarehouse(u"分仓"_s);
        products[u"P"_s] = db.insert(u"insert into cpInfo (xcdm, xl, mz) values (?, 1, 1.5)"_s, {u"XC-1"_s});
        products[u"H"_s] = db.insert(u"insert into cpInfo (xcdm, xl) values (?, 2)"_s, {u"WJ-1"_s});
        products[u"Q"_s] = db.insert(u"insert into cpInfo (xcdm, xl, mz) values (?, 1, 2)"_s, {u"XC-2"_s});
        products[u"X"_s] = 999999;
        supplier = addSupplier(u"华南铝材厂"_s, 1000);
        customer = addCustomer(u"建材店"_s, 500, 10);
        reset(kgPerPoint);
    }

    // Empties stock and documents and puts the accounts and the points rule back, so
    // that the cases of a table share one database.
    void reset(double kgPerPoint)
    {
        Db &db = t.db();
        for (const QString &table : {u"kcInfo"_s, u"rkd_m"_s, u"rkd_c"_s, u"xsd_m"_s, u"xsd_c"_s, u"dbd_m"_s, u"dbd_c"_s})
            db.exec(u"delete from "_s + table);
        db.exec(u"update gysInfo set zhje = 1000"_s);
        db.exec(u"update KeHuInfo set zhje = 500, jf = 10"_s);
        db.exec(u"update JfSetInfo set Heavy = ?"_s, {kgPerPoint});
        app.loadPointsRule();
        messages.clear();
        messages.answers.clear();
    }

    QString productName(int id) const { return products.key(id, u"?"_s); }

    // "P/1/6000 sl=10 zzl=90 je=1800 dgzl=9": product, warehouse 1 or 2, bar length
    // ("-": empty, as older hardware rows have it), then the columns that are not empty.
    void addStock(const QString &text)
    {
        const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
        const QStringList key = parts.first().split(u'/');
        QHash<QString, QVariant> columns;
        for (const QString &part : parts.mid(1))
            columns[part.section(u'=', 0, 0)] = part.section(u'=', 1).toDouble();
        t.db().exec(u"insert into kcInfo (cpId, ckId, xccd, sl, zzl, je, dgzl, dgmj) values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                    {products.value(key.at(0)), warehouses[key.at(1).toInt() - 1],
                     key.at(2) == u"-"_s ? QVariant() : QVariant(key.at(2).toDouble()),
                     columns.value(u"sl"_s), columns.value(u"zzl"_s), columns.value(u"je"_s),
                     columns.value(u"dgzl"_s), columns.value(u"dgmj"_s)});
    }

    static QString number(double value)
    {
        const double rounded = Money::round(value);
        return QString::number(rounded == 0 ? 0.0 : rounded);
    }

    // Every stock row in the form addStock() takes, sorted.
    QStringList stock()
    {
        QStringList rows;
        QSqlQuery q = t.db().query(u"select cpId, ckId, xccd, sl, zzl, je, dgzl, dgmj from kcInfo"_s);
        const QStringList names{u"sl"_s, u"zzl"_s, u"je"_s, u"dgzl"_s, u"dgmj"_s};
        while (q.next()) {
            const int warehouse = q.value(1).toInt() == warehouses[0] ? 1 : 2;
            QString row = u"%1/%2/%3"_s.arg(productName(q.value(0).toInt())).arg(warehouse).arg(number(q.value(2).toDouble()));
            for (int i = 0; i < names.size(); ++i) {
                if (!q.value(3 + i).isNull())
                    row += u' ' + names.at(i) + u'=' + number(q.value(3 + i).toDouble());
            }
            rows << row;
        }
        rows.sort();
        return rows;
    }

    // A document of the kind ("purchase", "sale", "transfer") with its lines, each as
    // "P n=2 dj=20 w=18.5 l=6000 s=4000 r=0.05" (quantity, price, actual weight, bar
    // length, sold length, rate); what a line does not name is saved empty, as the
    // editors save hardware lines. The document is of warehouse 1 (or 2 when
    // inSecond); a transfer goes from that warehouse to the other.
    int addDocument(const QString &kind, bool isReturn, const QStringList &lines, double rate = 0, double freight = 0,
                    bool inSecond = false)
    {
        Db &db = t.db();
        const int warehouse = warehouses[inSecond ? 1 : 0];
        const int other = warehouses[inSecond ? 0 : 1];
        int id = 0;
        if (kind == u"purchase"_s) {
            id = db.insert(u"insert into rkd_m (rkbh, ckId, gysId, zxzt, isth) values (?, ?, ?, ?, ?)"_s,
                           {u"R0001"_s, warehouse, supplier, u"未执行"_s, isReturn ? 1 : 0});
        } else if (kind == u"sale"_s) {
            id = db.insert(u"insert into xsd_m (xsbh, ckId, khId, zxzt, isth, bzshl, yf) values (?, ?, ?, ?, ?, ?, ?)"_s,
                           {u"X0001"_s, warehouse, customer, u"未执行"_s, isReturn ? 1 : 0, rate, freight});
        } else {
            id = db.insert(u"insert into dbd_m (dbdh, dcckId, drckId, zxzt) values (?, ?, ?, ?)"_s,
                           {u"D0001"_s, warehouse, other, u"未执行"_s});
        }
        for (const QString &text : lines) {
            const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
            QHash<QString, QVariant> v;
            for (const QString &part : parts.mid(1))
                v[part.section(u'=', 0, 0)] = part.section(u'=', 1).toDouble();
            const int product = products.value(parts.first());
            const int lx = parts.first() == u"H"_s ? 2 : 1;
            if (kind == u"purchase"_s) {
                db.exec(u"insert into rkd_c (rkdId, cpId, lx, rksl, dj, sjzl, xccd) values (?, ?, ?, ?, ?, ?, ?)"_s,
                        {id, product, lx, v.value(u"n"_s), v.value(u"dj"_s), v.value(u"w"_s), v.value(u"l"_s)});
            } else if (kind == u"sale"_s) {
                db.exec(u"insert into xsd_c (xsdId, cpId, lx, xssl, dj, sjzl, xccd, xscd, bzshl) "
                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                        {id, product, lx, v.value(u"n"_s), v.value(u"dj"_s), v.value(u"w"_s), v.value(u"l"_s),
                         v.value(u"s"_s), v.value(u"r"_s, 0.0)});
            } else {
                db.exec(u"insert into dbd_c (dbdId, cpId, lx, sl, xccd) values (?, ?, ?, ?, ?)"_s,
                        {id, product, lx, v.value(u"n"_s), v.value(u"l"_s)});
            }
        }
        return id;
    }

    // The value per kilogram (profile) or piece (hardware) of every stock row that holds
    // something, by the name stock() gives the row's key.
    QHash<QString, double> unitValues()
    {
        QHash<QString, double> values;
        QSqlQuery q = t.db().query(u"select s.cpId, s.ckId, s.xccd, s.sl, s.zzl, s.je, p.xl from kcInfo s "
                                   "join cpInfo p on p.AutoID = s.cpId"_s);
        while (q.next()) {
            const double measure = q.value(6).toInt() == 2 ? q.value(3).toDouble() : q.value(4).toDouble();
            if (measure != 0)
                values.insert(rowName(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble()),
                              q.value(5).toDouble() / measure);
        }
        return values;
    }

    QString rowName(int product, int warehouse, double barLength) const
    {
        return u"%1/%2/%3"_s.arg(productName(product)).arg(warehouse == warehouses[0] ? 1 : 2).arg(number(barLength));
    }

    double supplierBalance() { return t.db().scalar(u"select zhje from gysInfo where AutoID = ?"_s, {supplier}).toDouble(); }
    double customerBalance() { return t.db().scalar(u"select zhje from KeHuInfo where AutoID = ?"_s, {customer}).toDouble(); }
    double points() { return t.db().scalar(u"select jf from KeHuInfo where AutoID = ?"_s, {customer}).toDouble(); }
    QString state(const QString &table, int id)
    {
        return t.db().scalar(u"select zxzt from %1 where AutoID = ?"_s.arg(table), {id}).toString();
    }
};

inline DocumentKind kindOf(const QString &kind)
{
    if (kind == u"purchase"_s)
        return DocumentKind::Purchase;
    return kind == u"sale"_s ? DocumentKind::Sales : DocumentKind::Transfer;
}

inline QString headerTable(const QString &kind)
{
    if (kind == u"purchase"_s)
        return u"rkd_m"_s;
    return kind == u"sale"_s ? u"xsd_m"_s : u"dbd_m"_s;
}

