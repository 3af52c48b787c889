#include "game/registration.h"

#include "game/app/layout.h"

namespace game
{
void RegisterGame()
{
    RegisterLayoutWidgetType();
}

void UnregisterGame()
{
    // The widget types hold no resources: templates loaded later still find them.
}
} // namespace game
