#include "game/widgets/widget_events.h"

namespace game
{
SlideEvents& SlideEventsRoot()
{
    return EventRegistry<CSlideWidget*>();
}

SlideEvents& SlideShownEvent()
{
    static SlideEvents& event = EventPath<CSlideWidget*>{"shown"}.Get();
    return event;
}

SlideEvents& SlideHiddenEvent()
{
    static SlideEvents& event = EventPath<CSlideWidget*>{"hidden"}.Get();
    return event;
}
} // namespace game
