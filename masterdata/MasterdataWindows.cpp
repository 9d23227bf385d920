#include "MasterdataWindows.h"

#include "AppContext.h"
#include "GysFrm.h"
#include "HyjfSetFrm.h"
#include "KeHuInfoFrm.h"
#include "ListEditFrm.h"
#include "TcblSetFrm.h"
#include "WindowRegistry.h"

namespace {

void registerListEditor(WindowRegistry &windows, WindowKind kind, ListEditConfig (*config)())
{
    windows.registerDialog(kind, [config](AppContext &app, QWidget *owner) { return new TListEditF(app, config(), owner); });
}

} // namespace

void registerMasterdataWindows(AppContext &app)
{
    [[maybe_unused]] WindowRegistry &windows = app.windows();
    [[maybe_unused]] Choosers &choosers = app.choosers();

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
        TListEditF list(app, ListEditConfig::warehouses(), owner);
        list.setChooser(caption);
        return list.exec() == QDialog::Accepted ? list.chosenId() : std::nullopt;
    };
}
