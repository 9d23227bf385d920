#pragma once

#include "DocumentKindInfo.h"

#include <QString>

#include <optional>

class Db;

// Executes a purchase, sales or transfer document into stock in one transaction:
// marks it executed (only if no other workstation was first), moves its stock rows
// and, for purchases and sales, the supplier's or customer's balance and the
// customer's points. Shows nothing; ExecuteDocument asks and tells the user.
class DocumentExecution
{
public:
    // PartyMissing, WarehouseMissing and ProductMissing: the supplier or customer, a
    // warehouse, or the product of a line was deleted; nothing is posted and the
    // document stays pending.
    enum class Outcome {
        Executed,
        AlreadyExecuted,
        Missing,
        NoPointsRule,
        PartyMissing,
        WarehouseMissing,
        ProductMissing
    };

    // What the user is asked about.
    struct Document
    {
        QString number;
        bool executed = false;
    };

    // kgPerPoint is the points rule's kilograms per point; empty when the rule is
    // unset or unreadable, which refuses every sale with lines.
    DocumentExecution(Db &db, std::optional<double> kgPerPoint);

    // The document as stored; empty when it no longer exists.
    std::optional<Document> find(DocumentKind kind, int documentId) const;
    // Throws DbError when the database fails; nothing is then written.
    Outcome execute(DocumentKind kind, int documentId);

private:
    Db &m_db;
    std::optional<double> m_kgPerPoint;
};
