/*
 * Connects the game's signals to the HUD's child widgets and decides which of them are on screen.
 * The visible set follows from a single mode: a table built after the template load lists the
 * widgets of each mode, and SetMode hides and shows by it. Minigames stack the mode they cover and
 * return to it, while hidden-object searches go back to the scene mode. The child pointers are not
 * owned and stay null when the template lacks a child, so their users check them first. Selection,
 * rewards and the task list run through OnEvent, and SaveState and RestoreState carry the panels,
 * the mode and the stack across a save.
 */
#include "game/hud/hud.h"

#include <algorithm>
#include <utility>

#include "core/diag/log.h"
#include "core/misc/virtual_keys.h"
#include "game/base/game_functions.h"
#include "game/base/game_interfaces.h"
#include "game/base/signal_hub.h"
#include "game/hud/hint_button.h"
#include "game/hud/hint_widget.h"
#include "game/hud/hog_lists.h"
#include "game/hud/hud_state.h"
#include "game/hud/inventory.h"
#include "game/hud/inventory_action_hog.h"
#include "game/hud/inventory_cell.h"
#include "game/hud/inventory_item.h"
#include "game/hud/say_widget.h"
#include "game/hud/skip_button.h"
#include "game/hud/task_widget.h"
#include "game/hud/inventory_text_hog.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"
#include "game/scene/active_object.h"
#include "game/scene/hog.h"
#include "game/scene/minigame.h"
#include "game/scene/scene_events.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/slide_widget.h"
#include "game/widgets/timed_clip_widget.h"
#include "game/widgets/widget_events.h"

namespace game
{
// The connections are made before a template is loaded, so a handler can run while the child
// pointers are still null and has to allow for that.
CHud::CHud() : m_RemarkRandom(std::random_device{}())
{
    CSignalHub& hub = CSignalHub::GetInstance();
    // The hint markers stand at screen positions worked out from scene points, so a scroll leaves
    // them in the wrong place until they are placed again.
    hub.GetSceneScrolledSignal().Connect(this, [this](qe::CSceneView&) {
        if (m_Hint)
            m_Hint->Reposition();
    });
    hub.GetHogSignals().m_HogClicked.Connect(this, [this] { DeselectActiveObject(); });
    On(MinigameStartedEvent(), [this](const MinigamePtr& minigame) {
        if (minigame)
            OnMinigameStarted(*minigame);
    });
    On(HogStartedEvent(), [this](CHog* hog) {
        if (hog)
            OnHogStarted(*hog);
    });
    On(MinigameClosedEvent(), [this](const MinigamePtr& minigame) {
        if (minigame)
            OnMinigameClosed(*minigame);
    });
    // Goes straight to the scene mode without using the stack, because OnHogStarted puts nothing
    // on it.
    On(HogClosedEvent(), [this](CHog*) { SetMode(static_cast<int32_t>(HudMode::Scene)); });
    On(HogCompletedEvent(), [this](CHog* hog) {
        if (hog)
            ShowHogReward(hog->GetRewardObject());
    });
    On(kProfileModifiedPath.Get(), [this](CProfile* profile) { ApplyProfileOptions(profile); });
    hub.ProfileLoaded.Connect(this, [this](CProfile& profile) { ApplyProfileOptions(&profile); });
    hub.m_HeldItemUsed.Connect(this, [this](qe::CSceneObject&) { SayFailedUse(); });
    hub.m_UnassembledItemClicked.Connect(this, [this](CInventoryItem&) {
        if (m_Say)
            m_Say->Say(u"$512");
    });
    CSignalHub::HudSignals& hud = hub.GetHudSignals();
    hud.m_SetInventoryMode.Connect(this,
                                   [this](int32_t mode, qe::CScene* scene) { OnInventoryModeChanged(mode, scene); });
    hud.m_TakeInteractive.Connect(this, [this](CInventoryItem& item) {
        if (CInventory* inventory = GetInventory())
            inventory->TakeItem(item, false);
    });
    hud.m_TakeComposite.Connect(this, [this](CInventoryItem& item) {
        if (CInventory* inventory = GetInventory())
            inventory->TakeItem(item, false);
    });
    hud.m_Remove.Connect(this, [this](CInventoryItem& item) { OnRemoveRequested(item); });
    hud.m_ActionHogObjectState.Connect(this, [this](CInventoryItem& item) {
        if (m_ActionHogInventory)
            m_ActionHogInventory->TakeItem(item, true);
    });
    hud.m_FinishActionHog.Connect(this, [this](CInventoryItem& item) { ShowHogReward(item.m_Object); });
    hud.m_HideInventory.Connect(this, [this] {
        if (CInventory* inventory = GetInventory())
            inventory->SlideOut(false);
    });
    hud.TaskAdded.Connect(this, [this](int32_t task, bool notify) { OnTaskAdded(task, notify); });
}

CHud::~CHud()
{
    // The handlers connected to the hub capture this HUD, so a signal fired after its end would
    // reach a dead object.
    CSignalHub::GetInstance().DisconnectAll(this);
}

// The copy makes its own connections in its constructor and takes over just the mode and its
// stack. Child pointers and the mode table are not copied, as they would lead to this HUD's
// children; the copy gets its own by loading.
lk::gui::WidgetPtr CHud::Clone() const
{
    auto* copy = new CHud();
    copy->m_Mode = m_Mode;
    copy->m_ModeStack = m_ModeStack;
    return copy;
}

bool CHud::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    // Both hold bare pointers to children from an earlier load. They have to be empty because the
    // load below and BuildModeTable append to them.
    m_ModeWidgets.clear();
    m_Inventories.clear();
    // Every panel made while this template loads is one of the HUD's.
    RegisterWidgetCreator("inventory_widget", [this] {
        auto* inventory = new CInventory();
        m_Inventories.push_back(inventory);
        return lk::gui::WidgetPtr(inventory);
    });
    const bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    // Takes the place of the creator above, which captures this HUD. Left registered, that one
    // would add panels made elsewhere to this list and could be called after the HUD is gone.
    RegisterInventoryWidgetType();
    const auto main = std::find_if(m_Inventories.begin(), m_Inventories.end(),
                                   [](const CInventory* inventory) { return inventory->GetId() == Id("inventory"); });
    // Brings the main panel to the front by a swap: panels loaded as a, b, inventory end up as
    // inventory, b, a. Saved records are matched to panels by position, so changing this order
    // would give old saves to the wrong panels.
    if (main != m_Inventories.end())
        std::iter_swap(m_Inventories.begin(), main);
    BindChildren();
    if (m_TaskClipActive)
    {
        m_TaskClipActive->SetFlags(lk::gui::CBaseWidget::kHidden | lk::gui::CBaseWidget::kDisabled);
        // Clearing the flag here is what lets OnTaskAdded start the clip again.
        m_TaskClipActive->SetFinishCallback([this](CTimedClipWidget* clip, bool) {
            m_TaskClipPlaying = false;
            clip->SetFlags(lk::gui::CBaseWidget::kHidden | lk::gui::CBaseWidget::kDisabled);
        });
    }
    // Has to come after BindChildren, whose pointers it copies, and before SetMode, which does its
    // hiding and showing by this table.
    BuildModeTable();
    // The reward panel is in no mode's list, so SetMode would not hide it.
    if (m_HogReward)
        m_HogReward->AddFlags(lk::gui::CBaseWidget::kHidden | lk::gui::CBaseWidget::kDisabled);
    SetMode(static_cast<int32_t>(HudMode::Scene));
    // Hands the difficulty to the buttons that have just been bound; a profile signal that came
    // earlier could not reach them. Without a current profile nothing changes.
    ApplyProfileOptions(CProfileManager::GetInstance().GetCurrentProfile().get());
    // The in-game menu freezes the whole HUD while it is up.
    const EventName menu("ingame_menu");
    constexpr uint32_t kFrozen =
        lk::gui::CBaseWidget::kDisabled | lk::gui::CBaseWidget::kEffectsFrozen | lk::gui::CBaseWidget::kChildrenFrozen;
    On(WidgetEvents::Showing().Get(menu), [this](const WidgetRef&) { AddFlags(kFrozen); });
    On(WidgetEvents::Closed().Get(menu), [this](const WidgetRef&) { SetFlags(GetFlags() & ~kFrozen); });
    return ok;
}

// Looks each child up by id and keeps it if it has the expected type. A cast of null gives null,
// so a missing child and one of the wrong type end up the same.
void CHud::BindChildren()
{
    const auto find = [this](const char* id) { return FindChild(Id(id), true).get(); };
    m_NotepadContainer = find("notepad_container");
    m_ActiveObject = dynamic_cast<CActiveObject*>(find("active_object"));
    m_ActionHogInventory = dynamic_cast<CInventoryActionHog*>(find("action_hog_inventory"));
    m_TextHogInventory = dynamic_cast<CInventoryTextHog*>(find("text_hog_inventory"));
    m_HintButtonWidget = dynamic_cast<CHintButton*>(find("hint_button"));
    m_Hint = dynamic_cast<CHintWidget*>(find("hint"));
    m_HogTextList = dynamic_cast<CHogTextListWidget*>(find("hog_text_list"));
    m_HogShapeList = dynamic_cast<CHogShapeListWidget*>(find("hog_shape_list"));
    m_HogReward = dynamic_cast<CHogRewardWidget*>(find("hog_reward"));
    m_MenuContainer = find("menu_container");
    m_MinigameDescription = dynamic_cast<CMinigameDescriptionWidget*>(find("minigame_description"));
    m_SkipMinigame = dynamic_cast<CSkipButton*>(find("skip_minigame"));
    m_Say = dynamic_cast<CSayWidget*>(find("say"));
    m_Task = dynamic_cast<CTaskWidget*>(find("task"));
    m_InventoryDecor = find("inventory_decor");
    m_HudDecor = find("hud_decor");
    m_TaskClipActive = dynamic_cast<CTimedClipWidget*>(find("task_clip_active"));

    // The HUD leans on these; without one, every step that needs it is left out.
    std::string missing;
    // Plain void pointers let children of different types share one table, since it only asks
    // whether each is there. Children outside this table, such as the hint or the hidden-object
    // lists, may be absent without a message.
    const std::pair<const char*, const void*> required[] = {
        {"inventory", GetInventory()},          {"notepad_container", m_NotepadContainer},
        {"active_object", m_ActiveObject},      {"menu_container", m_MenuContainer},
        {"inventory_decor", m_InventoryDecor},  {"hud_decor", m_HudDecor},
        {"task_clip_active", m_TaskClipActive},
    };
    for (const auto& [id, child] : required)
    {
        if (!child)
            missing += std::string(missing.empty() ? "" : ", ") + id;
    }
    // Some panel was found, but the one at the front is not the main one. This cannot name the
    // inventory twice, as the table above reports it only when there is no panel at all.
    if (GetInventory() && GetInventory()->GetId() != Id("inventory"))
        missing += std::string(missing.empty() ? "" : ", ") + "inventory";
    if (!missing.empty())
        LK_LOG("game", 2, "hud: the template '%s' lacks its children %s", GetId().c_str(), missing.c_str());
}

// Lists the widgets that belong to each mode; one widget may stand in several lists. A widget in
// none of them, such as the task list or the reward panel, is left alone by mode changes and must
// be shown and hidden elsewhere.
void CHud::BuildModeTable()
{
    lk::gui::CBaseWidget* inventory = GetInventory();
    const auto put = [this](HudMode mode, std::initializer_list<lk::gui::CBaseWidget*> widgets) {
        std::vector<lk::gui::CBaseWidget*>& list = m_ModeWidgets[static_cast<int32_t>(mode)];
        for (lk::gui::CBaseWidget* widget : widgets)
        {
            // Leaving out the missing children here is what allows SetMode to use the pointers
            // unchecked.
            if (widget)
                list.push_back(widget);
        }
    };
    put(HudMode::Scene,
        {m_MenuContainer, inventory, m_HintButtonWidget, m_NotepadContainer, m_InventoryDecor, m_HudDecor});
    put(HudMode::Minigame,
        {m_MenuContainer, m_MinigameDescription, m_SkipMinigame, m_NotepadContainer, m_InventoryDecor, m_HudDecor});
    put(HudMode::HogTextList, {m_MenuContainer, m_HintButtonWidget, m_HogTextList, m_InventoryDecor, m_HudDecor});
    put(HudMode::HogShapeList, {m_MenuContainer, m_HintButtonWidget, m_HogShapeList, m_InventoryDecor, m_HudDecor});
    put(HudMode::ActionHog,
        {m_MenuContainer, m_ActionHogInventory, m_HintButtonWidget, m_NotepadContainer, m_InventoryDecor, m_HudDecor});
    put(HudMode::TextHog,
        {m_MenuContainer, m_TextHogInventory, m_HintButtonWidget, m_NotepadContainer, m_InventoryDecor, m_HudDecor});
}

// Hides the widgets of the other modes first and then shows those of the new one. The menu
// container, for example, is in both the scene and the minigame list: the first pass hides it and
// the second brings it back. In the opposite order it would stay hidden. The mode stack is not
// touched, so callers that need a way back push the old mode themselves.
void CHud::SetMode(int32_t mode)
{
    constexpr uint32_t kOff = lk::gui::CBaseWidget::kHidden | lk::gui::CBaseWidget::kDisabled;
    m_Mode = mode;
    for (const auto& [each, widgets] : m_ModeWidgets)
    {
        if (each == mode)
            continue;
        for (lk::gui::CBaseWidget* widget : widgets)
            widget->AddFlags(kOff);
    }
    const auto shown = m_ModeWidgets.find(mode);
    // A mode without a list leaves everything in the table hidden. Before the template is loaded
    // the table is empty, and the call does no more than store the mode.
    if (shown == m_ModeWidgets.end())
        return;
    for (lk::gui::CBaseWidget* widget : shown->second)
        widget->SetFlags(widget->GetFlags() & ~kOff);
}

void CHud::OnMinigameStarted(CMinigame& minigame)
{
    if (!minigame.UsesMinigameHud())
        return;
    // Pushed before SetMode overwrites it. From the scene the stack becomes Scene; a second
    // minigame started on top makes it Scene, Minigame, and closing the two returns to Minigame
    // and then to Scene.
    m_ModeStack.push_back(m_Mode);
    SetMode(static_cast<int32_t>(HudMode::Minigame));
    if (m_MinigameDescription)
        m_MinigameDescription->ShowText(MakeStringRef(minigame.GetSayHintId()));
    if (m_SkipMinigame)
        m_SkipMinigame->Reset();
}

void CHud::OnMinigameClosed(CMinigame& minigame)
{
    // The same test as at the start keeps pushes and pops in pairs: a minigame that did not change
    // the mode must not take another's entry off the stack.
    if (!minigame.UsesMinigameHud())
        return;
    // The answer when the stack is empty, so a close without a matching start still ends in a
    // usable mode.
    int32_t mode = static_cast<int32_t>(HudMode::Scene);
    if (!m_ModeStack.empty())
    {
        mode = m_ModeStack.back();
        m_ModeStack.pop_back();
    }
    SetMode(mode);
}

void CHud::OnHogStarted(CHog& hog)
{
    const bool shapes = hog.IsTextureListView();
    SetMode(static_cast<int32_t>(shapes ? HudMode::HogShapeList : HudMode::HogTextList));
    // The two lists are of different classes, so one branch is cast to their common base to give
    // the expression a single type. The mode has changed by now even if the list is missing.
    CHogListWidget* list = shapes ? static_cast<CHogListWidget*>(m_HogShapeList) : m_HogTextList;
    if (!list)
        return;
    // Removes the entries of the previous search, whose objects would otherwise stay in the list
    // beside the new ones.
    list->Clear();
    for (qe::CSceneObject* object : hog.GetObjects())
        list->AddObject(object);
    list->SlideIn(true);
}

// The number received is an InventoryMode, which is a different enumeration from HudMode and is
// translated case by case. An unknown value leaves the HUD as it is.
void CHud::OnInventoryModeChanged(int32_t mode, qe::CScene* scene)
{
    switch (static_cast<InventoryMode>(mode))
    {
    case InventoryMode::Normal:
        SetMode(static_cast<int32_t>(HudMode::Scene));
        break;
    case InventoryMode::HogAction:
        SetMode(static_cast<int32_t>(HudMode::ActionHog));
        if (m_ActionHogInventory)
            m_ActionHogInventory->SetScene(scene);
        break;
    case InventoryMode::HogText:
        SetMode(static_cast<int32_t>(HudMode::TextHog));
        if (m_TextHogInventory)
            m_TextHogInventory->SetScene(scene);
        break;
    default:
        break;
    }
}

// The current mode decides which panel loses the item. In modes other than these two no panel is
// changed, but the held object is let go in every case, so that a removed item does not stay in
// hand.
void CHud::OnRemoveRequested(CInventoryItem& item)
{
    if (m_Mode == static_cast<int32_t>(HudMode::Scene))
    {
        if (CInventory* inventory = GetInventory())
            static_cast<void>(inventory->RemoveItem(item));
    }
    else if (m_Mode == static_cast<int32_t>(HudMode::ActionHog))
    {
        if (m_ActionHogInventory)
            static_cast<void>(m_ActionHogInventory->RemoveItem(item));
    }
    DeselectActiveObject();
}

void CHud::OnTaskAdded(int32_t /*task*/, bool notify)
{
    // While the clip is running, further tasks do not restart it, so two tasks added together give
    // one clip. The finish callback set in LoadFromTemplate ends this state.
    if (!notify || m_TaskClipPlaying || !m_TaskClipActive)
        return;
    m_TaskClipPlaying = true;
    m_TaskClipActive->SetFlags(m_TaskClipActive->GetFlags() &
                               ~(lk::gui::CBaseWidget::kHidden | lk::gui::CBaseWidget::kDisabled));
    m_TaskClipActive->Restart();
}

// Runs both on profile signals and at the end of the template load, so the buttons get the
// difficulty whichever comes first. A null profile keeps the last value.
void CHud::ApplyProfileOptions(CProfile* profile)
{
    if (!profile)
        return;
    // The skip button reads it once it is bound.
    m_Difficulty = profile->GetOptions().m_Difficulty;
    if (m_HintButtonWidget)
        m_HintButtonWidget->SetRechargeTime(m_Difficulty);
    if (m_SkipMinigame)
        m_SkipMinigame->SetRechargeDifficulty(m_Difficulty);
}

void CHud::SayFailedUse()
{
    // The picked number is used as an index unchecked, so the range of m_RemarkPick has to stay
    // within the table if remarks are added or removed. The choice is remembered even when there
    // is no widget to say it.
    m_LastRemark = kFailedUseRemarks[static_cast<size_t>(m_RemarkPick(m_RemarkRandom))];
    if (m_Say)
        m_Say->SayById(m_LastRemark);
}

void CHud::DeselectActiveObject()
{
    if (m_ActiveObject)
        m_ActiveObject->Deselect();
}

void CHud::OnEvent(const std::string& name, lk::gui::CBaseWidget* sender)
{
    if (sender && name == "pressed")
    {
        // Comes before the test below, which would otherwise swallow this press while the panel is
        // up. TakeHogReward then clears m_RewardShown, so the press can go on to the base class if
        // the window is not busy.
        if (sender->GetId() == Id("take_reward"))
            TakeHogReward();
        const IGameWindow* window = GetGameWindowInterface();
        // Returning here also skips the base class, so other buttons do nothing while a reward
        // waits or the window is busy.
        if (m_RewardShown || (window && window->IsBusy()))
            return;
        if (sender->GetId() == Id("task_button"))
            ToggleTaskList();
    }
    else if (sender && (name == "on_inventory_item_removed" || name == "on_item_deselected"))
        DeselectActiveObject();
    else if (sender && name == "on_item_selected")
    {
        // The event carries no item, so it is read from the cell that sent it. A sender of another
        // type changes nothing here and is passed on to the base class.
        auto* cell = dynamic_cast<CInventoryCell*>(sender);
        if (cell && m_ActiveObject)
            m_ActiveObject->Select(cell->GetItem().m_Object);
    }
    CLayoutWidget::OnEvent(name, sender);
}

// A release that no child handled, and that does not fall on a clickable HUD, closes the remark
// and the task list. It still returns false, so the release is not reported as used. The broadcast
// pass leaves before that and closes nothing.
bool CHud::OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    m_MouseUpEvent.Fire(point);
    if (lk::gui::CWidget::OnMouseUp(point, button, modifiers, pass))
        return true;
    if (pass == kBroadcastPass)
        return false;
    if (IsClickable())
        return true;
    if (m_Say)
        m_Say->SlideOut(false);
    if (m_Task && !m_Task->IsHidden())
        m_Task->Close(false);
    return false;
}

void CHud::ToggleTaskList()
{
    if (!m_Task)
        return;
    // Either flag alone counts as closed, so a list that is visible but disabled is opened rather
    // than closed.
    if (m_Task->GetFlags() & (lk::gui::CBaseWidget::kDisabled | lk::gui::CBaseWidget::kHidden))
        m_Task->Open(false);
    else
        m_Task->Close(false);
}

bool CHud::OnKeyDown(int32_t key, uint32_t /*modifiers*/, intptr_t /*raw*/, int /*pass*/)
{
    // Escape stands in for the take button. As long as the panel does not count as hidden the key
    // is used up, even when TakeHogReward finds nothing left to take.
    if (key != lk::core::kKeyEscape || !m_HogReward || m_HogReward->IsHidden())
        return false;
    TakeHogReward();
    return true;
}

void CHud::ShowHogReward(qe::CSceneObject* reward)
{
    // A search without a reward has nothing to take: an empty panel would only hold the player up.
    if (!m_HogReward || !reward)
        return;
    m_HogReward->SetReward(reward);
    m_HogReward->SetFlags(m_HogReward->GetFlags() & ~lk::gui::CBaseWidget::kHidden);
    // From here until TakeHogReward, OnEvent holds back other button presses.
    m_RewardShown = true;
    auto effect = boost::intrusive_ptr<CWindowAppearEffect>(new CWindowAppearEffect());
    effect->m_AlphaStart = 0.1f;
    m_HogReward->Show(effect);
}

void CHud::TakeHogReward()
{
    if (!m_RewardShown || !m_HogReward)
        return;
    // Cleared before the effect starts, so a second press or Escape during the fade cannot take
    // the reward twice.
    m_RewardShown = false;
    auto effect = boost::intrusive_ptr<CWindowAppearEffect>(new CWindowAppearEffect());
    effect->m_AlphaStart = 0.1f;
    // The item reaches the inventory when the effect finishes, not at the press. The callback has
    // to be in place before Hide is given the effect.
    effect->m_FinishCallback = [this] { OnHogRewardTaken(); };
    effect->Reverse();
    m_HogReward->Hide(effect);
}

// The last step of taking a reward: the panel is hidden, the object goes into the inventory and
// the event is sent. The event comes last, so its listeners run after the inventory has been given
// the item, and it is sent even if there was none.
void CHud::OnHogRewardTaken()
{
    if (m_HogReward)
        m_HogReward->AddFlags(lk::gui::CBaseWidget::kHidden);
    qe::CSceneObject* reward = m_HogReward ? m_HogReward->GetReward() : nullptr;
    if (reward)
    {
        if (CInventory* inventory = GetInventory())
            inventory->TakeItem(CInventoryItem(reward, nullptr, 1, 1), false);
    }
    OnEvent("on_hog_reward_taken", this);
}

namespace
{
// A save file is outside input: a mode it holds that the HUD does not have is the scene mode.
int32_t SavedMode(int32_t mode, const char* what)
{
    // Relies on Scene being the first and TextHog the last of the modes. A mode added outside that
    // range would be turned back to the scene mode on restore.
    if (mode >= static_cast<int32_t>(HudMode::Scene) && mode <= static_cast<int32_t>(HudMode::TextHog))
        return mode;
    LK_LOG("game", 2, "hud: the saved %s %d is no mode: the scene mode is taken", what, mode);
    return static_cast<int32_t>(HudMode::Scene);
}
} // namespace

void CHud::SaveState(CHudState& state) const
{
    if (m_Task)
        m_Task->SaveState(state.m_TaskList);
    // The records are matched to the panels by index, so there must be as many of them before the
    // loop writes. The order is the one LoadFromTemplate settled.
    state.m_Inventories.Resize(m_Inventories.size());
    for (size_t i = 0; i < m_Inventories.size(); ++i)
        m_Inventories[i]->SaveState(state.m_Inventories[i]);
    if (m_ActionHogInventory)
        m_ActionHogInventory->SaveState(state.m_ActionHog);
    if (m_TextHogInventory)
        m_TextHogInventory->SaveState(state.m_TextHog);
    if (m_HintButtonWidget)
        m_HintButtonWidget->SaveState(state.m_HintButton);
    m_Notepad.SaveState(state.m_Notepad);
    // A minigame's mode is saved as the mode it passes back to; the live mode stays what is shown.
    int32_t mode = m_Mode;
    if (mode == static_cast<int32_t>(HudMode::Minigame))
    {
        // Searches from the newest entry down for one that is not a minigame. With Minigame shown
        // over a stack of Scene, Minigame, it passes the upper entry and saves Scene.
        const auto under = std::find_if(m_ModeStack.rbegin(), m_ModeStack.rend(),
                                        [](int32_t each) { return each != static_cast<int32_t>(HudMode::Minigame); });
        mode = under != m_ModeStack.rend() ? *under : static_cast<int32_t>(HudMode::Scene);
    }
    state.m_State = mode;
    // Emptied first, because the record may still hold the stack of an earlier save.
    state.m_PreviousStates.Clear();
    for (const int32_t previous : m_ModeStack)
        state.m_PreviousStates.Append() = previous;
}

// Stops at the first part that fails and returns false. Parts restored before that keep their new
// state, while the mode and the stack are still the old ones, so a caller must not treat a failure
// as if nothing had changed.
bool CHud::RestoreState(const CHudState& state, qe::CLevel* level)
{
    const auto& records = state.m_Inventories.GetElements();
    // Runs to the shorter of the two counts: with three panels and two records the third panel is
    // left as it is, and surplus records are ignored.
    for (size_t i = 0; i < m_Inventories.size() && i < records.size(); ++i)
    {
        if (!m_Inventories[i]->RestoreState(*records[i], level))
            return false;
    }
    if (m_ActionHogInventory && !m_ActionHogInventory->RestoreState(state.m_ActionHog, level))
        return false;
    if (m_TextHogInventory && !m_TextHogInventory->RestoreState(state.m_TextHog, level))
        return false;
    if (m_HintButtonWidget && !m_HintButtonWidget->RestoreState(state.m_HintButton))
        return false;
    if (!m_Notepad.RestoreState(state.m_Notepad))
        return false;
    if (m_Task && !m_Task->RestoreState(state.m_TaskList))
        return false;
    // Set after the panels have been restored, and passed through SavedMode because the number
    // comes from the save. The entries of the stack get the same check.
    SetMode(SavedMode(state.m_State, "mode"));
    // The saved stack replaces the live one: a restore over a HUD in play would otherwise add to what it holds.
    m_ModeStack.clear();
    for (const auto& previous : state.m_PreviousStates.GetElements())
        m_ModeStack.push_back(SavedMode(*previous, "earlier mode"));
    return true;
}

// An existing creator of the same name is replaced. LoadFromTemplate depends on this to put in its
// own inventory creator for the length of the load.
void RegisterWidgetCreator(const std::string& name, lk::gui::WidgetCreator creator)
{
    lk::gui::GetWidgetCreators()[name] = std::move(creator);
}

void RegisterHudType()
{
    RegisterWidgetCreator("hud", [] { return lk::gui::WidgetPtr(new CHud()); });
}
} // namespace game
