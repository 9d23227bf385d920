#pragma once

#include "DocumentStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class Db;

// The header of a purchase document (rkd_m) as the editor holds it.
struct PurchaseHeader
{
    int id = 0;                 // 0 until the document is first saved
    QString rkbh;
    QDateTime rksj;
    int ckId = 0;
    int gysId = 0;
    QString czr;
    QString zxzt;
    QString jszt;
    bool isth = false;
    double yf = 0;
    double zzl = 0;
    // Shown beside the ids; not stored.
    QString ckmc;
    QString gysmc;
};

using PurchaseDocument = StoredDocument<PurchaseHeader>;
using PurchaseSaveResult = DocumentSaveResult;

// Loads a purchase document by id and saves it with its lines in one transaction.
class PurchaseStore
{
public:
    explicit PurchaseStore(Db &db);

    // The header and its lines; lines whose product no longer exists are left out
    // and named in notices. Throws VanishedRow when there is no such document.
    PurchaseDocument load(int documentId) const;

    // Writes the header, the lines and the queued deletions together, as
    // DocumentStore::save says: a stored document against the values it was loaded
    // with (nothing for a new one).
    PurchaseSaveResult save(const PurchaseHeader &header, const DocumentLines &lines,
                            const LoadedValues &loaded = {});

    // The first product with the code, within the series when one is given; the code
    // entry of the line grids.
    std::optional<ProductRow> productByCode(const QString &code, std::optional<int> seriesId = {}) const;

private:
    Db &m_db;
    DocumentStore m_store;
};
