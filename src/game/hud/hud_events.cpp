/*
 * Hands out the HUD's named events: the accessors for a single event resolve its two-part path on
 * their first call and keep the reference, so code that fires and code that subscribes meet at one
 * object without repeated lookups.
 */
#include "game/hud/hud_events.h"

namespace game
{
PlainEvents& HintEventsRoot()
{
    return EventRegistry<>();
}

PlainEvents& HintReadyEvent()
{
    static PlainEvents& event = EventPath<>{"hint", "ready"}.Get();
    return event;
}

PlainEvents& HintApplyEvent()
{
    static PlainEvents& event = EventPath<>{"hint", "apply"}.Get();
    return event;
}

PlainEvents& SkipReadyEvent()
{
    static PlainEvents& event = EventPath<>{"skip", "ready"}.Get();
    return event;
}

PlainEvents& SkipApplyEvent()
{
    static PlainEvents& event = EventPath<>{"skip", "apply"}.Get();
    return event;
}

NoteEvents& NoteEventsRoot()
{
    return EventRegistry<lk::String<char, 88>>();
}

NoteEvents& NoteAddEvent()
{
    static NoteEvents& event = EventPath<lk::String<char, 88>>{"note", "add"}.Get();
    return event;
}
} // namespace game
