/*
 * Clamps or rescales a value as its range and page change.
 */
#include "gui/widgets/value_range.h"

#include <algorithm>

namespace lk::gui
{
void CValueRange::SetValue(float value)
{
    m_Value = std::clamp(value, m_Minimum, std::max(m_Minimum, m_Maximum - m_Page));
}

void CValueRange::SetMaximum(float maximum)
{
    maximum = std::max(maximum, m_Minimum);
    const float span = m_Maximum - m_Minimum;
    // Needs the old span, so it comes before the new maximum is stored: 25 in 0 to 100 becomes 50
    // when the maximum turns 200.
    m_Value = span > 0.0f ? m_Minimum + (m_Value - m_Minimum) * ((maximum - m_Minimum) / span) : m_Minimum;
    m_Maximum = maximum;
    m_Page = std::min(m_Page, m_Maximum - m_Minimum);
}

void CValueRange::SetPage(float page)
{
    m_Page = std::clamp(page, 0.0f, m_Maximum - m_Minimum);
}

float CValueRange::GetFraction() const
{
    const float span = m_Maximum - m_Minimum;
    return span > 0.0f ? (m_Value - m_Minimum) / span : 0.0f;
}
} // namespace lk::gui
