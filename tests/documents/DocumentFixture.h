/*
 * Master data and failure injection for document tests. DocumentData holds a Db by reference and
 * inserts one maker and series for kind 1 and for kind 2, a supplier and a warehouse, then keeps
 * their ids. addProduct files each product under the series of its kind, and product() reads a row
 * back as a ProductRow. failLinesMarkedBoom installs an insert trigger on rkd_c written for the
 * engine in use.
 */
#pragma once

#include "Choosers.h"
#include "Db.h"
#include "TestDb.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

// Master data for document tests: a maker with a series per kind, products, a
// supplier and a warehouse.
struct DocumentData
{
    // The Db is held by reference and must outlive this object.
    explicit DocumentData(Db &db)
        : db(db)
    {
        const int profileMaker = db.insert(u"insert into cjInfo (cjmc, lx) values ('坚美', 1)"_s);
        profileSeries = db.insert(u"insert into xlInfo (xlmc, cjInfoId, xl) values ('50系列', ?, 1)"_s, {profileMaker});
        const int hardwareMaker = db.insert(u"insert into cjInfo (cjmc, lx) values ('五金厂', 2)"_s);
        hardwareSeries = db.insert(u"insert into xlInfo (xlmc, cjInfoId, xl) values ('拉手', ?, 2)"_s, {hardwareMaker});
        supplier = db.insert(u"insert into gysInfo (gysmc, zhje) values ('供应商甲', 0)"_s);
        warehouse = db.insert(u"insert into ckInfo (ckmc) values ('一号仓')"_s);
    }
    // Kind 1 goes into the profile series; any other kind goes into the hardware series. The
    // product name is the code with a suffix added.
    int addProduct(const QString &code, int kind, double meterWeight = 1)
    {
        return db.insert(u"insert into cpInfo (xcdm, pm, gg, ys, dw, bh, mz, xlID, xl) "
                         "values (?, ?, '规格', '白', '支', '1.2', ?, ?, ?)"_s,
                         {code, code + u"名"_s, meterWeight, kind == 1 ? profileSeries : hardwareSeries, kind});
    }
    ProductRow product(int id) const
    {
        // Reads the whole row by AutoID and expects the id to exist.
        QSqlQuery q = db.query(u"select * from cpInfo where AutoID = ?"_s, {id});
        q.next();
        return ProductRow::fromRecord(q.record());
    }
    // The first column of the first row, as an int.
    int count(const QString &sql, const QVariantList &params = {}) const { return db.scalar(sql, params).toInt(); }

    Db &db;
    int profileSeries = 0;
    int hardwareSeries = 0;
    int supplier = 0;
    int warehouse = 0;
};

// Makes inserting a line whose remark is "boom" fail, as a database error would.
inline void failLinesMarkedBoom(Db &db)
{
    // PostgreSQL needs a trigger function; the other branch uses SQLite trigger syntax with
    // raise(abort).
    if (db.engine() == Engine::PostgreSQL) {
        db.exec(u"create function fail_boom() returns trigger language plpgsql as "
                "$$ begin if new.bz = 'boom' then raise exception 'boom'; end if; return new; end $$"_s);
        db.exec(u"create trigger fail_boom before insert on rkd_c for each row execute function fail_boom()"_s);
    } else {
        db.exec(u"create trigger fail_boom before insert on rkd_c when new.bz = 'boom' "
                "begin select raise(abort, 'boom'); end"_s);
    }
}
