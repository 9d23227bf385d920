/*
 * Binds each query and statistics window kind to a factory in the application's window registry,
 * and installs the stock-row chooser among the shared choosers. MDI children are built with a
 * parent widget and dialogs with an owner. The stock warning dialog also reads a preset from the
 * request, and the commission and points exchange queries put their body widget inside a generic
 * QueryDialog.
 */
#include "QueryWindows.h"

#include "AppContext.h"
#include "CRKMXBUnt.h"
#include "KczhcxFrm.h"
#include "KcTjFrm.h"
#include "KcyjSearchFrm.h"
#include "CommissionWindows.h"
#include "LineQueryWindows.h"
#include "SettlementStatsWindows.h"
#include "SummaryWindows.h"
#include "WindowRegistry.h"

using namespace Qt::StringLiterals;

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
    windows.registerDialog(WindowKind::StockQuery,
                           [](AppContext &a, QWidget *owner) -> QDialog * { return new TKczhcxF(a, owner); });
    // The lambda holds app by reference, so the AppContext must outlive the choosers. Each call
    // builds a modal TKczhcxF on the stack and sets the caption only when one is given. It then
    // copies the kind filter and the pick callback, and returns the chosen row, or nothing when
    // the dialog is not accepted.
    choosers.stockRow = [&app](QWidget *owner, const ChooserOptions &options,
                               const Choosers::StockPick &onPick) -> std::optional<int> {
        TKczhcxF chooser(app, owner);
        if (!options.caption.isEmpty())
            chooser.setWindowTitle(options.caption);
        chooser.KindFilter = options.kindFilter;
        chooser.setChooser(onPick, options.returnOnChoose);
        if (chooser.exec() != QDialog::Accepted)
            return std::nullopt;
        return chooser.chosen();
    };
    windows.registerMdiChild(WindowKind::RealTimeStock,
                             [](AppContext &a, QWidget *parent) -> QWidget * { return new TKcTjF(a, parent); });
    // The reminder presets the case as "limitItem"; the menu opens it on "全部".
    windows.registerDialog(WindowKind::StockWarningQuery,
                           [](AppContext &a, QWidget *owner, const WindowRequest &request) -> QDialog * {
                               auto *dialog = new TKcyjSearchF(a, owner);
                               // A request without a limitItem preset passes 0.
                               dialog->setLimitItem(request.preset.value(u"limitItem"_s, 0).toInt());
                               return dialog;
                           });
    windows.registerMdiChild(WindowKind::ProfitAnalysis,
                             [](AppContext &a, QWidget *parent) -> QWidget * { return new TLrfxF(a, parent); });
    windows.registerMdiChild(WindowKind::PurchaseSettlementStats,
                             [](AppContext &a, QWidget *parent) -> QWidget * { return new TJhjstjF(a, parent); });
    windows.registerMdiChild(WindowKind::SalesSettlementStats,
                             [](AppContext &a, QWidget *parent) -> QWidget * { return new TXsjstjF(a, parent); });
    windows.registerMdiChild(WindowKind::PaymentStats,
                             [](AppContext &a, QWidget *parent) -> QWidget * { return new TFklsztjF(a, parent); });
    windows.registerDialog(WindowKind::CommissionQuery, [](AppContext &a, QWidget *owner) -> QDialog * {
        // Both query dialogs share the QueryDialog frame, and only the body differs. The body is
        // created with the dialog as its parent.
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
