#pragma once
// The running game as it is saved: the game root ("state", written to the profile's ".save") holds the open
// scenes, the level's quest state, the HUD's parts and an empty "minigames" node; the minigames root ("minigames",
// written to ".mg") has no members of its own: every live minigame registers under its base state by its id. The
// live objects are copied into these trees when the level's scripts are idle (capturing) and the trees are
// written from there.
#include "game/hud/hud_state.h"
#include "gamestate/savable.h"
#include "gamestate/state_file.h"
#include "qe/quest_state.h"

namespace game
{
class CGameState : public gamestate::CSavableGameState
{
public:
    // An open scene: the main scene (at 0, 0) or a miniscene with its widget's position.
    class Scene : public gamestate::CSavableGameState
    {
    public:
        explicit Scene(gamestate::ISavable* parent = nullptr, const gamestate::Id& id = gamestate::Id());

        gamestate::CSavable<gamestate::Id> m_Id;
        gamestate::CSavable<float> m_X;
        gamestate::CSavable<float> m_Y;
    };

    explicit CGameState(gamestate::ISavable* parent = nullptr, const gamestate::Id& id = gamestate::Id());

    // The main scene first, then the miniscenes bottom first.
    gamestate::CSavableContainer<Scene> m_Scenes;
    qe::CLevelState m_Level;
    CHudState m_Hud;
    // Nothing registers here; it is written as an empty object.
    gamestate::CSavableGameState m_Minigames;
};

// The two roots of a running game; neither computes nor checks its "crc".
using GameStateRoot = CCrcProtectedState<CGameState>;
using MinigamesRoot = CCrcProtectedState<gamestate::CSavableGameState>;
} // namespace game
