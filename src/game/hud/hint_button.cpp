/*
 * Runs the hint button as a state machine that moves on when clips end. LoadFromTemplate
 * subscribes to the outside events: an applied hint enters through SetState, the menu pauses or
 * resumes the current clip, and a skin change calls RebindStateClips. The callbacks bound there
 * lead from free apply to normal, and from paid apply through refreshing and finish to normal.
 * m_State holds the number while ShowState changes only what is seen, so code that moves the
 * button on must update both. GetStateClip finds the clip for a state in the current skin.
 */
#include "game/hud/hint_button.h"

#include <cmath>

#include "game/base/game_functions.h"
#include "game/hud/hint_target_finder.h"
#include "game/hud/hud_events.h"
#include "game/hud/hud_state.h"
#include "game/widgets/skin_widget.h"
#include "game/widgets/timed_clip_widget.h"
#include "game/widgets/universal_button_widget.h"
#include "game/widgets/widget_events.h"
#include "gui/widget_types.h"

namespace game
{
namespace
{
// Relies on the State values running without gaps from kNormal to kFinish; the same numbers index
// GetStateNames.
bool IsValidState(int32_t state)
{
    return state >= CHintButton::kNormal && state <= CHintButton::kFinish;
}
} // namespace

CHintButton::CHintButton() = default;

CHintButton::~CHintButton() = default;

// The order must match the State enum, as a state is used directly as the index: kRefreshing, 3,
// gives "hint_normal_refreshing".
const std::array<CHintButton::Id, CHintButton::kStateCount>& CHintButton::GetStateNames()
{
    static const std::array<Id, kStateCount> names = {Id("hint_normal"), Id("hint_free_apply"), Id("hint_paid_apply"),
                                                      Id("hint_normal_refreshing"), Id("hint_normal_finish")};
    return names;
}

bool CHintButton::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    m_Area = FindChildAs<CUniversalButtonWidget>(Id("hint_area"), true);
    m_SkinWidget = FindChildAs<CSkinWidget>(Id("hint_skin"), true);
    const EventName menu("ingame_menu");
    On(WidgetEvents::Showing().Get(menu), [this](const WidgetRef&) { PauseStateClip(true); });
    On(WidgetEvents::Closed().Get(menu), [this](const WidgetRef&) { PauseStateClip(false); });
    // The finder's verdict picks the branch: only a hint that costs a recharge goes on to the
    // refreshing state.
    On(kHintAppliedPath.Get(),
       [this](const CHintTargetFinder& finder) { SetState(finder.m_CostsRecharge ? kPaidApply : kFreeApply, true); });
    if (m_SkinWidget)
        On(m_SkinWidget->SkinChanged, [this](const Id& skin, const Id& old) { RebindStateClips(skin, old); });
    if (m_Area)
        m_Area->SetPressedCallback([] { HintApplyEvent().Fire(); });
    // Comes after the SkinChanged subscription, so a skin switch it causes already reaches
    // RebindStateClips.
    SetSkin(Id("default_skin"), true);
    return ok;
}

// Walks from skin to state child to clip and gives null at the first step that fails. Passing a
// skin name reaches a skin that is not the one shown, which RebindStateClips needs for the old
// one.
CTimedClipWidget* CHintButton::GetStateClip(int32_t state, const Id* skin) const
{
    if (!m_SkinWidget || !IsValidState(state))
        return nullptr;
    lk::gui::CBaseWidget* shown = m_SkinWidget->GetShownChild();
    if (skin != nullptr)
    {
        const auto found = m_SkinWidget->GetChildren().find(*skin);
        shown = found != m_SkinWidget->GetChildren().end() ? found->second.get() : nullptr;
    }
    const auto* states = dynamic_cast<const CSwitchWidget*>(shown);
    if (states == nullptr)
        return nullptr;
    const Id& name = GetStateNames()[static_cast<size_t>(state)];
    const auto child = states->GetChildren().find(name);
    if (child == states->GetChildren().end())
        return nullptr;
    if (auto* clip = dynamic_cast<CTimedClipWidget*>(child->second.get()))
        return clip;
    // The state child may be a container instead of the clip itself; the clip is then a descendant
    // of the same name.
    return dynamic_cast<CTimedClipWidget*>(child->second->FindChild(name, true).get());
}

// The state indexes the name table unchecked, so callers must pass a valid one.
void CHintButton::ShowState(int32_t state)
{
    if (m_SkinWidget)
    {
        if (auto* states = dynamic_cast<CSwitchWidget*>(m_SkinWidget->GetShownChild()))
            states->ShowChildById(GetStateNames()[static_cast<size_t>(state)]);
    }
    if (!m_Area)
        return;
    // Presses are accepted only in the normal and finish states; while a hint is applied or
    // recharging the area is disabled.
    if (state == kNormal || state == kFinish)
        m_Area->SetFlags(m_Area->GetFlags() & ~kDisabled);
    else
        m_Area->AddFlags(kDisabled);
}

void CHintButton::SetState(int32_t state, bool fireReady)
{
    if (!IsValidState(state))
        return;
    ShowState(state);
    // Setting the current state again refreshes the picture but neither restarts the clip nor
    // fires the ready event.
    if (state == m_State)
        return;
    m_State = state;
    // A state entered anew plays its clip from the start.
    if (CTimedClipWidget* clip = GetStateClip(state))
        clip->Restart();
    if (state == kFinish && fireReady)
        HintReadyEvent().Fire();
}

void CHintButton::SetSkin(const Id& name, bool store)
{
    if (store)
        m_Skin = name;
    SkinEvent().Get(EventName("hint_skin")).Fire(name);
}

void CHintButton::RebindStateClips(const Id& /*newSkin*/, const Id& oldSkin)
{
    // The new skin is already the shown one here, so the old clip has to be looked up by name. A
    // progress of -1 marks that there was none.
    const CTimedClipWidget* old = GetStateClip(kRefreshing, &oldSkin);
    const float progress = old != nullptr ? old->GetProgress() : -1.0f;
    // Only the natural end of a clip that is not cycled moves the button on.
    const auto bind = [this](int32_t state, auto onEnd) {
        if (CTimedClipWidget* clip = GetStateClip(state))
            clip->SetFinishCallback([onEnd](CTimedClipWidget*, bool stopped) {
                if (!stopped)
                    onEnd();
            });
    };
    // Writes the state directly and restarts the clip even if the button was already normal, where
    // SetState would return early.
    const auto toNormal = [this] {
        ShowState(kNormal);
        m_State = kNormal;
        if (CTimedClipWidget* clip = GetStateClip(kNormal))
            clip->Restart();
    };
    bind(kPaidApply, [this] {
        ShowState(kRefreshing);
        m_State = kRefreshing;
        if (CTimedClipWidget* clip = GetStateClip(kRefreshing))
            clip->Restart();
    });
    bind(kFreeApply, toNormal);
    bind(kRefreshing, [this] {
        ShowState(kFinish);
        // Keeps the ready event from firing again when the button has already reached finish.
        if (m_State == kFinish)
            return;
        m_State = kFinish;
        if (CTimedClipWidget* clip = GetStateClip(kFinish))
            clip->Restart();
        HintReadyEvent().Fire();
    });
    bind(kFinish, toNormal);
    // The callbacks and the recharge time belong to the clip, not the button, so each newly shown
    // skin has to be given them again.
    if (m_Difficulty >= 0)
        SetRechargeTime(m_Difficulty);
    ShowState(m_State);
    if (m_State == kRefreshing)
    {
        // Progress is a fraction, so a recharge 0.4 done in the old skin goes on from 0.4 in the
        // new one, whatever the clips' lengths. Without an old clip it starts from 0.
        if (CTimedClipWidget* clip = GetStateClip(kRefreshing))
            clip->SetProgress(progress < 0.0f ? 0.0f : progress);
    }
}

void CHintButton::SetRechargeTime(int32_t difficulty)
{
    // Stored before the clip is looked up, so a difficulty given while the skin has no refreshing
    // clip is still applied at the next rebind.
    m_Difficulty = difficulty;
    if (CTimedClipWidget* clip = GetStateClip(kRefreshing))
        clip->SetVisualDuration(RechargeTimeForDifficulty(difficulty));
}

float CHintButton::GetRefreshProgress() const
{
    const CTimedClipWidget* clip = GetStateClip(kRefreshing);
    return clip != nullptr ? clip->GetProgress() : -1.0f;
}

void CHintButton::SetRefreshProgress(float progress)
{
    if (CTimedClipWidget* clip = GetStateClip(kRefreshing))
        clip->SetProgress(progress);
}

void CHintButton::PauseStateClip(bool pause)
{
    CTimedClipWidget* clip = GetStateClip(m_State);
    if (clip == nullptr)
        return;
    if (pause)
        clip->Pause();
    else
        clip->Resume();
}

void CHintButton::SaveState(CHintButtonState& state) const
{
    state.m_State = m_State;
    // Without a refreshing clip this is -1 and is saved as such; RestoreState turns it into 0.
    float time = GetRefreshProgress();
    if (std::isnan(time))
        time = 0.0f;
    // Before its recharge starts the clip still holds what the last one left; a game loaded from here recharges
    // in full.
    if (m_State == kPaidApply && time >= 0.0f)
        time = 0.0f;
    state.m_Time = time;
    state.m_Skin = m_Skin;
}

bool CHintButton::RestoreState(const CHintButtonState& state)
{
    // A shown hint is not shown again; a state the save file should not hold starts afresh.
    int32_t restored = state.m_State;
    // A paid hint was already shown, so its recharge is still owed: kPaidApply comes back as
    // kRefreshing, while free apply and finish come back as normal.
    if (restored == kFreeApply || restored == kFinish || !IsValidState(restored))
        restored = kNormal;
    else if (restored == kPaidApply)
        restored = kRefreshing;
    // The skin goes first, so that the state and clip looked up below are those of the restored
    // skin.
    SetSkin(state.m_Skin.Get(), true);
    ShowState(restored);
    // Bypasses SetState, so loading a game does not fire the ready event.
    if (restored != m_State)
        m_State = restored;
    if (restored == kRefreshing)
    {
        float time = state.m_Time;
        // Written as a negated range test so that NaN fails it too: NaN, -1 and 1.2 all become 0,
        // while 0.4 is kept.
        if (!(time >= 0.0f && time <= 1.0f))
            time = 0.0f;
        if (CTimedClipWidget* clip = GetStateClip(kRefreshing))
        {
            // Restart goes back to the beginning, so the saved progress must be set after it.
            clip->Restart();
            clip->SetProgress(time);
        }
    }
    return true;
}

lk::gui::WidgetPtr CreateHintButton()
{
    return new CHintButton();
}

void RegisterHintButtonType()
{
    lk::gui::GetWidgetCreators()["hint_button"] = CreateHintButton;
}
} // namespace game
