/*
 * Runs the blocks a player acts on: objects to use, reactions to held items, passages to other
 * scenes and minigames. Signals fill the input sets, and changes in whether a block can be used go
 * to the scene script through Report. Action and environment blocks run their lists through
 * StartCommands and tell their outputs from OnCommandsEnded. Scene blocks drive their own chain of
 * preopen, opening and postopen commands. Minigame blocks wait for their minigame to end and
 * complete in the next Update. Busy counts added at the level script have to be released by the
 * same block.
 */
#include "qe/scripts/interactive_blocks.h"

#include "core/misc/little_endian.h"
#include "qe/minigame_base.h"
#include "qe/quest_state.h"
#include "qe/scene.h"
#include "qe/scripts/level_script.h"
#include "qe/scripts/minigame_factory.h"
#include "qe/scripts/scene_script.h"

namespace qe::scripts
{
namespace
{
// Parts of the records (the kinds' layouts).
constexpr uint32_t kActionCondition = 0, kActionUnblock = 1, kActionCorrectTree = 2, kActionIncorrectTree = 3;
constexpr uint32_t kEnvironmentUnblock = 0, kEnvironmentBlock = 1;
constexpr uint32_t kSceneUnblock = 0, kSceneBlockInputs = 1, kScenePreopenTree = 2, kScenePostopenTree = 3;
constexpr uint32_t kMinigameArguments = 0, kMinigameCondition = 1, kMinigameUnblock = 2, kMinigameTreePart = 3;
// Command lists of action blocks: the correct use, or another reaction.
constexpr int kCorrectList = 0, kOtherList = 1;

LevelText Text(const CTextField& field)
{
    LevelText text;
    const std::string_view view = field.GetText();
    text.AssignCount(view.data(), view.size());
    return text;
}

CSceneObject* FindSceneObject(const CBlockBase& block, const LevelText& id)
{
    // A block without a scene or an empty id gives null, so callers have to expect no object.
    CScene* scene = block.GetScene();
    return scene != nullptr && !id.IsEmpty() ? scene->FindObject(id) : nullptr;
}
} // namespace

std::optional<CItemListView> FindItemList(const CBlockView& record, uint32_t part, const LevelText& heldItem)
{
    const uint32_t count = record.GetCount(part);
    CItemListView list = record.GetFirstItemList(part);
    // The count ends the walk, not the view. If two lists name the same item, the first one is
    // used.
    for (uint32_t i = 0; i < count; ++i, list = list.GetNext())
    {
        if (list.GetHeldItem().GetText() == std::string_view(heldItem.c_str(), heldItem.Length()))
            return list;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------------------
// Action block

CActionBlock::CActionBlock(CSceneScript* script, const CBlockView& record, void* scriptContext)
    : CBlockBase(script, record, scriptContext), m_ObjectId(Text(record.GetText(0))),
      m_RequiredItem(Text(record.GetText(1))), m_Condition(record, kActionCondition), m_Unblock(record, kActionUnblock)
{
}

bool CActionBlock::IsAvailable() const
{
    // m_Executed is set when the correct commands start and kDone when they end, so the block
    // stays unavailable from the first start until a reset. Another reaction makes it unavailable
    // just while it runs.
    return m_Condition.IsComplete() && m_Unblock.IsComplete() && !IsRunning() && !m_Executed &&
           !HasFlag(kDone | kBlocked);
}

CSceneObject* CActionBlock::GetObject() const
{
    return FindSceneObject(*this, m_ObjectId);
}

bool CActionBlock::IsIgnoredByHint() const
{
    return (GetRecord().GetFlags() & kActionIgnoredByHint) != 0;
}

bool CActionBlock::HasCorrectCommands() const
{
    return GetRecord().HasTree(kActionCorrectTree);
}

bool CActionBlock::HasIncorrectCommands() const
{
    return GetRecord().HasTree(kActionIncorrectTree);
}

void CActionBlock::Report(bool available)
{
    GetSceneScript()->SetActionBlockAvailable(this, available);
}

void CActionBlock::Update()
{
    UpdateCommands();
}

void CActionBlock::RefreshAvailability()
{
    Report(IsAvailable());
}

// Running commands are not stopped. If the correct list is still going, OnCommandsEnded later
// finds m_Executed false and the block does not become done. The blocked flag is kept.
void CActionBlock::Reset()
{
    m_Condition.Clear();
    m_Unblock.Clear();
    m_Flags &= ~kDone;
    m_Executed = false;
    Report(IsAvailable());
}

void CActionBlock::Execute()
{
    // A list that cannot be made starts nothing: the block stays as it was, usable again.
    if (!HasCorrectCommands() || !StartCommands(GetRecord().GetTree(kActionCorrectTree), kCorrectList))
        Report(IsAvailable());
}

bool CActionBlock::RunIncorrectCommands()
{
    // The other tag keeps m_Executed false, so a wrong use does not spend the block.
    return HasIncorrectCommands() && StartCommands(GetRecord().GetTree(kActionIncorrectTree), kOtherList);
}

std::optional<CItemListView> CActionBlock::FindItemCommands(const LevelText& heldItem) const
{
    return FindItemList(GetRecord(), kItemListsPart, heldItem);
}

bool CActionBlock::RunItemCommands(const LevelText& heldItem)
{
    const std::optional<CItemListView> list = FindItemCommands(heldItem);
    return list && list->HasTree() && StartCommands(list->GetTree(), kOtherList);
}

void CActionBlock::OnCommandsStarted(int tag)
{
    if (tag == kCorrectList)
        m_Executed = true;
}

void CActionBlock::OnCommandsEnded(int /*tag*/)
{
    // True after an incorrect or item reaction: the outputs are told of the correct use alone.
    if (!m_Executed)
        return;
    m_Flags |= kDone;
    Complete(false);
}

bool CActionBlock::HasInput(const CBlockBase& block) const
{
    return m_Unblock.Contains(block) || m_Condition.Contains(block);
}

void CActionBlock::OnInputSignal(const CBlockBase& source, bool silent)
{
    // Both sets get the signal, since the same source may be listed in each.
    m_Unblock.Signal(source);
    m_Condition.Signal(source);
    if (!silent && IsAvailable())
        Report(true);
}

void CActionBlock::Block()
{
    // Tested before the flag is set, because IsAvailable is false afterwards and the change would
    // go unreported. Unblock does the two steps the other way round for the same reason.
    if (IsAvailable())
        Report(false);
    m_Flags |= kBlocked;
}

void CActionBlock::Unblock()
{
    m_Flags &= ~kBlocked;
    if (IsAvailable())
        Report(true);
}

bool CActionBlock::LoadState(const CBlockState& state)
{
    CBlockBase::LoadState(state);
    // The flags do not say whether the correct commands had started: only a done block counts as executed.
    m_Executed = HasFlag(kDone);
    // A silent completion restores the outputs' input sets without starting their reactions as a
    // fresh one would.
    if (m_Executed)
        Complete(true);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Environment block

CEnvironmentBlock::CEnvironmentBlock(CSceneScript* script, const CBlockView& record, void* scriptContext)
    : CBlockBase(script, record, scriptContext), m_ObjectId(Text(record.GetText(0))),
      m_Unblock(record, kEnvironmentUnblock), m_BlockInputs(record, kEnvironmentBlock)
{
    // A block that still waits for inputs starts locked. Reset repeats this test after clearing
    // both lists, which brings back the same starting state.
    if (!m_Unblock.IsComplete())
        m_Flags |= kLocked;
}

void CEnvironmentBlock::Update()
{
    UpdateCommands();
}

void CEnvironmentBlock::Reset()
{
    m_Unblock.Clear();
    m_BlockInputs.Clear();
    m_Flags &= ~kLocked;
    if (!m_Unblock.IsComplete())
        m_Flags |= kLocked;
}

bool CEnvironmentBlock::HasInput(const CBlockBase& block) const
{
    return m_Unblock.Contains(block) || m_BlockInputs.Contains(block);
}

void CEnvironmentBlock::OnInputSignal(const CBlockBase& source, bool silent)
{
    // Unlocking is applied last, so it wins when a single signal raises both.
    const LockSignal signal = SignalLockLists(m_BlockInputs, m_Unblock, source, silent);
    if (signal.lock)
        m_Flags |= kLocked;
    if (signal.unlock)
        m_Flags &= ~kLocked;
}

std::optional<CItemListView> CEnvironmentBlock::FindItemCommands(const LevelText& heldItem) const
{
    return FindItemList(GetRecord(), kItemListsPart, heldItem);
}

bool CEnvironmentBlock::RunItemCommands(const LevelText& heldItem)
{
    const std::optional<CItemListView> list = FindItemCommands(heldItem);
    return list && list->HasTree() && StartCommands(list->GetTree(), 0);
}

void CEnvironmentBlock::OnCommandsEnded(int /*tag*/)
{
    // Never done: every finished reaction signals the outputs again.
    Complete(false);
}

// ---------------------------------------------------------------------------------------------------------------
// Scene block

CSceneBlock::CSceneBlock(CSceneScript* script, const CBlockView& record, void* scriptContext)
    : CBlockBase(script, record, scriptContext), m_ObjectId(Text(record.GetText(0))),
      m_TargetScene(Text(record.GetText(1))), m_Unblock(record, kSceneUnblock),
      m_BlockInputs(record, kSceneBlockInputs), m_OpenRecord(NamedCommandSize(1), 0)
{
    // The opening is the game's command "open_scene" (scene = the target id).
    uint8_t* p = m_OpenRecord.data();
    // Builds a command record by hand: the total size at 0, the kind at 4 and the name at 8, then
    // the single argument as a key field followed directly by its value field. The size passed to
    // NamedCommandSize has to agree with the 1 written at 104.
    lk::misc::PutU32(p, static_cast<uint32_t>(m_OpenRecord.size()));
    lk::misc::PutU32(p + 4, kCommandNamed);
    WriteTextField(p + 8, LevelText("open_scene"));
    lk::misc::PutU32(p + 104, 1);
    WriteTextField(p + kNamedCommandHeaderSize, LevelText("scene"));
    WriteTextField(p + kNamedCommandHeaderSize + kTextFieldSize, m_TargetScene);
}

CSceneObject* CSceneBlock::GetObject() const
{
    return FindSceneObject(*this, m_ObjectId);
}

void CSceneBlock::Report(bool available)
{
    GetSceneScript()->SetSceneBlockAvailable(this, available);
}

void CSceneBlock::LockUnlessUnblocked()
{
    // Only ever adds the lock. RefreshAvailability therefore keeps a lock that came from the block
    // inputs, and Reset has to clear the flag before calling it.
    if (!m_Unblock.IsComplete())
        m_Flags |= kLocked;
}

void CSceneBlock::RefreshAvailability()
{
    LockUnlessUnblocked();
    Report(IsUsable());
}

void CSceneBlock::Reset()
{
    m_Unblock.Clear();
    m_BlockInputs.Clear();
    m_Flags &= ~kLocked;
    RefreshAvailability();
}

bool CSceneBlock::HasInput(const CBlockBase& block) const
{
    return m_Unblock.Contains(block) || m_BlockInputs.Contains(block);
}

void CSceneBlock::OnInputSignal(const CBlockBase& source, bool silent)
{
    const LockSignal signal = SignalLockLists(m_BlockInputs, m_Unblock, source, silent);
    if (signal.lock)
    {
        // Asked before the flag changes, so a block that was already unusable is not reported
        // again.
        if (IsUsable())
            Report(false);
        m_Flags |= kLocked;
    }
    if (signal.unlock)
    {
        m_Flags &= ~kLocked;
        if (IsUsable())
            Report(true);
    }
}

void CSceneBlock::Block()
{
    if (IsUsable())
        Report(false);
    m_Flags |= kBlocked;
}

void CSceneBlock::Unblock()
{
    m_Flags &= ~kBlocked;
    // The blocked flag has just been cleared, so the lock alone can still keep the block unusable.
    if (!HasFlag(kLocked))
        Report(true);
}

void CSceneBlock::Execute()
{
    // Clears the stages of an earlier run, so the block can be used again after its scene has been
    // opened once.
    m_Flags &= ~(kOpened | kPreopenRunning | kOpening | kPostopenRunning);
    if (!GetRecord().HasTree(kScenePreopenTree))
    {
        Open();
        return;
    }
    m_Running = CreateCommand(GetRecord().GetTree(kScenePreopenTree));
    WakeUp();
    if (!m_Running)
    {
        // Nothing starts: the block stays usable.
        Report(IsUsable());
        return;
    }
    // The stage flag and the busy count must be in place before Update is called below: it picks
    // the next step by the flag and releases the count. Commands that finished while being made
    // thus go on to the opening without waiting a frame.
    m_Flags |= kPreopenRunning;
    GetLevelScript()->AddBusy();
    if (m_Running->IsComplete())
        Update();
}

void CSceneBlock::Open()
{
    m_Flags = (m_Flags & ~kPreopenRunning) | kOpening;
    // The view is built on a pointer into m_OpenRecord, so that buffer must stay unchanged while
    // the command may read it.
    m_Running = CreateCommand(CCommandView(m_OpenRecord.data()));
    WakeUp();
    // Without the game's command the scene cannot open; the sequence goes on as if it had.
    if (!m_Running || m_Running->IsComplete())
        AfterOpen();
}

void CSceneBlock::AfterOpen()
{
    m_Running.reset();
    m_Flags &= ~kOpening;
    if (GetRecord().HasTree(kScenePostopenTree))
    {
        m_Running = CreateCommand(GetRecord().GetTree(kScenePostopenTree));
        // Postopen commands that cannot be made are skipped. No busy count was added on that path,
        // hence Finish(false) at the end.
        if (m_Running)
        {
            WakeUp();
            m_Flags |= kPostopenRunning;
            GetLevelScript()->AddBusy();
            if (m_Running->IsComplete())
                Finish(true);
            return;
        }
    }
    Finish(false);
}

// Pass true exactly when the postopen stage has added a busy count. The release comes last, so the
// level still counts as busy while the outputs react and the availability is reported.
void CSceneBlock::Finish(bool releaseBusy)
{
    m_Running.reset();
    m_Flags = (m_Flags & ~(kPreopenRunning | kOpening | kPostopenRunning)) | kOpened;
    Complete(false);
    Report(IsUsable());
    if (releaseBusy)
        GetLevelScript()->ReleaseBusy();
}

// Moves the chain on when the current command completes; the stage flags say which step follows.
// With commands in both stages, this block's busy count goes from 0 to 1 in Execute, back to 0
// before the opening, to 1 for the postopen commands and to 0 in Finish.
void CSceneBlock::Update()
{
    if (!m_Running)
        return;
    if (!m_Running->IsComplete())
        m_Running->Update();
    if (!m_Running || !m_Running->IsComplete())
        return;
    if (HasFlag(kPreopenRunning))
    {
        // The preopen commands' busy count goes before the opening, which is not busy.
        m_Running.reset();
        m_Flags &= ~kPreopenRunning;
        GetLevelScript()->ReleaseBusy();
        Open();
    }
    else if (HasFlag(kOpening))
        AfterOpen();
    else
        Finish(HasFlag(kPostopenRunning));
}

// ---------------------------------------------------------------------------------------------------------------
// Minigame block

CMinigameBlock::CMinigameBlock(CSceneScript* script, const CBlockView& record, void* scriptContext)
    : CBlockBase(script, record, scriptContext), m_Name(Text(record.GetText(0))),
      m_Condition(record, kMinigameCondition), m_Unblock(record, kMinigameUnblock)
{
}

CMinigameBlock::~CMinigameBlock()
{
    // The minigame may outlive the block, so its pointer back has to be cut. m_Linked is used
    // because m_Minigame is already null once the minigame has ended.
    if (m_Linked != nullptr)
        m_Linked->SetBlock(nullptr);
}

void CMinigameBlock::ForgetMinigame(const CMinigameBase* minigame)
{
    // Each pointer is compared on its own, so word from an older minigame leaves a newer one in
    // place.
    if (m_Minigame == minigame)
        m_Minigame = nullptr;
    if (m_Linked == minigame)
        m_Linked = nullptr;
}

bool CMinigameBlock::IsIgnoredByHint() const
{
    return (GetRecord().GetFlags() & kMinigameIgnoredByHint) != 0;
}

uint32_t CMinigameBlock::GetArgumentCount() const
{
    return GetRecord().GetCount(kMinigameArguments);
}

LevelText CMinigameBlock::GetArgumentKey(uint32_t index) const
{
    return Text(GetRecord().GetArgumentKey(kMinigameArguments, index));
}

LevelText CMinigameBlock::GetArgumentValue(uint32_t index) const
{
    return Text(GetRecord().GetArgumentValue(kMinigameArguments, index));
}

void CMinigameBlock::Report(bool available)
{
    GetSceneScript()->SetMinigameBlockAvailable(this, available);
}

void CMinigameBlock::CreateMinigame()
{
    // The game owns the minigame it made before; the block only forgets it, and the minigame the block.
    CMinigameBase* made = GetMinigameFactory()->Create(this, m_Name);
    // When the factory returns the same minigame again, its link must stay. When it returns none,
    // the old one is unlinked and both pointers become null.
    if (m_Linked != nullptr && m_Linked != made)
        m_Linked->SetBlock(nullptr);
    m_Minigame = m_Linked = made;
}

void CMinigameBlock::RefreshAvailability()
{
    if (HasFlag(kDone))
        return;
    // The condition list plays no part here: the unblock list alone decides when the minigame is
    // made.
    if (HasFlag(kBlocked) || !m_Unblock.IsComplete())
    {
        Report(false);
        return;
    }
    Report(true);
    CreateMinigame();
}

bool CMinigameBlock::HasInput(const CBlockBase& block) const
{
    return m_Unblock.Contains(block) || m_Condition.Contains(block);
}

void CMinigameBlock::OnInputSignal(const CBlockBase& source, bool silent)
{
    // Both signals are taken before any test, so silent ones and those sent to a blocked block are
    // still recorded. A condition input does not start the minigame.
    const bool unblocked = m_Unblock.Signal(source);
    m_Condition.Signal(source);
    if (!silent && unblocked && !HasFlag(kDone | kBlocked))
    {
        Report(true);
        CreateMinigame();
    }
}

void CMinigameBlock::Block()
{
    // Reported before the flag is set, and just when the block was open until now.
    if (!HasFlag(kDone | kBlocked) && m_Unblock.IsComplete())
        Report(false);
    m_Flags |= kBlocked;
}

void CMinigameBlock::Unblock()
{
    m_Flags &= ~kBlocked;
    // Asks the factory again, so an earlier minigame is let go unless the same one comes back.
    if (!HasFlag(kDone) && m_Unblock.IsComplete())
    {
        Report(true);
        CreateMinigame();
    }
}

void CMinigameBlock::Execute()
{
    if (m_Minigame != nullptr)
        m_Minigame->Skip();
    // Only marks the end; the completion itself happens in Update, as it does after
    // NotifyFinished.
    m_Flags |= kEnded;
    WakeUp();
}

bool CMinigameBlock::NeedsUpdate() const
{
    // An ended block needs one more Update to become done, even with no commands running.
    return (!HasFlag(kDone) && HasFlag(kEnded)) || CBlockBase::NeedsUpdate();
}

void CMinigameBlock::NotifyFinished()
{
    // The completion is left to Update, so the outputs do not react inside the minigame's own
    // call. The busy count covers the time in between.
    m_Flags |= kEnded;
    WakeUp();
    // Once per ending, so that the count stays balanced.
    if (!m_EndBusy)
    {
        m_EndBusy = true;
        GetLevelScript()->AddBusy();
    }
}

void CMinigameBlock::RunCommands()
{
    // A list that is still running is not started a second time. The done flag is not tested, and
    // Update keeps polling the commands after the block is done.
    if (!IsRunning() && GetRecord().HasTree(kMinigameTreePart))
        StartCommands(GetRecord().GetTree(kMinigameTreePart), 0);
}

void CMinigameBlock::Update()
{
    if (!HasFlag(kDone) && HasFlag(kEnded))
    {
        // Set first, so this branch is passed once per ending. The outputs are told before the
        // busy count is released, which leaves no idle gap between the minigame and what follows.
        m_Flags |= kDone;
        Complete(false);
        // Execute can end the block without adding a count, so the release depends on m_EndBusy
        // and not on the ending.
        if (m_EndBusy)
        {
            m_EndBusy = false;
            GetLevelScript()->ReleaseBusy();
        }
        // m_Linked is kept, since the minigame may still point back to this block.
        m_Minigame = nullptr;
        Report(false);
    }
    UpdateCommands();
}

bool CMinigameBlock::LoadState(const CBlockState& state)
{
    CBlockBase::LoadState(state);
    if (HasFlag(kDone))
        Complete(true);
    return true;
}
} // namespace qe::scripts
