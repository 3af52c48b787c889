#pragma once
// Blocks that steer the story without a click: auto action blocks run their commands once their inputs are
// complete, scene event blocks react to their scene opening or closing, external event blocks wait for an event the
// game posts, or blocks complete with any one input, group blocks block and unblock their members and cycle blocks
// reset theirs so that a chain can be played again. None of them reports availability.
#include <vector>

#include "qe/level.h"
#include "qe/scripts/block_base.h"

namespace qe::scripts
{
// Blocks that end done and wait for one unblock list: auto action, scene event and external event blocks.
class CUnblockedBlock : public CBlockBase
{
public:
    static constexpr uint32_t kDone = 1, kBlocked = 2;

    CUnblockedBlock(CSceneScript* script, const CBlockView& record, void* scriptContext, uint32_t unblockPart);

    // Clears the unblock list and done.
    void Reset() override;
    bool HasInput(const CBlockBase& block) const override { return m_Unblock.Contains(block); }
    void OnInputSignal(const CBlockBase& source, bool) override { m_Unblock.Signal(source); }
    void Block() override { m_Flags |= kBlocked; }
    void Unblock() override { m_Flags &= ~kBlocked; }
    // A done block tells its outputs silently.
    bool LoadState(const CBlockState& state) override;
    uint32_t GetDefinedFlags() const override { return kDone | kBlocked; }

protected:
    void BecomeDone();

    CInputSet m_Unblock;
};

class CAutoActionBlock : public CUnblockedBlock
{
public:
    CAutoActionBlock(CSceneScript* script, const CBlockView& record, void* scriptContext);

    void Update() override { UpdateCommands(); }
    void RefreshAvailability() override;
    void Reset() override;
    void Execute() override;
    void OnInputSignal(const CBlockBase& source, bool silent) override;
    void Unblock() override;

    bool IsReady() const { return !HasFlag(kDone | kBlocked) && !IsRunning() && m_Unblock.IsComplete(); }

protected:
    void OnCommandsEnded(int) override { BecomeDone(); }
};

class CSceneEventBlock : public CUnblockedBlock
{
public:
    CSceneEventBlock(CSceneScript* script, const CBlockView& record, void* scriptContext);

    void Update() override { UpdateCommands(); }
    void Execute() override;

    // 1: the scene has become current; 0: it has been released.
    void OnSceneEvent(int open);
    bool IsOnOpen() const;

protected:
    void OnCommandsEnded(int) override { BecomeDone(); }
};

class CExternalEventBlock : public CUnblockedBlock
{
public:
    CExternalEventBlock(CSceneScript* script, const CBlockView& record, void* scriptContext);

    void PostEvent(const ScriptEvent& event);
    // Exactly the block's pairs, in any order.
    bool Matches(const ScriptEvent& event) const;
};

class COrBlock : public CBlockBase
{
public:
    static constexpr uint32_t kDone = 1, kBlocked = 2, kInputArrived = 4;

    COrBlock(CSceneScript* script, const CBlockView& record, void* scriptContext);

    void RefreshAvailability() override;
    void Reset() override { m_Flags &= ~(kDone | kInputArrived); }
    bool HasInput(const CBlockBase& block) const override { return m_Inputs.Contains(block); }
    void OnInputSignal(const CBlockBase& source, bool silent) override;
    void Block() override { m_Flags |= kBlocked; }
    void Unblock() override;
    bool LoadState(const CBlockState& state) override;
    uint32_t GetDefinedFlags() const override { return kDone | kBlocked | kInputArrived; }

private:
    void CompleteOnArrival();

    CInputSet m_Inputs;
};

// Groups and cycles: a set of member blocks that they lock and unlock together.
class CMembersBlock : public CBlockBase
{
public:
    static constexpr uint32_t kLocked = 1;

    CMembersBlock(CSceneScript* script, const CBlockView& record, void* scriptContext, uint32_t membersPart);

    // The level's blocks (in level order) whose guids are in the member list; then, when the unblock list is not
    // complete, the block locks.
    void ResolveMembers(const std::vector<CBlockBase*>& levelBlocks);
    const std::vector<CBlockBase*>& GetMembers() const { return m_Members; }
    uint32_t GetDefinedFlags() const override { return kLocked; }

protected:
    void Lock();
    void Unlock();

    CInputSet m_Unblock;
    CInputSet m_BlockInputs;

private:
    uint32_t m_MembersPart;
    std::vector<CBlockBase*> m_Members;
};

class CGroupBlock : public CMembersBlock
{
public:
    CGroupBlock(CSceneScript* script, const CBlockView& record, void* scriptContext);

    bool HasInput(const CBlockBase& block) const override;
    void OnInputSignal(const CBlockBase& source, bool silent) override;
};

class CCycleBlock : public CMembersBlock
{
public:
    CCycleBlock(CSceneScript* script, const CBlockView& record, void* scriptContext);

    void RefreshAvailability() override;
    void Reset() override;
    bool HasInput(const CBlockBase& block) const override;
    void OnInputSignal(const CBlockBase& source, bool silent) override;

private:
    CInputSet m_Loop;
    bool m_Resetting = false;
};
} // namespace qe::scripts
