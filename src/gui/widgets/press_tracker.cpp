/*
 * Tells whether a widget still stands where it was remembered; a one-pixel shift on either axis
 * counts as movement.
 */
#include "gui/widgets/press_tracker.h"

#include <cmath>
#include <limits>

namespace lk::gui
{
bool CPressTracker::IsStill(lk::misc::FloatVector position) const
{
    constexpr float kEpsilon = std::numeric_limits<float>::epsilon();
    return std::fabs(position.x - m_Position.x) < kEpsilon && std::fabs(position.y - m_Position.y) < kEpsilon;
}
} // namespace lk::gui
