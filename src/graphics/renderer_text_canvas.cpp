#include "graphics/renderer_text_canvas.h"

#include "core/misc/matrix3x3.h"
#include "graphics/renderer.h"

namespace lk::graphics
{
lk::misc::Color CRendererTextCanvas::GetCurrentColor() const
{
    return m_Renderer.GetColor();
}

void CRendererTextCanvas::FillRect(float x, float y, float width, float height, const lk::misc::Color& color)
{
    const lk::misc::FloatVector quad[4] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    m_Renderer.FillQuad(quad, color);
}

void CRendererTextCanvas::DrawLine(float x0, float y0, float x1, float y1, const lk::misc::Color& color)
{
    m_Renderer.DrawLine({x0, y0}, {x1, y1}, color);
}

void CRendererTextCanvas::PushScaledTransform(float scaleX, float scaleY, float translateX, float translateY)
{
    m_Renderer.PushTransform();
    // Row vectors: the scale applies first, then the move to the box.
    lk::misc::Matrix3x3 m;
    m.Set(scaleX, 0.0f, 0.0f, 0.0f, scaleY, 0.0f, translateX, translateY, 1.0f);
    m_Renderer.MultiplyTransform(m);
}

void CRendererTextCanvas::PopTransform()
{
    m_Renderer.PopTransform();
}

void CRendererTextCanvas::DrawGlyphQuads(const GlyphQuad*, size_t) {}
} // namespace lk::graphics
