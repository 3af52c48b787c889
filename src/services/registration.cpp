#include "services/registration.h"

#include "services/service_registry.h"

namespace services
{
void RegisterServices()
{
    game::SetServiceRegistryMaker([](const std::string& settingsFile, const std::string& settingsText) {
        return std::make_unique<CServiceRegistry>(settingsFile, settingsText);
    });
}

void UnregisterServices()
{
    game::SetServiceRegistryMaker(nullptr);
}
} // namespace services
