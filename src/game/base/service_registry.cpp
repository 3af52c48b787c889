#include "game/base/service_registry.h"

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
    registry.m_Tools.reset();
    registry.m_Maker = std::move(maker);
    registry.m_Reported = false;
}

IServiceRegistry* GetTools()
{
    Registry& registry = GetRegistry();
    if (!registry.m_Tools && registry.m_Maker)
        registry.m_Tools = registry.m_Maker("game.xml", std::string());
    if (!registry.m_Tools && !registry.m_Reported)
    {
        registry.m_Reported = true;
        LK_LOG("game", 2, "no platform services are registered");
    }
    return registry.m_Tools.get();
}
} // namespace game
