#pragma once
// What text drawing asks of the renderer: its current colour and transform, solid rectangles and lines, and the
// submission of glyph quads with the renderer's current blend mode, shader, transform and clip. The renderer's
// drawing primitives implement it; tests record what is asked.
#include <cstddef>
#include <cstdint>

#include "core/misc/color.h"
#include "graphics/texture.h"

namespace lk::graphics
{
class CRenderPipelineControl;

// One corner of a glyph quad in design units (depth 0, reciprocal w 1) with its ARGB colour.
struct TextVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    uint32_t color = 0;
    uint32_t specular = 0;
    float u = 0.0f;
    float v = 0.0f;
};

// Two triangles of one glyph and the texture page they sample.
struct GlyphQuad
{
    TextVertex vertices[6];
    CTexture* texture = nullptr;
};

// A glyph image waiting for its cell in a glyph cache page: the cell's rectangle in page pixels.
struct GlyphPageDraw
{
    CTexture* page = nullptr;
    CTexture* image = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // The page is cleared whole before its first glyph.
    bool clearPage = false;
    // Drawn through this effect (the font's) when set.
    CRenderPipelineControl* effect = nullptr;
};

class ITextCanvas
{
public:
    virtual ~ITextCanvas() = default;
    virtual lk::misc::Color GetCurrentColor() const = 0;
    virtual void FillRect(float x, float y, float width, float height, const lk::misc::Color& color) = 0;
    virtual void DrawLine(float x0, float y0, float x1, float y1, const lk::misc::Color& color) = 0;
    // Saves the current transform, then multiplies it by a scale followed by a translation.
    virtual void PushScaledTransform(float scaleX, float scaleY, float translateX, float translateY) = 0;
    virtual void PopTransform() = 0;
    // Transforms, clips and draws the quads of one text, each with its texture on stage 0.
    virtual void DrawGlyphQuads(const GlyphQuad* quads, size_t count) = 0;
    // Draws glyph images into their cache pages in white at their cells' corners, each cell emptied first (a cell
    // that held an evicted glyph must not show through). Render target, states and transforms come back as they
    // were.
    virtual void DrawGlyphImages(const GlyphPageDraw* draws, size_t count) = 0;
};
} // namespace lk::graphics
