#pragma once
// The quest engine's side of a minigame: made by the minigame registry for a minigame block, which keeps it while
// the game owns it. The game's minigame base derives from it.
#include <cstdint>

#include "qe/level_data.h"

namespace qe
{
class CScene;
class CSceneObject;
namespace scripts
{
class CMinigameBlock;
}

class CMinigameBase
{
public:
    CMinigameBase() = default;
    // Its block forgets it.
    virtual ~CMinigameBase();
    CMinigameBase(const CMinigameBase&) = delete;
    CMinigameBase& operator=(const CMinigameBase&) = delete;

    virtual void Start() = 0;
    // The scene object that a hint for this minigame points at, or none.
    virtual CSceneObject* GetHintObject(const LevelText& heldItem) = 0;
    virtual void Skip() = 0;
    // The object of the minigame block's entry in the cheat overlay; none unless a minigame names one.
    virtual CSceneObject* GetCheatObject() { return nullptr; }

    scripts::CMinigameBlock* GetBlock() const { return m_Block; }
    // The block that made it knows it until either goes or the block makes another.
    void SetBlock(scripts::CMinigameBlock* block) { m_Block = block; }

    // What the minigame reads of and asks of its block; without a block they answer nothing.
    uint32_t GetArgumentCount() const;
    LevelText GetArgumentKey(uint32_t index) const;
    LevelText GetArgumentValue(uint32_t index) const;
    // The block's condition list is complete: the block does not gate the minigame on it.
    bool AreConditionsMet() const;
    // Starts the block's commands when it has some and none run.
    void RunCommands();
    bool AreCommandsComplete() const;
    // Solved or skipped: the block completes at its next update.
    void NotifyFinished();
    bool IsDone() const;
    LevelText GetName() const;
    CScene* GetScene() const;
    // The block's scene is no miniscene.
    bool IsInMainScene() const;
    uint64_t GetBlockGuid() const;

private:
    scripts::CMinigameBlock* m_Block = nullptr;
};
} // namespace qe
