/*
 * Picks one child of a switch widget by platform: the base class loads first, then the child ids
 * are matched against the version's name, with a default child as the fallback.
 */
#include "game/widgets/version_widget.h"

#include "core/diag/log.h"
#include "game/base/game_functions.h"
#include "gui/widget_types.h"

namespace game
{
CVersionWidget::CVersionWidget() = default;

CVersionWidget::~CVersionWidget() = default;

bool CVersionWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    // The children must exist before their ids can be compared.
    const bool ok = CSwitchWidget::LoadFromTemplate(node, context);
    const lk::String<char, 88>& version = GetPlatformVersionName();
    for (const auto& [id, child] : GetChildren())
    {
        // A substring is enough: version "abc" matches the child id "logo_abc", and the first hit
        // ends the search.
        if (id.Find(version.c_str()) >= 0)
        {
            ShowChild(child);
            return ok;
        }
    }
    const lk::String<char, 88> fallback("default");
    if (GetChildren().count(fallback) != 0)
    {
        ShowChildById(fallback);
        return ok;
    }
    LK_LOG("game", 3, "version widget '%s' has no child for the version '%s' and no \"default\"", GetId().c_str(),
           version.c_str());
    AddFlags(kHidden | kDisabled);
    return false;
}

lk::gui::WidgetPtr CreateVersionWidget()
{
    return new CVersionWidget();
}

void RegisterVersionWidgetType()
{
    lk::gui::GetWidgetCreators()["version_widget"] = CreateVersionWidget;
}
} // namespace game
