#include "QueryWindows.h"

#include "AppContext.h"
#include "CRKMXBUnt.h"
#include "CommissionWindows.h"
#include "LineQueryWindows.h"
#include "SummaryWindows.h"
#include "WindowRegistry.h"

void registerQueryWindows(AppContext &app)
{
    [[maybe_unused]] WindowRegistry &windows = app.windows();
    [[maybe_unused]] Choosers &choosers = app.choosers();

    windows.registerMdiChild(WindowKind::PurchaseSummary,
                             [](AppContext &a, QWidget *parent) -> QWidget * { return new TRkhzF(a, parent); });
    windows.registerMdiChild(WindowKind::SalesSummary,
                             [](AppContext &a, QWidget *parent) -> QWidget * { return new TXshzF(a, parent); });
    windows.registerMdiChild(WindowKind::TransferSummary,
                             [](AppContext &a, QWidget *parent) -> QWidget * { return new TdbhzF(a, parent); });
    windows.registerMdiChild(WindowKind::PurchaseLineQuery,
                             [](AppContext &a, QWidget *parent) -> QWidget * { return new TRkSearchF(a, parent); });
    windows.registerMdiChild(WindowKind::SalesLineQuery,
                             [](AppContext &a, QWidget *parent) -> QWidget * { return new TXsSearchF(a, parent); });
    windows.registerMdiChild(WindowKind::TransferLineQuery,
                             [](AppContext &a, QWidget *parent) -> QWidget * { return new TDbSearchF(a, parent); });
    windows.registerDialog(WindowKind::InOutDetailReport,
                           [](AppContext &a, QWidget *owner) -> QDialog * { return new TCRKMXBFrm(a, owner); });
    windows.registerDialog(WindowKind::CommissionQuery, [](AppContext &a, QWidget *owner) -> QDialog * {
        auto *dialog = new QueryDialog(owner);
        dialog->setBody(new TYwytcSearchF(a, dialog));
        return dialog;
    });
    windows.registerDialog(WindowKind::PointsExchangeQuery, [](AppContext &a, QWidget *owner) -> QDialog * {
        auto *dialog = new QueryDialog(owner);
        dialog->setBody(new TJfdhSearchF(a, dialog));
        return dialog;
    });
}
