#pragma once
// The press logic of clickable widgets (buttons, clip buttons, and the lines, tabs and items of the widgets that
// hold them): the state among normal, over, pressed and disabled, and where the widget stood when the mouse last
// touched it, because a press counts only when the mouse goes up over a widget that has not moved since it went
// down (a strip that scrolled under the pointer is no click).
#include <cstdint>

#include "core/misc/float_vector.h"

namespace lk::gui
{
class CPressTracker
{
public:
    enum State : int32_t
    {
        kNormal = 0,
        kOver = 1,
        kPressed = 2,
        kDisabledState = 3,
    };

    explicit CPressTracker(int32_t state = kNormal) : m_State(state) {}

    int32_t GetState() const { return m_State; }
    void SetState(int32_t state) { m_State = state; }
    // Whether the pointer coming over the widget turns it from normal to over (the widget says "overed").
    bool Enters() const { return m_State == kNormal; }
    // Whether the pointer leaving takes it from the widget: over, or pressed as well when pressedToo (the widget
    // says "lost_over").
    bool Leaves(bool pressedToo) const { return m_State == kOver || (pressedToo && m_State == kPressed); }
    // The mouse went down on the widget standing at position (absolute, as GetAbsolutePosition gives it).
    void Press(lk::misc::FloatVector position)
    {
        m_State = kPressed;
        m_Position = position;
    }
    // Where the widget stands now counts as where it stood.
    void Remember(lk::misc::FloatVector position) { m_Position = position; }
    bool IsStill(lk::misc::FloatVector position) const;
    // Whether the mouse going up completes a press: the widget was pressed, the pointer is over it and the widget
    // has not moved. The state is the caller's to change.
    bool Completes(bool inside, lk::misc::FloatVector position) const
    {
        return inside && m_State == kPressed && IsStill(position);
    }

private:
    int32_t m_State;
    lk::misc::FloatVector m_Position;
};
} // namespace lk::gui
