/*
 * Implements a scrolling list built as a chain of widgets: the list holds a viewport, the viewport
 * a content widget, the content one or more lines, and the lines the items. AddItem deals items to
 * the lines in turn, while m_Items keeps them all in the order added; a full list passes further
 * items to its slave list. Scrolling only moves the content within the viewport, whether by a
 * mouse drag or by the ScrollTo methods. Releasing the mouse settles the content at an end or, if
 * asked for, at the nearest item. Loading must have built the chain before items can be added.
 */
#include "game/widgets/list_box_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/diag/log.h"
#include "game/widgets/widget_utils.h"
#include "gui/layout_box.h"
#include "gui/template_values.h"
#include "gui/widget_types.h"

namespace game
{
using lk::gui::CBaseWidget;
using lk::gui::WidgetPtr;
using lk::misc::FloatVector;
using lk::misc::IntVector;

namespace
{
// The part's box takes the list's orientation (or the opposite one), align and pack.
void CopyBox(const CBaseWidget& list, CBaseWidget& part, bool opposite)
{
    const auto& from = list.GetLayoutBox();
    const auto& to = part.GetLayoutBox();
    if (!from || !to)
        return;
    // The comparison flips the orientation when "opposite" is set. For a horizontal list the
    // viewport and lines are horizontal and the content vertical: items run side by side and the
    // lines are stacked.
    to->SetHorizontal(from->IsHorizontal() != opposite);
    to->SetAlign(from->GetAlign());
    to->SetPack(from->GetPack());
}

// A new part loaded from no keys, so that it has a layout box of its own.
template <class T> boost::intrusive_ptr<T> MakePart()
{
    boost::intrusive_ptr<T> part(new T());
    // The result can be dropped: an empty group has no malformed values.
    static_cast<void>(part->LoadFromTemplate(lk::core::CSettingsGroup::GetEmptyGroup(), nullptr));
    return part;
}
} // namespace

CListBoxWidget::CListBoxWidget() : lk::gui::CWidget(lk::String<char, 88>(), 0, lk::gui::kEventMouseUp) {}

// Copies the settings only. The viewport, content, lines and items belong to the source's own
// tree, so OnCloned finds the clone's counterparts, and SetParent looks up the slave again by its
// id.
CListBoxWidget::CListBoxWidget(const CListBoxWidget& source)
    : lk::gui::CWidget(source), m_CropContent(source.m_CropContent), m_MaxItems(source.m_MaxItems),
      m_ScrollThreshold(source.m_ScrollThreshold), m_AlignItems(source.m_AlignItems), m_SlaveId(source.m_SlaveId)
{
}

CListBoxWidget::~CListBoxWidget() = default;

void CListBoxWidget::OnCloned(const CBaseWidget& source)
{
    lk::gui::CWidget::OnCloned(source);
    m_Viewport.reset();
    m_Content.reset();
    m_Lines.clear();
    m_Items.clear();
    // The viewport is the list's only child.
    if (GetChildren().empty() || GetChildren().front()->GetChildren().empty())
        return;
    m_Viewport = GetChildren().front();
    m_Content = m_Viewport->GetChildren().front();
    // Children are held newest first among equal layers: read them backwards for the order they were added in.
    const auto& lines = m_Content->GetChildren();
    m_Lines.assign(lines.rbegin(), lines.rend());
    size_t longest = 0;
    for (const WidgetPtr& line : m_Lines)
        longest = std::max(longest, line->GetChildren().size());
    // Undoes AddItem's dealing, row by row across the lines. With two lines and items 0 to 4, the
    // first line holds 4, 2, 0 and the second 3, 1; row 0 gives 0 and 1, row 1 gives 2 and 3, row
    // 2 gives 4.
    for (size_t row = 0; row < longest; ++row)
    {
        for (const WidgetPtr& line : m_Lines)
        {
            const auto& items = line->GetChildren();
            if (row < items.size())
                m_Items.push_back(items[items.size() - 1 - row]);
        }
    }
}

bool CListBoxWidget::IsHorizontal() const
{
    // A list without a layout box counts as horizontal.
    return !GetLayoutBox() || GetLayoutBox()->IsHorizontal();
}

bool CListBoxWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    using lk::core::SettingsName;
    bool ok = lk::gui::CWidget::LoadFromTemplate(node, context);
    const char* owner = GetId().c_str();
    if (node.HasValue(SettingsName("max_items")))
        ok = lk::gui::ReadNumberKey(node, "max_items", m_MaxItems, owner) && ok;
    lk::gui::ReadFlag(node, "align_items", m_AlignItems);
    m_SlaveId = lk::String<char, 88>(node.GetValue(SettingsName("slave")).c_str());
    lk::gui::ReadFlag(node, "crop_content", m_CropContent);

    const boost::intrusive_ptr<CLayoutWidget> viewport(new CLayoutWidget());
    // Needs "crop_content" read beforehand: a cropping list gets a viewport of its own size,
    // through which the longer content slides.
    viewport->SetStretch(m_CropContent);
    static_cast<void>(viewport->LoadFromTemplate(lk::core::CSettingsGroup::GetEmptyGroup(), nullptr));
    CopyBox(*this, *viewport, false);
    m_Viewport = viewport;
    MoveWidget(m_Viewport, this);

    m_Content = MakePart<lk::gui::CWidget>();
    CopyBox(*this, *m_Content, true);
    MoveWidget(m_Content, m_Viewport.get());

    m_Lines.clear();
    // Without the key there is one line. An empty value, 0 or a negative number gives none, and a
    // malformed one keeps the single line but fails the load.
    int32_t lineCount = 1;
    bool makeLines = true;
    if (const auto* value = node.FindValue(SettingsName("line_count")))
    {
        if (value->text.size() == 0)
            makeLines = false;
        else if (!lk::gui::ReadNumberKey(node, "line_count", lineCount, owner))
            ok = false;
    }
    for (int32_t i = 0; makeLines && i < lineCount; ++i)
    {
        WidgetPtr line = MakePart<lk::gui::CWidget>();
        CopyBox(*this, *line, false);
        m_Lines.push_back(line);
        MoveWidget(line, m_Content.get());
    }

    if (node.HasValue(SettingsName("scroll_threshold")))
        ok = lk::gui::ReadNumberKey(node, "scroll_threshold", m_ScrollThreshold, owner) && ok;
    if (m_CropContent)
        AddFlags(kClip);
    // Comes last, when the whole chain is attached.
    UpdateLayoutEx(true);
    return ok;
}

void CListBoxWidget::SetParent(CBaseWidget* parent)
{
    lk::gui::CWidget::SetParent(parent);
    if (m_SlaveId.size() == 0 || !parent)
        return;
    // The slave is looked up only now, so it must already be under this parent; otherwise m_Slave
    // stays as it was. A list naming itself is refused, since a full list would then call its own
    // AddItem without end.
    if (auto* slave = dynamic_cast<CListBoxWidget*>(parent->FindChild(m_SlaveId, false).get()); slave && slave != this)
        m_Slave = slave;
}

void CListBoxWidget::Draw(lk::graphics::CRenderer& renderer)
{
    if (m_CropContent && m_Viewport && m_Content)
    {
        // The list's rectangle in each line's coordinates.
        const FloatVector size = GetSize();
        const FloatVector viewport = m_Viewport->GetPosition();
        const FloatVector content = m_Content->GetPosition();
        for (const WidgetPtr& line : m_Lines)
        {
            const FloatVector at = line->GetPosition();
            // Worked out at each draw because scrolling moves the content. With the content at x
            // -120 and the rest at 0, a list 300 wide covers 120 to 420 in the line's coordinates.
            line->SetDrawnArea({-(viewport.x + content.x + at.x), -(viewport.y + content.y + at.y)}, size);
        }
    }
    lk::gui::CWidget::Draw(renderer);
}

void CListBoxWidget::AddItem(const WidgetPtr& item)
{
    if (!item)
        return;
    // -1 means no limit. The limit acts only together with a slave: a full list without one still
    // takes the item itself.
    if (m_MaxItems != -1 && m_Items.size() >= static_cast<uint32_t>(m_MaxItems) && m_Slave)
    {
        m_Slave->AddItem(item);
        return;
    }
    if (m_Lines.empty())
    {
        LK_LOG("game", 3, "list box '%s' has no lines: the item '%s' is not added", GetId().c_str(),
               item->GetId().c_str());
        return;
    }
    // Uses the count before the item is added: with three lines and seven items, 7 % 3 = 1 picks
    // the second line.
    const WidgetPtr& line = m_Lines[m_Items.size() % m_Lines.size()];
    // Both sizes drop to 0 before the layout pass, as in RemoveItem, so the pass does not start
    // from the previous extent.
    m_Content->SetSize(0.0f, 0.0f);
    line->SetSize(0.0f, 0.0f);
    MoveWidget(item, line.get());
    m_Items.push_back(item);
    UpdateLayoutEx(true);
}

void CListBoxWidget::RemoveItem(const WidgetPtr& item)
{
    if (!item)
        return;
    CBaseWidget* line = item->GetParent();
    // Only an item sitting in one of this list's lines is removed here; any other is passed on to
    // the slave, if there is one.
    if (line && m_Content && line->GetParent() == m_Content.get())
    {
        // Held here until it has left the line and the list.
        const WidgetPtr keep = item;
        // The flag is what makes the purge drop the item. No transition is played, and the other
        // items stay in their lines.
        item->AddFlags(kClosed);
        line->PurgeClosedChildren();
        line->SetSize(0.0f, 0.0f);
        m_Content->SetSize(0.0f, 0.0f);
        m_Items.erase(std::remove(m_Items.begin(), m_Items.end(), item), m_Items.end());
        UpdateLayoutEx(true);
        return;
    }
    if (m_Slave)
        m_Slave->RemoveItem(item);
}

void CListBoxWidget::Clear()
{
    // Walks a copy, since each RemoveItem erases from m_Items and would disturb a loop over it.
    const std::vector<WidgetPtr> items = m_Items;
    for (const WidgetPtr& item : items)
        RemoveItem(item);
}

bool CListBoxWidget::IsScrollable() const
{
    return m_Content && Along(m_Content->GetSize()) > Along(GetSize());
}

int32_t CListBoxWidget::Visibility(float start, float length) const
{
    // The content's position turns negative as it scrolls on. For content 300 long in a list of
    // 200, offset 0 gives kAtStart, -50 gives kInBetween (250 still exceeds 200) and -100 gives
    // kAtEnd. For a single item, kAtStart also covers one wholly past the end, and kAtEnd one
    // wholly before the start.
    const float offset = Along(m_Content->GetPosition());
    const bool more = offset + start + length > Along(GetSize());
    const bool atStart = offset + start >= 0.0f;
    if (atStart)
        return more ? kAtStart : kAllVisible;
    return more ? kInBetween : kAtEnd;
}

int32_t CListBoxWidget::GetScrollState() const
{
    if (m_Items.empty() || !m_Content)
        return kAllVisible;
    return Visibility(0.0f, Along(m_Content->GetSize()));
}

int32_t CListBoxWidget::GetItemVisibility(const CBaseWidget& item) const
{
    if (!m_Content)
        return kAllVisible;
    return Visibility(Along(item.GetPosition()), Along(item.GetSize()));
}

void CListBoxWidget::ScrollToItem(const WidgetPtr& item, bool toStart)
{
    if (!item || !IsScrollable())
        return;
    const FloatVector at = item->GetPosition();
    // An item at 240 of length 80 in a list of 200 needs -240 to sit at the start, or -240 + 200 -
    // 80 = -120 to cover 120 to 200 at the end.
    FloatVector d{-at.x, -at.y};
    if (!toStart)
    {
        const FloatVector size = GetSize();
        const FloatVector own = item->GetSize();
        d.x += size.x - own.x;
        d.y += size.y - own.y;
    }
    if (IsHorizontal())
        d.y = 0.0f;
    else
        d.x = 0.0f;
    // The shift is measured from unscrolled content, so the layout is arranged first and the
    // position read only afterwards.
    ArrangeLayout(false);
    const FloatVector content = m_Content->GetPosition();
    m_Content->SetPosition({content.x + d.x, content.y + d.y});
}

void CListBoxWidget::ScrollToIndex(int32_t index, bool toStart)
{
    if (m_Items.empty())
        return;
    // Out-of-range indexes are clamped: of ten items, -5 gives the first and 99 the last.
    index = std::max(std::min(index, static_cast<int32_t>(m_Items.size()) - 1), 0);
    ScrollToItem(m_Items[static_cast<size_t>(index)], toStart);
}

int32_t CListBoxWidget::AlignToItem()
{
    if (m_Items.empty())
        return -1;
    const int32_t count = static_cast<int32_t>(m_Items.size());
    // The first item's length stands for that of all items.
    const float length = Along(m_Items.front()->GetSize());
    if (!(length > 0.0f))
    {
        // Items of no length give no nearest one.
        ScrollToIndex(0, true);
        return 0;
    }
    const float offset = m_Content ? Along(m_Content->GetPosition()) : 0.0f;
    // With length 50, offset -130, a list of 200 and ten items, 2.6 rounds to 3; four fit in view
    // and 4 + 3 is within ten, so item 3 goes to the start. At offset -340 the nearest is 7, and 4
    // + 7 exceeds ten, so the last item is set against the end instead.
    const float nearest = std::round(-offset / length);
    const int32_t i = static_cast<int32_t>(std::clamp(nearest, 0.0f, static_cast<float>(count - 1)));
    const int32_t perView = static_cast<int32_t>(std::trunc(Along(GetSize()) / length));
    if (perView + i > count)
    {
        ScrollToIndex(count - 1, false);
        return count - 1;
    }
    ScrollToIndex(i, true);
    return i;
}

bool CListBoxWidget::IsInContent(IntVector point) const
{
    if (!m_Viewport || !m_Content)
        return false;
    // The conversion goes down the chain, viewport first, as each step expects a point in its
    // parent's coordinates.
    const IntVector local = m_Content->ToLocalPoint(m_Viewport->ToLocalPoint(point));
    const FloatVector size = m_Content->GetSize();
    return local.x >= 0 && local.y >= 0 && static_cast<float>(local.x) < size.x && static_cast<float>(local.y) < size.y;
}

bool CListBoxWidget::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    if (!IsInContent(point))
        return false;
    // A second button pressed during a drag does not reset the starting point.
    if (pass == kHitTestPass && !m_Pressed && IsScrollable())
    {
        m_Pressed = true;
        m_LastPoint = point;
    }
    return lk::gui::CWidget::OnMouseDown(point, button, modifiers, pass);
}

bool CListBoxWidget::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    if (pass != kHitTestPass || !m_Pressed || !IsScrollable())
        return lk::gui::CWidget::OnMouseMove(point, modifiers, pass);
    // Half the way to the pointer each move: the content trails it.
    const int32_t dx = (point.x - m_LastPoint.x) / 2;
    const int32_t dy = (point.y - m_LastPoint.y) / 2;
    // The stored point stays half a step behind: from 100 to 110 the content moves 5 and 105 is
    // stored, and another event at 110 moves it 2 more.
    m_LastPoint = {point.x - dx, point.y - dy};
    const FloatVector step =
        IsHorizontal() ? FloatVector{static_cast<float>(dx), 0.0f} : FloatVector{0.0f, static_cast<float>(dy)};
    // The threshold is compared with this one halved step, not with the whole distance since the
    // press: at 8, a jump of 14 pixels gives 7 and is swallowed, while 16 starts the drag. Once
    // dragging, every step counts.
    if (!m_Dragging && m_ScrollThreshold > std::hypot(step.x, step.y))
        return true;
    m_Dragging = true;
    const FloatVector at = m_Content->GetPosition();
    // No limit is applied here; the content may be pulled past either end until OnMouseUp brings
    // it back.
    m_Content->SetPosition({at.x + step.x, at.y + step.y});
    return true;
}

bool CListBoxWidget::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    if (m_Pressed && IsScrollable())
    {
        m_Pressed = false;
        switch (GetScrollState())
        {
        // Covers content pulled past its start as well as content resting there; both return to
        // the first item.
        case kAtStart:
        case kAllVisible:
            ScrollToIndex(0, true);
            break;
        case kAtEnd:
            ScrollToIndex(static_cast<int32_t>(m_Items.size()) - 1, false);
            break;
        default:
            // A press without a drag leaves the scroll position alone.
            if (m_AlignItems && m_Dragging)
                AlignToItem();
            break;
        }
    }
    if (m_Dragging)
    {
        // A drag never clicks the item under the pointer.
        m_Dragging = false;
        return true;
    }
    if (IsInContent(point))
        return lk::gui::CWidget::OnMouseUp(point, button, modifiers, pass);
    return false;
}

WidgetPtr CreateListBoxWidget()
{
    return new CListBoxWidget();
}

void RegisterListboxWidgetType()
{
    lk::gui::GetWidgetCreators()["listbox_widget"] = CreateListBoxWidget;
}
} // namespace game
