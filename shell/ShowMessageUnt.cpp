/*
 * Defines showReminderPopup, whose body uses none of its arguments.
 */
#include "ShowMessageUnt.h"

void showReminderPopup(AppContext &, QWidget *, const ReminderCounts &)
{
}
