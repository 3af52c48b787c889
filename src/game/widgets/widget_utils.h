#pragma once
// Small helpers the game's widgets share: moving a widget to another parent together with its layout box, swapping
// two widgets' parents, anchoring a layout box, centre points, finding a widget through a window's chain of modal
// windows, reading an id from a settings group and picking the largest of a set of widgets.
#include "core/misc/fixed_string.h"
#include "core/misc/float_vector.h"
#include "core/settings/settings.h"
#include "gui/base_widget.h"

namespace lk::gui
{
class CBaseWindow;
}

namespace game
{
// Detaches the widget from its parent (through the closed flag, so the old parent's layout box lets go of it too)
// and adds it, with its layout box, to the new parent. A widget already under the new parent stays where it is
// (only its closed flag is cleared); without a new parent nothing moves. The caller lays the parent out again when
// needed.
void MoveWidget(const lk::gui::WidgetPtr& widget, lk::gui::CBaseWidget* newParent);
// Each widget goes to the parent the other had.
void SwapWidgetParents(const lk::gui::WidgetPtr& a, const lk::gui::WidgetPtr& b);
// The absolutely placed box puts ownAnchor·(its size) at parentAnchor·(the parent's size) plus its position.
// Nothing happens for a widget without a layout box.
void SetLayoutAnchors(lk::gui::CBaseWidget& widget, const lk::misc::FloatVector& ownAnchor,
                      const lk::misc::FloatVector& parentAnchor);
// The widget's centre (whole pixels) in its parent's coordinates.
lk::misc::FloatVector GetCentreInParent(const lk::gui::CBaseWidget& widget);
// Where inner would sit centred on outer, in outer's parent's coordinates.
lk::misc::FloatVector GetCentredPosition(const lk::gui::CBaseWidget& inner, const lk::gui::CBaseWidget& outer);
// The descendant of that id of the window, else of its modal window, and so on down the chain; null when none.
lk::gui::WidgetPtr FindWidgetInWindows(const lk::gui::CBaseWindow* window, const lk::String<char, 88>& id);
// The key's value when the group has it; out is left as it was otherwise.
void ReadIdSetting(const lk::core::CSettingsGroup& group, const char* key, lk::String<char, 88>& out);

namespace detail
{
// The first widget of the greatest extent along the axis (0 width, 1 height); nulls never win.
template <class Iterator> Iterator FindLargestWidget(Iterator first, Iterator last, int axis)
{
    Iterator best = last;
    float bestSize = 0.0f;
    for (Iterator at = first; at != last; ++at)
    {
        if (!*at)
            continue;
        const lk::misc::FloatVector size = (*at)->GetSize();
        const float extent = axis == 0 ? size.x : size.y;
        if (best == last || extent > bestSize)
        {
            best = at;
            bestSize = extent;
        }
    }
    return best;
}
} // namespace detail

// Over a range of widget pointers: the position of the tallest (widest); the first of equal sizes wins, nulls are
// skipped and a range of nulls or no widgets gives its end.
template <class Iterator> Iterator FindTallestWidget(Iterator first, Iterator last)
{
    return detail::FindLargestWidget(first, last, 1);
}
template <class Iterator> Iterator FindWidestWidget(Iterator first, Iterator last)
{
    return detail::FindLargestWidget(first, last, 0);
}
} // namespace game
