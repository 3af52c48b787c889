/*
 * Draws its children through a scale and a pan offset and sends pointer input back through the
 * inverse mapping. Draw and ToContentPointF are two halves of one formula, drawn = (content +
 * offset) * scale, and must be changed together. A drag goes to the children first and pans the
 * content only if they leave it, with SetOffset holding the pan within its bounds. A scale of 0 on
 * either axis turns off drawing and input, which also keeps the divisions by the scale from being
 * reached.
 */
#include "game/widgets/scale_widget.h"

#include <algorithm>

#include "core/diag/log.h"
#include "graphics/renderer.h"
#include "gui/template_values.h"
#include "gui/widget_types.h"

namespace game
{
using lk::misc::FloatVector;
using lk::misc::IntVector;

// The pointer reaches the children through the mapping in the broadcast pass too.
CScaleWidget::CScaleWidget()
    : CWidget(lk::String<char, 88>(), 0,
              lk::gui::kEventMouseMove | lk::gui::kEventMouseDown | lk::gui::kEventMouseUp | lk::gui::kEventGesture200)
{
}

CScaleWidget::~CScaleWidget() = default;

bool CScaleWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CWidget::LoadFromTemplate(node, context);
    m_Scale = {lk::gui::ReadDecimal(node, "x_scale"), lk::gui::ReadDecimal(node, "y_scale")};
    // Taken before the scale is checked, so the base size is set even when the load fails. It is
    // the unscaled extent that SetOffset measures the pan range with.
    m_BaseSize = GetSize();
    if (IsInert())
    {
        LK_LOG("game", 3, "scale widget '%s': \"x_scale\" and \"y_scale\" must not be 0", GetId().c_str());
        return false;
    }
    return ok;
}

IntVector CScaleWidget::ToContentPoint(IntVector point) const
{
    const FloatVector content = ToContentPointF({static_cast<float>(point.x), static_cast<float>(point.y)});
    // The cast cuts towards zero, so a content coordinate of -0.5 becomes 0.
    return {static_cast<int32_t>(content.x), static_cast<int32_t>(content.y)};
}

FloatVector CScaleWidget::ToContentPointF(FloatVector point) const
{
    if (IsInert())
        return {};
    // With scale 2 and offset -10, the widget coordinate 30 maps to 30 / 2 + 10 = 25.
    return {point.x / m_Scale.x - m_Offset.x, point.y / m_Scale.y - m_Offset.y};
}

void CScaleWidget::SetOffset(float x, float y)
{
    const FloatVector size = GetSize();
    const auto bound = [](float value, float extent, float scale, float base) {
        // The upper limit is applied last and so wins when the lower one is positive. Size and
        // base 200 at scale 2 give a lower limit of -100: -150 becomes -100 and 30 becomes 0. At
        // scale 0.5 the lower limit is 50 and the offset is always 0.
        return std::min(std::max(value, (extent - scale * base) * 0.5f), 0.0f);
    };
    m_Offset = {bound(x, size.x, m_Scale.x, m_BaseSize.x), bound(y, size.y, m_Scale.y, m_BaseSize.y)};
}

bool CScaleWidget::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    return !IsInert() && CWidget::OnMouseMove(ToContentPoint(point), modifiers, pass);
}

bool CScaleWidget::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    return !IsInert() && CWidget::OnMouseDown(ToContentPoint(point), button, modifiers, pass);
}

bool CScaleWidget::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    return !IsInert() && CWidget::OnMouseUp(ToContentPoint(point), button, modifiers, pass);
}

bool CScaleWidget::OnGestureBit200(IntVector point, int pass)
{
    return !IsInert() && CWidget::OnGestureBit200(ToContentPoint(point), pass);
}

bool CScaleWidget::OnGestureBit2000(IntVector point, float value, int32_t a, int32_t /*b*/, int pass)
{
    // The qualified call goes straight to the base class, so this gesture never pans the content.
    return !IsInert() && CWidget::OnDragGesture(point, value, a, pass);
}

bool CScaleWidget::OnDragGesture(IntVector point, float speed, int32_t phase, int pass)
{
    if (IsInert())
        return false;
    if (CWidget::OnDragGesture(point, speed, phase, pass))
        return true;
    constexpr int32_t kMoving = 2;
    // The offset is in content units, so the pointer's step is divided by the scale: 10 pixels at
    // scale 2 change it by 5, which draws as 10 pixels again.
    if (phase == kMoving)
        SetOffset(m_Offset.x + static_cast<float>(point.x - m_LastDragPoint.x) / m_Scale.x,
                  m_Offset.y + static_cast<float>(point.y - m_LastDragPoint.y) / m_Scale.y);
    // Stored in the other phases too, so that the first moving event has a point to measure from.
    m_LastDragPoint = point;
    return true;
}

void CScaleWidget::Draw(lk::graphics::CRenderer& renderer)
{
    if (IsInert())
        return;
    renderer.PushTransform();
    // Scale first, then translation: the offset is scaled along with the children, as
    // ToContentPointF assumes when it divides before subtracting.
    renderer.MultiplyTransform(lk::misc::Matrix3x3::MakeScale(m_Scale.x, m_Scale.y));
    renderer.MultiplyTransform(lk::misc::Matrix3x3::MakeTranslation(m_Offset.x, m_Offset.y));
    CWidget::Draw(renderer);
    renderer.PopTransform();
}

lk::gui::WidgetPtr CreateScaleWidget()
{
    return new CScaleWidget();
}

void RegisterScaleWidgetType()
{
    lk::gui::GetWidgetCreators()["scale_widget"] = CreateScaleWidget;
}
} // namespace game
