#pragma once
// The HUD ("hud"): the layer of panels, lists and buttons over the scene view, and its saved part. Its inventory
// panels, the hint button, the hidden-object inventories, the notepad and the task list save and restore their own
// records.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/misc/fixed_string.h"
#include "game/hud/notepad.h"
#include "game/widgets/layout.h"
#include "gui/widget_types.h"

namespace qe
{
class CLevel;
class CScene;
class CSceneObject;
} // namespace qe

namespace game
{
class CActiveObject;
class CHintButton;
class CHintWidget;
class CHog;
class CHogRewardWidget;
class CHogShapeListWidget;
class CHogTextListWidget;
class CInventory;
class CInventoryActionHog;
class CInventoryTextHog;
class CInventoryItem;
class CMinigame;
class CMinigameDescriptionWidget;
class CProfile;
class CSayWidget;
class CNotepadState;
class CSkipButton;
class CTaskListState;
class CTaskWidget;
class CTimedClipWidget;
class CHudState;

// The modes of the HUD: which of its children are shown for the kind of play going on.
enum class HudMode : int32_t
{
    Scene = 0,
    Minigame = 1,
    HogTextList = 2,
    HogShapeList = 3,
    ActionHog = 4,
    TextHog = 5,
};

// The argument of the script signal that changes the inventory mode.
enum class InventoryMode : int32_t
{
    Normal = 0,
    HogAction = 1,
    HogText = 2,
};

// The heads-up layer over the scene view: it binds its named children, shows those of its mode, and turns the
// game's signals, minigame events, the held item's use, the reward and the in-game menu into calls on them.
class CHud : public CLayoutWidget
{
public:
    using Id = lk::String<char, 88>;

    CHud();
    ~CHud() override;
    lk::gui::WidgetPtr Clone() const override;
    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    bool OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    // Collects the inventory panels made during the layout's load (the main one first), binds the named children
    // (a missing required one is a logged template error), builds the mode table and enters the scene mode.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;

    // Shows the children of the mode and hides every other child of the table.
    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_Mode; }
    const std::vector<int32_t>& GetModeStack() const { return m_ModeStack; }
    // The children shown in each mode, in the table's order.
    const std::map<int32_t, std::vector<lk::gui::CBaseWidget*>>& GetModeWidgets() const { return m_ModeWidgets; }

    void OnMinigameStarted(CMinigame& minigame);
    void OnMinigameClosed(CMinigame& minigame);
    // The list of the search's kind, filled with its objects and slid in at once.
    void OnHogStarted(CHog& hog);
    void OnInventoryModeChanged(int32_t mode, qe::CScene* scene);
    void OnRemoveRequested(CInventoryItem& item);
    void OnTaskAdded(int32_t task, bool notify);
    void ApplyProfileOptions(CProfile* profile);
    // The failed use of a held item: one of the three remarks, drawn at random.
    void SayFailedUse();
    // The string id of the remark the last failed use drew (0 before any).
    int32_t GetLastRemark() const { return m_LastRemark; }

    // The reward of a completed search: shown until it is taken, then it flies into the main panel and
    // "on_hog_reward_taken" goes up the tree.
    void ShowHogReward(qe::CSceneObject* reward);
    void TakeHogReward();
    bool IsRewardShown() const { return m_RewardShown; }
    bool IsTaskClipPlaying() const { return m_TaskClipPlaying; }

    // The holder of the object on the cursor (the child "active_object"); null without one.
    CActiveObject* GetActiveObject() const { return m_ActiveObject; }
    // The main panel ("inventory"); null without one.
    CInventory* GetInventory() const { return m_Inventories.empty() ? nullptr : m_Inventories.front(); }
    const std::vector<CInventory*>& GetInventories() const { return m_Inventories; }
    CHogTextListWidget* GetHogTextList() const { return m_HogTextList; }
    CHogShapeListWidget* GetHogShapeList() const { return m_HogShapeList; }
    CHogRewardWidget* GetHogReward() const { return m_HogReward; }
    CSayWidget* GetSay() const { return m_Say; }
    CMinigameDescriptionWidget* GetMinigameDescription() const { return m_MinigameDescription; }
    CSkipButton* GetSkipButton() const { return m_SkipMinigame; }
    CInventoryActionHog* GetActionHogInventory() const { return m_ActionHogInventory; }
    CInventoryTextHog* GetTextHogInventory() const { return m_TextHogInventory; }
    // The child "task"; null without one.
    CTaskWidget* GetTaskWidget() const { return m_Task; }
    CNotepad& GetNotepad() { return m_Notepad; }
    const CNotepad& GetNotepad() const { return m_Notepad; }

    // Writes the task list, one record per panel in the list's order, the hidden-object inventories, the hint
    // button, the notepad, the mode and the stack of earlier modes. The minigame mode is saved as the mode under it
    // (or the scene mode): a restored game starts no minigame. Neither the live mode nor the stack changes.
    void SaveState(CHudState& state) const;
    // Panels and records side by side (the extras of either left alone), then the other parts; false as soon as a
    // part refuses its record. Then the mode and, in place of the live one, the stack; saved modes that are none
    // are the scene mode. "map" is not the HUD's.
    [[nodiscard]] bool RestoreState(const CHudState& state, qe::CLevel* level);

    // The child "hint_button"; null without one.
    CHintButton* GetHintButton() const { return m_HintButtonWidget; }
    CHintWidget* GetHintWidget() const { return m_Hint; }
    // The string ids of the remarks on a failed use, in drawing order.
    static constexpr std::array<int32_t, 3> kFailedUseRemarks = {902, 903, 904};

private:
    void BindChildren();
    void BuildModeTable();
    // Opens the task list when it is closed, else closes it.
    void ToggleTaskList();
    void DeselectActiveObject();
    void OnHogRewardTaken();

    int32_t m_Mode = 0;
    std::vector<int32_t> m_ModeStack;
    std::map<int32_t, std::vector<lk::gui::CBaseWidget*>> m_ModeWidgets;
    std::vector<CInventory*> m_Inventories;

    // The named children; those of kinds this build does not have yet are held as plain widgets.
    lk::gui::CBaseWidget* m_NotepadContainer = nullptr;
    CActiveObject* m_ActiveObject = nullptr;
    CInventoryActionHog* m_ActionHogInventory = nullptr;
    CInventoryTextHog* m_TextHogInventory = nullptr;
    CHintButton* m_HintButtonWidget = nullptr;
    CHintWidget* m_Hint = nullptr;
    CHogTextListWidget* m_HogTextList = nullptr;
    CHogShapeListWidget* m_HogShapeList = nullptr;
    CHogRewardWidget* m_HogReward = nullptr;
    lk::gui::CBaseWidget* m_MenuContainer = nullptr;
    CMinigameDescriptionWidget* m_MinigameDescription = nullptr;
    CSkipButton* m_SkipMinigame = nullptr;
    CSayWidget* m_Say = nullptr;
    CTaskWidget* m_Task = nullptr;
    lk::gui::CBaseWidget* m_InventoryDecor = nullptr;
    lk::gui::CBaseWidget* m_HudDecor = nullptr;
    CTimedClipWidget* m_TaskClipActive = nullptr;

    bool m_RewardShown = false;
    bool m_TaskClipPlaying = false;
    uint16_t m_Difficulty = 0;
    int32_t m_LastRemark = 0;
    std::mt19937 m_RemarkRandom;
    std::uniform_int_distribution<int32_t> m_RemarkPick{0, 2};

    CNotepad m_Notepad;
};

// Puts the creator under the name into the widget creators, replacing an earlier one.
void RegisterWidgetCreator(const std::string& name, lk::gui::WidgetCreator creator);
// Puts "hud" into the widget creators.
void RegisterHudType();
} // namespace game
