#pragma once
// The saved record of one HUD inventory: an element of the HUD state's "inventories". The items are those of the
// cells in row order and then those still flying in; "hidden" and "locked" give how the panel stood.
#include "game/hud/inventory_item.h"
#include "gamestate/savable.h"

namespace game
{
class CInventoryState : public gamestate::CSavableGameState
{
public:
    explicit CInventoryState(gamestate::ISavable* parent = nullptr, const gamestate::Id& id = gamestate::Id());
    gamestate::CSavableContainer<CInventoryItemState> m_Items;
    gamestate::CSavable<bool> m_Hidden;
    gamestate::CSavable<bool> m_Locked;
};
} // namespace game
