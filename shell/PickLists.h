#pragma once

class AppContext;

// Fills the cached pick lists of the context at start-up, in the order the start-up
// asks for them.
void fillPickListsAtStartUp(AppContext &app);
