#include "DocumentWindows.h"

#include "AppContext.h"
#include "DocumentListFrm.h"
#include "RkdEditFrm.h"
#include "WindowRegistry.h"

void registerDocumentWindows(AppContext &app)
{
    [[maybe_unused]] WindowRegistry &windows = app.windows();
    [[maybe_unused]] Choosers &choosers = app.choosers();

    windows.registerDialog(WindowKind::PurchaseEditor,
                           [](AppContext &app, QWidget *owner, const WindowRequest &request) {
                               return new TRkdEditF(app, request, owner);
                           });
    windows.registerMdiChild(WindowKind::PurchaseList, [](AppContext &app, QWidget *parent) { return new TRkdF(app, parent); });
    windows.registerMdiChild(WindowKind::SalesList, [](AppContext &app, QWidget *parent) { return new TXsdF(app, parent); });
    windows.registerMdiChild(WindowKind::TransferList, [](AppContext &app, QWidget *parent) { return new TDbdF(app, parent); });
}
