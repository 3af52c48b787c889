/*
 * Easing curves that map a time ratio t from 0 to 1 onto progress, with d as the whole duration.
 * Nearly all compute a plain shape and pass it through Offset, which lowers it by 1/d; EaseLinear
 * and EaseQuartIn return theirs directly. The InOut curves double t, use the In shape at half
 * height below the middle and the Out shape above it.
 */
#include "game/widgets/easing.h"

#include <cmath>

namespace game
{
namespace
{
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;

// The shape's value, one millisecond's share lower; exactly 1 for a duration of 0.
float Offset(float shape, float d)
{
    if (d == 0.0f)
        return 1.0f;
    // Equals shape - 1/d: for d = 500 a shape of 1 gives 0.998 and a shape of 0 gives -0.002, so
    // callers must accept values slightly below 0.
    return (d * shape - 1.0f) / d;
}

float Pow4(float x)
{
    return x * x * x * x;
}

float Pow5(float x)
{
    return x * x * x * x * x;
}
} // namespace

float EaseLinear(float t, float /*d*/)
{
    return t;
}

float EaseQuadIn(float t, float d)
{
    return Offset(t * t, d);
}

float EaseQuadOut(float t, float d)
{
    return Offset(-t * (t - 2.0f), d);
}

float EaseQuadInOut(float t, float d)
{
    const float u = 2.0f * t;
    if (u < 1.0f)
        return Offset(u * u / 2.0f, d);
    const float v = u - 1.0f;
    // For t = 0.75, v is 0.5 and the shape is (0.75 + 1) / 2 = 0.875.
    return Offset(-(v * (v - 2.0f) - 1.0f) / 2.0f, d);
}

float EaseCubicIn(float t, float d)
{
    return Offset(t * t * t, d);
}

float EaseCubicOut(float t, float d)
{
    const float u = t - 1.0f;
    return Offset(u * u * u + 1.0f, d);
}

float EaseCubicInOut(float t, float d)
{
    const float u = 2.0f * t;
    if (u < 1.0f)
        return Offset(u * u * u / 2.0f, d);
    const float w = u - 2.0f;
    return Offset((w * w * w + 2.0f) / 2.0f, d);
}

float EaseQuartIn(float t, float /*d*/)
{
    return Pow4(t);
}

float EaseQuartOut(float t, float d)
{
    return Offset(-(Pow4(t - 1.0f) - 1.0f), d);
}

float EaseQuartInOut(float t, float d)
{
    const float u = 2.0f * t;
    if (u < 1.0f)
        return Offset(Pow4(u) / 2.0f, d);
    // The fourth power loses the sign of u - 2, hence the negation, which the cubic and quintic
    // versions do not need.
    return Offset(-(Pow4(u - 2.0f) - 2.0f) / 2.0f, d);
}

float EaseQuintIn(float t, float d)
{
    return Offset(Pow5(t), d);
}

float EaseQuintOut(float t, float d)
{
    return Offset(Pow5(t - 1.0f) + 1.0f, d);
}

float EaseQuintInOut(float t, float d)
{
    const float u = 2.0f * t;
    if (u < 1.0f)
        return Offset(Pow5(u) / 2.0f, d);
    return Offset((Pow5(u - 2.0f) + 2.0f) / 2.0f, d);
}

float EaseSineIn(float t, float d)
{
    return Offset(1.0f - std::cos(t * kHalfPi), d);
}

float EaseSineOut(float t, float d)
{
    return Offset(std::sin(t * kHalfPi), d);
}

float EaseSineInOut(float t, float d)
{
    return Offset(-(std::cos(kPi * t) - 1.0f) / 2.0f, d);
}

float EaseExpoIn(float t, float d)
{
    // The shape starts at 2^-10, about 0.001, and not at 0.
    return Offset(std::exp2(10.0f * (t - 1.0f)), d);
}

float EaseExpoOut(float t, float d)
{
    return Offset(1.0f - std::exp2(-10.0f * t), d);
}

float EaseExpoInOut(float t, float d)
{
    const float u = 2.0f * t;
    if (u < 1.0f)
        return Offset(std::exp2(10.0f * (u - 1.0f)) / 2.0f, d);
    return Offset((2.0f - std::exp2(-10.0f * (u - 1.0f))) / 2.0f, d);
}

float EaseCircIn(float t, float d)
{
    // Needs t within -1 to 1; beyond that the root is of a negative number and gives NaN.
    return Offset(-(std::sqrt(1.0f - t * t) - 1.0f), d);
}

float EaseCircOut(float t, float d)
{
    const float u = t - 1.0f;
    return Offset(std::sqrt(1.0f - u * u), d);
}

float EaseCircInOut(float t, float d)
{
    const float u = 2.0f * t;
    if (u < 1.0f)
        return Offset(-(std::sqrt(1.0f - u * u) - 1.0f) / 2.0f, d);
    const float w = u - 2.0f;
    return Offset((std::sqrt(1.0f - w * w) + 1.0f) / 2.0f, d);
}
} // namespace game
