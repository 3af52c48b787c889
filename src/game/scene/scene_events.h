#pragma once
// The named events of scene changes: each is fired with the scene view that shows the scene, first to its general
// subscribers, then to the sub-event named by the scene's id, so a subscriber can wait for one scene.
#include "game/base/events.h"

namespace qe
{
class CSceneView;
}

namespace game
{
using SceneViewEvents = CEvents<const qe::CSceneView&>;

SceneViewEvents& SceneOpeningEvent();
SceneViewEvents& SceneOpenedEvent();
SceneViewEvents& SceneClosingEvent();
SceneViewEvents& SceneClosedEvent();
SceneViewEvents& MinisceneOpeningEvent();
SceneViewEvents& MinisceneOpenedEvent();
SceneViewEvents& MinisceneClosingEvent();
SceneViewEvents& MinisceneClosedEvent();

// Fires the event with the view, general subscribers first, then those of the view's scene (by its id).
void FireSceneEvent(SceneViewEvents& event, const qe::CSceneView& view);
} // namespace game
