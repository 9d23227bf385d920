#include "MasterdataWindows.h"

#include "AppContext.h"
#include "ImportUnt.h"
#include "WindowRegistry.h"
#include "cpImportUnt.h"

using namespace Qt::StringLiterals;

void registerMasterdataWindows(AppContext &app)
{
    [[maybe_unused]] WindowRegistry &windows = app.windows();
    [[maybe_unused]] Choosers &choosers = app.choosers();

    // The product tree opens it with the kind of its view in the preset ("kind": 1 or 2).
    windows.registerDialog(WindowKind::ProductImport,
                           [](AppContext &app, QWidget *owner, const WindowRequest &request) -> QDialog * {
                               auto *dialog = new TcpImportFrm(app, owner);
                               dialog->setKind(request.preset.value(u"kind"_s, 1).toInt());
                               return dialog;
                           });
    choosers.stockImportParams = [&app](QWidget *owner) -> std::optional<StockImportParams> {
        TImportFrm dialog(app, owner);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.params();
    };
}
