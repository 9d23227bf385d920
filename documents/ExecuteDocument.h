#pragma once

#include "DocumentKindInfo.h"

#include <QString>

#include <functional>

class AppContext;

// Executes a purchase, sales or transfer document into stock. After the rights check
// and the confirmation it runs one transaction: marks the document executed (only
// if no other workstation was first), moves its stock rows and, for purchases and
// sales, the supplier's or customer's balance and the customer's points. Nothing
// is ever undone; an executed document cannot be executed again.
//
// A list window's btnExec calls it with the focused row's document id (0 when no
// row is focused) and its own refresh, which runs after the commit and before the
// success message:
//
//     ExecuteDocument(m_app).execute(DocumentKind::Purchase, id, [this] { ClearFilter(); LoadList(...); });
//
// Every question, refusal and error is shown through the context's Messages.
class ExecuteDocument
{
public:
    explicit ExecuteDocument(AppContext &app);

    // True when the document was executed.
    bool execute(DocumentKind kind, int documentId, const std::function<void()> &refresh = {});

private:
    enum class Outcome { Executed, AlreadyExecuted, Missing, NoPointsRule };
    struct Header;
    struct Line;

    Header readHeader(DocumentKind kind, int documentId) const;
    QList<Line> readLines(DocumentKind kind, int documentId) const;
    Outcome run(DocumentKind kind, int documentId);
    void postPurchase(const Header &header, const QList<Line> &lines);
    void postSale(const Header &header, const QList<Line> &lines);
    void postTransfer(const Header &header, const QList<Line> &lines);

    AppContext &m_app;
};
