#pragma once
// The script of one scene: its blocks grouped by kind (action, environment, auto action, scene, minigame, scene
// event, group, cycle, or, external event; within a kind in record order), the click passes that decide which
// block takes a click on an object, the scene and external events, and the saved flags of its blocks.
#include <cstdint>
#include <memory>
#include <vector>

#include "qe/level.h"
#include "qe/script_reader.h"
#include "qe/scripts/block_graph.h"
#include "qe/scripts/cheat_overlay.h"

namespace qe
{
class CScene;
class CSceneObject;
class CSceneScriptState;
} // namespace qe

namespace qe::scripts
{
class CActionBlock;
class CBlockBase;
class CLevelScript;
class CMinigameBlock;
class CSceneBlock;

class CSceneScript
{
public:
    // Makes every block of the record; the scene may be null (a script built without a live scene).
    CSceneScript(CLevelScript* levelScript, CScene* scene, const CSceneScriptView& record, void* scriptContext);
    ~CSceneScript();
    CSceneScript(const CSceneScript&) = delete;
    CSceneScript& operator=(const CSceneScript&) = delete;

    void Start();
    // The frame of every block that has work (CBlockBase::NeedsUpdate); idle blocks are not visited.
    void Update();
    // Marks a block that has started work for the next Update (and the scene script for its level's); a block
    // without work is left alone.
    void Wake(CBlockBase* block);
    // Whether a block is marked for Update.
    bool IsAwake() const;
    // The script's place in its level's list of scene scripts.
    uint32_t GetIndex() const { return m_Index; }
    void SetIndex(uint32_t index) { m_Index = index; }
    // True when a block took the click; refused while any command list of the level runs.
    bool OnObjectClick(CSceneObject* object, const LevelText& heldItem);
    // Whether OnObjectClick would take the click; changes nothing.
    bool OnObjectHover(CSceneObject* object, const LevelText& heldItem) const;
    // 1: the scene has become current; 0: it has been released.
    void OnSceneEvent(int open);
    void PostEvent(const ScriptEvent& event);

    void SetActionBlockAvailable(CActionBlock* block, bool available);
    void SetSceneBlockAvailable(CSceneBlock* block, bool available);
    void SetMinigameBlockAvailable(CMinigameBlock* block, bool available);

    // A block run by a click: an action or scene block reports itself unavailable first, then executes.
    void ExecuteBlock(CBlockBase* block);

    // Cursor and hint feedback: true when the point lies on a cheat square (the last analysis stays); otherwise
    // the click analysis runs and records its result in the block graph, and the answer is false.
    bool HitTest(const lk::misc::IntVector& point, const LevelText& heldItem);
    // The cheat overlay: its switch, its drawing after the scene's objects and a click on its squares.
    void SetCheatOverlayVisible(bool visible) { m_Cheat.SetVisible(visible); }
    void DrawCheatOverlay(lk::graphics::CRenderer& renderer) { m_Cheat.Draw(renderer); }
    bool CheatClick(const lk::misc::IntVector& point) { return m_Cheat.Click(point); }
    CCheatOverlay& GetCheatOverlay() { return m_Cheat; }

    void SaveState(CSceneScriptState& state) const;
    // False as soon as a block rejects its entry; blocks without an entry keep their state.
    bool LoadState(const CSceneScriptState& state);

    CScene* GetScene() const { return m_Scene; }
    CLevelScript* GetLevelScript() const { return m_LevelScript; }
    uint64_t GetGuid() const { return m_Guid; }
    const std::vector<std::unique_ptr<CBlockBase>>& GetBlocks() const { return m_Blocks; }
    uint32_t GetBlockCount() const { return static_cast<uint32_t>(m_Blocks.size()); }
    uint32_t GetFirstIndex(uint32_t kind) const { return m_First[kind]; }
    uint32_t GetCount(uint32_t kind) const { return m_Count[kind]; }
    // The block at index within its kind.
    CBlockBase* GetBlock(uint32_t kind, uint32_t index) const { return m_Blocks[m_First[kind] + index].get(); }
    CBlockGraph& GetBlockGraph() { return m_Graph; }
    const CBlockGraph& GetBlockGraph() const { return m_Graph; }

private:
    // The passes of a click; with run false only the answer is given.
    bool ClickPasses(CSceneObject* object, const LevelText& heldItem, bool run);

    CLevelScript* m_LevelScript;
    CScene* m_Scene;
    uint64_t m_Guid;
    uint32_t m_Index = 0;
    std::vector<std::unique_ptr<CBlockBase>> m_Blocks;
    // One bit per block, in block order: the blocks that Update visits.
    std::vector<uint64_t> m_Awake;
    uint32_t m_First[kBlockKindCount] = {};
    uint32_t m_Count[kBlockKindCount] = {};
    CBlockGraph m_Graph;
    CCheatOverlay m_Cheat;
};
} // namespace qe::scripts
