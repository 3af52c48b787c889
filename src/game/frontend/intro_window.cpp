#include "game/frontend/intro_window.h"

#include "core/diag/log.h"
#include "gui/gui_factory.h"

namespace game
{
CIntroWindow::CIntroWindow() : lk::gui::CWindow(lk::String<char, 88>(kTemplateId))
{
    lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
    if (factory == nullptr || !factory->LoadWidgetTemplate(kTemplateId, this))
    {
        LK_LOG("game", 2, "no template '%s': the intro window is empty", kTemplateId);
        return;
    }
    OnTemplateApplied();
}
} // namespace game
