#include "core/misc/quad.h"

#include <cmath>

#include "core/misc/geometry.h"

namespace lk::misc
{
namespace
{

FloatVector Sub(const FloatVector& a, const FloatVector& b)
{
    return {a.x - b.x, a.y - b.y};
}

FloatVector Lerp(const FloatVector& a, const FloatVector& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

float Cross(const FloatVector& a, const FloatVector& b)
{
    return a.x * b.y - a.y * b.x;
}

float Dist2(const FloatVector& a, const FloatVector& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

FloatVector MapToQuad(const FloatVector quad[4], const FloatVector& uv)
{
    const FloatVector u0 = Lerp(quad[0], quad[1], uv.x);
    const FloatVector u1 = Lerp(quad[3], quad[2], uv.x);
    const FloatVector v0 = Lerp(quad[0], quad[3], uv.y);
    const FloatVector v1 = Lerp(quad[1], quad[2], uv.y);
    FloatVector out;
    if (!IntersectLines(u0, u1, v0, v1, out))
        return u0;
    return out;
}

FloatVector MapFromQuad(const FloatVector quad[4], const FloatVector& point)
{
    return {GetQuadParameter(quad[0], quad[1], quad[3], quad[2], point),
            GetQuadParameter(quad[0], quad[3], quad[1], quad[2], point)};
}

float GetQuadParameter(const FloatVector& a0, const FloatVector& b0, const FloatVector& c0, const FloatVector& d0,
                       const FloatVector& point)
{
    if (Dist2(point, a0) < 0.01f || Dist2(point, c0) < 0.01f)
        return 0.0f;
    if (Dist2(point, b0) < 0.01f || Dist2(point, d0) < 0.01f)
        return 1.0f;

    FloatVector unused;
    if (!IntersectLines(a0, c0, b0, d0, unused))
    {
        // Parallel side edges: the parameter is the distance along the perpendicular between them.
        const FloatVector p = ProjectPointOnLine(b0, d0, a0);
        const FloatVector q = ProjectPointOnLine(a0, p, point);
        const float ap2 = Dist2(a0, p);
        const float aq2 = Dist2(a0, q);
        if (ap2 <= 0.0f)
            return 0.0f; // a lies on the opposite edge: no width to measure against
        const float t = std::sqrt(aq2) / std::sqrt(ap2);
        return Dist2(p, q) > ap2 && Dist2(p, q) > aq2 ? -t : t;
    }

    // H is a cross product, which no rotation changes: when it vanishes (the two edges are parallel, a
    // trapezoid) the equation is linear, M t + K = 0, and has its one root.
    const FloatVector e = Sub(b0, a0);
    const FloatVector g = Sub(c0, a0);
    const FloatVector f = Sub(point, a0);
    const FloatVector hv = Sub(Sub(d0, c0), e);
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
        return Dist2(ClosestPointOnSegment(Lerp(a0, b0, t), Lerp(c0, d0, t), point), point);
    };
    return distance(t1) < distance(t2) ? t1 : t2;
}

} // namespace lk::misc
