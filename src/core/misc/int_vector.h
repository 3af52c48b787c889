#pragma once
// A 2D vector of two integers: sizes and points in pixels.
#include <cstdint>

namespace lk::misc
{

struct IntVector
{
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const IntVector&) const = default;
};

} // namespace lk::misc
