#pragma once
// The value model of the widgets that show a value within a range (scroll bar, slider, progress bar): the value
// stays in [minimum, maximum - page], the page being the part of the range one view shows (0 where there is none).
namespace lk::gui
{
class CValueRange
{
public:
    CValueRange(float minimum, float maximum, float page) : m_Minimum(minimum), m_Maximum(maximum), m_Page(page) {}

    float GetValue() const { return m_Value; }
    float GetMinimum() const { return m_Minimum; }
    float GetMaximum() const { return m_Maximum; }
    float GetPage() const { return m_Page; }
    // Clamped into [minimum, maximum - page], or the minimum when a page covers the range.
    void SetValue(float value);
    // The value keeps its relative place in the range; the page is cut to the range. A maximum below the
    // minimum is taken as the minimum.
    void SetMaximum(float maximum);
    // Cut to the range's length; the value is left where it is.
    void SetPage(float page);
    // Where the value lies between minimum and maximum, 0 to 1 (0 for an empty range).
    float GetFraction() const;

private:
    float m_Value = 0.0f;
    float m_Minimum;
    float m_Maximum;
    float m_Page;
};
} // namespace lk::gui
