#include "DocumentWindows.h"

#include "AppContext.h"
#include "WindowRegistry.h"

void registerDocumentWindows(AppContext &app)
{
    [[maybe_unused]] WindowRegistry &windows = app.windows();
    [[maybe_unused]] Choosers &choosers = app.choosers();
}
