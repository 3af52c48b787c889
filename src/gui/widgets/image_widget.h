#pragma once
// A widget showing one image in its rectangle: stretched over it, fitted proportionally, only shrunk to fit, or
// at its natural size, centred whenever it does not fill the widget. Part images of other widgets (button
// states, check-box parts) are made from an image object and never take input.
#include <cstdint>

#include "graphics/image.h"
#include "gui/base_widget.h"

namespace lk::gui
{
class CImageWidget : public CWidget
{
public:
    enum StretchType : int32_t
    {
        kStretchMaximum = 0,
        kStretchProportional = 1,
        kStretchOnlyDecrease = 2,
        kStretchNone = 3,
    };

    // The image of an asset, the widget sized to it.
    explicit CImageWidget(const lk::String<char, 88>& imageName = lk::String<char, 88>(),
                          const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0,
                          uint32_t eventMask = 0);
    // A copy of the image object, sized to it; the widget is disabled, so input passes it by.
    CImageWidget(const lk::graphics::CImage& image, const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask);

    void SetSize(float width, float height) override;
    // The natural size with stretch type "no" (the layout never squeezes the image), else (0, 0).
    lk::misc::FloatVector GetPreferredSize() const override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    [[nodiscard]] bool Prefetch() override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    WidgetPtr Clone() const override { return new CImageWidget(*this); }
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

    void SetImage(const lk::String<char, 88>& name);
    void SetImageObject(const lk::graphics::CImage& image);
    lk::graphics::CImage& GetImage() { return m_Image; }
    const lk::graphics::CImage& GetImage() const { return m_Image; }
    void SetStretchType(int32_t type);
    int32_t GetStretchType() const { return m_StretchType; }
    // Places the image's rectangle in the widget by the stretch type.
    void FitImage();

protected:
    CImageWidget(const CImageWidget& source) = default;

private:
    lk::graphics::CImage m_Image;
    int32_t m_StretchType = kStretchMaximum;
};
} // namespace lk::gui
