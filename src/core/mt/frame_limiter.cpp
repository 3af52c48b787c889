#include "core/mt/frame_limiter.h"

#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <system_error>

namespace lk::mt
{

namespace
{
// Best effort: without the right to real-time scheduling the ticker keeps its normal priority.
void RaisePriority(std::thread& thread)
{
    const int lo = sched_get_priority_min(SCHED_FIFO);
    const int hi = sched_get_priority_max(SCHED_FIFO);
    if (lo < 0 || hi < 0)
        return;
    sched_param param{};
    param.sched_priority = lo + (hi - lo) / 2;
    (void)pthread_setschedparam(thread.native_handle(), SCHED_FIFO, &param);
}
} // namespace

CFrameLimiter::~CFrameLimiter()
{
    Stop();
}

void CFrameLimiter::SetFps(uint32_t fps)
{
    const uint32_t interval = fps == 0 ? 0 : 1000u / fps;
    m_Interval.store(interval);
    if (interval != 0)
    {
        if (!m_Event.load())
            m_Event.store(new CEvent());
        if (!m_Ticker.joinable())
        {
            try
            {
                m_Ticker = std::thread(&CFrameLimiter::TickerLoop, this);
                RaisePriority(m_Ticker);
            }
            catch (const std::system_error&)
            {
                // No ticker: the loop runs unpaced rather than waiting for ticks that never come.
                m_Interval.store(0);
                delete m_Event.exchange(nullptr);
            }
        }
        return;
    }
    if (m_Ticker.joinable())
    {
        {
            // Taken so the wake-up cannot fall between the ticker's check and its sleep.
            std::lock_guard<std::mutex> lock(m_SleepMutex);
        }
        m_SleepCond.notify_all();
        m_Ticker.join();
    }
    if (CEvent* event = m_Event.exchange(nullptr))
    {
        event->Close();
        delete event;
    }
}

void CFrameLimiter::Wait()
{
    if (CEvent* event = m_Event.load())
        event->Wait();
}

void CFrameLimiter::TickerLoop()
{
    using clock = std::chrono::steady_clock;
    // Absolute deadlines: the time spent signalling and being woken late does not add up over frames.
    clock::time_point next = clock::now();
    std::unique_lock<std::mutex> lock(m_SleepMutex);
    for (;;)
    {
        const uint32_t interval = m_Interval.load();
        if (interval == 0)
            break;
        const auto step = std::chrono::milliseconds(interval);
        next += step;
        const clock::time_point now = clock::now();
        // More than a whole interval late (the machine stalled): start afresh instead of firing a burst.
        if (now - next > step)
            next = now;
        m_SleepCond.wait_until(lock, next, [this] { return m_Interval.load() == 0; });
        m_Event.load()->Set();
    }
}

CFrameLimiter& GetFrameLimiter()
{
    static CFrameLimiter limiter;
    return limiter;
}

} // namespace lk::mt
