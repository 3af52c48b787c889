#pragma once
// A game layout widget shown where its template puts it or hidden at that place plus a fixed offset (usually just
// off the screen edge), sliding between the two with a timed move on its own action list. Every finished slide is
// announced through SlideShownEvent or SlideHiddenEvent, to the general subscribers and then to those of its id.
// Three companions steer the nearest slide widget above them: the rise button (a press toggles the slide), the rise
// area (the pointer over it slides the panel in and keeps it in) and the slide lock (a toggle that pins the panel).
#include <cstdint>

#include "core/misc/float_vector.h"
#include "game/widgets/custom_action.h"
#include "game/widgets/layout.h"
#include "game/widgets/universal_button_widget.h"
#include "gui/widgets/button_widget.h"
#include "qe/actions/move_action.h"

namespace game
{
class CSwitchWidget;

class CSlideWidget : public CLayoutWidget
{
public:
    enum State : int32_t
    {
        kShown = 0,
        kHidden = 1,
        kSlidingIn = 2,
        kSlidingOut = 3,
    };
    using MoveAction = CAction<qe::actions::CMoveAction>;

    class CRiseButton;
    class CRiseArea;
    class CLock;

    CSlideWidget();
    ~CSlideWidget() override;

    // The layout's load, then "hidden_x", "hidden_y" and "action_time"; a value that is no number is logged and
    // the previous one kept.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    // Attached or resized, the widget is hidden at once.
    void SetParent(lk::gui::CBaseWidget* parent) override;
    void OnParentResized(float oldWidth, float oldHeight) override;
    // The running move holds the widget: it lets go when the widget leaves the tree.
    void ClearParent() override;
    lk::gui::WidgetPtr Clone() const override { return new CSlideWidget(*this); }

    virtual void SlideOut(bool immediately);
    virtual void SlideIn(bool immediately);

    void Lock(bool lock);
    bool IsLocked() const { return m_LockCount != 0; }
    int32_t GetLockCount() const { return m_LockCount; }
    // The speed follows unless the time is 0.
    void SetActionTime(int32_t ms);
    int32_t GetActionTime() const { return m_ActionTime; }
    float GetSpeed() const { return m_Speed; }
    void SetState(int32_t state) { m_State = state; }
    int32_t GetState() const { return m_State; }
    const lk::misc::FloatVector& GetShownPosition() const { return m_ShownPosition; }
    const lk::misc::FloatVector& GetHiddenOffset() const { return m_HiddenOffset; }
    lk::misc::FloatVector GetHiddenPosition() const
    {
        return {m_ShownPosition.x + m_HiddenOffset.x, m_ShownPosition.y + m_HiddenOffset.y};
    }

protected:
    // The widget part; a copy starts hidden, unlocked and without a move.
    CSlideWidget(const CSlideWidget& source);

    int32_t m_State = kHidden;

private:
    void FinishSlideOut();
    void FinishSlideIn();
    // A move from where the widget stands to the target at the speed; a negative speed ends it at its first update.
    boost::intrusive_ptr<MoveAction> StartMove(const lk::misc::FloatVector& baseTarget, void (CSlideWidget::*finish)());
    static void StopMove(boost::intrusive_ptr<MoveAction>& move);

    lk::misc::FloatVector m_ShownPosition;
    // The laid-out place of base position (0, 0), taken when a move starts from rest.
    lk::misc::FloatVector m_LayoutOrigin;
    lk::misc::FloatVector m_HiddenOffset;
    int32_t m_ActionTime = 0;
    float m_Speed = 0.0f;
    boost::intrusive_ptr<MoveAction> m_SlideOutMove;
    boost::intrusive_ptr<MoveAction> m_SlideInMove;
    int32_t m_LockCount = 0;
};

// The first slide widget (or derived) up the parent chain from the widget's parent; null without one.
CSlideWidget* FindSlideAncestor(const lk::gui::CBaseWidget& widget);

// A press slides the panel out when it is in or coming in, in otherwise.
class CSlideWidget::CRiseButton : public lk::gui::CButtonWidget
{
public:
    CRiseButton();
    ~CRiseButton() override;
    lk::gui::WidgetPtr Clone() const override;
    void ToggleSlide();

protected:
    CRiseButton(const CRiseButton& source);
};

// The pointer entering slides the panel in and adds a lock; leaving takes the lock back and slides it out.
class CSlideWidget::CRiseArea : public CUniversalButtonWidget
{
public:
    CRiseArea();
    ~CRiseArea() override;
    lk::gui::WidgetPtr Clone() const override;
    void OnOver();
    void OnLostOver();

protected:
    CRiseArea(const CRiseArea& source);
};

// A toggle that pins the panel: checked, it holds one lock; its "states" switch shows "check" or "uncheck".
class CSlideWidget::CLock : public lk::gui::CButtonWidget
{
public:
    CLock();
    ~CLock() override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    lk::gui::WidgetPtr Clone() const override;
    // The copy's press toggles the copy, through its own "states".
    void OnCloned(const lk::gui::CBaseWidget& source) override;
    bool IsChecked() const { return m_Checked; }
    // Brings the lock to the value as a press would (the panel's lock and the states shown), without the press's
    // sound and event; a lock that already has the value is left as it is, so the panel never holds two of it.
    void SetChecked(bool checked);

protected:
    CLock(const CLock& source);

private:
    // The pressed callback toggles through the "states" descendant, which it holds.
    void BindStates();
    void Toggle(CSwitchWidget* states);
    bool m_Checked = false;
};

lk::gui::WidgetPtr CreateRiseArea();
lk::gui::WidgetPtr CreateRiseButton();
lk::gui::WidgetPtr CreateSlideLock();
// Register the types "rise_area", "rise_button" and "slide_lock".
void RegisterRiseAreaType();
void RegisterRiseButtonType();
void RegisterSlideLockType();
} // namespace game
