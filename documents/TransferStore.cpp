/*
 * Builds the transfer document's storage on a shared DocumentStore: headerValues and lineColumns
 * say which header and line columns are written, and load and save both pass them on, so the two
 * stay in step. load reads the header with both warehouse names joined in, then fills each line's
 * length, weight, stock and price from the source warehouse (stock by name, price by id). A line's
 * amount is the value kept on the line when there is one; if any line lacks it, valueLines values
 * every line first and the kept values then win by line id. The remaining methods price, value or
 * stock single lines for the editor.
 */
#include "TransferStore.h"

#include "Db.h"
#include "Money.h"
#include "StockServices.h"
#include "TransferValue.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Two groups of columns, each followed by its values in the same order: the four transfer fields,
// then zxzt; ids go through DocumentStore::idOrNull. load calls this with an empty header only to
// get the column names.
DocumentStore::HeaderValues headerValues(const TransferHeader &header)
{
    return {{u"dbrq"_s, u"dbr"_s, u"dcckId"_s, u"drckId"_s},
            {header.dbrq, header.dbr, DocumentStore::idOrNull(header.dcckId), DocumentStore::idOrNull(header.drckId)},
            {u"zxzt"_s},
            {header.zxzt}};
}

// The one own line column: xccd, written from the line's length through profileOnly for the line's
// kind.
const DocumentStore::LineColumns lineColumns{{u"xccd"_s}, [](const DocumentLine &line, ProductKind kind) {
    return QVariantList{DocumentStore::profileOnly(kind, line.length)};
}};

} // namespace

TransferStore::TransferStore(Db &db)
    : m_db(db)
    , m_store(db, DocumentKind::Transfer)
{
}

TransferDocument TransferStore::load(int documentId) const
{
    TransferDocument doc;
    // The select list must match the order of the >> reads below; the two left joins leave a
    // warehouse name empty when its row is missing instead of dropping the document.
    RowReader row = m_store.loadHeader(u"select m.AutoID, m.dbdh, m.dbrq, m.dbr, m.dcckId, m.drckId, m.zxzt, s.ckmc, "
                                           "d.ckmc from dbd_m m left join ckInfo s on s.AutoID = m.dcckId "
                                           "left join ckInfo d on d.AutoID = m.drckId where m.AutoID = ?"_s,
                                           documentId, headerValues({}).columns, doc.loaded);
    TransferHeader &header = doc.header;
    row >> header.id >> header.dbdh >> header.dbrq >> header.dbr >> header.dcckId >> header.drckId >> header.zxzt
        >> header.dcckmc >> header.drckmc;

    const StockServices stock(m_db);
    // What an executed line moved, kept when it was executed.
    QHash<int, double> moved;
    bool unvalued = false;
    // Own columns arrive after the shared ones: FirstOwnColumn is c.xccd and the next is c.dbje,
    // which is only read here and is not among lineColumns.
    doc.notices = m_store.loadLines(documentId, header.dbdh, u"c.xccd, c.dbje"_s, lineColumns, doc.lines, doc.loaded,
                                    [&](DocumentLine &line, ProductKind kind, const QSqlQuery &q) {
                                        const QVariant kept = q.value(DocumentStore::FirstOwnColumn + 1);
                                        if (kind == ProductKind::Profile) {
                                            line.length = q.value(DocumentStore::FirstOwnColumn).toDouble();
                                            // Loaded weights are shown unrounded; an edit of the quantity rounds them.
                                            line.theoreticalWeight = line.length * line.meterWeight * line.quantity / 1000;
                                            // Stock is looked up by the source warehouse's name,
                                            // and a missing stock row shows 0.
                                            line.stock = stock.stockQuantity(header.dcckmc, line.cpId, line.length).value_or(0);
                                        } else {
                                            line.stock = stock.stockQuantity(header.dcckmc, line.cpId).value_or(0);
                                        }
                                        line.price = stock.GetStockUnitPrice(header.dcckId, line.cpId,
                                                                             kind == ProductKind::Profile
                                                                                 ? std::optional(line.length)
                                                                                 : std::nullopt);
                                        // A null kept value marks the document for valuing; a
                                        // present one is remembered by line id.
                                        if (kept.isNull())
                                            unvalued = true;
                                        else
                                            moved.insert(line.id, kept.toDouble());
                                    });
    // A single unvalued line makes valueLines recompute every line, so the loop below must restore
    // the kept values afterwards.
    if (unvalued)
        valueLines(doc.lines, header.dcckId);
    for (QList<DocumentLine> *grid : {&doc.lines.profiles, &doc.lines.hardware}) {
        for (DocumentLine &line : *grid)
            line.amount = moved.value(line.id, line.amount);
    }
    return doc;
}

TransferSaveResult TransferStore::save(const TransferHeader &header, const DocumentLines &lines,
                                       const LoadedValues &loaded)
{
    return m_store.save(header.id, header.dbdh, headerValues(header), lineColumns, lines, loaded);
}

void TransferStore::priceProfile(DocumentLine &line, int warehouseId, const QString &warehouseName) const
{
    const StockServices stock(m_db);
    // Same weight formula as load but rounded to four decimals; price is read by warehouse id,
    // stock by warehouse name and bar length.
    line.theoreticalWeight = Money::round(line.length * line.meterWeight * line.quantity / 1000, 4);
    line.price = stock.GetStockUnitPrice(warehouseId, line.cpId, line.length);
    line.stock = stock.stockQuantity(warehouseName, line.cpId, line.length).value_or(0);
}

void TransferStore::priceHardware(DocumentLine &line, int warehouseId) const
{
    line.price = StockServices(m_db).GetStockUnitPrice(warehouseId, line.cpId);
}

void TransferStore::valueLines(DocumentLines &lines, int warehouseId) const
{
    // pending and valued are filled in step, so values.at(i) belongs to valued[i]; this relies on
    // pendingValues returning one value per pending line in order.
    QList<TransferValue::PendingLine> pending;
    QList<DocumentLine *> valued;
    for (const bool profile : {true, false}) {
        for (DocumentLine &line : profile ? lines.profiles : lines.hardware) {
            // Entry lines and lines without a product are skipped and keep their amount.
            if (line.isEntry() || line.cpId <= 0)
                continue;
            // Profiles come first and carry their bar length; hardware lines pass length 0.
            pending.append({line.cpId, profile, profile ? line.length : 0, line.quantity});
            valued << &line;
        }
    }
    // Without a warehouse every considered line gets 0 and nothing is queried.
    const QList<double> values = warehouseId > 0 ? TransferValue::pendingValues(m_db, warehouseId, pending)
                                                 : QList<double>(pending.size(), 0.0);
    for (qsizetype i = 0; i < valued.size(); ++i)
        valued[i]->amount = values.at(i);
}

double TransferStore::hardwareStock(int productId, const QString &warehouseName) const
{
    return StockServices(m_db).stockQuantity(warehouseName, productId).value_or(0);
}

QStringList TransferStore::stockedCodes(int warehouseId) const
{
    QStringList codes;
    // Any kcInfo row counts, whatever its quantity; distinct and order by give each code once,
    // sorted.
    QSqlQuery q = m_db.query(u"select distinct cpInfo.xcdm from kcInfo inner join cpInfo on kcInfo.cpId = cpInfo.AutoID "
                             "where kcInfo.ckId = ? order by cpInfo.xcdm"_s,
                             {warehouseId});
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

std::optional<TransferStockRow> TransferStore::stockRow(int kcInfoId) const
{
    return loadStockPick(m_db, kcInfoId);
}
