#pragma once
// Plane geometry on float points and the mapping between the unit square and a four-cornered quad.
// A quad is q0, q1, q2, q3: u runs from q0 to q1 (and q3 to q2), v from q0 to q3 (and q1 to q2).
namespace lk::misc
{

struct FloatPoint
{
    float x;
    float y;
};

// Foot of the perpendicular from x onto the line through l1 and l2 (near-vertical and near-horizontal lines,
// within 0.001, are treated as exactly so).
void FootOfPerpendicular(FloatPoint& out, const FloatPoint& l1, const FloatPoint& l2, const FloatPoint& x);
// The point of segment a-b nearest to p: the foot of the perpendicular, or the end point nearer to it.
void NearestPointOnSegment(FloatPoint& out, const FloatPoint& a, const FloatPoint& b, const FloatPoint& p);
// Intersection of line p1-p2 with line p3-p4; false (out untouched) when they are parallel within 0.001.
[[nodiscard]] bool IntersectLines(const FloatPoint& p1, const FloatPoint& p2, const FloatPoint& p3, const FloatPoint& p4,
                    FloatPoint& out);

FloatPoint MapToQuad(const FloatPoint quad[4], const FloatPoint& uv);
FloatPoint MapFromQuad(const FloatPoint quad[4], const FloatPoint& point);
// The parameter t at which point lies on the segment from a + (b - a)t to c + (d - c)t.
float GetQuadParameter(const FloatPoint& a, const FloatPoint& b, const FloatPoint& c, const FloatPoint& d,
                       const FloatPoint& point);

} // namespace lk::misc
