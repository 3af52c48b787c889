#pragma once
// The named events of the level sequence: "started" / "level" when the game window starts a level and
// "completed" / "level" when one is completed. Each fires with the level, to every listener, then to the child
// named by the level's id. A restored game fires neither.
#include "game/base/events.h"

namespace qe
{
class CLevel;
}

namespace game
{
using LevelEvents = CEvents<qe::CLevel*>;

// The registry root of the events that carry a level.
LevelEvents& LevelEventsRoot();
LevelEvents& LevelStartedEvent();
LevelEvents& LevelCompletedEvent();
// General listeners first, then those of the level's id (none for no level).
void FireLevelEvent(LevelEvents& event, qe::CLevel* level);
} // namespace game
