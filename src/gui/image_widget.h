#pragma once
// A widget showing one image asset over its whole rectangle (in nine parts when the image's flag says so).
#include <cstdint>

#include "graphics/image.h"
#include "gui/base_widget.h"

namespace lk::gui
{
class CImageWidget : public CWidget
{
public:
    explicit CImageWidget(const lk::String<char, 88>& imageName = lk::String<char, 88>(),
                          const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0,
                          uint32_t eventMask = 0);

    const lk::String<char, 88>& GetImageName() const { return m_ImageName; }
    lk::graphics::CImage& GetImage() { return m_Image; }
    // (0, 0) for an empty name or an image that is not loaded.
    lk::misc::IntVector GetTextureSize() const { return m_Image.GetTextureSize(); }
    lk::misc::FloatVector GetPreferredSize() const override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                        const lk::String<char, 88>& name) override;
    WidgetPtr Clone() const override { return new CImageWidget(*this); }

private:
    lk::String<char, 88> m_ImageName;
    lk::graphics::CImage m_Image;
};
} // namespace lk::gui
