#pragma once
// The named events of the game's own widgets: a slide widget slid in ("shown") or out ("hidden"), fired with the
// widget, then under its id; a skin chosen for the skin widgets of one id.
#include "core/misc/fixed_string.h"
#include "game/base/events.h"

namespace game
{
class CSlideWidget;

using SlideEvents = CEvents<CSlideWidget*>;

SlideEvents& SlideEventsRoot();
// "shown", "hidden"
SlideEvents& SlideShownEvent();
SlideEvents& SlideHiddenEvent();

// Fired under a skin widget's id with the skin's name; it lies in the registry of "note" / "add".
inline constexpr EventPath<lk::String<char, 88>> kSkinPath{"skin"};
// "skin": the skin widgets listen to its sub-event of their own id.
CEvents<lk::String<char, 88>>& SkinEvent();
} // namespace game
