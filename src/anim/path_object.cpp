/*
 * Lets a Bezier path be handled as a clip object. The placement setters copy the path's quad,
 * change one part and hand the whole quad back through SetQuad, so the other parts keep their
 * values.
 */
#include "anim/path_object.h"

#include <algorithm>

namespace lk::misc::anim
{
namespace
{
// A record holds at most this many points.
constexpr size_t kMaxPathPoints = 255;
} // namespace

void CPathObject::Render(lk::graphics::CRenderer& renderer)
{
    if (IsVisible())
        m_Path.Draw(renderer, Color(255, 255, 0, 255));
}

void CPathObject::SetPosition(const FloatVector& point)
{
    CBoundingQuad quad = m_Path.GetQuad();
    quad.x = point.x;
    quad.y = point.y;
    m_Path.SetQuad(quad);
}

void CPathObject::SetCorners(const FloatVector corners[4])
{
    CBoundingQuad quad = m_Path.GetQuad();
    std::copy(corners, corners + 4, quad.corners);
    m_Path.SetQuad(quad);
}

void CPathObject::GetCorners(FloatVector out[4]) const
{
    std::copy(m_Path.GetQuad().corners, m_Path.GetQuad().corners + 4, out);
}

void CPathObject::SetRotation(float angle)
{
    CBoundingQuad quad = m_Path.GetQuad();
    quad.angle = angle;
    m_Path.SetQuad(quad);
}

bool CPathObject::HitTest(const FloatVector& point) const
{
    // Without a segment there is no nearest point, so the offset would mean nothing.
    if (m_Path.GetSegmentCount() == 0)
        return false;
    FloatVector offset;
    (void)m_Path.GetNearestParameter(point, offset);
    // Compares squares, 9 being 3 times 3: an offset of (2, 2) gives 8 and hits, (3, 1) gives 10
    // and misses.
    return offset.x * offset.x + offset.y * offset.y <= 9.0f;
}

void CPathObject::Init(const ClipObjectRecord& record, LoadPathHelper* paths)
{
    CClipObject::Init(record, paths);
    m_Path.SetClosed(record.closed);
    // Points after the 255th are dropped without a message. Nothing clears the path first, so Init
    // expects a new object.
    const size_t count = std::min(record.pathPoints.size(), kMaxPathPoints);
    for (size_t i = 0; i < count; ++i)
    {
        const ClipPathPoint& p = record.pathPoints[i];
        m_Path.AddPoint(PathPoint{{p.p1[0], p.p1[1]}, {p.p2[0], p.p2[1]}, {p.anchor[0], p.anchor[1]}});
    }
}
} // namespace lk::misc::anim
