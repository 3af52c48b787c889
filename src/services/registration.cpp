/*
 * Installs the registry maker, the rating command and the button types, then the event hooks.
 * Shutdown ends the hooks in the reverse of their start-up order and clears the maker, but does
 * not withdraw the command or the button types.
 */
#include "services/registration.h"

#include "services/analytics_hooks.h"
#include "services/more_games.h"
#include "services/rate_prompt.h"
#include "services/service_registry.h"

namespace services
{
void RegisterServices()
{
    game::SetServiceRegistryMaker([](const std::string& name, const std::string& settingsPath) {
        return std::make_unique<CServiceRegistry>(name, settingsPath);
    });
    game::RegisterRateAppCommand();
    rate::RegisterHooks();
    game::RegisterMoreGamesButtonType();
    game::RegisterMoreGamesClipButtonType();
    more::RegisterHooks();
    game::RegisterAnalyticsHooks();
}

void UnregisterServices()
{
    game::UnregisterAnalyticsHooks();
    more::UnregisterHooks();
    rate::UnregisterHooks();
    game::SetServiceRegistryMaker(nullptr);
}
} // namespace services
