#pragma once

#include "DocumentKindInfo.h"

#include <functional>

class AppContext;

// Executes a purchase, sales or transfer document into stock, as a list window's
// btnExec asks: the rights check, the confirmation, then DocumentExecution's one
// transaction, and the messages. Nothing is ever undone; an executed document
// cannot be executed again.
//
// The list window calls it with the focused row's document id (0 when no row is
// focused) and its own refresh, which runs after the commit and before the success
// message:
//
//     ExecuteDocument(m_app).execute(DocumentKind::Purchase, id, [this] { reloadInPlace(); });
//
// Every question, refusal and error is shown through the context's Messages.
class ExecuteDocument
{
public:
    explicit ExecuteDocument(AppContext &app);

    // True when the document was executed.
    bool execute(DocumentKind kind, int documentId, const std::function<void()> &refresh = {});

private:
    AppContext &m_app;
};
