#pragma once
// The game's universal button, as far as the game framework needs it yet: a layout widget whose looks are its child
// widgets "state_normal", "state_over", "state_pressed" and "state_disabled" (the child of the current state is
// the one shown). A press (down and up over the button, which has not moved meanwhile) calls the pressed callback,
// reports "pressed" to the parent and fires the global widget event "pressed"; coming over and leaving call their
// callbacks and report "overed" and "lost_over".
#include <functional>

#include "game/widgets/layout.h"
#include "gui/widgets/press_tracker.h"

namespace game
{
class CUniversalButtonWidget : public CLayoutWidget
{
public:
    using Callback = std::function<void()>;
    enum State : int32_t
    {
        kNormal = lk::gui::CPressTracker::kNormal,
        kOver = lk::gui::CPressTracker::kOver,
        kPressed = lk::gui::CPressTracker::kPressed,
        kDisabledState = lk::gui::CPressTracker::kDisabledState,
    };

    CUniversalButtonWidget();
    ~CUniversalButtonWidget() override;

    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    void OnDisabledChanged(bool disabled) override;
    // The layout's keys and children, then the state children are looked up.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    lk::gui::WidgetPtr Clone() const override { return new CUniversalButtonWidget(*this); }
    void OnCloned(const lk::gui::CBaseWidget& source) override;

    void SetPressedCallback(Callback callback) { m_PressedCallback = std::move(callback); }
    void SetOverCallback(Callback callback) { m_OverCallback = std::move(callback); }
    void SetLostOverCallback(Callback callback) { m_LostOverCallback = std::move(callback); }
    // Hides the child of the old state and shows the one of the new state.
    void SetState(int32_t state);
    int32_t GetState() const { return m_Press.GetState(); }
    lk::gui::CWidget* GetStateWidget() const;

protected:
    // Callbacks stay with the source; the state children are found again once the copy has its children.
    CUniversalButtonWidget(const CUniversalButtonWidget& source);

private:
    void FindStateWidgets();
    void OnPressed();

    lk::gui::CPressTracker m_Press;
    lk::gui::WidgetPtr m_StateWidgets[4];
    Callback m_PressedCallback;
    Callback m_OverCallback;
    Callback m_LostOverCallback;
};

// Registers the type "universal_button".
void RegisterUniversalButtonType();
} // namespace game
