#pragma once
// What fades and moves drive: a scene object (its fade factor and position, on its level's clock) or a widget (the
// alpha channel of its colour and its position, on "qe_actions"). The widget is held; the scene object belongs to
// its scene and is followed by a reference that notices when the scene has deleted it: a target that has gone takes
// nothing, and the actions on it end at their next update.
#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/float_vector.h"
#include "qe/scene_object.h"

namespace lk::core
{
class CTimeLine;
}
namespace lk::gui
{
class CBaseWidget;
}

namespace qe::actions
{
class CActionTarget
{
public:
    CActionTarget(CSceneObject* object);
    CActionTarget(lk::gui::CBaseWidget* widget);
    CActionTarget(const CActionTarget& other);
    CActionTarget& operator=(const CActionTarget& other);
    ~CActionTarget();

    void SetAlpha(float alpha) const;
    void SetPosition(float x, float y) const;
    lk::misc::FloatVector GetPosition() const;
    // Scene objects: their scene's (the level's) clock, "qe_actions" for a scene without one; widgets:
    // "qe_actions".
    lk::core::CTimeLine* GetClock() const;

    // Null once the object has gone.
    CSceneObject* GetObject() const { return m_Object.Get(); }
    // It was a scene object that the scene has deleted since.
    bool IsGone() const { return m_Object.IsGone(); }
    lk::gui::CBaseWidget* GetWidget() const { return m_Widget.get(); }

private:
    CSceneObjectRef m_Object;
    boost::intrusive_ptr<lk::gui::CBaseWidget> m_Widget;
};
} // namespace qe::actions
