#pragma once

#include "DocumentStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class Db;

// The header of a transfer document (dbd_m) as the editor holds it.
struct TransferHeader
{
    int id = 0;                 // 0 until the document is first saved
    QString dbdh;
    QDateTime dbrq;
    QString dbr;
    int dcckId = 0;             // where the goods come from
    int drckId = 0;             // where they go
    QString zxzt;
    // Shown beside the ids; not stored.
    QString dcckmc;
    QString drckmc;
};

using TransferDocument = StoredDocument<TransferHeader>;
using TransferSaveResult = DocumentSaveResult;
// A stock row as the stock chooser hands it over: its product and bar length.
using TransferStockRow = StockPick;

// Loads a transfer document by id, saves it with its lines in one transaction, and
// values its lines for display from the stock of the source warehouse. A transfer
// line stores product, quantity, bar length and remark; what it moved is kept when it
// is executed. Prices, amounts and stock figures are shown, never saved.
class TransferStore
{
public:
    explicit TransferStore(Db &db);

    // The header and its lines, priced from the source warehouse; lines whose product
    // no longer exists are left out and named in notices. Throws VanishedRow when
    // there is no such document.
    TransferDocument load(int documentId) const;

    // Writes the header, the lines and the queued deletions together, as
    // DocumentStore::save says: a stored document against the values it was loaded
    // with (nothing for a new one).
    TransferSaveResult save(const TransferHeader &header, const DocumentLines &lines,
                            const LoadedValues &loaded = {});

    // A profile line's weight (rounded to four decimals), unit value per kilogram at
    // the source warehouse and bars in stock there for its bar length.
    void priceProfile(DocumentLine &line, int warehouseId, const QString &warehouseName) const;
    // A hardware line's value per piece at the source warehouse (its stock is left alone).
    void priceHardware(DocumentLine &line, int warehouseId) const;
    // Every line's amount: what executing the lines from the warehouse would move now
    // (TransferValue).
    void valueLines(DocumentLines &lines, int warehouseId) const;
    // The quantity of the product in stock at the warehouse, any bar length; 0 without a row.
    double hardwareStock(int productId, const QString &warehouseName) const;

    // Every product code stocked at the warehouse, profiles and hardware alike, in any
    // quantity (zero included).
    QStringList stockedCodes(int warehouseId) const;

    // The stock row with its product, maker and series; nothing when it is gone.
    std::optional<TransferStockRow> stockRow(int kcInfoId) const;

private:
    Db &m_db;
    DocumentStore m_store;
};
