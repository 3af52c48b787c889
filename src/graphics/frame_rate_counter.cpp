/*
 * Counts frames and, once at least 1000 ms have passed, turns the count into a rate and puts it at
 * the front of the history.
 */
#include "graphics/frame_rate_counter.h"

#include <algorithm>

#include "core/time/time_system.h"

namespace lk::graphics
{
void CFrameRateCounter::Tick()
{
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    Tick(time ? time->GetTime() : 0);
}

void CFrameRateCounter::Tick(int32_t nowMs)
{
    ++m_Frames;
    if (m_LastTime < 0)
        m_LastTime = nowMs;
    const int32_t elapsed = nowMs - m_LastTime;
    if (elapsed < 1000)
        return;
    m_LastTime = nowMs;
    // Frames per second: the frames divided by the elapsed seconds.
    m_FrameRate = static_cast<int16_t>(static_cast<int64_t>(m_Frames) * 1000 / elapsed);
    m_Frames = 0;
    // Rates of 2 or less, as after a long stall, stay out of the history.
    if (m_FrameRate > 2)
    {
        std::copy_backward(m_History, m_History + kHistory - 1, m_History + kHistory);
        m_History[0] = m_FrameRate;
    }
}
} // namespace lk::graphics
