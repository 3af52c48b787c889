/*
 * Helpers shared by the puzzles: splitting word lists, playing clips, making scene-object widgets,
 * turning objects by a drag, switching looks and seeding random boards. For a drag,
 * GestureScenePoint converts the widget's point to scene units and FollowBearing turns the change
 * into an angle, while the caller keeps the last point and the drag flag. The fixed seed is the
 * one state held here.
 */
#include "game/minigames/puzzle_frame.h"

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "game/scene/quest_view.h"
#include "game/scene/scene_object_widget.h"
#include "game/widgets/custom_action.h"
#include "game/widgets/motions.h"
#include "qe/actions/basic_actions.h"

namespace game
{
namespace
{
std::optional<uint32_t>& FixedSeed()
{
    // Returned by reference so that SetMinigameSeed writes the same value GetMinigameSeed reads;
    // it starts empty.
    static std::optional<uint32_t> seed;
    return seed;
}
} // namespace

std::vector<CMinigame::Name> SplitWords(const CMinigame::Name& text)
{
    std::vector<CMinigame::Name> words;
    std::istringstream in{std::string(text.c_str())};
    for (std::string word; in >> word;)
        words.emplace_back(word.c_str());
    return words;
}

void PlayClipAction(qe::actions::CActionList& actions, qe::CClipObject* clip)
{
    if (clip == nullptr)
        return;
    actions.Add(new CAction<qe::actions::CPlayClipAction>(clip, false, -1, nullptr), nullptr, nullptr, true);
}

lk::gui::WidgetPtr CreateSceneObjectWidget(qe::CScene* scene)
{
    // The instance the scene-object widgets are built for, as the puzzles look them up.
    return new CSceneObjectWidget<CLayout<lk::gui::CWidget>>(scene);
}

lk::gui::WidgetCreator SceneObjectWidgetCreator(qe::CScene* scene)
{
    // The creator keeps the scene as a plain pointer, so the scene has to outlive its use.
    return [scene] { return CreateSceneObjectWidget(scene); };
}

void TurnObjectAbout(qe::CSceneObject* object, const lk::misc::FloatVector& pivot, float angle)
{
    TurnObjectsAbout({object}, pivot, angle);
}

bool GestureScenePoint(const lk::gui::CBaseWidget& widget, lk::misc::IntVector point, lk::misc::FloatVector& scene)
{
    CQuestView* view = GetGameQuestView();
    // The output point is left unwritten here, so the result must be tested first.
    if (view == nullptr)
        return false;
    const lk::misc::FloatVector absolute = widget.GetAbsolutePosition(false);
    const lk::misc::IntVector at =
        view->ScreenToScene({static_cast<int32_t>(absolute.x) + point.x, static_cast<int32_t>(absolute.y) + point.y});
    scene = {static_cast<float>(at.x), static_cast<float>(at.y)};
    return true;
}

void FollowBearing(int32_t phase, const lk::misc::FloatVector& point, const lk::misc::FloatVector& center,
                   lk::misc::FloatVector& last, bool& dragging, const std::function<void(float)>& turn)
{
    const auto bearing = [&center](const lk::misc::FloatVector& p) {
        return std::atan2(p.y - center.y, p.x - center.x);
    };
    switch (phase)
    {
    case 1:
        last = point;
        dragging = true;
        break;
    case 2:
        // Short steps leave the last point alone and so add up: after moves of 0.04 and 0.08
        // nothing turns, at 0.12 the whole way counts.
        if (!dragging || std::hypot(point.x - last.x, point.y - last.y) < kMinBearingStep)
            break;
        // Across the cut of atan2 the difference is nearly a full turn: from 179 to -179 degrees
        // it is -358, which leaves an object where +2 would.
        turn(bearing(point) - bearing(last));
        last = point;
        break;
    case 0:
    case 3:
        dragging = false;
        break;
    default:
        break;
    }
}

void ShowLook(CLayout<lk::gui::CWidget>& widget, bool instant)
{
    const GUIEffectPtr effect = widget.CreateDefaultShowEffect();
    if (effect && (instant || !widget.IsHidden()))
        effect->m_Duration = 0.0f;
    widget.Show(effect);
}

void HideLook(CLayout<lk::gui::CWidget>& widget, bool instant)
{
    const GUIEffectPtr effect = widget.CreateDefaultCloseEffect();
    if (effect && (instant || widget.IsHidden()))
        effect->m_Duration = 0.0f;
    widget.Hide(effect);
}

uint32_t GetMinigameSeed()
{
    // A fixed seed is not used up: boards made while it is set get the same value.
    if (FixedSeed())
        return *FixedSeed();
    return std::random_device{}();
}

void SetMinigameSeed(std::optional<uint32_t> seed)
{
    FixedSeed() = seed;
}
} // namespace game
