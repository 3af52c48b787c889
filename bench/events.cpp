// Firing game events: an event of ten handlers, and a named one through FireWithName (its general event and the
// child of one name, five handlers each), a million times each, beside a plain vector of std::function called in
// a loop, in one run. The three take turns in rounds of 50,000 fires, timed in the thread's CPU time, so that the
// machine's changing load falls on all of them alike. Prints nanoseconds per handler call. Goal: at most 2x the
// plain vector.
#include <cstdio>
#include <functional>
#include <vector>

#include "cpu_time.h"
#include "game/base/events.h"

namespace
{
constexpr int kFires = 1000000;
constexpr int kRound = 50000;
constexpr int kHandlers = 10;

// Adds a round's CPU time of the fires to the total, in ns.
template <class F> void Round(F&& fire, double& totalNs)
{
    const double start = lk::bench::ThreadCpuUs();
    for (int i = 0; i < kRound; ++i)
        fire();
    totalNs += (lk::bench::ThreadCpuUs() - start) * 1000.0;
}

double NsPerCall(double totalNs)
{
    return totalNs / (static_cast<double>(kFires) * kHandlers);
}
} // namespace

int main()
{
    volatile long sink = 0;
    auto handler = [&sink](int v) { sink = sink + v; };

    std::vector<std::function<void(int)>> plain(kHandlers, handler);
    auto firePlain = [&] {
        for (const auto& f : plain)
            f(1);
    };

    game::Event<int> event;
    game::Listener listener;
    for (int i = 0; i < kHandlers; ++i)
        listener.On(event, handler);
    auto fireEvent = [&] { event.Fire(1); };

    game::CEvents<int> named;
    const game::EventName name("chapter");
    for (int i = 0; i < kHandlers / 2; ++i)
    {
        listener.On(named, handler);
        listener.On(named.Get(name), handler);
    }
    auto fireNamed = [&] { named.FireWithName(1, name); };

    // Warm, then the rounds.
    firePlain();
    fireEvent();
    fireNamed();
    double plainTotal = 0, eventTotal = 0, namedTotal = 0;
    for (int fired = 0; fired < kFires; fired += kRound)
    {
        Round(firePlain, plainTotal);
        Round(fireEvent, eventTotal);
        Round(fireNamed, namedTotal);
    }
    const double plainNs = NsPerCall(plainTotal), eventNs = NsPerCall(eventTotal), namedNs = NsPerCall(namedTotal);

    std::printf("events: ns per handler call: plain std::function vector %.2f, Event %.2f (%.2fx), "
                "FireWithName %.2f (%.2fx); goal at most 2x\n",
                plainNs, eventNs, eventNs / plainNs, namedNs, namedNs / plainNs);
    return sink == 42 ? 1 : 0;
}
