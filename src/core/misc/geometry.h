#pragma once
// Plane geometry on float points: projections, intersections, the cubic Bezier, signed angles and the
// convex polygon clipper the renderer's clip regions rest on. The tolerances are part of the behaviour.
#include <cstdint>

#include "core/misc/float_vector.h"

namespace lk::misc
{
// Foot of the perpendicular from p on the infinite line ab; lines within 0.001 of vertical or horizontal
// count as exactly so.
FloatVector ProjectPointOnLine(const FloatVector& a, const FloatVector& b, const FloatVector& p);
// The foot when it lies between a and b, else the nearer end point (ties give b).
FloatVector ClosestPointOnSegment(const FloatVector& a, const FloatVector& b, const FloatVector& p);
// False when lines ab and cd are parallel within 0.001 (out untouched); else their intersection.
[[nodiscard]] bool IntersectLines(const FloatVector& a, const FloatVector& b, const FloatVector& c,
                                  const FloatVector& d, FloatVector& out);
// Writes the lines' intersection to out; true only when it lies strictly inside both segments.
[[nodiscard]] bool IntersectSegments(const FloatVector& a, const FloatVector& b, const FloatVector& c, const FloatVector& d,
                       FloatVector& out);
// True when |ab|² exceeds both |ap|² and |bp|².
bool IsPointBetween(const FloatVector& p, const FloatVector& a, const FloatVector& b);
// Note the order: start, end, then the two control points.
FloatVector CubicBezierPoint(const FloatVector& p0, const FloatVector& p3, const FloatVector& p1, const FloatVector& p2,
                             float t);

struct SignedAngleResult
{
    bool valid = false;
    float angle = 0.0f;
};
// The angle at o from a to b in radians; invalid when a or b is within 0.001 of o.
SignedAngleResult SignedAngle(const FloatVector& o, const FloatVector& a, const FloatVector& b);

constexpr int32_t kClipPolygonPoints = 12;
constexpr int32_t kClipEdges = 30;

struct ClipPolygon
{
    FloatVector points[kClipPolygonPoints];
    int32_t last = -1; // index of the last point, -1 when empty

    int32_t Count() const { return last + 1; }
    void Add(const FloatVector& p);
};

struct ClipEdge
{
    FloatVector from;
    FloatVector to;
};

struct ClipEdgeList
{
    ClipEdge edges[kClipEdges];
    int32_t last = -1;
};

// S clipped to the inside of the convex polygon R, whatever R's winding.
void ClipConvex(const ClipPolygon& region, const ClipPolygon& subject, ClipPolygon& out);
// One step of it: the part of in on the inner side of the edge's line. in is left empty.
void ClipByLine(const ClipEdge& edge, ClipPolygon& in, ClipPolygon& out);
} // namespace lk::misc
