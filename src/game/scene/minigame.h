#pragma once
// The game's minigame base as far as the game framework uses it: reference-counted, answering whether it offers the
// skip, and announced through the named events of the channel "minigame" (fired with the minigame, then under its
// name). The puzzles and their state come with the scene-play widgets.
#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/ref_counted_obj.h"
#include "game/base/events.h"
#include "qe/minigame_base.h"

namespace game
{
class CMinigame : public qe::CMinigameBase, public lk::misc::CRefCountedObj
{
public:
    // Every minigame but the tomb puzzle and the weapon offers the skip.
    virtual bool UsesSkip() const { return true; }
};

using MinigamePtr = boost::intrusive_ptr<CMinigame>;
using MinigameEvents = CEvents<MinigamePtr>;

MinigameEvents& MinigameEventsRoot();
// "loaded" / "minigame", "started" / "minigame" and so on
MinigameEvents& MinigameLoadedEvent();
MinigameEvents& MinigameStartedEvent();
MinigameEvents& MinigameCompletedEvent();
MinigameEvents& MinigameSkipedEvent();
MinigameEvents& MinigameClosedEvent();
} // namespace game
