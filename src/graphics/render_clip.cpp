// Mapping and clipping of the vertices every drawing primitive queues.
#include <algorithm>
#include <cmath>

#include "graphics/render_state_stack.h"

namespace lk::graphics
{
namespace gpu = lk::plat::gpu;
using lk::misc::ClipPolygon;
using lk::misc::FloatVector;

namespace
{
// The part of segment ab inside the convex region as parameters t0 <= t1 of a + t (b - a); false when none.
bool ClipSegment(const ClipPolygon& r, const FloatVector& a, const FloatVector& b, float& t0, float& t1)
{
    // The sum is twice the signed area, and its sign gives the winding, so regions listed in
    // either direction work. The square (0,0), (10,0), (10,10), (0,10) gives 200 and side 1.
    const int32_t n = r.Count();
    double area = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        const FloatVector& p = r.points[i];
        const FloatVector& q = r.points[(i + 1) % n];
        area += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    const float side = area > 0.0 ? 1.0f : -1.0f;
    t0 = 0.0f;
    t1 = 1.0f;
    for (int32_t i = 0; i < n; ++i)
    {
        const FloatVector& p = r.points[i];
        const FloatVector& q = r.points[(i + 1) % n];
        // Inside where side * cross(q - p, x - p) >= 0.
        auto inside = [&](const FloatVector& x) {
            return side * ((q.x - p.x) * (x.y - p.y) - (q.y - p.y) * (x.x - p.x));
        };
        // Signed distances from the edge, scaled by its length; the scale cancels out in the
        // ratios below. With both ends outside one edge, nothing of the segment can be inside.
        const float ha = inside(a);
        const float hb = inside(b);
        if (ha < 0.0f && hb < 0.0f)
            return false;
        // The segment enters where a is outside and leaves where b is. With ha = -2 and hb = 6 the
        // crossing is at -2 / -8 = 0.25, so t0 rises to at least that.
        if (ha < 0.0f)
            t0 = std::max(t0, ha / (ha - hb));
        else if (hb < 0.0f)
            t1 = std::min(t1, ha / (ha - hb));
    }
    // A segment that passes a corner without touching the region can get through every edge test,
    // but it then leaves before it enters and t0 exceeds t1.
    return t0 <= t1;
}

void ClipLine(const ClipPolygon& r, gpu::Vertex* v, uint32_t& count)
{
    const FloatVector a{v[0].x, v[0].y};
    const FloatVector b{v[1].x, v[1].y};
    float t0 = 0.0f;
    float t1 = 1.0f;
    if (!ClipSegment(r, a, b, t0, t1))
    {
        count = 0;
        return;
    }
    // Copies, because v[0] is overwritten before the second end is computed. Position and texture
    // coordinates are interpolated; the other fields come from the first vertex.
    const gpu::Vertex from = v[0];
    const gpu::Vertex to = v[1];
    auto at = [&](float t) {
        gpu::Vertex out = from;
        out.x = from.x + (to.x - from.x) * t;
        out.y = from.y + (to.y - from.y) * t;
        out.u = from.u + (to.u - from.u) * t;
        out.v = from.v + (to.v - from.v) * t;
        return out;
    };
    v[0] = at(t0);
    v[1] = at(t1);
}

// The affine function of (x, y) through three corner values.
struct Plane
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;

    // Solves two equations for the slopes a and b. Corners (0,0), (10,0), (0,10) with values 0, 1,
    // 0 give a = 0.1 and b = 0, so the value at (5,5) is 0.5. A triangle without area keeps slopes
    // of 0 and yields its first corner's value everywhere.
    Plane(const gpu::Vertex* t, float gpu::Vertex::*value)
    {
        const float x1 = t[1].x - t[0].x;
        const float y1 = t[1].y - t[0].y;
        const float x2 = t[2].x - t[0].x;
        const float y2 = t[2].y - t[0].y;
        const float d1 = t[1].*value - t[0].*value;
        const float d2 = t[2].*value - t[0].*value;
        const float det = x1 * y2 - x2 * y1;
        c = t[0].*value;
        if (std::fabs(det) > 1e-9f)
        {
            a = (d1 * y2 - d2 * y1) / det;
            b = (x1 * d2 - x2 * d1) / det;
        }
        x0 = t[0].x;
        y0 = t[0].y;
    }
    // The clamp keeps rounding at a cut corner from reaching past the texture's edge.
    float At(float x, float y) const { return std::clamp(c + a * (x - x0) + b * (y - y0), 0.0f, 1.0f); }

    float x0 = 0.0f;
    float y0 = 0.0f;
};
} // namespace

// Clips in place and updates count. A region of fewer than three corners removes everything, a
// single vertex passes unclipped, two vertices are a line, and more are read as a triangle list
// whose incomplete last triangle is dropped.
void ClipVerticesToRegion(const ClipPolygon& region, gpu::Vertex* vertices, uint32_t& count, uint32_t capacity)
{
    if (region.Count() < 3)
    {
        count = 0;
        return;
    }
    if (count <= 1)
        return;
    if (count == 2)
    {
        // A line is cut as a segment and stays a line.
        ClipLine(region, vertices, count);
        return;
    }
    // The result is gathered in the local buffer, so its size limits the output whatever the
    // caller can hold.
    capacity = std::min(capacity, CRenderStateStack::kMaxClipVertices);
    gpu::Vertex out[CRenderStateStack::kMaxClipVertices];
    uint32_t n = 0;
    for (uint32_t t = 0; t + 3 <= count; t += 3)
    {
        const gpu::Vertex* tri = vertices + t;
        ClipPolygon subject;
        for (int i = 0; i < 3; ++i)
            subject.Add({tri[i].x, tri[i].y});
        ClipPolygon clipped;
        lk::misc::ClipConvex(region, subject, clipped);
        const int32_t k = clipped.Count();
        if (k < 3)
            continue;
        // A polygon of k corners becomes a fan of k - 2 triangles. A triangle cut by a rectangle
        // has at most 7 corners, hence 5 triangles and 15 vertices.
        const auto emitted = static_cast<uint32_t>(3 * (k - 2));
        // Stops before a fan that does not fit in full; that triangle and those after it are
        // dropped.
        if (n + emitted > capacity)
            break;
        const Plane u(tri, &gpu::Vertex::u);
        const Plane v(tri, &gpu::Vertex::v);
        auto make = [&](const FloatVector& p) {
            gpu::Vertex out1 = tri[0];
            out1.x = p.x;
            out1.y = p.y;
            out1.u = u.At(p.x, p.y);
            out1.v = v.At(p.x, p.y);
            return out1;
        };
        // Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4.
        for (int32_t i = 1; i + 1 < k; ++i)
        {
            out[n++] = make(clipped.points[0]);
            out[n++] = make(clipped.points[i]);
            out[n++] = make(clipped.points[i + 1]);
        }
    }
    // Written back only now, since the output can grow faster than the input is read and would
    // overwrite triangles still to come.
    std::copy_n(out, n, vertices);
    count = n;
}

// Spares most of the clipping work when the region is an upright rectangle. An empty stack means
// no clipping at all, while a top region of fewer than three corners means nothing is visible.
void CRenderStateStack::ClipVertices(gpu::Vertex* vertices, uint32_t& count, uint32_t capacity) const
{
    if (m_Clip.IsEmpty())
        return;
    const ClipPolygon& r = m_Clip.Top();
    if (r.Count() < 3)
    {
        count = 0;
        return;
    }
    if (count <= 1)
        return;
    const FloatVector* p = r.points;
    // Recognises a rectangle whose first edge is horizontal, within half a unit. Other shapes and
    // corner orders go to the general clipper.
    if (r.Count() == 4 && std::fabs(p[0].y - p[1].y) < 0.5f && std::fabs(p[2].y - p[3].y) < 0.5f &&
        std::fabs(p[0].x - p[3].x) < 0.5f && std::fabs(p[1].x - p[2].x) < 0.5f)
    {
        const float minX = std::min(p[0].x, p[1].x);
        const float maxX = std::max(p[0].x, p[1].x);
        const float minY = std::min(p[0].y, p[2].y);
        const float maxY = std::max(p[0].y, p[2].y);
        if (maxX - minX < 0.5f || maxY - minY < 0.5f)
        {
            count = 0;
            return;
        }
        // Vertices all inside stay untouched, and vertices all beyond one same side are dropped:
        // in a box from 0 to 100, x values of 120, 130 and 150 leave right set. Anything else may
        // cross the box and is clipped.
        bool inside = true;
        bool left = true;
        bool right = true;
        bool above = true;
        bool below = true;
        for (uint32_t i = 0; i < count; ++i)
        {
            const gpu::Vertex& v = vertices[i];
            inside = inside && v.x >= minX && v.x <= maxX && v.y >= minY && v.y <= maxY;
            left = left && v.x <= minX;
            right = right && v.x >= maxX;
            above = above && v.y <= minY;
            below = below && v.y >= maxY;
        }
        if (inside)
            return;
        if (left || right || above || below)
        {
            count = 0;
            return;
        }
    }
    ClipVerticesToRegion(r, vertices, count, capacity);
}

// Clipping has to come after the transform, because the regions are compared with transformed
// positions, and before the half-unit shift, which would move the vertices against the region. The
// shift uses count as clipping left it.
void CRenderStateStack::TransformAndClip(gpu::Vertex* vertices, uint32_t& count, bool noClip, uint32_t capacity) const
{
    const lk::misc::Matrix3x3 m = m_Transform.Top() * m_ViewTransform;
    for (uint32_t i = 0; i < count; ++i)
    {
        const FloatVector p = TransformPoint(m, {vertices[i].x, vertices[i].y});
        vertices[i].x = p.x;
        vertices[i].y = p.y;
    }
    if (!noClip)
        ClipVertices(vertices, count, capacity);
    // Pixel centres of the design grid fall on Direct3D 9 pixel centres.
    for (uint32_t i = 0; i < count; ++i)
    {
        vertices[i].x -= 0.5f;
        vertices[i].y -= 0.5f;
    }
}
} // namespace lk::graphics
