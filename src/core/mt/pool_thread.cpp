/*
 * Forwards the audio pool's sleep to the threading layer and turns a failed thread start into an
 * empty thread object.
 */
#include "core/mt/pool_thread.h"

#include <system_error>
#include <thread>

namespace lk::sound
{

void PoolSleep(uint32_t ms)
{
    lk::mt::SleepMs(ms);
}

std::thread StartPoolThread(lk::mt::ThreadFunction function, void* argument)
{
    try
    {
        return std::thread(function, argument);
    }
    catch (const std::system_error&)
    {
        return std::thread();
    }
}

} // namespace lk::sound
