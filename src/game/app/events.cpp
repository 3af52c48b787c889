/*
 * Sorts widget events by stage, from showing to closed, plus presses. Each WidgetEvents accessor
 * returns the child of one shared registry under a fixed name, so code using the same accessor
 * reaches the same branch, which can be narrowed to one widget by name.
 */
#include "game/app/events.h"

namespace game
{
CEvents<WidgetRef>& WidgetEventRegistry()
{
    return EventRegistry<WidgetRef>();
}

CEvents<WidgetRef>& WidgetEvents::Showing()
{
    return WidgetEventRegistry().Child(EventName("showing"));
}

CEvents<WidgetRef>& WidgetEvents::Shown()
{
    return WidgetEventRegistry().Child(EventName("shown"));
}

CEvents<WidgetRef>& WidgetEvents::Hiding()
{
    return WidgetEventRegistry().Child(EventName("hiding"));
}

CEvents<WidgetRef>& WidgetEvents::Hidden()
{
    return WidgetEventRegistry().Child(EventName("hidden"));
}

CEvents<WidgetRef>& WidgetEvents::Closing()
{
    return WidgetEventRegistry().Child(EventName("closing"));
}

CEvents<WidgetRef>& WidgetEvents::Closed()
{
    return WidgetEventRegistry().Child(EventName("closed"));
}

CEvents<WidgetRef>& WidgetEvents::Pressed()
{
    return WidgetEventRegistry().Child(EventName("pressed"));
}
} // namespace game
