// Events, the named-event registry and listeners: subscriptions made and ended during a fire, first-time-only
// handlers, subscriptions over several events, and events or listeners that go first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/base/events.h"

using game::CEvents;
using game::Event;
using game::EventName;
using game::Listener;

namespace
{
TEST(Events, SubscriptionsDuringAFire)
{
    std::vector<std::string> calls;
    Event<int> event;
    Listener listener;
    Listener::Abstract* later = nullptr;
    listener.Listen(event, [&](int v) {
        calls.push_back("first " + std::to_string(v));
        // Subscribed during the fire: called in the same fire, after those already there.
        if (v == 1)
            listener.Listen(event, [&](int w) { calls.push_back("added " + std::to_string(w)); });
        // Disconnecting a later handler during the fire keeps it from being called.
        if (v == 2 && later)
            later->Disconnect();
    });
    later = &listener.Listen(event, [&](int v) { calls.push_back("later " + std::to_string(v)); });
    event.Fire(1);
    event.Fire(2);
    event.Fire(3);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"first 1", "later 1", "added 1", "first 2", "added 2", "first 3", "added 3"}));
    EXPECT_EQ(event.GetHandlerCount(), 2u) << "the emptied handler left after the fire";
    EXPECT_FALSE(later->IsConnected());
    later->Disconnect(); // again: nothing
}

TEST(Events, OnceAnyAndLifetimes)
{
    struct Case
    {
        const char* title;
        std::function<int()> run; // answers how many times the callable ran
    };
    const Case cases[] = {
        {"a first-time-only subscription fired twice",
         [] {
             int n = 0;
             Event<> event;
             Listener listener;
             listener.ListenOnce(event, [&] { ++n; });
             event.Fire();
             event.Fire();
             EXPECT_EQ(listener.GetHandles().size(), 1u);
             EXPECT_FALSE(listener.GetHandles()[0]->IsConnected());
             return n;
         }},
        {"ListenAnyOnce over two events: B fires, then A",
         [] {
             int n = 0;
             Event<int> a;
             Event<int> b;
             Listener listener;
             listener.ListenAnyOnce([&](int) { ++n; }, a, b);
             b.Fire(1);
             a.Fire(2);
             b.Fire(3);
             return n;
         }},
        {"ListenAny over two events",
         [] {
             int n = 0;
             Event<int> a;
             Event<int> b;
             Listener listener;
             listener.ListenAny([&](int v) { n += v; }, a, b);
             a.Fire(1);
             b.Fire(10);
             return n;
         }},
        {"ListenAny and ListenAnyOnce over events of different arguments",
         [] {
             int n = 0;
             Event<int> a;
             Event<std::string, int> b;
             Event<> c;
             Listener listener;
             listener.ListenAny([&](const auto&...) { ++n; }, a, b, c);
             listener.ListenAnyOnce([&](const auto&...) { n += 100; }, b, c);
             a.Fire(1);
             b.Fire("x", 2);
             c.Fire();
             return n;
         }},
        {"a destroyed listener",
         [] {
             int n = 0;
             Event<> event;
             {
                 Listener listener;
                 listener.Listen(event, [&] { ++n; });
                 listener.ListenAny([&] { ++n; }, event);
             }
             event.Fire();
             EXPECT_EQ(event.GetHandlerCount(), 0u);
             return n;
         }},
        {"an event destroyed before its listener",
         [] {
             int n = 0;
             Listener listener;
             {
                 Event<> event;
                 listener.Listen(event, [&] { ++n; });
                 listener.ListenAnyOnce([&] { ++n; }, event);
                 event.Fire();
             }
             EXPECT_FALSE(listener.GetHandles()[0]->IsConnected());
             return n; // the listener's end leaves the vanished event alone (checked by the sanitizers)
         }},
        {"a nested fire of the same event",
         [] {
             int n = 0;
             Event<int> event;
             Listener listener;
             Listener::Abstract* once = &listener.ListenOnce(event, [&](int) { ++n; });
             listener.Listen(event, [&](int depth) {
                 ++n;
                 if (depth < 3)
                     event.Fire(depth + 1);
                 once->Disconnect();
             });
             event.Fire(0);
             return n;
         }},
    };
    const int expected[] = {1, 1, 11, 103, 0, 2, 5};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].title);
        EXPECT_EQ(cases[i].run(), expected[i]);
    }
}

TEST(Events, NamedEventsAndFireWithName)
{
    std::vector<std::string> calls;
    CEvents<int>& completed = game::NamedEvent<int>("minigame", "completed");
    EXPECT_EQ(&completed, &game::EventRegistry<int>().Child(EventName("completed")).Child(EventName("minigame")));
    Listener listener;
    listener.Listen(completed.Child(EventName("x")), [&](int v) { calls.push_back("x " + std::to_string(v)); });
    listener.Listen(completed.Child(EventName("y")), [&](int v) { calls.push_back("y " + std::to_string(v)); });
    listener.Listen(completed, [&](int v) { calls.push_back("all " + std::to_string(v)); });
    completed.FireWithName(4, EventName("x"));
    completed.FireWithName(5, EventName("nobody"));
    EXPECT_EQ(calls, (std::vector<std::string>{"all 4", "x 4", "all 5"}));

    // Widget events are children of their registry, by name.
    EXPECT_EQ(&game::WidgetEvents::Pressed(), &game::WidgetEventRegistry().Child(EventName("pressed")));
    EXPECT_NE(&game::WidgetEvents::Shown(), &game::WidgetEvents::Showing());
}
} // namespace
