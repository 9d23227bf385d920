/*
 * Runs the execution of a stored document on the user's behalf: checks the kind's execute right
 * and that a document is chosen, reads the document to refuse one already executed, asks for
 * confirmation, then lets DocumentExecution execute it and turns each outcome into a warning. A
 * DbError up to the commit is shown and returns false. After success the registry is told the
 * kind's list changed, the caller's refresh runs, and the success message is shown; true means
 * executed.
 */
#include "ExecuteDocument.h"

#include "AppContext.h"
#include "DocumentExecution.h"
#include "Messages.h"
#include "VanishedRow.h"
#include "WindowRegistry.h"

using namespace Qt::StringLiterals;

ExecuteDocument::ExecuteDocument(AppContext &app)
    : m_app(app)
{
}

bool ExecuteDocument::execute(DocumentKind kind, int documentId, const std::function<void()> &refresh)
{
    Messages &messages = m_app.messages();
    const DocumentKindInfo &info = DocumentKindInfo::of(kind);
    QString number;
    try {
        // An empty executeRight means the kind needs no right to execute.
        if (!info.executeRight.isEmpty() && !m_app.HasPermission(info.executeRight)) {
            messages.warn(u"您没有此权限,请联系管理员"_s);
            return false;
        }
        if (documentId <= 0) {
            messages.warn(u"请选择一条记录!"_s);
            return false;
        }
        DocumentExecution execution(m_app.db(), m_app.pointsRule().kgPerPoint);
        // This read only lets the question name the number and refuse early; execute checks again,
        // since another workstation may execute the document between the question and the click.
        const std::optional<DocumentExecution::Document> document = execution.find(kind, documentId);
        // Gone before the question, only the noun is known; after the question the number is
        // added, as at the Missing case.
        if (!document)
            throw VanishedRow(info.noun);
        number = document->number;
        if (document->executed) {
            messages.warn(info.executedRefusal.arg(number));
            return false;
        }
        // Declining returns false with nothing written.
        if (!messages.ask(info.executeQuestion.arg(number)))
            return false;

        // No box is shown while the transaction holds its locks.
        switch (execution.execute(kind, documentId)) {
        case DocumentExecution::Outcome::Executed:
            break;
        case DocumentExecution::Outcome::AlreadyExecuted:
            messages.warn(info.executedRefusal.arg(number));
            return false;
        case DocumentExecution::Outcome::Missing:
            throw VanishedRow(info.noun, number);
        case DocumentExecution::Outcome::PartyMissing:
            messages.warn(u"%1[%2]的%3已不存在,无法执行!"_s.arg(info.noun, number, info.partyLabel));
            return false;
        case DocumentExecution::Outcome::WarehouseMissing:
            messages.warn(u"%1[%2]的仓库已不存在,无法执行!"_s.arg(info.noun, number));
            return false;
        case DocumentExecution::Outcome::ProductMissing:
            messages.warn(u"%1[%2]中有明细的产品已不存在,无法执行!"_s.arg(info.noun, number));
            return false;
        case DocumentExecution::Outcome::NoPointsRule:
            messages.warn(u"会员积分规则未设置或无法读取,请先在会员积分设置中设置后再执行销售单!"_s);
            return false;
        }
    } catch (const DbError &e) {
        showFailure(messages, e);
        return false;
    }
    // Announced before the refresh, so other open lists of the kind update even when the refresh
    // throws.
    m_app.windows().announceDocumentsChanged(info.list);
    try {
        if (refresh)
            refresh();
    } catch (const DbError &e) {
        // The execution is committed; only the refresh failed.
        messages.error(e.text());
        // The result stays true and the success message is skipped, since the execution cannot be
        // undone here.
        return true;
    }
    messages.info(info.executeSuccess.arg(number));
    return true;
}
