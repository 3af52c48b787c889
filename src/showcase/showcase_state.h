#pragma once
// What the showcase remembers between runs: the page it showed and the language chosen on the Widgets page, under
// a checksummed root in the user data folder ("showcase_state.json"), written when the showcase ends and read when it
// starts. A missing or damaged file leaves the defaults.
#include <string>

#include "gamestate/state_file.h"

class CShowcaseState : public gamestate::CSavableGameState
{
public:
    explicit CShowcaseState(gamestate::ISavable* parent = nullptr, const gamestate::Id& id = gamestate::Id());

    gamestate::CSavable<int32_t> m_Page;
    gamestate::CSavable<gamestate::Id> m_Language;
};

using CShowcaseStateRoot = gamestate::CCrcProtectedState<CShowcaseState>;

// The state file in the user data folder; empty when there is none.
std::u16string GetShowcaseStatePath();
