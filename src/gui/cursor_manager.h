#pragma once
// The mouse cursor: the system cursor through the platform shell, or a cursor image the program draws itself.
#include <functional>

namespace lk::graphics
{
class CRenderer;
}

namespace lk::gui
{
class CCursorManager
{
public:
    static CCursorManager& Instance();

    // How the cursor manager reaches the shell; installed by the application with its shell.
    using ShowSystemCursorFn = std::function<void(bool show)>;
    using IsActiveAndShownFn = std::function<bool()>;
    void Attach(ShowSystemCursorFn showSystemCursor, IsActiveAndShownFn isActiveAndShown);

    // The window asks for its cursor: apply the current one again.
    void OnSetCursor();
    void ApplyCursor();
    // Draws the cursor image when the program draws the cursor; the system cursor needs nothing.
    void Draw(lk::graphics::CRenderer& renderer);

private:
    CCursorManager() = default;

    ShowSystemCursorFn m_ShowSystemCursor;
    IsActiveAndShownFn m_IsActiveAndShown;
};
} // namespace lk::gui
