/*
 * Passes a minigame's questions and requests on to the script block that made it. Each method
 * tests for the block first, so a minigame without one gets neutral answers and its requests do
 * nothing.
 */
#include "qe/minigame_base.h"

#include "qe/scene.h"
#include "qe/scripts/interactive_blocks.h"

namespace qe
{
CMinigameBase::~CMinigameBase()
{
    // Without this call the block would keep a pointer to a destroyed minigame.
    if (m_Block)
        m_Block->ForgetMinigame(this);
}

uint32_t CMinigameBase::GetArgumentCount() const
{
    return m_Block ? m_Block->GetArgumentCount() : 0;
}

LevelText CMinigameBase::GetArgumentKey(uint32_t index) const
{
    // An index past the last argument gives an empty text, the same as having no block.
    return m_Block && index < m_Block->GetArgumentCount() ? m_Block->GetArgumentKey(index) : LevelText();
}

LevelText CMinigameBase::GetArgumentValue(uint32_t index) const
{
    return m_Block && index < m_Block->GetArgumentCount() ? m_Block->GetArgumentValue(index) : LevelText();
}

bool CMinigameBase::AreConditionsMet() const
{
    return m_Block && m_Block->GetConditionInputs().IsComplete();
}

void CMinigameBase::RunCommands()
{
    if (m_Block)
        m_Block->RunCommands();
}

bool CMinigameBase::AreCommandsComplete() const
{
    // Without a block this is true, unlike AreConditionsMet, so waiting for commands that cannot
    // run ends at once.
    return !m_Block || !m_Block->IsRunning();
}

void CMinigameBase::NotifyFinished()
{
    if (m_Block)
        m_Block->NotifyFinished();
}

bool CMinigameBase::IsDone() const
{
    return m_Block && m_Block->HasFlag(scripts::CMinigameBlock::kDone);
}

LevelText CMinigameBase::GetName() const
{
    return m_Block ? m_Block->GetMinigameName() : LevelText();
}

CScene* CMinigameBase::GetScene() const
{
    return m_Block ? m_Block->GetScene() : nullptr;
}

bool CMinigameBase::IsInMainScene() const
{
    const CScene* scene = GetScene();
    return scene != nullptr && !scene->HasFlag(kSceneMiniscene);
}

uint64_t CMinigameBase::GetBlockGuid() const
{
    return m_Block ? m_Block->GetGuid() : 0;
}
} // namespace qe
