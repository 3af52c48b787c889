/*
 * Both creators defer to MakeGenericDialog and differ only in the flag that asks for a title.
 */
#include "game/app/generic_dialogs.h"

#include "game/frontend/generic_dialog.h"

namespace game
{
CGenericDialog* CreateGenericDialog(int32_t kind)
{
    return MakeGenericDialog(kind, false);
}

CGenericDialog* CreateTitledGenericDialog(int32_t kind)
{
    return MakeGenericDialog(kind, true);
}
} // namespace game
