#pragma once
// A fraction from 0 to 1 shown as a bar filling from the left: a frame image over the whole bar and a progress
// image of the bar's size, of which the part up to the fraction shows. Both are image widget children.
#include <cstdint>

#include "graphics/image.h"
#include "gui/base_widget.h"
#include "gui/widgets/image_widget.h"

namespace lk::gui
{
class CProgressBarWidget : public CWidget
{
public:
    static constexpr const char* kFrameId = "__lk_progress_bar_widget_frame";
    static constexpr const char* kProgressId = "__lk_progress_bar_widget_progress";

    explicit CProgressBarWidget(const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0,
                                uint32_t eventMask = 0);
    ~CProgressBarWidget() override;

    void SetSize(float width, float height) override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    WidgetPtr Clone() const override;
    // Takes the copied children as its frame and progress widgets.
    void OnCloned(const CBaseWidget& source) override;
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

    void SetImages(const lk::graphics::CImage& frame, const lk::graphics::CImage& progress);
    // Clamped to 0..1.
    void SetProgress(float progress);
    float GetProgress() const { return m_Progress; }
    // The progress widget shows the fraction of the bar's width; its image keeps the bar's whole size.
    void Refresh();

    const boost::intrusive_ptr<CImageWidget>& GetFrameWidget() const { return m_Frame; }
    const boost::intrusive_ptr<CImageWidget>& GetProgressWidget() const { return m_ProgressWidget; }

protected:
    CProgressBarWidget(const CProgressBarWidget& source);

private:
    boost::intrusive_ptr<CImageWidget> m_Frame;
    boost::intrusive_ptr<CImageWidget> m_ProgressWidget;
    float m_Progress = 0.0f;
};
} // namespace lk::gui
