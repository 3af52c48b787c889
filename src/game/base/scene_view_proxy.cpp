#include "game/base/scene_view_proxy.h"

namespace game
{
SceneViewProxy& SceneViewProxy::GetInstance()
{
    static SceneViewProxy proxy;
    return proxy;
}

lk::misc::FloatVector SceneViewProxy::SceneToScreen(const lk::misc::FloatVector& point)
{
    return m_Provider ? m_Provider->SceneToScreen(point) : point;
}

lk::misc::FloatVector SceneViewProxy::ScreenToScene(const lk::misc::FloatVector& point)
{
    return m_Provider ? m_Provider->ScreenToScene(point) : point;
}

void SceneViewProxy::ScrollToPoint(const lk::misc::FloatVector& scenePoint)
{
    if (m_Provider)
        m_Provider->ScrollToPoint(scenePoint);
}
} // namespace game
