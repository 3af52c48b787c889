#include "game/hud/hud_events.h"

namespace game
{
NoteEvents& NoteAddEvent()
{
    return NamedEvent<lk::String<char, 88>>("add", "note");
}

PlainEvents& HintReadyEvent()
{
    return NamedEvent<>("ready", "hint");
}

PlainEvents& HintApplyEvent()
{
    return NamedEvent<>("apply", "hint");
}

PlainEvents& SkipReadyEvent()
{
    return NamedEvent<>("ready", "skip");
}

PlainEvents& SkipApplyEvent()
{
    return NamedEvent<>("apply", "skip");
}
} // namespace game
