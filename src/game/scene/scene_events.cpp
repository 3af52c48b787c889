/*
 * Hands out the shared events of scene play, so that the code that fires an event and the code
 * that subscribes to it meet at one object. An accessor with a path looks it up on its first call
 * and keeps the reference in a function-local static, while the two root accessors ask the
 * registry on each call.
 */
#include "game/scene/scene_events.h"

#include "qe/scene.h"
#include "qe/scene_view.h"

namespace game
{
SceneViewEvents& SceneOpeningEvent()
{
    // Bound once, on the first call; later calls skip the path lookup. The path puts what happened
    // first and the kind of scene second, here "opening" and then "scene".
    static SceneViewEvents& event = EventPath<const qe::CSceneView&>{"opening", "scene"}.Get();
    return event;
}

SceneViewEvents& SceneOpenedEvent()
{
    static SceneViewEvents& event = EventPath<const qe::CSceneView&>{"opened", "scene"}.Get();
    return event;
}

SceneViewEvents& SceneClosingEvent()
{
    static SceneViewEvents& event = EventPath<const qe::CSceneView&>{"closing", "scene"}.Get();
    return event;
}

SceneViewEvents& SceneClosedEvent()
{
    static SceneViewEvents& event = EventPath<const qe::CSceneView&>{"closed", "scene"}.Get();
    return event;
}

SceneViewEvents& MinisceneOpeningEvent()
{
    static SceneViewEvents& event = EventPath<const qe::CSceneView&>{"opening", "miniscene"}.Get();
    return event;
}

SceneViewEvents& MinisceneOpenedEvent()
{
    static SceneViewEvents& event = EventPath<const qe::CSceneView&>{"opened", "miniscene"}.Get();
    return event;
}

SceneViewEvents& MinisceneClosingEvent()
{
    static SceneViewEvents& event = EventPath<const qe::CSceneView&>{"closing", "miniscene"}.Get();
    return event;
}

SceneViewEvents& MinisceneClosedEvent()
{
    static SceneViewEvents& event = EventPath<const qe::CSceneView&>{"closed", "miniscene"}.Get();
    return event;
}

void FireSceneEvent(SceneViewEvents& event, const qe::CSceneView& view)
{
    // A view may show no scene. The event then goes out with an empty name, and no id is read
    // through a null pointer.
    const qe::CScene* scene = view.GetScene();
    event.FireWithName(view, scene ? scene->GetId() : qe::LevelText());
}

HogEvents& HogEventsRoot()
{
    return EventRegistry<CHog*>();
}

HogEvents& HogCompletedEvent()
{
    static HogEvents& event = EventPath<CHog*>{"completed", "hog"}.Get();
    return event;
}

HogEvents& HogStartedEvent()
{
    static HogEvents& event = EventPath<CHog*>{"started", "hog"}.Get();
    return event;
}

HogEvents& HogClosedEvent()
{
    static HogEvents& event = EventPath<CHog*>{"closed", "hog"}.Get();
    return event;
}

SceneObjectEvents& SceneObjectEventsRoot()
{
    return EventRegistry<qe::CSceneObject*>();
}

SceneObjectEvents& SceneObjectTakenEvent()
{
    static SceneObjectEvents& event = EventPath<qe::CSceneObject*>{"taken"}.Get();
    return event;
}
} // namespace game
