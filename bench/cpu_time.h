#pragma once
// CPU time of the calling thread, for timings that a busy machine must not distort.
#include <ctime>

namespace lk::bench
{
inline double ThreadCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The mean thread CPU microseconds of one call over runs calls, after one call that warms the caches.
template <class F> double MeanCpuUs(int runs, F call)
{
    call();
    const double t0 = ThreadCpuUs();
    for (int i = 0; i < runs; ++i)
        call();
    return (ThreadCpuUs() - t0) / runs;
}
} // namespace lk::bench
