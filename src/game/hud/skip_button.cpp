/*
 * Runs a button through three states, with the clips themselves driving the change: the end of the
 * recharging clip leads to ready, and the end of the ready clip to recharged. SetState is where
 * the state, the visible clip and the click area change together. The clip map is filled by
 * LoadFromTemplate; while it is empty, state changes, recharge time and pausing do nothing. The
 * description panel is independent of this and just fills its label and slides in.
 */
#include "game/hud/skip_button.h"

#include "core/diag/log.h"
#include "game/base/game_functions.h"
#include "game/base/signal_hub.h"
#include "game/hud/hud.h"
#include "game/hud/hud_events.h"
#include "game/widgets/timed_clip_widget.h"
#include "game/widgets/widget_events.h"
#include "gui/widgets/label_widget.h"

namespace game
{
using Id = lk::String<char, 88>;

namespace
{
constexpr uint32_t kOff = lk::gui::CBaseWidget::kHidden | lk::gui::CBaseWidget::kDisabled;
// Indexed by the State value, so the order must follow the enum: 0 recharged, 1 recharging, 2
// ready.
constexpr const char* kStateClipIds[] = {"skip_normal", "skip_normal_refreshing", "skip_normal_finish"};
} // namespace

void CMinigameDescriptionWidget::ShowText(const std::u16string& text)
{
    if (auto* label = dynamic_cast<lk::gui::CLabelWidget*>(FindChild(Id("minigame_description_text"), true).get()))
    {
        label->SetText(text);
        label->SetAutoScaleMode(lk::gui::CLabelWidget::kAutoScaleMinor);
    }
    SlideIn(true);
}

CSkipButton::CSkipButton() = default;

CSkipButton::~CSkipButton()
{
    CSignalHub::GetInstance().DisconnectAll(this);
    m_StateClips.clear();
}

bool CSkipButton::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    m_ClickArea = dynamic_cast<lk::gui::CWidget*>(FindChild(Id("click_area"), true).get());
    // Emptied before the search, so that a reload that lacks clips leaves the button inert instead
    // of holding clips from the earlier load.
    m_StateClips.clear();
    std::map<int32_t, CTimedClipWidget*> clips;
    std::string missing;
    for (int32_t state = kRecharged; state <= kReady; ++state)
    {
        const char* id = kStateClipIds[state];
        if (auto* clip = dynamic_cast<CTimedClipWidget*>(FindChild(Id(id), true).get()))
            clips[state] = clip;
        else
            missing += std::string(missing.empty() ? "" : ", ") + id;
    }
    if (!missing.empty())
    {
        // The states would show and start clips that are not there: the button does nothing.
        LK_LOG("game", 3, "skip button '%s' lacks its timed clips %s; it stays inert", GetId().c_str(),
               missing.c_str());
        return ok;
    }
    // The map is taken over only when complete. It therefore holds either nothing or all three
    // states, which is why the lookups by [] below can't insert a null clip.
    m_StateClips = std::move(clips);
    // SetState stops the clips itself, so a stopped clip must not count as a finished one, or a
    // stop could trigger another state change.
    m_StateClips[kRecharging]->SetFinishCallback([this](CTimedClipWidget*, bool stopped) {
        if (!stopped)
            SetState(kReady, true);
    });
    m_StateClips[kReady]->SetFinishCallback([this](CTimedClipWidget*, bool stopped) {
        if (!stopped)
            SetState(kRecharged, true);
    });
    SetState(kRecharged, false);
    const EventName menu("ingame_menu");
    On(WidgetEvents::Showing().Get(menu), [this](const WidgetRef&) { SetPaused(true); });
    On(WidgetEvents::Closed().Get(menu), [this](const WidgetRef&) { SetPaused(false); });
    return ok;
}

void CSkipButton::Reset()
{
    SetState(kRecharging, true);
}

void CSkipButton::SetState(int32_t state, bool announce)
{
    if (m_StateClips.empty())
        return;
    m_State = state;
    // The current clip is stopped and hidden along with the others; the one wanted is then shown
    // and restarted, so setting the same state again begins it anew.
    for (const auto& [each, clip] : m_StateClips)
    {
        clip->Stop();
        clip->AddFlags(kOff);
    }
    if (const auto shown = m_StateClips.find(state); shown != m_StateClips.end())
    {
        shown->second->SetFlags(shown->second->GetFlags() & ~kOff);
        shown->second->Restart();
    }
    if (m_ClickArea)
    {
        // Ready and recharged both accept clicks. This also switches the area back on after
        // OnEvent turned it off for a press.
        if (state == kRecharging)
            m_ClickArea->AddFlags(kDisabled);
        else
            m_ClickArea->SetFlags(m_ClickArea->GetFlags() & ~kDisabled);
    }
    // Fired last, so listeners find the button already in the ready state with its clip running.
    if (state == kReady && announce)
        SkipReadyEvent().Fire();
}

void CSkipButton::SetRechargeDifficulty(const int& level)
{
    // Looked up with find, because [] would add a null entry to an inert button's empty map and
    // make it pass for a bound one.
    if (const auto clip = m_StateClips.find(kRecharging); clip != m_StateClips.end())
        clip->second->SetVisualDuration(RechargeTimeForDifficulty(level));
}

void CSkipButton::SetPaused(bool paused)
{
    // Acts on the clip of the current state, so the ready animation is held too, not just the
    // recharge.
    const auto clip = m_StateClips.find(m_State);
    if (clip == m_StateClips.end())
        return;
    if (paused)
        clip->second->Pause();
    else
        clip->second->Resume();
}

void CSkipButton::OnEvent(const std::string& name, lk::gui::CBaseWidget* sender)
{
    if (sender && name == "pressed" && sender->GetId() == Id("click_area"))
    {
        // Switched off before anything is announced: a second press can't apply again, and a
        // handler that changes the state has the last word on the area.
        if (m_ClickArea)
            m_ClickArea->AddFlags(kDisabled);
        lk::gui::CWidget::OnEvent("on_skip_button_pressed", this);
        SkipApplyEvent().Fire();
        return;
    }
    CLayoutWidget::OnEvent(name, sender);
}

lk::gui::WidgetPtr CreateMinigameDescriptionWidget()
{
    return new CMinigameDescriptionWidget();
}

lk::gui::WidgetPtr CreateSkipButton()
{
    return new CSkipButton();
}

void RegisterMinigameDescriptionWidgetType()
{
    RegisterWidgetCreator("minigame_description_widget", CreateMinigameDescriptionWidget);
}

void RegisterSkipButtonType()
{
    RegisterWidgetCreator("skip_button", CreateSkipButton);
}
} // namespace game
