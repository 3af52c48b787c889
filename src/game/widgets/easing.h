#pragma once
// Easing curves of the game's effects and motions: each takes the progress t (elapsed time over the duration, 0 at
// the start and 1 at the end) and the duration d in milliseconds, and gives the eased progress. A duration of 0
// gives 1. The curves are offset by one millisecond's share of the duration: they run from -1/d to 1 - 1/d (the
// effects that use them end on exactly 1 all the same).
#include <functional>

namespace game
{
using Easing = std::function<float(float t, float d)>;

// t itself: no offset.
float EaseLinear(float t, float d);
float EaseQuadIn(float t, float d);
float EaseQuadOut(float t, float d);
float EaseQuintIn(float t, float d);
float EaseQuintOut(float t, float d);
} // namespace game
