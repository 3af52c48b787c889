/*
 * Holds the parts of the window buttons that need no template parameter, and registers the two
 * close buttons.
 */
#include "game/frontend/window_buttons.h"

#include "game/widgets/layout.h"
#include "gui/widget_types.h"
#include "gui/widgets/clip_button_widget.h"

namespace game
{
IClosable* FindClosableParent(lk::gui::CBaseWidget& widget)
{
    // The search starts at the parent, so a widget that is closable itself is not its own answer.
    for (lk::gui::CBaseWidget* parent = widget.GetParent(); parent; parent = parent->GetParent())
    {
        if (auto* closable = dynamic_cast<IClosable*>(parent))
            return closable;
    }
    return nullptr;
}

void SetButtonDisabled(lk::gui::CButtonWidget* button, bool disabled)
{
    // Callers may pass the result of a failed child lookup directly.
    if (button)
        button->SetDisabled(disabled);
}

template class CCloseButton<CLayoutButtonWidget>;
template class CCloseButton<lk::gui::CClipButtonWidget>;

void RegisterCloseButtonType()
{
    lk::gui::GetWidgetCreators()["close_button"] = [] {
        return lk::gui::WidgetPtr(new CCloseButton<CLayoutButtonWidget>());
    };
}

void RegisterClipCloseButtonType()
{
    lk::gui::GetWidgetCreators()["clip_close_button"] = [] {
        return lk::gui::WidgetPtr(new CCloseButton<lk::gui::CClipButtonWidget>());
    };
}
} // namespace game
