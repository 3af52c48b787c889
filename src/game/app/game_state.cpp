/*
 * Builds the tree of the saved game by giving each member its owner as parent and a fixed id under
 * it.
 */
#include "game/app/game_state.h"

namespace game
{
using gamestate::Id;

CGameState::Scene::Scene(gamestate::ISavable* parent, const Id& id)
    : CSavableGameState(parent, id), m_Id(this, Id("id")), m_X(this, Id("x")), m_Y(this, Id("y"))
{
}

CGameState::CGameState(gamestate::ISavable* parent, const Id& id)
    : CSavableGameState(parent, id), m_Scenes(this, Id("scenes")), m_Level(this, Id("level")), m_Hud(this, Id("hud")),
      m_Minigames(this, Id("minigames"))
{
}
} // namespace game
