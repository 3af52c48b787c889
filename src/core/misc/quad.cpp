#include "core/misc/quad.h"

#include <cmath>

namespace lk::misc
{
namespace
{

FloatPoint Sub(const FloatPoint& a, const FloatPoint& b)
{
    return {a.x - b.x, a.y - b.y};
}

FloatPoint Lerp(const FloatPoint& a, const FloatPoint& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

float Cross(const FloatPoint& a, const FloatPoint& b)
{
    return a.x * b.y - a.y * b.x;
}

float Dist2(const FloatPoint& a, const FloatPoint& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}


} // namespace

void FootOfPerpendicular(FloatPoint& out, const FloatPoint& l1, const FloatPoint& l2, const FloatPoint& x)
{
    if (std::fabs(l2.x - l1.x) < 0.001f)
    {
        out = {l1.x, x.y};
        return;
    }
    if (std::fabs(l2.y - l1.y) < 0.001f)
    {
        out = {x.x, l1.y};
        return;
    }
    const float k = (l2.y - l1.y) / (l2.x - l1.x);
    const float px = (x.x / k + x.y - (l1.y - l1.x * k)) / (1.0f / k + k);
    out = {px, l1.y - l1.x * k + px * k};
}

void NearestPointOnSegment(FloatPoint& out, const FloatPoint& a, const FloatPoint& b, const FloatPoint& p)
{
    FloatPoint foot;
    FootOfPerpendicular(foot, a, b, p);
    const float length = std::sqrt(Dist2(a, b));
    const float toA = std::sqrt(Dist2(foot, a));
    const float toB = std::sqrt(Dist2(foot, b));
    if (length > toA && length > toB)
        out = foot;
    else
        out = toA < toB ? a : b;
}

bool IntersectLines(const FloatPoint& p1, const FloatPoint& p2, const FloatPoint& p3, const FloatPoint& p4,
                    FloatPoint& out)
{
    const float det = (p2.x - p1.x) * (p4.y - p3.y) - (p2.y - p1.y) * (p4.x - p3.x);
    if (std::fabs(det) < 0.001f)
        return false;
    const float s = ((p1.y - p3.y) * (p4.x - p3.x) - (p1.x - p3.x) * (p4.y - p3.y)) / det;
    out = Lerp(p1, p2, s);
    return true;
}

FloatPoint MapToQuad(const FloatPoint quad[4], const FloatPoint& uv)
{
    const FloatPoint u0 = Lerp(quad[0], quad[1], uv.x);
    const FloatPoint u1 = Lerp(quad[3], quad[2], uv.x);
    const FloatPoint v0 = Lerp(quad[0], quad[3], uv.y);
    const FloatPoint v1 = Lerp(quad[1], quad[2], uv.y);
    FloatPoint out;
    if (!IntersectLines(u0, u1, v0, v1, out))
        return u0;
    return out;
}

FloatPoint MapFromQuad(const FloatPoint quad[4], const FloatPoint& point)
{
    return {GetQuadParameter(quad[0], quad[1], quad[3], quad[2], point),
            GetQuadParameter(quad[0], quad[3], quad[1], quad[2], point)};
}

float GetQuadParameter(const FloatPoint& a0, const FloatPoint& b0, const FloatPoint& c0, const FloatPoint& d0,
                       const FloatPoint& point)
{
    if (Dist2(point, a0) < 0.01f || Dist2(point, c0) < 0.01f)
        return 0.0f;
    if (Dist2(point, b0) < 0.01f || Dist2(point, d0) < 0.01f)
        return 1.0f;

    FloatPoint unused;
    if (!IntersectLines(a0, c0, b0, d0, unused))
    {
        // Parallel side edges: the parameter is the distance along the perpendicular between them.
        FloatPoint p;
        FloatPoint q;
        FootOfPerpendicular(p, b0, d0, a0);
        FootOfPerpendicular(q, a0, p, point);
        const float ap2 = Dist2(a0, p);
        const float aq2 = Dist2(a0, q);
        if (ap2 <= 0.0f)
            return 0.0f; // a lies on the opposite edge: no width to measure against
        const float t = std::sqrt(aq2) / std::sqrt(ap2);
        return Dist2(p, q) > ap2 && Dist2(p, q) > aq2 ? -t : t;
    }

    // H is a cross product, which no rotation changes: when it vanishes (the two edges are parallel, a
    // trapezoid) the equation is linear, M t + K = 0, and has its one root.
    const FloatPoint e = Sub(b0, a0);
    const FloatPoint g = Sub(c0, a0);
    const FloatPoint f = Sub(point, a0);
    const FloatPoint hv = Sub(Sub(d0, c0), e);
    const float h = Cross(hv, e);
    const float m = Cross(f, hv) - Cross(e, g);
    const float k = Cross(f, g);
    if (std::fabs(h) < 0.001f)
        return std::fabs(m) < 1e-6f ? 0.5f : -k / m;

    const float disc = m * m - 4.0f * h * k;
    if (disc < 0.0f)
    {
        // No real root: the point is off every segment between the two edges. The vertex of the parabola,
        // where the residual is smallest, is the nearest parameter and the limit of both roots as the
        // discriminant reaches 0.
        return -m / (2.0f * h);
    }
    const float root = std::sqrt(disc);
    const float t1 = (root - m) / (2.0f * h);
    const float t2 = (-m - root) / (2.0f * h);

    auto distance = [&](float t) {
        FloatPoint nearest;
        NearestPointOnSegment(nearest, Lerp(a0, b0, t), Lerp(c0, d0, t), point);
        return Dist2(nearest, point);
    };
    return distance(t1) < distance(t2) ? t1 : t2;
}

} // namespace lk::misc
