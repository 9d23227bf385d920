#pragma once

#include "DocumentStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class Db;

// The header of a sales document (xsd_m) as the editor holds it.
struct SalesHeader
{
    int id = 0;                 // 0 until the document is first saved
    QString xsbh;
    QDateTime xsrq;
    int ckId = 0;
    int khId = 0;
    QString fhr;
    QString ywy;
    QString thfs;
    QString sfxyjg;
    double yf = 0;
    double bzshl = 0;
    bool isth = false;
    QString zxzt;
    QString jszt;
    double zzl = 0;
    // Shown beside the ids; not stored.
    QString ckmc;
    QString khmc;
};

using SalesDocument = StoredDocument<SalesHeader>;
using SalesSaveResult = DocumentSaveResult;

// Loads a sales document by id and saves it with its lines in one transaction.
class SalesStore
{
public:
    explicit SalesStore(Db &db);

    // The header and its lines, each profile line with the document warehouse's stock
    // of its product and bar length (-1 without a stock row). Lines whose product no
    // longer exists are left out and named in notices. Throws VanishedRow when there
    // is no such document.
    SalesDocument load(int documentId) const;

    // Writes the header, the lines and the queued deletions together, as
    // DocumentStore::save says: a stored document against the values it was loaded
    // with (nothing for a new one).
    SalesSaveResult save(const SalesHeader &header, const DocumentLines &lines,
                            const LoadedValues &loaded = {});

    // The price of the product on the customer's latest sale (latest date, then the
    // latest document and line), else the product's retail price lsdj, else 0. A
    // customer id of 0 or less asks for the retail price only.
    double defaultPrice(int customerId, int productId) const;

    // The stock row with its product, series and maker; nothing when it is gone.
    std::optional<StockPick> stockRow(int kcInfoId) const;

private:
    Db &m_db;
    DocumentStore m_store;
};
