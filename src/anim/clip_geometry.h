#pragma once
// Small plane geometry shared by the clip kinds: rotation of a vector and the eight floats of a stored quad.
#include <cmath>

#include "core/misc/float_vector.h"

namespace lk::misc::anim
{
// Turns v by angle radians (+x towards +y).
inline FloatVector Rotate(const FloatVector& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

inline void CornersFromFloats(const float in[8], FloatVector out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = {in[2 * i], in[2 * i + 1]};
}

inline void FloatsFromCorners(const FloatVector in[4], float out[8])
{
    for (int i = 0; i < 4; ++i)
    {
        out[2 * i] = in[i].x;
        out[2 * i + 1] = in[i].y;
    }
}

// The axis-aligned rectangle of width w and height h centred on the origin, as four corners.
inline void CenteredRect(float w, float h, FloatVector out[4])
{
    const float x0 = std::fmin(-w / 2.0f, w / 2.0f);
    const float x1 = std::fmax(-w / 2.0f, w / 2.0f);
    const float y0 = std::fmin(-h / 2.0f, h / 2.0f);
    const float y1 = std::fmax(-h / 2.0f, h / 2.0f);
    out[0] = {x0, y0};
    out[1] = {x1, y0};
    out[2] = {x1, y1};
    out[3] = {x0, y1};
}
} // namespace lk::misc::anim
