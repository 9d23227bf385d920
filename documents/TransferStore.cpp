#include "TransferStore.h"

#include "Db.h"
#include "Money.h"
#include "StockServices.h"

using namespace Qt::StringLiterals;

namespace {

DocumentStore::HeaderValues headerValues(const TransferHeader &header)
{
    return {{u"dbrq"_s, u"dbr"_s, u"dcckId"_s, u"drckId"_s},
            {header.dbrq, header.dbr, DocumentStore::idOrNull(header.dcckId), DocumentStore::idOrNull(header.drckId)},
            {u"zxzt"_s},
            {header.zxzt}};
}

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
    RowReader row = m_store.loadHeader(u"select m.AutoID, m.dbdh, m.dbrq, m.dbr, m.dcckId, m.drckId, m.zxzt, s.ckmc, "
                                           "d.ckmc from dbd_m m left join ckInfo s on s.AutoID = m.dcckId "
                                           "left join ckInfo d on d.AutoID = m.drckId where m.AutoID = ?"_s,
                                           documentId, headerValues({}).columns, doc.loaded);
    TransferHeader &header = doc.header;
    row >> header.id >> header.dbdh >> header.dbrq >> header.dbr >> header.dcckId >> header.drckId >> header.zxzt
        >> header.dcckmc >> header.drckmc;

    const StockServices stock(m_db);
    doc.notices = m_store.loadLines(documentId, header.dbdh, u"c.xccd"_s, lineColumns, doc.lines, doc.loaded,
                                    [&](DocumentLine &line, ProductKind kind, const QSqlQuery &q) {
                                        if (kind == ProductKind::Profile) {
                                            line.length = q.value(DocumentStore::FirstOwnColumn).toDouble();
                                            // Loaded weights are shown unrounded; an edit of the quantity rounds them.
                                            line.theoreticalWeight = line.length * line.meterWeight * line.quantity / 1000;
                                            line.price = stock.GetStockUnitPrice(header.dcckId, line.cpId, line.length);
                                            line.amount = line.theoreticalWeight * line.price;
                                            line.stock = stock.stockQuantity(header.dcckmc, line.cpId, line.length).value_or(0);
                                        } else {
                                            priceHardware(line);
                                            line.stock = stock.stockQuantity(header.dcckmc, line.cpId).value_or(0);
                                        }
                                    });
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
    line.theoreticalWeight = Money::round(line.length * line.meterWeight * line.quantity / 1000, 4);
    line.price = stock.GetStockUnitPrice(warehouseId, line.cpId, line.length);
    line.amount = line.theoreticalWeight * line.price;
    line.stock = stock.stockQuantity(warehouseName, line.cpId, line.length).value_or(0);
}

void TransferStore::priceHardware(DocumentLine &line) const
{
    line.price = StockServices(m_db).GetAveragePurchasePrice(line.cpId);
    line.amount = line.price * line.quantity;
}

double TransferStore::hardwareStock(int productId, const QString &warehouseName) const
{
    return StockServices(m_db).stockQuantity(warehouseName, productId).value_or(0);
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
    return loadStockPick(m_db, kcInfoId);
}
