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
} // namespace lk::bench
