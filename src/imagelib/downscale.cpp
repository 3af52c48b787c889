/*
 * Shrinks a 32-bit picture by averaging one block of source pixels for each destination pixel. The
 * block has a whole-number size while its position advances by the fractional ratio, so the blocks
 * spread over the source and may leave pixels between them unread. Rows are packed without padding
 * in both buffers, which the caller provides.
 */
#include <algorithm>

#include "core/diag/log.h"
#include "imagelib/image_writer.h"

namespace lk::misc::imagelib
{
bool DownscaleBox(const uint32_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint32_t* destination,
                  uint32_t destinationWidth, uint32_t destinationHeight)
{
    if (destinationWidth == 0 || destinationHeight == 0)
        return true;
    const float fx = static_cast<float>(sourceWidth) / static_cast<float>(destinationWidth);
    const float fy = static_cast<float>(sourceHeight) / static_cast<float>(destinationHeight);
    // Ten source columns to four give fx 2.5 and bw 2: blocks start at columns 0, 2, 5 and 7, and
    // columns 4 and 9 go unread.
    const auto bw = static_cast<uint32_t>(fx);
    const auto bh = static_cast<uint32_t>(fy);
    // Three columns to four give 0.75 and so a bw of 0, which would leave count at 0 for the
    // division below.
    if (source == nullptr || destination == nullptr || bw < 1 || bh < 1)
    {
        LK_LOG("imagelib", 3, "DownscaleBox: cannot scale %ux%u to %ux%u", sourceWidth, sourceHeight, destinationWidth,
               destinationHeight);
        return false;
    }
    const uint32_t count = bw * bh;
    float top = 0.0f;
    for (uint32_t j = 0; j < destinationHeight; ++j, top += fy)
    {
        // The accumulated offsets may round past the last block: the block is moved back inside the source.
        const uint32_t row0 = std::min(static_cast<uint32_t>(top), sourceHeight - bh);
        float left = 0.0f;
        for (uint32_t i = 0; i < destinationWidth; ++i, left += fx)
        {
            const uint32_t column0 = std::min(static_cast<uint32_t>(left), sourceWidth - bw);
            uint64_t sum[4] = {0, 0, 0, 0};
            for (uint32_t a = 0; a < bh; ++a)
            {
                const uint32_t* p = source + static_cast<size_t>(row0 + a) * sourceWidth + column0;
                for (uint32_t b = 0; b < bw; ++b)
                {
                    for (uint32_t c = 0; c < 4; ++c)
                        sum[c] += (p[b] >> (8 * c)) & 0xFF;
                }
            }
            uint32_t pixel = 0;
            // The quotient is cut, not rounded: 254 and 255 average to 254.
            for (uint32_t c = 0; c < 4; ++c)
                pixel |= static_cast<uint32_t>(sum[c] / count) << (8 * c);
            destination[static_cast<size_t>(j) * destinationWidth + i] = pixel;
        }
    }
    return true;
}
} // namespace lk::misc::imagelib
