#pragma once
// The blocks of a scene script that are usable now, kept as ordered sets by the blocks' availability reports:
// action blocks by their required item (byte order, the empty name first), then by identity; scene and minigame
// blocks by identity. The click analysis and the hint search answer from these lists.
#include <set>

#include "qe/level_data.h"

namespace qe::scripts
{
class CActionBlock;
class CMinigameBlock;
class CSceneBlock;

class CBlockGraph
{
public:
    struct ActionOrder
    {
        bool operator()(const CActionBlock* a, const CActionBlock* b) const;
    };
    struct IdentityOrder
    {
        template <class T> bool operator()(const T* a, const T* b) const { return a->GetSerial() < b->GetSerial(); }
    };
    using ActionList = std::set<CActionBlock*, ActionOrder>;
    using SceneList = std::set<CSceneBlock*, IdentityOrder>;
    using MinigameList = std::set<CMinigameBlock*, IdentityOrder>;

    // Inserted when absent, removed when present: reporting the same state twice changes nothing.
    void SetActionBlockAvailable(CActionBlock* block, bool available);
    void SetSceneBlockAvailable(CSceneBlock* block, bool available);
    void SetMinigameBlockAvailable(CMinigameBlock* block, bool available);

    const ActionList& GetAvailableActions() const { return m_Actions; }
    const SceneList& GetAvailableScenes() const { return m_Scenes; }
    const MinigameList& GetAvailableMinigames() const { return m_Minigames; }

private:
    ActionList m_Actions;
    SceneList m_Scenes;
    MinigameList m_Minigames;
};
} // namespace qe::scripts
