/*
 * Carries completions from block to block and runs their command lists. Complete signals the
 * outputs, whose kinds can note the sender in a CInputSet and complete in turn. A command list
 * goes from StartCommands through UpdateCommands to EndCommands, possibly within the starting
 * call, and keeps the level busy meanwhile. Blocks keep a view into the compiled data, which must
 * outlive them.
 */
#include "qe/scripts/block_base.h"

#include <algorithm>

#include "core/diag/log.h"
#include "qe/quest_state.h"
#include "qe/scripts/command_factory.h"
#include "qe/scripts/level_script.h"
#include "qe/scripts/scene_script.h"

namespace qe::scripts
{
namespace
{
uint64_t NextSerial()
{
    static uint64_t serial = 0;
    return ++serial;
}

// Outputs that complete at once signal theirs in turn; blocks that complete each other in a ring without waiting
// (bad data) would never return.
constexpr int kMaxCompletionDepth = 1000;
// Shared by all blocks, since a ring passes through several of them.
int g_CompletionDepth = 0;
} // namespace

CInputSet::CInputSet(const CBlockView& record, uint32_t part)
{
    const uint32_t count = record.GetCount(part);
    m_Guids.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        m_Guids.push_back(record.GetGuid(part, i));
}

// With two guids listed, the first sender gives false, also when repeated, and the other gives
// true; further signals stay true until Clear. The listed guids must differ, because completeness
// compares list sizes and a sender counts once.
bool CInputSet::Signal(const CBlockBase& source)
{
    const uint64_t guid = source.GetGuid();
    if (std::find(m_Guids.begin(), m_Guids.end(), guid) == m_Guids.end())
        return false;
    if (std::find(m_Received.begin(), m_Received.end(), guid) == m_Received.end())
        m_Received.push_back(guid);
    return IsComplete();
}

bool CInputSet::Contains(const CBlockBase& block) const
{
    return std::find(m_Guids.begin(), m_Guids.end(), block.GetGuid()) != m_Guids.end();
}

LockSignal SignalLockLists(CInputSet& blockList, CInputSet& unblockList, const CBlockBase& source, bool silent)
{
    LockSignal signal;
    // Signal comes before the silent test so that a silent input is still recorded.
    signal.lock = blockList.Signal(source) && !silent;
    signal.unlock = unblockList.Signal(source) && !silent;
    if (signal.lock)
        blockList.Clear();
    if (signal.unlock)
        unblockList.Clear();
    return signal;
}

CBlockBase::CBlockBase(CSceneScript* script, const CBlockView& record, void* scriptContext)
    : m_Script(script), m_Record(record), m_Guid(record.GetGuid()), m_ScriptContext(scriptContext),
      m_Serial(NextSerial())
{
    const std::string_view id = record.GetId().GetText();
    m_Id.AssignCount(id.data(), id.size());
}

CBlockBase::~CBlockBase() = default;

CScene* CBlockBase::GetScene() const
{
    return m_Script->GetScene();
}

CLevelScript* CBlockBase::GetLevelScript() const
{
    return m_Script->GetLevelScript();
}

void CBlockBase::SaveState(CBlockState& state) const
{
    state.m_Flags = static_cast<int32_t>(m_Flags);
}

bool CBlockBase::LoadState(const CBlockState& state)
{
    const auto saved = static_cast<uint32_t>(state.m_Flags.Get());
    // With 0x3 defined, a saved 0x7 becomes 0x3, and the load still succeeds.
    m_Flags = saved & GetDefinedFlags();
    if (m_Flags != saved)
        LK_LOG("script", 2, "block '%s': the saved flags 0x%x hold bits its kind does not define; 0x%x are kept",
               m_Id.c_str(), saved, m_Flags);
    return true;
}

void CBlockBase::Complete(bool silent)
{
    if (g_CompletionDepth >= kMaxCompletionDepth)
    {
        LK_LOG("script", 1,
               "block '%s': completions nest %d deep, the script completes blocks in a ring without "
               "waiting; its signals stop here",
               m_Id.c_str(), g_CompletionDepth);
        return;
    }
    ++g_CompletionDepth;
    // An output may reset or block others while it is signalled: the list itself is fixed once linked.
    for (CBlockBase* output : m_Outputs)
        output->OnInputSignal(*this, silent);
    --g_CompletionDepth;
    LK_LOG("script", 3, "block '%s' complete", m_Id.c_str());
}

CommandPtr CBlockBase::CreateCommand(const CCommandView& tree) const
{
    // A game command works when it is made: one that opens a scene runs that scene's event blocks, which may
    // reach this block again before its list is in place.
    const bool creating = m_Creating;
    m_Creating = true;
    CommandPtr command = GetCommandFactory()->Create(tree, GetScene(), m_ScriptContext);
    // Restoring the earlier value, not false, keeps an outer call marked when a nested one
    // returns.
    m_Creating = creating;
    return command;
}

bool CBlockBase::StartCommands(const CCommandView& tree, int tag)
{
    CommandPtr command = CreateCommand(tree);
    if (!command)
        return false;
    // Set before WakeUp, because NeedsUpdate looks at m_Running. The busy count is taken before
    // the hook, so an ending inside it has a count to release.
    m_Running = std::move(command);
    m_RunningTag = tag;
    WakeUp();
    GetLevelScript()->AddBusy();
    OnCommandsStarted(tag);
    if (m_Running && m_Running->IsComplete())
        EndCommands();
    return true;
}

void CBlockBase::UpdateCommands()
{
    if (!m_Running)
        return;
    m_Running->Update();
    if (m_Running && m_Running->IsComplete())
        EndCommands();
}

void CBlockBase::WakeUp()
{
    if (m_Script != nullptr)
        m_Script->Wake(this);
}

// The list is dropped before the hook, which may start another. Releasing afterwards keeps the
// level busy across such a chain: the count goes from 1 to 2 and back to 1, not through 0.
void CBlockBase::EndCommands()
{
    m_Running.reset();
    OnCommandsEnded(m_RunningTag);
    GetLevelScript()->ReleaseBusy();
}
} // namespace qe::scripts
