// Events, the named-event registries and listeners: subscriptions made and ended during a fire, first-time-only
// handlers, subscriptions over several events, events or listeners that go first, and the path of every named
// event the game fires.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "game/app/level_events.h"
#include "game/base/events.h"
#include "game/frontend/frontend_events.h"
#include "game/hud/hud_events.h"
#include "game/hud/inventory_events.h"
#include "game/hud/inventory_item.h"
#include "game/profile/profile.h"
#include "game/scene/minigame.h"
#include "game/scene/scene_events.h"
#include "game/widgets/widget_events.h"

using game::CEvents;
using game::Event;
using game::EventName;
using game::Listener;
namespace detail = game::detail;

namespace
{
// The first handler changes the subscriptions while the event is walking through them, doing
// something different for each of the values 1, 2 and 3.
TEST(Events, SubscriptionsDuringAFire)
{
    std::vector<std::string> calls;
    Event<int> event;
    Listener listener;
    // Declared before the first handler, which captures it by reference, and filled after it: the
    // handler has to be subscribed first to be called before the one it disconnects.
    Listener::Abstract* later = nullptr;
    listener.On(event, [&](int v) {
        calls.push_back("first " + std::to_string(v));
        // Subscribed during the fire: called in the same fire, after those already there.
        if (v == 1)
            listener.On(event, [&](int w) { calls.push_back("added " + std::to_string(w)); });
        // Disconnecting a later handler during the fire keeps it from being called.
        if (v == 2 && later)
            later->Disconnect();
        // A first-time-only subscription made during the fire runs in it, and only then.
        if (v == 3)
            listener.Once(event, [&](int w) { calls.push_back("once " + std::to_string(w)); });
    });
    // The handle stays usable after its subscription ends, which the IsConnected and second
    // Disconnect calls at the end of the test rely on.
    later = &listener.On(event, [&](int v) { calls.push_back("later " + std::to_string(v)); });
    // Fire 1 runs first, later and the newly added handler. Fire 2 ends later before its turn, so
    // just first and added run. Fire 3 also runs the once handler made in it, and fire 4 is back
    // to first and added.
    event.Fire(1);
    event.Fire(2);
    event.Fire(3);
    event.Fire(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "later 1", "added 1", "first 2", "added 2", "first 3",
                                               "added 3", "once 3", "first 4", "added 4"}));
    // Four subscriptions were made in all; later and once are gone, which leaves first and added.
    EXPECT_EQ(event.GetHandlerCount(), 2u) << "the emptied entries left after their fires";
    EXPECT_FALSE(later->IsConnected());
    later->Disconnect(); // again: nothing
}

TEST(Events, OnceAnyAndLifetimes)
{
    // Each case makes its own events and listener and returns its count, so the cases share no
    // state and their order does not matter.
    struct Case
    {
        const char* title;
        std::function<int()> run; // answers how many times the callables ran
        int expected;
    };
    const Case cases[] = {
        {"a first-time-only subscription fired twice",
         [] {
             int n = 0;
             Event<> event;
             Listener listener;
             listener.Once(event, [&] { ++n; });
             event.Fire();
             event.Fire();
             // The listener keeps the handle of a spent subscription; it is merely no longer
             // connected.
             EXPECT_EQ(listener.GetHandles().size(), 1u);
             EXPECT_FALSE(listener.GetHandles()[0]->IsConnected());
             return n;
         },
         1},
        {"Once over two events: B fires, then A",
         [] {
             int n = 0;
             Event<int> a;
             Event<int> b;
             Listener listener;
             // One subscription covers both events, so the fire of b also ends it on a. a.Fire(2)
             // calls nothing and clears the emptied entry there, which is why both counts are 0 at
             // the end.
             listener.Once(detail::Any{a, b}, [&](int) { ++n; });
             b.Fire(1);
             a.Fire(2);
             b.Fire(3);
             EXPECT_FALSE(listener.GetHandles()[0]->IsConnected());
             EXPECT_EQ(a.GetHandlerCount() + b.GetHandlerCount(), 0u);
             return n;
         },
         1},
        {"On over two events",
         [] {
             int n = 0;
             Event<int> a;
             Event<int> b;
             Listener listener;
             // The callable adds its argument, so the result shows which events reached it: 1 from
             // a and 10 from b.
             listener.On(detail::Any{a, b}, [&](int v) { n += v; });
             a.Fire(1);
             b.Fire(10);
             return n;
         },
         11},
        {"On and Once over events of different arguments",
         [] {
             int n = 0;
             Event<int> a;
             Event<std::string, int> b;
             Event<> c;
             Listener listener;
             // The events pass an int, a string with an int, and nothing, so the callable has to
             // be generic and accept any argument list.
             listener.On(detail::Any{a, b, c}, [&](const auto&...) { ++n; });
             // Adds 100 so that its runs can be told from those of On. The fires of a, b and c
             // give 1 + 1 + 1 from On, and b alone gives the 100 here, since c comes after it is
             // spent: 103.
             listener.Once(detail::Any{b, c}, [&](const auto&...) { n += 100; });
             a.Fire(1);
             b.Fire("x", 2);
             c.Fire();
             return n;
         },
         103},
        {"a listener with three live subscriptions destroyed",
         [] {
             int n = 0;
             Event<> a;
             Event<int> b;
             {
                 // The inner block ends the listener while both events live on. Each event then
                 // holds two entries, one from its own subscription and one from the shared Any,
                 // and none of them may run.
                 Listener listener;
                 listener.On(a, [&] { ++n; });
                 listener.Once(b, [&](int) { ++n; });
                 listener.On(detail::Any{a, b}, [&](const auto&...) { ++n; });
             }
             // Emptied at once, removed by the next fire.
             EXPECT_EQ(a.GetHandlerCount(), 2u);
             EXPECT_EQ(b.GetHandlerCount(), 2u);
             a.Fire();
             b.Fire(1);
             EXPECT_EQ(a.GetHandlerCount() + b.GetHandlerCount(), 0u);
             return n;
         },
         0},
        {"an event destroyed before its listener",
         [] {
             int n = 0;
             // Declared outside the block so that it outlives both events; its handles must notice
             // that the events are gone.
             Listener listener;
             {
                 Event<> event;
                 Event<> other;
                 listener.On(event, [&] { ++n; });
                 listener.Once(detail::Any{event, other}, [&] { ++n; });
                 listener.On(detail::Any{event, other}, [&] { ++n; });
                 // All three subscriptions include this event, so one fire runs each once and
                 // gives 3.
                 event.Fire();
             }
             EXPECT_FALSE(listener.GetHandles()[0]->IsConnected());
             return n; // the listener's end leaves the vanished events alone (checked by the sanitizers)
         },
         3},
        {"a nested fire of the same event",
         [] {
             int n = 0;
             Event<int> event;
             Listener listener;
             // The once subscription has to be spent before the nested fires start, or it would
             // run again in them. It runs once at depth 0, and the handler below runs at depths 0,
             // 1, 2 and 3, so n is 1 + 4 = 5.
             Listener::Abstract* once = &listener.Once(event, [&](int) { ++n; });
             listener.On(event, [&](int depth) {
                 ++n;
                 if (depth < 3)
                     event.Fire(depth + 1);
                 // Reached four times, innermost fire first, on a subscription that has already
                 // run; disconnecting it again must change nothing, even in the middle of a fire.
                 once->Disconnect();
             });
             event.Fire(0);
             return n;
         },
         5},
    };
    for (const Case& c : cases)
    {
        // Names the case in a failure, including failures of the checks inside its callable.
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.run(), c.expected);
    }
}

TEST(Events, GetAndFireWithName)
{
    std::vector<std::string> calls;
    CEvents<int> completed;
    Listener listener;
    // Names never seen before: subscribed before anything fires them.
    listener.On(completed.Get(EventName("x")), [&](int v) { calls.push_back("x " + std::to_string(v)); });
    listener.On(completed.Get(EventName("y")), [&](int v) { calls.push_back("y " + std::to_string(v)); });
    // Subscribes to the registry itself, not to a name in it, so this handler hears fires of any
    // name.
    listener.On(completed, [&](int v) { calls.push_back("all " + std::to_string(v)); });
    // Looking up a name twice gives the same event; otherwise a subscriber and a later fire of
    // that name could miss each other.
    EXPECT_EQ(&completed.Get(EventName("x")), &completed.Get(EventName("x")));
    // The registry's own handler runs before the one of the name, although it was subscribed last.
    // The handler of y stays silent.
    completed.FireWithName(4, EventName("x"));
    // No handler was subscribed under this name, yet the fire still reaches the registry's own
    // handler.
    completed.FireWithName(5, EventName("nobody"));
    EXPECT_EQ(calls, (std::vector<std::string>{"all 4", "x 4", "all 5"}));
}

// The event lies at the names, looked up from the root of its argument list in this order.
template <class... Args> bool At(CEvents<Args...>& event, std::initializer_list<const char*> path)
{
    // The argument types are deduced from the event, so the walk starts in the registry of that
    // same argument list. Get accepts names not seen before, so a wrong path does not fail on the
    // way but ends at another event.
    CEvents<Args...>* at = &game::EventRegistry<Args...>();
    for (const char* name : path)
        at = &at->Get(EventName(name));
    // Compares addresses: it has to be the very same event, not one that looks alike.
    return at == &event;
}

TEST(Events, EveryNamedEventLiesAtItsPath)
{
    using qe::CLevel;
    // The path text is there for the failure message; the lookup itself uses the list given to At,
    // so both have to be kept in step when a row is added.
    struct Row
    {
        const char* path;
        bool at;
    };
    // The At calls run while the table is built, and the loop below just reports their answers.
    // The same names may appear in two rows, as "shown" does for widgets and for slides, because
    // each argument list has a root of its own.
    const Row rows[] = {
        {"hint / ready", At(game::HintReadyEvent(), {"hint", "ready"})},
        {"hint / apply", At(game::HintApplyEvent(), {"hint", "apply"})},
        {"skip / ready", At(game::SkipReadyEvent(), {"skip", "ready"})},
        {"skip / apply", At(game::SkipApplyEvent(), {"skip", "apply"})},
        {"rate / shown", At(game::kRateShownPath.Get(), {"rate", "shown"})},
        {"rate", At(game::kRatePath.Get(), {"rate"})},
        {"map / activate", At(game::kMapActivatePath.Get(), {"map", "activate"})},
        {"hint / applied", At(game::kHintAppliedPath.Get(), {"hint", "applied"})},
        {"gather", At(game::InventoryGatherEvent(), {"gather"})},
        {"take", At(game::InventoryTakeEvent(), {"take"})},
        {"remove", At(game::InventoryRemoveEvent(), {"remove"})},
        {"note / add", At(game::NoteAddEvent(), {"note", "add"})},
        {"skin", At(game::kSkinPath.Get(), {"skin"})},
        {"completed / hog", At(game::HogCompletedEvent(), {"completed", "hog"})},
        {"started / hog", At(game::HogStartedEvent(), {"started", "hog"})},
        {"closed / hog", At(game::HogClosedEvent(), {"closed", "hog"})},
        {"taken", At(game::SceneObjectTakenEvent(), {"taken"})},
        {"selected", At(game::kSceneObjectSelectedPath.Get(), {"selected"})},
        {"deselected", At(game::kSceneObjectDeselectedPath.Get(), {"deselected"})},
        {"completed / minigame", At(game::MinigameCompletedEvent(), {"completed", "minigame"})},
        {"skiped / minigame", At(game::MinigameSkipedEvent(), {"skiped", "minigame"})},
        {"started / minigame", At(game::MinigameStartedEvent(), {"started", "minigame"})},
        {"loaded / minigame", At(game::MinigameLoadedEvent(), {"loaded", "minigame"})},
        {"closed / minigame", At(game::MinigameClosedEvent(), {"closed", "minigame"})},
        {"opening / miniscene", At(game::MinisceneOpeningEvent(), {"opening", "miniscene"})},
        {"opened / miniscene", At(game::MinisceneOpenedEvent(), {"opened", "miniscene"})},
        {"closing / miniscene", At(game::MinisceneClosingEvent(), {"closing", "miniscene"})},
        {"closed / miniscene", At(game::MinisceneClosedEvent(), {"closed", "miniscene"})},
        {"opening / scene", At(game::SceneOpeningEvent(), {"opening", "scene"})},
        {"opened / scene", At(game::SceneOpenedEvent(), {"opened", "scene"})},
        {"closing / scene", At(game::SceneClosingEvent(), {"closing", "scene"})},
        {"closed / scene", At(game::SceneClosedEvent(), {"closed", "scene"})},
        {"completed / level", At(game::LevelCompletedEvent(), {"completed", "level"})},
        {"started / level", At(game::LevelStartedEvent(), {"started", "level"})},
        {"chapter / changed", At(game::kChapterChangedPath.Get(), {"chapter", "changed"})},
        {"chapter / started", At(game::kChapterStartedPath.Get(), {"chapter", "started"})},
        {"chapter / completed", At(game::kChapterCompletedPath.Get(), {"chapter", "completed"})},
        {"more_games / shown", At(game::kMoreGamesShownPath.Get(), {"more_games", "shown"})},
        {"profile / selected", At(game::ProfileSelectedEvent(), {"profile", "selected"})},
        {"profile / modified", At(game::kProfileModifiedPath.Get(), {"profile", "modified"})},
        {"showing", At(game::WidgetEvents::Showing(), {"showing"})},
        {"shown", At(game::WidgetEvents::Shown(), {"shown"})},
        {"hiding", At(game::WidgetEvents::Hiding(), {"hiding"})},
        {"hidden", At(game::WidgetEvents::Hidden(), {"hidden"})},
        {"closing", At(game::WidgetEvents::Closing(), {"closing"})},
        {"closed", At(game::WidgetEvents::Closed(), {"closed"})},
        {"pressed", At(game::WidgetEvents::Pressed(), {"pressed"})},
        {"slide shown", At(game::SlideShownEvent(), {"shown"})},
        {"slide hidden", At(game::SlideHiddenEvent(), {"hidden"})},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(row.at) << row.path;

    // The named roots are the registries of their argument lists.
    EXPECT_EQ(&game::HintEventsRoot(), &game::EventRegistry<>());
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(&game::NoteEventsRoot(), (&game::EventRegistry<lk::String<char, 88>>()));
    EXPECT_EQ(&game::HogEventsRoot(), &game::EventRegistry<game::CHog*>());
    EXPECT_EQ(&game::SceneObjectEventsRoot(), &game::EventRegistry<qe::CSceneObject*>());
    EXPECT_EQ(&game::MinigameEventsRoot(), &game::EventRegistry<game::MinigamePtr>());
    EXPECT_EQ(&game::LevelEventsRoot(), &game::EventRegistry<CLevel*>());
    EXPECT_EQ(&game::ProfileEventsRoot(), &game::EventRegistry<game::CProfile*>());
    EXPECT_EQ(&game::WidgetEventRegistry(), &game::EventRegistry<game::WidgetRef>());
    // Slide events take a CSlideWidget pointer and widget events a WidgetRef, so their roots are
    // separate registries, and a subscriber to one root does not hear the other.
    EXPECT_EQ(&game::SlideEventsRoot(), &game::EventRegistry<game::CSlideWidget*>());
}
} // namespace
