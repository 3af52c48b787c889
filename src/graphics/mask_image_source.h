#pragma once
// Where the alpha masks get an image's pixels: the graphics factory finds the image's texture (loading the asset
// when needed) and frame 0 is read from a system-memory copy of its surface, whatever the picture's file format.
#include <cstdint>
#include <vector>

#include "core/misc/fixed_string.h"
#include "core/misc/result_codes.h"

namespace lk::res
{
// A system-memory copy of an image's pixels (row by row, alpha in the top byte) and the image's own name.
struct MaskImage
{
    lk::String<char, 88> name;
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint32_t> pixels;
};

class IMaskImageSource
{
public:
    virtual ~IMaskImageSource() = default;
    // 0x80000004 when there is no such image; 0x80000006 when the image exists but its pixels cannot be copied.
    // loadedHere tells whether the image was loaded for this call (and must be released again by the caller):
    // an image that was loaded before stays loaded for those that use it.
    [[nodiscard]] virtual Result ReadImagePixels(const lk::String<char, 88>& name, MaskImage& image,
                                                 bool& loadedHere) = 0;
    virtual void ReleaseImage(const lk::String<char, 88>& name) = 0;
};

// The loaded texture of an image asset: still pictures, pictures cut from an atlas and animated pictures (their
// first frame), from any file the graphics factory loads (PVR containers included).
class CTextureImageSource : public IMaskImageSource
{
public:
    [[nodiscard]] Result ReadImagePixels(const lk::String<char, 88>& name, MaskImage& image, bool& loadedHere) override;
    // Releases the image asset from the graphics factory.
    void ReleaseImage(const lk::String<char, 88>& name) override;
};
} // namespace lk::res
