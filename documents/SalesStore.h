#pragma once

#include "Choosers.h"
#include "DocumentLines.h"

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

struct SalesDocument
{
    SalesHeader header;
    DocumentLines lines;
    // Lines that could not be shown (their product is gone), said to the user.
    QStringList notices;
};

// What a save did. Nothing in the editor changes until it has succeeded, so a
// failed save can be repeated as it was.
struct SalesSaveResult
{
    // Empty when saved; else why nothing was written.
    QString refusal;
    int headerId = 0;
    // The number the document was saved under, and the one the opener gave it when
    // that had been taken meanwhile (empty otherwise).
    QString number;
    QString takenNumber;
    // The ids of the profile and hardware lines, in line order (entry lines 0).
    QList<int> profileIds;
    QList<int> hardwareIds;

    bool saved() const { return refusal.isEmpty(); }
};

// A stock row as the stock chooser hands it over: the product and the row's bar length.
struct StockPick
{
    ProductRow product;
    double xccd = 0;
    QString maker;
    QString series;
};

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

    // Writes the header, the lines and the queued deletions together. A document
    // another workstation executed since it was opened is refused; one it deleted, or
    // a stored line it deleted that is saved again, throws VanishedRow. A new document whose number was
    // taken meanwhile gets the next free number. Throws DbError when the database
    // fails; nothing is written then.
    SalesSaveResult save(const SalesHeader &header, const DocumentLines &lines);

    // The price of the product on the customer's latest sale (latest date, then the
    // latest document and line), else the product's retail price lsdj, else 0. A
    // customer id of 0 or less asks for the retail price only.
    double defaultPrice(int customerId, int productId) const;

    // The stock row with its product, series and maker; nothing when it is gone.
    std::optional<StockPick> stockRow(int kcInfoId) const;

private:
    Db &m_db;
};
