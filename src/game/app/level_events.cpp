/*
 * Each accessor resolves its event path once, on its first call, and keeps the reference; firing
 * passes the level's id as the name, or an empty name for a null level.
 */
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
    static LevelEvents& event = EventPath<qe::CLevel*>{"started", "level"}.Get();
    return event;
}

LevelEvents& LevelCompletedEvent()
{
    static LevelEvents& event = EventPath<qe::CLevel*>{"completed", "level"}.Get();
    return event;
}

void FireLevelEvent(LevelEvents& event, qe::CLevel* level)
{
    event.FireWithName(level, level ? EventName(level->GetId().c_str()) : EventName());
}
} // namespace game
