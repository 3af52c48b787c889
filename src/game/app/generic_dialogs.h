#pragma once
// The game's message box in one call: a new dialog of the kind (0 "ok", 1 "ok_cancel", 2 "yes_no"), untitled or
// titled. It is not shown and nobody holds it yet: the caller sets its texts and answers, takes it into a pointer
// and shows it as a modal window (a window that shows one already queues it).
#include <cstdint>

namespace game
{
class CGenericDialog;

CGenericDialog* CreateGenericDialog(int32_t kind);
CGenericDialog* CreateTitledGenericDialog(int32_t kind);
} // namespace game
