#pragma once
// Float-to-integer conversion of geometry (scene points, squares, pointer positions). A plain cast of a value that
// does not fit is undefined; data may hold any finite value, so these truncate toward zero like a cast but clamp to
// ±kMaxIntCoordinate (far beyond any scene, and leaving room for the small sums done on the result) and give 0 for
// NaN.
#include <cstdint>

#include "core/misc/float_vector.h"
#include "core/misc/int_vector.h"

namespace lk::misc
{
inline constexpr int32_t kMaxIntCoordinate = 1000000000;

inline int32_t TruncateToInt(float value)
{
    constexpr auto limit = static_cast<float>(kMaxIntCoordinate);
    if (!(value > -limit))
        return value != value ? 0 : -kMaxIntCoordinate;
    if (!(value < limit))
        return kMaxIntCoordinate;
    return static_cast<int32_t>(value);
}

inline IntVector TruncateToInt(const FloatVector& p)
{
    return {TruncateToInt(p.x), TruncateToInt(p.y)};
}
} // namespace lk::misc
