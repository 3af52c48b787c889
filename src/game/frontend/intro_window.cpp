#include "game/frontend/intro_window.h"

#include <algorithm>

#include "app/application.h"
#include "core/diag/log.h"
#include "game/base/game_interfaces.h"
#include "game/frontend/main_menu_window.h"
#include "gui/gui_factory.h"
#include "gui/gui_renderer.h"
#include "gui/layout_box.h"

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
    Fit();
}

void CIntroWindow::Fit()
{
    lk::misc::IntVector area = lk::gui::GetGuiSourceSize();
    if (area.x <= 0 || area.y <= 0)
        area = kDesignSize;
    const lk::misc::FloatVector size{static_cast<float>(area.x), static_cast<float>(area.y)};
    // The template's own size can equal the area: the boxes are laid out once whatever the size.
    if (m_Laid && size == m_Area)
        return;
    m_Area = size;
    m_Laid = true;
    // The template's size is the least the window takes: a window larger than the area is centred on it, so that
    // what it cuts off is cut on both sides alike.
    if (const auto& box = GetLayoutBox())
        box->Resize(size.x, size.y);
    SetSize(std::max(size.x, GetSize().x), std::max(size.y, GetSize().y));
    UpdateLayoutEx(true);
    SetPositionXY((size.x - GetSize().x) / 2.0f, (size.y - GetSize().y) / 2.0f);
}

void CIntroWindow::OnUpdate()
{
    CWindow::OnUpdate();
    Fit();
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
