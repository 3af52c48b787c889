#include "gui/cursor_manager.h"

namespace lk::gui
{
CCursorManager& CCursorManager::Instance()
{
    static CCursorManager manager;
    return manager;
}

void CCursorManager::Attach(ShowSystemCursorFn showSystemCursor, IsActiveAndShownFn isActiveAndShown)
{
    m_ShowSystemCursor = std::move(showSystemCursor);
    m_IsActiveAndShown = std::move(isActiveAndShown);
}

void CCursorManager::OnSetCursor()
{
    ApplyCursor();
}

void CCursorManager::ApplyCursor()
{
    // No cursor image exists yet: the system cursor is shown while the application is in front.
    if (m_ShowSystemCursor && (!m_IsActiveAndShown || m_IsActiveAndShown()))
        m_ShowSystemCursor(true);
}

void CCursorManager::Draw(lk::graphics::CRenderer& /*renderer*/) {}
} // namespace lk::gui
