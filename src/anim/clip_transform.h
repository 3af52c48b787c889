#pragma once
// How a clip hands its own placement to its objects when their keys are applied. An ordinary clip uses the
// identity (its placement is applied later, as a render transform); a clip with the absolute-transform flag maps
// the key values from its asset rectangle into its current placement, so that each object holds final values.
#include <cstdint>

#include "core/misc/float_vector.h"

namespace lk::misc::anim
{

// What a clip's transform is built from: its position, displayed size, rotation and mirror bits (1 mirrors x,
// 2 mirrors y).
struct ClipPlacement
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float angle = 0.0f; // radians
    uint32_t mirror = 0;
};

struct ClipTransform
{
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float positionX = 0.0f;
    float positionY = 0.0f;
    float offsetX = 0.0f; // added to a point before scaling
    float offsetY = 0.0f;
    float angle = 0.0f;
    bool identity = true;

    static ClipTransform Identity() { return ClipTransform(); }
    // The placement of a clip whose asset rectangle is (x, y, w, h): the rectangle's centre lands on the position.
    static ClipTransform FromClip(const ClipPlacement& clip, float x, float y, float w, float h);

    FloatVector MapPoint(float px, float py) const;
    float MapAngle(float a) const { return identity ? a : a + angle; }
    // Corners relative to the object's position, turned into the clip's axes by the object's angle p, scaled and
    // turned back, so that they stay relative and unrotated.
    void MapCorners(const FloatVector in[4], float p, FloatVector out[4]) const;
    bool IsIdentity() const { return identity; }
};

} // namespace lk::misc::anim
