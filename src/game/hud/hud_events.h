#pragma once
// The named events of the HUD: a note added to the notepad (with the note's id), a hint and a skip becoming ready
// or being used (without arguments).
#include "core/misc/fixed_string.h"
#include "game/base/events.h"

namespace game
{
using NoteEvents = CEvents<lk::String<char, 88>>;
using PlainEvents = CEvents<>;

// ("add", "note")
NoteEvents& NoteAddEvent();
// ("ready", "hint"), ("apply", "hint")
PlainEvents& HintReadyEvent();
PlainEvents& HintApplyEvent();
// ("ready", "skip"), ("apply", "skip")
PlainEvents& SkipReadyEvent();
PlainEvents& SkipApplyEvent();
} // namespace game
