#pragma once

#include "Choosers.h"
#include "DocumentLines.h"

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

struct PurchaseDocument
{
    PurchaseHeader header;
    DocumentLines lines;
    // Lines that could not be shown (their product is gone), said to the user.
    QStringList notices;
};

// What a save did. Nothing in the editor changes until it has succeeded, so a
// failed save can be repeated as it was.
struct PurchaseSaveResult
{
    // Empty when saved; else why nothing was written.
    QString refusal;
    int headerId = 0;
    // The number the document was saved under, and the one it was given by the opener
    // when that had been taken meanwhile (empty otherwise).
    QString number;
    QString takenNumber;
    // The ids of the profile and hardware lines, in line order (entry lines 0).
    QList<int> profileIds;
    QList<int> hardwareIds;

    bool saved() const { return refusal.isEmpty(); }
};

// Loads a purchase document by id and saves it with its lines in one transaction.
class PurchaseStore
{
public:
    explicit PurchaseStore(Db &db);

    // The header and its lines; lines whose product no longer exists are left out
    // and named in notices. Throws VanishedRow when there is no such document.
    PurchaseDocument load(int documentId) const;

    // Writes the header, the lines and the queued deletions together. A document
    // another workstation executed since it was opened is refused; one it deleted, or
    // a stored line it deleted that is saved again, throws VanishedRow. A new document whose number was
    // taken meanwhile gets the next free number. Throws DbError when the database
    // fails; nothing is written then.
    PurchaseSaveResult save(const PurchaseHeader &header, const DocumentLines &lines);

    // The first product with the code, within the series when one is given; the code
    // entry of the line grids.
    std::optional<ProductRow> productByCode(const QString &code, std::optional<int> seriesId = {}) const;

private:
    Db &m_db;
};

// Serialises the numbering of new documents of one kind across workstations until
// the transaction ends, so that reading the highest number and writing the next one
// cannot interleave.
void lockDocumentNumbering(Db &db, const QString &kind);

// For the three document stores: a guarded update of a stored header changed no row.
// Returns executedRefusal while the document is still there (another workstation
// executed it); throws VanishedRow when it deleted it.
QString unchangedHeaderRefusal(Db &db, const QString &headerTable, int documentId, const QString &noun,
                               const QString &number, const QString &executedRefusal);
// Throws VanishedRow unless the update of a stored line changed a row.
void expectLineChanged(int changedRows, const QString &noun, const QString &number);
