#pragma once
// Text drawing on the renderer: line backgrounds, selection runs, underlines and strike-through lines go to its
// primitives, the font scale to its transform stack, and text colours are modulated by its current colour.
// Glyph quads are mapped and clipped like the renderer's images and drawn with their page's texture;
// glyph images are drawn into their glyph cache cells.
#include "graphics/text_canvas.h"

namespace lk::graphics
{
class CRenderer;

class CRendererTextCanvas : public ITextCanvas
{
public:
    explicit CRendererTextCanvas(CRenderer& renderer) : m_Renderer(renderer) {}

    lk::misc::Color GetCurrentColor() const override;
    void FillRect(float x, float y, float width, float height, const lk::misc::Color& color) override;
    void DrawLine(float x0, float y0, float x1, float y1, const lk::misc::Color& color) override;
    void PushScaledTransform(float scaleX, float scaleY, float translateX, float translateY) override;
    void PopTransform() override;
    void DrawGlyphQuads(const GlyphQuad* quads, size_t count) override;
    void DrawGlyphImages(const GlyphPageDraw* draws, size_t count) override;

private:
    CRenderer& m_Renderer;
};
} // namespace lk::graphics
