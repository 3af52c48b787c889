#include "game/minigames/puzzle_frame.h"

#include <random>
#include <sstream>
#include <string>

#include "game/scene/scene_object_widget.h"
#include "game/widgets/custom_action.h"
#include "qe/actions/basic_actions.h"

namespace game
{
namespace
{
std::optional<uint32_t>& FixedSeed()
{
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
    return [scene] { return CreateSceneObjectWidget(scene); };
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
    if (FixedSeed())
        return *FixedSeed();
    return std::random_device{}();
}

void SetMinigameSeed(std::optional<uint32_t> seed)
{
    FixedSeed() = seed;
}
} // namespace game
