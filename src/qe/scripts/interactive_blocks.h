#pragma once
// The blocks the player works with: action blocks (use an object, with or without a held item), environment blocks
// (reusable reactions of an object), scene blocks (go to another scene) and minigame blocks (play a puzzle). Each
// reports to its scene script whenever it becomes usable or stops being usable.
#include <optional>

#include "qe/scripts/block_base.h"

namespace qe
{
class CMinigameBase;
class CSceneObject;
} // namespace qe

namespace qe::scripts
{
// The item command list of a record part whose held item equals the name, if any.
std::optional<CItemListView> FindItemList(const CBlockView& record, uint32_t part, const LevelText& heldItem);

class CActionBlock : public CBlockBase
{
public:
    static constexpr uint32_t kDone = 1, kBlocked = 2;

    CActionBlock(CSceneScript* script, const CBlockView& record, void* scriptContext);

    void Update() override;
    void RefreshAvailability() override;
    void Reset() override;
    // The correct use: the correct commands.
    void Execute() override;
    bool HasInput(const CBlockBase& block) const override;
    void OnInputSignal(const CBlockBase& source, bool silent) override;
    void Block() override;
    void Unblock() override;
    bool LoadState(const CBlockState& state) override;
    uint32_t GetDefinedFlags() const override { return kDone | kBlocked; }

    bool IsAvailable() const;
    bool IsExecuted() const { return m_Executed; }
    const LevelText& GetObjectId() const { return m_ObjectId; }
    CSceneObject* GetObject() const;
    const LevelText& GetRequiredItem() const { return m_RequiredItem; }
    bool IsIgnoredByHint() const;
    bool HasCorrectCommands() const;
    bool HasIncorrectCommands() const;
    bool HasItemCommands() const { return GetRecord().GetCount(kItemListsPart) != 0; }
    const CInputSet& GetConditionInputs() const { return m_Condition; }
    const CInputSet& GetUnblockInputs() const { return m_Unblock; }
    // The click passes' other reactions; false when no list was made.
    bool RunIncorrectCommands();
    bool RunItemCommands(const LevelText& heldItem);
    std::optional<CItemListView> FindItemCommands(const LevelText& heldItem) const;

    static constexpr uint32_t kItemListsPart = 4;

protected:
    void OnCommandsStarted(int tag) override;
    void OnCommandsEnded(int tag) override;

private:
    void Report(bool available);

    LevelText m_ObjectId;
    LevelText m_RequiredItem;
    CInputSet m_Condition;
    CInputSet m_Unblock;
    bool m_Executed = false;
};

class CEnvironmentBlock : public CBlockBase
{
public:
    static constexpr uint32_t kLocked = 1, kBlocked = 2;

    CEnvironmentBlock(CSceneScript* script, const CBlockView& record, void* scriptContext);

    void Update() override;
    void Reset() override;
    bool HasInput(const CBlockBase& block) const override;
    void OnInputSignal(const CBlockBase& source, bool silent) override;
    void Block() override { m_Flags |= kBlocked; }
    void Unblock() override { m_Flags &= ~kBlocked; }
    uint32_t GetDefinedFlags() const override { return kLocked | kBlocked; }

    const LevelText& GetObjectId() const { return m_ObjectId; }
    bool HasItemCommands() const { return GetRecord().GetCount(kItemListsPart) != 0; }
    std::optional<CItemListView> FindItemCommands(const LevelText& heldItem) const;
    bool RunItemCommands(const LevelText& heldItem);

    static constexpr uint32_t kItemListsPart = 2;

protected:
    void OnCommandsEnded(int tag) override;

private:
    LevelText m_ObjectId;
    CInputSet m_Unblock;
    CInputSet m_BlockInputs;
};

class CSceneBlock : public CBlockBase
{
public:
    static constexpr uint32_t kLocked = 1, kBlocked = 2, kOpened = 4, kPreopenRunning = 8, kOpening = 0x10,
                              kPostopenRunning = 0x20;

    CSceneBlock(CSceneScript* script, const CBlockView& record, void* scriptContext);

    void Update() override;
    void RefreshAvailability() override;
    void Reset() override;
    // Preopen commands, the opening, postopen commands.
    void Execute() override;
    bool HasInput(const CBlockBase& block) const override;
    void OnInputSignal(const CBlockBase& source, bool silent) override;
    void Block() override;
    void Unblock() override;
    uint32_t GetDefinedFlags() const override
    {
        return kLocked | kBlocked | kOpened | kPreopenRunning | kOpening | kPostopenRunning;
    }

    bool IsUsable() const { return !HasFlag(kLocked | kBlocked); }
    // The click test: usable and running nothing.
    bool CanClick() const { return IsUsable() && !IsRunning(); }
    const LevelText& GetObjectId() const { return m_ObjectId; }
    CSceneObject* GetObject() const;
    // Whether the object is the block's own and the block can take a click now.
    bool IsActiveObject(const CSceneObject* object) const
    {
        return object != nullptr && CanClick() && object == GetObject();
    }
    const LevelText& GetTargetSceneId() const { return m_TargetScene; }

private:
    void Report(bool available);
    void LockUnlessUnblocked();
    void Open();
    void AfterOpen();
    void Finish(bool releaseBusy);

    LevelText m_ObjectId;
    LevelText m_TargetScene;
    CInputSet m_Unblock;
    CInputSet m_BlockInputs;
    // The "open_scene" record made for the opening.
    std::vector<uint8_t> m_OpenRecord;
};

class CMinigameBlock : public CBlockBase
{
public:
    static constexpr uint32_t kDone = 1, kBlocked = 2, kEnded = 4;

    CMinigameBlock(CSceneScript* script, const CBlockView& record, void* scriptContext);
    // The minigame it made forgets the block.
    ~CMinigameBlock() override;

    void Update() override;
    bool NeedsUpdate() const override;
    void RefreshAvailability() override;
    // Skips the minigame.
    void Execute() override;
    bool HasInput(const CBlockBase& block) const override;
    void OnInputSignal(const CBlockBase& source, bool silent) override;
    void Block() override;
    void Unblock() override;
    bool LoadState(const CBlockState& state) override;
    uint32_t GetDefinedFlags() const override { return kDone | kBlocked | kEnded; }

    const LevelText& GetMinigameName() const { return m_Name; }
    bool IsIgnoredByHint() const;
    CMinigameBase* GetMinigame() const { return m_Minigame; }
    const CInputSet& GetConditionInputs() const { return m_Condition; }
    const CInputSet& GetUnblockInputs() const { return m_Unblock; }

    // What the minigame asks of its block.
    uint32_t GetArgumentCount() const;
    LevelText GetArgumentKey(uint32_t index) const;
    LevelText GetArgumentValue(uint32_t index) const;
    void RunCommands();
    void NotifyFinished();
    // The minigame lets the block go.
    void ForgetMinigame(const CMinigameBase* minigame);

private:
    void Report(bool available);
    void CreateMinigame();

    LevelText m_Name;
    CInputSet m_Condition;
    CInputSet m_Unblock;
    CMinigameBase* m_Minigame = nullptr;
    // The last minigame made, linked to the block until either goes (the game may keep it after the block ended).
    CMinigameBase* m_Linked = nullptr;
    // The busy count taken when the minigame ended, released when the block completes.
    bool m_EndBusy = false;
};
} // namespace qe::scripts
