/*
 * Turns the position of a two-axis analog control into cursor movement or key presses.
 * SetAxisValues stores the filtered position, and each Update passes it through Step, once per
 * axis. An axis in key mode sends key events to the widget manager and adds no movement; otherwise
 * the step is an offset added to the host's cursor position.
 */
#include "gui/analog_cursor_controller.h"

#include <algorithm>
#include <cmath>

#include "core/time/time_system.h"
#include "gui/widget_manager.h"

namespace lk::gui
{
namespace
{
// Longer frames (a stall, a breakpoint) do not throw the cursor across the screen.
constexpr float kMaxFrameMs = 100.0f;
} // namespace

void CAnalogCursorController::SetAxisValues(float x, float y)
{
    // The dead zone cuts off without rescaling: at 0.2, an input of 0.19 becomes 0 while 0.2
    // passes unchanged. It is applied on storing, so a new dead zone takes effect with the next
    // values.
    m_X = std::fabs(x) < m_Axes[0].deadZone ? 0.0f : x;
    m_Y = std::fabs(y) < m_Axes[1].deadZone ? 0.0f : y;
}

void CAnalogCursorController::SetAxisEnabled(int axis, bool enabled)
{
    if (Axis* a = Find(axis))
        a->enabled = enabled;
}

bool CAnalogCursorController::IsAxisEnabled(int axis) const
{
    const Axis* a = Find(axis);
    return a && a->enabled;
}

void CAnalogCursorController::SetAxisSpeed(int axis, float speed)
{
    if (Axis* a = Find(axis))
        a->speed = speed;
}

float CAnalogCursorController::GetAxisSpeed(int axis) const
{
    const Axis* a = Find(axis);
    return a ? a->speed : 0.0f;
}

void CAnalogCursorController::SetAxisDeadZone(int axis, float deadZone)
{
    if (Axis* a = Find(axis))
        a->deadZone = deadZone;
}

float CAnalogCursorController::GetAxisDeadZone(int axis) const
{
    const Axis* a = Find(axis);
    return a ? a->deadZone : 0.0f;
}

void CAnalogCursorController::SetAxisKeys(int axis, bool keyMode, float threshold, int32_t negativeKey,
                                          int32_t positiveKey)
{
    Axis* a = Find(axis);
    if (!a)
        return;
    a->keyMode = keyMode;
    a->negativePressed = false;
    a->positivePressed = false;
    // Leaving key mode keeps the previous threshold and keys.
    if (!keyMode)
        return;
    a->keyThreshold = threshold;
    a->negativeKey = negativeKey;
    a->positiveKey = positiveKey;
}

bool CAnalogCursorController::IsAxisKeyMode(int axis) const
{
    const Axis* a = Find(axis);
    return a && a->keyMode;
}

void CAnalogCursorController::PressKey(int32_t key, bool& pressed, bool down)
{
    // Only changes are sent, so a stick held over the threshold gives one key down, not one per
    // Update.
    if (pressed == down)
        return;
    pressed = down;
    if (down)
        m_Manager.OnKeyDown(key, m_Manager.GetModifiers(), 0);
    else
        m_Manager.OnKeyUp(key, m_Manager.GetModifiers(), 0);
}

float CAnalogCursorController::Step(Axis& axis, float value)
{
    if (!axis.enabled)
        return 0.0f;
    if (!axis.keyMode)
    {
        const float frameMs = static_cast<float>(lk::core::GetTimeSystem()->m_FrameDelta);
        // With speed 0.5 and full deflection, a 250 ms frame counts as 100 and moves the cursor
        // 50, not 125.
        return axis.speed * value * std::min(frameMs, kMaxFrameMs);
    }
    if (value >= axis.keyThreshold)
    {
        PressKey(axis.positiveKey, axis.positivePressed, true);
        PressKey(axis.negativeKey, axis.negativePressed, false);
    }
    else if (value <= -axis.keyThreshold)
    {
        // On a direct swing to the other side the new key goes down before the old one comes up.
        PressKey(axis.negativeKey, axis.negativePressed, true);
        PressKey(axis.positiveKey, axis.positivePressed, false);
    }
    return 0.0f;
}

void CAnalogCursorController::Update()
{
    // Both steps run before the host check, so key events go out even without a host. The cast
    // truncates toward zero: 3.9 gives 3, -3.9 gives -3.
    const int32_t dx = static_cast<int32_t>(Step(m_Axes[0], m_X));
    const int32_t dy = static_cast<int32_t>(Step(m_Axes[1], m_Y));
    IWidgetManagerHost* host = m_Manager.GetHost();
    if (!host)
        return;
    const lk::misc::IntVector cursor = host->GetCursorPos();
    host->SetCursorPos({cursor.x + dx, cursor.y + dy});
}
} // namespace lk::gui
