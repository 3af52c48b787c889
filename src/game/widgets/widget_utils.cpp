/*
 * Moves widgets between parents and works out positions and lookups for the game's widgets. A move
 * goes through the closed flag: the widget is marked closed, the old parent purges it, and the
 * flag is cleared before the new parent takes it. The position helpers work in whole pixels,
 * because they convert integer points to the parent's coordinates.
 */
#include "game/widgets/widget_utils.h"

#include <cmath>

#include "gui/layout_box.h"
#include "gui/window.h"

namespace game
{
using lk::gui::CBaseWidget;
using lk::misc::FloatVector;
using lk::misc::IntVector;

void MoveWidget(const lk::gui::WidgetPtr& widget, CBaseWidget* newParent)
{
    if (!widget || !newParent)
        return;
    if (CBaseWidget* oldParent = widget->GetParent())
    {
        if (oldParent == newParent)
        {
            // Keeps a widget that was marked closed from being taken out by its parent's next
            // purge.
            widget->SetFlags(widget->GetFlags() & ~CBaseWidget::kClosed);
            return;
        }
        // The purge takes the widget out of the old parent's list and layout box at once.
        widget->AddFlags(CBaseWidget::kClosed);
        oldParent->PurgeClosedChildren();
    }
    // The flag was raised just for the purge; left set, it would mark the widget for removal from
    // its new parent too.
    widget->SetFlags(widget->GetFlags() & ~CBaseWidget::kClosed);
    if (newParent->GetLayoutBox() && widget->GetLayoutBox())
        newParent->GetLayoutBox()->InsertBox(widget->GetLayoutBox(), false);
    newParent->AddChild(widget);
}

void SwapWidgetParents(const lk::gui::WidgetPtr& a, const lk::gui::WidgetPtr& b)
{
    if (!a || !b)
        return;
    // Both parents are read first, because moving a changes what its GetParent returns.
    CBaseWidget* const parentOfA = a->GetParent();
    CBaseWidget* const parentOfB = b->GetParent();
    MoveWidget(a, parentOfB);
    MoveWidget(b, parentOfA);
}

void SetLayoutAnchors(CBaseWidget& widget, const FloatVector& ownAnchor, const FloatVector& parentAnchor)
{
    const std::shared_ptr<CBaseWidget::CLayoutBox>& box = widget.GetLayoutBox();
    if (!box)
        return;
    box->SetSelfAnchor(ownAnchor);
    box->SetParentAnchor(parentAnchor);
}

FloatVector GetCentreInParent(const CBaseWidget& widget)
{
    // Halves are cut toward zero, so a width of 25 gives 12.
    const FloatVector size = widget.GetSize();
    const IntVector centre = widget.ToParentPoint(
        {static_cast<int32_t>(std::trunc(size.x / 2.0f)), static_cast<int32_t>(std::trunc(size.y / 2.0f))});
    return {static_cast<float>(centre.x), static_cast<float>(centre.y)};
}

FloatVector GetCentredPosition(const CBaseWidget& inner, const CBaseWidget& outer)
{
    const FloatVector innerSize = inner.GetSize();
    const FloatVector outerSize = outer.GetSize();
    // An inner widget larger than the outer one gets a negative offset: widths of 131 and 100 give
    // -15.5, cut to -15.
    const IntVector at = outer.ToParentPoint({static_cast<int32_t>(std::trunc((outerSize.x - innerSize.x) / 2.0f)),
                                              static_cast<int32_t>(std::trunc((outerSize.y - innerSize.y) / 2.0f))});
    return {static_cast<float>(at.x), static_cast<float>(at.y)};
}

lk::gui::WidgetPtr FindWidgetInWindows(const lk::gui::CBaseWindow* window, const lk::String<char, 88>& id)
{
    // Each modal window is held by the one below it while the chain is walked.
    lk::gui::WindowPtr held;
    while (window)
    {
        if (lk::gui::WidgetPtr found = window->FindChild(id, true))
            return found;
        // The next window is fetched before the assignment lets go of the one held so far, on
        // which the call is made.
        held = window->GetModalWindow();
        window = held.get();
    }
    return nullptr;
}

void ReadIdSetting(const lk::core::CSettingsGroup& group, const char* key, lk::String<char, 88>& out)
{
    const lk::core::SettingsName name(key);
    if (group.HasValue(name))
        out = lk::String<char, 88>(group.GetValue(name).c_str());
}
} // namespace game
