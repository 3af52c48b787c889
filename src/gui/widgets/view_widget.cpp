/*
 * Lets the player zoom and pan content larger than the widget by moving one child box under a
 * camera. Loading fills the camera from the widget template and the element, then hands the
 * element's children to the box instead of the view. Gestures change only the camera; the frame
 * update advances it and, when it reports a change, writes its transform to the box. A copy takes
 * over the camera's state and finds its own box once the children have been cloned.
 */
#include "gui/widgets/view_widget.h"

#include <string>

#include "core/misc/matrix3x3.h"
#include "gui/layout_box.h"
#include "gui/template_values.h"

namespace lk::gui
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;
using lk::misc::IntVector;

CViewWidget::CViewWidget(const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask)
    : CWidget(id, layer, eventMask)
{
    m_Camera.m_ScaleType = lk::misc::CViewController::SCALE_USER;
    // A window onto the content: what lies outside it is not drawn.
    AddFlags(kClip);
    m_Content = MakeContent();
    AddChild(m_Content);
}

// m_Content is left out here: a copied pointer would steer the source's box. OnCloned looks up the
// copy's own box by its id.
CViewWidget::CViewWidget(const CViewWidget& source) : CWidget(source), m_Camera(source.m_Camera) {}

CViewWidget::~CViewWidget() = default;

WidgetPtr CViewWidget::MakeContent()
{
    WidgetPtr content(new CWidget(lk::String<char, 88>(kContentId)));
    content->SetTemplateIdFlag(false);
    return content;
}

void CViewWidget::OnCloned(const CBaseWidget& source)
{
    CWidget::OnCloned(source);
    m_Content = FindChildAs<CWidget>(lk::String<char, 88>(kContentId), false);
}

void CViewWidget::ApplyCameraKeys(const CSettingsGroup& group)
{
    const char* owner = GetId().c_str();
    lk::misc::CPidParams& scale = m_Camera.m_Scale.m_Params;
    lk::misc::CPidParams& move = m_Camera.m_Pan.m_Params;
    static_cast<void>(ReadNumberKey(group, "scale_kp", scale.kp, owner));
    static_cast<void>(ReadNumberKey(group, "scale_kd", scale.kd, owner));
    static_cast<void>(ReadNumberKey(group, "scale_ki", scale.ki, owner));
    static_cast<void>(ReadNumberKey(group, "scale_error", scale.tolerance, owner));
    static_cast<void>(ReadNumberKey(group, "move_kp", move.kp, owner));
    static_cast<void>(ReadNumberKey(group, "move_kd", move.kd, owner));
    static_cast<void>(ReadNumberKey(group, "move_ki", move.ki, owner));
    static_cast<void>(ReadNumberKey(group, "move_error", move.tolerance, owner));
    float pair[2];
    if (ReadNumbersKey(group, "min_scale", pair, 2, owner))
    {
        m_Camera.m_MinScaleX = pair[0];
        m_Camera.m_MinScaleY = pair[1];
    }
    if (ReadNumbersKey(group, "max_scale", pair, 2, owner))
    {
        m_Camera.m_MaxScaleX = pair[0];
        m_Camera.m_MaxScaleY = pair[1];
    }
    // An absent or unknown type keeps the current one, so the element can leave the template's
    // choice alone.
    if (const CSettingsGroup::Value* type = group.FindValue(SettingsName("scale_type")))
    {
        const std::string& text = type->text.str();
        if (text == "fill")
            m_Camera.m_ScaleType = lk::misc::CViewController::SCALE_FILL;
        else if (text == "work-area")
            m_Camera.m_ScaleType = lk::misc::CViewController::SCALE_WORK_AREA;
        else if (text == "scale")
            m_Camera.m_ScaleType = lk::misc::CViewController::SCALE_USER;
    }
    float area[4];
    if (ReadNumbersKey(group, "work_area", area, 4, owner))
    {
        m_Camera.m_WorkAreaX = area[0];
        m_Camera.m_WorkAreaY = area[1];
        m_Camera.m_WorkAreaWidth = area[2];
        m_Camera.m_WorkAreaHeight = area[3];
    }
    if (ReadNumbersKey(group, "content_size", pair, 2, owner))
    {
        m_Camera.m_ContentWidth = pair[0];
        m_Camera.m_ContentHeight = pair[1];
    }
}

bool CViewWidget::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    // The box from the constructor or an earlier load goes first, so that kContentId names a
    // single child.
    RemoveAllChildren(false);
    m_Content = nullptr;
    // The template comes first so that the element's own keys override it.
    ApplyCameraKeys(FindWidgetTemplate(node, "view_widget_template", context));
    ApplyCameraKeys(node);

    // Only the element's values are copied, not its groups: the children it describes belong to
    // the box and would otherwise be built in the view too.
    CSettingsGroup attributes(node.GetName());
    for (const CSettingsGroup::Value& value : node.GetValues())
        attributes.AddValue(*value.name, value.text);
    bool ok = CWidget::LoadFromTemplate(attributes, context);
    const lk::misc::FloatVector size = GetSize();
    m_Camera.m_ViewportWidth = size.x;
    m_Camera.m_ViewportHeight = size.y;

    // The content spans the content area from the view's corner, wherever the element placed the view.
    CSettingsGroup description;
    node.Clone(description);
    // The view has used these already; left in, they would rename the box and shift it a second
    // time.
    for (const char* placed : {"id", "x", "y", "anchor"})
        description.RemoveValue(SettingsName(placed));
    description.SetValue(SettingsName("width"), std::to_string(m_Camera.m_ContentWidth).c_str());
    description.SetValue(SettingsName("height"), std::to_string(m_Camera.m_ContentHeight).c_str());
    description.SetValue(SettingsName("abs_pos"), "true");
    m_Content = MakeContent();
    ok = m_Content->LoadFromTemplate(description, context) && ok;
    AddChild(m_Content);
    if (GetLayoutBox() && m_Content->GetLayoutBox())
        GetLayoutBox()->InsertBox(m_Content->GetLayoutBox(), false);
    // Comes once the keys, the viewport and the content size are all in the camera.
    m_Camera.ApplyScaleType(true);
    return ok;
}

bool CViewWidget::OnGestureBit2000(IntVector point, float scale, int32_t value, int32_t phase, int pass)
{
    if (CWidget::OnGestureBit2000(point, scale, value, phase, pass))
        return true;
    if (pass != kHitTestPass)
        return false;
    // Other phases only store the scale as the base for the next report. From 1.2 to 1.5 the
    // camera zooms by 1.25; the zero check keeps the division defined.
    if (phase == 2 && m_LastPinchScale != 0.0f)
        m_Camera.ZoomAt({static_cast<float>(point.x), static_cast<float>(point.y)}, scale / m_LastPinchScale, true);
    m_LastPinchScale = scale;
    return true;
}

bool CViewWidget::OnDragGesture(IntVector point, float speed, int32_t phase, int pass)
{
    if (CWidget::OnDragGesture(point, speed, phase, pass))
        return true;
    if (pass != kHitTestPass)
        return false;
    // The last point minus this one: a drag from x 100 to 90 pans the camera by +10.
    if (phase == 2)
        m_Camera.PanBy(
            {static_cast<float>(m_LastDragPoint.x - point.x), static_cast<float>(m_LastDragPoint.y - point.y)}, true);
    m_LastDragPoint = point;
    return true;
}

void CViewWidget::OnUpdate()
{
    CWidget::OnUpdate();
    m_Camera.Update();
    // An unchanged camera leaves the box's transform as it is.
    if (!m_Content || !m_Camera.m_Changed)
        return;
    const lk::misc::CViewController::Transform t = m_Camera.GetTransform(true);
    lk::misc::Matrix3x3 transform = lk::misc::Matrix3x3::MakeScale(t.scaleX, t.scaleY);
    transform.m31 = t.offsetX;
    transform.m32 = t.offsetY;
    m_Content->SetTransform(transform);
}
} // namespace lk::gui
