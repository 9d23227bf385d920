#pragma once

class AppContext;

// Registers the windows and choosers of the master data with the shell.
void registerMasterdataWindows(AppContext &app);
