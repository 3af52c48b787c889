#include "graphics/renderer_text_canvas.h"

#include "core/misc/matrix3x3.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"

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

void CRendererTextCanvas::DrawGlyphQuads(const GlyphQuad* quads, size_t count)
{
    namespace gpu = lk::plat::gpu;
    for (size_t i = 0; i < count; ++i)
    {
        const GlyphQuad& quad = quads[i];
        CSurface* page = quad.texture ? quad.texture->GetSurface() : nullptr;
        if (!page)
            continue;
        // The glyph's colours already carry the current colour: the vertices go as they are.
        gpu::Vertex v[CRenderStateStack::kMaxClipVertices];
        for (size_t k = 0; k < 6; ++k)
        {
            const TextVertex& t = quad.vertices[k];
            v[k].x = t.x;
            v[k].y = t.y;
            v[k].z = t.z;
            v[k].rhw = t.rhw;
            v[k].diffuse = t.color;
            v[k].specular = t.specular;
            v[k].u = t.u;
            v[k].v = t.v;
        }
        uint32_t n = 6;
        m_Renderer.GetStateStack().TransformAndClip(v, n, m_Renderer.m_NoClip);
        if (n < 3)
            continue;
        m_Renderer.ApplyTexture(page);
        m_Renderer.GetBatcher().AddEngineVertices(static_cast<uint32_t>(gpu::PrimitiveType::TriangleList), v, n);
    }
}
} // namespace lk::graphics
