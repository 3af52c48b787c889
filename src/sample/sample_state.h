#pragma once
// What the sample remembers between runs: the page it showed and the language chosen on the Widgets page, under
// a checksummed root in the user data folder ("sample_state.json"), written when the sample ends and read when it
// starts. A missing or damaged file leaves the defaults.
#include <string>

#include "gamestate/state_file.h"

class CSampleState : public gamestate::CSavableGameState
{
public:
    explicit CSampleState(gamestate::ISavable* parent = nullptr, const gamestate::Id& id = gamestate::Id());

    gamestate::CSavable<int32_t> m_Page;
    gamestate::CSavable<gamestate::Id> m_Language;
};

using CSampleStateRoot = gamestate::CCrcProtectedState<CSampleState>;

// The state file in the user data folder; empty when there is none.
std::u16string GetSampleStatePath();
