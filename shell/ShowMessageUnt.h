#pragma once

class AppContext;
class QWidget;
struct ReminderCounts;

// Shows the start-up reminder over the main window.
void showReminderPopup(AppContext &app, QWidget *mainWindow, const ReminderCounts &counts);
