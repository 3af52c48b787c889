#pragma once
// The named events of scene play. Scene changes are fired with the scene view that shows the scene, first to their
// general subscribers, then to the sub-event named by the scene's id, so a subscriber can wait for one scene. The
// hidden-object game's events carry the game; the scene-object events carry the object, and the taken, selected and
// deselected ones go on to the sub-event of the object's path.
#include "game/base/events.h"

namespace qe
{
class CSceneObject;
class CSceneView;
} // namespace qe

namespace game
{
class CHog;

using SceneViewEvents = CEvents<const qe::CSceneView&>;

// "opening" / "scene", ..., "closed" / "miniscene"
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

using HogEvents = CEvents<CHog*>;

HogEvents& HogEventsRoot();
// "completed" / "hog", "started" / "hog", "closed" / "hog"
HogEvents& HogCompletedEvent();
HogEvents& HogStartedEvent();
HogEvents& HogClosedEvent();

using SceneObjectEvents = CEvents<qe::CSceneObject*>;

SceneObjectEvents& SceneObjectEventsRoot();
// "taken": an object found in a hidden-object scene.
SceneObjectEvents& SceneObjectTakenEvent();
// An object put on the cursor, and dropped from it.
inline constexpr EventPath<qe::CSceneObject*> kSceneObjectSelectedPath{"selected"};
inline constexpr EventPath<qe::CSceneObject*> kSceneObjectDeselectedPath{"deselected"};
} // namespace game
