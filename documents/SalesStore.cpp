/*
 * Reads and writes sales (xsd_m) documents with their lines through DocumentStore. headerValues
 * and lineColumns pair the written column names with values by position, and load reads those same
 * header columns back, so the loaded values line up with what save compares against. Loading joins
 * each profile line to its warehouse stock and recomputes its weight and amount. defaultPrice and
 * stockRow serve the editor's line entry.
 */
#include "SalesStore.h"

#include "Db.h"
#include "Money.h"

using namespace Qt::StringLiterals;

namespace {

// Names and values match by position: ids of 0 go through idOrNull, money is rounded to 4 decimals
// and isth is stored as 1 or 0; load calls this with an empty header only for its column names.
DocumentStore::HeaderValues headerValues(const SalesHeader &header)
{
    return {{u"xsrq"_s, u"ckId"_s, u"khId"_s, u"fhr"_s, u"ywy"_s, u"thfs"_s, u"sfxyjg"_s, u"yf"_s, u"isth"_s, u"zzl"_s},
            {header.xsrq, DocumentStore::idOrNull(header.ckId), DocumentStore::idOrNull(header.khId), header.fhr,
             header.ywy, header.thfs, header.sfxyjg, Money::round(header.yf, 4), header.isth ? 1 : 0,
             Money::round(header.zzl, 4)},
            {u"zxzt"_s, u"jszt"_s, u"bzshl"_s},
            {header.zxzt, header.jszt, header.bzshl}};
}

// For hardware lines, the length, sold length and actual weight go through profileOnly, and the
// loss rate is written as 0.
const DocumentStore::LineColumns lineColumns{
    {u"dj"_s, u"xccd"_s, u"xscd"_s, u"sjzl"_s, u"bzshl"_s}, [](const DocumentLine &line, ProductKind kind) {
        return QVariantList{Money::round(line.price, 4), DocumentStore::profileOnly(kind, line.length),
                            DocumentStore::profileOnly(kind, line.soldLength),
                            DocumentStore::profileOnly(kind, Money::round(line.actualWeight, 4)),
                            kind == ProductKind::Profile ? Money::round(line.lossRate, 4) : 0.0};
    }};

} // namespace

SalesStore::SalesStore(Db &db)
    : m_db(db)
    , m_store(db, DocumentKind::Sales)
{
}

SalesDocument SalesStore::load(int documentId) const
{
    SalesDocument doc;
    RowReader row = m_store.loadHeader(
        u"select m.AutoID, m.xsbh, m.xsrq, m.ckId, m.khId, m.fhr, m.ywy, m.thfs, m.sfxyjg, m.yf, m.bzshl, m.isth, "
        "m.zxzt, m.jszt, m.zzl, c.ckmc, k.dwmc from xsd_m m left join ckInfo c on c.AutoID = m.ckId "
        "left join KeHuInfo k on k.AutoID = m.khId where m.AutoID = ?"_s,
        documentId, headerValues({}).columns, doc.loaded);
    SalesHeader &header = doc.header;
    row >> header.id >> header.xsbh >> header.xsrq >> header.ckId >> header.khId >> header.fhr >> header.ywy
        >> header.thfs >> header.sfxyjg >> header.yf >> header.bzshl >> header.isth >> header.zxzt >> header.jszt
        >> header.zzl >> header.ckmc >> header.khmc;

    // The stock of each line is that of the document's warehouse and the line's bar length.
    constexpr int own = DocumentStore::FirstOwnColumn;
    // The extra columns are read from FirstOwnColumn in this order: dj, sjzl, xccd, xscd, bzshl,
    // the lowest stock quantity, then the count of stock rows.
    doc.notices = m_store.loadLines(
        documentId, header.xsbh,
        u"c.dj, c.sjzl, c.xccd, c.xscd, c.bzshl, "
        "(select min(s.sl) from kcInfo s where s.cpId = c.cpId and s.ckId = m.ckId and s.xccd = c.xccd), "
        "(select count(*) from kcInfo s where s.cpId = c.cpId and s.ckId = m.ckId and s.xccd = c.xccd)"_s,
        lineColumns, doc.lines, doc.loaded,
        [](DocumentLine &line, ProductKind kind, const QSqlQuery &q) {
            line.price = q.value(own).toDouble();
            if (kind == ProductKind::Profile) {
                line.actualWeight = q.value(own + 1).toDouble();
                line.length = q.value(own + 2).toDouble();
                line.soldLength = q.value(own + 3).toDouble();
                line.lossRate = q.value(own + 4).toDouble();
                // For example, 10 bars sold at 6000 with a meter weight of 0.5 give 10 * 3000 /
                // 1000 = 30.
                line.theoreticalWeight = line.quantity * (line.soldLength * line.meterWeight) / 1000;
                // The price applies to the actual weight raised by the loss rate: 20 * (30 * 1.05)
                // = 630.
                line.amount = line.price * (line.actualWeight * (line.lossRate + 1));
                // The count tells an absent stock row (-1) apart from a real quantity, since min
                // over no rows would read as 0.
                line.stockQuantity = q.value(own + 6).toInt() > 0 ? q.value(own + 5).toDouble() : -1.0;
            } else {
                line.amount = line.quantity * line.price;
            }
        },
        u" join xsd_m m on m.AutoID = c.xsdId"_s);
    return doc;
}

SalesSaveResult SalesStore::save(const SalesHeader &header, const DocumentLines &lines, const LoadedValues &loaded)
{
    return m_store.save(header.id, header.xsbh, headerValues(header), lineColumns, lines, loaded);
}

double SalesStore::defaultPrice(int customerId, int productId) const
{
    if (customerId > 0) {
        // Ties on date fall to the later document, then the later line, so exactly one price comes
        // back.
        QSqlQuery q = m_db.query(u"select c.dj from xsd_m m join xsd_c c on m.AutoID = c.xsdId "
                                 "where m.khId = ? and c.cpId = ? "
                                 "order by m.xsrq desc, m.AutoID desc, c.AutoID desc limit 1"_s,
                                 {customerId, productId});
        if (q.next())
            return Money::round(q.value(0).toDouble(), 4);
    }
    QSqlQuery q = m_db.query(u"select lsdj from cpInfo where AutoID = ?"_s, {productId});
    // A product that no longer exists gives 0.
    return q.next() ? Money::round(q.value(0).toDouble(), 4) : 0.0;
}

std::optional<StockPick> SalesStore::stockRow(int kcInfoId) const
{
    return loadStockPick(m_db, kcInfoId);
}
