/*
 * Recognises a decoded test picture by its brightness: the mean of its visible luma samples is
 * matched, within 2, against the luma painted for each of the first 32 frames.
 */
#include "graphics/webm_fixture.h"

#include <cstdlib>

namespace lk::test
{
int32_t MeanLuma(const vpx_image_t* picture)
{
    if (picture == nullptr)
        return -1;
    // Rows lie stride[0] bytes apart, which can exceed the visible width.
    int64_t sum = 0;
    for (unsigned int y = 0; y < picture->d_h; ++y)
        for (unsigned int x = 0; x < picture->d_w; ++x)
            sum += picture->planes[0][y * static_cast<unsigned int>(picture->stride[0]) + x];
    return static_cast<int32_t>(sum / (static_cast<int64_t>(picture->d_w) * picture->d_h));
}

int32_t FrameOf(const vpx_image_t* picture)
{
    const int32_t mean = MeanLuma(picture);
    for (int32_t i = 0; i < 32; ++i)
        if (std::abs(mean - FrameLuma(i)) <= 2)
            return i;
    return -1;
}
} // namespace lk::test
