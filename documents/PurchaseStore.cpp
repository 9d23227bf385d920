/*
 * Loads and saves purchase documents, made of an rkd_m header and its lines, through a
 * DocumentStore of kind Purchase. This file supplies the purchase-specific columns: the header
 * values with their rounding, the three line columns dj, xccd and sjzl, and the way loaded lines
 * get their weights and amounts. It also finds a product by its code, optionally within one
 * series.
 */
#include "PurchaseStore.h"

#include "Db.h"
#include "Money.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

DocumentStore::HeaderValues headerValues(const PurchaseHeader &header)
{
    // The first pair is the columns written from the header. zxzt and jszt are passed as a
    // separate second pair.
    return {{u"rksj"_s, u"ckId"_s, u"gysId"_s, u"czr"_s, u"isth"_s, u"yf"_s, u"zzl"_s},
            {header.rksj, DocumentStore::idOrNull(header.ckId), DocumentStore::idOrNull(header.gysId), header.czr,
             header.isth ? 1 : 0, Money::round(header.yf, 2), Money::round(header.zzl, 4)},
            {u"zxzt"_s, u"jszt"_s},
            {header.zxzt, header.jszt}};
}

const DocumentStore::LineColumns lineColumns{
    {u"dj"_s, u"xccd"_s, u"sjzl"_s}, [](const DocumentLine &line, ProductKind kind) {
        // Only profile lines carry a length and an actual weight. The price is rounded to four
        // decimals.
        return QVariantList{Money::round(line.price, 4), DocumentStore::profileOnly(kind, line.length),
                            DocumentStore::profileOnly(kind, Money::round(line.actualWeight, 4))};
    }};

} // namespace

PurchaseStore::PurchaseStore(Db &db)
    : m_db(db)
    , m_store(db, DocumentKind::Purchase)
{
}

PurchaseDocument PurchaseStore::load(int documentId) const
{
    PurchaseDocument doc;
    RowReader row = m_store.loadHeader(
        u"select m.AutoID, m.rkbh, m.rksj, m.ckId, m.gysId, m.czr, m.zxzt, m.jszt, m.isth, m.yf, m.zzl, c.ckmc, "
        "g.gysmc from rkd_m m left join ckInfo c on c.AutoID = m.ckId left join gysInfo g on g.AutoID = m.gysId "
        "where m.AutoID = ?"_s,
        documentId, headerValues({}).columns, doc.loaded);
    PurchaseHeader &header = doc.header;
    // The read order follows the select list, up to and including the warehouse and supplier names
    // from the joins.
    row >> header.id >> header.rkbh >> header.rksj >> header.ckId >> header.gysId >> header.czr >> header.zxzt
        >> header.jszt >> header.isth >> header.yf >> header.zzl >> header.ckmc >> header.gysmc;

    constexpr int own = DocumentStore::FirstOwnColumn;
    // The own columns are selected in the order dj, sjzl, xccd, and are read at own, own + 1 and
    // own + 2 in that same order, which differs from the order of lineColumns.
    doc.notices = m_store.loadLines(documentId, header.rkbh, u"c.dj, c.sjzl, c.xccd"_s, lineColumns, doc.lines,
                                    doc.loaded, [](DocumentLine &line, ProductKind kind, const QSqlQuery &q) {
                                        line.price = q.value(own).toDouble();
                                        if (kind == ProductKind::Profile) {
                                            line.actualWeight = q.value(own + 1).toDouble();
                                            line.length = q.value(own + 2).toDouble();
                                            // Example: 6000 mm × a metre weight of 1.5 × 4 bars ÷
                                            // 1000 = 36.
                                            line.theoreticalWeight = line.length * line.meterWeight * line.quantity / 1000;
                                            // A profile's amount comes from the stored actual
                                            // weight, not the theoretical one. For example, 35.8 ×
                                            // 20 = 716.
                                            line.amount = line.actualWeight * line.price;
                                        } else {
                                            // Lines that are not profiles carry no weight, so
                                            // their amount is quantity × price.
                                            line.amount = line.quantity * line.price;
                                        }
                                    });
    return doc;
}

PurchaseSaveResult PurchaseStore::save(const PurchaseHeader &header, const DocumentLines &lines,
                                       const LoadedValues &loaded)
{
    return m_store.save(header.id, header.rkbh, headerValues(header), lineColumns, lines, loaded);
}

std::optional<ProductRow> PurchaseStore::productByCode(const QString &code, std::optional<int> seriesId) const
{
    // Rows are ordered by AutoID, so when several products share a code (within the series, if one
    // is given), the lowest id is returned.
    QSqlQuery q = seriesId ? m_db.query(u"select * from cpInfo where xcdm = ? and xlID = ? order by AutoID"_s, {code, *seriesId})
                           : m_db.query(u"select * from cpInfo where xcdm = ? order by AutoID"_s, {code});
    if (!q.next())
        return std::nullopt;
    return ProductRow::fromRecord(q.record());
}
