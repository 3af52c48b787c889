/*
 * Scrolls a strip of items by moving one child, the inner box, along the layout axis.
 * OnDragGesture turns pointer moves into states and motion targets, Release picks where the
 * content comes to rest, and OnUpdate steps the motion and shifts the inner box by the change.
 * m_Tracked holds a pointer coordinate in a drag and a content offset after ScrollTo; both work
 * because just the differences reach MoveContent. The content's offset is 0 at its start and
 * negative further along. The inner box, which LoadFromTemplate makes, must exist before items can
 * be added.
 */
#include "gui/widgets/drag_box_widget.h"

#include <algorithm>
#include <cmath>

#include "core/misc/matrix3x3.h"
#include "graphics/renderer.h"
#include "gui/layout_box.h"
#include "gui/template_values.h"
#include "gui/widget_types.h"

namespace lk::gui
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;
using lk::misc::FloatVector;
using lk::misc::IntVector;

namespace
{
// Cuts towards zero, so a corner at -0.4 is tested as pixel 0 and one at 99.9 as 99.
lk::misc::IntVector Truncated(FloatVector v)
{
    return {static_cast<int32_t>(v.x), static_cast<int32_t>(v.y)};
}

// Text that matches no mode, empty text included, turns sticking off.
int32_t StickModeFromText(const std::string& text)
{
    if (text == "upleft")
        return CDragBoxWidget::kStickUpLeft;
    if (text == "downright")
        return CDragBoxWidget::kStickDownRight;
    if (text == "byway")
        return CDragBoxWidget::kStickByWay;
    return CDragBoxWidget::kStickNone;
}

std::shared_ptr<CSettingsGroup> CopyOf(const CSettingsGroup& group)
{
    auto copy = std::make_shared<CSettingsGroup>();
    group.Clone(*copy);
    return copy;
}
} // namespace

CDragBoxWidget::CDragBoxWidget(const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask)
    : CWidget(id, layer, eventMask | kEventDragGesture)
{
}

// The gesture state, the last pointer and the running motion are left out; with a shared m_Motion
// two boxes would step the same motion.
CDragBoxWidget::CDragBoxWidget(const CDragBoxWidget& source)
    : CWidget(source), m_Params(source.m_Params), m_Tracked(source.m_Tracked), m_Threshold(source.m_Threshold),
      m_AnchorLimit(source.m_AnchorLimit), m_StickMode(source.m_StickMode), m_DebugDraw(source.m_DebugDraw),
      m_Scale(source.m_Scale), m_SettleCallback(source.m_SettleCallback), m_LeadingInset(source.m_LeadingInset)
{
}

CDragBoxWidget::~CDragBoxWidget() = default;

// Without a layout box the strip counts as vertical.
bool CDragBoxWidget::IsHorizontal() const
{
    const std::shared_ptr<CLayoutBox>& box = GetLayoutBox();
    return box && box->IsHorizontal();
}

CBaseWidget* CDragBoxWidget::GetInnerBox() const
{
    const std::vector<WidgetPtr>& children = GetChildren();
    return children.empty() ? nullptr : children.front().get();
}

// Null unless there is exactly one child. Measuring, moving and resizing the content go through
// this, while GetInnerBox takes the first child however many there are.
CBaseWidget* CDragBoxWidget::GetSoleChild() const
{
    const std::vector<WidgetPtr>& children = GetChildren();
    return children.size() == 1 ? children.front().get() : nullptr;
}

std::span<const WidgetPtr> CDragBoxWidget::GetItems() const
{
    const CBaseWidget* inner = GetInnerBox();
    return inner ? std::span<const WidgetPtr>(inner->GetChildren()) : std::span<const WidgetPtr>();
}

float CDragBoxWidget::GetViewLength() const
{
    return Along(GetSize());
}

float CDragBoxWidget::GetContentLength() const
{
    const CBaseWidget* inner = GetSoleChild();
    // Without a sole child the content counts as long as the view, so IsScrollable gives false.
    return Along(inner ? inner->GetSize() : GetSize());
}

float CDragBoxWidget::GetContentOffset() const
{
    const CBaseWidget* inner = GetSoleChild();
    return Along(inner ? inner->GetPosition(false) : GetPosition(false));
}

void CDragBoxWidget::MoveContent(float delta)
{
    CBaseWidget* inner = GetSoleChild();
    if (!inner)
        return;
    const FloatVector at = inner->GetPosition(false);
    if (IsHorizontal())
        inner->SetPositionXY(at.x + delta, at.y);
    else
        inner->SetPositionXY(at.x, at.y + delta);
}

// Tests the item's top-left corner alone: an item that starts at -10 is out of view even if the
// rest of it shows. The sum turns its place in the inner box into one in this box.
bool CDragBoxWidget::IsInView(const CBaseWidget& item) const
{
    const CBaseWidget* inner = GetInnerBox();
    const FloatVector innerAt = inner ? inner->GetPosition(false) : FloatVector{};
    const FloatVector itemAt = item.GetPosition(false);
    return CBaseWidget::HitTest(Truncated({innerAt.x + itemAt.x, innerAt.y + itemAt.y}));
}

// Unlike AddItem, neither places the widget nor lengthens the inner box.
void CDragBoxWidget::AddToInnerBox(const WidgetPtr& widget)
{
    if (CBaseWidget* inner = GetInnerBox())
        inner->AddChild(widget);
}

// Appends at the inner box's current end. With a length of 100, a spacing of 10 and an item 40
// long, the item goes to 110 and the length becomes 150. At length 0 there is no spacing before
// the first item.
void CDragBoxWidget::AddItem(const WidgetPtr& item, float spacing)
{
    CBaseWidget* inner = GetSoleChild();
    if (!inner || !item)
        return;
    const FloatVector box = inner->GetSize();
    const FloatVector size = item->GetSize();
    if (IsHorizontal())
    {
        const float x = box.x + (box.x != 0.0f ? spacing : 0.0f);
        item->SetPositionXY(x, 0.0f);
        inner->SetSize(size.x + x, std::max(size.y, box.y));
    }
    else
    {
        const float y = box.y + (box.y != 0.0f ? spacing : 0.0f);
        item->SetPositionXY(0.0f, y);
        inner->SetSize(std::max(size.x, box.x), size.y + y);
    }
    inner->AddChild(item);
}

// Flags the item as closed and moves the later ones up; the item is not taken out of the child
// list here. The gap runs to the nearest later item and so includes the spacing: with items at 0,
// 50 and 100 in a length of 150, removing the middle one moves the last to 50 and leaves a length
// of 100.
void CDragBoxWidget::RemoveItem(const WidgetPtr& item)
{
    CBaseWidget* inner = GetSoleChild();
    if (!inner || !item)
        return;
    const std::vector<WidgetPtr>& items = inner->GetChildren();
    if (std::find(items.begin(), items.end(), item) == items.end())
        return;
    item->AddFlags(kClosed);
    const float c = Along(item->GetPosition(false));
    bool found = false;
    float next = 0.0f;
    for (const WidgetPtr& other : items)
    {
        const float at = Along(other->GetPosition(false));
        if (other != item && at > c && (!found || at < next))
        {
            next = at;
            found = true;
        }
    }
    // The last item leaves the inner box its length.
    if (!found)
        return;
    const float gap = next - c;
    for (const WidgetPtr& other : items)
    {
        const FloatVector at = other->GetPosition(false);
        if (other == item || Along(at) < next)
            continue;
        if (IsHorizontal())
            other->SetPositionXY(at.x - gap, at.y);
        else
            other->SetPositionXY(at.x, at.y - gap);
    }
    const FloatVector size = inner->GetSize();
    if (IsHorizontal())
        inner->SetSize(size.x - gap, size.y);
    else
        inner->SetSize(size.x, size.y - gap);
}

void CDragBoxWidget::RemoveItemAt(uint32_t index)
{
    const WidgetPtr item = GetItemAt(index);
    if (!item)
        return;
    RemoveItem(item);
    // With the first item gone the strip goes back to its start.
    if (index == 0)
        ScrollTo(0.0f, false);
}

void CDragBoxWidget::ClearItems()
{
    CBaseWidget* inner = GetSoleChild();
    if (!inner)
        return;
    inner->RemoveAllChildren(false);
    // The length goes back to 0 so that the next AddItem starts at the front without spacing.
    const FloatVector box = GetSize();
    if (IsHorizontal())
        inner->SetSize(0.0f, box.y);
    else
        inner->SetSize(box.x, 0.0f);
}

// Counts by position, not by child order: each pass finds the nearest item beyond the previous
// one. With children at 100, 0 and 50, index 1 finds 0 first and then 50. Items that share a
// position count as one, and those at or past the content's length are skipped.
WidgetPtr CDragBoxWidget::GetItemAt(uint32_t index) const
{
    const std::span<const WidgetPtr> items = GetItems();
    if (index >= items.size())
        return nullptr;
    const float length = GetContentLength();
    // Below 0, so that the first pass can find an item at position 0.
    float previous = -1.0f;
    WidgetPtr result;
    for (uint32_t pass = 0; pass <= index; ++pass)
    {
        WidgetPtr best;
        float bestAt = 0.0f;
        for (const WidgetPtr& item : items)
        {
            const float at = Along(item->GetPosition(false));
            if (at > previous && at < length && (!best || at < bestAt))
            {
                best = item;
                bestAt = at;
            }
        }
        if (!best)
            return nullptr;
        previous = bestAt;
        result = best;
    }
    return result;
}

// Matches GetItemAt as long as positions differ: of items at 0, 50 and 100, the one at 50 has two
// at or before it, so its index is 2 - 1 = 1.
int32_t CDragBoxWidget::GetItemIndex(const CBaseWidget& item) const
{
    const float at = Along(item.GetPosition(false));
    int32_t count = 0;
    for (const WidgetPtr& other : GetItems())
    {
        if (Along(other->GetPosition(false)) <= at)
            ++count;
    }
    return count - 1;
}

WidgetPtr CDragBoxWidget::GetFirstVisibleItem() const
{
    const CBaseWidget* inner = GetInnerBox();
    const float innerAt = inner ? Along(inner->GetPosition(false)) : 0.0f;
    WidgetPtr first;
    float firstAt = 0.0f;
    for (const WidgetPtr& item : GetItems())
    {
        if (!IsInView(*item))
            continue;
        const float at = innerAt + Along(item->GetPosition(false));
        if (!first || at < firstAt)
        {
            first = item;
            firstAt = at;
        }
    }
    return first;
}

// Ignored unless the box is idle, so it does not cut into a drag or a running settle. With a view
// of 100 and content of 300, an offset of -250 is held to 100 - 300 = -200, and one of 40 to 0. An
// immediate scroll leaves the state idle and does not call the settle callback.
void CDragBoxWidget::ScrollTo(float offset, bool immediate)
{
    if (m_State != kIdle)
        return;
    const float view = GetViewLength();
    const float content = GetContentLength();
    if (offset >= 0.0f)
        offset = 0.0f;
    else if (view - (content + offset) > 0.0f)
        offset = view - content;
    m_Tracked = GetContentOffset();
    if (immediate)
    {
        MoveContent(offset - m_Tracked);
        return;
    }
    m_State = kSettling;
    m_Motion = std::make_shared<lk::misc::CPid<float>>(m_Params, offset, m_Tracked);
}

// An item at 150 comes to the front with the content at -150; ScrollTo keeps that within the ends.
void CDragBoxWidget::ScrollToItem(const CBaseWidget& item, bool immediate)
{
    if (!GetChildren().empty())
        ScrollTo(-Along(item.GetPosition(false)), immediate);
}

void CDragBoxWidget::ScrollToItemById(const lk::String<char, 88>& id, bool immediate)
{
    if (const CBaseWidget* inner = GetInnerBox())
    {
        if (const WidgetPtr item = inner->FindChild(id, false))
            ScrollToItem(*item, immediate);
    }
}

void CDragBoxWidget::ScrollToIndex(uint32_t index, bool immediate)
{
    if (const WidgetPtr item = GetItemAt(index))
        ScrollToItem(*item, immediate);
}

// After the last item GetItemAt gives null and nothing moves.
void CDragBoxWidget::ScrollToNext(bool immediate)
{
    if (const WidgetPtr first = GetFirstVisibleItem())
        ScrollToIndex(static_cast<uint32_t>(GetItemIndex(*first) + 1), immediate);
}

void CDragBoxWidget::ScrollToPrevious(bool immediate)
{
    const WidgetPtr first = GetFirstVisibleItem();
    if (!first)
        return;
    const int32_t index = GetItemIndex(*first);
    if (index > 0)
        ScrollToIndex(static_cast<uint32_t>(index - 1), immediate);
}

bool CDragBoxWidget::IsSettled() const
{
    return !m_Motion || m_Motion->IsDone();
}

bool CDragBoxWidget::IsScrollable() const
{
    return GetContentLength() > GetViewLength();
}

// Forward is towards the content's end. With a view of 100 and content of 300, offset -150 leaves
// 50 beyond the view, so it can go on; at -200 nothing is left.
bool CDragBoxWidget::CanScroll(bool forward) const
{
    if (!IsScrollable())
        return false;
    if (forward)
        return GetViewLength() - (GetContentLength() + GetContentOffset()) < 0.0f;
    return GetContentOffset() < 0.0f;
}

// The motion starts from m_Tracked, which must be set before this call.
void CDragBoxWidget::StartMotion(float target)
{
    m_Motion = std::make_shared<lk::misc::CPid<float>>(m_Params, target, m_Tracked);
}

// A press (phase 1) turns kIdle into kPressed or kSettling into kCaught. A move (phase 2) turns
// kPressed into kPending, and enough travel turns kPending or kCaught into kDragging. Any other
// phase ends the gesture: kPending goes back to idle, while a dragged or caught strip goes to
// Release.
bool CDragBoxWidget::OnDragGesture(IntVector point, float /*speed*/, int32_t phase, int pass)
{
    // Despite its name, this is the coordinate along the strip's axis.
    const int32_t y = IsHorizontal() ? point.x : point.y;
    if (pass != kHitTestPass)
    {
        // Dragging out of the box lets the content go.
        if (CBaseWidget::HitTest(point))
            return false;
        if (m_State == kPending)
            m_State = kIdle;
        else if (m_State == kDragging || m_State == kCaught)
            Release();
        return false;
    }
    if (phase == 1)
    {
        if (m_State == kIdle || m_State == kSettling)
        {
            // OnUpdate does not step a caught strip, so the content halts under the pointer while
            // its motion is kept for Release.
            m_State = m_State == kIdle ? kPressed : kCaught;
            m_LastPointer = y;
        }
        return true;
    }
    if (phase == 2)
    {
        if (m_State == kPressed)
            m_State = kPending;
        if (m_State == kPending || m_State == kCaught)
        {
            // m_LastPointer still holds the press point, so this is the whole travel. The 64-bit
            // difference cannot overflow, however far apart the two coordinates are.
            const auto travel = static_cast<uint32_t>(std::abs(static_cast<int64_t>(m_LastPointer) - y));
            if (travel >= m_Threshold)
            {
                // The content starts from rest and catches up the whole travel, threshold included.
                m_State = kDragging;
                // With a threshold of 10, a press at 100 and the pointer now at 112, the motion
                // runs from 100 towards 112.
                m_Tracked = static_cast<float>(m_LastPointer);
                m_Forward = m_LastPointer <= y;
                m_LastPointer = y;
                StartMotion(static_cast<float>(y));
            }
        }
        else if (m_State == kDragging)
        {
            m_Forward = m_LastPointer <= y;
            m_LastPointer = y;
            if (m_Motion)
                m_Motion->SetTarget(static_cast<float>(y));
        }
        return true;
    }
    if (m_State == kPending)
        m_State = kIdle;
    else if (m_State == kDragging || m_State == kCaught)
        Release();
    return true;
}

bool CDragBoxWidget::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    // The end of a gesture does not clear kPressed, so a press without a move is ended here;
    // otherwise the next press would not find the box idle.
    if (m_State == kPressed)
        m_State = kIdle;
    else if (m_State == kCaught)
        Release();
    return CWidget::OnMouseUp(point, button, modifiers, pass);
}

// Sets snap to the distance the content should move towards smaller offsets; a negative one moves
// it the other way. Returns false, with snap untouched, when there is no stick mode.
bool CDragBoxWidget::ChooseSnap(float& snap) const
{
    int32_t mode = m_StickMode;
    if (mode == kStickByWay)
        mode = m_Forward ? kStickDownRight : kStickUpLeft;
    if (mode != kStickUpLeft && mode != kStickDownRight)
        return false;
    const float view = GetViewLength();
    const float content = GetContentLength();
    const float offset = GetContentOffset();
    const CBaseWidget* inner = GetInnerBox();
    const FloatVector innerAt = inner ? inner->GetPosition(false) : FloatVector{};
    float last = 0.0f;
    float chosen = 0.0f;
    // Starts beyond the view, so an item found in view replaces it.
    float s = view + 1.0f;
    if (mode == kStickUpLeft)
    {
        for (const WidgetPtr& item : GetItems())
        {
            const float at = Along(item->GetPosition(false));
            last = std::max(last, at);
            if (IsInView(*item))
            {
                // With a view of 100, an offset of -130 and items every 50, the first start in
                // view is -130 + 150 = 20, and moving by -20 brings that item to the front.
                s = std::min(s, Along(innerAt) + at);
                chosen = at;
            }
        }
    }
    else
    {
        float best = view + 1.0f;
        for (const WidgetPtr& item : GetItems())
        {
            const FloatVector itemAt = item->GetPosition(false);
            const float at = Along(itemAt);
            last = std::max(last, at);
            // Here the item with the nearest far end in view is taken, and its start may lie
            // before the view. At offset -130 an item from 100 to 150 runs from -30 to 20, so the
            // content moves by 30 to -100.
            const FloatVector start{innerAt.x + itemAt.x, innerAt.y + itemAt.y};
            const FloatVector size = item->GetSize();
            // The coordinate across the axis is replaced by 1, so that an item as large as the box
            // that way is not rejected at its far edge.
            FloatVector end{start.x + size.x, start.y + size.y};
            (IsHorizontal() ? end.y : end.x) = 1.0f;
            if (CBaseWidget::HitTest(Truncated(end)) && Along(end) < best)
            {
                best = Along(end);
                s = Along(start);
                chosen = at;
            }
        }
    }
    if (chosen != last && view - (content + offset - s) < 0.0f && offset < 0.0f)
    {
        snap = s - m_LeadingInset;
        return true;
    }
    // Otherwise the content lines up with one of its ends. Pulled 15 past its start it goes back
    // 15; at offset -180, with content of 300 and a view of 100, snap is 20 and the content's end
    // meets the view's end at -200.
    snap = offset;
    if (snap <= 0.0f)
        snap = content - view + offset;
    return true;
}

// A target of m_Tracked - d moves the content by -d whichever coordinate m_Tracked holds, because
// OnUpdate passes on the change alone.
void CDragBoxWidget::Release()
{
    m_State = kSettling;
    if (!m_Motion)
        StartMotion(m_Tracked);
    const float view = GetViewLength();
    const float content = GetContentLength();
    const float offset = GetContentOffset();
    const float tracked = m_Tracked;
    // Content that fits the view goes back to offset 0.
    if (view >= content)
    {
        m_Motion->SetTarget(tracked - offset);
        return;
    }
    float snap = 0.0f;
    if (!ChooseSnap(snap))
        return;
    // Snaps longer than the anchor limit are not taken: with a limit of 50 and no inset, 20 is
    // taken and 70 is not.
    if (snap < view + 1.0f && std::fabs(snap) <= static_cast<float>(m_AnchorLimit) + m_LeadingInset)
    {
        m_Motion->SetTarget(tracked - snap);
        return;
    }
    // Content that covers the whole view stays where the pointer left it.
    if (view - (content + offset) < 0.0f && offset < 0.0f)
        return;
    // The content has come away from one end of the view and returns to it. An offset of 60 goes
    // back to 0; with a view of 100, content of 300 and offset -260, the end at 40 moves by 60 and
    // the offset becomes -200.
    if (offset >= 0.0f)
        m_Motion->SetTarget(tracked - offset);
    else
        m_Motion->SetTarget(tracked + view - (content + offset));
}

void CDragBoxWidget::OnUpdate()
{
    CWidget::OnUpdate();
    if ((m_State != kDragging && m_State != kSettling) || !m_Motion)
        return;
    m_Motion->Update(m_Tracked);
    const float output = m_Motion->GetOutput();
    const float delta = output - m_Tracked;
    m_Tracked = output;
    MoveContent(delta);
    if (m_State == kSettling && m_Motion->IsDone())
    {
        // The state is idle and the motion dropped before the callback runs, so the callback can
        // call ScrollTo without its new motion being reset.
        m_State = kIdle;
        // The last few pixels at once, so that the content ends exactly on its target.
        MoveContent(m_Motion->GetTarget() - m_Tracked);
        m_Motion.reset();
        if (m_SettleCallback)
            m_SettleCallback();
    }
}

void CDragBoxWidget::Draw(lk::graphics::CRenderer& renderer)
{
    if (m_DebugDraw)
    {
        const FloatVector size = GetSize();
        const FloatVector corners[5] = {{0.0f, size.y}, {0.0f, 0.0f}, {size.x, 0.0f}, {size.x, size.y}, {0.0f, size.y}};
        for (int i = 0; i < 4; ++i)
            renderer.DrawLine(corners[i], corners[i + 1], GetColor());
    }
    // Items outside the box are not drawn: a long strip costs what its view shows. A pixel of margin covers
    // positions rounded when drawn.
    if (CBaseWidget* inner = GetSoleChild())
    {
        // The area is in the inner box's coordinates and is set at each draw because that box
        // moves. With the inner box at -150 and a view of 100, it starts at 149 and is 102 long.
        const FloatVector at = inner->GetPosition(false);
        const FloatVector size = GetSize();
        inner->SetDrawnArea({-at.x - 1.0f, -at.y - 1.0f}, {size.x + 2.0f, size.y + 2.0f});
    }
    CWidget::Draw(renderer);
}

// Runs for the template first and the element second, so the element's keys win.
void CDragBoxWidget::ApplyKeys(const CSettingsGroup& group)
{
    const char* owner = GetId().c_str();
    static_cast<void>(ReadNumberKey(group, "kp", m_Params.kp, owner));
    static_cast<void>(ReadNumberKey(group, "kd", m_Params.kd, owner));
    static_cast<void>(ReadNumberKey(group, "ki", m_Params.ki, owner));
    static_cast<void>(ReadNumberKey(group, "error", m_Params.tolerance, owner));
    static_cast<void>(ReadNumberKey(group, "threshold", m_Threshold, owner));
    static_cast<void>(ReadNumberKey(group, "anchor_limit", m_AnchorLimit, owner));
    static_cast<void>(ReadFlag(group, "debug_draw", m_DebugDraw));
    if (const CSettingsGroup::Value* mode = group.FindValue(SettingsName("stick_mode")))
        m_StickMode = StickModeFromText(mode->text.str());
    static_cast<void>(ReadNumberKey(group, "scale", m_Scale, owner));
}

bool CDragBoxWidget::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    // The box's own child elements are its inner box's items, never its direct children.
    CSettingsGroup attributes(node.GetName());
    for (const CSettingsGroup::Value& value : node.GetValues())
        attributes.AddValue(*value.name, value.text);
    bool ok = CWidget::LoadFromTemplate(attributes, context);

    std::shared_ptr<CSettingsGroup> description;
    // The first group inside "inner_box" describes the inner box, type included. Without one, the
    // description is made from this element's own values.
    const CSettingsGroup* innerElement = node.FindGroup(SettingsName("inner_box"));
    if (innerElement && innerElement->FindFirstGroup())
    {
        description = CopyOf(innerElement->GetFirstGroup());
    }
    else
    {
        description = std::make_shared<CSettingsGroup>(node.GetName());
        // Position, size and id belong to the outer box; they are left out here and added below
        // with the inner box's own values.
        static const char* const kPlaced[] = {"abs_pos", "width", "height", "x", "y", "id"};
        for (const CSettingsGroup::Value& value : node.GetValues())
        {
            const std::string_view name = value.name->c_str();
            if (std::none_of(std::begin(kPlaced), std::end(kPlaced), [&](const char* k) { return name == k; }))
                description->AddValue(*value.name, value.text);
        }
        description->AddValueText("abs_pos", "true");
        description->AddValueText("width", "0");
        description->AddValueText("height", "0");
        description->AddValueText("x", "0");
        description->AddValueText("y", "0");
        description->AddValueText("id", "box");
    }
    for (const lk::core::SettingsGroupPtr& child : node.GetChildren())
    {
        if (child->GetName() != SettingsName("inner_box"))
            description->AddGroup(CopyOf(*child));
    }

    WidgetPtr inner;
    const WidgetCreators& creators = GetWidgetCreators();
    // A description made from this element carries this element's name. Creating by that name
    // could put another drag box inside this one, and its load would do the same again, so such an
    // inner box is a plain CWidget, as is one with an unknown name.
    if (description->GetName() != node.GetName())
    {
        const auto found = creators.find(description->GetName().c_str());
        if (found != creators.end() && found->second)
            inner = found->second();
    }
    if (!inner)
        inner = new CWidget();
    ok = inner->LoadFromTemplate(*description, context) && ok;
    inner->UpdateLayout();
    AddChild(inner);

    float insets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    inner->GetInsets(insets);
    // ChooseSnap leaves this much room in front of the item it sticks to.
    m_LeadingInset = IsHorizontal() ? insets[0] : insets[2];

    UpdateLayout();
    // Half the view is the default, 150 for a length of 301. It needs the size that UpdateLayout
    // settles and comes before ApplyKeys, or it would overwrite an "anchor_limit" key.
    m_AnchorLimit = static_cast<uint32_t>(GetViewLength()) >> 1;
    ApplyKeys(FindWidgetTemplate(node, "drag_box_template", context));
    ApplyKeys(node);
    // Comes after both ApplyKeys calls, since either may set the scale.
    SetTransform(lk::misc::Matrix3x3::MakeScale(m_Scale, m_Scale));
    AddFlags(kClip);
    return ok;
}
} // namespace lk::gui
