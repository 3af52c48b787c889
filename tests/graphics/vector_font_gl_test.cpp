// Text through the glyph cache on the OpenGL device (SDL's offscreen driver): the glyph lands in its cache cell as
// FreeType's coverage, the screen shows it where layout put it, and a cell that an evicted glyph gave up shows
// nothing of that glyph.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "graphics/fonts/vector_font.h"
#include "graphics/renderer.h"
#include "graphics/renderer_text_canvas.h"
#include "graphics/shaders_factory.h"
#include "graphics/surface.h"
#include "graphics/text_render.h"
#include "graphics_fixture.h"
#include "platform/window/window.h"
#include "render_effect_fixture.h"

namespace
{
using lk::misc::Color;

// Ink (any channel above the threshold) in a rectangle of a w-wide picture.
int CountInk(const std::vector<uint32_t>& pixels, int w, int x0, int y0, int x1, int y1, uint32_t threshold)
{
    int ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ink += (pixels[static_cast<size_t>(y * w + x)] & 0xFF) > threshold ? 1 : 0;
    return ink;
}
} // namespace

TEST(VectorFontGL, TextDrawnThroughTheCache)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    double now = 1000.0;
    lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&now));
    {
        lk::res::CShadersFactory::CreateInstance();
        {
            lk::test::CGLRenderer gl(160, 60);
            lk::graphics::CRenderer& renderer = gl.renderer;
            renderer.SetSourceSize(160, 60); // layout units are screen pixels
            ASSERT_NE(renderer.GetDevice().Get(), nullptr);

            // A page of exactly one cell, so that the second character takes the first one's cell.
            lk::fonts::VectorFontSettings settings;
            settings.m_Id = "vf";
            settings.m_CharHeight = 24;
            settings.m_PixHeight = 24;
            settings.m_SpaceWidth = 8;
            settings.m_TexSpacer = 1;
            lk::fonts::CVectorFont probe;
            ASSERT_TRUE(probe.LoadFromFile(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", settings));
            settings.m_AtlasWidth = static_cast<int32_t>(probe.GetCellWidth() + 3);
            settings.m_AtlasHeight = static_cast<int32_t>(probe.GetCellHeight() + 3);
            lk::fonts::CVectorFont font;
            ASSERT_TRUE(font.LoadFromFile(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", settings));
            ASSERT_EQ(font.GetCapacity(), 1u);
            lk::graphics::CSurface* page = font.GetPages()[0]->GetSurface();
            const int pageWidth = page->GetWidth();
            const lk::fonts::CacheCell cell = font.GetCells()[0];

            lk::graphics::CTextRender render;
            lk::graphics::CRendererTextCanvas canvas(renderer);
            const Color none(0, 0, 0, 0);
            auto frame = [&](const char16_t* text, std::vector<uint32_t>& shot) {
                lk::core::GetTimeSystem()->Tick();
                ASSERT_TRUE(renderer.BeginFrame());
                renderer.Clear(Color(0, 0, 0, 255));
                ASSERT_TRUE(render.RenderText(canvas, &font, text, {10, 10, 140, 40}, lk::graphics::kTextLeft, 0,
                                              Color(), none, none, none, -1, -1));
                int32_t w = 0, h = 0;
                ASSERT_TRUE(renderer.TakeScreenshot(shot, w, h));
                EXPECT_TRUE(renderer.EndFrame());
                ASSERT_EQ(w, 160);
            };

            // "W" fills its cell nearly edge to edge: the cell holds its coverage, the screen shows it at the text.
            std::vector<uint32_t> shot;
            frame(u"W", shot);
            const lk::fonts::GlyphRecord& w = font.FindCached(u'W')->m_Record;
            std::vector<uint32_t> cache = lk::test::ReadBackPixels(page);
            const int wide = CountInk(cache, pageWidth, cell.x, cell.y, cell.x + cell.width, cell.y + cell.height, 128);
            EXPECT_GT(wide, 40);
            EXPECT_EQ(CountInk(cache, pageWidth, cell.x, cell.y, cell.x + 1, cell.y + cell.height, 0), 0); // border
            EXPECT_GT(CountInk(shot, 160, 10, 10, 10 + w.width, 10 + 40, 128), wide / 2);
            EXPECT_EQ(CountInk(shot, 160, 10 + w.width + 2, 0, 160, 60, 0), 0);
            EXPECT_EQ(CountInk(shot, 160, 0, 0, 9, 60, 0), 0);

            // Later, "i" takes W's cell: right of i's image nothing of W is left, in the cell or on the screen.
            now += 10.0;
            frame(u"i", shot);
            ASSERT_EQ(font.FindCached(u'W'), nullptr);
            const lk::fonts::GlyphRecord& i = font.FindCached(u'i')->m_Record;
            EXPECT_EQ(i.x, cell.x);
            cache = lk::test::ReadBackPixels(page);
            const int right = cell.x + 1 + i.advance + 2;
            EXPECT_GT(CountInk(cache, pageWidth, cell.x, cell.y, right, cell.y + cell.height, 128), 10);
            EXPECT_EQ(CountInk(cache, pageWidth, right, cell.y, cell.x + cell.width, cell.y + cell.height, 0), 0);
            EXPECT_EQ(CountInk(shot, 160, 10 + i.advance + 4, 0, 160, 60, 0), 0);
        }
        lk::res::CShadersFactory::DestroyInstance();
    }
    lk::core::ResetTimeSystem();
    lk::plat::ShutdownVideo();
}

TEST(VectorFontGL, GlyphsGoIntoTheirCellsThroughTheFontsEffect)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    // The font names a red outline of radius 2 of the game's effects file; its glyph images have a border of 2
    // texels for the outline to land in.
    lk::test::CEffectsFolder game;
    game.WriteEffects(R"(<?xml version="1.0"?><RenderEffects><effect id="glyph_outline" class="outline" )"
                      R"(radius="2" outline_color="#255 255 0 0"/></RenderEffects>)");
    {
        lk::res::CShadersFactory::CreateInstance();
        {
            lk::test::CGLRenderer gl(160, 60);
            lk::graphics::CRenderer& renderer = gl.renderer;
            renderer.SetSourceSize(160, 60); // layout units are screen pixels
            ASSERT_NE(renderer.GetDevice().Get(), nullptr);
            lk::graphics::CTextRender render;
            lk::graphics::CRendererTextCanvas canvas(renderer);
            const Color none(0, 0, 0, 0);
            // Red texels (the outline) in the cell of "I", with and without the effect.
            auto outlineTexels = [&](const char* effectId) {
                lk::fonts::VectorFontSettings settings;
                settings.m_Id = "vf";
                settings.m_CharHeight = 24;
                settings.m_PixHeight = 24;
                settings.m_SpaceWidth = 8;
                settings.m_TexSpacer = 2;
                settings.m_AtlasWidth = 128;
                settings.m_AtlasHeight = 64;
                settings.m_EffectId = effectId;
                lk::fonts::CVectorFont font;
                EXPECT_TRUE(font.LoadFromFile(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", settings));
                EXPECT_TRUE(renderer.BeginFrame());
                EXPECT_TRUE(render.RenderText(canvas, &font, u"I", {10, 10, 140, 40}, lk::graphics::kTextLeft, 0,
                                              Color(), none, none, none, -1, -1));
                EXPECT_TRUE(renderer.EndFrame());
                const auto* glyph = font.FindCached(u'I');
                if (!glyph)
                    return -1;
                lk::graphics::CSurface* page = font.GetPages()[0]->GetSurface();
                const std::vector<uint32_t> cache = lk::test::ReadBackPixels(page);
                const lk::fonts::GlyphRecord& r = glyph->m_Record;
                int red = 0;
                for (int y = r.y; y < r.y + r.height; ++y)
                    for (int x = r.x; x < r.x + r.width; ++x)
                    {
                        const uint32_t p = cache[static_cast<size_t>(y * page->GetWidth() + x)];
                        red += ((p >> 16) & 0xFF) > 100 && (p & 0xFF) < 40 ? 1 : 0;
                    }
                return red;
            };
            EXPECT_EQ(outlineTexels(""), 0);
            // Around the bar of "I": at least two columns beside it on both sides, down its height.
            EXPECT_GT(outlineTexels("glyph_outline"), 40);
        }
        lk::res::CShadersFactory::DestroyInstance();
    }
    lk::plat::ShutdownVideo();
}
