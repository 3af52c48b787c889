#pragma once
// Paces the main loop: a ticker thread sets an auto-reset event once per interval and the loop waits on it.
// Ticks that come while a frame is busy do not add up (at most one stays pending), so a slow frame is
// followed at once by the next one without a burst of catch-up frames.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "core/mt/thread.h"

namespace lk::mt
{

class CFrameLimiter
{
public:
    CFrameLimiter() = default;
    ~CFrameLimiter();
    CFrameLimiter(const CFrameLimiter&) = delete;
    CFrameLimiter& operator=(const CFrameLimiter&) = delete;

    // Interval = 1000 / fps whole milliseconds; 0 fps or more than 1000 stop the limiter. A change while
    // running only changes the interval; the ticker takes it for its next deadline. Main thread only.
    void SetFps(uint32_t fps);
    void Stop() { SetFps(0); }
    // Returns at once when the limiter is off.
    void Wait();

    uint32_t GetInterval() const { return m_Interval.load(); }
    bool IsTicking() const { return m_Ticker.joinable(); }
    std::thread::id GetTickerId() const { return m_Ticker.get_id(); }

private:
    void TickerLoop();

    // Read by the ticker while the main thread writes them.
    std::atomic<uint32_t> m_Interval{0};
    std::atomic<CEvent*> m_Event{nullptr};
    std::thread m_Ticker;
    // The ticker sleeps on this so that Stop does not wait out a long interval.
    std::mutex m_SleepMutex;
    std::condition_variable m_SleepCond;
};

// The limiter of the application's main loop.
CFrameLimiter& GetFrameLimiter();

} // namespace lk::mt
