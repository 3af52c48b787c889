#pragma once
// The common part of script blocks: a block waits for other blocks (its inputs), may be blocked and unblocked,
// runs command lists and, when it completes, signals the blocks that wait for it (its outputs, which may lie in
// other scenes of the level). Blocks read their compiled record in place; only their flags word is saved.
#include <cstdint>
#include <vector>

#include "qe/level_data.h"
#include "qe/script_reader.h"
#include "qe/scripts/command_base.h"

namespace qe
{
class CBlockState;
class CScene;
} // namespace qe

namespace qe::scripts
{
class CBlockBase;
class CLevelScript;
class CSceneScript;

// One input list of a block: the guids of the record and the ones received so far (each at most once).
class CInputSet
{
public:
    CInputSet() = default;
    // The guid list at a part of the block's record.
    CInputSet(const CBlockView& record, uint32_t part);

    // True when, after it, every listed guid has been received; a block not in the list gives false and changes
    // nothing.
    bool Signal(const CBlockBase& source);
    bool IsComplete() const { return m_Received.size() == m_Guids.size(); }
    bool Contains(const CBlockBase& block) const;
    void Clear() { m_Received.clear(); }
    size_t GetCount() const { return m_Guids.size(); }
    const std::vector<uint64_t>& GetGuids() const { return m_Guids; }

private:
    std::vector<uint64_t> m_Guids;
    std::vector<uint64_t> m_Received;
};

// The lock and unlock lists of environment, scene, group and cycle blocks. A silent signal only records the input.
// Otherwise a list that completes is emptied, so that it can lock (the block list) or unlock (the unblock list)
// again later; the caller applies what happened, the lock first.
struct LockSignal
{
    bool lock = false;
    bool unlock = false;
};
LockSignal SignalLockLists(CInputSet& blockList, CInputSet& unblockList, const CBlockBase& source, bool silent);

class CBlockBase
{
public:
    CBlockBase(CSceneScript* script, const CBlockView& record, void* scriptContext);
    virtual ~CBlockBase();
    CBlockBase(const CBlockBase&) = delete;
    CBlockBase& operator=(const CBlockBase&) = delete;

    virtual void Update() {}
    // Whether the block has work for Update: a running command list (or, for some kinds, an ending to apply).
    // A block that starts work wakes itself in its scene script.
    virtual bool NeedsUpdate() const { return m_Running != nullptr; }
    virtual void RefreshAvailability() {}
    virtual void Reset() {}
    virtual void Execute() {}
    virtual bool HasInput(const CBlockBase& block) const = 0;
    virtual void OnInputSignal(const CBlockBase& source, bool silent) = 0;
    virtual void Block() {}
    virtual void Unblock() {}
    virtual void SaveState(CBlockState& state) const;
    // Takes the saved flags word, keeping only the bits the kind defines.
    virtual bool LoadState(const CBlockState& state);
    // The flag bits of the kind; a saved word keeps only these.
    virtual uint32_t GetDefinedFlags() const = 0;

    // Signals every output, then logs the completion.
    void Complete(bool silent);

    uint32_t GetKind() const { return m_Record.GetKind(); }
    uint64_t GetGuid() const { return m_Guid; }
    const LevelText& GetId() const { return m_Id; }
    const CBlockView& GetRecord() const { return m_Record; }
    uint32_t GetFlags() const { return m_Flags; }
    bool HasFlag(uint32_t bits) const { return (m_Flags & bits) != 0; }
    CSceneScript* GetSceneScript() const { return m_Script; }
    CScene* GetScene() const;
    CLevelScript* GetLevelScript() const;
    void* GetScriptContext() const { return m_ScriptContext; }
    // Creation order across the whole process: the fixed identity order of the available lists.
    uint64_t GetSerial() const { return m_Serial; }
    const std::vector<CBlockBase*>& GetOutputs() const { return m_Outputs; }
    void SetOutputs(std::vector<CBlockBase*> outputs) { m_Outputs = std::move(outputs); }
    // The block's place in its scene script's block list.
    uint32_t GetIndex() const { return m_Index; }
    void SetIndex(uint32_t index) { m_Index = index; }
    // Whether a command list of the block runs, or is being made.
    bool IsRunning() const { return m_Running != nullptr || m_Creating; }

protected:
    // Starts a command list: none made leaves everything as it was (false). Made: the level is busy; OnStarted
    // (tag) comes next, then, when the list is complete at once, its ending. A list ends with OnCommandsEnded
    // (tag), after which the busy count it took is released.
    bool StartCommands(const CCommandView& tree, int tag);
    // The running list's frame; its ending as above once complete.
    void UpdateCommands();
    virtual void OnCommandsStarted(int /*tag*/) {}
    virtual void OnCommandsEnded(int /*tag*/) {}
    // A command of the registry for the block's scene, with the script context; none when it cannot be made.
    CommandPtr CreateCommand(const CCommandView& tree) const;
    void EndCommands();
    // Asks the scene script for this block's Update from now on (see NeedsUpdate).
    void WakeUp();

    uint32_t m_Flags = 0;
    CommandPtr m_Running;
    int m_RunningTag = 0;
    // A command list of the block is being made (CreateCommand).
    mutable bool m_Creating = false;

private:
    CSceneScript* m_Script;
    CBlockView m_Record;
    uint64_t m_Guid;
    LevelText m_Id;
    void* m_ScriptContext;
    uint64_t m_Serial;
    uint32_t m_Index = 0;
    std::vector<CBlockBase*> m_Outputs;
};
} // namespace qe::scripts
