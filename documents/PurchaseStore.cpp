#include "PurchaseStore.h"

#include "Db.h"
#include "DocumentNumbers.h"
#include "Money.h"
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

void lockDocumentNumbering(Db &db, const QString &headerTable)
{
    if (db.engine() == Engine::PostgreSQL) {
        // One fixed key per document kind, the same in every process; held until the
        // transaction ends.
        const QString table = headerTable.toLower();
        const qint64 kind = table == u"rkd_m"_s ? 1 : table == u"xsd_m"_s ? 2 : 3;
        const qint64 key = 0x706c6472'0000LL + kind;
        db.query(u"select pg_advisory_xact_lock(cast(? as bigint))"_s, {key});
    } else {
        // A write as the first statement takes SQLite's write lock for the whole
        // transaction; a second workstation waits on the busy timeout.
        db.exec(u"update %1 set AutoID = AutoID where 1 = 0"_s.arg(headerTable));
    }
}

QString unchangedHeaderRefusal(Db &db, const QString &headerTable, int documentId, const QString &noun,
                               const QString &number, const QString &executedRefusal)
{
    // Table name from the stores' fixed set; the id is bound.
    if (!db.scalar(u"select zxzt from %1 where AutoID = ?"_s.arg(headerTable), {documentId}).isValid())
        throw VanishedRow(noun, number);
    return executedRefusal;
}

void expectLineChanged(int changedRows, const QString &noun, const QString &number)
{
    VanishedRow::unlessChanged(changedRows, u"%1[%2]的一行明细"_s.arg(noun, number));
}

PurchaseStore::PurchaseStore(Db &db)
    : m_db(db)
{
}

PurchaseDocument PurchaseStore::load(int documentId) const
{
    PurchaseDocument doc;
    QSqlQuery h = m_db.query(u"select m.AutoID, m.rkbh, m.rksj, m.ckId, m.gysId, m.czr, m.zxzt, m.jszt, m.isth, "
                             "m.yf, m.zzl, c.ckmc, g.gysmc from rkd_m m "
                             "left join ckInfo c on c.AutoID = m.ckId left join gysInfo g on g.AutoID = m.gysId "
                             "where m.AutoID = ?"_s,
                             {documentId});
    if (!h.next())
        throw VanishedRow(u"入库单"_s);
    PurchaseHeader &header = doc.header;
    header.id = h.value(0).toInt();
    header.rkbh = h.value(1).toString();
    header.rksj = dbDateTime(h.value(2));
    header.ckId = h.value(3).toInt();
    header.gysId = h.value(4).toInt();
    header.czr = h.value(5).toString();
    header.zxzt = h.value(6).toString();
    header.jszt = h.value(7).toString();
    header.isth = h.value(8).toInt() == 1;
    header.yf = h.value(9).toDouble();
    header.zzl = h.value(10).toDouble();
    header.ckmc = h.value(11).toString();
    header.gysmc = h.value(12).toString();

    QSqlQuery q = m_db.query(u"select c.AutoID, c.lx, c.cpId, c.rksl, c.dj, c.sjzl, c.xccd, c.bz, p.AutoID, p.xcdm, "
                             "p.pm, p.gg, p.ys, p.dw, p.bh, p.mz, x.xlmc, j.cjmc from rkd_c c "
                             "left join cpInfo p on p.AutoID = c.cpId left join xlInfo x on x.AutoID = p.xlID "
                             "left join cjInfo j on j.AutoID = x.cjInfoId where c.rkdId = ? order by c.AutoID"_s,
                             {documentId});
    int missing = 0;
    while (q.next()) {
        if (q.value(8).isNull()) {
            ++missing;
            continue;
        }
        DocumentLine line;
        line.id = q.value(0).toInt();
        line.cpId = q.value(2).toInt();
        line.quantity = q.value(3).toDouble();
        line.price = q.value(4).toDouble();
        line.remark = q.value(7).toString();
        line.code = q.value(9).toString();
        line.name = q.value(10).toString();
        line.gg = q.value(11).toString();
        line.colour = q.value(12).toString();
        line.unit = q.value(13).toString();
        line.wall = q.value(14).toString();
        line.meterWeight = q.value(15).toDouble();
        line.series = q.value(16).toString();
        line.maker = q.value(17).toString();
        const int kind = q.value(1).toInt();
        if (kind == ProfileKind) {
            line.actualWeight = q.value(5).toDouble();
            line.length = q.value(6).toDouble();
            line.weight = line.length * line.meterWeight * line.quantity / 1000;
            line.amount = line.actualWeight * line.price;
            doc.lines.profiles.append(line);
        } else if (kind == HardwareKind) {
            line.amount = line.quantity * line.price;
            doc.lines.hardware.append(line);
        }
    }
    if (missing > 0)
        doc.notices << u"入库单[%1]有%2行的产品已不存在,这些行未载入!"_s.arg(header.rkbh).arg(missing);
    return doc;
}

PurchaseSaveResult PurchaseStore::save(const PurchaseHeader &header, const DocumentLines &lines)
{
    PurchaseSaveResult result;
    Transaction tx(m_db);
    const QVariantList values{header.rksj,
                              orNull(header.ckId),
                              orNull(header.gysId),
                              header.czr,
                              header.isth ? 1 : 0,
                              Money::round(header.yf, 2),
                              Money::round(header.zzl, 4)};
    if (header.id > 0) {
        // Guarded: a document executed or deleted by another workstation since it was
        // opened changes no row, and then nothing is written.
        QVariantList params = values;
        params << header.id;
        const int changed = m_db.exec(u"update rkd_m set rksj = ?, ckId = ?, gysId = ?, czr = ?, isth = ?, yf = ?, "
                                      "zzl = ? where AutoID = ? and zxzt = '未执行'"_s,
                                      params);
        if (changed == 0) {
            result.refusal = unchangedHeaderRefusal(m_db, u"rkd_m"_s, header.id, u"入库单"_s, header.rkbh,
                                                    u"此单号[%1]已执行,无法进行编辑!"_s.arg(header.rkbh));
            return result;
        }
        result.headerId = header.id;
        result.number = header.rkbh;
    } else {
        lockDocumentNumbering(m_db, u"rkd_m"_s);
        result.number = header.rkbh;
        if (m_db.scalar(u"select count(*) from rkd_m where rkbh = ?"_s, {header.rkbh}).toInt() > 0) {
            result.takenNumber = header.rkbh;
            result.number = DocumentNumbers(m_db).NewPurchaseNo();
        }
        QVariantList params{result.number, header.zxzt, header.jszt};
        params << values;
        result.headerId = m_db.insert(u"insert into rkd_m (rkbh, zxzt, jszt, rksj, ckId, gysId, czr, isth, yf, zzl) "
                                      "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                                      params);
    }

    auto saveLines = [&](const QList<DocumentLine> &grid, int kind, QList<int> &ids) {
        for (const DocumentLine &line : grid) {
            if (line.isEntry()) {
                ids << 0;
                continue;
            }
            const bool profile = kind == ProfileKind;
            const QVariant none(QMetaType(QMetaType::Double));
            QVariantList params{line.cpId,
                                line.quantity,
                                Money::round(line.price, 4),
                                line.remark,
                                profile ? QVariant(line.length) : none,
                                profile ? QVariant(Money::round(line.actualWeight, 4)) : none};
            if (line.isNew()) {
                params << result.headerId << kind;
                ids << m_db.insert(u"insert into rkd_c (cpId, rksl, dj, bz, xccd, sjzl, rkdId, lx) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                                   params);
            } else {
                params << line.id << result.headerId;
                expectLineChanged(m_db.exec(u"update rkd_c set cpId = ?, rksl = ?, dj = ?, bz = ?, xccd = ?, "
                                            "sjzl = ? where AutoID = ? and rkdId = ?"_s,
                                            params),
                                  u"入库单"_s, result.number);
                ids << line.id;
            }
        }
    };
    auto deleteLines = [&](const QList<int> &deleted) {
        // A line already gone is what the deletion asked for; only an edit of one would be lost.
        for (int id : deleted)
            m_db.exec(u"delete from rkd_c where AutoID = ? and rkdId = ?"_s, {id, result.headerId});
    };
    saveLines(lines.profiles, ProfileKind, result.profileIds);
    deleteLines(lines.deletedProfileIds);
    saveLines(lines.hardware, HardwareKind, result.hardwareIds);
    deleteLines(lines.deletedHardwareIds);
    tx.commit();
    return result;
}

std::optional<ProductRow> PurchaseStore::productByCode(const QString &code, std::optional<int> seriesId) const
{
    QSqlQuery q = seriesId ? m_db.query(u"select * from cpInfo where xcdm = ? and xlID = ? order by AutoID"_s, {code, *seriesId})
                           : m_db.query(u"select * from cpInfo where xcdm = ? order by AutoID"_s, {code});
    if (!q.next())
        return std::nullopt;
    return ProductRow::fromRecord(q.record());
}
