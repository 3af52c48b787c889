#pragma once
// Decoded VP8 pictures (YUV 4:2:0) to 32-bit pixels, bytes blue, green, red, alpha.
#include <cstdint>

#include <vpx/vpx_image.h>

namespace lk::graphics
{
// Writes the picture's displayed area into rows of rowLength pixels, at most rowLength x rows of them, so that a
// picture larger than the buffer it was sized for never writes past it. False (nothing written) without a
// picture or for a picture that is not 4:2:0.
[[nodiscard]] bool ConvertYuvFrame(uint8_t* destination, const vpx_image_t* picture, int32_t rowLength, int32_t rows);
// The same with the alpha taken from the luma of a second picture of the same displayed size; pixels of alpha 0
// keep the colour of the last pixel before them that was not transparent. False (nothing written) when either
// picture is missing or their sizes differ.
[[nodiscard]] bool ConvertYuvFrameWithAlpha(uint8_t* destination, const vpx_image_t* picture, const vpx_image_t* alpha,
                                            int32_t rowLength, int32_t rows);

// The instruction sets the conversions have code for. The two functions above take the widest one the processor
// runs; the scalar code is the reference every other path must match byte for byte.
enum class YuvPath : uint8_t
{
    Scalar,
    Sse2,
    Avx2,
};

[[nodiscard]] bool IsYuvPathSupported(YuvPath path);
// The conversions above on the given path; false (nothing written) as well when the processor cannot run it.
[[nodiscard]] bool ConvertYuvFrameOn(YuvPath path, uint8_t* destination, const vpx_image_t* picture, int32_t rowLength,
                                     int32_t rows);
[[nodiscard]] bool ConvertYuvFrameWithAlphaOn(YuvPath path, uint8_t* destination, const vpx_image_t* picture,
                                              const vpx_image_t* alpha, int32_t rowLength, int32_t rows);
} // namespace lk::graphics
