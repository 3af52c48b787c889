#include "game/widgets/skin_widget.h"

#include "game/widgets/widget_events.h"
#include "gui/widget_types.h"

namespace game
{
CSkinWidget::CSkinWidget() = default;

CSkinWidget::~CSkinWidget() = default;

bool CSkinWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CSwitchWidget::LoadFromTemplate(node, context);
    // A second load must not answer each event twice.
    if (!m_Subscribed)
    {
        m_Subscribed = true;
        On(SkinEvent().Get(GetId()), [this](const lk::String<char, 88>& skin) { OnSkin(skin); });
    }
    return ok;
}

void CSkinWidget::OnSkin(const lk::String<char, 88>& skin)
{
    // A skin this widget does not have is not its business.
    if (GetChildren().count(skin) == 0)
        return;
    const lk::String<char, 88> previous = GetShownChild() ? GetShownChild()->GetId() : lk::String<char, 88>();
    ShowChildById(skin);
    SkinChanged.Fire(skin, previous);
}

lk::gui::WidgetPtr CreateSkinWidget()
{
    return new CSkinWidget();
}

void RegisterSkinWidgetType()
{
    lk::gui::GetWidgetCreators()["skin_widget"] = CreateSkinWidget;
}
} // namespace game
