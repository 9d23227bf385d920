/*
 * Registers with the app's window registry a factory for each document window: the purchase, sales
 * and transfer editors as dialogs built from the request, their lists as MDI children, the
 * settlement window, the other-costs dialog filtered by the request's preset dates, and the
 * material synthesis dialog. It also sets the choosers' pointsExchange to a modal dialog for a
 * customer. The registry owns the factories and calls them when a window of that kind is asked
 * for.
 */
#include "DocumentWindows.h"

#include "AppContext.h"
#include "DbdEditFrm.h"
#include "DocumentListFrm.h"
#include "RkdEditFrm.h"
#include "ClhcFrm.h"
#include "JfdhFrm.h"
#include "JieSuanFrm.h"
#include "OtherMoneyFrm.h"
#include "WindowRegistry.h"
#include "XsdEditFrm.h"

#include <QDate>

using namespace Qt::StringLiterals;

void registerDocumentWindows(AppContext &app)
{
    [[maybe_unused]] WindowRegistry &windows = app.windows();
    [[maybe_unused]] Choosers &choosers = app.choosers();

    // Each editor is handed the request unchanged, so what it says about the document to open is
    // read by the editor itself.
    windows.registerDialog(WindowKind::PurchaseEditor,
                           [](AppContext &app, QWidget *owner, const WindowRequest &request) {
                               return new TRkdEditF(app, request, owner);
                           });
    windows.registerDialog(WindowKind::SalesEditor, [](AppContext &app, QWidget *owner, const WindowRequest &request) {
        return new TXsdEditF(app, request, owner);
    });
    windows.registerDialog(WindowKind::TransferEditor,
                           [](AppContext &app, QWidget *owner, const WindowRequest &request) {
                               return new TDbdEditF(app, request, owner);
                           });
    // The list windows take only their parent, so a request for one of these kinds carries nothing
    // they use.
    windows.registerMdiChild(WindowKind::PurchaseList, [](AppContext &app, QWidget *parent) { return new TRkdF(app, parent); });
    windows.registerMdiChild(WindowKind::SalesList, [](AppContext &app, QWidget *parent) { return new TXsdF(app, parent); });
    windows.registerMdiChild(WindowKind::TransferList, [](AppContext &app, QWidget *parent) { return new TDbdF(app, parent); });
    // ids: the customers the reminder found due; their sales orders are listed.
    windows.registerMdiChild(WindowKind::Settlement, [](AppContext &app, QWidget *parent, const WindowRequest &request) {
        // With no ids the window is returned as constructed, without the due-customer listing.
        auto *window = new TJieSuanF(app, parent);
        if (!request.ids.isEmpty())
            window->showDueCustomers(request.ids);
        return window;
    });
    // preset "from", "to": the days whose costs are listed first; none lists every cost.
    windows.registerDialog(WindowKind::OtherCosts, [](AppContext &app, QWidget *owner, const WindowRequest &request) {
        auto *window = new TOtherMoneyF(app, owner);
        CostFilter filter;
        // Each bound is set only when its key is present, so a preset with just "from" leaves "to"
        // as CostFilter defaults it.
        if (request.preset.contains(u"from"_s))
            filter.from = request.preset.value(u"from"_s).toDate();
        if (request.preset.contains(u"to"_s))
            filter.to = request.preset.value(u"to"_s).toDate();
        // The costs are loaded before the window is handed back, so it opens already filled.
        window->LoadCosts(filter);
        return window;
    });
    windows.registerDialog(WindowKind::MaterialSynthesis,
                           [](AppContext &app, QWidget *owner) { return new TClhcF(app, owner); });
    // The lambda keeps a reference to app, so the AppContext must outlive the choosers holding it;
    // exec blocks until the dialog closes, and the dialog is destroyed on return.
    choosers.pointsExchange = [&app](QWidget *owner, int customerId) {
        TJfdhF dialog(app, customerId, owner);
        dialog.exec();
    };
}
