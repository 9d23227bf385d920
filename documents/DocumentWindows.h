#pragma once

class AppContext;

// Registers the windows and choosers of the documents, settlement and synthesis with the shell.
void registerDocumentWindows(AppContext &app);
