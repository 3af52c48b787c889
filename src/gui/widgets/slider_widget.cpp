/*
 * Maps a value from 0 to 1 onto the horizontal place of a thumb over a track, and back from the
 * pointer. SetValue and SetValueFromPointer both store m_Value and call PlaceThumb, and GetRange
 * gives both directions the same travel length. A press on the thumb sets m_Dragging, broadcast
 * moves then update the value, and the broadcast release applies the last position and ends the
 * drag. Loading sets the insets first, then rebuilds the parts, then sets the value.
 */
#include "gui/widgets/slider_widget.h"

#include <algorithm>
#include <span>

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

const lk::String<char, 88> kThumbId("__lk_slider_widget_thumb");
const lk::String<char, 88> kTrackId("__lk_slider_widget_slider");
} // namespace

CSliderWidget::CSliderWidget(const lk::String<char, 88>& trackImage, const lk::String<char, 88>& thumbImage,
                             const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask)
    : CWidget(id, layer, eventMask | kEventMouseMove | kEventMouseUp)
{
    BuildParts(trackImage, thumbImage);
}

// The part pointers are not copied and are found among the copy's own children in OnCloned; a drag
// under way is not carried over either.
CSliderWidget::CSliderWidget(const CSliderWidget& source)
    : CWidget(source), m_Value(source.m_Value), m_Sound(source.m_Sound)
{
}

CSliderWidget::~CSliderWidget() = default;

void CSliderWidget::OnCloned(const CBaseWidget& source)
{
    CWidget::OnCloned(source);
    m_Thumb = FindChildAs<CImageWidget>(kThumbId, false);
    m_Track = FindChildAs<CImageWidget>(kTrackId, false);
}

void CSliderWidget::BuildParts(const lk::String<char, 88>& trackImage, const lk::String<char, 88>& thumbImage)
{
    for (const boost::intrusive_ptr<CImageWidget>& part : {m_Track, m_Thumb})
    {
        if (part)
            RemoveChild(part);
    }
    // Old and new parts share their ids, so the removed ones are purged before the new are added.
    PurgeClosedChildren();
    m_Track = MakePartImage(trackImage, kTrackId);
    m_Track->m_Anchors = kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom;
    m_Track->GetImage().m_Flags |= lk::graphics::CImage::kFlagNinePart | lk::graphics::CImage::kFlagSnap;
    m_Thumb = MakePartImage(thumbImage, kThumbId);
    m_Thumb->m_Anchors = kAnchorLeft | kAnchorTop;
    m_Thumb->GetImage().m_Flags |= lk::graphics::CImage::kFlagSnap;
    const FloatVector track = GetPartImageSize(*m_Track);
    // Needs both parts, because SetSize replaces the height with the preferred one, the taller of
    // the two images. A track of 200 by 8 and a thumb of 16 by 20 make the slider 200 by 20.
    SetSize(track.x, track.y);
    const FloatVector size = GetSize();
    // Both parts are centred in that height; a track 8 high in a slider 20 high lies at 6.
    m_Track->SetPositionXY(0.0f, (size.y - m_Track->GetSize().y) / 2.0f);
    m_Thumb->SetPositionXY(0.0f, (size.y - m_Thumb->GetSize().y) / 2.0f);
    AddChild(m_Track);
    AddChild(m_Thumb);
    PlaceThumb();
}

// The travel of the thumb's left edge. A width of 200 with side insets of 5 and a thumb of 16
// gives 174. It can be zero or negative when the slider is narrower than its insets and thumb.
float CSliderWidget::GetRange() const
{
    float insets[4];
    GetInsets(insets);
    const float thumb = m_Thumb ? m_Thumb->GetSize().x : 0.0f;
    return GetSize().x - insets[0] - insets[1] - thumb;
}

void CSliderWidget::PlaceThumb()
{
    if (!m_Thumb)
        return;
    float insets[4];
    GetInsets(insets);
    // With a range of 174, an inset of 5 and a value of 0.5 the thumb starts at 92. Its vertical
    // place is kept from BuildParts.
    m_Thumb->SetPositionXY(insets[0] + GetRange() * m_Value, m_Thumb->GetPosition().y);
}

void CSliderWidget::SetValue(float value, bool notify)
{
    m_Value = std::clamp(value, 0.0f, 1.0f);
    PlaceThumb();
    if (notify)
        NotifyValueChanged();
}

// Puts the thumb's centre under the pointer, so half its width comes off. With a range of 174, an
// inset of 5 and a thumb of 16, x = 100 gives 87 and a value of 0.5. Unlike SetValue, this tells
// the parent every time.
void CSliderWidget::SetValueFromPointer(float x)
{
    float insets[4];
    GetInsets(insets);
    const float range = GetRange();
    const float thumb = m_Thumb ? m_Thumb->GetSize().x : 0.0f;
    // std::clamp needs its lower bound not above the upper one, and a negative range would swap
    // them; hence the min and max.
    const float position = std::clamp(x - insets[0] - thumb / 2.0f, std::min(0.0f, range), std::max(0.0f, range));
    // A thumb without travel gives 0 instead of a division by zero.
    m_Value = range == 0.0f ? 0.0f : std::clamp(position / range, 0.0f, 1.0f);
    PlaceThumb();
    NotifyValueChanged();
}

void CSliderWidget::NotifyValueChanged()
{
    NotifyParent("value_changed");
}

void CSliderWidget::SetSize(float width, float /*height*/)
{
    // The height follows from the images, and the caller's is ignored.
    CWidget::SetSize(width, GetPreferredSize().y);
    PlaceThumb();
}

FloatVector CSliderWidget::GetPreferredSize() const
{
    const FloatVector track = m_Track ? GetPartImageSize(*m_Track) : FloatVector{};
    const FloatVector thumb = m_Thumb ? GetPartImageSize(*m_Thumb) : FloatVector{};
    return {track.x, std::max(track.y, thumb.y)};
}

bool CSliderWidget::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    // The base result is dropped: the slider decides by its own hit tests whether the press is
    // taken.
    static_cast<void>(CWidget::OnMouseDown(point, button, modifiers, pass));
    const auto x = static_cast<float>(point.x);
    const auto y = static_cast<float>(point.y);
    if (m_Thumb)
    {
        const FloatVector at = m_Thumb->GetPosition();
        const FloatVector size = m_Thumb->GetSize();
        // The right and bottom edges are excluded. The thumb is tested before the track, since it
        // lies over it and a hit there must start a drag.
        if (x >= at.x && x < at.x + size.x && y >= at.y && y < at.y + size.y)
        {
            m_Dragging = true;
            PlayWidgetSound(m_Sound);
            return true;
        }
    }
    const FloatVector trackAt = m_Track ? m_Track->GetPosition() : FloatVector{};
    const FloatVector trackSize = m_Track ? m_Track->GetSize() : FloatVector{};
    // Horizontally the whole slider counts, vertically just the track's height; without a track
    // the height is zero and nothing matches.
    if (x >= 0.0f && x < GetSize().x && y >= trackAt.y && y < trackAt.y + trackSize.y)
    {
        // A press on the track jumps there; it starts no drag.
        SetValueFromPointer(x);
        PlayWidgetSound(m_Sound);
        return true;
    }
    return false;
}

bool CSliderWidget::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    static_cast<void>(CWidget::OnMouseMove(point, modifiers, pass));
    if (!m_Dragging)
        return false;
    // A move reaches the slider in both passes when it is over it: it is applied once, from the broadcast that
    // reaches it wherever the pointer is.
    if (pass == kBroadcastPass)
        SetValueFromPointer(static_cast<float>(point.x));
    return true;
}

bool CSliderWidget::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    static_cast<void>(CWidget::OnMouseUp(point, button, modifiers, pass));
    if (!m_Dragging)
        return false;
    // The other pass claims the release but leaves the drag running, so that it is finished once,
    // in the broadcast.
    if (pass != kBroadcastPass)
        return true;
    // The parent may close the slider's window on the event.
    const WidgetPtr keep(this);
    SetValueFromPointer(static_cast<float>(point.x));
    PlayWidgetSound(m_Sound);
    // Written after the parent has been told, so the slider must still exist here; the reference
    // held above sees to that.
    m_Dragging = false;
    return true;
}

bool CSliderWidget::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    const CSettingsGroup& t = FindWidgetTemplate(node, "slider_template", context);
    m_Sound = ReadName(t, "sound");
    float insets[4];
    ReadTemplateInsets(t, insets);
    // The insets go in before the parts are built, because placing the thumb reads them.
    SetInsets(insets);
    BuildParts(ReadName(t, "slider_image"), ReadName(t, "thumb_image"));
    // Tells the parent during the load, even when the value is the same as before.
    SetValue(ReadDecimal(node, "value"), true);
    return CWidget::LoadFromTemplate(node, context);
}

lk::res::Result CSliderWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                   const lk::String<char, 88>& name)
{
    const boost::intrusive_ptr<CImageWidget> parts[2] = {m_Thumb, m_Track};
    // Covers the two images and the sound; a failure returns before the base class adds its own.
    if (CollectPartDependencies<CImageWidget>(std::span<const boost::intrusive_ptr<CImageWidget>>(parts), nullptr,
                                              {&m_Sound}, outIds, name) != lk::res::kOk)
        return lk::res::kFail;
    return CWidget::CollectDependencies(outIds, name);
}
} // namespace lk::gui
