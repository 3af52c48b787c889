#pragma once
// Easing curves of the game's effects and motions: each takes the progress t (elapsed time over the duration, 0 at
// the start and 1 at the end) and the duration d in milliseconds, and gives the eased progress, in single precision.
// A duration of 0 gives 1. The curves are offset by one millisecond's share of the duration: they run from -1/d to
// 1 - 1/d (the effects and actions that use them end on exactly 1 all the same). EaseLinear and EaseQuartIn give
// their shape as it is, whatever the duration. For the InOut curves the second half starts at t = 0.5.
#include <functional>

namespace game
{
using Easing = std::function<float(float t, float d)>;

float EaseLinear(float t, float d);
float EaseQuadIn(float t, float d);
float EaseQuadOut(float t, float d);
float EaseQuadInOut(float t, float d);
float EaseCubicIn(float t, float d);
float EaseCubicOut(float t, float d);
float EaseCubicInOut(float t, float d);
float EaseQuartIn(float t, float d);
float EaseQuartOut(float t, float d);
float EaseQuartInOut(float t, float d);
float EaseQuintIn(float t, float d);
float EaseQuintOut(float t, float d);
float EaseQuintInOut(float t, float d);
float EaseSineIn(float t, float d);
float EaseSineOut(float t, float d);
float EaseSineInOut(float t, float d);
float EaseExpoIn(float t, float d);
float EaseExpoOut(float t, float d);
float EaseExpoInOut(float t, float d);
float EaseCircIn(float t, float d);
float EaseCircOut(float t, float d);
float EaseCircInOut(float t, float d);
} // namespace game
