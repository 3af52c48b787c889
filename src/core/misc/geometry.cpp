/*
 * Answers plane geometry questions on float points and clips one convex polygon by another.
 * Segment questions are solved on the infinite line first, then distances tell whether the point
 * lies between the ends. Clipping turns the region's border into directed edges and makes one
 * half-plane cut per edge, each cut reading the output of the one before.
 */
#include "core/misc/geometry.h"

#include <algorithm>
#include <cmath>

namespace lk::misc
{
namespace
{
float Distance2(const FloatVector& a, const FloatVector& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

float Distance(const FloatVector& a, const FloatVector& b)
{
    return std::sqrt(Distance2(a, b));
}
} // namespace

FloatVector ProjectPointOnLine(const FloatVector& a, const FloatVector& b, const FloatVector& p)
{
    // Near-vertical and near-horizontal lines go first, because the slope form divides by b.x -
    // a.x and by k. For a (0,0), b (2,2), p (2,0) it gives k 1, c 0 and the foot (1,1).
    if (std::fabs(b.x - a.x) < 0.001f)
        return {a.x, p.y};
    if (std::fabs(b.y - a.y) < 0.001f)
        return {p.x, a.y};
    const float k = (b.y - a.y) / (b.x - a.x);
    const float c = a.y - a.x * k;
    const float x = (p.x / k + p.y - c) / (1.0f / k + k);
    return {x, c + x * k};
}

FloatVector ClosestPointOnSegment(const FloatVector& a, const FloatVector& b, const FloatVector& p)
{
    const FloatVector foot = ProjectPointOnLine(a, b, p);
    const float length = Distance(a, b);
    const float da = Distance(a, foot);
    const float db = Distance(b, foot);
    // The foot is inside only when it is nearer to both ends than they are to each other. With
    // ends (0,0) and (10,0), p (14,3) has its foot 14 and 4 away, so b is returned.
    if (length > da && length > db)
        return foot;
    return da < db ? a : b;
}

bool IntersectLines(const FloatVector& a, const FloatVector& b, const FloatVector& c, const FloatVector& d,
                    FloatVector& out)
{
    const float den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
    if (std::fabs(den) < 0.001f)
        return false;
    const float t = ((a.y - c.y) * (d.x - c.x) - (a.x - c.x) * (d.y - c.y)) / den;
    out = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    return true;
}

// A false result may still have written out, when the lines cross outside the segments. A crossing
// exactly at an end does not count, as the distance test is strict.
bool IntersectSegments(const FloatVector& a, const FloatVector& b, const FloatVector& c, const FloatVector& d,
                       FloatVector& out)
{
    if (!IntersectLines(a, b, c, d, out))
        return false;
    return IsPointBetween(out, a, b) && IsPointBetween(out, c, d);
}

// Compares distances only and does not test that p is on the line: (5,8) passes for ends (0,0) and
// (10,0), since 100 exceeds 89.
bool IsPointBetween(const FloatVector& p, const FloatVector& a, const FloatVector& b)
{
    const float ab = Distance2(a, b);
    return ab > Distance2(a, p) && ab > Distance2(b, p);
}

FloatVector CubicBezierPoint(const FloatVector& p0, const FloatVector& p3, const FloatVector& p1, const FloatVector& p2,
                             float t)
{
    const float s = 1.0f - t;
    const float w0 = s * s * s;
    const float w1 = 3.0f * s * s * t;
    const float w2 = 3.0f * s * t * t;
    const float w3 = t * t * t;
    return {p0.x * w0 + p1.x * w1 + p2.x * w2 + p3.x * w3, p0.y * w0 + p1.y * w1 + p2.y * w2 + p3.y * w3};
}

SignedAngleResult SignedAngle(const FloatVector& o, const FloatVector& a, const FloatVector& b)
{
    SignedAngleResult result;
    const float la = Distance(o, a);
    const float lb = Distance(o, b);
    if (la < 0.001f || lb < 0.001f)
        return result;
    const float lab = Distance(a, b);
    // Rounding can push the cosine just past 1, where acos gives NaN.
    const float cosine = std::clamp((lb * lb + la * la - lab * lab) / (2.0f * la * lb), -1.0f, 1.0f);
    result.angle = std::acos(cosine);
    result.valid = true;
    const FloatVector va{a.x - o.x, a.y - o.y};
    const FloatVector vb{b.x - o.x, b.y - o.y};
    const float c = std::cos(result.angle);
    const float s = std::sin(result.angle);
    // acos gives no direction, so a is turned both ways and the turn landing nearer b decides.
    // With o (0,0), a (1,0), b (0,1) the plus turn hits b, so the angle becomes negative.
    const FloatVector plus{va.x * c - va.y * s, va.x * s + va.y * c};
    const FloatVector minus{va.x * c + va.y * s, -va.x * s + va.y * c};
    if (Distance2(plus, vb) < Distance2(minus, vb))
        result.angle = -result.angle;
    return result;
}

void ClipPolygon::Add(const FloatVector& p)
{
    // A convex polygon that would outgrow the buffer loses its extra corners: the result stays convex
    // and inside the region, and nothing is written past the buffer.
    if (last + 1 < kClipPolygonPoints)
        points[++last] = p;
}

void ClipByLine(const ClipEdge& edge, ClipPolygon& in, ClipPolygon& out)
{
    out.last = -1;
    const int32_t count = in.Count();
    if (count >= 2)
    {
        const float a = edge.to.y - edge.from.y;
        const float b = edge.from.x - edge.to.x;
        const float c = -(a * edge.from.x + b * edge.from.y);
        // h is positive on the kept side and scales with the edge's length, so the 0.1 tolerance
        // below means 0.01 units for an edge 10 long.
        auto h = [&](const FloatVector& p) { return a * p.x + b * p.y + c; };
        auto meet = [&](const FloatVector& p, const FloatVector& q, float hp, float hq) {
            const float t = hp / (hp - hq);
            return FloatVector{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
        };
        FloatVector prev = in.points[count - 1];
        float hPrev = h(prev);
        for (int32_t i = 0; i < count; ++i)
        {
            const FloatVector cur = in.points[i];
            const float hCur = h(cur);
            const bool curOn = std::fabs(hCur) < 0.1f;
            const bool prevOn = std::fabs(hPrev) < 0.1f;
            const bool curIn = hCur > -0.1f;
            const bool prevIn = hPrev > -0.1f;
            // A corner on the line is kept as it is and no crossing is computed beside it, which
            // keeps hp - hq in meet away from zero.
            if (curOn)
                out.Add(cur);
            else if (prevOn)
            {
                if (curIn)
                    out.Add(cur);
            }
            else if (prevIn && curIn)
                out.Add(cur);
            else if (!prevIn && curIn)
            {
                out.Add(meet(prev, cur, hPrev, hCur));
                out.Add(cur);
            }
            else if (prevIn && !curIn)
                out.Add(meet(prev, cur, hPrev, hCur));
            prev = cur;
            hPrev = hCur;
        }
    }
    in.last = -1;
}

void ClipConvex(const ClipPolygon& region, const ClipPolygon& subject, ClipPolygon& out)
{
    // Emptied before subject is read, so out must be a different object from both inputs.
    out.last = -1;
    const int32_t n = region.Count();
    if (n < 2 || subject.Count() == 0)
        return;
    ClipEdgeList edges;
    const FloatVector* r = region.points;
    // The winding decides the direction of the walk, so that the inside is on the same side of every edge.
    double cross = 0.0;
    // For the square (0,0), (10,0), (10,10), (0,10) cross is 100, so the walk starts with R0→R3,
    // where h is 10x and positive inside.
    if (n >= 3)
        cross = (static_cast<double>(r[1].x) - r[0].x) * (static_cast<double>(r[2].y) - r[0].y) -
                (static_cast<double>(r[1].y) - r[0].y) * (static_cast<double>(r[2].x) - r[0].x);
    for (int32_t i = 0; i < n && edges.last + 1 < kClipEdges; ++i)
    {
        ClipEdge& e = edges.edges[++edges.last];
        if (cross > 0.1)
            e = {r[(n - i) % n], r[n - 1 - i]}; // R0→R(n−1), R(n−1)→R(n−2), ..., R1→R0
        else
            e = {r[(i + n - 1) % n], r[i]}; // R(n−1)→R0, R0→R1, ..., R(n−2)→R(n−1)
    }
    // ClipByLine empties its input, so the subject is copied and the two buffers swap roles after
    // each cut.
    ClipPolygon buffers[2];
    buffers[0] = subject;
    int32_t current = 0;
    for (int32_t i = 0; i <= edges.last; ++i)
    {
        ClipByLine(edges.edges[i], buffers[current], buffers[1 - current]);
        current = 1 - current;
        if (buffers[current].Count() == 0)
            break;
    }
    out = buffers[current];
}
} // namespace lk::misc
