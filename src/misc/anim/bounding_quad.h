#pragma once
// The placement of a clip object: a position, four corners relative to it (top-left, top-right, bottom-right,
// bottom-left before rotation) and an angle in radians.
#include "core/misc/float_vector.h"

namespace lk::misc::anim
{
struct CBoundingQuad
{
    float x = 0.0f;
    float y = 0.0f;
    FloatVector corners[4];
    float angle = 0.0f;

    // The corners turned by the angle, then moved by the position.
    void GetWorldCorners(FloatVector out[4]) const;
    // Strictly inside the world corners: points on an edge are outside.
    bool Contains(const FloatVector& point) const;
};
} // namespace lk::misc::anim
