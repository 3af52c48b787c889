/*
 * Keeps the path's placement in one bounding quad, whose corners are copied in index order and
 * apart from its x, y position.
 */
#include "misc/anim/path_object.h"

namespace lk::misc::anim
{
void CPathObject::SetPosition(const FloatVector& point)
{
    m_Quad.x = point.x;
    m_Quad.y = point.y;
}

void CPathObject::SetCorners(const FloatVector corners[4])
{
    for (int i = 0; i < 4; ++i)
        m_Quad.corners[i] = corners[i];
}

void CPathObject::GetCorners(FloatVector out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = m_Quad.corners[i];
}

void CPathObject::Init(const ClipObjectRecord& record, LoadPathHelper* paths)
{
    // The base takes the record first; its closed flag then replaces the default of true.
    CClipObject::Init(record, paths);
    SetClosed(record.closed);
}

FloatVector CPathObject::GetPointAt(float) const
{
    return {-1.0f, -1.0f};
}

float CPathObject::GetNearestParameter(const FloatVector&, FloatVector& offset) const
{
    offset = {};
    return 0.0f;
}
} // namespace lk::misc::anim
