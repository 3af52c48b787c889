// Firing game events: an event of ten handlers, and a named one through FireWithName (its general event and the
// child of one name, five handlers each), a million times each, beside a plain vector of std::function called in
// a loop, in one run. Prints nanoseconds per handler call. Goal: at most 2x the plain vector.
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "game/base/events.h"

namespace
{
constexpr int kFires = 1000000;
constexpr int kHandlers = 10;

template <class F> double NsPerCall(F&& fire)
{
    fire(); // warm
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFires; ++i)
        fire();
    const auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return ns / (static_cast<double>(kFires) * kHandlers);
}
} // namespace

int main()
{
    volatile long sink = 0;
    auto handler = [&sink](int v) { sink = sink + v; };

    std::vector<std::function<void(int)>> plain(kHandlers, handler);
    const double plainNs = NsPerCall([&] {
        for (const auto& f : plain)
            f(1);
    });

    game::Event<int> event;
    game::Listener listener;
    for (int i = 0; i < kHandlers; ++i)
        listener.Listen(event, handler);
    const double eventNs = NsPerCall([&] { event.Fire(1); });

    game::CEvents<int> named;
    const game::EventName name("chapter");
    for (int i = 0; i < kHandlers / 2; ++i)
    {
        listener.Listen(named, handler);
        listener.Listen(named.Child(name), handler);
    }
    const double namedNs = NsPerCall([&] { named.FireWithName(1, name); });

    std::printf("events: ns per handler call: plain std::function vector %.2f, Event %.2f (%.2fx), "
                "FireWithName %.2f (%.2fx); goal at most 2x\n",
                plainNs, eventNs, eventNs / plainNs, namedNs, namedNs / plainNs);
    return sink == 42 ? 1 : 0;
}
