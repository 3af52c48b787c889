#pragma once
// Writing JPEG files and scaling pictures down.
#include <cstdint>
#include <string>

namespace lk::misc::imagelib
{
// Writes width x height 32-bit pixels as a baseline RGB JPEG of quality min(quality, 100); false when the file
// cannot be opened or libjpeg fails.
[[nodiscard]] bool SaveJpeg(const std::u16string& path, const uint32_t* pixels, uint32_t width, uint32_t height,
                            int quality);

// Box filter: each destination pixel averages a trunc(source / destination) block of source pixels, channel by
// channel. Nothing happens for a destination of width or height 0; a destination larger than the source in
// either direction (a block smaller than one pixel) is refused with a log line and false.
[[nodiscard]] bool DownscaleBox(const uint32_t* source, uint32_t sourceWidth, uint32_t sourceHeight,
                                uint32_t* destination, uint32_t destinationWidth, uint32_t destinationHeight);
} // namespace lk::misc::imagelib
