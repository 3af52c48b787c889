#pragma once
// The sample level's minigame "chest_puzzle" (the minigame block of scene_b): a stand-in with no board of its own,
// which ends when it is skipped.
#include "game/scene/minigame.h"

namespace game
{
class CChestPuzzle : public CMinigame
{
public:
    static constexpr const char* kName = "chest_puzzle";

    void Start() override {}
    qe::CSceneObject* GetHintObject(const qe::LevelText& heldItem) override;
    void Skip() override;
};

// Makes the minigame registry create a chest puzzle for the name "chest_puzzle".
void RegisterChestPuzzle();
} // namespace game
