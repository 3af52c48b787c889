/*
 * Turns a level record into scene scripts and drives them. Construction makes the scripts first,
 * then a flat list of their blocks, and from that list the links between blocks, which may cross
 * scenes. After that, a frame touches only scripts whose bit is set in a shared bit mask, while
 * start, events, saving and loading go through all of them. The hint search at the end walks from
 * scene to scene through the available exits, using visit marks and a depth counter kept in
 * members.
 */
#include "qe/scripts/level_script.h"

#include <algorithm>
#include <unordered_map>

#include "core/diag/log.h"
#include "qe/quest_state.h"
#include "qe/scene.h"
#include "qe/scripts/block_base.h"
#include "qe/scripts/flow_blocks.h"
#include "qe/scripts/interactive_blocks.h"
#include "qe/scripts/scene_script.h"

namespace qe::scripts
{
// The block total comes from the record, so it is not lowered when a scene is left out below.
CLevelScript::CLevelScript(const CScriptLevelView& record, CLevel* level, void* scriptContext)
    : m_Level(level), m_TotalBlocks(record.GetBlockCount())
{
    CSceneScriptView scene = record.GetFirstScene();
    for (uint32_t i = 0; i < record.GetSceneCount(); ++i, scene = scene.GetNext())
    {
        CScene* live = nullptr;
        if (level != nullptr)
        {
            live = level->FindSceneByGuid(scene.GetGuid());
            if (live == nullptr)
            {
                LK_LOG("qe", 2, "level '%s': a scene script names no scene of the level; it is left out",
                       level->GetId().c_str());
                continue;
            }
        }
        // The index is the position in this vector, not in the record: if record 1 is skipped,
        // record 2 gets index 1. The awake bits and visit marks rely on that.
        m_SceneScripts.push_back(std::make_unique<CSceneScript>(this, live, scene, scriptContext));
        m_SceneScripts.back()->SetIndex(static_cast<uint32_t>(m_SceneScripts.size() - 1));
        if (live != nullptr)
            live->SetScript(m_SceneScripts.back().get());
    }
    m_Visited.assign(m_SceneScripts.size(), 0);
    // Rounds up to whole 64-bit words: 64 scripts take one word, 65 take two.
    m_AwakeScenes.assign((m_SceneScripts.size() + 63) / 64, 0);
    // The scene scripts own the blocks; this list only borrows them. It must be complete before
    // linking and member resolving, which both read it.
    for (const std::unique_ptr<CSceneScript>& script : m_SceneScripts)
    {
        for (const std::unique_ptr<CBlockBase>& block : script->GetBlocks())
            m_LevelBlocks.push_back(block.get());
    }
    Link();
    for (CBlockBase* block : m_LevelBlocks)
    {
        if (block->GetKind() == kGroupBlock || block->GetKind() == kCycleBlock)
            static_cast<CMembersBlock*>(block)->ResolveMembers(m_LevelBlocks);
    }
}

CLevelScript::~CLevelScript()
{
    for (const std::unique_ptr<CSceneScript>& script : m_SceneScripts)
    {
        // The scene holds a plain pointer, so it is cleared here, but only if it still points to
        // this script and not to one set later.
        if (script->GetScene() != nullptr && script->GetScene()->GetScript() == script.get())
            script->GetScene()->SetScript(nullptr);
    }
}

void CLevelScript::Link()
{
    // The outputs of a block are the blocks whose input lists name it, in level order: walking every block's
    // lists in level order appends each waiting block to its sources once.
    std::unordered_map<uint64_t, CBlockBase*> byGuid;
    // All guids are indexed before any list is read, because a list may name a block that comes
    // later. With a duplicate guid the first block keeps the entry, as in FindBlock.
    for (CBlockBase* block : m_LevelBlocks)
    {
        if (!byGuid.emplace(block->GetGuid(), block).second)
            LK_LOG("script", 2, "block '%s': its guid is used by another block of the level", block->GetId().c_str());
    }
    std::unordered_map<CBlockBase*, std::vector<CBlockBase*>> outputs;
    for (CBlockBase* block : m_LevelBlocks)
    {
        const CBlockView& record = block->GetRecord();
        const BlockLayout& layout = record.GetLayout();
        for (uint32_t part = 0; part < layout.partCount; ++part)
        {
            if (layout.parts[part].type != PartType::kGuids)
                continue;
            const uint32_t count = record.GetCount(part);
            for (uint32_t i = 0; i < count; ++i)
            {
                const uint64_t guid = record.GetGuid(part, i);
                // Looks back through the same list only: in A, B, A the third entry is the repeat.
                bool twice = false;
                for (uint32_t j = 0; j < i; ++j)
                    twice = twice || record.GetGuid(part, j) == guid;
                const auto source = byGuid.find(guid);
                if (source == byGuid.end() || twice)
                {
                    // Such a list never completes.
                    LK_LOG("script", 2, "block '%s': its input list \"%s\" %s an input that can never be received",
                           block->GetId().c_str(), layout.parts[part].element, twice ? "repeats" : "names");
                    if (twice)
                        continue;
                }
                if (source == byGuid.end())
                    continue;
                std::vector<CBlockBase*>& list = outputs[source->second];
                // Checking the last entry is enough, since all lists of one block are handled
                // before the next block. A block that names a source in two of its lists is still
                // added once.
                if (list.empty() || list.back() != block)
                    list.push_back(block);
            }
        }
        if (block->GetKind() == kAutoActionBlock && !record.HasTree(0))
            LK_LOG("script", 2, "auto action block '%s' has no commands: it never runs", block->GetId().c_str());
    }
    for (auto& [source, list] : outputs)
        source->SetOutputs(std::move(list));
}

CBlockBase* CLevelScript::FindBlock(uint64_t guid) const
{
    const auto it = std::find_if(m_LevelBlocks.begin(), m_LevelBlocks.end(),
                                 [guid](const CBlockBase* block) { return block->GetGuid() == guid; });
    return it != m_LevelBlocks.end() ? *it : nullptr;
}

void CLevelScript::Start()
{
    // The started flag is set after the loop, so IsStarted is still false while the scene scripts
    // start.
    for (const std::unique_ptr<CSceneScript>& script : m_SceneScripts)
        script->Start();
    m_Started = true;
}

void CLevelScript::WakeScene(uint32_t index)
{
    // Blocks may start work while the scene scripts are still being made (none is marked then).
    if (index / 64 < m_AwakeScenes.size())
        m_AwakeScenes[index / 64] |= uint64_t{1} << (index % 64);
}

void CLevelScript::Update()
{
    if (!m_Started)
        Start();
    // As CSceneScript::Update over its blocks: in order, a script woken during the walk has its frame at once when
    // it comes later and from the next frame when it comes earlier.
    for (size_t word = 0; word < m_AwakeScenes.size(); ++word)
    {
        unsigned from = 0;
        while (from < 64)
        {
            // The word is read again at each step, so bits set by the script that just ran are
            // seen. The mask drops the positions already passed: with from = 5, bits 0 to 4 are
            // ignored.
            const uint64_t pending = m_AwakeScenes[word] & (~uint64_t{0} << from);
            if (pending == 0)
                break;
            // The zero test above must come first, as the result of this builtin is undefined for
            // 0.
            const auto bit = static_cast<unsigned>(__builtin_ctzll(pending));
            CSceneScript* script = m_SceneScripts[word * 64 + bit].get();
            script->Update();
            // The bit is cleared only after the script's frame, and only if nothing in it is
            // awake; otherwise it runs again next frame.
            if (!script->IsAwake())
                m_AwakeScenes[word] &= ~(uint64_t{1} << bit);
            from = bit + 1;
        }
    }
}

void CLevelScript::ReleaseBusy()
{
    // A release without a matching AddBusy is ignored, so the count stays at 0 and the level is
    // not told twice.
    if (m_Busy <= 0)
        return;
    if (--m_Busy == 0 && m_Level != nullptr)
        m_Level->NotifyScriptIdle();
}

void CLevelScript::PostEvent(const ScriptEvent& event)
{
    for (const std::unique_ptr<CSceneScript>& script : m_SceneScripts)
        script->PostEvent(event);
}

void CLevelScript::SaveState(CLevelScriptState& state) const
{
    CGuidIndex<CSceneScriptState> index(state.m_SceneScripts);
    for (const std::unique_ptr<CSceneScript>& script : m_SceneScripts)
    {
        const auto guid = static_cast<long long>(script->GetGuid());
        // An entry already in the state is reused, so saving again into the same state adds no
        // second entry for a guid.
        CSceneScriptState* entry = index.Find(guid);
        if (entry == nullptr)
        {
            entry = &state.AddSceneScriptState(guid);
            index.Add(*entry);
        }
        script->SaveState(*entry);
    }
}

bool CLevelScript::LoadState(const CLevelScriptState& state)
{
    // The index only finds entries; none is changed.
    const CGuidIndex<CSceneScriptState> index(const_cast<CLevelScriptState&>(state).m_SceneScripts);
    for (const std::unique_ptr<CSceneScript>& script : m_SceneScripts)
    {
        const CSceneScriptState* entry = index.Find(static_cast<long long>(script->GetGuid()));
        // A script with no saved entry is left as it is. The first failed load ends the loop, and
        // scripts before it keep what they loaded.
        if (entry != nullptr && !script->LoadState(*entry))
            return false;
    }
    return true;
}

CScene* CLevelScript::FindScene(const LevelText& id) const
{
    return m_Level != nullptr ? m_Level->FindScene(id) : nullptr;
}

// The search begins at the target with depth 1, so a target that has a hint action itself gives 1.
// Marking the start keeps the search from expanding it again.
int32_t CLevelScript::CountSceneSteps(const CSceneScript& start, const LevelText& targetId, const LevelText& heldItem)
{
    std::fill(m_Visited.begin(), m_Visited.end(), 0);
    m_Depth = 0;
    for (size_t i = 0; i < m_SceneScripts.size(); ++i)
    {
        if (m_SceneScripts[i].get() == &start)
            m_Visited[i] = 1;
    }
    return VisitScene(targetId, heldItem);
}

int32_t CLevelScript::VisitScene(const LevelText& id, const LevelText& heldItem)
{
    // Raises the depth for this call and lowers it on every return path.
    struct DepthGuard
    {
        int32_t& depth;
        explicit DepthGuard(int32_t& d) : depth(++d) {}
        ~DepthGuard() { --depth; }
    } guard(m_Depth);
    size_t index = 0;
    // Scripts without a live scene never match, so with no level the answer is always
    // kUnreachableSteps.
    while (index < m_SceneScripts.size() &&
           (m_SceneScripts[index]->GetScene() == nullptr || !(m_SceneScripts[index]->GetScene()->GetId() == id)))
        ++index;
    if (index == m_SceneScripts.size())
        return kUnreachableSteps;
    const CSceneScript& script = *m_SceneScripts[index];
    // Tested before the visit mark, so a scene with a hint action counts again when reached by
    // another path, at that path's depth.
    if (script.GetBlockGraph().FindHintAction(heldItem) != nullptr)
        return m_Depth;
    if (m_Visited[index] != 0)
        return kUnreachableSteps;
    m_Visited[index] = 1;
    int32_t best = kUnreachableSteps;
    for (const CSceneBlock* block : script.GetBlockGraph().GetAvailableScenes())
    {
        // The nested call has restored m_Depth by the next line. At depth 1, a neighbour with a
        // hint action returns 2 and ends the loop. The minimum needs kUnreachableSteps to be above
        // any real count.
        best = std::min(best, VisitScene(block->GetTargetSceneId(), heldItem));
        // Nothing below this scene can come closer than its neighbours.
        if (best == m_Depth + 1)
            break;
    }
    return best;
}
} // namespace qe::scripts
