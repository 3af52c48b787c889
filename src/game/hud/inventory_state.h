#pragma once
// The saved record of one HUD inventory: an element of the HUD state's "inventories". Its members come with the
// inventory widget.
#include "gamestate/savable.h"

namespace game
{
class CInventoryState : public gamestate::CSavableGameState
{
public:
    explicit CInventoryState(gamestate::ISavable* parent = nullptr, const gamestate::Id& id = gamestate::Id())
        : CSavableGameState(parent, id)
    {
    }
};
} // namespace game
