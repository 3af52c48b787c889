/*
 * Gives each widget event a fixed place as a named child of the one registry root for WidgetRef,
 * and builds a run-once hook on the shown event. An accessor looks its child up at the first call
 * and keeps the reference in a function static, so later calls skip the map search. That reference
 * stays good because the registry holds its children until it is destroyed.
 */
#include "game/base/events.h"

namespace game
{
CEvents<WidgetRef>& WidgetEventRegistry()
{
    return EventRegistry<WidgetRef>();
}

CEvents<WidgetRef>& WidgetEvents::Showing()
{
    static CEvents<WidgetRef>& event = WidgetEventRegistry().Get(EventName("showing"));
    return event;
}

CEvents<WidgetRef>& WidgetEvents::Shown()
{
    static CEvents<WidgetRef>& event = WidgetEventRegistry().Get(EventName("shown"));
    return event;
}

CEvents<WidgetRef>& WidgetEvents::Hiding()
{
    static CEvents<WidgetRef>& event = WidgetEventRegistry().Get(EventName("hiding"));
    return event;
}

CEvents<WidgetRef>& WidgetEvents::Hidden()
{
    static CEvents<WidgetRef>& event = WidgetEventRegistry().Get(EventName("hidden"));
    return event;
}

CEvents<WidgetRef>& WidgetEvents::Closing()
{
    static CEvents<WidgetRef>& event = WidgetEventRegistry().Get(EventName("closing"));
    return event;
}

CEvents<WidgetRef>& WidgetEvents::Closed()
{
    static CEvents<WidgetRef>& event = WidgetEventRegistry().Get(EventName("closed"));
    return event;
}

CEvents<WidgetRef>& WidgetEvents::Pressed()
{
    static CEvents<WidgetRef>& event = WidgetEventRegistry().Get(EventName("pressed"));
    return event;
}

void RunAtFirstShown(std::function<void()> setUp)
{
    CEvents<WidgetRef>* shown = &WidgetEvents::Shown();
    // Added empty because the callable must capture its own position, which exists only after the
    // insertion.
    const Event<WidgetRef>::Position at = shown->AddHandler(nullptr);
    *at = [shown, at, setUp = std::move(setUp)](const WidgetRef&) mutable {
        // Emptying the entry destroys this callable: what it still needs is moved out first.
        std::function<void()> run = std::move(setUp);
        // Emptied before the set-up runs, so a shown event fired from inside it cannot run it
        // twice.
        shown->Empty(at);
        if (run)
            run();
    };
}
} // namespace game
