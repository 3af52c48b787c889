/*
 * Counts frames and recomputes the rate from the real span once at least 1000 ms have passed since
 * the last measurement.
 */
#include "graphics/frame_statistics.h"

#include "core/time/time_system.h"

namespace lk::graphics
{
void CFrameStatistics::Update()
{
    Update(static_cast<uint32_t>(lk::core::GetTimeSystem()->m_Elapsed));
}

void CFrameStatistics::Update(uint32_t elapsedMs)
{
    ++m_TotalFrames;
    // The first call only starts the clock: its frame enters the total, not the rate.
    if (!m_Started)
    {
        m_Started = true;
        m_LastMeasure = elapsedMs;
        m_FramesSinceMeasure = 0;
        return;
    }
    ++m_FramesSinceMeasure;
    uint32_t span = elapsedMs - m_LastMeasure;
    if (span >= 1000)
    {
        m_Fps = static_cast<float>(m_FramesSinceMeasure) * 1000.0f / static_cast<float>(span);
        m_FramesSinceMeasure = 0;
        m_LastMeasure = elapsedMs;
    }
}
} // namespace lk::graphics
