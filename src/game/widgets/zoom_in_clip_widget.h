#pragma once
// A button that zooms a picture in with one clip and out with another: its descendants "zoomin" and "zoomout"
// (clip widgets) and "button". A press of the button zoomed out brings the widget above its siblings, gives the
// button the zoom-in clip's place and size and plays that clip; the next press puts everything back and plays the
// zoom-out clip.
#include "gui/base_widget.h"
#include "gui/widgets/clip_widget.h"

namespace game
{
class CZoomInClipWidget : public lk::gui::CWidget
{
public:
    // The layer that brings a zoomed widget above its siblings.
    static constexpr int32_t kZoomedLayer = 100;

    CZoomInClipWidget();
    ~CZoomInClipWidget() override;

    // Only "pressed" from the button does anything; no event of the children goes further.
    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    // The widget's keys, then its three descendants; a missing one is a template error and leaves it inert.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    lk::gui::WidgetPtr Clone() const override { return new CZoomInClipWidget(*this); }

    bool IsZoomed() const { return m_Zoomed; }

protected:
    // The copy finds no descendants: it has none yet.
    CZoomInClipWidget(const CZoomInClipWidget& source) : CWidget(source) {}

private:
    boost::intrusive_ptr<lk::gui::CClipWidget> m_ZoomIn;
    boost::intrusive_ptr<lk::gui::CClipWidget> m_ZoomOut;
    lk::gui::WidgetPtr m_Button;
    bool m_Zoomed = false;
    lk::misc::FloatVector m_ButtonSize;
    lk::misc::FloatVector m_ButtonPosition;
    int32_t m_Layer = 0;
};

lk::gui::WidgetPtr CreateZoomInClipWidget();
// Registers the type "zoom_in_clip_widget".
void RegisterZoomInClipWidgetType();
} // namespace game
