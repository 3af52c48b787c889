#include "core/mt/pool_thread.h"

#include <system_error>
#include <thread>

namespace lk::sound
{

void PoolSleep(uint32_t ms)
{
    lk::mt::SleepMs(ms);
}

bool StartPoolThread(lk::mt::ThreadFunction function, void* argument)
{
    try
    {
        std::thread(function, argument).detach();
    }
    catch (const std::system_error&)
    {
        return false;
    }
    return true;
}

} // namespace lk::sound
