#include "game/widgets/easing.h"

namespace game
{
namespace
{
// The shape's value, one millisecond's share lower; exactly 1 for a duration of 0.
float Offset(float shape, float d)
{
    if (d == 0.0f)
        return 1.0f;
    return (d * shape - 1.0f) / d;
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

float EaseQuintIn(float t, float d)
{
    return Offset(t * t * t * t * t, d);
}

float EaseQuintOut(float t, float d)
{
    const float u = t - 1.0f;
    return Offset(u * u * u * u * u + 1.0f, d);
}
} // namespace game
