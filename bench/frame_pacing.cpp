// Frame pacing: the frame limiter at 60 fps against a plain sleep_for loop, measured in the same run.
// Reports the median and 99th percentile of |frame interval - 1000/60 ms|, and for the limiter also against its
// own interval (60 fps gives whole 16 ms, i.e. 62.5 fps, so 0.67 ms of every error against 1000/60 is that
// rounding, not jitter), next to a plain 16 ms sleep loop. Each loop runs idle and with 4 ms of work per frame.
// The limiter keeps absolute deadlines: one late wake-up shows as a long frame followed by a short one, where a
// plain loop shows one long frame and stays behind for good (see the mean intervals).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/mt/frame_limiter.h"

namespace
{
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr double kTarget = 1000.0 / 60.0;
constexpr double kRunMs = 3000.0;

void Work(double ms)
{
    if (ms <= 0.0)
        return;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(Ms(ms));
    while (Clock::now() < end)
    {
    }
}

std::vector<double> Measure(const std::function<void()>& waitFrame, double workMs)
{
    std::vector<double> intervals;
    waitFrame(); // align to the pacing before measuring
    auto last = Clock::now();
    const auto end = last + std::chrono::duration_cast<Clock::duration>(Ms(kRunMs));
    while (last < end)
    {
        Work(workMs);
        waitFrame();
        const auto now = Clock::now();
        intervals.push_back(Ms(now - last).count());
        last = now;
    }
    return intervals;
}

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(std::ceil(p * values.size())) - 1);
    return values[index];
}

void Report(const char* name, const std::vector<double>& intervals, double reference)
{
    std::vector<double> errors;
    double sum = 0.0;
    for (double interval : intervals)
    {
        errors.push_back(std::fabs(interval - reference));
        sum += interval;
    }
    std::printf("%-44s vs %6.3f ms: frames %4zu  mean %7.3f ms  median err %6.3f ms  p99 err %6.3f ms  max err %6.3f\n",
                name, reference, intervals.size(), sum / intervals.size(), Percentile(errors, 0.5),
                Percentile(errors, 0.99), Percentile(errors, 1.0));
}
} // namespace

int main()
{
    for (double work : {0.0, 4.0})
    {
        std::printf("-- frame work %.0f ms\n", work);
        lk::mt::CFrameLimiter limiter;
        limiter.SetFps(60);
        const std::vector<double> paced = Measure([&] { limiter.Wait(); }, work);
        limiter.Stop();
        const std::vector<double> plain = Measure(
            [] { std::this_thread::sleep_for(std::chrono::duration_cast<Clock::duration>(Ms(kTarget))); }, work);

        const std::vector<double> plain16 =
            Measure([] { std::this_thread::sleep_for(std::chrono::milliseconds(16)); }, work);

        Report("frame limiter 60 fps", paced, kTarget);
        Report("frame limiter 60 fps (own 16 ms interval)", paced, 16.0);
        Report("plain sleep_for(1000/60 ms) loop", plain, kTarget);
        Report("plain sleep_for(16 ms) loop", plain16, 16.0);
    }
    return 0;
}
