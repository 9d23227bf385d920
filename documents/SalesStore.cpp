#include "SalesStore.h"

#include "Db.h"
#include "DocumentNumbers.h"
#include "Money.h"
#include "PurchaseStore.h"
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

SalesStore::SalesStore(Db &db)
    : m_db(db)
{
}

SalesDocument SalesStore::load(int documentId) const
{
    SalesDocument doc;
    QSqlQuery h = m_db.query(u"select m.AutoID, m.xsbh, m.xsrq, m.ckId, m.khId, m.fhr, m.ywy, m.thfs, m.sfxyjg, m.yf, "
                             "m.bzshl, m.isth, m.zxzt, m.jszt, m.zzl, c.ckmc, k.dwmc from xsd_m m "
                             "left join ckInfo c on c.AutoID = m.ckId left join KeHuInfo k on k.AutoID = m.khId "
                             "where m.AutoID = ?"_s,
                             {documentId});
    if (!h.next())
        throw VanishedRow(u"销售单"_s);
    SalesHeader &header = doc.header;
    header.id = h.value(0).toInt();
    header.xsbh = h.value(1).toString();
    header.xsrq = dbDateTime(h.value(2));
    header.ckId = h.value(3).toInt();
    header.khId = h.value(4).toInt();
    header.fhr = h.value(5).toString();
    header.ywy = h.value(6).toString();
    header.thfs = h.value(7).toString();
    header.sfxyjg = h.value(8).toString();
    header.yf = h.value(9).toDouble();
    header.bzshl = h.value(10).toDouble();
    header.isth = h.value(11).toInt() == 1;
    header.zxzt = h.value(12).toString();
    header.jszt = h.value(13).toString();
    header.zzl = h.value(14).toDouble();
    header.ckmc = h.value(15).toString();
    header.khmc = h.value(16).toString();

    // The stock of each line is that of the document's warehouse and the line's bar length.
    QSqlQuery q = m_db.query(u"select c.AutoID, c.lx, c.cpId, c.xssl, c.dj, c.sjzl, c.xccd, c.xscd, c.bzshl, c.bz, "
                             "p.AutoID, p.xcdm, p.pm, p.gg, p.ys, p.dw, p.bh, p.mz, x.xlmc, j.cjmc, "
                             "(select min(s.sl) from kcInfo s where s.cpId = c.cpId and s.ckId = m.ckId "
                             "and s.xccd = c.xccd), "
                             "(select count(*) from kcInfo s where s.cpId = c.cpId and s.ckId = m.ckId "
                             "and s.xccd = c.xccd) "
                             "from xsd_c c join xsd_m m on m.AutoID = c.xsdId "
                             "left join cpInfo p on p.AutoID = c.cpId left join xlInfo x on x.AutoID = p.xlID "
                             "left join cjInfo j on j.AutoID = x.cjInfoId where c.xsdId = ? order by c.AutoID"_s,
                             {documentId});
    int missing = 0;
    while (q.next()) {
        if (q.value(10).isNull()) {
            ++missing;
            continue;
        }
        DocumentLine line;
        line.id = q.value(0).toInt();
        line.cpId = q.value(2).toInt();
        line.quantity = q.value(3).toDouble();
        line.price = q.value(4).toDouble();
        line.remark = q.value(9).toString();
        line.code = q.value(11).toString();
        line.name = q.value(12).toString();
        line.gg = q.value(13).toString();
        line.colour = q.value(14).toString();
        line.unit = q.value(15).toString();
        line.wall = q.value(16).toString();
        line.meterWeight = q.value(17).toDouble();
        line.series = q.value(18).toString();
        line.maker = q.value(19).toString();
        const int kind = q.value(1).toInt();
        if (kind == ProfileKind) {
            line.actualWeight = q.value(5).toDouble();
            line.length = q.value(6).toDouble();
            line.soldLength = q.value(7).toDouble();
            line.lossRate = q.value(8).toDouble();
            line.weight = line.quantity * (line.soldLength * line.meterWeight) / 1000;
            line.amount = line.price * (line.actualWeight * (line.lossRate + 1));
            line.stockQuantity = q.value(21).toInt() > 0 ? q.value(20).toDouble() : -1.0;
            doc.lines.profiles.append(line);
        } else if (kind == HardwareKind) {
            line.amount = line.quantity * line.price;
            doc.lines.hardware.append(line);
        }
    }
    if (missing > 0)
        doc.notices << u"销售单[%1]有%2行的产品已不存在,这些行未载入!"_s.arg(header.xsbh).arg(missing);
    return doc;
}

SalesSaveResult SalesStore::save(const SalesHeader &header, const DocumentLines &lines)
{
    SalesSaveResult result;
    Transaction tx(m_db);
    const QVariantList values{header.xsrq,
                              orNull(header.ckId),
                              orNull(header.khId),
                              header.fhr,
                              header.ywy,
                              header.thfs,
                              header.sfxyjg,
                              Money::round(header.yf, 4),
                              header.isth ? 1 : 0,
                              Money::round(header.zzl, 4)};
    if (header.id > 0) {
        // Guarded: a document executed or deleted by another workstation since it was
        // opened changes no row, and then nothing is written.
        QVariantList params = values;
        params << header.id;
        const int changed = m_db.exec(u"update xsd_m set xsrq = ?, ckId = ?, khId = ?, fhr = ?, ywy = ?, thfs = ?, "
                                      "sfxyjg = ?, yf = ?, isth = ?, zzl = ? where AutoID = ? and zxzt = '未执行'"_s,
                                      params);
        if (changed == 0) {
            result.refusal = unchangedHeaderRefusal(m_db, u"xsd_m"_s, header.id, u"销售单"_s, header.xsbh,
                                                    u"此销售单号[%1]已执行,无法进行编辑!"_s.arg(header.xsbh));
            return result;
        }
        result.headerId = header.id;
        result.number = header.xsbh;
    } else {
        lockDocumentNumbering(m_db, u"xsd_m"_s);
        result.number = header.xsbh;
        if (m_db.scalar(u"select count(*) from xsd_m where xsbh = ?"_s, {header.xsbh}).toInt() > 0) {
            result.takenNumber = header.xsbh;
            result.number = DocumentNumbers(m_db).NewSalesNo();
        }
        QVariantList params{result.number, header.zxzt, header.jszt, header.bzshl};
        params << values;
        result.headerId = m_db.insert(u"insert into xsd_m (xsbh, zxzt, jszt, bzshl, xsrq, ckId, khId, fhr, ywy, thfs, "
                                      "sfxyjg, yf, isth, zzl) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                                      params);
    }

    auto saveLines = [&](const QList<DocumentLine> &grid, int kind, QList<int> &ids) {
        const QVariant none(QMetaType(QMetaType::Double));
        for (const DocumentLine &line : grid) {
            if (line.isEntry()) {
                ids << 0;
                continue;
            }
            const bool profile = kind == ProfileKind;
            QVariantList params{line.cpId,
                                line.quantity,
                                Money::round(line.price, 4),
                                line.remark,
                                profile ? QVariant(line.length) : none,
                                profile ? QVariant(line.soldLength) : none,
                                profile ? QVariant(Money::round(line.actualWeight, 4)) : none,
                                profile ? Money::round(line.lossRate, 4) : 0.0};
            if (line.isNew()) {
                params << result.headerId << kind;
                ids << m_db.insert(u"insert into xsd_c (cpId, xssl, dj, bz, xccd, xscd, sjzl, bzshl, xsdId, lx) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                                   params);
            } else {
                params << line.id << result.headerId;
                expectLineChanged(m_db.exec(u"update xsd_c set cpId = ?, xssl = ?, dj = ?, bz = ?, xccd = ?, "
                                            "xscd = ?, sjzl = ?, bzshl = ? where AutoID = ? and xsdId = ?"_s,
                                            params),
                                  u"销售单"_s, result.number);
                ids << line.id;
            }
        }
    };
    auto deleteLines = [&](const QList<int> &deleted) {
        // A line already gone is what the deletion asked for; only an edit of one would be lost.
        for (int id : deleted)
            m_db.exec(u"delete from xsd_c where AutoID = ? and xsdId = ?"_s, {id, result.headerId});
    };
    saveLines(lines.profiles, ProfileKind, result.profileIds);
    deleteLines(lines.deletedProfileIds);
    saveLines(lines.hardware, HardwareKind, result.hardwareIds);
    deleteLines(lines.deletedHardwareIds);
    tx.commit();
    return result;
}

double SalesStore::defaultPrice(int customerId, int productId) const
{
    if (customerId > 0) {
        QSqlQuery q = m_db.query(u"select c.dj from xsd_m m join xsd_c c on m.AutoID = c.xsdId "
                                 "where m.khId = ? and c.cpId = ? "
                                 "order by m.xsrq desc, m.AutoID desc, c.AutoID desc limit 1"_s,
                                 {customerId, productId});
        if (q.next())
            return Money::round(q.value(0).toDouble(), 4);
    }
    QSqlQuery q = m_db.query(u"select lsdj from cpInfo where AutoID = ?"_s, {productId});
    return q.next() ? Money::round(q.value(0).toDouble(), 4) : 0.0;
}

std::optional<StockPick> SalesStore::stockRow(int kcInfoId) const
{
    QSqlQuery q = m_db.query(u"select p.*, k.xccd as kc_xccd, x.xlmc as kc_xlmc, j.cjmc as kc_cjmc from kcInfo k "
                             "join cpInfo p on p.AutoID = k.cpId left join xlInfo x on x.AutoID = p.xlID "
                             "left join cjInfo j on j.AutoID = x.cjInfoId where k.AutoID = ?"_s,
                             {kcInfoId});
    if (!q.next())
        return std::nullopt;
    const QSqlRecord record = q.record();
    StockPick pick;
    pick.product = ProductRow::fromRecord(record);
    pick.xccd = record.value(u"kc_xccd"_s).toDouble();
    pick.series = record.value(u"kc_xlmc"_s).toString();
    pick.maker = record.value(u"kc_cjmc"_s).toString();
    return pick;
}
