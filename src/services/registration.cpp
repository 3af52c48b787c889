#include "services/registration.h"

#include "services/service_registry.h"

namespace services
{
void RegisterServices()
{
    game::SetServiceRegistryMaker([](const std::string& name, const std::string& settingsPath) {
        return std::make_unique<CServiceRegistry>(name, settingsPath);
    });
}

void UnregisterServices()
{
    game::SetServiceRegistryMaker(nullptr);
}
} // namespace services
