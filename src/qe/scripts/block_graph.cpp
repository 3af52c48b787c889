/*
 * Answers what a click would do, where a hint should point and which exits are open, by walking
 * three ordered sets of blocks. Blocks report themselves in or out of the sets, and the queries
 * read whatever is there at that moment. The order of the action set decides results: it settles
 * which block wins a click and which one a hint finds first. Hints start with this scene's actions
 * and minigames and go through the level script to other scenes only when nothing is found here.
 * The click analysis stores its result in the three hit members, which the getters return until
 * the next analysis.
 */
#include "qe/scripts/block_graph.h"

#include <cstring>
#include <type_traits>

#include "qe/minigame_base.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/interactive_blocks.h"
#include "qe/scripts/level_script.h"
#include "qe/scripts/scene_script.h"

namespace qe::scripts
{
namespace
{
// Erasing finds the block through the set's own order, so a block's required item and serial must
// stay the same while it is in a set; otherwise the lookup can miss it.
template <class List, class Block> void SetIn(List& list, Block* block, bool available)
{
    if (available)
        list.insert(block);
    else
        list.erase(block);
}
} // namespace

bool CBlockGraph::ActionOrder::operator()(const CActionBlock* a, const CActionBlock* b) const
{
    const LevelText& x = a->GetRequiredItem();
    const LevelText& y = b->GetRequiredItem();
    // Byte by byte as unsigned bytes; a name that is a prefix of the other comes first.
    const size_t common = std::min(x.Length(), y.Length());
    // With an empty name the common length is 0, the comparison gives 0 and the lengths decide.
    // "key" against "keys" compares three equal bytes, then 3 < 4 puts "key" first.
    const int order = std::memcmp(x.c_str(), y.c_str(), common);
    if (order != 0)
        return order < 0;
    if (x.Length() != y.Length())
        return x.Length() < y.Length();
    // Without this tie-break, two blocks needing the same item would count as equal and the set
    // would keep only one of them.
    return a->GetSerial() < b->GetSerial();
}

// The sets hold plain pointers and read the blocks whenever they compare, so a block must be
// reported unavailable before it is destroyed.
void CBlockGraph::SetActionBlockAvailable(CActionBlock* block, bool available)
{
    SetIn(m_Actions, block, available);
}

void CBlockGraph::SetSceneBlockAvailable(CSceneBlock* block, bool available)
{
    SetIn(m_Scenes, block, available);
}

void CBlockGraph::SetMinigameBlockAvailable(CMinigameBlock* block, bool available)
{
    SetIn(m_Minigames, block, available);
}

// Click analysis ---------------------------------------------------------------------------------------------------

void CBlockGraph::AnalyseClick(const lk::misc::IntVector& point, const LevelText& heldItem)
{
    // Cleared first, so that a click that hits nothing leaves kind 0 and no pointers from the
    // analysis before.
    m_HitKind = 0;
    m_HitObject = nullptr;
    m_HitTarget = nullptr;
    const bool holding = !heldItem.IsEmpty();
    // A held item that fits wins at once; with an item held, a block needing another item wins over one needing
    // none, and later ones replace earlier ones; with nothing held, a block needing no item wins at once.
    for (CActionBlock* block : m_Actions)
    {
        CSceneObject* object = block->GetObject();
        if (object == nullptr || !object->HitTest(point))
            continue;
        if (!block->GetRequiredItem().IsEmpty())
        {
            if (block->GetRequiredItem() == heldItem)
            {
                m_HitKind = 2;
                m_HitObject = object;
                return;
            }
            // Holding "key" over blocks needing nothing, "lamp" and "rope": the first sets kind 3,
            // "lamp" replaces it with kind 1, and "rope" then takes over the object.
            if (holding || m_HitKind == 0)
            {
                m_HitKind = 1;
                m_HitObject = object;
            }
        }
        else
        {
            if (!holding || m_HitKind == 0)
            {
                m_HitKind = 3;
                m_HitObject = object;
            }
            // Empty names sort first, so with nothing held these blocks are tested before those
            // needing an item; kind 1 then remains only if no block without an item was hit.
            if (!holding)
                return;
        }
    }
    // Exits count only where no action block was hit.
    if (m_HitKind != 0)
        return;
    for (CSceneBlock* block : m_Scenes)
    {
        CSceneObject* object = block->GetObject();
        if (object == nullptr || !object->HitTest(point))
            continue;
        m_HitObject = object;
        m_HitTarget = FindTargetScene(*block);
        // Kind 4 also covers an exit whose target scene cannot be found; the target is then null,
        // so callers must check it.
        m_HitKind = m_HitTarget != nullptr && m_HitTarget->HasFlag(kSceneMiniscene) ? 5 : 4;
        return;
    }
}

// Hints ------------------------------------------------------------------------------------------------------------

CSceneObject* CBlockGraph::FindHintAction(const LevelText& heldItem) const
{
    for (const CActionBlock* block : m_Actions)
    {
        if (block->IsIgnoredByHint() || !(block->GetRequiredItem() == heldItem))
            continue;
        if (CSceneObject* object = block->GetObject())
            return object;
        // The first matching block that hints do not ignore settles the action search: if it has
        // no object, later blocks for the same item are not tried and the minigames are asked.
        break;
    }
    for (const CMinigameBlock* block : m_Minigames)
    {
        if (block->IsIgnoredByHint() || block->GetMinigame() == nullptr)
            continue;
        if (CSceneObject* object = block->GetMinigame()->GetHintObject(heldItem))
            return object;
    }
    return nullptr;
}

const CSceneBlock* CBlockGraph::FindBestExit(const LevelText& heldItem, int32_t& steps) const
{
    steps = kUnreachableSteps;
    const CSceneBlock* best = nullptr;
    if (m_Script == nullptr || m_Script->GetLevelScript() == nullptr)
        return nullptr;
    CLevelScript& level = *m_Script->GetLevelScript();
    for (const CSceneBlock* block : m_Scenes)
    {
        const int32_t count = level.CountSceneSteps(*m_Script, block->GetTargetSceneId(), heldItem);
        // Strictly less, starting from kUnreachableSteps: an unreachable exit is never chosen, and
        // of equal counts the exit with the lower serial stays. Counts 3, 2, 2 choose the second
        // exit.
        if (count < steps)
        {
            steps = count;
            best = block;
        }
        if (steps == 1)
            break;
    }
    return best;
}

CSceneObject* CBlockGraph::FindHintTarget(const LevelText* heldItem, bool thisSceneOnly) const
{
    if (heldItem == nullptr)
        return nullptr;
    // Without a script or level there is no busy state to check, and the search in this scene
    // still works.
    if (m_Script != nullptr && m_Script->GetLevelScript() != nullptr && m_Script->GetLevelScript()->IsBusy())
        return nullptr;
    CSceneObject* object = FindHintAction(*heldItem);
    if (object != nullptr || thisSceneOnly)
        return object;
    int32_t steps = 0;
    const CSceneBlock* exit = FindBestExit(*heldItem, steps);
    return exit != nullptr ? exit->GetObject() : nullptr;
}

CScene* CBlockGraph::FindHintExit(const LevelText& heldItem, int32_t& steps) const
{
    const CSceneBlock* exit = FindBestExit(heldItem, steps);
    // The step count is filled in even if the chosen exit's scene is not found, so a null result
    // does not by itself mean unreachable.
    return exit != nullptr ? FindTargetScene(*exit) : nullptr;
}

// Exits ------------------------------------------------------------------------------------------------------------

CScene* CBlockGraph::FindTargetScene(const CSceneBlock& block) const
{
    CLevelScript* level = m_Script != nullptr ? m_Script->GetLevelScript() : nullptr;
    return level != nullptr ? level->FindScene(block.GetTargetSceneId()) : nullptr;
}

template <class T> int32_t CBlockGraph::CollectExits(T** out, int32_t capacity, bool miniscenes) const
{
    if (out == nullptr || capacity <= 0)
        return 0;
    // Every target of the blocks considered must exist before anything is written.
    int32_t considered = 0;
    // The capacity limits the blocks looked at, not the entries written. With capacity 3 and
    // targets ordinary, mini, ordinary, ordinary, the ordinary list gets 2 entries and the fourth
    // block is not considered.
    for (auto it = m_Scenes.begin(); it != m_Scenes.end() && considered < capacity; ++it, ++considered)
    {
        if (FindTargetScene(**it) == nullptr)
            return 0;
    }
    int32_t written = 0;
    int32_t index = 0;
    for (auto it = m_Scenes.begin(); it != m_Scenes.end() && index < capacity; ++it, ++index)
    {
        // Needs no null check, because the first pass went over the same blocks and found each
        // target.
        CScene* target = FindTargetScene(**it);
        if (target->HasFlag(kSceneMiniscene) != miniscenes)
            continue;
        // A block without an object is left out, so the object list can be shorter than the scene
        // list and their indexes need not match.
        if constexpr (std::is_same_v<T, CScene>)
            out[written++] = target;
        else if (CSceneObject* object = (*it)->GetObject())
            out[written++] = object;
    }
    return written;
}

int32_t CBlockGraph::GetExitScenes(CScene** out, int32_t capacity) const
{
    return CollectExits(out, capacity, false);
}

int32_t CBlockGraph::GetMiniSceneExitScenes(CScene** out, int32_t capacity) const
{
    return CollectExits(out, capacity, true);
}

int32_t CBlockGraph::GetExitObjects(CSceneObject** out, int32_t capacity) const
{
    return CollectExits(out, capacity, false);
}

int32_t CBlockGraph::GetMiniSceneExitObjects(CSceneObject** out, int32_t capacity) const
{
    return CollectExits(out, capacity, true);
}
} // namespace qe::scripts
