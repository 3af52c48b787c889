/*
 * Keeps a maker and the registry it makes behind one lock. Installing a maker destroys the
 * previous registry, so a pointer from an earlier GetTools must not be used afterwards.
 */
#include "game/base/service_registry.h"

#include <mutex>

#include "core/diag/log.h"

namespace game
{
namespace
{
struct Registry
{
    ServiceRegistryMaker m_Maker;
    std::unique_ptr<IServiceRegistry> m_Tools;
    bool m_Reported = false;
    // The first call may come from any thread.
    std::mutex m_Lock;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}
} // namespace

void SetServiceRegistryMaker(ServiceRegistryMaker maker)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.m_Lock);
    registry.m_Tools.reset();
    registry.m_Maker = std::move(maker);
    registry.m_Reported = false;
}

IServiceRegistry* GetTools()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.m_Lock);
    // The maker runs with the non-recursive lock held, so it must not call back into GetTools; one
    // that returns null is asked again at the next call.
    if (!registry.m_Tools && registry.m_Maker)
        registry.m_Tools = registry.m_Maker(std::string(), "game.xml");
    if (!registry.m_Tools && !registry.m_Reported)
    {
        registry.m_Reported = true;
        LK_LOG("game", 2, "no platform services are registered");
    }
    return registry.m_Tools.get();
}
} // namespace game
