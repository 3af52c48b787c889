#pragma once
// The script of a level: one scene script per scene record, the links from every block to the blocks that wait
// for it (across scenes), the busy count of running command lists (clicks are refused while it is above 0) and the
// saved block flags.
#include <cstdint>
#include <memory>
#include <vector>

#include "qe/level.h"
#include "qe/script_reader.h"

namespace qe
{
class CLevelScriptState;
}

namespace qe::scripts
{
class CBlockBase;
class CSceneScript;

class CLevelScript
{
public:
    // Builds the scene scripts of the level record (a record whose guid names no scene of the level is skipped),
    // registers each with its scene, links outputs and resolves group and cycle members. The level may be null
    // (tools, tests): then every record gets a script without a scene.
    CLevelScript(const CScriptLevelView& record, CLevel* level, void* scriptContext);
    ~CLevelScript();
    CLevelScript(const CLevelScript&) = delete;
    CLevelScript& operator=(const CLevelScript&) = delete;

    // Every scene script in order, then the started flag; a second call starts everything again.
    void Start();
    // Start when not started yet, then the frame of every scene script with a block at work, in order.
    void Update();
    // Marks a scene script (by its index) for Update.
    void WakeScene(uint32_t index);
    bool IsStarted() const { return m_Started; }

    bool IsBusy() const { return m_Busy > 0; }
    int32_t GetBusyCount() const { return m_Busy; }
    void AddBusy() { ++m_Busy; }
    // From 1 to 0 the level hears that the scripts are idle.
    void ReleaseBusy();

    void PostEvent(const ScriptEvent& event);
    void SaveState(CLevelScriptState& state) const;
    bool LoadState(const CLevelScriptState& state);

    CScene* FindScene(const LevelText& id) const;
    // Scene changes from the starting script to the first scene, along the available exits, where the held item
    // has a hint action: a depth-first search that enters each scene once (so not always the shortest path);
    // kUnreachableSteps when none is reached.
    int32_t CountSceneSteps(const CSceneScript& start, const LevelText& targetId, const LevelText& heldItem);
    CLevel* GetLevel() const { return m_Level; }
    const std::vector<std::unique_ptr<CSceneScript>>& GetSceneScripts() const { return m_SceneScripts; }
    uint32_t GetTotalBlockCount() const { return m_TotalBlocks; }
    // Every block of the level: scene scripts in order, each in block order.
    const std::vector<CBlockBase*>& GetLevelBlocks() const { return m_LevelBlocks; }
    CBlockBase* FindBlock(uint64_t guid) const;

private:
    void Link();
    int32_t VisitScene(const LevelText& id, const LevelText& heldItem);

    CLevel* m_Level;
    std::vector<std::unique_ptr<CSceneScript>> m_SceneScripts;
    // One bit per scene script: those with a block marked for Update.
    std::vector<uint64_t> m_AwakeScenes;
    // One visit mark per scene script, for the hint search.
    std::vector<uint8_t> m_Visited;
    int32_t m_Depth = 0;
    bool m_Started = false;
    uint32_t m_TotalBlocks = 0;
    int32_t m_Busy = 0;
    std::vector<CBlockBase*> m_LevelBlocks;
};
} // namespace qe::scripts
