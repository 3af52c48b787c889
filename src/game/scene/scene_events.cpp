#include "game/scene/scene_events.h"

#include "qe/scene.h"
#include "qe/scene_view.h"

namespace game
{
SceneViewEvents& SceneOpeningEvent()
{
    return NamedEvent<const qe::CSceneView&>("scene", "opening");
}

SceneViewEvents& SceneOpenedEvent()
{
    return NamedEvent<const qe::CSceneView&>("scene", "opened");
}

SceneViewEvents& SceneClosingEvent()
{
    return NamedEvent<const qe::CSceneView&>("scene", "closing");
}

SceneViewEvents& SceneClosedEvent()
{
    return NamedEvent<const qe::CSceneView&>("scene", "closed");
}

SceneViewEvents& MinisceneOpeningEvent()
{
    return NamedEvent<const qe::CSceneView&>("miniscene", "opening");
}

SceneViewEvents& MinisceneOpenedEvent()
{
    return NamedEvent<const qe::CSceneView&>("miniscene", "opened");
}

SceneViewEvents& MinisceneClosingEvent()
{
    return NamedEvent<const qe::CSceneView&>("miniscene", "closing");
}

SceneViewEvents& MinisceneClosedEvent()
{
    return NamedEvent<const qe::CSceneView&>("miniscene", "closed");
}

void FireSceneEvent(SceneViewEvents& event, const qe::CSceneView& view)
{
    const qe::CScene* scene = view.GetScene();
    event.FireWithName(view, scene ? scene->GetId() : qe::LevelText());
}
} // namespace game
