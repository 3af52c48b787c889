#pragma once
// The quest engine's side of a minigame: made by the minigame registry for a minigame block, which keeps it while
// the game owns it. The game's minigame base derives from it.
#include "qe/level_data.h"

namespace qe
{
class CSceneObject;
namespace scripts
{
class CMinigameBlock;
}

class CMinigameBase
{
public:
    CMinigameBase() = default;
    virtual ~CMinigameBase() = default;
    CMinigameBase(const CMinigameBase&) = delete;
    CMinigameBase& operator=(const CMinigameBase&) = delete;

    virtual void Start() = 0;
    // The scene object that a hint for this minigame points at, or none.
    virtual CSceneObject* GetHintObject(const LevelText& heldItem) = 0;
    virtual void Skip() = 0;
    // The object of the minigame block's entry in the cheat overlay; none unless a minigame names one.
    virtual CSceneObject* GetCheatObject() { return nullptr; }

    scripts::CMinigameBlock* GetBlock() const { return m_Block; }
    void SetBlock(scripts::CMinigameBlock* block) { m_Block = block; }

private:
    scripts::CMinigameBlock* m_Block = nullptr;
};
} // namespace qe
