#pragma once

class AppContext;

// Registers the windows and choosers of the queries and statistics with the shell.
void registerQueryWindows(AppContext &app);
