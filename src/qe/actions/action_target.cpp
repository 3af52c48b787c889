/*
 * Sends fade factors and positions to one of two receivers, asking for the scene object first and
 * falling back to the widget. A scene object that has been deleted leaves both empty, so the
 * setters do nothing and GetPosition returns a default vector.
 */
#include "qe/actions/action_target.h"

#include <algorithm>

#include "gui/base_widget.h"
#include "qe/actions/action.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace qe::actions
{
CActionTarget::CActionTarget(CSceneObject* object) : m_Object(object) {}

CActionTarget::CActionTarget(lk::gui::CBaseWidget* widget) : m_Widget(widget) {}

CActionTarget::CActionTarget(const CActionTarget& other) = default;
CActionTarget& CActionTarget::operator=(const CActionTarget& other) = default;
CActionTarget::~CActionTarget() = default;

void CActionTarget::SetAlpha(float alpha) const
{
    if (CSceneObject* object = m_Object.Get())
    {
        object->SetAlpha(alpha);
    }
    else if (m_Widget)
    {
        lk::misc::Color color = m_Widget->GetColor();
        // The fraction is cut off and the result clamped after scaling: 0.5 gives 127 and 1.2
        // gives 306, held at 255. The other channels keep the values just read.
        color.a = static_cast<uint16_t>(std::clamp(static_cast<int>(alpha * 255.0f), 0, 255));
        m_Widget->SetColor(color);
    }
}

void CActionTarget::SetPosition(float x, float y) const
{
    if (CSceneObject* object = m_Object.Get())
        object->SetPosition(x, y);
    else if (m_Widget)
        m_Widget->SetPositionXY(x, y);
}

lk::misc::FloatVector CActionTarget::GetPosition() const
{
    if (CSceneObject* object = m_Object.Get())
        return object->GetPosition();
    if (m_Widget)
        return m_Widget->GetPosition();
    return {};
}

lk::core::CTimeLine* CActionTarget::GetClock() const
{
    const CSceneObject* object = m_Object.Get();
    // An object outside a scene falls through to the shared clock as well.
    if (object && object->GetScene() && object->GetScene()->GetClock())
        return object->GetScene()->GetClock();
    return GetActionsClock();
}
} // namespace qe::actions
