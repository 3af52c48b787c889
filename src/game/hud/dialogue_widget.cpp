/*
 * Steps a story dialogue through a queue of lines. Play fills m_Lines from the story table and
 * calls NextLine, which takes one line off the front per call, whether it comes from Play or from
 * a click, and hands over to Finish once the queue is empty. ResetLine runs ahead of each new line
 * and inside Finish, so the talk timer and text of one line are gone before the next begins.
 * m_CurrentActor and m_TalkTimer carry the speaker and its running talk between these calls.
 */
#include "game/hud/dialogue_widget.h"

#include "app/application.h"
#include "core/diag/log.h"
#include "game/base/game_functions.h"
#include "game/hud/hud.h"
#include "game/hud/say_widget.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/switch_widget.h"
#include "gui/widgets/label_widget.h"

namespace game
{
using Id = lk::String<char, 88>;

namespace
{
constexpr float kShade = 0.6f;
constexpr uint32_t kOff = lk::gui::CBaseWidget::kHidden | lk::gui::CBaseWidget::kDisabled;

// The HUD when the main window holds one that is a game layout widget.
CLayoutWidget* FindHud()
{
    lk::core::CApplication* app = lk::core::GetApplication();
    const lk::gui::WindowPtr main = app ? app->GetMainWindow() : nullptr;
    return main ? dynamic_cast<CLayoutWidget*>(main->FindChild(Id("hud"), true).get()) : nullptr;
}

// With atOnce the effect is kept but given zero duration; a null effect passes through unchanged.
GUIEffectPtr AtOnce(GUIEffectPtr effect, bool atOnce)
{
    if (effect && atOnce)
        effect->m_Duration = 0.0f;
    return effect;
}
} // namespace

CDialogueWidget::CDialogueWidget() = default;

CDialogueWidget::~CDialogueWidget()
{
    m_TalkTimer.reset();
}

lk::gui::WidgetPtr CDialogueWidget::Clone() const
{
    return new CDialogueWidget(*this);
}

bool CDialogueWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                       const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    // These are plain pointers that own nothing. A child that is missing or of another type leaves
    // its pointer null, so users test before use, and the result stays that of the base layout.
    m_Actors = dynamic_cast<CSwitchWidget*>(FindChild(Id("actors"), true).get());
    m_PlayerSay = dynamic_cast<CSayWidget*>(FindChild(Id("player_say"), true).get());
    m_ActorSay = dynamic_cast<lk::gui::CLabelWidget*>(FindChild(Id("actor_say"), true).get());
    m_ActorSayBack = FindChild(Id("actor_say_back"), true).get();
    if (!m_PlayerSay || !m_ActorSay)
        LK_LOG("game", 2, "dialogue widget '%s' lacks its \"player_say\" say widget or its \"actor_say\" label",
               GetId().c_str());
    return ok;
}

bool CDialogueWidget::OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    // The broadcast pass only reports the point and must not advance the dialogue; otherwise a
    // click delivered in both passes would skip a line.
    if (pass == kBroadcastPass)
    {
        m_MouseUpEvent.Fire(point);
        return lk::gui::CWidget::OnMouseUp(point, button, modifiers, pass);
    }
    NextLine();
    return true;
}

void CDialogueWidget::Play(const std::string& id)
{
    if (CLayoutWidget* hud = FindHud())
        hud->Hide(AtOnce(hud->CreateDefaultCloseEffect(), true));
    // A dialogue started while the widget is already visible skips the show effect's running time.
    Show(AtOnce(CreateDefaultShowEffect(), !IsHidden()));
    AddEffect(lk::gui::EffectPtr(new CShadeEffect(kShade)));
    m_Finished = false;
    m_Lines.clear();
    const StoryDialogues& table = GetStoryDialogues();
    if (const auto found = table.find(id); found != table.end())
        m_Lines.assign(found->second.begin(), found->second.end());
    // Puts the first speaker other than the player on screen, idling, before any line runs. With
    // the lines player, A, B, actor A already stands there while the player talks. The search
    // stops at that line even if its actor is not found.
    for (const DialogueLine& line : m_Lines)
    {
        if (line.m_Actor == Id(kPlayerActor))
            continue;
        if (boost::intrusive_ptr<CSwitchWidget> actor = ShowActor(line.m_Actor))
        {
            m_CurrentActor = actor;
            SetActorPose("idle");
        }
        break;
    }
    NextLine();
}

void CDialogueWidget::NextLine()
{
    if (m_Lines.empty())
    {
        Finish();
        return;
    }
    // Copied, because pop_front destroys the element the reference would point to.
    const DialogueLine line = m_Lines.front();
    m_Lines.pop_front();
    if (line.m_Actor == Id(kPlayerActor))
    {
        // The bubble is not slid out here, since SayById uses it for the new line; the current
        // actor stays in view, idling.
        ResetLine(false);
        if (m_PlayerSay)
            m_PlayerSay->SayById(line.m_StringId);
        return;
    }
    ResetLine(true);
    // Must come before m_CurrentActor is replaced, as the previous speaker can't be reached
    // through it afterwards.
    EmptyActor();
    // An actor the template lacks: the line is shown as text only.
    m_CurrentActor = ShowActor(line.m_Actor);
    SetActorPose("talk");
    if (m_ActorSay)
    {
        m_ActorSay->SetText(MakeStringRef(line.m_StringId));
        if (m_ActorSayBack)
        {
            // Tests the text the label really holds, so a line without text hides its backing as
            // well.
            if (m_ActorSay->GetText().empty())
                m_ActorSayBack->AddFlags(kOff);
            else
                m_ActorSayBack->SetFlags(m_ActorSayBack->GetFlags() & ~kOff);
        }
    }
    // A negative time is no time.
    const uint32_t delay = line.m_Delay > 0 ? static_cast<uint32_t>(line.m_Delay) : 0u;
    // The member reference lets ResetLine end the talk early; on completion the callback drops it,
    // so a null m_TalkTimer means nobody is talking.
    m_TalkTimer = new TalkTimer(delay, nullptr, [this](TalkTimer&) {
        m_TalkTimer.reset();
        SetActorPose("idle");
    });
    m_Actions.Add(m_TalkTimer.get(), nullptr, nullptr, true);
}

void CDialogueWidget::ResetLine(bool hide)
{
    SetActorPose("idle");
    if (m_TalkTimer)
    {
        // Its completion lets go of it: the local keeps it until Finish returns.
        const boost::intrusive_ptr<TalkTimer> timer = m_TalkTimer;
        timer->Finish();
    }
    if (hide && m_PlayerSay)
        m_PlayerSay->SlideOut(true);
    if (m_ActorSay)
        m_ActorSay->SetText(u"");
    if (m_ActorSayBack)
        m_ActorSayBack->AddFlags(kOff);
}

void CDialogueWidget::Finish()
{
    // Clicks that arrive while the close effect plays find the queue empty and land here again;
    // the flag makes them do nothing until Play clears it.
    if (m_Finished)
        return;
    m_Finished = true;
    ResetLine(true);
    m_Lines.clear();
    // Subscribed before Hide, so the event can't be missed when the widget hides at once. Until
    // then the last actor stays visible through the close effect.
    Once(m_HiddenEvent, [this] { EmptyActor(); });
    if (CLayoutWidget* hud = FindHud())
        hud->Show(AtOnce(hud->CreateDefaultShowEffect(), true));
    Hide(AtOnce(CreateDefaultCloseEffect(), IsHidden()));
}

boost::intrusive_ptr<CSwitchWidget> CDialogueWidget::ShowActor(const Id& id)
{
    boost::intrusive_ptr<CSwitchWidget> actor;
    if (m_Actors)
    {
        const auto found = m_Actors->GetChildren().find(id);
        if (found != m_Actors->GetChildren().end())
            actor = dynamic_cast<CSwitchWidget*>(found->second.get());
    }
    if (!actor)
    {
        LK_LOG("game", 3, "dialogue widget '%s' has no actor '%s'; its line is shown as text only", GetId().c_str(),
               id.c_str());
        return nullptr;
    }
    // A found actor implies that m_Actors is set, so no second test is needed.
    m_Actors->ShowChild(actor);
    return actor;
}

void CDialogueWidget::SetActorPose(const char* pose) const
{
    if (m_CurrentActor)
        m_CurrentActor->ShowChildById(Id(pose));
}

void CDialogueWidget::EmptyActor() const
{
    if (!m_CurrentActor)
        return;
    // The order matters: showing "empty" turns the old pose into a closing child, which the purge
    // can then remove.
    m_CurrentActor->ShowChildById(Id("empty"));
    m_CurrentActor->PurgeClosedChildren();
}

lk::gui::WidgetPtr CreateDialogueWidget()
{
    return new CDialogueWidget();
}

void RegisterDialogueWidget()
{
    RegisterWidgetCreator("dialogue_widget", CreateDialogueWidget);
}
} // namespace game
