/*
 * Calls go through one process-wide instance that tests a raw provider pointer each time, so
 * whoever registers a provider must clear it with SetProvider(nullptr) before that provider is
 * destroyed.
 */
#include "game/base/scene_view_proxy.h"

namespace game
{
SceneViewProxy& SceneViewProxy::GetInstance()
{
    static SceneViewProxy proxy;
    return proxy;
}

lk::misc::FloatVector SceneViewProxy::SceneToScreenF(const lk::misc::FloatVector& point)
{
    return m_Provider ? m_Provider->SceneToScreenF(point) : point;
}

lk::misc::FloatVector SceneViewProxy::ScreenToSceneF(const lk::misc::FloatVector& point)
{
    return m_Provider ? m_Provider->ScreenToSceneF(point) : point;
}

void SceneViewProxy::MoveViewTo(const lk::misc::FloatVector& scenePoint)
{
    if (m_Provider)
        m_Provider->MoveViewTo(scenePoint);
}
} // namespace game
