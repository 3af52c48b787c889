#pragma once
// Decoded JPEG 2000 components laid onto the picture's pixels, with the component geometry the codec itself uses.
#include <openjpeg.h>

#include <cstdint>

#include "imagelib/image_data.h"

namespace lk::misc::imagelib
{
// Along one axis of the reference grid, a picture area starting at origin and a component subsampled by step:
// the codec keeps the samples ceil(origin / step) up to ceil((origin + length) / step) - 1, sample k standing at
// k * step. An area that starts between two sample positions has a first sample that is not its first pixel.
uint64_t Jpeg2kSampleCount(uint64_t origin, uint64_t length, uint32_t step);
// The component's own index of the sample that shows output position n (0 is the area's first pixel): the last
// sample at or before it; positions before the first sample show the first.
uint64_t Jpeg2kSampleIndex(uint64_t origin, uint32_t step, uint64_t n);

// One frame of the picture's area: grey from one component; red, green, blue (and alpha) from three or more.
// "Unsupported input data." (logged) and false for two components or a component that cannot cover the area.
[[nodiscard]] bool Jpeg2kToPixels(const opj_image_t& image, CImageData& pixels);
} // namespace lk::misc::imagelib
