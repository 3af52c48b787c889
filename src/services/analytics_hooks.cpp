#include "services/analytics_hooks.h"

#include <memory>
#include <string>
#include <string_view>

#include "game/app/level_events.h"
#include "game/base/events.h"
#include "game/frontend/frontend_events.h"
#include "qe/level.h"
#include "services/service_registry.h"
#include "services/service_tools.h"

namespace game
{
namespace
{
std::unique_ptr<Listener>& Hooks()
{
    static std::unique_ptr<Listener> hooks;
    return hooks;
}

// The analytics tool's report, when the game has the services; the tool is fetched at each event.
template <class... Args> void Report(void (services::CFlurry::*report)(Args...), Args... args)
{
    if (services::CFlurry* tool = services::GetServiceTool<services::CFlurry>())
        (tool->*report)(args...);
}

// The part of the id from its last character on.
std::string MarkerOf(const qe::CLevel* level)
{
    const std::string_view id = level ? level->GetId().c_str() : "";
    return id.empty() ? std::string() : std::string(id.substr(id.size() - 1));
}
} // namespace

void RegisterAnalyticsHooks()
{
    using services::CFlurry;
    // The events are made before the holder, so that at the process's end the holder goes first.
    LevelEvents& started = LevelStartedEvent();
    LevelEvents& completed = LevelCompletedEvent();
    CEvents<const std::string&>& moreGames = kMoreGamesShownPath.Get();
    CEvents<WidgetRef>& rateButton = WidgetEvents::Pressed().Get(EventName("rate_button"));
    CEvents<WidgetRef>& rateDialog = WidgetEvents::Closed().Get(EventName("rate_dialog"));
    CEvents<WidgetRef>& supportButton = WidgetEvents::Pressed().Get(EventName("support_button"));
    std::unique_ptr<Listener>& hooks = Hooks();
    hooks = std::make_unique<Listener>();
    hooks->On(started, [](qe::CLevel* level) { Report(&CFlurry::OnLevelStarted, MarkerOf(level).c_str()); });
    hooks->On(completed, [](qe::CLevel* level) { Report(&CFlurry::OnLevelCompleted, MarkerOf(level).c_str()); });
    hooks->On(moreGames, [](const std::string& /*location*/) { Report(&CFlurry::OnMoreGamesShown); });
    hooks->On(rateButton, [](WidgetRef /*button*/) { Report(&CFlurry::OnRateButton); });
    hooks->On(rateDialog, [](WidgetRef /*dialog*/) {
        services::CRateMyApp* rating = services::GetServiceTool<services::CRateMyApp>();
        if (rating && rating->IsPromptHandled())
            return;
        Report(&CFlurry::OnRateDialogClosed);
    });
    hooks->On(supportButton, [](WidgetRef /*button*/) { Report(&CFlurry::OnSupportButton); });
}

void UnregisterAnalyticsHooks()
{
    Hooks().reset();
}
} // namespace game
