#pragma once
// The minigame "weapon": one item put together from a weapon and a stuff, every pair a picture (the weapon's object
// inside the stuff's group), one shown at a time. The weapon area steps to the next weapon, the stuff area to the
// next stuff, each with its sound, and the correct pair adds "correct_weapon_sound"; the take area completes with
// the correct pair shown, else runs the block's commands. It keeps the HUD in its scene mode: the hint button helps
// here, pointing at the next area to use.
#include <array>
#include <cstdint>
#include <map>
#include <utility>

#include "game/scene/minigame.h"
#include "game/scene/scene_object_widget.h"

namespace qe
{
class CClipObject;
class CSceneObject;
} // namespace qe

namespace game
{
class CWeapon : public CMinigame
{
public:
    static constexpr const char* kName = "weapon";
    using Button = CSceneObjectWidget<CLayout<lk::gui::CButtonWidget>>;
    using Pair = std::array<uint32_t, 2>;

    CWeapon(const Name& name, gamestate::ISavable* parentState);
    ~CWeapon() override;

    // With no text: the weapon area while the weapon is wrong, then the stuff area, then the take area.
    qe::CSceneObject* GetHintObject(const qe::LevelText& heldItem) override;
    bool UsesMinigameHud() const override { return false; }

    // The next name of the axis (0 weapon, 1 stuff), wrapping; a correct sound still playing breaks off.
    void Step(uint32_t axis, uint32_t count, qe::CClipObject* correctSound);
    // Completes with the correct pair shown, else runs the block's commands; nothing once completed.
    void Take();

    bool IsReady() const { return m_Ready; }
    const Pair& GetCurrent() const { return m_Current; }
    const Pair& GetCorrect() const { return m_Correct; }
    qe::CSceneObject* GetShown() const;

protected:
    void Setup() override;

private:
    // Whether the arguments and the scene make a playable puzzle; logs what is wrong.
    bool Read();
    void AddButton(qe::CSceneObject* area, std::function<void()> pressed);

    uint32_t m_StuffCount = 0;
    uint32_t m_WeaponCount = 0;
    Pair m_Current{0, 0};
    Pair m_Correct{0, 0};
    qe::CSceneObject* m_WeaponArea = nullptr;
    qe::CSceneObject* m_StuffArea = nullptr;
    std::array<qe::CClipObject*, 2> m_ChangeSounds{nullptr, nullptr};
    qe::CSceneObject* m_TakeArea = nullptr;
    std::map<std::pair<uint32_t, uint32_t>, qe::CSceneObject*> m_Combinations;
    bool m_Ready = false;
};

qe::CMinigameBase* CreateWeapon(const qe::LevelText& name);
void RegisterWeaponMinigame();
} // namespace game
