/*
 * Keeps a polygon in a scene, given by its corner points in order with the last joined to the
 * first. The points are the only geometry stored: position, size and bounds are worked out from
 * them at each call, and moving the area shifts them all. Hit testing counts edge crossings on
 * both sides of a point, and drawing happens only with the debug switch on.
 */
#include "qe/area_object.h"

#include <algorithm>
#include <limits>

#include "core/misc/geometry.h"
#include "core/settings/settings_string.h"
#include "core/system/game_description.h"
#include "graphics/renderer.h"

namespace qe
{
namespace
{
// The "debug_render" switch of the description's settings, read once per run.
bool IsDebugRender()
{
    static const bool on = [] {
        const lk::core::CSettingsGroup& settings =
            lk::core::GetGameDescription()->GetSettings().GetGroup(lk::core::SettingsName("settings"));
        // Only the exact text "true" turns it on.
        return settings.GetValue(lk::core::SettingsName("debug_render")) == "true";
    }();
    return on;
}
} // namespace

CAreaObject::CAreaObject(CScene* scene) : CSceneObject(scene) {}

void CAreaObject::InitFromData(const CObjectView& record)
{
    CSceneObject::InitFromData(record);
    m_TypeRecord = record.GetKindRecord();
    const uint32_t count = record.GetArea().pointCount;
    m_Points.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        m_Points[i] = {record.GetPointX(i), record.GetPointY(i)};
}

std::unique_ptr<CSceneObject> CAreaObject::Clone() const
{
    return std::make_unique<CAreaObject>(*this);
}

lk::res::Result CAreaObject::CollectDependencies(std::vector<lk::String<char, 88>>&, const lk::String<char, 88>&)
{
    // An area adds no resources to the list.
    return lk::res::kOk;
}

bool CAreaObject::HitTest(const lk::misc::IntVector& point)
{
    const size_t n = m_Points.size();
    if (n < 3)
        return false;
    const auto px = static_cast<float>(point.x);
    const auto py = static_cast<float>(point.y);
    // The ray runs 10000 units to each side, so edges farther away than that are not counted.
    const lk::misc::FloatVector from{px - 10000.0f, py};
    const lk::misc::FloatVector to{px + 10000.0f, py};
    uint32_t left = 0;
    uint32_t right = 0;
    // Height of the corner before the current edge's start, beginning with the last corner since
    // the polygon is closed. It is updated before the skip below, so it stays right after a
    // skipped edge.
    float previousY = m_Points[n - 1].y;
    for (size_t i = 0; i < n; ++i)
    {
        const lk::misc::FloatVector& start = m_Points[i];
        const lk::misc::FloatVector& end = m_Points[(i + 1) % n];
        const float beforeY = previousY;
        previousY = start.y;
        // An edge lying along the ray has no single crossing point.
        if (start.y == py && end.y == py)
            continue;
        // Left unwritten for a parallel edge: such an edge is never counted.
        lk::misc::FloatVector cross{px, std::numeric_limits<float>::quiet_NaN()};
        const bool hit = lk::misc::IntersectSegments(from, to, start, end, cross);
        // A crossing at an edge's end is left to the next edge, which starts there, so that a
        // corner is not counted twice. With the ray at 5, corner heights 0, 5, 10 give (0 - 5) *
        // (10 - 5) = -25 and count; a peak of 0, 5, 0 gives 25 and does not.
        bool counted = false;
        if (start.y == cross.y)
            // A ray through the edge's start: it crosses there only when the polygon goes on to the other side.
            counted = (beforeY - start.y) * (end.y - start.y) < 0.0f;
        else
            counted = hit && cross.y != end.y;
        if (!counted)
            continue;
        // A point exactly on a counted crossing is inside, whatever the other edges give.
        if (cross.x == px)
            return true;
        ++(cross.x < px ? left : right);
    }
    // In a square from 0 to 10, x = 4 has one crossing on each side and is inside; x = 20 has two
    // on the left and none on the right.
    return (left % 2) == 1 && (right % 2) == 1;
}

lk::misc::FloatVector CAreaObject::GetPosition() const
{
    if (m_Points.empty())
        return {0.0f, 0.0f};
    // This is the mean of the corners, not the centre of the surface: an extra corner on one side
    // pulls it that way.
    lk::misc::FloatVector sum{0.0f, 0.0f};
    for (const lk::misc::FloatVector& p : m_Points)
    {
        sum.x += p.x;
        sum.y += p.y;
    }
    const auto n = static_cast<float>(m_Points.size());
    return {sum.x / n, sum.y / n};
}

void CAreaObject::SetPosition(float x, float y)
{
    // Taken once before the loop, because it would change as the points move. Each point gets the
    // same shift, so the shape is kept: from mean (5, 5) to (20, 5), every x grows by 15.
    const lk::misc::FloatVector mean = GetPosition();
    for (lk::misc::FloatVector& p : m_Points)
    {
        p.x += x - mean.x;
        p.y += y - mean.y;
    }
}

void CAreaObject::GetBoundingRect(float rect[4]) const
{
    if (m_Points.empty())
    {
        std::fill(rect, rect + 4, 0.0f);
        return;
    }
    // Smallest x and y, then largest x and y. Starting from a real point keeps the origin out of
    // the rectangle.
    rect[0] = rect[2] = m_Points[0].x;
    rect[1] = rect[3] = m_Points[0].y;
    for (const lk::misc::FloatVector& p : m_Points)
    {
        rect[0] = std::min(rect[0], p.x);
        rect[1] = std::min(rect[1], p.y);
        rect[2] = std::max(rect[2], p.x);
        rect[3] = std::max(rect[3], p.y);
    }
}

void CAreaObject::GetBounds(float rect[4]) const
{
    GetBoundingRect(rect);
    // Turns the far corner into width and height: x from 10 to 30 becomes 10 and 20.
    rect[2] -= rect[0];
    rect[3] -= rect[1];
}

lk::misc::FloatVector CAreaObject::GetSize() const
{
    float rect[4];
    GetBounds(rect);
    return {rect[2], rect[3]};
}

void CAreaObject::Render(lk::graphics::CRenderer& renderer)
{
    if (!IsDebugRender() || m_Points.empty())
        return;
    const lk::misc::Color white(255, 255, 255, 255);
    // The modulo joins the last point to the first.
    for (size_t i = 0; i < m_Points.size(); ++i)
        renderer.DrawLine(m_Points[i], m_Points[(i + 1) % m_Points.size()], white);
    const lk::misc::FloatVector mean = GetPosition();
    // A square of 6 by 6 units marks the point that GetPosition returns.
    const lk::misc::FloatVector quad[4] = {{mean.x - 3.0f, mean.y - 3.0f},
                                           {mean.x + 3.0f, mean.y - 3.0f},
                                           {mean.x + 3.0f, mean.y + 3.0f},
                                           {mean.x - 3.0f, mean.y + 3.0f}};
    renderer.FillQuad(quad, white);
}
} // namespace qe
