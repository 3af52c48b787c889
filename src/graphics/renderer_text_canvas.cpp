#include "graphics/renderer_text_canvas.h"

#include "core/misc/geometry.h"
#include "core/misc/matrix3x3.h"
#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "graphics/surface.h"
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

void CRendererTextCanvas::DrawGlyphImages(const GlyphPageDraw* draws, size_t count)
{
    if (count == 0)
        return;
    CSurface* previousTarget = m_Renderer.GetRenderTarget();
    const bool previousNoClip = m_Renderer.m_NoClip;
    const lk::misc::Matrix3x3 previousView = m_Renderer.GetViewTransform();
    m_Renderer.PushState();
    m_Renderer.SetBlendMode(BlendNormal);
    m_Renderer.SetColor(lk::misc::Color());
    // Page pixels are not clipped by whatever region the text is drawn in.
    m_Renderer.m_NoClip = true;
    if (auto* shaders = lk::res::CShadersFactory::GetInstance())
        m_Renderer.SetShaderRef(shaders->GetTexturedShader());
    const lk::misc::Matrix3x3 identity;
    m_Renderer.SetViewTransform(identity);
    m_Renderer.SetTransform(identity);
    for (size_t i = 0; i < count; ++i)
    {
        const GlyphPageDraw& draw = draws[i];
        CSurface* page = draw.page ? draw.page->GetSurface() : nullptr;
        if (!page)
            continue;
        m_Renderer.SetRenderTarget(page);
        if (draw.clearPage)
            m_Renderer.Clear(lk::misc::Color(0, 0, 0, 0));
        // The cell is written with transparent black, not blended: an evicted glyph's pixels must not stay under
        // the new one. The renderer's fill skips invisible colours, so the quad goes to the batcher directly.
        {
            namespace gpu = lk::plat::gpu;
            const auto x0 = static_cast<float>(draw.x) - 0.5f;
            const auto y0 = static_cast<float>(draw.y) - 0.5f;
            const float x1 = x0 + static_cast<float>(draw.width);
            const float y1 = y0 + static_cast<float>(draw.height);
            const float xs[6] = {x0, x1, x1, x0, x1, x0};
            const float ys[6] = {y0, y0, y1, y0, y1, y1};
            gpu::Vertex v[6];
            for (size_t k = 0; k < 6; ++k)
            {
                v[k].x = xs[k];
                v[k].y = ys[k];
                v[k].diffuse = 0;
            }
            CVertexBatcher& batcher = m_Renderer.GetBatcher();
            if (auto* shaders = lk::res::CShadersFactory::GetInstance())
                batcher.SetRequestedShader(shaders->GetSimpleShader().get());
            batcher.SetRequestedBlendMode(BlendNone);
            batcher.SetRequestedAlphaBlendMode(AlphaBlendNone);
            m_Renderer.ApplyNoTexture();
            batcher.AddEngineVertices(static_cast<uint32_t>(gpu::PrimitiveType::TriangleList), v, 6);
        }
        const auto x = static_cast<float>(draw.x);
        const auto y = static_cast<float>(draw.y);
        m_Renderer.PushTransform();
        lk::misc::Matrix3x3 move;
        move.Set(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, x, y, 1.0f);
        m_Renderer.MultiplyTransform(move);
        m_Renderer.DrawImageAt(draw.image, 0.0f, 0.0f, 0, lk::misc::Color());
        m_Renderer.PopTransform();
        m_Renderer.Flush();
    }
    m_Renderer.PopState();
    m_Renderer.SetRenderTarget(previousTarget);
    m_Renderer.m_NoClip = previousNoClip;
    m_Renderer.SetViewTransform(previousView);
}
} // namespace lk::graphics
