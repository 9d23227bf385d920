/*
 * Defines fillPickListsAtStartUp, which takes the context and does nothing with it.
 */
#include "PickLists.h"

void fillPickListsAtStartUp(AppContext &)
{
}
