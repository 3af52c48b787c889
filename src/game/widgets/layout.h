#pragma once
// The game's layer over an engine widget class T: a few more template keys ("fade_in", "fade_out", "clickable",
// "overlay", "stretch", "angle"), nine member events, a clickable flag that makes the widget swallow the mouse
// input that reaches it, an overlay flag (drawn without clipping), a stretch flag (sized as its parent), its own
// timed actions, and the animated transitions Show, Hide and Close, each played as an effect and announced through
// the member events and the global widget events. Instantiated over the engine's widget, window, button, clip,
// image and clip button; every instance behaves the same.
//
// While a transition runs the widget is disabled (so its actions pause); a transition started during another cuts
// it short: the earlier one's completion (and its "shown", "hidden" or "closed") never comes.
#include <cstdint>
#include <type_traits>
#include <utility>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/int_vector.h"
#include "game/base/events.h"
#include "game/widgets/gui_effects.h"
#include "gui/base_widget.h"
#include "gui/widgets/button_widget.h"
#include "gui/widgets/clip_button_widget.h"
#include "gui/widgets/clip_widget.h"
#include "gui/widgets/image_widget.h"
#include "gui/window.h"
#include "qe/actions/action.h"

namespace game
{
template <class T> class CLayout : public T, public Listener
{
    template <class... Args>
    static constexpr bool IsCopyOf = sizeof...(Args) == 1 &&
                                     (std::is_base_of_v<CLayout, std::remove_cvref_t<Args>> && ...);

public:
    static constexpr int32_t kDefaultFadeMs = 600;

    // T's own constructor arguments (for the widget: none, or id, layer and input-event mask); a copy takes the
    // copy constructor.
    template <class... Args, class = std::enable_if_t<!IsCopyOf<Args...>>>
    explicit CLayout(Args&&... args) : T(std::forward<Args>(args)...)
    {
    }
    // The T part only: every layout member starts as new.
    CLayout(const CLayout& source) : T(source), Listener() {}
    ~CLayout() override;

    void SetBasePosition(const lk::misc::FloatVector& position) override;
    void SetSize(float width, float height) override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnGestureBit200(lk::misc::IntVector point, int pass) override;
    bool OnGestureBit400(lk::misc::IntVector point, int pass) override;
    bool OnGestureBit2000(lk::misc::IntVector point, float value, int32_t a, int32_t b, int pass) override;
    bool OnDragGesture(lk::misc::IntVector point, float speed, int32_t phase, int pass) override;
    // T's load, then the layout keys; false when a value is malformed (logged; the member keeps its value).
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    void SetParent(lk::gui::CBaseWidget* parent) override;
    // Also stops the widget's actions, without their stop handlers.
    void ClearParent() override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    void OnUpdate() override;
    void OnParentResized(float oldWidth, float oldHeight) override;

    // Alpha 0 to 1 over "fade_in", eased out.
    virtual GUIEffectPtr CreateDefaultShowEffect();
    // The show effect (the most derived one) over "fade_out", reversed, eased in.
    virtual GUIEffectPtr CreateDefaultCloseEffect();

    // Null: the default effect. A callback the effect already has runs first at its end.
    void Show(GUIEffectPtr effect = nullptr);
    void Hide(GUIEffectPtr effect = nullptr);
    void Close(GUIEffectPtr effect = nullptr);

    bool IsClickable() const { return m_Clickable; }
    void SetClickable(bool clickable) { m_Clickable = clickable; }
    bool IsOverlay() const { return m_Overlay; }
    bool IsStretch() const { return m_Stretch; }
    void SetStretch(bool stretch) { m_Stretch = stretch; }
    int32_t GetFadeIn() const { return m_FadeIn; }
    int32_t GetFadeOut() const { return m_FadeOut; }
    void SetFadeIn(int32_t ms) { m_FadeIn = ms; }
    void SetFadeOut(int32_t ms) { m_FadeOut = ms; }
    // Run in the widget's update: paused while it is disabled (during a transition and after a Hide).
    qe::actions::CActionList& GetActions() { return m_Actions; }
    const lk::core::CSettingsGroup* GetTemplateNode() const { return m_TemplateNode; }
    const lk::gui::TemplateLoadContext* GetTemplateContext() const { return m_TemplateContext; }

    Event<lk::misc::IntVector> m_MouseDownEvent;
    Event<lk::misc::IntVector> m_MouseUpEvent;
    Event<lk::misc::IntVector> m_MouseMoveEvent;
    Event<> m_ShowingEvent;
    Event<> m_ShownEvent;
    Event<> m_HidingEvent;
    Event<> m_HiddenEvent;
    Event<> m_ClosingEvent;
    Event<> m_ClosedEvent;

protected:
    bool m_Clickable = false;
    bool m_Overlay = false;
    bool m_Stretch = false;
    qe::actions::CActionList m_Actions;
    const lk::core::CSettingsGroup* m_TemplateNode = nullptr;
    const lk::gui::TemplateLoadContext* m_TemplateContext = nullptr;
    int32_t m_FadeIn = kDefaultFadeMs;
    int32_t m_FadeOut = kDefaultFadeMs;

private:
    // What T's handler did not take: in the hit-tested pass the clickable flag decides.
    bool InputResult(bool taken, int pass) const;
    // The transitions' shared steps: the starting events, the default, the completion and the flags.
    enum class Transition
    {
        kShow,
        kHide,
        kClose,
    };
    void Play(Transition kind, GUIEffectPtr effect);
};

// The widget type "layout_widget".
class CLayoutWidget : public CLayout<lk::gui::CWidget>
{
public:
    using CLayout<lk::gui::CWidget>::CLayout;
    ~CLayoutWidget() override;
};

// The widget type "layout_button_widget": the engine button's press (sound, callback, "pressed" to the parents),
// then the global widget event "pressed".
class CLayoutButtonWidget : public CLayout<lk::gui::CButtonWidget>
{
public:
    using CLayout<lk::gui::CButtonWidget>::CLayout;
    // No image and no label until a template gives them.
    CLayoutButtonWidget();
    ~CLayoutButtonWidget() override;
    void OnPressed() override;
};

// The widget type "layout_image_widget": its image snaps to whole pixels, and tiles when "use_tiling" is "true".
class CLayoutImageWidget : public CLayout<lk::gui::CImageWidget>
{
public:
    using CLayout<lk::gui::CImageWidget>::CLayout;
    ~CLayoutImageWidget() override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
};

// Stops every effect the widget has, attaches the new one and, when its duration is 0, ends it at once (its
// callback runs before this returns). Effects run on the clock "qe_actions".
void PlayWidgetEffect(lk::gui::CBaseWidget& widget, const GUIEffectPtr& effect);

// The creators of "layout_widget", "layout_button_widget", "layout_image_widget" and "layout_clip_widget" (the
// layout over the engine's clip widget, no class of its own), and their registrations with the engine's widget types.
lk::gui::WidgetPtr CreateLayoutWidget();
lk::gui::WidgetPtr CreateLayoutButtonWidget();
lk::gui::WidgetPtr CreateLayoutImageWidget();
lk::gui::WidgetPtr CreateLayoutClipWidget();
void RegisterLayoutWidgetType();
void RegisterLayoutButtonWidgetType();
void RegisterLayoutImageWidgetType();
void RegisterLayoutClipWidgetType();

extern template class CLayout<lk::gui::CWidget>;
extern template class CLayout<lk::gui::CWindow>;
extern template class CLayout<lk::gui::CButtonWidget>;
extern template class CLayout<lk::gui::CClipWidget>;
extern template class CLayout<lk::gui::CImageWidget>;
extern template class CLayout<lk::gui::CClipButtonWidget>;
} // namespace game
