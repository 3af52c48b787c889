#pragma once
// The size grid of widgets drawn from a nine-part image (window backgrounds, button states): the middle band of
// the image repeats in steps, so the part of a size beyond the two border bands is rounded up to a multiple of
// the step on each axis that has one.
#include <cstdint>

#include "core/misc/float_vector.h"
#include "core/misc/int_vector.h"

namespace lk::gui
{
// The rounded size for (width, height) of an image of imageSize; false when it needs no change (a step of 0 is
// no grid on that axis).
bool SnapToSizeGrid(float width, float height, lk::misc::IntVector imageSize, int32_t stepX, int32_t stepY,
                    lk::misc::FloatVector& out);
} // namespace lk::gui
