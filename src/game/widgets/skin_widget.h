#pragma once
// A switch widget whose shown child the game's script chooses: a skin event under the widget's id naming one of
// its children shows that child and tells SkinChanged (new skin, previous skin).
#include "game/base/events.h"
#include "game/widgets/switch_widget.h"

namespace game
{
class CSkinWidget : public CSwitchWidget
{
public:
    CSkinWidget();
    ~CSkinWidget() override;

    // The switch's load, then the subscription to the skin event of the widget's id.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;

    Event<lk::String<char, 88>, lk::String<char, 88>> SkinChanged;

private:
    void OnSkin(const lk::String<char, 88>& skin);

    bool m_Subscribed = false;
};

lk::gui::WidgetPtr CreateSkinWidget();
// Registers the type "skin_widget".
void RegisterSkinWidgetType();
} // namespace game
