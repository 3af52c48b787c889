#pragma once
// Frames per second of the running application, measured once a second of the time system's elapsed time.
#include <cstdint>

namespace lk::graphics
{
class CFrameStatistics
{
public:
    CFrameStatistics() = default;

    // Once per active frame.
    void Update();
    // The same with the time system's elapsed time given (milliseconds).
    void Update(uint32_t elapsedMs);

    float GetFps() const { return m_Fps; }
    uint32_t GetFrameCount() const { return m_TotalFrames; }

private:
    bool m_Started = false;
    uint32_t m_LastMeasure = 0;
    uint32_t m_FramesSinceMeasure = 0;
    uint32_t m_TotalFrames = 0;
    float m_Fps = 0.0f;
};
} // namespace lk::graphics
