#pragma once
// A widget showing one image asset. Until pictures can be drawn by the widgets, it knows the image by name and
// its texture size from the image's description; it draws nothing.
#include <cstdint>

#include "gui/base_widget.h"

namespace lk::gui
{
class CImageWidget : public CWidget
{
public:
    enum ImageFlags : uint32_t
    {
        kNinePart = 0x1,
        kWholeUnits = 0x2,
    };

    explicit CImageWidget(const lk::String<char, 88>& imageName = lk::String<char, 88>(),
                          const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0,
                          uint32_t eventMask = 0);

    const lk::String<char, 88>& GetImageName() const { return m_ImageName; }
    // (0, 0) for an empty name or an image without a description.
    lk::misc::IntVector GetTextureSize() const;
    lk::misc::FloatVector GetPreferredSize() const override;
    uint32_t GetImageFlags() const { return m_ImageFlags; }
    void AddImageFlags(uint32_t flags) { m_ImageFlags |= flags; }
    WidgetPtr Clone() const override { return new CImageWidget(*this); }

private:
    lk::String<char, 88> m_ImageName;
    uint32_t m_ImageFlags = 0;
};
} // namespace lk::gui
