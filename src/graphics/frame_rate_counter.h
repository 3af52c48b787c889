#pragma once
// The application's frame rate, measured once a second of the time system's time.
#include <cstddef>
#include <cstdint>

namespace lk::graphics
{
// The application's frame rate over the last second, with the last 60 seconds' rates.
class CFrameRateCounter
{
public:
    static constexpr size_t kHistory = 60;

    // Once per frame.
    void Tick();
    // The same with the time system's current time given (milliseconds).
    void Tick(int32_t nowMs);

    int16_t GetFrameRate() const { return m_FrameRate; }
    const int16_t* GetHistory() const { return m_History; }

private:
    int32_t m_LastTime = -1000;
    int32_t m_Frames = 0;
    int16_t m_FrameRate = 0;
    int16_t m_History[kHistory] = {};
};
} // namespace lk::graphics
