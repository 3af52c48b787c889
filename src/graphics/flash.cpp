#include "graphics/flash.h"

namespace lk::graphics
{
namespace
{
int32_t g_PauseCount = 0;
}

void CFlash::PauseAll(bool pause)
{
    if (pause)
        ++g_PauseCount;
    else if (g_PauseCount > 0)
        --g_PauseCount;
}

int32_t CFlash::GetPauseCount()
{
    return g_PauseCount;
}
} // namespace lk::graphics
