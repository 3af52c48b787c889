#pragma once
// A game window for the scene-play tests: never busy, no held object, its own minigame states.
#include "game/base/game_interfaces.h"
#include "gamestate/savable.h"

namespace lk::test
{
class CFakeGameWindow : public game::IGameWindow
{
public:
    void UpdateCursor() override {}
    void GoToMainMenu() override {}
    bool IsBusy() const override { return false; }
    game::CActiveObject* GetActiveObject() const override { return nullptr; }
    gamestate::ISavable* GetMinigameStates() override { return &m_States; }

    gamestate::CSavableGameState m_States{nullptr, gamestate::Id("minigames")};
};
} // namespace lk::test
