#include "game/scene/minigame.h"

namespace game
{
MinigameEvents& MinigameEventsRoot()
{
    return EventRegistry<MinigamePtr>();
}

MinigameEvents& MinigameLoadedEvent()
{
    static MinigameEvents& event = EventPath<MinigamePtr>{"loaded", "minigame"}.Get();
    return event;
}

MinigameEvents& MinigameStartedEvent()
{
    static MinigameEvents& event = EventPath<MinigamePtr>{"started", "minigame"}.Get();
    return event;
}

MinigameEvents& MinigameCompletedEvent()
{
    static MinigameEvents& event = EventPath<MinigamePtr>{"completed", "minigame"}.Get();
    return event;
}

MinigameEvents& MinigameSkipedEvent()
{
    static MinigameEvents& event = EventPath<MinigamePtr>{"skiped", "minigame"}.Get();
    return event;
}

MinigameEvents& MinigameClosedEvent()
{
    static MinigameEvents& event = EventPath<MinigamePtr>{"closed", "minigame"}.Get();
    return event;
}
} // namespace game
