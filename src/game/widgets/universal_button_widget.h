#pragma once
// The game's universal button: a layout widget whose looks are its descendants "state_normal", "state_over",
// "state_pressed" and "state_disabled" (widgets of any kind; only the current state's one is visible). It plays
// sounds on over, press and press while disabled, can hit-test through the visible look (only its opaque pixels
// react), calls three optional callbacks, reports "overed", "lost_over" and "pressed" to its parent and fires the
// global widget event "pressed". A press counts only when the button has not moved on the screen since the pointer
// last touched it, so a button on a sliding panel does not fire when the panel moves under the pointer.
#include <functional>
#include <vector>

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
        // A fresh clone, until OnCloned finds its looks.
        kCloned = 4,
    };

    CUniversalButtonWidget();
    ~CUniversalButtonWidget() override;

    lk::misc::FloatVector GetPreferredSize() const override;
    void OnDisabledChanged(bool disabled) override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    // The gesture of event bit 0x200 is taken where the button is hit.
    bool OnGestureBit200(lk::misc::IntVector point, int pass) override;
    // The layout's keys and children, the button template's and the node's sounds and "use_alpha", then the looks.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    // With "use_alpha", through the visible look; the rectangle otherwise or without a look.
    [[nodiscard]] bool HitTest(lk::misc::IntVector point) const override;
    lk::gui::WidgetPtr Clone() const override { return new CUniversalButtonWidget(*this); }
    void OnCloned(const lk::gui::CBaseWidget& source) override;
    // The sounds, then the children's dependencies.
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

    void SetPressedCallback(Callback callback) { m_PressedCallback = std::move(callback); }
    void SetOverCallback(Callback callback) { m_OverCallback = std::move(callback); }
    void SetLostOverCallback(Callback callback) { m_LostOverCallback = std::move(callback); }
    // Hides the look of the old state and shows the one of the new state.
    void SetState(int32_t state);
    int32_t GetState() const { return m_Press.GetState(); }
    lk::gui::CWidget* GetStateWidget() const;
    bool GetUseAlpha() const { return m_UseAlpha; }

protected:
    // The layout part and the sounds; no callbacks, state 4 until OnCloned.
    CUniversalButtonWidget(const CUniversalButtonWidget& source);

private:
    void FindStateWidgets();
    // The pointer left: the lost-over callback, "lost_over" and state 0.
    void LoseOver();
    void OnPressed();

    lk::gui::CPressTracker m_Press;
    lk::gui::WidgetPtr m_StateWidgets[4];
    bool m_UseAlpha = true;
    bool m_HasOwnSize = false;
    lk::String<char, 88> m_SoundOnPress;
    lk::String<char, 88> m_SoundOnOver;
    lk::String<char, 88> m_SoundOnDisabledPress;
    Callback m_PressedCallback;
    Callback m_OverCallback;
    Callback m_LostOverCallback;
};

lk::gui::WidgetPtr CreateUniversalButton();
// Registers the type "universal_button".
void RegisterUniversalButtonType();
} // namespace game
