/*
 * Drives the notepad button through its child switch "states": at rest, writing, opening and
 * closing. Events start steps, timed actions whose length comes from the clip of the same name and
 * whose completion decides what follows. m_Pending names the step a later request has to wait for;
 * such a request hooks onto that step's completion instead of cutting it short. An opening ends in
 * OpenWindow, and the closing of the notepad window starts the closing step, which leads back to
 * rest.
 */
#include "game/hud/notepad_button.h"

#include "app/application.h"
#include "core/diag/log.h"
#include "game/base/game_functions.h"
#include "game/base/game_interfaces.h"
#include "game/hud/hud.h"
#include "game/hud/hud_events.h"
#include "game/hud/notepad.h"
#include "game/hud/notepad_window.h"
#include "game/widgets/switch_widget.h"
#include "game/widgets/timed_clip_widget.h"
#include "game/widgets/universal_button_widget.h"

namespace game
{
using Id = lk::String<char, 88>;

namespace
{
constexpr const char* kInactive = "inactive";
constexpr const char* kWriting = "writing";
constexpr const char* kOpening = "opening";
constexpr const char* kClosing = "closing";
} // namespace

CNotepadButtonWidget::CNotepadButtonWidget() = default;

CNotepadButtonWidget::~CNotepadButtonWidget()
{
    if (m_Pending)
        m_Pending->m_Completion = nullptr;
    m_Pending.reset();
}

bool CNotepadButtonWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                            const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    m_States = FindChildAs<CSwitchWidget>(Id("states"), true).get();
    m_OpenButton = FindChildAs<CUniversalButtonWidget>(Id("open_button"), true).get();
    // A missing switch does not change the result of the load: the methods that use m_States test
    // it first.
    if (!m_States)
        LK_LOG("game", 3, "notepad button '%s' has no switch \"states\"; it shows no steps", GetId().c_str());
    ShowState(kInactive);
    SetButtonLook(false);
    // The unread mark is read once, when the main window is next shown; without a notepad the look
    // is "normal".
    Once(WidgetEvents::Shown().Get(EventName("main_game_window")), [this](const WidgetRef&) {
        const CNotepad* notepad = GetHudNotepad();
        ShowResting(notepad && notepad->GetCurrentState() != 0 ? "unread" : "normal");
    });
    if (m_OpenButton)
    {
        m_OpenButton->SetOverCallback([this] { SetButtonLook(true); });
        m_OpenButton->SetLostOverCallback([this] { SetButtonLook(false); });
        m_OpenButton->SetPressedCallback([this] { OnOpenPressed(); });
    }
    // Either event runs the same handler, which ignores whatever arguments come with it.
    On(detail::Any(NoteAddEvent(), kMapActivatePath.Get()), [this](auto&&...) { OnNoteAdded(); });
    const EventName window("notepad_window");
    // The pointer left the button under the window, where the button never heard it go.
    On(WidgetEvents::Closed().Get(window), [this](const WidgetRef&) {
        SetButtonLook(false);
        OnNotepadClosed();
    });
    On(WidgetEvents::Shown().Get(window), [this](const WidgetRef&) { ShowResting("normal"); });
    return ok;
}

// An empty id means no switch or no shown child. OnNoteAdded then starts no step, and
// OnOpenPressed opens the window without an opening step.
Id CNotepadButtonWidget::GetShownState() const
{
    const lk::gui::CBaseWidget* shown = m_States ? m_States->GetShownChild() : nullptr;
    return shown ? shown->GetId() : Id();
}

// Switches are nested under "inactive": the outer one picks "normal" or "unread", and each switch
// inside it picks "normal" or "overed". The inner ones are all set here, hidden ones too, so
// ShowResting can change the look without knowing where the pointer is.
void CNotepadButtonWidget::SetButtonLook(bool over)
{
    if (!m_States)
        return;
    const auto inactive = m_States->GetChildren().find(Id(kInactive));
    if (auto* looks = inactive != m_States->GetChildren().end() ? dynamic_cast<CSwitchWidget*>(inactive->second.get())
                                                                 : nullptr)
    {
        for (const auto& [id, child] : looks->GetChildren())
        {
            if (auto* look = dynamic_cast<CSwitchWidget*>(child.get()))
                look->ShowChildById(Id(over ? "overed" : "normal"));
        }
    }
    m_States->SetSize(0.0f, 0.0f);
    m_States->UpdateLayoutEx(true);
}

// Changes what "inactive" holds, not which state is shown, so a look chosen during an animation
// appears once the button is back at rest.
void CNotepadButtonWidget::ShowResting(const char* look)
{
    if (!m_States)
        return;
    const auto inactive = m_States->GetChildren().find(Id(kInactive));
    if (inactive == m_States->GetChildren().end())
        return;
    if (auto* looks = dynamic_cast<CSwitchWidget*>(inactive->second.get()))
        looks->ShowChildById(Id(look));
}

void CNotepadButtonWidget::ShowState(const char* name)
{
    if (!m_States)
        return;
    m_States->ShowChildById(Id(name));
    if (auto* clip = dynamic_cast<CTimedClipWidget*>(m_States->GetShownChild()))
        clip->Finish();
}

boost::intrusive_ptr<CNotepadButtonWidget::Step> CNotepadButtonWidget::MakeStep(const char* name,
                                                                               Step::Completion completion) const
{
    uint32_t ms = 0;
    if (m_States)
    {
        // A missing child, a child of another kind and an endless clip all leave ms at 0; a clip
        // of 400 ms makes a step of 400.
        const auto child = m_States->GetChildren().find(Id(name));
        const auto* clip =
            child != m_States->GetChildren().end() ? dynamic_cast<CTimedClipWidget*>(child->second.get()) : nullptr;
        // A clip whose span never ends would hold every later step up for good.
        if (clip && clip->GetVisualDuration() != CTimedClipWidget::kNoDuration)
            ms = clip->GetVisualDuration();
    }
    // A step of no length ends at the next update, whether or not the clock moved.
    return boost::intrusive_ptr<Step>(new Step(ms == 0 ? qe::actions::kFinishAtOnce : ms, nullptr, std::move(completion)));
}

boost::intrusive_ptr<CNotepadButtonWidget::Step> CNotepadButtonWidget::MakeRestingStep(const char* name)
{
    return MakeStep(name, [this](Step&) {
        // Cleared so that the next request starts at once; otherwise it would hook onto a step
        // that is already over and never get its turn.
        m_Pending.reset();
        ShowState(kInactive);
    });
}

boost::intrusive_ptr<CNotepadButtonWidget::Step> CNotepadButtonWidget::MakeOpeningStep()
{
    return MakeStep(kOpening, [this](Step&) { OpenWindow(); });
}

void CNotepadButtonWidget::StartNow(const boost::intrusive_ptr<Step>& step, const char* name)
{
    m_Pending = step;
    m_Actions.Add(step.get(), nullptr, nullptr, true);
    ShowState(name);
}

void CNotepadButtonWidget::QueueBehindPending(const boost::intrusive_ptr<Step>& step, const char* name)
{
    // This replaces what the pending step would have done at its end, such as returning to rest,
    // so the next state follows directly without "inactive" between them. The lambda's copy of the
    // pointer keeps the waiting step alive.
    m_Pending->m_Completion = [this, step, name](Step&) { StartNow(step, name); };
}

void CNotepadButtonWidget::StartOrQueue(const boost::intrusive_ptr<Step>& step, const char* name)
{
    if (!m_Pending)
    {
        StartNow(step, name);
        return;
    }
    QueueBehindPending(step, name);
    // The queued step is now the one to wait for. If a note comes during a closing, the closing
    // starts a writing when it ends; a second note during that closing hooks another writing onto
    // the first.
    m_Pending = step;
}

void CNotepadButtonWidget::OnNoteAdded()
{
    ShowResting("unread");
    const Id shown = GetShownState();
    // While a writing or an opening is shown, only the look at rest changes. The switch also stays
    // at "opening" while the window opened by that step is up, so a note arriving then starts no
    // animation.
    if (shown != Id(kClosing) && shown != Id(kInactive))
        return;
    StartOrQueue(MakeRestingStep(kWriting), kWriting);
}

void CNotepadButtonWidget::OnOpenPressed()
{
    const IGameWindow* window = GetGameWindowInterface();
    if (window && window->IsBusy())
        return;
    const Id shown = GetShownState();
    if (shown == Id(kInactive) || shown == Id(kClosing))
    {
        const boost::intrusive_ptr<Step> opening = MakeOpeningStep();
        // m_Pending stays with the earlier step until the opening starts, so a second press
        // replaces the waiting opening instead of adding another.
        if (!m_Pending)
            StartNow(opening, kOpening);
        else
            QueueBehindPending(opening, kOpening);
        return;
    }
    // A writing or an opening on the way: the window opens when it ends, without the opening's own animation.
    if (m_Pending)
        m_Pending->m_Completion = [this](Step&) { OpenWindow(); };
    else
        OpenWindow();
}

void CNotepadButtonWidget::OnNotepadClosed()
{
    StartOrQueue(MakeRestingStep(kClosing), kClosing);
}

void CNotepadButtonWidget::OpenWindow()
{
    // Cleared before the window goes up: its closing comes back through StartOrQueue, which would
    // otherwise wait on a finished step.
    m_Pending.reset();
    if (m_OpenButton)
        m_OpenButton->SetFlags(m_OpenButton->GetFlags() & ~kDisabled);
    lk::core::CApplication* app = lk::core::GetApplication();
    lk::gui::WindowPtr owner = app ? app->GetMainWindow() : nullptr;
    // Without the application (a window of its own), the window the button stands in holds the notepad.
    lk::gui::CBaseWindow* parent = owner ? owner.get() : (GetParent() ? FindParentWindow(GetParent()) : nullptr);
    if (!parent)
    {
        LK_LOG("game", 2, "notepad button '%s': no window to open the notepad over", GetId().c_str());
        return;
    }
    parent->ShowModal(lk::gui::WindowPtr(new CNotepadWindow()));
}

lk::gui::WidgetPtr CreateNotepadButtonWidget()
{
    return new CNotepadButtonWidget();
}

void RegisterNotepadButtonWidgetType()
{
    RegisterWidgetCreator("notepad_button_widget", CreateNotepadButtonWidget);
}
} // namespace game
