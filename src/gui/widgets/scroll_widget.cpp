/*
 * Converts between a value range and the place of a thumb on a track, in either orientation. The
 * setters store into m_Range and then call UpdateThumb, which derives the thumb's length and
 * position; the mouse handlers go the other way, work out a new value and hand it to SetValue, so
 * the limits and the parent's notice are handled in one place. Presses and releases are recognised
 * by comparing the child buttons' states before and after the base class has passed the event on.
 * Loading builds the parts, sizes the bar, lays the parts out and then sets the numbers, in that
 * order.
 */
#include "gui/widgets/scroll_widget.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "gui/template_values.h"
#include "gui/widget_sounds.h"
#include "gui/widgets/part_images.h"
#include "gui/widgets/widget_parts.h"

namespace lk::gui
{
namespace
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;
using lk::misc::FloatVector;
using lk::misc::IntVector;

// BuildParts gives the parts these ids and OnCloned looks them up again, so both must use the same
// constants.
const lk::String<char, 88> kThumbId("__lk_scroll_widget_thumb");
const lk::String<char, 88> kTopId("__lk_scroll_widget_top");
const lk::String<char, 88> kBottomId("__lk_scroll_widget_bottom");
const lk::String<char, 88> kTrackId("__lk_scroll_widget_back");

// Below this the thumb has no room to travel.
constexpr float kMinRoom = 0.01f;

FloatVector ToFloat(IntVector point)
{
    return {static_cast<float>(point.x), static_cast<float>(point.y)};
}
} // namespace

// Move and release events are added to whatever mask the caller passes, since dragging depends on
// them.
CScrollWidget::CScrollWidget(const lk::String<char, 88>& trackImage, const lk::String<char, 88>& thumbImage,
                             const lk::String<char, 88>& topImage, const lk::String<char, 88>& bottomImage,
                             bool vertical, const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask)
    : CWidget(id, layer, eventMask | kEventMouseMove | kEventMouseUp), m_Vertical(vertical)
{
    BuildParts(trackImage, thumbImage, topImage, bottomImage);
    LayOutParts();
}

// The four part pointers are left null here; OnCloned fills them from the copy's own children, so
// that a copy does not steer the parts of its source.
CScrollWidget::CScrollWidget(const CScrollWidget& source)
    : CWidget(source), m_Step(source.m_Step), m_WheelFactor(source.m_WheelFactor), m_DragOffset(source.m_DragOffset),
      m_Range(source.m_Range), m_Vertical(source.m_Vertical), m_DragSound(source.m_DragSound),
      m_ButtonSound(source.m_ButtonSound), m_PageSound(source.m_PageSound)
{
}

CScrollWidget::~CScrollWidget() = default;

void CScrollWidget::OnCloned(const CBaseWidget& source)
{
    CWidget::OnCloned(source);
    m_Thumb = FindChildAs<CButtonWidget>(kThumbId, false);
    m_Top = FindChildAs<CButtonWidget>(kTopId, false);
    m_Bottom = FindChildAs<CButtonWidget>(kBottomId, false);
    m_Track = FindChildAs<CImageWidget>(kTrackId, false);
}

// Replaces the four parts and can be called again: the constructor builds a first set and
// LoadFromTemplate swaps it for the template's. Sizes and positions are left to LayOutParts.
void CScrollWidget::BuildParts(const lk::String<char, 88>& trackImage, const lk::String<char, 88>& thumbImage,
                               const lk::String<char, 88>& topImage, const lk::String<char, 88>& bottomImage)
{
    for (const WidgetPtr& part : {WidgetPtr(m_Track), WidgetPtr(m_Thumb), WidgetPtr(m_Top), WidgetPtr(m_Bottom)})
    {
        if (part)
            RemoveChild(part);
    }
    // The new parts carry the same ids as the old ones, so the removed ones are purged before the
    // new go in.
    PurgeClosedChildren();
    m_Track = MakePartImage(trackImage, kTrackId);
    m_Thumb = MakePartButton(thumbImage, kThumbId);
    m_Top = MakePartButton(topImage, kTopId);
    m_Bottom = MakePartButton(bottomImage, kBottomId);
    m_Track->GetImage().m_Flags |= lk::graphics::CImage::kFlagNinePart | lk::graphics::CImage::kFlagSnap;
    // Later parts lie above earlier ones.
    for (const WidgetPtr& part : {WidgetPtr(m_Track), WidgetPtr(m_Thumb), WidgetPtr(m_Top), WidgetPtr(m_Bottom)})
        AddChild(part);
}

// The length between the two step buttons along the bar's axis. A vertical bar 200 high with
// buttons 16 high has a track of 168. A missing button counts as zero.
float CScrollWidget::GetTrackLength() const
{
    const FloatVector size = GetSize();
    const FloatVector top = m_Top ? m_Top->GetSize() : FloatVector{};
    const FloatVector bottom = m_Bottom ? m_Bottom->GetSize() : FloatVector{};
    return m_Vertical ? size.y - top.y - bottom.y : size.x - top.x - bottom.x;
}

float CScrollWidget::GetTrackStart() const
{
    return m_Top ? Along(m_Top->GetSize()) : 0.0f;
}

// Places the parts from the current sizes and needs all four of them. Across the axis the thumb
// and the buttons are centred; along it the order is top button, track, bottom button.
void CScrollWidget::LayOutParts()
{
    if (!m_Track || !m_Thumb || !m_Top || !m_Bottom)
        return;
    const FloatVector size = GetSize();
    const FloatVector top = m_Top->GetSize();
    const FloatVector bottom = m_Bottom->GetSize();
    const FloatVector thumb = m_Thumb->GetSize();
    const float track = GetTrackLength();
    if (m_Vertical)
    {
        // Anchored at both ends, the track follows a change of length, while the buttons are each
        // tied to their own end.
        m_Track->m_Anchors = kAnchorTop | kAnchorBottom;
        m_Track->SetPositionXY(0.0f, top.y);
        m_Track->SetSize(size.x, track);
        m_Thumb->m_Anchors = kAnchorTop;
        m_Thumb->SetPositionXY((size.x - thumb.x) / 2.0f, top.y);
        m_Top->m_Anchors = kAnchorTop;
        m_Top->SetPositionXY((size.x - top.x) / 2.0f, 0.0f);
        m_Bottom->m_Anchors = kAnchorBottom;
        m_Bottom->SetPositionXY((size.x - bottom.x) / 2.0f, top.y + track);
    }
    else
    {
        m_Track->m_Anchors = kAnchorLeft | kAnchorRight;
        m_Track->SetPositionXY(top.x, 0.0f);
        m_Track->SetSize(track, size.y);
        m_Thumb->m_Anchors = kAnchorLeft;
        m_Thumb->SetPositionXY(top.x, (size.y - thumb.y) / 2.0f);
        m_Top->m_Anchors = kAnchorLeft;
        m_Top->SetPositionXY(0.0f, (size.y - top.y) / 2.0f);
        m_Bottom->m_Anchors = kAnchorRight;
        m_Bottom->SetPositionXY(top.x + track, (size.y - bottom.y) / 2.0f);
    }
    // Comes last because UpdateThumb keeps the thumb's place across the axis, set above, and
    // replaces just the one along it.
    UpdateThumb();
}

// Sizes the thumb as the page's share of the track and places it by the range's fraction. With a
// track of 168, a page of 10 and a maximum of 100 the length is 16.8, rounded up to 17; a fraction
// of 0.5 behind a top button of 16 puts the start at 84 + 16 = 100.
void CScrollWidget::UpdateThumb()
{
    if (!m_Thumb || !m_Top)
        return;
    const float track = GetTrackLength();
    const float length = std::ceil(m_Range.GetPage() / m_Range.GetMaximum() * track);
    const float along = m_Range.GetFraction() * track + GetTrackStart();
    const FloatVector size = m_Thumb->GetSize();
    const FloatVector position = m_Thumb->GetPosition();
    if (m_Vertical)
    {
        m_Thumb->SetSize(size.x, length);
        m_Thumb->SetPositionXY(position.x, along);
    }
    else
    {
        m_Thumb->SetSize(length, size.y);
        m_Thumb->SetPositionXY(along, position.y);
    }
}

void CScrollWidget::SetValue(float value)
{
    // The range and the thumb are updated before the parent is told, so a handler that reads the
    // bar sees the new state. The notice goes out even if the value did not change.
    m_Range.SetValue(value);
    UpdateThumb();
    NotifyValueChanged();
}

void CScrollWidget::SetMaxValue(float maximum)
{
    // UpdateThumb divides by the maximum, so zero must not get through.
    m_Range.SetMaximum(std::max(maximum, 1.0f));
    UpdateThumb();
}

void CScrollWidget::SetPageSize(float pageSize)
{
    m_Range.SetPage(std::max(pageSize, 1.0f));
    UpdateThumb();
}

void CScrollWidget::NotifyValueChanged()
{
    NotifyParent("value_changed");
}

void CScrollWidget::SetSize(float width, float height)
{
    // The thickness argument is ignored once the bar has one: a vertical bar 16 wide given 40 by
    // 300 becomes 16 by 300. This also holds when a later load brings images of another thickness.
    const FloatVector current = GetSize();
    if (m_Vertical && current.x != 0.0f)
        width = current.x;
    if (!m_Vertical && current.y != 0.0f)
        height = current.y;
    CWidget::SetSize(width, height);
    UpdateThumb();
}

// Along the axis the longer of thumb and track counts, plus both buttons; across it the thickest
// of track and buttons, without the thumb. A vertical bar with a track of 12 by 40, a thumb of 10
// by 20 and buttons of 16 by 16 prefers 16 by 72.
FloatVector CScrollWidget::GetPreferredSize() const
{
    const FloatVector track = m_Track ? GetPartImageSize(*m_Track) : FloatVector{};
    auto preferred = [](const boost::intrusive_ptr<CButtonWidget>& part) {
        return part ? part->GetPreferredSize() : FloatVector{};
    };
    const FloatVector thumb = preferred(m_Thumb);
    const FloatVector top = preferred(m_Top);
    const FloatVector bottom = preferred(m_Bottom);
    if (m_Vertical)
        return {std::max({track.x, top.x, bottom.x}), std::max(thumb.y, track.y) + top.y + bottom.y};
    return {std::max(thumb.x, track.x) + top.x + bottom.x, std::max({track.y, top.y, bottom.y})};
}

bool CScrollWidget::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    // Remembered before the children see the press, because the base call reports that something
    // took it but not which part.
    const int32_t thumbBefore = m_Thumb ? m_Thumb->GetState() : CButtonWidget::kNormal;
    // The step buttons and the thumb first.
    if (CWidget::OnMouseDown(point, button, modifiers, pass))
    {
        if (m_Thumb && m_Thumb->GetState() != thumbBefore && m_Thumb->GetState() == CButtonWidget::kPressed)
        {
            PlayWidgetSound(m_DragSound);
            // The distance from the thumb's start to the pointer, kept for the whole drag so the
            // thumb does not jump to the pointer. A press at 120 on a thumb starting at 100 gives
            // 20.
            m_DragOffset = Along(ToFloat(point)) - Along(m_Thumb->GetPosition());
        }
        return true;
    }
    if (!m_Track || !m_Thumb || !IsInsidePart(*m_Track, ToFloat(point)))
        return false;
    // A page toward the pointer; a press level with the thumb's start goes forward.
    PlayWidgetSound(m_PageSound);
    const float page = m_Range.GetPage();
    // Stepping past either end needs no check here, as SetValue clamps.
    SetValue(Along(ToFloat(point)) < Along(m_Thumb->GetPosition()) ? GetValue() - page : GetValue() + page);
    return true;
}

bool CScrollWidget::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    static_cast<void>(CWidget::OnMouseMove(point, modifiers, pass));
    // The thumb's pressed state is the drag flag; the bar keeps none of its own.
    if (!m_Thumb || m_Thumb->GetState() != CButtonWidget::kPressed)
        return false;
    // How far the thumb can travel. It is about zero when the page fills the range, and it is the
    // divisor below.
    const float room = GetTrackLength() - Along(m_Thumb->GetSize());
    if (std::fabs(room) < kMinRoom)
        return false;
    // Over the bar a move comes in both passes: it is applied once, from the broadcast that reaches the bar
    // wherever the pointer is.
    if (pass == kBroadcastPass)
    {
        const float span = m_Range.GetMaximum() - m_Range.GetPage();
        // Maps the thumb's travel onto the span of values. With a start of 16, an offset of 5, a
        // room of 151 and a span of 90, a pointer at 172 gives 151 * 90 / 151 = 90, the far end.
        // Pointers beyond the ends are clamped by SetValue.
        SetValue((Along(ToFloat(point)) - m_DragOffset - GetTrackStart()) * span / room);
    }
    return true;
}

bool CScrollWidget::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    auto state = [](const boost::intrusive_ptr<CButtonWidget>& part) {
        return part ? part->GetState() : CButtonWidget::kNormal;
    };
    // The states must be taken before the base call, which lets the buttons leave the pressed
    // state.
    const int32_t top = state(m_Top);
    const int32_t bottom = state(m_Bottom);
    const int32_t thumb = state(m_Thumb);
    if (!CWidget::OnMouseUp(point, button, modifiers, pass))
        return false;
    // The parent may close the bar's window on the event.
    const WidgetPtr keep(this);
    // A step is made when a button was pressed before the release and no longer is after it.
    if (top == CButtonWidget::kPressed && state(m_Top) != top)
    {
        PlayWidgetSound(m_ButtonSound);
        SetValue(GetValue() - m_Step);
    }
    else if (bottom == CButtonWidget::kPressed && state(m_Bottom) != bottom)
    {
        PlayWidgetSound(m_ButtonSound);
        SetValue(GetValue() + m_Step);
    }
    else if (thumb == CButtonWidget::kPressed && state(m_Thumb) != thumb)
    {
        // The value was already set by the moves, so ending a drag just plays the sound.
        PlayWidgetSound(m_DragSound);
    }
    return true;
}

bool CScrollWidget::OnMouseWheel(IntVector point, int32_t steps, uint32_t modifiers, int pass)
{
    // A child that takes the wheel keeps the bar from scrolling.
    if (CWidget::OnMouseWheel(point, steps, modifiers, pass))
        return true;
    // A step up (positive) moves toward 0.
    SetValue(GetValue() - static_cast<float>(steps) * m_WheelFactor);
    return true;
}

bool CScrollWidget::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    // An id that names no template gives empty parts and no sounds.
    const CSettingsGroup& t = FindWidgetTemplate(node, "scroll_template", context);
    m_DragSound = ReadName(t, "sound_on_drag_and_drop");
    m_ButtonSound = ReadName(t, "sound_on_button_press");
    m_PageSound = ReadName(t, "sound_on_set_value");
    // The orientation has to be known before the preferred size and the layout below, which both
    // depend on it.
    static_cast<void>(ReadFlag(t, "vertical", m_Vertical));
    BuildParts(ReadName(t, "back_image"), ReadName(t, "thumb_image"), ReadName(t, "top_image"),
               ReadName(t, "bottom_image"));
    const FloatVector preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);
    LayOutParts();

    // Decimals only: "inf" or "nan" would stay in the value for good. The setters raise what is below 1 to 1.
    SetMaxValue(ReadDecimal(node, "max_value"));
    SetPageSize(ReadDecimal(node, "page_size"));
    SetValue(ReadDecimal(node, "value"));
    // Present but empty gives 0.
    if (node.HasValue(SettingsName("mouse_wheel_k")))
        m_WheelFactor = ReadDecimal(node, "mouse_wheel_k");
    if (node.HasValue(SettingsName("button_value")))
        m_Step = ReadDecimal(node, "button_value");
    return CWidget::LoadFromTemplate(node, context);
}

lk::res::Result CScrollWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                   const lk::String<char, 88>& name)
{
    const WidgetPtr parts[4] = {m_Thumb, m_Top, m_Bottom, m_Track};
    // Gathers what the parts and the three sounds depend on; a failure returns before the base
    // class adds its own.
    if (CollectPartDependencies<CWidget>(std::span<const WidgetPtr>(parts), nullptr,
                                         {&m_DragSound, &m_ButtonSound, &m_PageSound}, outIds, name) != lk::res::kOk)
        return lk::res::kFail;
    return CWidget::CollectDependencies(outIds, name);
}
} // namespace lk::gui
