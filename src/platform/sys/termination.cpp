/*
 * Turns the first SIGTERM or SIGINT into a flag for the main loop to collect, and lets a second
 * one end the process.
 */
#include "platform/sys/termination.h"

#include <atomic>
#include <csignal>

namespace lk::plat
{
namespace
{
// Lock-free atomics are what a signal handler may touch.
std::atomic<int> g_Pending{0};
std::atomic<int> g_Received{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnTerminationSignal(int sig)
{
    if (g_Received.fetch_add(1) > 0)
    {
        // The signal stays blocked while its handler runs, so the raised one takes effect as the
        // handler returns.
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    g_Pending.store(sig);
}
} // namespace

void InstallTerminationHandlers()
{
    struct sigaction action
    {
    };
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int TakeTerminationRequest()
{
    return g_Pending.exchange(0);
}
} // namespace lk::plat
