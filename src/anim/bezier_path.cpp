/*
 * Builds, measures and edits a chain of cubic curve pieces placed by a quad. Points and samples
 * are stored in unit-square coordinates, while lengths are measured in clip space. An edit changes
 * the point list, then RebuildSegments reuses or samples the pieces and SumLengths refreshes the
 * total; most edits end in Refit, which wraps the quad around the result. Queries turn a fraction
 * of the total into a segment and a curve parameter through Locate, so the segment list, its
 * lengths and the total must agree before a query.
 */
#include "anim/bezier_path.h"

#include <algorithm>
#include <cmath>

#include "core/misc/geometry.h"
#include "core/misc/quad.h"
#include "graphics/renderer.h"

namespace lk::misc::anim
{
namespace
{
// Splits a segment into 16 equal steps of the curve parameter: the 15 samples are the inner ends,
// so this must stay 1 / (kSamples + 1).
constexpr float kStep = 0.0625f;

float Distance(const FloatVector& a, const FloatVector& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The edges count as inside; a NaN coordinate fails the comparisons and counts as outside.
bool InUnitSquare(const FloatVector& p)
{
    return p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f;
}

FloatVector Toward(const FloatVector& from, const FloatVector& to, float fraction)
{
    return {from.x + (to.x - from.x) * fraction, from.y + (to.y - from.y) * fraction};
}

// Unit-square points to clip space through the path's quad, its corners turned once for a whole run of points.
class CToClip
{
public:
    // Keeps its own copy of the corners, so a later change to the quad does not reach it. Refit
    // relies on this.
    explicit CToClip(const CBoundingQuad& quad) { quad.GetWorldCorners(m_Corners); }
    FloatVector operator()(const FloatVector& unit) const { return MapToQuad(m_Corners, unit); }

private:
    FloatVector m_Corners[4];
};
} // namespace

CBezierPath::CBezierPath()
{
    m_Quad.corners[0] = {0.0f, 0.0f};
    m_Quad.corners[1] = {1.0f, 0.0f};
    m_Quad.corners[2] = {1.0f, 1.0f};
    m_Quad.corners[3] = {0.0f, 1.0f};
}

CBezierPath::CBezierPath(const CBezierPath& other)
    : m_Closed(other.m_Closed), m_TotalLength(other.m_TotalLength), m_Quad(other.m_Quad)
{
    // Segments hold raw pointers to their path's own points, so they cannot be copied; AddPoint
    // builds new ones. The quad is already set here, which the length measuring in SampleSegment
    // needs.
    for (const auto& point : other.m_Points)
        AddPoint(*point);
}

CBezierPath& CBezierPath::operator=(const CBezierPath& other)
{
    if (this != &other)
    {
        // Moving the copy's vectors leaves its heap-allocated points at their addresses, so the
        // pointers in the moved segments still hold.
        CBezierPath copy(other);
        m_Points = std::move(copy.m_Points);
        m_Segments = std::move(copy.m_Segments);
        m_Closed = copy.m_Closed;
        m_TotalLength = copy.m_TotalLength;
        m_Quad = copy.m_Quad;
    }
    return *this;
}

CBezierPath::~CBezierPath() = default;

FloatVector CBezierPath::ToClip(const FloatVector& unit) const
{
    return CToClip(m_Quad)(unit);
}

FloatVector CBezierPath::ToUnit(const FloatVector& clip) const
{
    FloatVector corners[4];
    m_Quad.GetWorldCorners(corners);
    return MapFromQuad(corners, clip);
}

// Evaluates the curve in clip space and adds up the straight distances between neighbouring
// samples, so a length is that of 16 chords. Samples go back to unit coordinates to follow the
// quad later.
void CBezierPath::SampleSegment(Segment& segment) const
{
    FloatVector corners[4];
    m_Quad.GetWorldCorners(corners);
    const FloatVector a0 = MapToQuad(corners, segment.start->a);
    const FloatVector c1 = MapToQuad(corners, segment.start->p1);
    const FloatVector c2 = MapToQuad(corners, segment.end->p2);
    const FloatVector a3 = MapToQuad(corners, segment.end->a);
    float length = 0.0f;
    FloatVector previous = a0;
    segment.lengths[0] = 0.0f;
    for (int i = 1; i <= kSamples; ++i)
    {
        // CubicBezierPoint takes both anchors first, then the two control points.
        const FloatVector point = CubicBezierPoint(a0, a3, c1, c2, static_cast<float>(i) * kStep);
        length += Distance(previous, point);
        segment.samples[i - 1] = MapFromQuad(corners, point);
        segment.lengths[i] = length;
        previous = point;
    }
    // The last chord, from sample 15 to the end anchor, completes the segment's length.
    segment.lengths[kSamples + 1] = length + Distance(previous, a3);
}

void CBezierPath::RebuildSegments()
{
    std::vector<Segment> rebuilt;
    // A segment is recognised by the addresses and order of its two points, not by their values.
    // Whoever changes a point's values must therefore drop or resample its segments, or old
    // samples are kept.
    auto join = [&](PathPoint* start, PathPoint* end) {
        const auto kept = std::find_if(m_Segments.begin(), m_Segments.end(),
                                       [&](const Segment& s) { return s.start == start && s.end == end; });
        if (kept != m_Segments.end())
        {
            rebuilt.push_back(*kept);
            return;
        }
        Segment segment;
        segment.start = start;
        segment.end = end;
        SampleSegment(segment);
        rebuilt.push_back(segment);
    };
    for (size_t i = 0; i + 1 < m_Points.size(); ++i)
        join(m_Points[i].get(), m_Points[i + 1].get());
    // With two points this adds a way back, B to A, which is distinct from A to B.
    if (m_Closed && m_Points.size() >= 2)
        join(m_Points.back().get(), m_Points.front().get());
    // Replaces the whole list, so segment pointers handed out earlier do not survive an edit.
    m_Segments = std::move(rebuilt);
    SumLengths();
}

// Adds in the same order as Locate does, so that parameter 1 falls on the end of the last segment.
void CBezierPath::SumLengths()
{
    m_TotalLength = 0.0f;
    for (const Segment& segment : m_Segments)
        m_TotalLength += segment.lengths[kSamples + 1];
}

// Leaves the quad as it is, unlike AddPointAt, so points already given keep their coordinates. On
// a closed path the former closing segment is replaced by two new ones.
void CBezierPath::AddPoint(const PathPoint& point)
{
    if (!InUnitSquare(point.a))
        return;
    m_Points.push_back(std::make_unique<PathPoint>(point));
    RebuildSegments();
}

void CBezierPath::SetClosed(bool closed)
{
    if (m_Closed != closed)
    {
        m_Closed = closed;
        // Closing a path of fewer than two points adds no segment, so only the flag changes.
        if (!closed || m_Points.size() >= 2)
        {
            RebuildSegments();
            Refit();
        }
    }
}

// Makes the quad the upright box around the path and re-expresses the points in it, leaving the
// curve where it is in clip space. Control points may end up outside 0 to 1, as the box covers
// only anchors and samples.
void CBezierPath::Refit()
{
    float bounds[4];
    GetWorldBounds(bounds);
    const float x = bounds[0];
    const float y = bounds[1];
    const float w = bounds[2];
    const float h = bounds[3];
    // A single point or a straight horizontal or vertical path has no usable box: dividing by its
    // side would blow up the coordinates, so the old quad stays.
    if (w < 0.001f || h < 0.001f)
        return;
    const CToClip toClip(m_Quad);
    // With x = 10 and w = 4, a clip x of 11 becomes 0.25.
    auto refit = [&](FloatVector& p) {
        const FloatVector clip = toClip(p);
        p = {(clip.x - x) / w, (clip.y - y) / h};
    };
    for (auto& point : m_Points)
    {
        refit(point->p1);
        refit(point->p2);
        refit(point->a);
    }
    m_Quad.x = x + w / 2.0f;
    m_Quad.y = y + h / 2.0f;
    m_Quad.corners[0] = {-w / 2.0f, -h / 2.0f};
    m_Quad.corners[1] = {w / 2.0f, -h / 2.0f};
    m_Quad.corners[2] = {w / 2.0f, h / 2.0f};
    m_Quad.corners[3] = {-w / 2.0f, h / 2.0f};
    m_Quad.angle = 0.0f;
    // The stored samples still refer to the old quad, so each segment is sampled anew.
    for (Segment& segment : m_Segments)
        SampleSegment(segment);
    SumLengths();
}

// Walks the segments to the first whose end reaches the wanted length, so a junction belongs to
// the earlier segment. It then interpolates between the running lengths: with 2 units per piece
// and 5 units along, i is 2, the fraction 0.5 and t = 2.5 / 16 = 0.15625.
const CBezierPath::Segment* CBezierPath::Locate(float parameter, float& t) const
{
    if (m_Segments.empty())
        return nullptr;
    const float k = parameter > 0.0f ? std::min(parameter, 1.0f) : 0.0f; // NaN gives 0
    const float s = m_TotalLength * k;
    float start = 0.0f;
    for (const Segment& segment : m_Segments)
    {
        const float end = start + segment.lengths[kSamples + 1];
        if (end >= s)
        {
            const float along = s - start;
            int i = 0;
            // The small tolerance keeps a length that rounding pushed just past a sample in the
            // earlier piece.
            while (i < kSamples && along > segment.lengths[i + 1] + 0.001f)
                ++i;
            // A piece of no length (a degenerate path) has its start as its only point.
            const float span = segment.lengths[i + 1] - segment.lengths[i];
            const float fraction = span > 0.0f ? (along - segment.lengths[i]) / span : 0.0f;
            t = std::clamp((fraction + static_cast<float>(i)) * kStep, 0.0f, 1.0f);
            return &segment;
        }
        start = end;
    }
    return nullptr;
}

FloatVector CBezierPath::GetPointAt(float parameter) const
{
    float t = 0.0f;
    const Segment* segment = Locate(parameter, t);
    if (!segment)
        return {-1.0f, -1.0f};
    const CToClip toClip(m_Quad);
    // Evaluates the curve itself at t, so the result is not limited to the chords between samples.
    return CubicBezierPoint(toClip(segment->start->a), toClip(segment->end->a), toClip(segment->start->p1),
                            toClip(segment->end->p2), t);
}

float CBezierPath::GetNearestParameter(const FloatVector& p, FloatVector& offset) const
{
    if (m_Segments.empty())
        return 0.0f;
    const CToClip toClip(m_Quad);
    const FloatVector first = toClip(m_Segments.front().start->a);
    // Starting from the first anchor gives parameter 0 unless some piece is strictly nearer; on a
    // tie the earlier piece wins.
    float best = Distance(first, p);
    offset = {first.x - p.x, first.y - p.y};
    float result = 0.0f;
    float start = 0.0f;
    for (const Segment& segment : m_Segments)
    {
        FloatVector pieces[kSamples + 2];
        pieces[0] = toClip(segment.start->a);
        for (int i = 0; i < kSamples; ++i)
            pieces[i + 1] = toClip(segment.samples[i]);
        pieces[kSamples + 1] = toClip(segment.end->a);
        for (int i = 0; i <= kSamples; ++i)
        {
            const FloatVector c = ClosestPointOnSegment(pieces[i], pieces[i + 1], p);
            const float d = Distance(c, p);
            if (d < best)
            {
                best = d;
                offset = {c.x - p.x, c.y - p.y};
                // A path of no length has only the parameter 0.
                result =
                    m_TotalLength > 0.0f ? (start + segment.lengths[i] + Distance(pieces[i], c)) / m_TotalLength : 0.0f;
            }
        }
        start += segment.lengths[kSamples + 1];
    }
    return result;
}

void CBezierPath::GetWorldBounds(float rect[4]) const
{
    std::fill(rect, rect + 4, 0.0f);
    if (m_Points.empty())
        return;
    const CToClip toClip(m_Quad);
    // Starts from a real anchor, so the origin is not drawn into the box.
    FloatVector lo = toClip(m_Points.front()->a);
    FloatVector hi = lo;
    auto grow = [&](const FloatVector& unit) {
        const FloatVector p = toClip(unit);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    };
    for (const auto& point : m_Points)
        grow(point->a);
    for (const Segment& segment : m_Segments)
        for (const FloatVector& sample : segment.samples)
            grow(sample);
    rect[0] = lo.x;
    rect[1] = lo.y;
    rect[2] = hi.x - lo.x;
    rect[3] = hi.y - lo.y;
}

void CBezierPath::Draw(lk::graphics::CRenderer& renderer, const Color& color) const
{
    const CToClip toClip(m_Quad);
    for (const Segment& segment : m_Segments)
    {
        FloatVector previous = toClip(segment.start->a);
        for (const FloatVector& sample : segment.samples)
        {
            const FloatVector next = toClip(sample);
            renderer.DrawLine(previous, next, color);
            previous = next;
        }
        renderer.DrawLine(previous, toClip(segment.end->a), color);
    }
    for (const auto& point : m_Points)
    {
        const FloatVector a = toClip(point->a);
        const float rect[4] = {a.x - 2.0f, a.y - 2.0f, 4.0f, 4.0f};
        renderer.DrawRectFrame(rect, color);
    }
}

// Accepts an anchor outside the current unit square, since Refit then grows the quad around it. A
// first point has no segment or area, so it is only stored.
void CBezierPath::AddPointAt(const FloatVector& anchor, const FloatVector& p1, const FloatVector& p2)
{
    auto point = std::make_unique<PathPoint>();
    point->a = ToUnit(anchor);
    point->p1 = ToUnit(p1);
    point->p2 = ToUnit(p2);
    m_Points.push_back(std::move(point));
    if (m_Points.size() > 1)
    {
        RebuildSegments();
        Refit();
    }
}

bool CBezierPath::InsertPointAt(float parameter)
{
    float t = 0.0f;
    const Segment* segment = Locate(parameter, t);
    if (!segment)
        return false;
    PathPoint* start = segment->start;
    PathPoint* end = segment->end;
    // Must come before the handles change, because GetPointAt evaluates the curve from them.
    const FloatVector split = ToUnit(GetPointAt(parameter));
    // At t = 0.25 the start's handle shrinks to a quarter of its length and the end's to three
    // quarters. The new point's own handles lie on its anchor.
    start->p1 = Toward(start->a, start->p1, t);
    end->p2 = Toward(end->a, end->p2, 1.0f - t);
    auto inserted = std::make_unique<PathPoint>(PathPoint{split, split, split});
    // After the segment's start: the closing segment's new point goes last.
    const auto at = std::find_if(m_Points.begin(), m_Points.end(), [start](const auto& p) { return p.get() == start; });
    m_Points.insert(at + 1, std::move(inserted));
    // The changed control points change both neighbouring pieces of the curve.
    std::erase_if(m_Segments, [start, end](const Segment& s) { return s.start == start || s.end == end; });
    RebuildSegments();
    Refit();
    return true;
}

void CBezierPath::RemovePoint(const PathPoint* point)
{
    const auto it = std::find_if(m_Points.begin(), m_Points.end(), [point](const auto& p) { return p.get() == point; });
    if (it == m_Points.end())
        return;
    // Must precede the erase, which frees the point these segments refer to. RebuildSegments then
    // joins its former neighbours.
    std::erase_if(m_Segments, [point](const Segment& s) { return s.start == point || s.end == point; });
    m_Points.erase(it);
    RebuildSegments();
    Refit();
}

void CBezierPath::RemoveAllPoints()
{
    while (!m_Points.empty())
        RemovePoint(m_Points.back().get());
}

// The quad is not refitted and the anchor is not checked, so it may leave the unit square. The
// point keeps its address, and only the segments touching it are resampled.
void CBezierPath::ModifyPoint(const PathPoint* point, const PathPoint& values)
{
    const int32_t index = IndexOf(point);
    if (index < 0)
        return;
    *m_Points[static_cast<size_t>(index)] = values;
    for (Segment& segment : m_Segments)
        if (segment.start == point || segment.end == point)
            SampleSegment(segment);
    SumLengths();
}

const CBezierPath::Segment* CBezierPath::GetSegmentAt(float parameter) const
{
    float t = 0.0f;
    return Locate(parameter, t);
}

const CBezierPath::Segment* CBezierPath::GetSegmentNear(const FloatVector& p) const
{
    FloatVector offset;
    return GetSegmentAt(GetNearestParameter(p, offset));
}

// Compares only the two ends of the nearest segment, so another point may be closer; on a tie the
// start wins. The offset runs from the anchor to p, opposite to that of GetNearestParameter.
const PathPoint* CBezierPath::GetNearestPoint(const FloatVector& p, FloatVector& offset) const
{
    if (m_Points.empty())
        return nullptr;
    const PathPoint* nearest = m_Points.front().get();
    if (const Segment* segment = GetSegmentNear(p))
    {
        if (Distance(ToClip(segment->end->a), p) < Distance(ToClip(segment->start->a), p))
            nearest = segment->end;
        else
            nearest = segment->start;
    }
    const FloatVector anchor = ToClip(nearest->a);
    offset = {p.x - anchor.x, p.y - anchor.y};
    return nearest;
}

int32_t CBezierPath::IndexOf(const PathPoint* point) const
{
    for (size_t i = 0; i < m_Points.size(); ++i)
        if (m_Points[i].get() == point)
            return static_cast<int32_t>(i);
    return -1;
}
} // namespace lk::misc::anim
