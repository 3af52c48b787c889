#pragma once
// A motion path: a chain of cubic Bezier segments whose points lie in the unit square of a quad, so that moving,
// turning or resizing the quad carries the path along. Each segment keeps 15 samples and the running lengths
// through them, measured in clip space when it was sampled; a parameter from 0 to 1 is a fraction of the whole
// length, so that a follower moving its parameter at a constant rate moves at a constant speed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "anim/clip_object.h"
#include "core/misc/color.h"
#include "core/misc/float_vector.h"

namespace lk::graphics
{
class CRenderer;
}

namespace lk::misc::anim
{
// Three points in the unit square of the path's quad.
struct PathPoint
{
    FloatVector p1; // the control point leaving the point
    FloatVector p2; // the control point arriving at it
    FloatVector a;  // the anchor the path passes through
};

class CBezierPath
{
public:
    static constexpr int kSamples = 15;

    struct Segment
    {
        PathPoint* start = nullptr;
        PathPoint* end = nullptr;
        FloatVector samples[kSamples]; // at t = 1/16 ... 15/16, in unit-square coordinates
        // lengths[i]: from the start anchor through sample i (lengths[0] = 0); lengths[16]: the whole segment.
        float lengths[kSamples + 2] = {};
    };

    CBezierPath();
    // Copies the flag, length and quad, then appends the points whose anchors lie in the unit square.
    CBezierPath(const CBezierPath& other);
    CBezierPath& operator=(const CBezierPath& other);
    ~CBezierPath();

    // Appends a point (ignored when its anchor lies outside the unit square) and samples its new segments.
    void AddPoint(const PathPoint& point);
    void SetClosed(bool closed);
    bool IsClosed() const { return m_Closed; }

    // The clip-space point at a fraction of the length; (-1, -1) without a segment.
    FloatVector GetPointAt(float parameter) const;
    // The parameter of the point of the sampled path nearest to p, and the offset from p to that point; 0
    // (offset untouched) without a segment, and 0 on a path of no length.
    float GetNearestParameter(const FloatVector& p, FloatVector& offset) const;

    const CBoundingQuad& GetQuad() const { return m_Quad; }
    // Moves the path without sampling it again: the lengths stay as they were measured.
    void SetQuad(const CBoundingQuad& quad) { m_Quad = quad; }
    // x, y, width, height around every anchor and sample in clip space; zeros without points.
    void GetWorldBounds(float rect[4]) const;
    float GetTotalLength() const { return m_TotalLength; }
    void Draw(lk::graphics::CRenderer& renderer, const Color& color) const;

    // Editing, for tools. Points given here are in clip space.
    void AddPointAt(const FloatVector& anchor, const FloatVector& p1, const FloatVector& p2);
    // Splits the segment under the parameter at its curve point there; false without a segment.
    bool InsertPointAt(float parameter);
    void RemovePoint(const PathPoint* point);
    void RemoveAllPoints();
    void ModifyPoint(const PathPoint* point, const PathPoint& values);
    const Segment* GetSegmentAt(float parameter) const;
    const Segment* GetSegmentNear(const FloatVector& p) const;
    // Of the nearest segment's two points the one whose anchor is nearer, with the offset from its anchor to p;
    // the first point when there is no segment, null without points.
    const PathPoint* GetNearestPoint(const FloatVector& p, FloatVector& offset) const;

    size_t GetPointCount() const { return m_Points.size(); }
    size_t GetSegmentCount() const { return m_Segments.size(); }
    const PathPoint* GetPoint(size_t index) const { return index < m_Points.size() ? m_Points[index].get() : nullptr; }
    const Segment& GetSegment(size_t index) const { return m_Segments[index]; }
    // -1 for a point of another path.
    int32_t IndexOf(const PathPoint* point) const;

    // A unit-square point in clip space, and back.
    FloatVector ToClip(const FloatVector& unit) const;
    FloatVector ToUnit(const FloatVector& clip) const;

private:
    void SampleSegment(Segment& segment) const;
    // Segments for the points in order (and the closing one); segments that already joined the same two points
    // keep their samples, the others are sampled.
    void RebuildSegments();
    void SumLengths();
    void Refit();
    // The segment under a parameter, its running start and the curve parameter there; null without one.
    const Segment* Locate(float parameter, float& t) const;

    std::vector<std::unique_ptr<PathPoint>> m_Points;
    std::vector<Segment> m_Segments;
    bool m_Closed = true;
    float m_TotalLength = 0.0f;
    CBoundingQuad m_Quad;
};
} // namespace lk::misc::anim
