#pragma once
// A game window for the game's tests: a plain widget that can be the root of a play, busy on demand, with an
// optional held-object holder and quest view, its own minigame states, and what it was asked to do recorded.
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "game/base/game_interfaces.h"
#include "game/scene/active_object.h"
#include "gamestate/savable.h"
#include "gui/base_widget.h"

namespace lk::test
{
class CFakeGameWindow : public lk::gui::CWidget, public game::IGameWindow
{
public:
    void UpdateCursor() override {}
    void GoToMainMenu() override { ++m_Returns; }
    bool IsBusy() const override { return m_Busy; }
    game::CActiveObject* GetActiveObject() const override { return m_Active.get(); }
    void SetFaderVolumes(float sound, float music, float voice) override { m_Fader = {sound, music, voice}; }
    lk::gui::CBaseWidget* GetRootWidget() override { return this; }
    gamestate::ISavable* GetMinigameStates() override { return &m_States; }
    void CompleteLevel() override { ++m_Completions; }
    game::CQuestView* GetQuestView() const override { return m_View; }
    game::CHud* GetHud() const override { return m_Hud; }
    void SetMapActivated(bool activated) override { m_MapActivated = activated; }
    bool IsMapActivated() const override { return m_MapActivated; }

    bool m_Busy = false;
    boost::intrusive_ptr<game::CActiveObject> m_Active;
    game::CQuestView* m_View = nullptr;
    game::CHud* m_Hud = nullptr;
    bool m_MapActivated = false;
    int m_Completions = 0;
    gamestate::CSavableGameState m_States{nullptr, gamestate::Id("minigames")};
    int m_Returns = 0;
    std::vector<float> m_Fader;
};
} // namespace lk::test
