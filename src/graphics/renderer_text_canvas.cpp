#include "graphics/renderer_text_canvas.h"

#include "core/misc/geometry.h"
#include "core/misc/matrix3x3.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"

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

void CRendererTextCanvas::DrawGlyphImages(const GlyphPageDraw* draws, size_t count)
{
    if (count == 0)
        return;
    CSurface* previousTarget = m_Renderer.GetRenderTarget();
    const lk::misc::Matrix3x3 previousView = m_Renderer.GetViewTransform();
    m_Renderer.PushState();
    const lk::misc::Matrix3x3 identity;
    m_Renderer.SetTransform(identity);
    m_Renderer.SetViewTransform(identity);
    m_Renderer.SetColor(lk::misc::Color());
    // Page pixels are not clipped by whatever region the text is drawn in.
    CRenderStateStack& states = m_Renderer.GetStateStack();
    const bool clipped = !states.m_Clip.IsEmpty();
    for (size_t i = 0; i < count; ++i)
    {
        const GlyphPageDraw& draw = draws[i];
        if (!draw.page || !draw.page->m_Surface)
            continue;
        CSurface* page = draw.page->m_Surface;
        m_Renderer.SetRenderTarget(page);
        if (clipped)
        {
            lk::misc::ClipPolygon whole;
            const auto w = static_cast<float>(page->GetWidth());
            const auto h = static_cast<float>(page->GetHeight());
            for (const lk::misc::FloatVector& p : {lk::misc::FloatVector{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}})
                whole.Add(p);
            states.m_Clip.Top() = whole;
        }
        if (draw.clearPage)
            m_Renderer.Clear(lk::misc::Color(0, 0, 0, 0));
        // The cell is written, not blended: an evicted glyph's pixels must not stay under the new one.
        m_Renderer.SetBlendMode(BlendNone);
        m_Renderer.SetAlphaBlendMode(AlphaBlendNone);
        const auto x = static_cast<float>(draw.x);
        const auto y = static_cast<float>(draw.y);
        const auto r = static_cast<float>(draw.x + draw.width);
        const auto b = static_cast<float>(draw.y + draw.height);
        const lk::misc::FloatVector cell[4] = {{x, y}, {r, y}, {r, b}, {x, b}};
        m_Renderer.FillQuad(cell, lk::misc::Color(0, 0, 0, 0));
        m_Renderer.SetBlendMode(BlendNormal);
        m_Renderer.SetAlphaBlendMode(AlphaBlendNormal);
        m_Renderer.Flush();
    }
    m_Renderer.SetRenderTarget(previousTarget);
    m_Renderer.PopState();
    m_Renderer.SetViewTransform(previousView);
}
} // namespace lk::graphics
