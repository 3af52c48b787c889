#pragma once
// A switch widget that shows, once at its load, the child made for the platform version of the build: the first
// child (in id order) whose id contains the version's name, else the child "default".
#include "game/widgets/switch_widget.h"

namespace game
{
class CVersionWidget : public CSwitchWidget
{
public:
    CVersionWidget();
    ~CVersionWidget() override;

    // Without a match and without "default" the template is in error: the widget is hidden and disabled.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
};

lk::gui::WidgetPtr CreateVersionWidget();
// Registers the type "version_widget".
void RegisterVersionWidgetType();
} // namespace game
