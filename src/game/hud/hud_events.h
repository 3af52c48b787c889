#pragma once
// The named events of the HUD. Without arguments: a hint and a skip becoming ready or being used, the map activated.
// With a text: a note added to the notepad (with the note's id). With a hint search's result: the search applied.
#include "core/misc/fixed_string.h"
#include "game/base/events.h"

namespace game
{
class CHintTargetFinder;

using PlainEvents = CEvents<>;
using NoteEvents = CEvents<lk::String<char, 88>>;

// The registry of events without arguments ("hint", "skip", "rate", "map").
PlainEvents& HintEventsRoot();
// "hint" / "ready", "hint" / "apply"
PlainEvents& HintReadyEvent();
PlainEvents& HintApplyEvent();
// "skip" / "ready", "skip" / "apply"
PlainEvents& SkipReadyEvent();
PlainEvents& SkipApplyEvent();
// Fired by "activate_map"; the notepad button listens.
inline constexpr EventPath<> kMapActivatePath{"map", "activate"};

// The registry of events with one text ("note"; and "skin", the skin widgets' own).
NoteEvents& NoteEventsRoot();
// "note" / "add"
NoteEvents& NoteAddEvent();

// Fired with the hint target finder once a hint search has run.
inline constexpr EventPath<const CHintTargetFinder&> kHintAppliedPath{"hint", "applied"};
} // namespace game
