#include "gui/widgets/scroll_widget.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gui/template_values.h"
#include "gui/widgets/part_images.h"

namespace lk::gui
{
namespace
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;
using lk::misc::FloatVector;

const lk::String<char, 88> kThumbId("__lk_scroll_widget_thumb");
const lk::String<char, 88> kTopId("__lk_scroll_widget_top");
const lk::String<char, 88> kBottomId("__lk_scroll_widget_bottom");
const lk::String<char, 88> kTrackId("__lk_scroll_widget_back");
} // namespace

CScrollWidget::CScrollWidget(const lk::String<char, 88>& trackImage, const lk::String<char, 88>& thumbImage,
                             const lk::String<char, 88>& topImage, const lk::String<char, 88>& bottomImage,
                             bool vertical, const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask)
    : CWidget(id, layer, eventMask | kEventMouseMove | kEventMouseUp), m_Vertical(vertical)
{
    BuildParts(trackImage, thumbImage, topImage, bottomImage);
    LayOutParts();
}

CScrollWidget::CScrollWidget(const CScrollWidget& source)
    : CWidget(source), m_Step(source.m_Step), m_WheelFactor(source.m_WheelFactor), m_Range(source.m_Range),
      m_Vertical(source.m_Vertical)
{
}

CScrollWidget::~CScrollWidget() = default;

void CScrollWidget::OnCloned(const CBaseWidget& source)
{
    CWidget::OnCloned(source);
    m_Thumb = FindChildAs<CImageWidget>(kThumbId, false);
    m_Top = FindChildAs<CImageWidget>(kTopId, false);
    m_Bottom = FindChildAs<CImageWidget>(kBottomId, false);
    m_Track = FindChildAs<CImageWidget>(kTrackId, false);
}

void CScrollWidget::BuildParts(const lk::String<char, 88>& trackImage, const lk::String<char, 88>& thumbImage,
                               const lk::String<char, 88>& topImage, const lk::String<char, 88>& bottomImage)
{
    m_Track = MakePartImage(trackImage, kTrackId);
    m_Thumb = MakePartImage(thumbImage, kThumbId);
    m_Top = MakePartImage(topImage, kTopId);
    m_Bottom = MakePartImage(bottomImage, kBottomId);
    m_Track->GetImage().m_Flags |= lk::graphics::CImage::kFlagNinePart | lk::graphics::CImage::kFlagSnap;
    // Later parts lie above earlier ones.
    for (const boost::intrusive_ptr<CImageWidget>& widget : {m_Track, m_Thumb, m_Top, m_Bottom})
        AddChild(widget);
}

float CScrollWidget::GetTrackLength() const
{
    const FloatVector size = GetSize();
    const FloatVector top = m_Top ? m_Top->GetSize() : FloatVector{};
    const FloatVector bottom = m_Bottom ? m_Bottom->GetSize() : FloatVector{};
    return m_Vertical ? size.y - top.y - bottom.y : size.x - top.x - bottom.x;
}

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
    UpdateThumb();
}

void CScrollWidget::UpdateThumb()
{
    if (!m_Thumb || !m_Top)
        return;
    const float track = GetTrackLength();
    const float length = std::ceil(m_Range.GetPage() / m_Range.GetMaximum() * track);
    const float along = m_Range.GetFraction() * track + (m_Vertical ? m_Top->GetSize().y : m_Top->GetSize().x);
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
    m_Range.SetValue(value);
    UpdateThumb();
    NotifyValueChanged();
}

void CScrollWidget::SetMaxValue(float maximum)
{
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
    const FloatVector current = GetSize();
    if (m_Vertical && current.x != 0.0f)
        width = current.x;
    if (!m_Vertical && current.y != 0.0f)
        height = current.y;
    CWidget::SetSize(width, height);
    UpdateThumb();
}

FloatVector CScrollWidget::GetPreferredSize() const
{
    auto natural = [](const boost::intrusive_ptr<CImageWidget>& part) {
        return part ? GetPartImageSize(*part) : FloatVector{};
    };
    const FloatVector track = natural(m_Track);
    const FloatVector thumb = natural(m_Thumb);
    const FloatVector top = natural(m_Top);
    const FloatVector bottom = natural(m_Bottom);
    if (m_Vertical)
        return {std::max({track.x, top.x, bottom.x}), std::max(thumb.y, track.y) + top.y + bottom.y};
    return {std::max(thumb.x, track.x) + top.x + bottom.x, std::max({track.y, top.y, bottom.y})};
}

bool CScrollWidget::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    for (const boost::intrusive_ptr<CImageWidget>& part : {m_Track, m_Thumb, m_Top, m_Bottom})
    {
        if (part)
            RemoveChild(part);
    }
    PurgeClosedChildren();

    // An id that names no template gives empty parts.
    const std::string& templateId = node.GetValue(SettingsName("scroll_template"));
    const CSettingsGroup& t =
        context && context->templates
            ? context->templates->GetGroupWithValue(SettingsName("scroll_template"), SettingsName("id"), templateId)
            : CSettingsGroup::GetEmptyGroup();
    if (t.HasValue(SettingsName("vertical")))
        m_Vertical = t.GetValue(SettingsName("vertical")) == "true";
    auto name = [&t](const char* key) { return lk::String<char, 88>(t.GetValue(SettingsName(key))); };
    BuildParts(name("back_image"), name("thumb_image"), name("top_image"), name("bottom_image"));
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
} // namespace lk::gui
