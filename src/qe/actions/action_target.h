#pragma once
// What fades and moves drive: a scene object (its fade factor and position, on its level's clock) or a widget (the
// alpha channel of its colour and its position, on "qe_actions"). The widget is held; the scene object belongs to
// its scene, which stops its actions before it goes.
#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/float_vector.h"

namespace lk::core
{
class CTimeLine;
}
namespace lk::gui
{
class CBaseWidget;
}
namespace qe
{
class CSceneObject;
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

    CSceneObject* GetObject() const { return m_Object; }
    lk::gui::CBaseWidget* GetWidget() const { return m_Widget.get(); }

private:
    CSceneObject* m_Object = nullptr;
    boost::intrusive_ptr<lk::gui::CBaseWidget> m_Widget;
};
} // namespace qe::actions
