/*
 * Lets the text layout draw through a renderer, and holds the renderer's own text calls. Those
 * calls all lead to DrawTextRaw, which wraps the renderer in a canvas and hands it to the layout;
 * the canvas then passes fills, lines and transforms on to the renderer and queues glyph quads in
 * its batcher. DrawGlyphImages works the other way round: it paints glyph pictures into page
 * surfaces, so it redirects the render target and must put the renderer's state back before
 * returning.
 */
#include "graphics/renderer_text_canvas.h"

#include "core/misc/geometry.h"
#include "core/misc/matrix3x3.h"
#include "graphics/render_pipeline_control.h"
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
    // Corners go around the outline, as FillQuad expects. FillQuad multiplies the colour by the
    // renderer's current one, which does not happen to glyph quads.
    const lk::misc::FloatVector quad[4] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    m_Renderer.FillQuad(quad, color);
}

void CRendererTextCanvas::DrawLine(float x0, float y0, float x1, float y1, const lk::misc::Color& color)
{
    m_Renderer.DrawLine({x0, y0}, {x1, y1}, color);
}

// Each call needs a matching PopTransform, or the scale stays in force for later draws.
void CRendererTextCanvas::PushScaledTransform(float scaleX, float scaleY, float translateX, float translateY)
{
    m_Renderer.PushTransform();
    // Row vectors: the scale applies first, then the move to the box.
    lk::misc::Matrix3x3 m;
    // The translation sits in the last row and is not scaled: with a scale of 2 and a move of 10,
    // x = 5 lands on 5 * 2 + 10 = 20.
    m.Set(scaleX, 0.0f, 0.0f, 0.0f, scaleY, 0.0f, translateX, translateY, 1.0f);
    m_Renderer.MultiplyTransform(m);
}

void CRendererTextCanvas::PopTransform()
{
    m_Renderer.PopTransform();
}

// Clips and queues each glyph on its own, using the shader and blend modes on the renderer's state
// stack.
void CRendererTextCanvas::DrawGlyphQuads(const GlyphQuad* quads, size_t count)
{
    namespace gpu = lk::plat::gpu;
    for (size_t i = 0; i < count; ++i)
    {
        const GlyphQuad& quad = quads[i];
        // A quad without a texture or surface is skipped, and the rest are still drawn.
        CSurface* page = quad.texture ? quad.texture->GetSurface() : nullptr;
        if (!page)
            continue;
        // The glyph's colours already carry the current colour: the vertices go as they are.
        gpu::Vertex v[CRenderStateStack::kMaxClipVertices];
        // Six vertices form two triangles. The array is larger because clipping can add vertices
        // in place.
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
        // Set only once something is left to draw, and for every quad, since neighbouring glyphs
        // may lie on different pages.
        m_Renderer.ApplyTexture(page);
        m_Renderer.GetBatcher().AddEngineVertices(static_cast<uint32_t>(gpu::PrimitiveType::TriangleList), v, n);
    }
}

// For each entry it selects the page, empties the glyph's cell, draws the image there, with its
// effect if it has one, and flushes.
void CRendererTextCanvas::DrawGlyphImages(const GlyphPageDraw* draws, size_t count)
{
    if (count == 0)
        return;
    // These three are saved by hand and restored after PopState, next to the state that PushState
    // keeps.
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
    // With both transforms at identity, coordinates are plain page pixels, whatever transform the
    // text itself is drawn with.
    const lk::misc::Matrix3x3 identity;
    m_Renderer.SetViewTransform(identity);
    m_Renderer.SetTransform(identity);
    for (size_t i = 0; i < count; ++i)
    {
        const GlyphPageDraw& draw = draws[i];
        // Skipping here comes before any push, so the transform stack stays balanced.
        CSurface* page = draw.page ? draw.page->GetSurface() : nullptr;
        if (!page)
            continue;
        // The page has to be the target before the clear, which would otherwise wipe the previous
        // one.
        m_Renderer.SetRenderTarget(page);
        if (draw.clearPage)
            m_Renderer.Clear(lk::misc::Color(0, 0, 0, 0));
        // The cell is written with transparent black, not blended: an evicted glyph's pixels must not stay under
        // the new one. The renderer's fill skips invisible colours, so the quad goes to the batcher directly.
        {
            namespace gpu = lk::plat::gpu;
            // Half a pixel back puts the edges between pixel centres: x 32 with width 16 runs from
            // 31.5 to 47.5 and covers pixels 32 to 47.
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
            // These requests bypass the state stack, so drawing the image afterwards brings back
            // the stack's shader and blend modes through ApplyTexture.
            batcher.SetRequestedBlendMode(BlendNone);
            batcher.SetRequestedAlphaBlendMode(AlphaBlendNone);
            m_Renderer.ApplyNoTexture();
            // The vertices skip the transform and clip step, as they are in page pixels already.
            batcher.AddEngineVertices(static_cast<uint32_t>(gpu::PrimitiveType::TriangleList), v, 6);
        }
        const auto x = static_cast<float>(draw.x);
        const auto y = static_cast<float>(draw.y);
        m_Renderer.PushTransform();
        lk::misc::Matrix3x3 move;
        // Moves the origin to the cell, so the image and its effect can both work from (0, 0).
        move.Set(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, x, y, 1.0f);
        m_Renderer.MultiplyTransform(move);
        if (draw.effect)
        {
            // A fresh capture for every glyph.
            draw.effect->ResetCapture();
            draw.effect->Begin(m_Renderer);
        }
        m_Renderer.DrawImageAt(draw.image, 0.0f, 0.0f, 0, lk::misc::Color());
        // End is called only if the effect is still active, and before PopTransform, so it runs
        // under the same move as Begin.
        if (draw.effect && draw.effect->IsActive())
            draw.effect->End(m_Renderer);
        m_Renderer.PopTransform();
        // Sends out this glyph's draws before the next one changes the target or resets a capture.
        m_Renderer.Flush();
    }
    m_Renderer.PopState();
    m_Renderer.SetRenderTarget(previousTarget);
    m_Renderer.m_NoClip = previousNoClip;
    m_Renderer.SetViewTransform(previousView);
}

// The renderer's text operations: the layout draws through a canvas on this renderer.
namespace
{
// Text at a point is laid out in a box of this size placed around the point by the anchors.
constexpr int32_t kAnchorBox = 1000;

// The box's start on one axis: anchor 0 centres the box on the point, 1 ends it there, any other starts it there.
int32_t AnchorBoxStart(float at, int32_t anchor, uint32_t centreFlag, uint32_t endFlag, uint32_t& flags)
{
    // The flag is added to the caller's set, so the calls for both axes build one value. At 500,
    // anchor 0 starts the box at 0 and anchor 1 at -500; the cast drops fractions towards zero.
    if (anchor == 0)
    {
        flags |= centreFlag;
        return static_cast<int32_t>(at - static_cast<float>(kAnchorBox) / 2);
    }
    if (anchor == 1)
    {
        flags |= endFlag;
        return static_cast<int32_t>(at - static_cast<float>(kAnchorBox));
    }
    return static_cast<int32_t>(at);
}
} // namespace

bool CRenderer::DrawText(lk::fonts::CFont* font, const std::u16string& text, const TextRect& box, uint32_t flags,
                         uint32_t length, const lk::misc::Color& textColor, const lk::misc::Color& lineBackgroundColor,
                         const lk::misc::Color& selectedTextColor, const lk::misc::Color& selectionColor,
                         int32_t selectionStart, int32_t selectionEnd)
{
    return DrawTextRaw(font, text.c_str(), box, flags, length, textColor, lineBackgroundColor, selectedTextColor,
                       selectionColor, selectionStart, selectionEnd);
}

// The canvas lives only for this call. Without a font the result is false; otherwise it is the
// layout's own.
bool CRenderer::DrawTextRaw(lk::fonts::CFont* font, const char16_t* text, const TextRect& box, uint32_t flags,
                            uint32_t length, const lk::misc::Color& textColor,
                            const lk::misc::Color& lineBackgroundColor, const lk::misc::Color& selectedTextColor,
                            const lk::misc::Color& selectionColor, int32_t selectionStart, int32_t selectionEnd)
{
    if (!font)
        return false;
    CRendererTextCanvas canvas(*this);
    return m_TextRender.RenderText(canvas, font, text, box, flags, length, textColor, lineBackgroundColor,
                                   selectedTextColor, selectionColor, selectionStart, selectionEnd);
}

void CRenderer::DrawStringAt(lk::fonts::CFont* font, const std::u16string& text, float x, float y, int32_t anchorX,
                             int32_t anchorY, const lk::misc::Color& textColor,
                             const lk::misc::Color& lineBackgroundColor)
{
    DrawTextAt(font, text.c_str(), x, y, anchorX, anchorY, textColor, lineBackgroundColor);
}

// Turns a point and two anchors into a box and layout flags. Missing or empty text draws nothing.
void CRenderer::DrawTextAt(lk::fonts::CFont* font, const char16_t* text, float x, float y, int32_t anchorX,
                           int32_t anchorY, const lk::misc::Color& textColor,
                           const lk::misc::Color& lineBackgroundColor)
{
    if (!font || !text || text[0] == 0)
        return;
    uint32_t flags = 0;
    // Both calls add to flags while the box is built, so flags is complete only after this
    // statement. With x = 300 and anchorX = 1 the box spans -700 to 300, and right alignment ends
    // the text at 300.
    const TextRect box{AnchorBoxStart(x, anchorX, kTextCenter, kTextRight, flags),
                       AnchorBoxStart(y, anchorY, kTextVCenter, kTextBottom, flags), kAnchorBox, kAnchorBox};
    const lk::misc::Color none(0, 0, 0, 0);
    // Text at a point has no result: a refused layout is logged by the layout itself.
    static_cast<void>(DrawTextRaw(font, text, box, flags, 0, textColor, lineBackgroundColor, none, none, -1, -1));
}
} // namespace lk::graphics
