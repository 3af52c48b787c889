#include "anim/clip_transform.h"

#include <cmath>

namespace lk::misc::anim
{

ClipTransform ClipTransform::FromClip(const ClipPlacement& clip, float x, float y, float w, float h)
{
    ClipTransform t;
    // A rectangle without extent on an axis has no ratio to scale by: that axis keeps the asset's scale.
    t.scaleX = w != 0.0f ? clip.width / w : 1.0f;
    t.scaleY = h != 0.0f ? clip.height / h : 1.0f;
    if (clip.mirror & 1)
        t.scaleX = -t.scaleX;
    if (clip.mirror & 2)
        t.scaleY = -t.scaleY;
    t.positionX = clip.x;
    t.positionY = clip.y;
    t.angle = clip.angle;
    // The rectangle's centre is the origin of the clip's placement, as when the clip is drawn.
    t.offsetX = -(x + w * 0.5f);
    t.offsetY = -(y + h * 0.5f);
    t.identity = false;
    return t;
}

FloatVector ClipTransform::MapPoint(float px, float py) const
{
    if (identity)
        return {px, py};
    const float u = scaleX * (px + offsetX);
    const float v = scaleY * (py + offsetY);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {positionX + u * c - v * s, positionY + u * s + v * c};
}

void ClipTransform::MapCorners(const FloatVector in[4], float p, FloatVector out[4]) const
{
    if (identity)
    {
        for (int i = 0; i < 4; ++i)
            out[i] = in[i];
        return;
    }
    const float c = std::cos(p);
    const float s = std::sin(p);
    for (int i = 0; i < 4; ++i)
    {
        const float X = scaleX * (in[i].x * c - in[i].y * s);
        const float Y = scaleY * (in[i].x * s + in[i].y * c);
        out[i] = {X * c + Y * s, -X * s + Y * c};
    }
}

} // namespace lk::misc::anim
