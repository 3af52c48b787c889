#pragma once
// The minigame "tomb_puzzle": symbols switched on and off by two-state buttons, each a switch widget of the
// symbol's id holding the buttons "enable" and "disable"; every symbol switched on lights its glow, a widget of the
// same id. The set switched on equal to the block's "correct" completes it, and then the glows of the correct set
// show and the others hide. The HUD keeps its mode while it is shown.
#include <set>

#include "game/base/events.h"
#include "game/scene/minigame.h"
#include "game/scene/scene_object_widget.h"

namespace game
{
class CTombPuzzle : public CMinigame
{
public:
    static constexpr const char* kName = "tomb_puzzle";
    using Button = CSceneObjectWidget<CLayout<lk::gui::CButtonWidget>>;
    using Glow = CSceneObjectWidget<CLayoutWidget>;

    CTombPuzzle(const Name& name, gamestate::ISavable* parentState);
    ~CTombPuzzle() override;

    bool UsesMinigameHud() const override { return false; }

    // Shows the switch's other button, then fires (button id, switch id).
    void OnButtonPressed(Button& button);
    void BindGlow(Glow& glow);
    void OnGlowEnabled(Glow& glow);
    void OnGlowDisabled(Glow& glow);
    void ShowFinalGlow(Glow& glow);
    void CheckSolved();

    const std::set<Name>& GetEnabled() const { return m_Enabled; }
    const std::set<Name>& GetCorrect() const { return m_Correct; }

protected:
    void Setup() override;

private:
    CEvents<> m_Events;
    std::set<Name> m_Enabled;
    std::set<Name> m_Correct;
};

qe::CMinigameBase* CreateTombPuzzle(const qe::LevelText& name);
void RegisterTombPuzzleMinigame();
} // namespace game
