#include "game/frontend/intro_window.h"

#include "app/application.h"
#include "core/diag/log.h"
#include "game/frontend/main_menu_window.h"
#include "gui/gui_factory.h"
#include "gui/gui_renderer.h"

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
    FitToScreen(true);
}

void CIntroWindow::FitToScreen(bool layOut)
{
    const lk::misc::IntVector screen = lk::gui::GetGuiSourceSize();
    // Before the first screen there is no drawing area: the template's own size stands.
    lk::misc::FloatVector wanted = GetSize();
    if (screen.x > 0 && screen.y > 0)
        wanted = {static_cast<float>(screen.x), static_cast<float>(screen.y)};
    // Setting the size lays the children out, even when the size stays.
    if (layOut || GetSize().x != wanted.x || GetSize().y != wanted.y)
        SetSize(wanted.x, wanted.y);
}

void CIntroWindow::OnUpdate()
{
    FitToScreen(false);
    CWindow::OnUpdate();
}

bool CIntroWindow::OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    if (pass == kHitTestPass && button == 0)
    {
        LeadOn();
        return true;
    }
    return CWindow::OnMouseUp(point, button, modifiers, pass);
}

bool CIntroWindow::OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass)
{
    if (pass == kHitTestPass)
    {
        LeadOn();
        return true;
    }
    return CWindow::OnKeyDown(key, modifiers, raw, pass);
}

void CIntroWindow::LeadOn()
{
    lk::core::CApplication* app = lk::core::GetApplication();
    if (m_LedOn || !app)
        return;
    m_LedOn = true;
    app->SetMainWindow(lk::gui::WindowPtr(new CMainMenuWindow()));
}
} // namespace game
