#include "game/app/level_events.h"

#include "qe/level.h"

namespace game
{
LevelEvents& LevelEventsRoot()
{
    return EventRegistry<qe::CLevel*>();
}

LevelEvents& LevelStartedEvent()
{
    return NamedEvent<qe::CLevel*>("level", "started");
}

LevelEvents& LevelCompletedEvent()
{
    return NamedEvent<qe::CLevel*>("level", "completed");
}

void FireLevelEvent(LevelEvents& event, qe::CLevel* level)
{
    event.FireWithName(level, level ? EventName(level->GetId().c_str()) : EventName());
}
} // namespace game
