#include "game/minigames/chest_puzzle.h"

#include <vector>

#include "qe/scripts/minigame_factory.h"

namespace game
{
qe::CSceneObject* CChestPuzzle::GetHintObject(const qe::LevelText& /*heldItem*/)
{
    return nullptr;
}

void CChestPuzzle::Skip()
{
    NotifyFinished();
}

void RegisterChestPuzzle()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CChestPuzzle::kName), [](const qe::LevelText&) {
        // The game owns what the registry makes; the blocks keep plain pointers, so the puzzles stay for the run.
        static std::vector<MinigamePtr> puzzles;
        return puzzles.emplace_back(new CChestPuzzle()).get();
    });
}
} // namespace game
