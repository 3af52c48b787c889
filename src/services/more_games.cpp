/*
 * Passes the location carried by the more-games event on to the CChartBoost tool, and registers
 * two button types by name with the widget creators. The event handler and the offer check fetch
 * the tool afresh at each call, so neither keeps a pointer to it. The listener lives from
 * RegisterHooks to UnregisterHooks.
 */
#include "services/more_games.h"

#include <memory>

#include "game/base/events.h"
#include "game/widgets/layout.h"
#include "gui/widget_types.h"
#include "services/service_registry.h"
#include "services/service_tools.h"

namespace more
{
namespace
{
std::unique_ptr<game::Listener>& Hooks()
{
    static std::unique_ptr<game::Listener> hooks;
    return hooks;
}
} // namespace

bool IsMoreGamesOffered()
{
    services::CChartBoost* tool = services::GetServiceTool<services::CChartBoost>();
    return tool && tool->IsInitialized() && tool->IsMoreAppsEnabled();
}

void RegisterHooks()
{
    // The event is made before the holder, so that at the process's end the holder goes first.
    game::CEvents<const std::string&>& shown = game::kMoreGamesShownPath.Get();
    std::unique_ptr<game::Listener>& hooks = Hooks();
    // The assignment destroys the listener of an earlier call, so a second call still leaves just
    // one.
    hooks = std::make_unique<game::Listener>();
    hooks->On(shown, [](const std::string& location) {
        if (services::CChartBoost* tool = services::GetServiceTool<services::CChartBoost>())
            tool->ShowMoreApps(location.c_str());
    });
}

void UnregisterHooks()
{
    Hooks().reset();
}

// Instantiates both button variants explicitly, so their members are compiled here even where
// nothing calls them.
template class CButton<game::CLayoutButtonWidget>;
template class CButton<game::CLayout<lk::gui::CClipButtonWidget>>;
} // namespace more

namespace game
{
void RegisterMoreGamesButtonType()
{
    lk::gui::GetWidgetCreators()["more_games_button"] = [] {
        return lk::gui::WidgetPtr(new more::CButton<CLayoutButtonWidget>());
    };
}

void RegisterMoreGamesClipButtonType()
{
    lk::gui::GetWidgetCreators()["more_games_clip_button"] = [] {
        return lk::gui::WidgetPtr(new more::CButton<CLayout<lk::gui::CClipButtonWidget>>());
    };
}
} // namespace game
