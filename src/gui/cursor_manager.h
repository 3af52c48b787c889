#pragma once
// The mouse cursor: the system cursor through the platform shell, or a cursor image the program draws itself.
// It keeps the pointer position in design units and the switch that keeps mouse input from the widgets.
#include <functional>

#include "core/misc/int_vector.h"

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

    // The pointer in design units, given by the widget manager on every move.
    void SetPosition(lk::misc::IntVector position) { m_Position = position; }
    lk::misc::IntVector GetPosition() const { return m_Position; }
    // While set, the widget manager gives the widgets no mouse input.
    void SetInputBlocked(bool blocked) { m_InputBlocked = blocked; }
    bool IsInputBlocked() const { return m_InputBlocked; }

private:
    CCursorManager() = default;

    ShowSystemCursorFn m_ShowSystemCursor;
    IsActiveAndShownFn m_IsActiveAndShown;
    bool m_InputBlocked = false;
    lk::misc::IntVector m_Position;
};
} // namespace lk::gui
