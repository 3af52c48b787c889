#pragma once
// A push button whose four looks (normal, over, pressed, disabled) are clip widgets: only the look of the current
// state is shown, and showing a look restarts its clip; states whose template names the same clip share one
// look, which then plays on across the change. It has an optional label, sounds on over, press and disabled
// press, and reports "overed", "lost_over" and "pressed" to its parent and to its callbacks. A press counts only
// when the button has not moved under the pointer since it went down.
#include <cstdint>
#include <functional>
#include <string>

#include "gui/base_widget.h"
#include "gui/widgets/clip_widget.h"
#include "gui/widgets/label_widget.h"
#include "gui/widgets/press_tracker.h"

namespace lk::gui
{
class CClipButtonWidget : public CWidget
{
public:
    enum State : int32_t
    {
        kNormal = CPressTracker::kNormal,
        kOver = CPressTracker::kOver,
        kPressed = CPressTracker::kPressed,
        kDisabledState = CPressTracker::kDisabledState,
        // No look is shown before the looks are loaded.
        kNoState = 4,
    };
    using Callback = std::function<void()>;

    explicit CClipButtonWidget(const lk::String<char, 88>& id = lk::String<char, 88>());
    ~CClipButtonWidget() override;

    void SetPressedCallback(Callback callback) { m_PressedCallback = std::move(callback); }
    void SetOverCallback(Callback callback) { m_OverCallback = std::move(callback); }
    void SetLostOverCallback(Callback callback) { m_LostOverCallback = std::move(callback); }
    // Loads another clip into the state's look (shared looks change for every state that shows them); false when
    // the state has no look or the clip does not exist.
    bool SetStateClip(int32_t state, const lk::String<char, 88>& name);
    void SetText(const std::u16string& text);
    std::u16string GetText() const;
    // The look of the current state; null for no state and for a closed button.
    CClipWidget* GetStateWidget() const;
    bool HasStateWidget() const { return GetStateWidget() != nullptr; }
    // The look of any state, whatever the current one.
    const boost::intrusive_ptr<CClipWidget>& GetLook(int32_t state) const { return m_StateWidgets[state]; }
    const boost::intrusive_ptr<CLabelWidget>& GetLabel() const { return m_Label; }
    int32_t GetState() const { return m_Press.GetState(); }
    bool GetUseAlpha() const { return m_UseAlpha; }
    // Hides the current look and shows the new state's, restarting its clip unless the two states share it.
    void SetState(int32_t state);
    // The press sound, "pressed" to the parent, then the pressed callback.
    virtual void OnPressed();

    lk::misc::FloatVector GetPreferredSize() const override;
    void OnDisabledChanged(bool disabled) override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnGestureBit200(lk::misc::IntVector point, int pass) override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    [[nodiscard]] bool HitTest(lk::misc::IntVector point) const override;
    WidgetPtr Clone() const override { return new CClipButtonWidget(*this); }
    void OnCloned(const CBaseWidget& source) override;
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

protected:
    // Settings and callbacks; no state and no parts until OnCloned finds them among the copied children.
    CClipButtonWidget(const CClipButtonWidget& source);

private:
    // Whether the button stands where it stood at the last mouse move or press.
    bool IsStill() const { return m_Press.IsStill(GetAbsolutePosition(true)); }
    // Shows the state's look from scratch, whatever was shown before.
    void ShowState(int32_t state);

    CPressTracker m_Press{kNoState};
    boost::intrusive_ptr<CClipWidget> m_StateWidgets[4];
    boost::intrusive_ptr<CLabelWidget> m_Label;
    bool m_UseAlpha = false;
    lk::String<char, 88> m_PressSound;
    lk::String<char, 88> m_OverSound;
    lk::String<char, 88> m_DisabledPressSound;
    Callback m_PressedCallback;
    Callback m_OverCallback;
    Callback m_LostOverCallback;
};
} // namespace lk::gui
