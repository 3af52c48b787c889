// Text on the renderer: line backgrounds and underlines reach the device through the renderer's primitives, in
// window pixels, and the font scale's transform is undone after the text; glyph images go into emptied cache cells.
#include <gtest/gtest.h>

#include "font_fixture.h"
#include "graphics/graphics_factory.h"
#include "graphics/renderer.h"
#include "graphics/renderer_text_canvas.h"
#include "graphics/surface.h"
#include "graphics/text_render.h"
#include "graphics_fixture.h"

namespace
{
namespace gpu = lk::plat::gpu;

// Drives text drawing through a canvas into a real renderer and judges the result by the calls a
// recording device has kept, not by pixels. Each test sets the screen mode, begins a frame,
// empties the call list, draws, flushes, and then searches the recorded vertices and state changes
// before ending the frame. That order matters: emptying the list after the frame begins keeps
// set-up calls out of the counts. Expected positions lie half a pixel left of and above the
// requested ones, so a left edge at 10 is recorded as 9.5.
class RendererTextCanvasTest : public lk::test::RecordingDeviceTest
{
protected:
    // GoogleTest builds a new fixture for each test, so no transform, blend mode or target carries
    // over, and each test must set the screen mode itself.
    lk::graphics::CRenderer m_Renderer;
};
} // namespace

TEST_F(RendererTextCanvasTest, BackgroundsAndUnderlinesAreDrawn)
{
    ASSERT_TRUE(m_Renderer.SetScreenMode(false, true, 1366, 768));
    gpu::CNullDevice& device = Device();
    lk::test::FontFixture fx;
    ASSERT_TRUE(fx.LoadMonospace());
    lk::graphics::CTextRender render;
    lk::graphics::CRendererTextCanvas canvas(m_Renderer);

    ASSERT_TRUE(m_Renderer.BeginFrame());
    device.ClearCalls();
    // Alpha zero stands for a colour that must leave no visible mark.
    const lk::misc::Color none(0, 0, 0, 0);
    ASSERT_TRUE(render.RenderText(canvas, &fx.font, u"ab", {10, 20, 100, 100}, lk::graphics::kTextUnderline, 0,
                                  lk::misc::Color(255, 0, 0, 255), lk::misc::Color(0, 0, 255, 255), lk::misc::Color(),
                                  none, -1, -1));
    // Scaled only after the first text, so one font gives both cases: two 10-pixel glyphs span 20
    // pixels before this and 40 after it.
    fx.font.SetScale(2.0f, 2.0f);
    ASSERT_TRUE(render.RenderText(canvas, &fx.font, u"ab", {10, 200, 100, 100}, 0, 0, lk::misc::Color(),
                                  lk::misc::Color(0, 255, 0, 255), lk::misc::Color(), none, -1, -1));
    EXPECT_EQ(m_Renderer.GetTransform(), lk::misc::Matrix3x3());
    // Draws can still be waiting in the renderer's batch; without the flush the recorded list
    // could lack them.
    m_Renderer.Flush();

    std::vector<gpu::Vertex> vertices;
    for (const auto& call : device.GetCalls())
    {
        if (call.kind == gpu::CallKind::Draw)
            vertices.insert(vertices.end(), call.vertices.begin(), call.vertices.end());
    }
    // Background 20 x 10 at (10, 20), the underline 14 below the line top, the scaled background 40 x 20.
    const auto has = [&](float x, float y, uint32_t argb) {
        // Exact float comparison works here because whole pixels minus 0.5 have exact binary
        // values. Searching all vertices keeps the test independent of draw order and batching.
        for (const auto& v : vertices)
        {
            if (v.x == x && v.y == y && v.diffuse == argb)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has(9.5f, 19.5f, 0xFF0000FFu));
    EXPECT_TRUE(has(29.5f, 29.5f, 0xFF0000FFu));
    // The underline's top edge: line top 20 plus 14, less the half pixel, gives 33.5. It takes the
    // red text colour, not the blue background.
    EXPECT_TRUE(has(9.5f, 33.5f, 0xFFFF0000u));
    EXPECT_TRUE(has(29.5f, 33.5f, 0xFFFF0000u));
    EXPECT_TRUE(has(9.5f, 199.5f, 0xFF00FF00u));
    EXPECT_TRUE(has(49.5f, 219.5f, 0xFF00FF00u));
    EXPECT_TRUE(m_Renderer.EndFrame());
}

TEST_F(RendererTextCanvasTest, GlyphImagesGoIntoEmptiedCellsOfTheirPages)
{
    ASSERT_TRUE(m_Renderer.SetScreenMode(false, true, 1366, 768));
    gpu::CNullDevice& device = Device();
    lk::res::CGraphicsFactory::CreateInstance();
    {
        // The inner block makes the page and canvas go away before the factory that created the
        // surface is destroyed.
        lk::graphics::CTexture page(lk::res::CGraphicsFactory::GetInstance()->CreateSurface(64, 32, true, 1));
        lk::graphics::CRendererTextCanvas canvas(m_Renderer);
        ASSERT_TRUE(m_Renderer.BeginFrame());
        // Set before the call so that the comparison at the end can show the caller's blend mode
        // survives the unblended cell writes.
        m_Renderer.SetBlendMode(lk::graphics::BlendAdditive);
        const lk::misc::Matrix3x3 view = m_Renderer.GetViewTransform();
        device.ClearCalls();
        // Two neighbouring cells on one page, with only the first entry's last field true; the
        // test expects a single clear for the pair.
        const lk::graphics::GlyphPageDraw draws[2] = {{&page, nullptr, 0, 0, 10, 12, true},
                                                      {&page, nullptr, 11, 0, 10, 12, false}};
        canvas.DrawGlyphImages(draws, 2);
        // What is drawn next lands on the back buffer again.
        canvas.FillRect(0.0f, 0.0f, 4.0f, 4.0f, lk::misc::Color());
        m_Renderer.Flush();

        // The page is cleared once, each cell written with transparent black, unblended, in page pixels.
        size_t clears = 0;
        bool secondCell = false;
        std::vector<uint32_t> targets;
        for (const auto& call : device.GetCalls())
        {
            clears += call.kind == gpu::CallKind::Clear ? 1 : 0;
            if (call.kind == gpu::CallKind::SetRenderTarget)
                targets.push_back(call.a);
            if (call.kind != gpu::CallKind::Draw)
                continue;
            for (const auto& v : call.vertices)
            {
                // The far corner of the second cell: 11 + 10 - 0.5 = 20.5 across and 12 - 0.5 =
                // 11.5 down.
                secondCell = secondCell || (v.x == 20.5f && v.y == 11.5f && v.diffuse == 0u);
            }
        }
        EXPECT_EQ(clears, 1u);
        EXPECT_TRUE(secondCell);
        // Stops the test here if no target was set, since front and back on an empty vector are
        // undefined.
        ASSERT_FALSE(targets.empty());
        EXPECT_NE(targets.front(), 0u);
        EXPECT_EQ(targets.back(), 0u); // back to the back buffer
        EXPECT_EQ(m_Renderer.GetRenderTarget(), nullptr);
        EXPECT_EQ(m_Renderer.GetBlendMode(), lk::graphics::BlendAdditive);
        EXPECT_EQ(m_Renderer.GetViewTransform(), view);
        EXPECT_TRUE(m_Renderer.EndFrame());
    }
    lk::res::CGraphicsFactory::DestroyInstance();
}

TEST_F(RendererTextCanvasTest, GlyphsAreDrawnWithTheirPage)
{
    ASSERT_TRUE(m_Renderer.SetScreenMode(false, true, 1366, 768));
    gpu::CNullDevice& device = Device();
    lk::test::FontFixture fx;
    ASSERT_TRUE(fx.LoadMonospace());
    lk::graphics::CSurface page(260, 20, 0, 1);
    fx.texture.Assign(lk::graphics::CTexture(&page, lk::test::ImageDesc("font_tex", 260, 20), nullptr));
    lk::graphics::CTextRender render;
    lk::graphics::CRendererTextCanvas canvas(m_Renderer);
    ASSERT_TRUE(m_Renderer.BeginFrame());
    device.ClearCalls();
    const lk::misc::Color none(0, 0, 0, 0);
    ASSERT_TRUE(render.RenderText(canvas, &fx.font, u"ab", {10, 20, 100, 100}, 0, 0, lk::misc::Color(), none,
                                  lk::misc::Color(), none, -1, -1));
    m_Renderer.Flush();
    std::vector<gpu::Vertex> vertices;
    bool pageBound = false;
    for (const auto& call : device.GetCalls())
    {
        if (call.kind == gpu::CallKind::Draw)
            vertices.insert(vertices.end(), call.vertices.begin(), call.vertices.end());
        if (call.kind == gpu::CallKind::SetTexture && call.a == 0 && call.b != 0)
            pageBound = true;
    }
    EXPECT_TRUE(pageBound);
    // Two glyphs of 10 x 10 from (10, 20), in window pixels, with the page's texture coordinates.
    ASSERT_EQ(vertices.size(), 12u);
    // Each glyph is two triangles, six vertices, so index 0 starts the first glyph and index 11
    // ends the second, at 10 + 2 * 10 - 0.5 = 29.5.
    EXPECT_EQ(vertices[0].x, 9.5f);
    EXPECT_EQ(vertices[0].y, 19.5f);
    EXPECT_EQ(vertices[11].x, 29.5f);
    EXPECT_GT(vertices[5].u, 0.0f);
    EXPECT_TRUE(m_Renderer.EndFrame());
    // The page is declared after the font fixture and so is destroyed first; the fixture's texture
    // is given a null surface before that, so it does not keep a pointer to a dead one.
    fx.texture.Assign(lk::graphics::CTexture(nullptr, lk::test::ImageDesc("font_tex", 260, 20), nullptr));
}
