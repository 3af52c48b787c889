#pragma once
// The push button. Its look is one image holding the state pictures side by side (normal, over, pressed,
// disabled, as far as the state mask names them), cut into four state image widgets, with an optional label
// whose colour follows the state. Hover and press cross-fade between the state images; a press is reported
// (callback and the named event "pressed") only when the mouse goes up over the button and the button has not
// moved since it went down.
#include <cstdint>
#include <functional>
#include <string>

#include "core/misc/color.h"
#include "graphics/image.h"
#include "gui/base_widget.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/label_widget.h"
#include "gui/widgets/press_tracker.h"
#include "gui/widgets/widget_timer.h"

namespace lk::gui
{
class CButtonWidget : public CWidget
{
public:
    enum State : int32_t
    {
        kNormal = CPressTracker::kNormal,
        kOver = CPressTracker::kOver,
        kPressed = CPressTracker::kPressed,
        kDisabledState = CPressTracker::kDisabledState,
    };
    using Callback = std::function<void()>;

    // The label (optional) is kept; the button is at least one state frame of the image large.
    CButtonWidget(const lk::graphics::CImage& image, const boost::intrusive_ptr<CLabelWidget>& label,
                  const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask);
    ~CButtonWidget() override;

    void SetSize(float width, float height) override;
    lk::misc::FloatVector GetPreferredSize() const override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnDoubleClick(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    [[nodiscard]] bool HitTest(lk::misc::IntVector point) const override;
    void OnUpdate() override;
    WidgetPtr Clone() const override { return new CButtonWidget(*this); }
    void OnCloned(const CBaseWidget& source) override;
    // Stops the over sound, plays the press sound, calls the pressed callback and raises "pressed".
    virtual void OnPressed();
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

    // Cuts the image into the state images; false (nothing changes) for an image without a texture.
    bool SetStatesImage(const lk::graphics::CImage& image);
    void SetDisabled(bool disabled);
    int32_t GetState() const { return m_Press.GetState(); }
    void SetPressedCallback(Callback callback) { m_PressedCallback = std::move(callback); }
    void SetOverCallback(Callback callback) { m_OverCallback = std::move(callback); }
    void SetLostOverCallback(Callback callback) { m_LostOverCallback = std::move(callback); }
    void SetLabelText(const std::u16string& text);
    std::u16string GetLabelText() const;
    const boost::intrusive_ptr<CLabelWidget>& GetLabel() const { return m_Label; }
    const boost::intrusive_ptr<CImageWidget>& GetStateImage(int32_t state) const { return m_StateImages[state]; }
    void SetStateColor(int32_t state, const lk::misc::Color& color);
    void SetUseTiling(bool tiling);
    bool GetUseTiling() const { return m_UseTiling; }

    // Process-wide: buttons never enter the over state (touch screens).
    static void SetNoHoverMode(bool on);
    static bool IsNoHoverMode();

protected:
    // The copy Clone makes: settings and callbacks; state images and label are found among the copied children.
    CButtonWidget(const CButtonWidget& source);
    // Shows state images a (above) and b, hides the others and runs the fade backward from a to b.
    void ShowStates(int32_t a, int32_t b);

private:
    CPressTracker m_Press;
    boost::intrusive_ptr<CImageWidget> m_StateImages[4];
    boost::intrusive_ptr<CLabelWidget> m_Label;
    lk::misc::Color m_LabelColors[4] = {
        {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    float m_FadeTime = 0.0f;
    CWidgetTimer m_FadeTimer;
    int32_t m_ShownA = kNormal;
    int32_t m_ShownB = kOver;
    lk::String<char, 88> m_PressSound;
    lk::String<char, 88> m_OverSound;
    lk::String<char, 88> m_DisabledPressSound;
    lk::String<char, 24> m_StateMask{"nopd"};
    int32_t m_TileStepX = 0;
    int32_t m_TileStepY = 0;
    bool m_UseAlpha = false;
    bool m_UseTiling = true;
    Callback m_PressedCallback;
    Callback m_OverCallback;
    Callback m_LostOverCallback;
};
} // namespace lk::gui
