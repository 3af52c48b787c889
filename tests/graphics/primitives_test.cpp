#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "graphics/render_state_stack.h"
#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics_fixture.h"
#include "platform/gpu/null_device.h"

using lk::graphics::CRenderStateStack;
using lk::graphics::CSurface;
using lk::graphics::CTexture;
using lk::misc::Color;
using lk::misc::FloatVector;
namespace gpu = lk::plat::gpu;

namespace
{
gpu::Vertex V(float x, float y, float u = 0.0f, float v = 0.0f)
{
    gpu::Vertex out;
    out.x = x;
    out.y = y;
    out.u = u;
    out.v = v;
    return out;
}

// Two triangles of the rectangle (x0, y0)-(x1, y1) with u running 0..1 left to right and v top to bottom.
uint32_t Rect(gpu::Vertex* out, float x0, float y0, float x1, float y1)
{
    out[0] = V(x0, y0, 0, 0);
    out[1] = V(x1, y0, 1, 0);
    out[2] = V(x0, y1, 0, 1);
    out[3] = V(x0, y1, 0, 1);
    out[4] = V(x1, y0, 1, 0);
    out[5] = V(x1, y1, 1, 1);
    return 6;
}
} // namespace

TEST(Clipping, RectangleRegionsAndTheGeneralPath)
{
    CRenderStateStack stack;
    const FloatVector region[4] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
    stack.ClipToPolygon(region);
    gpu::Vertex v[CRenderStateStack::kMaxClipVertices];

    // Inside: unchanged, then moved by half a pixel.
    uint32_t n = Rect(v, 120, 120, 180, 180);
    stack.TransformAndClip(v, n, false);
    ASSERT_EQ(n, 6u);
    EXPECT_EQ(v[0].x, 119.5f);
    EXPECT_EQ(v[5].y, 179.5f);
    // Wholly to the right, touching the edge: nothing.
    n = Rect(v, 200, 120, 260, 180);
    stack.ClipVertices(v, n);
    EXPECT_EQ(n, 0u);
    // Across the right edge: every triangle cut there, u following the plane (x 150..250 is u 0..1).
    n = Rect(v, 150, 120, 250, 180);
    stack.ClipVertices(v, n);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(n % 3, 0u);
    for (uint32_t i = 0; i < n; ++i)
    {
        EXPECT_LE(v[i].x, 200.0f + 1e-3f);
        EXPECT_NEAR(v[i].u, (v[i].x - 150.0f) / 100.0f, 1e-4f);
        EXPECT_GE(v[i].v, 0.0f);
        EXPECT_LE(v[i].v, 1.0f);
    }
    EXPECT_TRUE(std::any_of(v, v + n, [](const gpu::Vertex& p) { return std::fabs(p.u - 0.5f) < 1e-4f; }));

    // A line crossing the region is cut to the segment inside and stays two vertices.
    n = 2;
    v[0] = V(50, 150, 0, 0);
    v[1] = V(250, 150, 1, 0);
    stack.ClipVertices(v, n);
    ASSERT_EQ(n, 2u);
    EXPECT_FLOAT_EQ(v[0].x, 100.0f);
    EXPECT_FLOAT_EQ(v[1].x, 200.0f);
    EXPECT_FLOAT_EQ(v[1].u, 0.75f);

    // A region narrower than half a pixel: nothing at all.
    CRenderStateStack thin;
    const FloatVector sliver[4] = {{100, 100}, {100.4f, 100}, {100.4f, 200}, {100, 200}};
    thin.ClipToPolygon(sliver);
    n = Rect(v, 90, 90, 110, 110);
    thin.ClipVertices(v, n);
    EXPECT_EQ(n, 0u);
}

TEST(Clipping, LinesAgainstARotatedRegion)
{
    CRenderStateStack stack;
    const FloatVector diamond[4] = {{100, 0}, {200, 100}, {100, 200}, {0, 100}};
    stack.ClipToPolygon(diamond);
    gpu::Vertex v[2] = {V(-50, 100), V(250, 100)};
    uint32_t n = 2;
    stack.ClipVertices(v, n);
    ASSERT_EQ(n, 2u);
    EXPECT_NEAR(v[0].x, 0.0f, 1e-3f);
    EXPECT_NEAR(v[1].x, 200.0f, 1e-3f);
    // Passing beside the diamond: gone.
    v[0] = V(160, 0);
    v[1] = V(260, 60);
    n = 2;
    stack.ClipVertices(v, n);
    EXPECT_EQ(n, 0u);
}

namespace
{
using PrimitivesTest = lk::test::RecordingRendererTest;
} // namespace

TEST_F(PrimitivesTest, NinePartCellsForTheTileAndDestinationSizes)
{
    CSurface surface(30, 30, 0, 1);
    CTexture texture(&surface);
    CSurface large(40, 40, 0, 1);
    CTexture largeTexture(&large);
    const float uv[4] = {0, 0, 1, 1};
    struct Case
    {
        CTexture* tile;
        float width;
        float height;
        size_t cells;
    };
    // 30 x 30 tile (10 x 10 cells): 100 x 40 is 4 rows of 10; 95 x 40 has a partial column of 5 (4 rows of 10
    // again); 30 x 60 is 6 rows of 3; the tile's own size, or a 40 x 40 tile into 30 x 60, one stretched draw.
    const Case cases[] = {{&texture, 100, 40, 40},
                          {&texture, 95, 40, 40},
                          {&texture, 30, 60, 18},
                          {&texture, 30, 30, 1},
                          {&largeTexture, 30, 60, 1}};
    for (const Case& c : cases)
    {
        const float rect[4] = {10, 10, c.width, c.height};
        const std::vector<gpu::Vertex> v = Frame(
            [&](lk::graphics::CRenderer& r) { r.DrawImageNinePartUV(c.tile, rect, uv, Color(255, 255, 255, 255)); });
        EXPECT_EQ(v.size(), c.cells * 6) << c.width << " x " << c.height;
        if (c.width == 95)
        {
            // The partial column (x 90..95) samples from a third to halfway.
            std::set<float> us;
            for (const gpu::Vertex& p : v)
                if (p.x == 94.5f)
                    us.insert(p.u);
            EXPECT_TRUE(us.count(0.5f)) << *us.begin();
        }
    }
}

TEST_F(PrimitivesTest, ColourRulesAndAlpha)
{
    CSurface surface(8, 8, 0, 1);
    CTexture texture(&surface);
    const float rect[4] = {0, 0, 8, 8};
    const float uv[4] = {0, 0, 1, 1};
    struct Case
    {
        Color current;
        Color given;
        uint32_t image; // 0: nothing drawn
        uint32_t quad;
    };
    const Case cases[] = {
        {Color(10, 20, 30, 40), Color(255, 255, 255, 255), 0x280A141Eu, 0x280A141Eu},
        {Color(255, 255, 255, 255), Color(255, 255, 255, 128), 0x80FFFFFFu, 0x80FFFFFFu},
        {Color(255, 128, 255, 255), Color(255, 255, 0, 200), 0xC8FF8000u, 0xC8FF8000u},
        {Color(300, 300, 300, 300), Color(100, 100, 100, 100), 0x64646464u, 0x64646464u},
        {Color(255, 255, 255, 0), Color(255, 255, 255, 255), 0, 0},
        {Color(255, 255, 255, 255), Color(255, 255, 255, 0), 0, 0},
    };
    for (const Case& c : cases)
    {
        const std::vector<gpu::Vertex> image = Frame([&](lk::graphics::CRenderer& r) {
            r.SetColor(c.current);
            r.DrawImageUV(&texture, rect, uv, c.given);
        });
        const FloatVector quad[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
        const std::vector<gpu::Vertex> solid = Frame([&](lk::graphics::CRenderer& r) {
            r.SetColor(c.current);
            r.FillQuad(quad, c.given);
        });
        if (c.image == 0)
        {
            EXPECT_TRUE(image.empty());
            EXPECT_TRUE(solid.empty());
            continue;
        }
        ASSERT_FALSE(image.empty());
        ASSERT_FALSE(solid.empty());
        EXPECT_EQ(image[0].diffuse, c.image) << std::hex << image[0].diffuse;
        EXPECT_EQ(solid[0].diffuse, c.quad) << std::hex << solid[0].diffuse;
    }
}

TEST_F(PrimitivesTest, QuadsAreCutAtTheWindowEdgesAndImagePartsMapTheirTexels)
{
    // A quad reaching past the top-left corner of the 200 x 100 window keeps its edges' slopes inside.
    const FloatVector quad[4] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    const std::vector<gpu::Vertex> v =
        Frame([&](lk::graphics::CRenderer& r) { r.FillQuad(quad, Color(255, 0, 0, 255)); });
    ASSERT_FALSE(v.empty());
    for (const gpu::Vertex& p : v)
    {
        EXPECT_GE(p.x, -0.5f);
        EXPECT_GE(p.y, -0.5f);
        EXPECT_LE(p.x, 49.5f);
    }

    // A part of a 64 x 32 surface: texels (16, 8) to (48, 24).
    CSurface surface(64, 32, 0, 1);
    CTexture texture(&surface);
    lk::graphics::PixelRect part{16, 8, 32, 16};
    const std::vector<gpu::Vertex> p = Frame(
        [&](lk::graphics::CRenderer& r) { r.DrawImagePartAt(&texture, 10, 20, part, Color(255, 255, 255, 255)); });
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0].x, 9.5f);
    EXPECT_EQ(p[0].u, 0.25f);
    EXPECT_EQ(p[0].v, 0.25f);
    EXPECT_EQ(p[5].x, 41.5f);
    EXPECT_EQ(p[5].y, 35.5f);
    EXPECT_EQ(p[5].u, 0.75f);
    EXPECT_EQ(p[5].v, 0.75f);
    // A quad is a fan of four triangles around its centre, which samples the middle of the texture.
    const FloatVector q[4] = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};
    const float uv[4] = {0, 0, 1, 1};
    const std::vector<gpu::Vertex> fan =
        Frame([&](lk::graphics::CRenderer& r) { r.DrawImageQuadUV(&texture, q, uv, Color(255, 255, 255, 255)); });
    ASSERT_EQ(fan.size(), 12u);
    EXPECT_EQ(fan[0].x, 19.5f);
    EXPECT_EQ(fan[0].u, 0.5f);
    // Lines of a rectangle frame: four, in the order left, top, right, bottom.
    Device().ClearCalls();
    ASSERT_TRUE(m_Renderer->BeginFrame());
    const float frame[4] = {10, 10, 20, 10};
    m_Renderer->DrawRectFrame(frame, Color(255, 255, 255, 255));
    EXPECT_TRUE(m_Renderer->EndFrame());
    const std::vector<gpu::Vertex> lines = Drawn(gpu::PrimitiveType::LineList);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1].y, 19.5f);
    EXPECT_EQ(lines[3].x, 9.5f);
}
