/*
 * Builds a scene's blocks from its record into one array ordered by kind, then passes clicks,
 * events and frames on to them. Clicks go through a fixed series of tests, and the first block
 * that matches takes the click. The awake bits link the blocks to the frame loop: Wake sets a
 * block's bit and Update clears it once the block reports no more work. Changes of availability go
 * to the block graph and, when there is a scene, to the cheat overlay as well. Saved states are
 * matched to blocks by guid, not by position.
 */
#include "qe/scripts/scene_script.h"

#include <algorithm>

#include "qe/minigame_base.h"
#include "qe/quest_state.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/flow_blocks.h"
#include "qe/scripts/interactive_blocks.h"
#include "qe/scripts/level_script.h"

namespace qe::scripts
{
namespace
{
// The class made here has to fit the group the block is stored in, because the script later casts
// GetBlock(kind, i) to that kind's class without a check. A kind without a case of its own becomes
// an external event block.
std::unique_ptr<CBlockBase> MakeBlock(CSceneScript* script, const CBlockView& record, void* context)
{
    switch (record.GetKind())
    {
    case kActionBlock:
        return std::make_unique<CActionBlock>(script, record, context);
    case kEnvironmentBlock:
        return std::make_unique<CEnvironmentBlock>(script, record, context);
    case kAutoActionBlock:
        return std::make_unique<CAutoActionBlock>(script, record, context);
    case kSceneBlock:
        return std::make_unique<CSceneBlock>(script, record, context);
    case kMinigameBlock:
        return std::make_unique<CMinigameBlock>(script, record, context);
    case kSceneEventBlock:
        return std::make_unique<CSceneEventBlock>(script, record, context);
    case kGroupBlock:
        return std::make_unique<CGroupBlock>(script, record, context);
    case kCycleBlock:
        return std::make_unique<CCycleBlock>(script, record, context);
    case kOrBlock:
        return std::make_unique<COrBlock>(script, record, context);
    default:
        return std::make_unique<CExternalEventBlock>(script, record, context);
    }
}
} // namespace

CSceneScript::CSceneScript(CLevelScript* levelScript, CScene* scene, const CSceneScriptView& record,
                           void* scriptContext)
    : m_LevelScript(levelScript), m_Scene(scene), m_Guid(record.GetGuid()), m_Graph(this), m_Cheat(this)
{
    // Lays the kinds out one after another: counts of 3, 2, 0 and 4 give first indexes 0, 3, 5 and
    // 5. An empty kind shares its first index with the next one, so a first index means nothing
    // without its count.
    uint32_t total = 0;
    for (uint32_t kind = 0; kind < kBlockKindCount; ++kind)
    {
        m_First[kind] = total;
        m_Count[kind] = record.GetBlockCount(kind);
        total += m_Count[kind];
    }
    m_Blocks.reserve(total);
    for (uint32_t kind = 0; kind < kBlockKindCount; ++kind)
    {
        CBlockView block = record.GetFirstBlock(kind);
        for (uint32_t i = 0; i < m_Count[kind]; ++i, block = block.GetNext())
        {
            m_Blocks.push_back(MakeBlock(this, block, scriptContext));
            // The index is the block's position in m_Blocks. Wake and Update turn it into a bit
            // and back, so the array must keep its order from here on.
            m_Blocks.back()->SetIndex(static_cast<uint32_t>(m_Blocks.size() - 1));
        }
    }
    // One word per 64 blocks, rounded up: 64 blocks need one word, 65 need two. The words exist
    // only from here on, so a block must not be woken from its own constructor.
    m_Awake.assign((m_Blocks.size() + 63) / 64, 0);
}

// Defined here because the header only declares CBlockBase, while deleting the blocks needs the
// complete class.
CSceneScript::~CSceneScript() = default;

void CSceneScript::Start()
{
    for (const std::unique_ptr<CBlockBase>& block : m_Blocks)
        block->RefreshAvailability();
}

// NeedsUpdate is asked here, so a caller may pass a block after any change without checking first;
// LoadState does so for each block it goes through.
void CSceneScript::Wake(CBlockBase* block)
{
    if (!block->NeedsUpdate())
        return;
    const uint32_t index = block->GetIndex();
    // Block 70 is bit 6 of word 1.
    m_Awake[index / 64] |= uint64_t{1} << (index % 64);
    if (m_LevelScript != nullptr)
        m_LevelScript->WakeScene(m_Index);
}

bool CSceneScript::IsAwake() const
{
    return std::any_of(m_Awake.begin(), m_Awake.end(), [](uint64_t word) { return word != 0; });
}

void CSceneScript::Update()
{
    // The awake blocks in block order. A block woken during the walk gets its frame at once when it comes later
    // in the order and from the next frame when it comes earlier, as in a walk over every block.
    for (size_t word = 0; word < m_Awake.size(); ++word)
    {
        unsigned from = 0;
        while (from < 64)
        {
            // Keeps only the bits from position from upwards. The word is read again on each pass,
            // which is how a block woken by an earlier one in the same word is still found in this
            // frame.
            const uint64_t pending = m_Awake[word] & (~uint64_t{0} << from);
            if (pending == 0)
                break;
            // The count of trailing zeros is undefined for 0, which the test above rules out.
            const auto bit = static_cast<unsigned>(__builtin_ctzll(pending));
            CBlockBase* block = m_Blocks[word * 64 + bit].get();
            block->Update();
            // Asked after the update, since the update may have finished the work or started more.
            // Only this one bit is cleared in the stored word, so bits that other blocks set
            // meanwhile survive.
            if (!block->NeedsUpdate())
                m_Awake[word] &= ~(uint64_t{1} << bit);
            // After bit 63 this becomes 64 and the loop ends, before a shift by the full width of
            // the word could happen.
            from = bit + 1;
        }
    }
}

// Goes through the passes in falling priority and stops at the first block that matches, so record
// order decides between blocks of one kind. The tests do not depend on run, which keeps the hover
// answer in step with what a click would do.
bool CSceneScript::ClickPasses(CSceneObject* object, const LevelText& heldItem, bool run)
{
    if (m_LevelScript == nullptr || m_LevelScript->IsBusy())
        return false;
    const LevelText objectId = object != nullptr && object->HasRecord() ? object->GetId() : LevelText();
    const auto actions = [this](uint32_t i) { return static_cast<CActionBlock*>(GetBlock(kActionBlock, i)); };

    // A correct use anywhere in the scene wins over the other reactions.
    for (uint32_t i = 0; i < m_Count[kActionBlock]; ++i)
    {
        CActionBlock* block = actions(i);
        if (block->GetObjectId() == objectId && block->HasCorrectCommands() && block->IsAvailable() &&
            block->GetRequiredItem() == heldItem)
        {
            // Goes through ExecuteBlock, so that the graph and the overlay see the block as
            // unavailable before it runs.
            if (run)
                ExecuteBlock(block);
            return true;
        }
    }
    // Too early: the right item, but the conditions are not met yet.
    for (uint32_t i = 0; i < m_Count[kActionBlock]; ++i)
    {
        CActionBlock* block = actions(i);
        // A block whose unblock inputs are incomplete stays silent here and the click goes on to
        // the later tests. Only incomplete condition inputs count as too early.
        if (block->GetObjectId() == objectId && block->GetRequiredItem() == heldItem && block->HasIncorrectCommands() &&
            block->GetUnblockInputs().IsComplete() && !block->GetConditionInputs().IsComplete() &&
            !block->IsRunning() && !block->IsExecuted() && !block->HasFlag(CActionBlock::kBlocked))
        {
            // Run directly and not through ExecuteBlock: the block has not been used up, so its
            // availability is left alone.
            if (run)
                block->RunIncorrectCommands();
            return true;
        }
    }
    // Another item than the one the block needs.
    for (uint32_t i = 0; i < m_Count[kActionBlock]; ++i)
    {
        CActionBlock* block = actions(i);
        // The condition inputs are not asked, so a wrong item gets its reaction before and after
        // they are met. An item the block has no commands for falls through to the next block.
        if (block->GetObjectId() == objectId && !(block->GetRequiredItem() == heldItem) && block->HasItemCommands() &&
            block->GetUnblockInputs().IsComplete() && !block->IsRunning() && !block->IsExecuted() &&
            !block->HasFlag(CActionBlock::kBlocked) && block->FindItemCommands(heldItem))
        {
            if (run)
                block->RunItemCommands(heldItem);
            return true;
        }
    }
    // Reached only when no action block took the click. There is no test for having been executed,
    // so an earlier run does not by itself rule a block out.
    for (uint32_t i = 0; i < m_Count[kEnvironmentBlock]; ++i)
    {
        auto* block = static_cast<CEnvironmentBlock*>(GetBlock(kEnvironmentBlock, i));
        if (block->GetObjectId() == objectId &&
            !block->HasFlag(CEnvironmentBlock::kLocked | CEnvironmentBlock::kBlocked) && !block->IsRunning() &&
            block->HasItemCommands() && block->FindItemCommands(heldItem))
        {
            if (run)
                block->RunItemCommands(heldItem);
            return true;
        }
    }
    // The held item is not compared here; for a matching object CanClick alone decides.
    for (uint32_t i = 0; i < m_Count[kSceneBlock]; ++i)
    {
        auto* block = static_cast<CSceneBlock*>(GetBlock(kSceneBlock, i));
        if (block->GetObjectId() == objectId && block->CanClick())
        {
            if (run)
                ExecuteBlock(block);
            return true;
        }
    }
    return false;
}

bool CSceneScript::OnObjectClick(CSceneObject* object, const LevelText& heldItem)
{
    return ClickPasses(object, heldItem, true);
}

bool CSceneScript::OnObjectHover(CSceneObject* object, const LevelText& heldItem) const
{
    // The same tests without running anything.
    return const_cast<CSceneScript*>(this)->ClickPasses(object, heldItem, false);
}

void CSceneScript::OnSceneEvent(int open)
{
    for (uint32_t i = 0; i < m_Count[kSceneEventBlock]; ++i)
        static_cast<CSceneEventBlock*>(GetBlock(kSceneEventBlock, i))->OnSceneEvent(open);
}

void CSceneScript::PostEvent(const ScriptEvent& event)
{
    for (uint32_t i = 0; i < m_Count[kExternalEventBlock]; ++i)
        static_cast<CExternalEventBlock*>(GetBlock(kExternalEventBlock, i))->PostEvent(event);
}

// Availability is withdrawn before Execute, so that a change reported while the block executes
// comes later and stands.
void CSceneScript::ExecuteBlock(CBlockBase* block)
{
    if (block->GetKind() == kActionBlock)
        SetActionBlockAvailable(static_cast<CActionBlock*>(block), false);
    else if (block->GetKind() == kSceneBlock)
        SetSceneBlockAvailable(static_cast<CSceneBlock*>(block), false);
    block->Execute();
}

bool CSceneScript::HitTest(const lk::misc::IntVector& point, const LevelText& heldItem)
{
    if (m_Cheat.HoverTest(point))
        return true;
    m_Graph.AnalyseClick(point, heldItem);
    return false;
}

// The overlay marks objects of a live scene; a script built without one has nothing to mark.
void CSceneScript::SetActionBlockAvailable(CActionBlock* block, bool available)
{
    m_Graph.SetActionBlockAvailable(block, available);
    if (m_Scene != nullptr)
        m_Cheat.SetBlockAvailable(block, available);
}

void CSceneScript::SetSceneBlockAvailable(CSceneBlock* block, bool available)
{
    m_Graph.SetSceneBlockAvailable(block, available);
    if (m_Scene != nullptr)
        m_Cheat.SetBlockAvailable(block, available);
}

void CSceneScript::SetMinigameBlockAvailable(CMinigameBlock* block, bool available)
{
    m_Graph.SetMinigameBlockAvailable(block, available);
    // The overlay gets null when the block is unavailable or has no minigame, so an old cheat
    // object does not stay set for it.
    if (m_Scene != nullptr)
        m_Cheat.SetMinigameCheat(
            block, available && block->GetMinigame() != nullptr ? block->GetMinigame()->GetCheatObject() : nullptr);
}

// Entries already in the state are found by guid and written again, so saving twice into one state
// does not add a second set.
void CSceneScript::SaveState(CSceneScriptState& state) const
{
    CGuidIndex<CBlockState> index(state.m_BlockStates);
    for (const std::unique_ptr<CBlockBase>& block : m_Blocks)
    {
        const auto guid = static_cast<long long>(block->GetGuid());
        CBlockState* entry = index.Find(guid);
        if (entry == nullptr)
        {
            entry = &state.AddBlockState(guid);
            // Indexed at once, so that a later block with the same guid finds this entry instead
            // of adding another.
            index.Add(*entry);
        }
        block->SaveState(*entry);
    }
}

// Blocks are loaded one by one with no way back: when one rejects its entry, those before it
// already hold their loaded state.
bool CSceneScript::LoadState(const CSceneScriptState& state)
{
    // The index only finds entries; none is changed.
    const CGuidIndex<CBlockState> index(const_cast<CSceneScriptState&>(state).m_BlockStates);
    for (const std::unique_ptr<CBlockBase>& block : m_Blocks)
    {
        const CBlockState* entry = index.Find(static_cast<long long>(block->GetGuid()));
        if (entry != nullptr && !block->LoadState(*entry))
            return false;
        // A loaded state may leave the block with work for the next frames.
        Wake(block.get());
    }
    return true;
}
} // namespace qe::scripts
