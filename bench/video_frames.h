#pragma once
// What the video benchmarks share: the pictures of their generated clips.
#include <cstdint>

#include <vpx/vpx_image.h>

namespace lk::bench
{
// Gradients with a moving pattern, so that frames differ as in a real clip.
inline void PaintMovingPattern(vpx_image_t* image, int32_t frame)
{
    for (unsigned int y = 0; y < image->d_h; ++y)
    {
        uint8_t* row = image->planes[0] + y * static_cast<unsigned int>(image->stride[0]);
        for (unsigned int x = 0; x < image->d_w; ++x)
            row[x] = static_cast<uint8_t>((x + y + static_cast<unsigned int>(frame) * 5) ^
                                          ((x / 8 + static_cast<unsigned int>(frame)) * 13 % 64));
    }
    for (int plane = 1; plane < 3; ++plane)
        for (unsigned int y = 0; y < (image->d_h + 1) / 2; ++y)
        {
            uint8_t* row = image->planes[plane] + y * static_cast<unsigned int>(image->stride[plane]);
            for (unsigned int x = 0; x < (image->d_w + 1) / 2; ++x)
                row[x] = static_cast<uint8_t>(plane == 1 ? x / 3 + static_cast<unsigned int>(frame) : y / 2 + 40);
        }
}
} // namespace lk::bench
