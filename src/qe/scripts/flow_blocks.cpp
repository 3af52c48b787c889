/*
 * Passes progress from block to block. Arriving signals are stored in input sets or flags, and a
 * block acts once these and its blocked and done flags allow it. Blocks with commands become done
 * when the commands end, while the others call Complete directly, which tells the outputs. In auto
 * action and or blocks a silent signal is stored without starting anything. Groups and cycles pass
 * locking on to their members, so ResolveMembers has to run before a lock or a reset can reach
 * them.
 */
#include "qe/scripts/flow_blocks.h"

#include <algorithm>

#include "qe/quest_state.h"
#include "qe/scripts/level_script.h"

namespace qe::scripts
{
namespace
{
// Parts of the records (the kinds' layouts).
constexpr uint32_t kAutoTree = 0, kAutoUnblock = 1;
constexpr uint32_t kEventUnblock = 0, kEventTree = 1;
constexpr uint32_t kExternalArguments = 0, kExternalUnblock = 1;
constexpr uint32_t kMembersUnblock = 0, kMembersBlock = 1, kCycleLoop = 2;
constexpr uint32_t kGroupMembers = 2, kCycleMembers = 3;

// The flags from the state; a done block tells its outputs silently.
template <uint32_t Done> bool LoadDoneState(CBlockBase& block, const CBlockState& state)
{
    // The qualified call runs the base version. A virtual call would come back through the
    // override that called this function and never end.
    static_cast<void>(block.CBlockBase::LoadState(state));
    if (block.HasFlag(Done))
        block.Complete(true);
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Blocks with an unblock list that end done

CUnblockedBlock::CUnblockedBlock(CSceneScript* script, const CBlockView& record, void* scriptContext,
                                 uint32_t unblockPart)
    : CBlockBase(script, record, scriptContext), m_Unblock(record, unblockPart)
{
}

// The blocked flag survives: a reset replays the block but does not lift a lock set by a group.
void CUnblockedBlock::Reset()
{
    m_Unblock.Clear();
    m_Flags &= ~kDone;
}

bool CUnblockedBlock::LoadState(const CBlockState& state)
{
    return LoadDoneState<kDone>(*this, state);
}

void CUnblockedBlock::BecomeDone()
{
    // Set before the outputs are told, so that a reset coming back from one of them is not
    // overwritten by a late flag.
    m_Flags |= kDone;
    Complete(false);
}

// ---------------------------------------------------------------------------------------------------------------
// Auto action block

CAutoActionBlock::CAutoActionBlock(CSceneScript* script, const CBlockView& record, void* scriptContext)
    : CUnblockedBlock(script, record, scriptContext, kAutoUnblock)
{
}

// There is no availability to report, so this call serves as a chance to start, for example after
// inputs that arrived silently.
void CAutoActionBlock::RefreshAvailability()
{
    if (IsReady())
        Execute();
}

void CAutoActionBlock::Reset()
{
    // The base part has to come first, since IsReady tests the flag and the list it clears. If the
    // cleared list still counts as complete, the commands start again at once.
    CUnblockedBlock::Reset();
    if (IsReady())
        Execute();
}

void CAutoActionBlock::Execute()
{
    // This block becomes done from OnCommandsEnded, so without a command tree it stays not done.
    if (GetRecord().HasTree(kAutoTree))
        StartCommands(GetRecord().GetTree(kAutoTree), 0);
}

void CAutoActionBlock::OnInputSignal(const CBlockBase& source, bool silent)
{
    m_Unblock.Signal(source);
    if (!silent && IsReady())
        Execute();
}

void CAutoActionBlock::Unblock()
{
    // Clears the blocked flag first; IsReady would otherwise still refuse.
    CUnblockedBlock::Unblock();
    if (IsReady())
        Execute();
}

// ---------------------------------------------------------------------------------------------------------------
// Scene event block

CSceneEventBlock::CSceneEventBlock(CSceneScript* script, const CBlockView& record, void* scriptContext)
    : CUnblockedBlock(script, record, scriptContext, kEventUnblock)
{
}

bool CSceneEventBlock::IsOnOpen() const
{
    return (GetRecord().GetFlags() & kSceneEventOnOpen) != 0;
}

void CSceneEventBlock::OnSceneEvent(int open)
{
    // With the on-open flag set, open = 1 matches and 0 is ignored; without it the reverse holds.
    // An event that comes while the block is blocked, running or short of inputs is not
    // remembered.
    if (!HasFlag(kDone | kBlocked) && open == (IsOnOpen() ? 1 : 0) && m_Unblock.IsComplete() && !IsRunning())
        Execute();
}

void CSceneEventBlock::Execute()
{
    // Without commands the block reacts to every matching event and never becomes done.
    if (GetRecord().HasTree(kEventTree))
        StartCommands(GetRecord().GetTree(kEventTree), 0);
    else
        Complete(false);
}

// ---------------------------------------------------------------------------------------------------------------
// External event block

CExternalEventBlock::CExternalEventBlock(CSceneScript* script, const CBlockView& record, void* scriptContext)
    : CUnblockedBlock(script, record, scriptContext, kExternalUnblock)
{
}

bool CExternalEventBlock::Matches(const ScriptEvent& event) const
{
    // Equal counts plus a match for each of the block's pairs rule out extra arguments. A block
    // with door=open rejects an event with door=open and key=red, since 2 differs from 1. A block
    // without arguments matches an empty event.
    const uint32_t count = GetRecord().GetCount(kExternalArguments);
    if (event.size() != count)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const std::string_view key = GetRecord().GetArgumentKey(kExternalArguments, i).GetText();
        const std::string_view value = GetRecord().GetArgumentValue(kExternalArguments, i).GetText();
        const bool found = std::any_of(event.begin(), event.end(), [&](const auto& entry) {
            return std::string_view(entry.first.c_str(), entry.first.Length()) == key &&
                   std::string_view(entry.second.c_str(), entry.second.Length()) == value;
        });
        if (!found)
            return false;
    }
    return true;
}

void CExternalEventBlock::PostEvent(const ScriptEvent& event)
{
    // No commands are involved: the matching event itself completes the block. Events that come
    // too early are dropped, not kept for later.
    if (!HasFlag(kDone | kBlocked) && m_Unblock.IsComplete() && Matches(event))
        BecomeDone();
}

// ---------------------------------------------------------------------------------------------------------------
// Or block

COrBlock::COrBlock(CSceneScript* script, const CBlockView& record, void* scriptContext)
    : CBlockBase(script, record, scriptContext), m_Inputs(record, 0)
{
}

void COrBlock::CompleteOnArrival()
{
    // Passes just when an input has arrived and the block is neither done nor blocked. Flags of 4
    // pass; 6 (arrived and blocked), 5 (arrived and done) and 0 (no input yet) return.
    if ((m_Flags & (kDone | kBlocked | kInputArrived)) != kInputArrived)
        return;
    m_Flags |= kDone;
    Complete(false);
}

void COrBlock::RefreshAvailability()
{
    CompleteOnArrival();
}

void COrBlock::Unblock()
{
    // An input that arrived during the block was kept in the flags, so it can complete the block
    // now.
    m_Flags &= ~kBlocked;
    CompleteOnArrival();
}

void COrBlock::OnInputSignal(const CBlockBase& /*source*/, bool silent)
{
    // The arrival is recorded even when the block is blocked or the signal is silent. Unblock or
    // RefreshAvailability can then complete it later without a new signal.
    const bool waiting = !HasFlag(kDone | kBlocked);
    m_Flags |= kInputArrived;
    if (!silent && waiting)
    {
        m_Flags |= kDone;
        Complete(false);
    }
}

bool COrBlock::LoadState(const CBlockState& state)
{
    return LoadDoneState<kDone>(*this, state);
}

// ---------------------------------------------------------------------------------------------------------------
// Groups and cycles

CMembersBlock::CMembersBlock(CSceneScript* script, const CBlockView& record, void* scriptContext, uint32_t membersPart)
    : CBlockBase(script, record, scriptContext), m_Unblock(record, kMembersUnblock),
      m_BlockInputs(record, kMembersBlock), m_MembersPart(membersPart)
{
}

void CMembersBlock::ResolveMembers(const std::vector<CBlockBase*>& levelBlocks)
{
    const uint32_t count = GetRecord().GetCount(m_MembersPart);
    std::vector<uint64_t> guids;
    for (uint32_t i = 0; i < count; ++i)
        guids.push_back(GetRecord().GetGuid(m_MembersPart, i));
    // Clearing first allows the call to be repeated. Walking the level's blocks instead of the
    // guid list means that a guid listed twice adds its block once, and a guid without a block
    // adds nothing.
    m_Members.clear();
    for (CBlockBase* block : levelBlocks)
    {
        if (std::find(guids.begin(), guids.end(), block->GetGuid()) != guids.end())
            m_Members.push_back(block);
    }
    // The first lock has to wait until here, because Lock blocks the members and they were unknown
    // in the constructor.
    if (!m_Unblock.IsComplete())
        Lock();
}

void CMembersBlock::Lock()
{
    m_Flags |= kLocked;
    // Blocks with a blocked flag keep a single bit, not a count. When two groups share a member,
    // the latest call decides its state.
    for (CBlockBase* member : m_Members)
        member->Block();
}

void CMembersBlock::Unlock()
{
    m_Flags &= ~kLocked;
    for (CBlockBase* member : m_Members)
        member->Unblock();
}

CGroupBlock::CGroupBlock(CSceneScript* script, const CBlockView& record, void* scriptContext)
    : CMembersBlock(script, record, scriptContext, kGroupMembers)
{
}

bool CGroupBlock::HasInput(const CBlockBase& block) const
{
    return m_Unblock.Contains(block) || m_BlockInputs.Contains(block);
}

void CGroupBlock::OnInputSignal(const CBlockBase& source, bool silent)
{
    // If one signal raises both results, the lock is applied first and the group ends unlocked.
    const LockSignal signal = SignalLockLists(m_BlockInputs, m_Unblock, source, silent);
    if (signal.lock)
        Lock();
    if (signal.unlock)
        Unlock();
}

CCycleBlock::CCycleBlock(CSceneScript* script, const CBlockView& record, void* scriptContext)
    : CMembersBlock(script, record, scriptContext, kCycleMembers), m_Loop(record, kCycleLoop)
{
}

bool CCycleBlock::HasInput(const CBlockBase& block) const
{
    return m_Unblock.Contains(block) || m_BlockInputs.Contains(block) || m_Loop.Contains(block);
}

void CCycleBlock::RefreshAvailability()
{
    // A cycle has no done flag, so it tells its outputs again each time it gets here unlocked.
    if (!HasFlag(kLocked))
        Complete(false);
}

void CCycleBlock::Reset()
{
    // A cycle among its own members' members (bad data) is reset once.
    if (m_Resetting)
        return;
    // Guards the member loop alone. It is lifted before Complete, so a reset that an output then
    // asks for is carried out.
    m_Resetting = true;
    for (CBlockBase* member : GetMembers())
        member->Reset();
    m_Resetting = false;
    if (!HasFlag(kLocked))
        Complete(false);
}

void CCycleBlock::OnInputSignal(const CBlockBase& source, bool silent)
{
    const LockSignal signal = SignalLockLists(m_BlockInputs, m_Unblock, source, silent);
    if (signal.lock)
        Lock();
    if (signal.unlock)
    {
        // The members are unblocked before the outputs hear of the cycle, so they can already
        // react to what follows.
        Unlock();
        Complete(false);
    }
    // Signal stands first in the test so that silent signals are still counted in the loop list.
    if (m_Loop.Signal(source) && !silent)
    {
        Reset();
        // Cleared after the reset, so that loop inputs signalled by the reset itself do not count
        // towards the next round.
        m_Loop.Clear();
    }
}
} // namespace qe::scripts
