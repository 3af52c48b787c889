/*
 * Places a quad in the world by rotation and translation, and tests points against the four edges
 * of the result.
 */
#include "misc/anim/bounding_quad.h"

#include <cmath>

namespace lk::misc::anim
{
void CBoundingQuad::GetWorldCorners(FloatVector out[4]) const
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int i = 0; i < 4; ++i)
        out[i] = {x + corners[i].x * c - corners[i].y * s, y + corners[i].x * s + corners[i].y * c};
}

bool CBoundingQuad::Contains(const FloatVector& point) const
{
    FloatVector w[4];
    GetWorldCorners(w);
    auto side = [&point](const FloatVector& start, const FloatVector& end) {
        return (point.x - start.x) * (end.y - start.y) - (point.y - start.y) * (end.x - start.x);
    };
    // The other sides are compared with this one's sign, so either winding works; a point on an
    // edge gives 0 and fails.
    const float last = side(w[2], w[3]);
    return side(w[3], w[0]) * last >= 0.001f && side(w[0], w[1]) * last >= 0.001f && side(w[1], w[2]) * last >= 0.001f;
}
} // namespace lk::misc::anim
