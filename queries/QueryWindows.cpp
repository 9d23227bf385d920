#include "QueryWindows.h"

#include "AppContext.h"
#include "WindowRegistry.h"

void registerQueryWindows(AppContext &app)
{
    [[maybe_unused]] WindowRegistry &windows = app.windows();
    [[maybe_unused]] Choosers &choosers = app.choosers();
}
