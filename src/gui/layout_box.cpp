/*
 * Lays widgets out in nested rows and columns. A box either belongs to a widget, whose size and
 * insets it mirrors, or has no owner and merely groups other boxes. Load builds the tree from
 * settings and adds the created widgets to one receiver. LayoutEx works in two passes: Measure
 * settles sizes from the leaves up, then Arrange sets positions from the top down. Distribute
 * shares the space of a resized box among its children. CloneTree copies boxes and widgets
 * together, so that the copies refer to each other.
 */
#include "gui/layout_box.h"

#include <algorithm>
#include <string_view>

#include "core/diag/log.h"
#include "core/misc/value_text.h"
#include "gui/widget_types.h"

namespace lk::gui
{
using lk::misc::FloatVector;
using Box = CBaseWidget::CLayoutBox;

namespace
{
FloatVector Max(FloatVector a, FloatVector b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y)};
}

// A number key: absent leaves `out`, empty reads 0, anything that is not a whole number is malformed.
template <class T> bool ReadNumber(const lk::core::CSettingsGroup& node, const char* key, T& out, bool& ok)
{
    const lk::core::CSettingsGroup::Value* value = node.FindValue(lk::core::SettingsName(key));
    if (value == nullptr)
        return false;
    T parsed{};
    // Parsing goes into a local, so a malformed value leaves the target untouched. The flag is
    // cleared but not set back, which lets one flag collect the errors of many reads.
    if (!lk::core::ParseSettingsValue(value->text.str(), parsed))
    {
        LK_LOG("gui", 3, "layout '%s': \"%s\" is not a number: '%s'", node.GetName().c_str(), key, value->text.c_str());
        ok = false;
        return false;
    }
    out = parsed;
    return true;
}

// The points are fractions of a size with y growing downwards, so right-bottom is (1, 1). The
// keyword only has to start the text: "left-top,center" yields left-top.
std::optional<FloatVector> AnchorKeyword(std::string_view text)
{
    struct Keyword
    {
        std::string_view name;
        FloatVector point;
    };
    static constexpr Keyword kKeywords[] = {{"left-top", {0.0f, 0.0f}},
                                            {"left-bottom", {0.0f, 1.0f}},
                                            {"right-top", {1.0f, 0.0f}},
                                            {"right-bottom", {1.0f, 1.0f}},
                                            {"center", {0.5f, 0.5f}}};
    for (const Keyword& k : kKeywords)
    {
        if (text.starts_with(k.name))
            return k.point;
    }
    return std::nullopt;
}
} // namespace

// Applies the node's own keys first and then builds its children. An absent key keeps the current
// setting, except for the anchor, which is reset. A malformed number makes the result false but
// does not stop the load.
bool Box::Load(const lk::core::CSettingsGroup& node, const TemplateLoadContext* context, CBaseWidget* receiver)
{
    using lk::core::SettingsName;
    bool ok = true;
    float width = 0.0f;
    float height = 0.0f;
    ReadNumber(node, "width", width, ok);
    ReadNumber(node, "height", height, ok);
    SetMinSize(width, height);
    if (node.HasValue(SettingsName("abs_pos")))
        m_Absolute = node.GetValue(SettingsName("abs_pos")) == "true";
    const std::string& orient = node.GetValue(SettingsName("orient"));
    if (orient == "horizontal")
        m_Horizontal = true;
    else if (orient == "vertical")
        m_Horizontal = false;
    ReadNumber(node, "flex", m_Flex, ok);
    const std::string& align = node.GetValue(SettingsName("align"));
    // The index is stored as the setting, so the words must keep the order of the kAlign
    // constants; the pack words below follow the same rule. An unknown word matches nothing and
    // keeps the current value.
    const char* const aligns[] = {"stretch", "start", "center", "end"};
    for (int32_t i = 0; i < 4; ++i)
    {
        if (align == aligns[i])
            m_Align = i;
    }
    const std::string& pack = node.GetValue(SettingsName("pack"));
    const char* const packs[] = {"start", "center", "end"};
    for (int32_t i = 0; i < 3; ++i)
    {
        if (pack == packs[i])
            m_Pack = i;
    }
    const lk::core::CSettingsGroup* insets = node.FindNamedGroup(SettingsName("insets"));
    if (insets == nullptr)
        insets = node.FindGroup(SettingsName("insets"));
    if (insets != nullptr)
    {
        // A side without a key becomes 0 rather than keeping its old inset: left 8 alone gives {8,
        // 0, 0, 0}. The layout code relies on this order of left, right, top, bottom.
        std::array<float, 4> values{};
        ReadNumber(*insets, "left", values[0], ok);
        ReadNumber(*insets, "right", values[1], ok);
        ReadNumber(*insets, "top", values[2], ok);
        ReadNumber(*insets, "bottom", values[3], ok);
        SetInsets(values);
    }
    LoadAnchor(node);

    for (const lk::core::SettingsGroupPtr& child : node.GetChildren())
    {
        const std::string name(child->GetName().c_str());
        if (name == "vbox" || name == "hbox" || name == "spacer")
        {
            auto box = std::make_shared<CLayoutBox>(nullptr);
            box->m_Horizontal = name == "hbox";
            // The same receiver is passed down, so widgets inside nested rows and columns become
            // direct children of one widget. Load stands before the flag in the condition, so it
            // runs even after an earlier failure.
            ok = box->Load(*child, context, receiver) && ok;
            m_Boxes.push_back(box);
            continue;
        }
        const WidgetCreators& creators = GetWidgetCreators();
        auto creator = creators.find(name);
        if (creator == creators.end())
        {
            // Elements of data (insets, strings, rows...) carry no id; one with an id meant to be a widget.
            if (child->HasValue(lk::core::SettingsName("id")))
                LK_LOG("gui", 2, "no widget type '%s': the element '%s' makes no widget", name.c_str(),
                       child->GetValue(lk::core::SettingsName("id")).c_str());
            continue;
        }
        if (!receiver)
            continue;
        WidgetPtr widget = creator->second();
        if (!widget)
            continue;
        ok = widget->LoadFromTemplate(*child, context) && ok;
        // The widget joins two structures: its box is laid out by this box, and the widget itself
        // becomes a child of the receiver. Without a box it is still added as a child but takes no
        // part in the layout.
        if (widget->GetLayoutBox())
            m_Boxes.push_back(widget->GetLayoutBox());
        receiver->AddChild(widget);
    }
    return ok;
}

// Sets both anchors or neither: the first point lies on the box, the second on its parent.
// Keywords are tried before numbers, and text that fits neither form leaves both anchors empty.
void Box::LoadAnchor(const lk::core::CSettingsGroup& node)
{
    m_SelfAnchor.reset();
    m_ParentAnchor.reset();
    const std::string& value = node.GetValue(lk::core::SettingsName("anchor"));
    const std::optional<FloatVector> self = AnchorKeyword(value);
    std::optional<FloatVector> parent;
    if (const size_t comma = value.find(','); comma != std::string::npos)
    {
        // Tries the text directly behind each comma until one starts with a keyword.
        for (size_t at = comma; at != std::string::npos && !parent; at = value.find(',', at + 1))
            parent = AnchorKeyword(std::string_view(value).substr(at + 1));
    }
    if (self && parent)
    {
        m_SelfAnchor = self;
        m_ParentAnchor = parent;
        return;
    }
    if (value.empty())
        return;
    // "sx sy, px py": two decimal pairs, the comma right after the first.
    const size_t comma = value.find(',');
    // Without a comma the addition wraps npos round to 0, which is still a legal start. The
    // condition below tests the comma before it uses either half.
    const size_t second = value.find_first_not_of(' ', comma + 1);
    float self2[2] = {0.0f, 0.0f};
    float parent2[2] = {0.0f, 0.0f};
    if (comma == std::string::npos || second == std::string::npos ||
        !lk::misc::ParseDecimalList(std::string_view(value).substr(0, comma), self2, 2) ||
        !lk::misc::ParseDecimalList(std::string_view(value).substr(second), parent2, 2))
    {
        LK_LOG("gui", 2, "Layout anchor '%s' is neither keywords nor two pairs of decimal numbers; it is ignored",
               value.c_str());
        return;
    }
    m_SelfAnchor = FloatVector{self2[0], self2[1]};
    m_ParentAnchor = FloatVector{parent2[0], parent2[1]};
}

// For an owned box the widget's size is the one that counts and m_Size is a cached copy, so it is
// read again before use. A box without an owner simply returns its stored size.
FloatVector Box::RefreshSize()
{
    if (m_Owner)
        m_Size = m_Owner->GetSize();
    return m_Size;
}

std::array<float, 4> Box::GetInsets()
{
    if (m_Owner)
        m_Owner->GetInsets(m_Insets.data());
    return m_Insets;
}

void Box::SetInsets(const std::array<float, 4>& insets)
{
    m_Insets = insets;
    if (m_Owner)
        m_Owner->SetInsets(insets.data());
}

// Clearing one anchor clears the other, because Arrange places a box by the pair. Setting one
// leaves the other as it is.
void Box::SetSelfAnchor(const std::optional<FloatVector>& anchor)
{
    m_SelfAnchor = anchor;
    if (!anchor)
        m_ParentAnchor.reset();
}

void Box::SetParentAnchor(const std::optional<FloatVector>& anchor)
{
    m_ParentAnchor = anchor;
    if (!anchor)
        m_SelfAnchor.reset();
}

FloatVector Box::RaiseToMin(FloatVector size) const
{
    return Max(size, m_MinSize);
}

// With an owner, the size is read back after SetSize, so m_Size holds what the widget ended up
// with. Without one, no widget reacts to the change, and the box has to pass the new space on to
// its children itself.
void Box::ApplySize(const FloatVector& size)
{
    m_Size = size;
    if (m_Owner)
    {
        m_Owner->SetSize(size.x, size.y);
        RefreshSize();
    }
    else
    {
        Distribute();
    }
}

// The minimum can only grow: with (50, 20) stored, a call with (30, 40) gives (50, 40). A box that
// is now too small is enlarged at once, and one that is large enough keeps its size.
void Box::SetMinSize(float width, float height)
{
    m_MinSize = Max(m_MinSize, {width, height});
    const FloatVector current = RefreshSize();
    if (current.x < m_MinSize.x || current.y < m_MinSize.y)
        ApplySize(Max(current, m_MinSize));
}

void Box::Resize(float width, float height)
{
    ApplySize(RaiseToMin({width, height}));
}

// Children are measured first, since the size of a box is derived from theirs. Boxes with an
// absolute position do not count towards it. The loops run over a copy of the list, so a change to
// m_Boxes by a widget call on the way does not disturb them.
void Box::Measure()
{
    const std::vector<BoxPtr> boxes = m_Boxes;
    for (const BoxPtr& box : boxes)
        box->Measure();
    uint32_t flexSum = 0;
    float fixedMain = 0.0f;
    float cross = 0.0f;
    bool counting = false;
    for (const BoxPtr& box : boxes)
    {
        if (box->m_Absolute)
            continue;
        counting = true;
        const FloatVector size = box->RefreshSize();
        flexSum += box->m_Flex;
        if (box->m_Flex == 0)
            fixedMain += Main(size);
        cross = std::max(cross, Cross(size));
    }
    if (counting)
    {
        float flexMain = 0.0f;
        for (const BoxPtr& box : boxes)
        {
            // Finds the total at which each flexible child gets at least its current size. Lengths
            // 30 with flex 1 and 40 with flex 2 need 30 * 3 / 1 = 90 and 40 * 3 / 2 = 60, so 90 is
            // taken.
            if (!box->m_Absolute && box->m_Flex > 0)
                flexMain = std::max(flexMain,
                                    Main(box->m_Size) * static_cast<float>(flexSum) / static_cast<float>(box->m_Flex));
        }
        const float main = flexMain + fixedMain;
        const std::array<float, 4> insets = GetInsets();
        FloatVector size = FromAxes(main, cross);
        size.x += insets[0] + insets[1];
        size.y += insets[2] + insets[3];
        if (m_Owner)
            size = Max(size, m_Owner->GetPreferredSize());
        ApplySize(RaiseToMin(size));
        return;
    }
    if (!m_Owner)
        return;
    // A widget without counted children can grow to its preferred size here but does not shrink.
    // An unchanged size returns early and spares the widget a SetSize call.
    const FloatVector own = m_Owner->GetSize();
    const FloatVector size = Max(own, m_Owner->GetPreferredSize());
    if (size == own)
        return;
    ApplySize(RaiseToMin(size));
}

// Fixed children keep their main length, and the flexible ones divide the rest. With 100 inside
// and 40 fixed, flex 1 and flex 2 get 20 and 40. Resize raises a share to the child's minimum, so
// the children together may exceed the inner space.
void Box::Distribute()
{
    RefreshSize();
    uint32_t flexTotal = 0;
    float fixed = 0.0f;
    const std::vector<BoxPtr> boxes = m_Boxes;
    for (const BoxPtr& box : boxes)
    {
        if (box->m_Absolute)
            continue;
        flexTotal += box->m_Flex;
        if (box->m_Flex == 0)
            fixed += Main(box->RefreshSize());
    }
    const std::array<float, 4> insets = GetInsets();
    const FloatVector inner{m_Size.x - insets[0] - insets[1], m_Size.y - insets[2] - insets[3]};
    for (const BoxPtr& box : boxes)
    {
        if (box->m_Absolute)
            continue;
        const FloatVector own = box->RefreshSize();
        FloatVector size;
        if (box->m_Flex > 0)
        {
            // The divisor is at least this child's own flex, which the first loop added, so it is
            // not zero.
            const float ratio = static_cast<float>(box->m_Flex) / static_cast<float>(flexTotal);
            size = FromAxes((Main(inner) - fixed) * ratio, m_Align == kAlignStretch ? Cross(inner) : Cross(own));
        }
        else
        {
            // A fixed child needs a new size only when it is stretched across; otherwise its own
            // size stands.
            if (m_Align != kAlignStretch)
                continue;
            size = FromAxes(Main(own), Cross(inner));
        }
        box->Resize(size.x, size.y);
    }
}

void Box::LayoutEx(bool includeAbsolute)
{
    // The owner may let go of its box while it is laid out.
    const BoxPtr self = shared_from_this();
    // Sizes have to be settled first, because Arrange derives positions by adding them up.
    Measure();
    Arrange(0.0f, 0.0f, true, includeAbsolute);
}

// Places this box and then its children. With isTop set, x and y do not move the owner; it moves
// only if it is absolute, anchored and has a parent.
void Box::Arrange(float x, float y, bool isTop, bool includeAbsolute)
{
    FloatVector offset{x, y};
    if (m_Owner)
    {
        if (isTop)
        {
            CBaseWidget* parent = m_Owner->GetParent();
            if (parent && m_Absolute && m_SelfAnchor)
            {
                const FloatVector parentAnchor = m_ParentAnchor.value_or(FloatVector{});
                const FloatVector parentSize = parent->GetSize();
                const FloatVector own = m_Owner->GetSize();
                const FloatVector base = m_Owner->GetBasePosition();
                // Puts the box's anchor point onto the parent's. With both x anchors at 0.5, a
                // parent 200 wide and a box 50 wide, the offset is 100 - 25 = 75 from the base
                // position.
                m_Owner->SetPosition({base.x + parentAnchor.x * parentSize.x - m_SelfAnchor->x * own.x,
                                      base.y + parentAnchor.y * parentSize.y - m_SelfAnchor->y * own.y});
            }
        }
        else
        {
            m_Owner->SetPositionXY(x, y);
        }
        // Children of an owned box are placed relative to its widget, so the offset restarts at
        // zero. A box without an owner passes its own offset on, as its widgets belong to a widget
        // further up.
        offset = {0.0f, 0.0f};
    }
    const std::vector<BoxPtr> boxes = m_Boxes;
    FloatVector sum;
    for (const BoxPtr& box : boxes)
    {
        if (box->m_Absolute)
            continue;
        const FloatVector size = box->RefreshSize();
        sum.x += size.x;
        sum.y += size.y;
    }
    RefreshSize();
    const std::array<float, 4> insets = GetInsets();
    const FloatVector inner{m_Size.x - insets[0] - insets[1], m_Size.y - insets[2] - insets[3]};
    FloatVector start{offset.x + insets[0], offset.y + insets[2]};
    if (m_Pack != kPackStart)
    {
        // Shifts the whole row by the free space: with 100 inside and 60 used, center moves it by
        // 20 and end by 40. Children that are too long make the shift negative.
        const float shift = (Main(inner) - Main(sum)) * (m_Pack == kPackCenter ? 0.5f : 1.0f);
        (m_Horizontal ? start.x : start.y) += shift;
    }
    for (const BoxPtr& box : boxes)
    {
        if (box->m_Absolute)
        {
            // Absolute boxes take no space in the row, so the running start is not advanced for
            // them.
            if (includeAbsolute)
                box->Arrange(0.0f, 0.0f, true, true);
            continue;
        }
        const FloatVector size = box->RefreshSize();
        FloatVector at = start;
        if (m_Align == kAlignCenter || m_Align == kAlignEnd)
        {
            const float shift = (Cross(inner) - Cross(size)) * (m_Align == kAlignCenter ? 0.5f : 1.0f);
            (m_Horizontal ? at.y : at.x) += shift;
        }
        box->Arrange(at.x, at.y, false, includeAbsolute);
        (m_Horizontal ? start.x : start.y) += Main(size);
    }
}

// Follows the formula of Measure but writes no size to a box or widget. The results are kept in a
// local list because the flexible share needs the flex sum of all counted children first.
FloatVector Box::ComputeNaturalSize() const
{
    uint32_t flexSum = 0;
    float fixedMain = 0.0f;
    float cross = 0.0f;
    bool counting = false;
    std::vector<std::pair<uint32_t, FloatVector>> natural;
    for (const BoxPtr& box : m_Boxes)
    {
        if (box->m_Absolute)
            continue;
        counting = true;
        const FloatVector size = box->ComputeNaturalSize();
        natural.emplace_back(box->m_Flex, size);
        flexSum += box->m_Flex;
        if (box->m_Flex == 0)
            fixedMain += Main(size);
        cross = std::max(cross, Cross(size));
    }
    if (!counting)
    {
        if (!m_Owner)
            return {};
        return Max(Max(m_Owner->GetSize(), m_Owner->GetPreferredSize()), m_MinSize);
    }
    float flexMain = 0.0f;
    for (const auto& [flex, size] : natural)
    {
        if (flex > 0)
            flexMain = std::max(flexMain, Main(size) * static_cast<float>(flexSum) / static_cast<float>(flex));
    }
    // Filled into a local copy, since a const method cannot refresh m_Insets as GetInsets does.
    std::array<float, 4> insets = m_Insets;
    if (m_Owner)
        m_Owner->GetInsets(insets.data());
    FloatVector size = FromAxes(flexMain + fixedMain, cross);
    size.x += insets[0] + insets[1];
    size.y += insets[2] + insets[3];
    if (m_Owner)
        size = Max(size, m_Owner->GetPreferredSize());
    return RaiseToMin(size);
}

void Box::InsertBox(const BoxPtr& box, bool atFront)
{
    if (!box)
        return;
    m_Boxes.insert(atFront ? m_Boxes.begin() : m_Boxes.end(), box);
}

// Does nothing when the box is null or the existing one is not a direct child; nested boxes are
// not searched.
void Box::InsertBoxBefore(const BoxPtr& box, const CLayoutBox* existing)
{
    auto at = std::find_if(m_Boxes.begin(), m_Boxes.end(), [existing](const BoxPtr& b) { return b.get() == existing; });
    if (box && at != m_Boxes.end())
        m_Boxes.insert(at, box);
}

void Box::InsertBoxAfter(const BoxPtr& box, const CLayoutBox* existing)
{
    auto at = std::find_if(m_Boxes.begin(), m_Boxes.end(), [existing](const BoxPtr& b) { return b.get() == existing; });
    if (box && at != m_Boxes.end())
        m_Boxes.insert(at + 1, box);
}

// Removes the box at every depth, since it may sit in a nested row rather than directly here. The
// pointer is only compared.
void Box::RemoveBox(const CLayoutBox* box)
{
    std::erase_if(m_Boxes, [box](const BoxPtr& b) { return b.get() == box; });
    for (const BoxPtr& child : m_Boxes)
        child->RemoveBox(box);
}

WidgetPtr CloneWidgetTree(const CBaseWidget& source)
{
    WidgetPtr widget = source.Clone();
    if (!widget)
        return nullptr;
    // Set before a parent's CloneTree orders its children, which matches copies to originals by
    // this pointer. OnCloned comes last, when the copied box tree is in place.
    widget->SetCloneSource(&source);
    if (source.GetLayoutBox())
        widget->SetLayoutBox(source.GetLayoutBox()->CloneTree(widget.get(), widget.get()));
    widget->OnCloned(source);
    return widget;
}

// The receiver takes the copied child widgets. A box owner must be that same widget, or be null
// for a grouping box; other combinations return null.
Box::BoxPtr Box::CloneTree(CBaseWidget* boxOwner, CBaseWidget* receiver) const
{
    if (!receiver || (boxOwner && boxOwner != receiver))
        return nullptr;
    auto copy = std::make_shared<CLayoutBox>(boxOwner);
    copy->m_Size = m_Size;
    copy->m_MinSize = m_MinSize;
    copy->m_Horizontal = m_Horizontal;
    copy->m_Absolute = m_Absolute;
    copy->m_Pack = m_Pack;
    copy->m_Align = m_Align;
    copy->m_Flex = m_Flex;
    copy->m_Insets = m_Insets;
    copy->m_SelfAnchor = m_SelfAnchor;
    copy->m_ParentAnchor = m_ParentAnchor;
    // A child widget is copied with its own box tree.
    auto cloneWidget = [receiver](const CBaseWidget& source) {
        WidgetPtr widget = CloneWidgetTree(source);
        if (widget)
            receiver->AddChild(widget);
        return widget;
    };
    for (const BoxPtr& box : m_Boxes)
    {
        if (box->m_Owner)
        {
            // An owned box is copied through its widget, which brings its own tree along, and the
            // new widget's box is linked here. A box without an owner is copied directly below
            // with the same receiver.
            WidgetPtr widget = cloneWidget(*box->m_Owner);
            if (widget && widget->GetLayoutBox())
                copy->m_Boxes.push_back(widget->GetLayoutBox());
        }
        else if (BoxPtr nested = box->CloneTree(nullptr, receiver))
        {
            copy->m_Boxes.push_back(nested);
        }
    }
    if (boxOwner && m_Owner)
    {
        boxOwner->SetLayoutBox(copy);
        // The copies follow the source owner's child order; children outside the box tree are copied now.
        std::vector<WidgetPtr> ordered;
        for (const WidgetPtr& sourceChild : m_Owner->GetChildren())
        {
            WidgetPtr match;
            for (const WidgetPtr& child : boxOwner->GetChildren())
            {
                if (child->GetCloneSource() == sourceChild.get())
                {
                    match = child;
                    break;
                }
            }
            // A child with no match had no box in the tree, or its copy failed there. Walking the
            // source children restores their order, which may differ from the order of the boxes.
            if (!match)
                match = cloneWidget(*sourceChild);
            if (match)
                ordered.push_back(match);
        }
        boxOwner->ReplaceChildren(std::move(ordered));
    }
    return copy;
}
} // namespace lk::gui
