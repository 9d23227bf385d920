#include "MasterdataWindows.h"

#include "AppContext.h"
#include "CpxlEditFrm.h"
#include "WindowRegistry.h"

void registerMasterdataWindows(AppContext &app)
{
    [[maybe_unused]] WindowRegistry &windows = app.windows();
    [[maybe_unused]] Choosers &choosers = app.choosers();
    registerProductWindows(app);
}
