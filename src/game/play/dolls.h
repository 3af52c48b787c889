#pragma once
// The dolls ("dolls"), a child of the hint button: while the player holds a doll (a scene object with a state of
// its id and the button's skin), an animated character takes the place of the hint's picture. Each state
// "<object id>_<skin>_state" is a switch of video clips; each step shows one clip for its video's length, timed by a
// delay on the widget's own actions, and one continuation slot says what follows. Picked up: the hint goes, the doll
// comes and idles for ever on randomly drawn idle clips; dropped: the doll goes, the hint comes back and the dolls
// hide. The script command "set_doll_state" plays a named clip of a doll once the doll shows. Nothing is saved.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "game/widgets/custom_action.h"
#include "game/widgets/switch_widget.h"
#include "qe/actions/basic_actions.h"
#include "qe/scripts/command_base.h"

namespace qe
{
class CSceneObject;
}

namespace game
{
class CHintButton;

class CDolls : public CSwitchWidget
{
public:
    using Name = lk::String<char, 88>;
    using Step = CAction<qe::actions::CDelayAction>;
    using Continuation = Step::Completion;
    class CStateCommand;

    CDolls();
    ~CDolls() override;
    lk::gui::WidgetPtr Clone() const override { return new CDolls(); }
    // Under a hint button it follows the held object and, the first time in the run, brings "set_doll_state".
    void SetParent(lk::gui::CBaseWidget* parent) override;

    void OnObjectSelected(qe::CSceneObject* object);
    void OnObjectDeselected(qe::CSceneObject* object);

    // Shows the clip in the shown state and restarts its "sound".
    void PlayClip(const Name& id);
    // The clip's video length in ms; 0 for a clip that is no video or is missing.
    uint32_t GetClipDuration(const Name& id) const;
    // Plays the clip and times it; the continuation runs when it ends.
    void StartStep(const Name& id, Continuation next);
    // The running step's continuation becomes the step (the earlier one is dropped); without a step it runs now.
    void ChainStep(std::function<void()> step);
    void SwitchState(const lk::gui::WidgetPtr& state);
    void AppearDoll(const lk::gui::WidgetPtr& state);
    void PlayIdle(Step& finished);
    void DisappearDoll();
    void AppearHint();
    void Finish();
    // Plays the clip after the step under way, then carries on with what would have followed that step; done is
    // called as the clip starts.
    void GoToClip(const Name& target, std::function<void()> done);

    bool IsStepRunning() const { return m_Step && !m_Step->IsFinished(); }
    // The step under way, or the last one when nothing follows it; null before the first and after the end.
    const Step* GetRunningStep() const { return m_Step.get(); }
    CSwitchWidget* GetShownState() const;
    // The id of the shown state's shown clip; empty without one.
    Name GetShownClipId() const;
    CHintButton* GetHintButton() const;
    // After every step: the commands that wait for their doll look again.
    void CheckWaitingCommands();

private:
    // The state's name for the object under the stored skin.
    Name StateName(const qe::CSceneObject* object) const;
    void ShowAtOnce(bool show);

    boost::intrusive_ptr<Step> m_Step;
    std::mt19937 m_Random;
    bool m_Subscribed = false;
    // Kept apart from the continuation slot, so that a chained step does not drop them.
    std::vector<std::weak_ptr<CStateCommand*>> m_Waiting;
};

// "set_doll_state" ("doll": the doll's object id, "to": the clip): complete when the clip starts; while the doll's
// state is not shown it looks again after every step, and with no step under way (or the dolls hidden) it is complete
// at once. A command that ends first leaves the steps untouched.
class CDolls::CStateCommand : public qe::scripts::CCommandBase
{
public:
    CStateCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
    ~CStateCommand() override;

private:
    friend class CDolls;
    using Handle = std::weak_ptr<CStateCommand*>;
    // Goes to the clip when the state shows; else waits for the step under way, or, with none, gives up.
    void Check(CDolls& dolls);

    Name m_State;
    Name m_Target;
    std::shared_ptr<CStateCommand*> m_Handle;
};

lk::gui::WidgetPtr CreateDolls();
// Puts "dolls" into the widget creators.
void RegisterDollsWidget();
// Puts "set_doll_state" into the command registry.
void RegisterSetDollStateCommand();
// Tests: the next dolls widget under a hint button registers the command again.
void ResetSetDollStateRegistration();
} // namespace game
