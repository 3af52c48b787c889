#include "game/scene/minigame.h"

namespace game
{
MinigameEvents& MinigameLoadedEvent()
{
    return NamedEvent<MinigamePtr>("minigame", "loaded");
}

MinigameEvents& MinigameStartedEvent()
{
    return NamedEvent<MinigamePtr>("minigame", "started");
}

MinigameEvents& MinigameCompletedEvent()
{
    return NamedEvent<MinigamePtr>("minigame", "completed");
}

MinigameEvents& MinigameSkipedEvent()
{
    return NamedEvent<MinigamePtr>("minigame", "skiped");
}

MinigameEvents& MinigameClosedEvent()
{
    return NamedEvent<MinigamePtr>("minigame", "closed");
}
} // namespace game
