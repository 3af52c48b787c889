#pragma once
// What the stock widgets share about the child widgets that make up their parts, and the buttons about their own
// place.
#include <span>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/float_vector.h"
#include "gui/base_widget.h"
#include "gui/widget_sounds.h"

namespace lk::gui
{
// The part becomes the replacement; the old part leaves the owner at once, so that its fixed id names the new one
// only. The replacement is not added.
template <class T>
void ReplacePart(CBaseWidget& owner, boost::intrusive_ptr<T>& part, const boost::intrusive_ptr<T>& replacement)
{
    if (part)
    {
        owner.RemoveChild(part);
        owner.PurgeClosedChildren();
    }
    part = replacement;
}

// Whether a point of the owner's space lies strictly inside the part's rectangle as the part's transform places
// it: on the inner side of all four edges by more than a small tolerance.
inline bool IsInsidePart(const CBaseWidget& part, lk::misc::FloatVector point)
{
    constexpr float kTolerance = 0.001f;
    lk::misc::FloatVector quad[4];
    part.GetParentQuad(quad);
    for (int i = 0; i < 4; ++i)
    {
        const lk::misc::FloatVector a = quad[i];
        const lk::misc::FloatVector b = quad[(i + 1) % 4];
        if ((b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x) < kTolerance)
            return false;
    }
    return true;
}

// Shows and enables a part, or hides and disables it, leaving its other flags.
inline void SetPartActive(CBaseWidget& part, bool active)
{
    const uint32_t flags = part.GetFlags();
    const uint32_t bits = CBaseWidget::kHidden | CBaseWidget::kDisabled;
    part.SetFlags(active ? flags & ~bits : flags | bits);
}

// Shows or hides a part, leaving its other flags.
inline void SetPartHidden(CBaseWidget& part, bool hidden)
{
    const uint32_t flags = part.GetFlags();
    part.SetFlags(hidden ? flags | CBaseWidget::kHidden : flags & ~CBaseWidget::kHidden);
}

// A button's dependencies: its looks', its label's (either may be missing), then its sound names; the first part
// that fails ends the walk with kFail. The children's come after, from the caller.
template <class Look>
[[nodiscard]] lk::res::Result
CollectPartDependencies(std::span<const boost::intrusive_ptr<Look>> looks, CBaseWidget* label,
                        std::initializer_list<const lk::String<char, 88>*> sounds,
                        std::vector<lk::String<char, 88>>& outIds, const lk::String<char, 88>& name)
{
    for (const boost::intrusive_ptr<Look>& look : looks)
    {
        if (look && look->CollectDependencies(outIds, name) != lk::res::kOk)
            return lk::res::kFail;
    }
    if (label && label->CollectDependencies(outIds, name) != lk::res::kOk)
        return lk::res::kFail;
    AppendSoundNames(outIds, sounds);
    return lk::res::kOk;
}
} // namespace lk::gui
