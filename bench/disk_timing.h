// What the save benchmarks share: one timed run, the median of runs, and the plain write they are measured beside.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace lk::bench
{
// Runs once and adds its milliseconds to the list; the run's own result.
template <class F> bool Timed(F&& run, std::vector<double>& times)
{
    const auto start = std::chrono::steady_clock::now();
    const bool ok = run();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    return ok;
}

inline double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The bytes written over the file and synced: the least a durable save can cost.
inline bool WritePlainSynced(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace lk::bench
