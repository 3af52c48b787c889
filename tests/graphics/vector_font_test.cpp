// Vector fonts on the recording device with the free DejaVu fonts: settings, page size choice, cell layout, page
// counts, rasterising into glyph images, eviction order, the waiting images handed to the canvas, kerning, and the
// cache rebuilt after a scripted device loss.
#include "graphics/fonts/vector_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/settings.h"
#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "graphics/graphics_factory.h"
#include "graphics/renderer.h"
#include "graphics_fixture.h"
#include "recording_canvas.h"

namespace
{
using lk::fonts::CacheCell;
using lk::fonts::CVectorFont;
using lk::fonts::GlyphRef;
using lk::fonts::VectorFontSettings;
using lk::res::CGraphicsFactory;

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const char16_t* const kSans = u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char16_t* const kMono = u"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class VectorFontTest : public lk::test::RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        CreateDevice();
        lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&m_Now));
        CGraphicsFactory::CreateInstance();
    }
    void TearDown() override
    {
        CVectorFont::SetRenderer(nullptr);
        m_Font.reset();
        CGraphicsFactory::DestroyInstance();
        lk::core::ResetTimeSystem();
        RecordingDeviceTest::TearDown();
    }
    // The time system at a millisecond.
    void At(double ms)
    {
        m_Now = ms;
        lk::core::GetTimeSystem()->Tick();
    }
    static VectorFontSettings Settings(int32_t charHeight, int32_t atlasWidth, int32_t atlasHeight,
                                       int32_t cacheSize = 0, int32_t spacer = 0)
    {
        VectorFontSettings s;
        s.m_Id = "vf";
        s.m_CharHeight = charHeight;
        s.m_AtlasWidth = atlasWidth;
        s.m_AtlasHeight = atlasHeight;
        s.m_CacheSize = cacheSize;
        s.m_TexSpacer = spacer;
        s.m_SpaceWidth = 7.0f;
        return s;
    }
    CVectorFont& Load(const VectorFontSettings& settings, const char16_t* file = kSans)
    {
        m_Font = std::make_unique<CVectorFont>();
        EXPECT_TRUE(m_Font->LoadFromFile(file, settings));
        return *m_Font;
    }
    bool Get(char16_t c)
    {
        GlyphRef ref;
        return m_Font->GetGlyph(ref, c);
    }

    double m_Now = 1000.0;
    std::unique_ptr<CVectorFont> m_Font;
};
} // namespace

TEST_F(VectorFontTest, SettingsFromTheirGroup)
{
    lk::core::CSettings tree;
    ASSERT_TRUE(tree.LoadXmlString(
        (kDecl + R"(<root><VectorFontSettings Id="vf_main" CharHeight="32" CharWidth="" )"
                 R"(TexSpacer="1" CacheSize="256" EffectId="fx_outline" Color="#128 255 0 10" )"
                 R"(PixHeight="32" Baseline="8" SpaceWidth="10" Scale="1.5 2" TexFormat="A8"/></root>)")
            .c_str()));
    VectorFontSettings s;
    ASSERT_TRUE(s.Load(tree));
    EXPECT_STREQ(s.m_Id.c_str(), "vf_main");
    EXPECT_STREQ(s.m_EffectId.c_str(), "fx_outline");
    EXPECT_EQ(s.m_CharHeight, 32);
    EXPECT_EQ(s.m_CharWidth, 0); // an empty value reads as 0
    EXPECT_EQ(s.m_CacheSize, 256);
    EXPECT_EQ(s.m_Color, lk::misc::Color(255, 0, 10, 128));
    EXPECT_FLOAT_EQ(s.m_HeightAboveBaseline, 24.0f);
    EXPECT_FLOAT_EQ(s.m_ScaleX, 1.5f);
    EXPECT_FLOAT_EQ(s.m_ScaleY, 2.0f);
    EXPECT_EQ(s.m_TexFormat, 16u);

    // One number as 0xAARRGGBB; an unknown format name gives format 1.
    lk::core::CSettings other;
    ASSERT_TRUE(other.LoadXmlString((kDecl + R"(<VectorFontSettings Color="4278255360" TexFormat="Fancy"/>)").c_str()));
    VectorFontSettings t;
    ASSERT_TRUE(t.Load(other));
    EXPECT_EQ(t.m_Color, lk::misc::Color(0, 255, 0, 255));
    EXPECT_EQ(t.m_TexFormat, 1u);

    // Refused: text where a number belongs, a lone scale, a missing group.
    for (const char* bad : {R"(<VectorFontSettings CharHeight="12px"/>)", R"(<VectorFontSettings Scale="2"/>)",
                            R"(<VectorFontSettings CacheSize="-4"/>)", R"(<Other CharHeight="12"/>)",
                            R"(<VectorFontSettings Scale="nan nan"/>)", R"(<VectorFontSettings Scale="1e39 1"/>)",
                            R"(<VectorFontSettings Scale="1 inf"/>)", R"(<VectorFontSettings Scale="1 2 3"/>)",
                            R"(<VectorFontSettings Scale="1 2x"/>)", R"(<VectorFontSettings PixHeight="nan"/>)",
                            R"(<VectorFontSettings Color="#255 0 0 0 9"/>)"})
    {
        lk::core::CSettings broken;
        ASSERT_TRUE(broken.LoadXmlString((kDecl + bad).c_str()));
        VectorFontSettings u;
        EXPECT_FALSE(u.Load(broken)) << bad;
    }
}

TEST_F(VectorFontTest, PageSizeFromSettingsOrDisplayModes)
{
    using Modes = std::vector<lk::graphics::ScreenMode>;
    struct Case
    {
        int32_t atlasWidth, atlasHeight;
        Modes modes;
        uint32_t width, height;
    } const cases[] = {
        {0, 0, {{1280, 1024, true}, {1920, 1080, true}}, 1920, 1080},
        {0, 0, {}, 512, 512},
        {0, 0, {{1080, 1920, true}, {1920, 1080, true}}, 1920, 1080}, // the first of equal areas, longer side wide
        {256, 0, {{800, 600, true}}, 256, 600},
        {300, 200, {{800, 600, true}}, 300, 200},
    };
    for (const Case& c : cases)
    {
        uint32_t w = 0, h = 0;
        lk::fonts::ChooseCachePageSize(c.atlasWidth, c.atlasHeight, c.modes, w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }

    // Through the renderer's modes when loading, and logged.
    lk::graphics::CRenderer renderer;
    renderer.m_DisplayModes = {{1920, 1080, true}, {1280, 1024, true}};
    CVectorFont::SetRenderer(&renderer);
    EXPECT_EQ(Load(Settings(16, 0, 0)).GetPageWidth(), 1920u);
    EXPECT_EQ(m_Font->GetPageHeight(), 1080u);
    CVectorFont::SetRenderer(nullptr);
    EXPECT_EQ(Load(Settings(16, 0, 0)).GetPageWidth(), 512u);
    EXPECT_NE(Log().find("Cache tex size = 512x512"), std::string::npos);
}

TEST_F(VectorFontTest, CellLayoutAndPageCount)
{
    // Cell width 14 and border 1: 16 wide, five to a row of 100, the sixth on the next row.
    const std::vector<CacheCell> cells = lk::fonts::LayOutCacheCells(100, 40, 16, 18);
    ASSERT_EQ(cells.size(), 10u); // floor(100 / 17) x floor(40 / 19)
    const uint16_t xs[] = {0, 17, 34, 51, 68, 0};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(cells[i].x, xs[i]) << i;
    EXPECT_EQ(cells[4].y, 0);
    EXPECT_EQ(cells[5].y, 19);
    EXPECT_EQ(cells[5].width, 16);
    EXPECT_EQ(cells[5].height, 18);
    EXPECT_TRUE(lk::fonts::LayOutCacheCells(100, 40, 100, 18).empty());

    // Page counts: 0 asks for one page, one glyph beyond a page for two.
    CVectorFont& font = Load(Settings(16, 128, 64, 0, 1));
    const uint32_t perPage = font.GetCellsPerPage();
    ASSERT_GT(perPage, 0u);
    // The size's maximum advance and height, each with the border on both sides and a pixel of gap.
    EXPECT_EQ(perPage, (128 / (font.GetCellWidth() + 3)) * (64 / (font.GetCellHeight() + 3)));
    EXPECT_EQ(font.GetPageCount(), 1u);
    EXPECT_EQ(Load(Settings(16, 128, 64, static_cast<int32_t>(perPage))).GetPageCount(), 1u);
    CVectorFont& two = Load(Settings(16, 128, 64, static_cast<int32_t>(perPage + 1), 1));
    EXPECT_EQ(two.GetPageCount(), 2u);
    EXPECT_EQ(two.GetCapacity(), 2 * perPage);
    ASSERT_EQ(two.GetPages().size(), 2u);
    EXPECT_EQ(two.GetPages()[0]->GetSurface()->GetWidth(), 128);
    EXPECT_TRUE(two.GetPages()[0]->GetSurface()->GetFlags() & lk::graphics::CSurface::kFlagRenderTarget);
}

TEST_F(VectorFontTest, GlyphsTakeCellsAndImages)
{
    CVectorFont& font = Load(Settings(20, 256, 128, 0, 2));
    GlyphRef space;
    ASSERT_TRUE(font.GetGlyph(space, u' '));
    EXPECT_EQ(space.record->advance, 7); // SpaceWidth, no cell
    EXPECT_EQ(space.page, nullptr);
    EXPECT_EQ(font.GetPendingCount(), 0u);

    GlyphRef a;
    ASSERT_TRUE(font.GetGlyph(a, u'A'));
    GlyphRef b;
    ASSERT_TRUE(font.GetGlyph(b, u'b'));
    const std::vector<CacheCell>& cells = font.GetCells();
    EXPECT_EQ(a.record->x, cells[0].x);
    EXPECT_EQ(b.record->x, cells[1].x);
    EXPECT_EQ(b.record->width, static_cast<int16_t>(font.GetCellWidth() + 4));
    EXPECT_FLOAT_EQ(b.record->u, static_cast<float>(cells[1].x) / 256.0f);
    EXPECT_FLOAT_EQ(b.record->rightU, static_cast<float>(cells[1].x + cells[1].width) / 256.0f);
    EXPECT_EQ(a.page, font.GetPages()[0].get());

    // The image: the coverage bitmap inside the border, each byte in all four channels.
    const CVectorFont::CachedCharInfo* info = font.FindCached(u'A');
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->m_Image, nullptr);
    const lk::graphics::CSurface* image = info->m_Image->GetSurface();
    EXPECT_EQ(image->GetWidth(), info->m_Record.advance + 4);
    ASSERT_NE(image->GetPixels(), nullptr);
    const auto* pixels = reinterpret_cast<const uint32_t*>(image->GetPixels());
    bool inked = false;
    for (uint32_t y = 0; y < image->GetHeight(); ++y)
    {
        for (uint32_t x = 0; x < image->GetWidth(); ++x)
        {
            const uint32_t p = pixels[y * image->GetWidth() + x];
            EXPECT_EQ(p, (p & 0xFF) * 0x01010101u);
            if (x < 2 || y < 2 || x >= image->GetWidth() - 2u || y >= image->GetHeight() - 2u)
            {
                EXPECT_EQ(p, 0u);
            }
            inked = inked || p != 0;
        }
    }
    EXPECT_TRUE(inked);
    // 'A' sits on the baseline: its top offset is the ascender less the bitmap's top.
    EXPECT_GT(info->m_Record.topOffset, 0);

    // A character the face lacks, and a font that is not loaded.
    GlyphRef missing;
    EXPECT_FALSE(font.GetGlyph(missing, u'\uE000'));
    EXPECT_EQ(missing.record->advance, 0);
    CVectorFont unloaded;
    EXPECT_FALSE(unloaded.GetGlyph(missing, u'A'));
    EXPECT_EQ(unloaded.GetKerning(*a.record, u'A'), 0);
}

TEST_F(VectorFontTest, WaitingImagesGoToTheirCellsInCodeOrder)
{
    CVectorFont& font = Load(Settings(20, 256, 128, 0, 1));
    for (char16_t c : std::u16string(u"zay z"))
        ASSERT_TRUE(Get(c));
    ASSERT_EQ(font.GetPendingCount(), 3u);
    lk::test::CRecordingCanvas canvas;
    font.PrepareRender(canvas);
    ASSERT_EQ(canvas.m_Images.size(), 3u);
    const char16_t order[] = {u'a', u'y', u'z'};
    for (size_t i = 0; i < 3; ++i)
    {
        const CVectorFont::CachedCharInfo* info = font.FindCached(order[i]);
        EXPECT_EQ(canvas.m_Images[i].x, info->m_Record.x);
        EXPECT_EQ(canvas.m_Images[i].y, info->m_Record.y);
        EXPECT_EQ(canvas.m_Images[i].page, info->m_Page.get());
        EXPECT_NE(canvas.m_Images[i].image, nullptr);
        EXPECT_FALSE(canvas.m_Images[i].clearPage); // whole pages are cleared only for a render effect
        EXPECT_EQ(info->m_Image, nullptr);          // released once drawn
    }
    EXPECT_EQ(font.GetPendingCount(), 0u);
    canvas.m_Calls.clear();
    font.PrepareRender(canvas);
    EXPECT_TRUE(canvas.m_Calls.empty());
}

TEST_F(VectorFontTest, EvictionTakesTheLeastRecentlyUsedGlyph)
{
    // A page of two cells.
    const uint32_t w = Load(Settings(20, 0, 0)).GetCellWidth() + 1;
    const uint32_t h = m_Font->GetCellHeight() + 1;
    CVectorFont& font = Load(Settings(20, static_cast<int32_t>(2 * w), static_cast<int32_t>(h)));
    ASSERT_EQ(font.GetCapacity(), 2u);
    At(1);
    ASSERT_TRUE(Get(u'A'));
    ASSERT_TRUE(Get(u'B'));
    // Everything was used in this millisecond: the excess character is missing.
    EXPECT_FALSE(Get(u'C'));
    EXPECT_EQ(font.FindCached(u'C'), nullptr);

    At(2);
    ASSERT_TRUE(Get(u'B'));
    ASSERT_TRUE(Get(u'C')); // A was used longest ago
    EXPECT_EQ(font.FindCached(u'A'), nullptr);
    const int16_t cellOfC = font.FindCached(u'C')->m_Record.x;
    EXPECT_EQ(cellOfC, font.GetCells()[0].x);
    EXPECT_EQ(font.GetPendingCount(), 3u - 1u); // A's waiting image went with it

    At(3);
    ASSERT_TRUE(Get(u'C'));
    ASSERT_TRUE(Get(u'D')); // now B
    EXPECT_EQ(font.FindCached(u'B'), nullptr);
    EXPECT_NE(font.FindCached(u'C'), nullptr);
    // The built-in glyphs are never candidates, however old.
    EXPECT_NE(font.FindCached(u' '), nullptr);
    EXPECT_NE(font.FindCached(u'\n'), nullptr);
}

TEST_F(VectorFontTest, NoCellsMeansEveryUncachedCharacterIsMissing)
{
    CVectorFont& font = Load(Settings(40, 16, 16));
    EXPECT_FALSE(font.IsCacheReady());
    EXPECT_FALSE(Get(u'A'));
    EXPECT_TRUE(Get(u' '));
}

TEST_F(VectorFontTest, Kerning)
{
    CVectorFont& sans = Load(Settings(40, 512, 256));
    GlyphRef v;
    ASSERT_TRUE(sans.GetGlyph(v, u'V'));
    EXPECT_LT(sans.GetKerning(*v.record, u'A'), 0);
    EXPECT_EQ(sans.GetKerning(*v.record, u'x'), 0);
    // DejaVu Sans Mono has no kerning table.
    CVectorFont& mono = Load(Settings(40, 512, 256), kMono);
    ASSERT_TRUE(mono.GetGlyph(v, u'V'));
    EXPECT_EQ(mono.GetKerning(*v.record, u'A'), 0);
}

TEST_F(VectorFontTest, DeviceLossRebuildsTheCache)
{
    lk::graphics::CRenderer renderer;
    ASSERT_TRUE(renderer.SetScreenMode(false, true, 64, 48));
    CVectorFont& font = Load(Settings(20, 128, 64));
    ASSERT_TRUE(Get(u'A'));
    const lk::graphics::CTexture* oldPage = font.GetPages()[0].get();
    font.ValidateCache(); // nothing lost: nothing happens
    EXPECT_NE(font.FindCached(u'A'), nullptr);

    Device().ScriptCooperativeLevel({lk::plat::gpu::kDeviceLost, lk::plat::gpu::kDeviceNotReset});
    EXPECT_FALSE(renderer.BeginFrame());
    EXPECT_TRUE(renderer.BeginFrame());
    EXPECT_TRUE(renderer.EndFrame());
    font.Update(); // the per-frame update notices
    EXPECT_EQ(font.FindCached(u'A'), nullptr);
    EXPECT_NE(font.FindCached(u' '), nullptr);
    EXPECT_EQ(font.GetPendingCount(), 0u);
    ASSERT_EQ(font.GetPages().size(), 1u);
    EXPECT_NE(font.GetPages()[0].get(), oldPage);
    EXPECT_TRUE(font.GetPages()[0]->GetSurface()->HasDeviceTexture());
    ASSERT_TRUE(Get(u'A'));
    EXPECT_EQ(font.GetPendingCount(), 1u);
}

TEST_F(VectorFontTest, RefusedFontFiles)
{
    CVectorFont font;
    EXPECT_FALSE(font.LoadFromFile(u"/nonexistent/font.ttf", Settings(20, 0, 0)));
    EXPECT_FALSE(font.Load(std::vector<uint8_t>(100, 0x41), Settings(20, 0, 0)));
    EXPECT_FALSE(font.Load({}, Settings(20, 0, 0)));
    VectorFontSettings badFace = Settings(20, 0, 0);
    badFace.m_FontIdx = 5;
    EXPECT_FALSE(font.LoadFromFile(kSans, badFace));
    EXPECT_FALSE(font.IsLoaded());
    // Too large for 8-bit advances and top offsets, which would wrap.
    EXPECT_FALSE(font.LoadFromFile(kSans, Settings(200, 0, 0)));
    EXPECT_NE(Log().find("a size of 200 pixels is too large"), std::string::npos);
    EXPECT_TRUE(font.LoadFromFile(kSans, Settings(96, 0, 0)));
}
