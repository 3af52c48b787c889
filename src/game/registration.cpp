#include "game/registration.h"

#include "game/app/base_game_window.h"
#include "game/app/game_save.h"
#include "game/app/layout.h"

namespace game
{
void RegisterGame()
{
    RegisterLayoutWidgetType();
    RegisterGameWindowTypes();
    RegisterDamagedSaveKinds();
}

void UnregisterGame()
{
    // The widget types hold no resources: templates loaded later still find them.
}
} // namespace game
