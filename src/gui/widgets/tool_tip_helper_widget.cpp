/*
 * Waits for the pointer to rest over a widget and then asks the window to show that widget's tip.
 * Mouse moves only keep the state: the first one inside starts the clock, one outside clears it
 * and hides the tip. The frame update measures the wait and makes the request, so a tip comes up
 * without further moves. The top window is asked of a replaceable source, without which no tip is
 * shown.
 */
#include "core/time/time_system.h"
#include "gui/base_widget.h"
#include "gui/top_window.h"
#include "gui/window.h"
#include "res/strings_factory.h"

namespace lk::gui
{
namespace
{
TopWindowSource& Source()
{
    // Made at first use, so it exists whenever a source is set; until then it is empty and
    // GetTopWindow gives null.
    static TopWindowSource source;
    return source;
}
} // namespace

void SetTopWindowSource(TopWindowSource source)
{
    Source() = std::move(source);
}

WindowPtr GetTopWindow()
{
    return Source() ? Source()() : nullptr;
}

CToolTipHelperWidget::CToolTipHelperWidget() : CWidget(lk::String<char, 88>("ToolTipHelperWidget"), 0, kEventMouseMove)
{
    AddFlags(kHidden);
}

void CToolTipHelperWidget::SetText(const std::u16string& text)
{
    lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance();
    m_Text = strings ? strings->ExpandStringReferences(text) : text;
}

void CToolTipHelperWidget::SetParent(CBaseWidget* parent)
{
    CWidget::SetParent(parent);
    // Tied to all four sides, the helper keeps to its owner's size, which OnMouseMove tests the
    // pointer against.
    m_Anchors = kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom;
}

bool CToolTipHelperWidget::OnMouseMove(lk::misc::IntVector point, uint32_t /*modifiers*/, int pass)
{
    const lk::misc::FloatVector size = GetSize();
    const float x = static_cast<float>(point.x);
    const float y = static_cast<float>(point.y);
    const bool inside = x >= 0.0f && x < size.x && y >= 0.0f && y < size.y;
    if (pass == kHitTestPass)
    {
        if (inside)
        {
            // Further moves over the owner do not restart the wait.
            if (!m_Timing)
            {
                m_Timing = true;
                m_HoverStart = lk::core::GetTimeSystem()->GetTime();
            }
            m_LastPointer = point;
        }
        return false;
    }
    if (inside)
        return false;
    // Only the helper whose tip is up hides it: the others see this move outside them too.
    if (m_Shown)
    {
        if (auto* window = dynamic_cast<CWindow*>(GetTopWindow().get()))
            window->HideToolTip();
    }
    m_Shown = false;
    m_Timing = false;
    return false;
}

void CToolTipHelperWidget::OnUpdate()
{
    CWidget::OnUpdate();
    if (!m_Timing || m_Shown)
        return;
    if (lk::core::GetTimeSystem()->GetTime() - m_HoverStart <= kRestMs)
        return;
    CBaseWidget* ancestor = GetParent();
    while (ancestor && !dynamic_cast<CBaseWindow*>(ancestor))
        ancestor = ancestor->GetParent();
    // Windows below a modal window show no tips.
    auto* window = dynamic_cast<CWindow*>(ancestor);
    if (window && GetTopWindow().get() == window)
    {
        // CBaseWindow answers zero to false, so the position counts from the window's corner, the
        // space ShowToolTip places the tip in.
        const lk::misc::FloatVector local = GetAbsolutePosition(false);
        window->ShowToolTip({local.x + static_cast<float>(m_LastPointer.x),
                             local.y + static_cast<float>(m_LastPointer.y) + kPointerGap},
                            m_Text);
    }
    // Asked at most once a visit, shown or not.
    m_Timing = false;
    m_Shown = true;
}
} // namespace lk::gui
