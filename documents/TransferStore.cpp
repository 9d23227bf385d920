#include "TransferStore.h"

#include "Db.h"
#include "DocumentNumbers.h"
#include "Money.h"
#include "PurchaseStore.h"
#include "StockServices.h"
#include "Transaction.h"
#include "VanishedRow.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

constexpr int ProfileKind = 1;
constexpr int HardwareKind = 2;

QVariant orNull(int id)
{
    return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::Int));
}

} // namespace

TransferStore::TransferStore(Db &db)
    : m_db(db)
{
}

TransferDocument TransferStore::load(int documentId) const
{
    TransferDocument doc;
    QSqlQuery h = m_db.query(u"select m.AutoID, m.dbdh, m.dbrq, m.dbr, m.dcckId, m.drckId, m.zxzt, s.ckmc, d.ckmc "
                             "from dbd_m m left join ckInfo s on s.AutoID = m.dcckId "
                             "left join ckInfo d on d.AutoID = m.drckId where m.AutoID = ?"_s,
                             {documentId});
    if (!h.next())
        throw VanishedRow(u"调拨单"_s);
    TransferHeader &header = doc.header;
    header.id = h.value(0).toInt();
    header.dbdh = h.value(1).toString();
    header.dbrq = dbDateTime(h.value(2));
    header.dbr = h.value(3).toString();
    header.dcckId = h.value(4).toInt();
    header.drckId = h.value(5).toInt();
    header.zxzt = h.value(6).toString();
    header.dcckmc = h.value(7).toString();
    header.drckmc = h.value(8).toString();

    QSqlQuery q = m_db.query(u"select c.AutoID, c.lx, c.cpId, c.sl, c.xccd, c.bz, p.AutoID, p.xcdm, p.pm, p.gg, "
                             "p.ys, p.dw, p.bh, p.mz, x.xlmc, j.cjmc from dbd_c c "
                             "left join cpInfo p on p.AutoID = c.cpId left join xlInfo x on x.AutoID = p.xlID "
                             "left join cjInfo j on j.AutoID = x.cjInfoId where c.dbdId = ? order by c.AutoID"_s,
                             {documentId});
    const StockServices stock(m_db);
    int missing = 0;
    while (q.next()) {
        if (q.value(6).isNull()) {
            ++missing;
            continue;
        }
        DocumentLine line;
        line.id = q.value(0).toInt();
        line.cpId = q.value(2).toInt();
        line.quantity = q.value(3).toDouble();
        line.remark = q.value(5).toString();
        line.code = q.value(7).toString();
        line.name = q.value(8).toString();
        line.gg = q.value(9).toString();
        line.colour = q.value(10).toString();
        line.unit = q.value(11).toString();
        line.wall = q.value(12).toString();
        line.meterWeight = q.value(13).toDouble();
        line.series = q.value(14).toString();
        line.maker = q.value(15).toString();
        const int kind = q.value(1).toInt();
        if (kind == ProfileKind) {
            line.length = q.value(4).toDouble();
            // Loaded weights are shown unrounded; an edit of the quantity rounds them.
            line.weight = line.length * line.meterWeight * line.quantity / 1000;
            line.price = stock.GetStockUnitPrice(header.dcckId, line.cpId, line.length);
            line.amount = line.weight * line.price;
            line.stock = stock.GetStockQuantity(header.dcckmc, line.cpId, line.length);
            doc.lines.profiles.append(line);
        } else if (kind == HardwareKind) {
            priceHardware(line);
            line.stock = stock.GetStockQuantity(header.dcckmc, line.cpId);
            doc.lines.hardware.append(line);
        }
    }
    if (missing > 0)
        doc.notices << u"调拨单[%1]有%2行的产品已不存在,这些行未载入!"_s.arg(header.dbdh).arg(missing);
    return doc;
}

TransferSaveResult TransferStore::save(const TransferHeader &header, const DocumentLines &lines)
{
    TransferSaveResult result;
    Transaction tx(m_db);
    const QVariantList values{header.dbrq, header.dbr, orNull(header.dcckId), orNull(header.drckId)};
    if (header.id > 0) {
        // Guarded: a document executed or deleted by another workstation since it was
        // opened changes no row, and then nothing is written.
        QVariantList params = values;
        params << header.id;
        const int changed = m_db.exec(u"update dbd_m set dbrq = ?, dbr = ?, dcckId = ?, drckId = ? "
                                      "where AutoID = ? and zxzt = '未执行'"_s,
                                      params);
        if (changed == 0) {
            result.refusal = unchangedHeaderRefusal(m_db, u"dbd_m"_s, header.id, u"调拨单"_s, header.dbdh,
                                                    u"此单号[%1]已执行,无法进行编辑!"_s.arg(header.dbdh));
            return result;
        }
        result.headerId = header.id;
        result.number = header.dbdh;
    } else {
        lockDocumentNumbering(m_db, u"dbd_m"_s); // fixed table name only
        result.number = header.dbdh;
        if (m_db.scalar(u"select count(*) from dbd_m where dbdh = ?"_s, {header.dbdh}).toInt() > 0) {
            result.takenNumber = header.dbdh;
            result.number = DocumentNumbers(m_db).NewTransferNo();
        }
        QVariantList params{result.number, header.zxzt};
        params << values;
        result.headerId = m_db.insert(u"insert into dbd_m (dbdh, zxzt, dbrq, dbr, dcckId, drckId) "
                                      "values (?, ?, ?, ?, ?, ?)"_s,
                                      params);
    }

    auto saveLines = [&](const QList<DocumentLine> &grid, int kind, QList<int> &ids) {
        for (const DocumentLine &line : grid) {
            if (line.isEntry()) {
                ids << 0;
                continue;
            }
            const QVariant length = kind == ProfileKind ? QVariant(line.length) : QVariant(QMetaType(QMetaType::Double));
            QVariantList params{line.cpId, line.quantity, line.remark, length};
            if (line.isNew()) {
                params << result.headerId << kind;
                ids << m_db.insert(u"insert into dbd_c (cpId, sl, bz, xccd, dbdId, lx) values (?, ?, ?, ?, ?, ?)"_s,
                                   params);
            } else {
                params << line.id << result.headerId;
                expectLineChanged(m_db.exec(u"update dbd_c set cpId = ?, sl = ?, bz = ?, xccd = ? "
                                            "where AutoID = ? and dbdId = ?"_s,
                                            params),
                                  u"调拨单"_s, result.number);
                ids << line.id;
            }
        }
    };
    auto deleteLines = [&](const QList<int> &deleted) {
        // A line already gone is what the deletion asked for; only an edit of one would be lost.
        for (int id : deleted)
            m_db.exec(u"delete from dbd_c where AutoID = ? and dbdId = ?"_s, {id, result.headerId});
    };
    saveLines(lines.profiles, ProfileKind, result.profileIds);
    deleteLines(lines.deletedProfileIds);
    saveLines(lines.hardware, HardwareKind, result.hardwareIds);
    deleteLines(lines.deletedHardwareIds);
    tx.commit();
    return result;
}

void TransferStore::priceProfile(DocumentLine &line, int warehouseId, const QString &warehouseName) const
{
    const StockServices stock(m_db);
    line.weight = Money::round(line.length * line.meterWeight * line.quantity / 1000, 4);
    line.price = stock.GetStockUnitPrice(warehouseId, line.cpId, line.length);
    line.amount = line.weight * line.price;
    line.stock = stock.GetStockQuantity(warehouseName, line.cpId, line.length);
}

void TransferStore::priceHardware(DocumentLine &line) const
{
    line.price = StockServices(m_db).GetAveragePurchasePrice(line.cpId);
    line.amount = line.price * line.quantity;
}

double TransferStore::hardwareStock(int productId, const QString &warehouseName) const
{
    return StockServices(m_db).GetStockQuantity(warehouseName, productId);
}

QStringList TransferStore::stockedCodes(int warehouseId) const
{
    QStringList codes;
    QSqlQuery q = m_db.query(u"select distinct cpInfo.xcdm from kcInfo inner join cpInfo on kcInfo.cpId = cpInfo.AutoID "
                             "where kcInfo.ckId = ? order by cpInfo.xcdm"_s,
                             {warehouseId});
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

std::optional<TransferStockRow> TransferStore::stockRow(int kcInfoId) const
{
    QSqlQuery q = m_db.query(u"select k.xccd as kc_length, j.cjmc as kc_maker, x.xlmc as kc_series, p.* from kcInfo k "
                             "join cpInfo p on p.AutoID = k.cpId left join xlInfo x on x.AutoID = p.xlID "
                             "left join cjInfo j on j.AutoID = x.cjInfoId where k.AutoID = ?"_s,
                             {kcInfoId});
    if (!q.next())
        return std::nullopt;
    TransferStockRow row;
    row.xccd = q.value(0).toDouble();
    row.maker = q.value(1).toString();
    row.series = q.value(2).toString();
    row.product = ProductRow::fromRecord(q.record());
    row.product.columns.remove(u"kc_length"_s);
    row.product.columns.remove(u"kc_maker"_s);
    row.product.columns.remove(u"kc_series"_s);
    return row;
}
