#pragma once
// Flash movies. No Flash player exists on this platform, so the list of movies is always empty; the pause
// count is still kept so that pauses and resumes balance.
#include <cstdint>

namespace lk::graphics
{
class CFlash
{
public:
    // Pause adds to every movie's pause count, resume subtracts.
    static void PauseAll(bool pause);
    static int32_t GetPauseCount();
};
} // namespace lk::graphics
