#pragma once
// A framed panel: a frame image stretched over the whole box in nine parts, and one content widget centred in
// the box and cut at the frame's inner rectangle (the box's insets). The box takes mouse moves and wheel turns
// itself and tells its parent of presses as "on_mouse_down"; nothing reaches its children or the content.
#include <cstdint>

#include "graphics/image.h"
#include "gui/base_widget.h"

namespace lk::gui
{
class CImageBoxWidget : public CWidget
{
public:
    enum StretchMode : int32_t
    {
        kStretchNo = 0,
        kStretchFit = 1,
        kStretchWidth = 2,
        kStretchHeight = 3,
        kStretchFill = 4,
    };

    // The frame of an image asset (empty: none), the box sized to the frame image.
    explicit CImageBoxWidget(const lk::String<char, 88>& frameName = lk::String<char, 88>(),
                             const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0,
                             uint32_t eventMask = 0);
    // A copy of the image object is the frame.
    CImageBoxWidget(const lk::graphics::CImage& frame, const lk::String<char, 88>& id, int32_t layer,
                    uint32_t eventMask);
    ~CImageBoxWidget() override;

    void SetSize(float width, float height) override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseWheel(lk::misc::IntVector point, int32_t steps, uint32_t modifiers, int pass) override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    [[nodiscard]] bool Prefetch() override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    void OnUpdate() override;
    WidgetPtr Clone() const override;
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

    // The content (null: none), centred in the box; it keeps its own size.
    void SetContent(const WidgetPtr& content);
    const WidgetPtr& GetContent() const { return m_Content; }
    // Modes above kStretchFill are ignored. The mode is kept and copied; the frame always covers the box.
    void SetStretchMode(int32_t mode);
    int32_t GetStretchMode() const { return m_StretchMode; }
    // The frame image over (0, 0, width, height).
    void RefreshFrame();
    const lk::graphics::CImage& GetFrame() const { return m_Frame; }

protected:
    CImageBoxWidget(const CImageBoxWidget& source);

private:
    lk::graphics::CImage m_Frame;
    // Not a child: the box updates and draws it itself.
    WidgetPtr m_Content;
    int32_t m_StretchMode = kStretchFit;
};
} // namespace lk::gui
