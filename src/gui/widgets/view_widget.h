#pragma once
// A window onto a larger content area that the player zooms with a pinch and pans with a drag. The view's one
// child, "__lk_view_widget_box", carries the content; each frame the pan-and-zoom camera's transform becomes the
// content's transform.
#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/time/pid_view_controller.h"
#include "gui/base_widget.h"

namespace lk::gui
{
class CViewWidget : public CWidget
{
public:
    static constexpr const char* kContentId = "__lk_view_widget_box";

    explicit CViewWidget(const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0,
                         uint32_t eventMask = 0);
    ~CViewWidget() override;

    // The pinch: the scale reported now over the one reported before zooms about the point.
    bool OnGestureBit2000(lk::misc::IntVector point, float scale, int32_t value, int32_t phase, int pass) override;
    bool OnDragGesture(lk::misc::IntVector point, float speed, int32_t phase, int pass) override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    void OnUpdate() override;
    WidgetPtr Clone() const override { return new CViewWidget(*this); }
    void OnCloned(const CBaseWidget& source) override;

    lk::misc::CViewController& GetCamera() { return m_Camera; }
    const lk::misc::CViewController& GetCamera() const { return m_Camera; }
    const WidgetPtr& GetContent() const { return m_Content; }

protected:
    // The widget base and the camera (without its rest callback); no content until OnCloned finds it.
    CViewWidget(const CViewWidget& source);

private:
    void ApplyCameraKeys(const lk::core::CSettingsGroup& group);
    WidgetPtr MakeContent();

    lk::misc::CViewController m_Camera;
    float m_LastPinchScale = 0.0f;
    lk::misc::IntVector m_LastDragPoint;
    WidgetPtr m_Content;
};
} // namespace lk::gui
