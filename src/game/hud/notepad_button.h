#pragma once
// The HUD's notepad button ("notepad_button_widget"): its switch "states" rests on "inactive" (the looks "normal" or
// "unread", each with its hover looks "normal" and "overed") and plays the timed clips "writing" when a note comes,
// "opening" before the notepad window opens and "closing" after it closed. One step runs at a time; a step asked for
// while another runs waits behind it, taking the place of what the running one would have done at its end. The
// press of "open_button" does nothing while play is busy.
#include <cstdint>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/fixed_string.h"
#include "game/widgets/custom_action.h"
#include "game/widgets/layout.h"
#include "qe/actions/basic_actions.h"

namespace game
{
class CSwitchWidget;
class CUniversalButtonWidget;

class CNotepadButtonWidget : public CLayoutWidget
{
public:
    using Step = CAction<qe::actions::CDelayAction>;

    CNotepadButtonWidget();
    ~CNotepadButtonWidget() override;
    lk::gui::WidgetPtr Clone() const override { return new CNotepadButtonWidget(*this); }
    // The layout, then "states" at rest and the button's callbacks; it listens for notes, the map and the window.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;

    // The hover look of every resting look, and "states" laid out to fit it.
    void SetButtonLook(bool over);
    void OnNoteAdded();
    void OnOpenPressed();
    void OnNotepadClosed();

    CSwitchWidget* GetStates() const { return m_States; }
    // The id of the child "states" shows; empty without one.
    lk::String<char, 88> GetShownState() const;
    // The step running now or queued last; null when none runs.
    Step* GetPending() const { return m_Pending.get(); }

protected:
    // The layout part only: a copy binds nothing until it is loaded.
    CNotepadButtonWidget(const CNotepadButtonWidget& source) : CLayoutWidget(source) {}

private:
    // A step of the name, lasting as long as its timed clip's visual span (0 without one), that ends as given.
    boost::intrusive_ptr<Step> MakeStep(const char* name, Step::Completion completion) const;
    boost::intrusive_ptr<Step> MakeRestingStep(const char* name);
    boost::intrusive_ptr<Step> MakeOpeningStep();
    void StartNow(const boost::intrusive_ptr<Step>& step, const char* name);
    // The pending step starts the new one when it ends, in place of its own end.
    void QueueBehindPending(const boost::intrusive_ptr<Step>& step, const char* name);
    // Now when no step runs, else behind the pending one, becoming the pending one at once.
    void StartOrQueue(const boost::intrusive_ptr<Step>& step, const char* name);
    // "states" shows the child, and a timed one plays from its start.
    void ShowState(const char* name);
    void ShowResting(const char* look);
    void OpenWindow();

    CSwitchWidget* m_States = nullptr;
    CUniversalButtonWidget* m_OpenButton = nullptr;
    boost::intrusive_ptr<Step> m_Pending;
};

lk::gui::WidgetPtr CreateNotepadButtonWidget();
// Registers the type "notepad_button_widget".
void RegisterNotepadButtonWidgetType();
} // namespace game
