/*
 * Hands out the slide and skin events; "shown", "hidden" and "skin" are looked up by path on the
 * first call and kept as static references afterwards.
 */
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

CEvents<lk::String<char, 88>>& SkinEvent()
{
    static CEvents<lk::String<char, 88>>& event = kSkinPath.Get();
    return event;
}
} // namespace game
