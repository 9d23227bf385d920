/*
 * Hands the shell the master-data windows. Each registerDialog call stores a factory that builds a
 * new dialog of its kind whenever the shell asks for one. The chooser slots of app are filled with
 * functions that run a list modally and give back the id picked. Product windows are registered
 * first, through registerProductWindows, then the import, party, list-editor and rule dialogs. The
 * factories and choosers keep app by reference, so app must outlive the registry and the choosers.
 */
#include "MasterdataWindows.h"

#include "AppContext.h"
#include "CpxlEditFrm.h"
#include "ImportUnt.h"
#include "GysFrm.h"
#include "HyjfSetFrm.h"
#include "KeHuInfoFrm.h"
#include "ListEditFrm.h"
#include "TcblSetFrm.h"
#include "WindowRegistry.h"
#include "cpImportUnt.h"

using namespace Qt::StringLiterals;

namespace {

// The six list editors differ only by their configuration; config is called anew for each dialog
// built, so every window gets its own ListEditConfig.
void registerListEditor(WindowRegistry &windows, WindowKind kind, ListEditConfig (*config)())
{
    windows.registerDialog(kind, [config](AppContext &app, QWidget *owner) { return new TListEditF(app, config(), owner); });
}

} // namespace

void registerMasterdataWindows(AppContext &app)
{
    [[maybe_unused]] WindowRegistry &windows = app.windows();
    [[maybe_unused]] Choosers &choosers = app.choosers();
    registerProductWindows(app);

    // The product tree opens it with the kind of its view in the preset ("kind": 1 or 2).
    windows.registerDialog(WindowKind::ProductImport,
                           [](AppContext &app, QWidget *owner, const WindowRequest &request) -> QDialog * {
                               auto *dialog = new TcpImportFrm(app, owner);
                               // Without a kind in the preset the import takes 1.
                               dialog->setKind(request.preset.value(u"kind"_s, 1).toInt());
                               return dialog;
                           });
    // Runs the import dialog modally on the stack: a cancel gives nullopt, an accept gives its
    // parameters.
    choosers.stockImportParams = [&app](QWidget *owner) -> std::optional<StockImportParams> {
        TImportFrm dialog(app, owner);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.params();
    };

    windows.registerDialog(WindowKind::Suppliers, [](AppContext &app, QWidget *owner) { return new TGysF(app, owner); });
    windows.registerDialog(WindowKind::Customers, [](AppContext &app, QWidget *owner) { return new TKeHuF(app, owner); });
    registerListEditor(windows, WindowKind::Units, &ListEditConfig::units);
    registerListEditor(windows, WindowKind::Colours, &ListEditConfig::colours);
    registerListEditor(windows, WindowKind::Packagings, &ListEditConfig::packagings);
    registerListEditor(windows, WindowKind::ProcessingRequirements, &ListEditConfig::processings);
    registerListEditor(windows, WindowKind::Warehouses, &ListEditConfig::warehouses);
    registerListEditor(windows, WindowKind::Staff, &ListEditConfig::staff);
    windows.registerDialog(WindowKind::PointsRule, [](AppContext &app, QWidget *owner) { return new THyjfSetF(app, owner); });
    windows.registerDialog(WindowKind::CommissionRule,
                           [](AppContext &app, QWidget *owner) { return new TTcblSetF(app, owner); });

    // Each chooser opens its list modally as a chooser under caption and yields chosenId only on
    // accept, otherwise nullopt.
    choosers.supplier = [&app](QWidget *owner, const QString &caption) {
        TGysF list(app, owner);
        list.setChooser(caption);
        return list.exec() == QDialog::Accepted ? list.chosenId() : std::nullopt;
    };
    choosers.customer = [&app](QWidget *owner, const QString &caption) {
        TKeHuF list(app, owner);
        list.setChooser(caption);
        return list.exec() == QDialog::Accepted ? list.chosenId() : std::nullopt;
    };
    choosers.warehouse = [&app](QWidget *owner, const QString &caption) {
        // Same configuration as the Warehouses editor, so choosing shows the list that editor
        // edits.
        TListEditF list(app, ListEditConfig::warehouses(), owner);
        list.setChooser(caption);
        return list.exec() == QDialog::Accepted ? list.chosenId() : std::nullopt;
    };
}
