#include "game/base/events.h"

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

void RunAtFirstShown(std::function<void()> setUp)
{
    CEvents<WidgetRef>* shown = &WidgetEvents::Shown();
    const Event<WidgetRef>::Position at = shown->AppendEmpty();
    auto handler = [shown, at, setUp = std::move(setUp)](const WidgetRef&) mutable {
        // Emptying the place destroys this callable: what it still needs is moved out first.
        std::function<void()> run = std::move(setUp);
        shown->Empty(at);
        if (run)
            run();
    };
    *at = std::make_unique<detail::CPlainHandler<decltype(handler), WidgetRef>>(std::move(handler));
}
} // namespace game
