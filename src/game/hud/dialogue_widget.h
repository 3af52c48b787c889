#pragma once
// The widget that plays a story dialogue ("dialogue_widget"): while it runs the HUD is hidden and a shade covers the
// scene; the player's lines go through its say widget "player_say", the actors' through the label "actor_say",
// while the speaking actor (a child of the switch "actors", itself a switch of the poses "idle", "talk" and
// "empty") talks for the line's delay and then idles. Each click moves on; after the last line the HUD comes back
// and the widget hides, which ends the "dialogue" command waiting for its "hidden".
#include <cstdint>
#include <deque>
#include <string>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "game/hud/story_dialogues.h"
#include "game/widgets/custom_action.h"
#include "game/widgets/layout.h"
#include "qe/actions/basic_actions.h"

namespace lk::gui
{
class CLabelWidget;
}

namespace game
{
class CSayWidget;
class CSwitchWidget;

class CDialogueWidget : public CLayoutWidget
{
public:
    using TalkTimer = CAction<qe::actions::CDelayAction>;

    CDialogueWidget();
    ~CDialogueWidget() override;
    lk::gui::WidgetPtr Clone() const override;
    // Aimed at this widget, a click of any button moves on and is taken.
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    // The layout, then "actors", "player_say", "actor_say" and "actor_say_back".
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;

    // Starts the dialogue of the id from its first line; an id without lines ends at once.
    void Play(const std::string& id);
    // The next line, or the end after the last one.
    void NextLine();
    // The speaker idles, a running talk ends now, the actors' text goes, and with hide the player's bubble too.
    void ResetLine(bool hide);
    // Once per dialogue: the HUD back and this widget hidden.
    void Finish();

    bool IsFinished() const { return m_Finished; }
    const std::deque<DialogueLine>& GetLines() const { return m_Lines; }
    CSwitchWidget* GetCurrentActor() const { return m_CurrentActor.get(); }
    TalkTimer* GetTalkTimer() const { return m_TalkTimer.get(); }
    CSwitchWidget* GetActors() const { return m_Actors; }
    CSayWidget* GetPlayerSay() const { return m_PlayerSay; }
    lk::gui::CLabelWidget* GetActorSay() const { return m_ActorSay; }

protected:
    // The layout part only: a copy binds nothing until it is loaded.
    CDialogueWidget(const CDialogueWidget& source) : CLayoutWidget(source) {}

private:
    // The actor of the id, shown by the actors' switch; null (logged) when "actors" lacks it.
    boost::intrusive_ptr<CSwitchWidget> ShowActor(const lk::String<char, 88>& id);
    void SetActorPose(const char* pose) const;
    // The current actor leaves: its blank pose, and the pose left behind dropped at once.
    void EmptyActor() const;

    bool m_Finished = false;
    std::deque<DialogueLine> m_Lines;
    CSwitchWidget* m_Actors = nullptr;
    boost::intrusive_ptr<CSwitchWidget> m_CurrentActor;
    lk::gui::CLabelWidget* m_ActorSay = nullptr;
    lk::gui::CBaseWidget* m_ActorSayBack = nullptr;
    CSayWidget* m_PlayerSay = nullptr;
    boost::intrusive_ptr<TalkTimer> m_TalkTimer;
};

lk::gui::WidgetPtr CreateDialogueWidget();
// Registers the type "dialogue_widget".
void RegisterDialogueWidget();
} // namespace game
