/*
 * Drives an animated character as a chain of timed steps. Selecting or deselecting an object picks
 * a state and either starts a step or replaces the continuation of the one under way, so a clip is
 * not cut short by the player's actions. StartStep shows a clip and adds a delay of its length;
 * when the delay ends, its continuation starts the next step and the waiting script commands look
 * again. The slot m_Step ties this together: it holds the step whose continuation may still be
 * changed. A script command adds its clip through GoToClip, which passes the old continuation on
 * behind it.
 */
#include "game/play/dolls.h"

#include <utility>

#include "core/diag/log.h"
#include "game/base/game_functions.h"
#include "game/hud/hint_button.h"
#include "game/play/game_command.h"
#include "game/scene/scene_events.h"
#include "game/widgets/video_widget.h"
#include "graphics/video/video.h"
#include "gui/widget_types.h"
#include "gui/widgets/clip_widget.h"
#include "qe/scene_object.h"
#include "qe/scripts/command_factory.h"

namespace game
{
namespace
{
using Name = CDolls::Name;

// Shared by all dolls widgets, so that the command is registered once however many of them get a
// parent.
bool g_SetDollStateRegistered = false;

const Name kHintDisappear("hint_disappear");
const Name kDollAppear("doll_appear");
const Name kDollDisappear("doll_disappear");
const Name kHintAppear("hint_appear");

// Every step ends with a look for the waiting commands, whatever its continuation has become.
class CDollStep : public CDolls::Step
{
public:
    CDollStep(uint32_t duration, CDolls* owner, CDolls::Continuation next)
        : CDolls::Step(duration, nullptr, std::move(next)), m_Owner(owner)
    {
    }
    // The base comes first so that the continuation can bring in the next state and step; the
    // commands then judge the new situation. In the other order they could find no step running
    // and give up.
    void OnFinish() override
    {
        CDolls::Step::OnFinish();
        m_Owner->CheckWaitingCommands();
    }

private:
    CDolls* m_Owner;
};
} // namespace

CDolls::CDolls() : m_Random(std::random_device{}()) {}

CDolls::~CDolls() = default;

void CDolls::SetParent(lk::gui::CBaseWidget* parent)
{
    CSwitchWidget::SetParent(parent);
    const lk::misc::FloatVector size = GetSize();
    SetSize(size.x, size.y);
    if (dynamic_cast<CHintButton*>(parent) == nullptr)
        return;
    // Attached again, the widget keeps its one pair of subscriptions: a second pair would run every step twice.
    if (!m_Subscribed)
    {
        m_Subscribed = true;
        On(kSceneObjectSelectedPath.Get(), [this](qe::CSceneObject* object) { OnObjectSelected(object); });
        On(kSceneObjectDeselectedPath.Get(), [this](qe::CSceneObject* object) { OnObjectDeselected(object); });
    }
    if (!g_SetDollStateRegistered)
    {
        g_SetDollStateRegistered = true;
        RegisterSetDollStateCommand();
    }
}

CHintButton* CDolls::GetHintButton() const
{
    return dynamic_cast<CHintButton*>(GetParent());
}

CSwitchWidget* CDolls::GetShownState() const
{
    return dynamic_cast<CSwitchWidget*>(GetShownChild());
}

Name CDolls::GetShownClipId() const
{
    const CSwitchWidget* state = GetShownState();
    const lk::gui::CBaseWidget* clip = state != nullptr ? state->GetShownChild() : nullptr;
    return clip != nullptr ? clip->GetId() : Name();
}

// The object "bear" under the skin "wood" gives "bear_wood_state". CStateCommand builds its name
// by the same pattern, so the two must change together.
Name CDolls::StateName(const qe::CSceneObject* object) const
{
    const CHintButton* button = GetHintButton();
    std::string name = object != nullptr ? object->GetId().c_str() : "";
    name += "_";
    name += button != nullptr ? button->GetSkin().c_str() : "";
    name += "_state";
    return Name(name.c_str());
}

// A duration of 0 makes the default effect take no time: the dolls must count as shown before the
// first step starts, because hidden ones run no steps.
void CDolls::ShowAtOnce(bool show)
{
    GUIEffectPtr effect = show ? CreateDefaultShowEffect() : CreateDefaultCloseEffect();
    if (effect)
        effect->m_Duration = 0.0f;
    if (show)
        Show(effect);
    else
        Hide(effect);
}

void CDolls::PlayClip(const Name& id)
{
    CSwitchWidget* state = GetShownState();
    if (state == nullptr)
        return;
    state->ShowChildById(id);
    lk::gui::CBaseWidget* clip = state->GetShownChild();
    const lk::gui::WidgetPtr sound = clip != nullptr ? clip->FindChild(Name("sound"), false) : nullptr;
    if (auto* soundClip = dynamic_cast<lk::gui::CClipWidget*>(sound.get()))
    {
        // Stopped first, so that a sound still running from an earlier showing begins anew.
        soundClip->GetClip().Stop();
        soundClip->GetClip().Play();
    }
}

// Searches the shown state's children instead of taking its shown clip, since GoToClip asks for
// the length before the clip is shown.
uint32_t CDolls::GetClipDuration(const Name& id) const
{
    const CSwitchWidget* state = GetShownState();
    if (state == nullptr)
        return 0;
    const auto found = state->GetChildren().find(id);
    if (found == state->GetChildren().end())
        return 0;
    const auto* video = dynamic_cast<const CVideoWidget*>(found->second.get());
    const lk::graphics::CVideo* clip = video != nullptr ? video->GetVideo() : nullptr;
    return clip != nullptr ? clip->GetDuration() : 0;
}

// Clip and length both come from the shown state, so the right state must have been brought in
// with ShowChild before.
void CDolls::StartStep(const Name& id, Continuation next)
{
    PlayClip(id);
    m_Step = new CDollStep(GetClipDuration(id), this, std::move(next));
    GetActions().Add(m_Step.get(), nullptr, nullptr, true);
}

// While an idle clip runs its continuation is the next idle; replacing it ends the loop once the
// current clip is over.
void CDolls::ChainStep(std::function<void()> step)
{
    if (IsStepRunning())
        m_Step->m_Completion = [step = std::move(step)](Step&) { step(); };
    else
        step();
}

void CDolls::OnObjectSelected(qe::CSceneObject* object)
{
    CHintButton* button = GetHintButton();
    if (button == nullptr)
        return;
    // Objects without a state for the current skin are no dolls and leave the widget as it is.
    const auto found = GetChildren().find(StateName(object));
    if (found == GetChildren().end())
        return;
    const lk::gui::WidgetPtr state = found->second;
    // Running steps mean the dolls are already on screen, so the skin change and the showing below
    // are skipped and the state is swapped at the end of the clip.
    if (IsStepRunning())
    {
        ChainStep([this, state] { SwitchState(state); });
        return;
    }
    // StateName, CStateCommand and Finish go on reading the plain skin from GetSkin, so the
    // "_dolls" skin must not become the stored one.
    button->SetSkin(CHintButton::Id((std::string(button->GetSkin().c_str()) + "_dolls").c_str()), false);
    ShowAtOnce(true);
    ShowChild(state);
    StartStep(kHintDisappear, [this, state](Step&) { AppearDoll(state); });
}

// Runs as a step ends, and the clip still shown tells what has to leave first. After
// "doll_disappear" or "hint_disappear" the place is free and the new doll comes at once; after
// "hint_appear" the hint goes again; otherwise the old doll goes.
void CDolls::SwitchState(const lk::gui::WidgetPtr& state)
{
    const Name current = GetShownClipId();
    if (current == kDollDisappear || current == kHintDisappear)
    {
        AppearDoll(state);
        return;
    }
    StartStep(current == kHintAppear ? kHintDisappear : kDollDisappear, [this, state](Step&) { AppearDoll(state); });
}

void CDolls::AppearDoll(const lk::gui::WidgetPtr& state)
{
    // The state left behind starts blank when it comes back.
    PlayClip(Name());
    ShowChild(state);
    StartStep(kDollAppear, [this](Step& finished) { PlayIdle(finished); });
}

void CDolls::PlayIdle(Step& /*finished*/)
{
    // 32-bit draws; those of the incomplete top range are drawn again, so each clip has a third.
    constexpr uint32_t kLimit = 0xFFFFFFFFu - 0xFFFFFFFFu % 3u;
    // 0xFFFFFFFF is divisible by 3, so the limit is that number itself and just this one draw of
    // the 2^32 is refused.
    uint32_t draw = static_cast<uint32_t>(m_Random());
    while (draw >= kLimit)
        draw = static_cast<uint32_t>(m_Random());
    // The remainder picks the digit: a draw of 7 leaves 1 and gives "idle2". The names run from
    // "idle1" to "idle3".
    const char idle[] = {'i', 'd', 'l', 'e', static_cast<char>('1' + draw % 3u), 0};
    // The loop goes on by itself: a waiting command's check, chained to the step that ended, is not carried on.
    StartStep(Name(idle), [this](Step& ended) { PlayIdle(ended); });
}

void CDolls::OnObjectDeselected(qe::CSceneObject* object)
{
    if (IsHidden() || GetHintButton() == nullptr)
        return;
    if (GetChildren().find(StateName(object)) == GetChildren().end())
        return;
    // Dropped while the hint was still leaving, no doll has come yet, so the hint returns
    // directly; the same holds when a doll is already on its way out.
    const Name current = GetShownClipId();
    if (current == kDollDisappear || current == kHintDisappear)
        ChainStep([this] { AppearHint(); });
    else
        ChainStep([this] { DisappearDoll(); });
}

void CDolls::DisappearDoll()
{
    StartStep(kDollDisappear, [this](Step&) { AppearHint(); });
}

// A doll picked up during this clip replaces the call to Finish, so the dolls stay on screen and
// go over to the new state.
void CDolls::AppearHint()
{
    StartStep(kHintAppear, [this](Step&) { Finish(); });
}

void CDolls::Finish()
{
    // Setting the stored skin again takes the "_dolls" skin off the button.
    if (CHintButton* button = GetHintButton())
        button->SetSkin(button->GetSkin(), true);
    ShowAtOnce(false);
    // With no step left, IsStepRunning is false and commands still waiting complete instead of
    // holding their scripts.
    m_Step.reset();
}

// Inserts a clip into the chain without losing what was to follow. With an idle clip running, the
// order becomes that idle, the target, then the next idle, because the new step copies the old
// continuation before it is overwritten.
void CDolls::GoToClip(const Name& target, std::function<void()> done)
{
    const bool running = IsStepRunning();
    boost::intrusive_ptr<Step> next(
        new CDollStep(GetClipDuration(target), this, running ? m_Step->m_Completion : Continuation()));
    if (running)
    {
        m_Step->m_Completion = [this, target, next, done = std::move(done)](Step&) {
            PlayClip(target);
            GetActions().Add(next.get(), nullptr, nullptr, true);
            done();
        };
        // Whatever is chained from now on follows the clip.
        m_Step = next;
        // The new step is not yet among the actions but counts as running, so a second command
        // queues behind it, and a doll dropped now leaves after the clip.
        return;
    }
    // No step runs, so there is no continuation to take over: the clip plays once and nothing
    // follows by itself.
    m_Step = next;
    PlayClip(target);
    GetActions().Add(next.get(), nullptr, nullptr, true);
    done();
}

// ---------------------------------------------------------------------------------------------------------------
// "set_doll_state"

CDolls::CStateCommand::CStateCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CCommandBase(scene, scriptContext), m_Handle(std::make_shared<CStateCommand*>(this))
{
    // A key missing from the record gives an empty name.
    const std::map<Name, Name> arguments = CommandArgsToMap(record);
    const auto value = [&arguments](const char* key) {
        const auto found = arguments.find(Name(key));
        return found != arguments.end() ? found->second : Name();
    };
    lk::gui::CBaseWidget* root = FindCommandRoot(scriptContext);
    const lk::gui::WidgetPtr found = root != nullptr ? root->FindChild(Name("dolls"), true) : nullptr;
    auto* dolls = dynamic_cast<CDolls*>(found.get());
    const CHintButton* button = dolls != nullptr ? dolls->GetHintButton() : nullptr;
    if (button == nullptr)
    {
        SetComplete();
        return;
    }
    // The name is fixed with the skin of this moment; a later change of skin does not alter what
    // the command waits for.
    m_State = Name((std::string(value("doll").c_str()) + "_" + button->GetSkin().c_str() + "_state").c_str());
    m_Target = value("to");
    // This may complete the command before its constructor returns.
    Check(*dolls);
}

CDolls::CStateCommand::~CStateCommand() = default;

void CDolls::CStateCommand::Check(CDolls& dolls)
{
    // Hidden dolls run no steps: a clip started there would never end.
    const lk::gui::CBaseWidget* shown = dolls.GetShownChild();
    if (!dolls.IsHidden() && shown != nullptr && shown->GetId() == m_State)
    {
        // The clip may start much later, when the command is already gone. The weak handle then
        // fails to lock and the callback does nothing.
        const Handle handle = m_Handle;
        dolls.GoToClip(m_Target, [handle] {
            if (const std::shared_ptr<CStateCommand*> command = handle.lock())
                (*command)->SetComplete();
        });
        return;
    }
    if (dolls.IsHidden() || !dolls.IsStepRunning())
    {
        // Nothing would bring the state in: waiting would hold the script for ever.
        LK_LOG("game", 2, "set_doll_state: the state '%s' is not shown and no step runs", m_State.c_str());
        SetComplete();
        return;
    }
    // The end of the next step calls Check again. For a doll just picked up, "hint_disappear"
    // ends, AppearDoll shows the state and starts "doll_appear", and the check then puts the
    // target clip between that and the first idle.
    dolls.m_Waiting.push_back(m_Handle);
}

void CDolls::CheckWaitingCommands()
{
    // The list is moved out first because Check may put a command back into m_Waiting, which would
    // upset a loop over it. The clear gives the moved-from vector a definite empty state.
    std::vector<std::weak_ptr<CStateCommand*>> waiting = std::move(m_Waiting);
    m_Waiting.clear();
    for (const std::weak_ptr<CStateCommand*>& handle : waiting)
    {
        // Commands destroyed while they waited are dropped here.
        if (const std::shared_ptr<CStateCommand*> command = handle.lock())
            (*command)->Check(*this);
    }
}

lk::gui::WidgetPtr CreateDolls()
{
    return new CDolls();
}

void RegisterDollsWidget()
{
    // Assigning to the entry means that a repeated call just replaces it.
    lk::gui::GetWidgetCreators()["dolls"] = CreateDolls;
}

void RegisterSetDollStateCommand()
{
    RegisterGameCommand<CDolls::CStateCommand>("set_doll_state");
}

void ResetSetDollStateRegistration()
{
    // Resets the flag alone; a registration already made stays in place.
    g_SetDollStateRegistered = false;
}
} // namespace game
