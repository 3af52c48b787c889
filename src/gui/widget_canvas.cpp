/*
 * Turns nested drawing states and shapes into triangles for the renderer. A shape's corners go
 * through the current transform into design units, are cut to the current clip polygon and are
 * sent as a fan of triangles. Transform, colour and clip share the top entry of m_States, so a pop
 * undoes what changed since the matching push. The renderer's own colour is set just before a
 * shape is sent and put back when the canvas is destroyed.
 */
#include "gui/widget_canvas.h"

#include <algorithm>
#include <cmath>

#include "graphics/renderer.h"

namespace lk::gui
{
using lk::misc::FloatVector;

namespace
{
float Cross(const FloatVector& a, const FloatVector& b, const FloatVector& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Shoelace sum whose sign gives the winding: the square (0,0), (10,0), (10,10), (0,10) gives +100,
// the reverse order -100.
float SignedArea(const std::vector<FloatVector>& polygon)
{
    float area = 0.0f;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const FloatVector& a = polygon[i];
        const FloatVector& b = polygon[(i + 1) % polygon.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area * 0.5f;
}

// The part of a polygon inside a convex region (Sutherland-Hodgman, one edge of the region at a time).
std::vector<FloatVector> ClipConvex(std::vector<FloatVector> subject, const std::vector<FloatVector>& region)
{
    // Makes the inner side of each edge count as positive for either winding, so a mirrored quad
    // clips like any other.
    const float orientation = SignedArea(region) < 0.0f ? -1.0f : 1.0f;
    for (size_t e = 0; e < region.size() && !subject.empty(); ++e)
    {
        const FloatVector& a = region[e];
        const FloatVector& b = region[(e + 1) % region.size()];
        std::vector<FloatVector> out;
        for (size_t i = 0; i < subject.size(); ++i)
        {
            const FloatVector& p = subject[i];
            const FloatVector& q = subject[(i + 1) % subject.size()];
            const float dp = Cross(a, b, p) * orientation;
            const float dq = Cross(a, b, q) * orientation;
            if (dp >= 0.0f)
                out.push_back(p);
            if ((dp >= 0.0f) != (dq >= 0.0f))
            {
                // The ends lie on different sides, so dp - dq is not 0. With dp 3 and dq -1, t is
                // 0.75: the crossing is three quarters of the way from p to q.
                const float t = dp / (dp - dq);
                out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
            }
        }
        subject = std::move(out);
    }
    return subject;
}
} // namespace

FloatVector TransformPoint(const lk::misc::Matrix3x3& m, const FloatVector& p)
{
    return {p.x * m.m11 + p.y * m.m21 + m.m31, p.x * m.m12 + p.y * m.m22 + m.m32};
}

lk::misc::Matrix3x3 TranslationMatrix(float x, float y)
{
    lk::misc::Matrix3x3 m;
    m.m31 = x;
    m.m32 = y;
    return m;
}

CRendererCanvas::CRendererCanvas(lk::graphics::CRenderer& renderer)
    : m_Renderer(renderer), m_SavedColor(renderer.GetCurrentColor())
{
    State first;
    first.color = m_SavedColor;
    m_States.push_back(first);
}

CRendererCanvas::~CRendererCanvas()
{
    m_Renderer.SetCurrentColor(m_SavedColor);
}

void CRendererCanvas::PushState()
{
    m_States.push_back(m_States.back());
}

// A pop without a push is ignored, so m_States keeps at least one entry and back() stays valid.
void CRendererCanvas::PopState()
{
    // The first state belongs to the caller.
    if (m_States.size() > 1)
        m_States.pop_back();
}

void CRendererCanvas::MultiplyTransform(const lk::misc::Matrix3x3& m)
{
    m_States.back().transform = m * m_States.back().transform;
}

void CRendererCanvas::ClipToQuad(const FloatVector quad[4])
{
    State& state = m_States.back();
    std::vector<FloatVector> region;
    for (int i = 0; i < 4; ++i)
        region.push_back(TransformPoint(state.transform, quad[i]));
    // The new quad is cut by the old clip. Both are already in design units, so later transforms
    // do not move the stored clip.
    state.clip = state.clipped ? ClipConvex(std::move(region), state.clip) : std::move(region);
    state.clipped = true;
}

void CRendererCanvas::FillQuad(const FloatVector quad[4], const lk::misc::Color& color)
{
    std::vector<FloatVector> polygon;
    for (int i = 0; i < 4; ++i)
        polygon.push_back(TransformPoint(m_States.back().transform, quad[i]));
    FillPolygon(std::move(polygon), color);
}

void CRendererCanvas::DrawLine(const FloatVector& from, const FloatVector& to, const lk::misc::Color& color)
{
    const lk::misc::Matrix3x3& m = m_States.back().transform;
    const FloatVector a = TransformPoint(m, from);
    const FloatVector b = TransformPoint(m, to);
    // Measured after the transform, so scaling does not thicken the line. From (0,0) to (10,0) it
    // fills the strip between y 0 and y 1.
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    if (length <= 0.0f)
        return;
    // One design unit wide, to the right of the direction of travel.
    const float nx = -(b.y - a.y) / length;
    const float ny = (b.x - a.x) / length;
    FillPolygon({a, b, {b.x + nx, b.y + ny}, {a.x + nx, a.y + ny}}, color);
}

void CRendererCanvas::FillPolygon(std::vector<FloatVector> polygon, const lk::misc::Color& color)
{
    const State& state = m_States.back();
    if (state.clipped)
        polygon = ClipConvex(std::move(polygon), state.clip);
    if (polygon.size() < 3)
        return;
    m_Renderer.SetCurrentColor(state.color);
    // A fan from corner 0 covers a convex polygon; five corners give three triangles. The renderer
    // takes quads, so each triangle repeats its last corner.
    for (size_t i = 1; i + 1 < polygon.size(); ++i)
    {
        const FloatVector triangle[4] = {polygon[0], polygon[i], polygon[i + 1], polygon[i + 1]};
        m_Renderer.FillQuad(triangle, color);
    }
}
} // namespace lk::gui
