#pragma once
// What every puzzle shares beside the minigame base: the words of an argument, a scene clip played on a widget's
// own list, the common local widget type "scene_object", and the seed of random boards.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/misc/float_vector.h"
#include "core/misc/int_vector.h"
#include "game/scene/minigame.h"
#include "game/widgets/layout.h"
#include "gui/widget_types.h"
#include "qe/actions/action.h"

namespace qe
{
class CClipObject;
class CScene;
class CSceneObject;
} // namespace qe

namespace game
{
// The words of the text in order, split at white space.
std::vector<CMinigame::Name> SplitWords(const CMinigame::Name& text);

// Plays the clip for its own length on the list, started at once; nothing for a null clip.
void PlayClipAction(qe::actions::CActionList& actions, qe::CClipObject* clip);
template <class T> void PlayClipAction(CLayout<T>& widget, qe::CClipObject* clip)
{
    PlayClipAction(widget.GetActions(), clip);
}

// A scene-object widget on the scene, bound to the objects its template node names.
lk::gui::WidgetPtr CreateSceneObjectWidget(qe::CScene* scene);
// The creator of the type "scene_object" for a puzzle's template.
lk::gui::WidgetCreator SceneObjectWidgetCreator(qe::CScene* scene);

// Turns the object about the pivot (scene coordinates) by the angle at once, its own rotation with it.
void TurnObjectAbout(qe::CSceneObject* object, const lk::misc::FloatVector& pivot, float angle);
// The scene point of a gesture's point on the widget (its absolute position truncated, plus the point, through the
// quest view in whole units); false without a quest view.
bool GestureScenePoint(const lk::gui::CBaseWidget& widget, lk::misc::IntVector point, lk::misc::FloatVector& scene);
// One phase of a drag that turns about the centre by the bearing swept: 1 begins at the point, 2 turns by the
// angle between the last point and this one (no wrap; steps under the minimum turn nothing), 0 and 3 end it.
void FollowBearing(int32_t phase, const lk::misc::FloatVector& point, const lk::misc::FloatVector& center,
                   lk::misc::FloatVector& last, bool& dragging, const std::function<void(float)>& turn);
// The drags under this (scene units) turn nothing.
inline constexpr float kMinBearingStep = 0.1f;
// Shows or hides the widget with its own default effect, over no time when it stands there already or when instant.
void ShowLook(CLayout<lk::gui::CWidget>& widget, bool instant = false);
void HideLook(CLayout<lk::gui::CWidget>& widget, bool instant = false);

// The seed of a new board: one value of the random device, or the value fixed by SetMinigameSeed.
uint32_t GetMinigameSeed();
// Fixes the seed of every board made from now on (tests); no value gives the random device back.
void SetMinigameSeed(std::optional<uint32_t> seed);
} // namespace game
