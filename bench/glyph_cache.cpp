// The glyph cache: 5,000 glyphs of mixed text laid out and submitted per frame (text layout into a canvas that
// takes the quads and the waiting glyph images) through a DejaVu Sans vector font with a warm cache and with a cold
// one (the cache emptied before every frame, so every distinct character is rasterised again), beside the same
// text in a bitmap font. Runs on the recording device. Prints CPU microseconds per frame. Goal: a warm frame costs
// no more than 1.2x the bitmap font's frame.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/time/time_system.h"
#include "cpu_time.h"
#include "graphics/d3d9_device.h"
#include "graphics/fonts/font.h"
#include "graphics/fonts/geometry_block.h"
#include "graphics/fonts/vector_font.h"
#include "graphics/graphics_factory.h"
#include "graphics/text_canvas.h"
#include "graphics/text_render.h"

namespace
{
constexpr const char16_t* kFontFile = u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr size_t kGlyphsPerFrame = 5000;
constexpr int kFrames = 20;
constexpr int kRounds = 5;

using lk::bench::ThreadCpuUs;

// Takes what text drawing submits and keeps nothing.
class CSinkCanvas : public lk::graphics::ITextCanvas
{
public:
    lk::misc::Color GetCurrentColor() const override { return {}; }
    void FillRect(float, float, float, float, const lk::misc::Color&) override {}
    void DrawLine(float, float, float, float, const lk::misc::Color&) override {}
    void PushScaledTransform(float, float, float, float) override {}
    void PopTransform() override {}
    void DrawGlyphQuads(const lk::graphics::GlyphQuad*, size_t count) override { m_Quads += count; }
    void DrawGlyphImages(const lk::graphics::GlyphPageDraw*, size_t count) override { m_Images += count; }
    size_t m_Quads = 0;
    size_t m_Images = 0;
};

// Lines of mixed text (letters of both cases, digits, punctuation), 5,000 visible characters in all.
std::vector<std::u16string> MixedLines()
{
    const std::u16string words[] = {u"Lantern", u"keep,", u"hidden", u"objects:", u"42",     u"gems", u"(found)",
                                    u"Quartz",  u"jinx!", u"vex?",   u"7-fold",   u"Bright", u"WYZ",  u"path;"};
    std::vector<std::u16string> lines;
    std::u16string line;
    size_t visible = 0;
    for (size_t i = 0; visible < kGlyphsPerFrame; ++i)
    {
        const std::u16string& word = words[(i * 5) % std::size(words)];
        const size_t take = std::min(word.size(), kGlyphsPerFrame - visible);
        line += word.substr(0, take) + u" ";
        visible += take;
        if (line.size() > 70)
        {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// A bitmap font of the same characters: every printable ASCII glyph 12 x 20 in a 1200 x 20 texture.
std::unique_ptr<lk::fonts::CGeometryBlock> BitmapGeometry()
{
    auto block = std::make_unique<lk::fonts::CGeometryBlock>();
    block->metrics.pixHeight = 20;
    block->metrics.spaceWidth = 8;
    block->metrics.lineSpacing = 2;
    for (uint16_t c = 33; c < 127; ++c)
    {
        lk::fonts::GlyphRecord g;
        g.code = c;
        g.advance = 12;
        g.x = static_cast<int16_t>((c - 33) * 12);
        g.width = 12;
        g.height = 20;
        g.u = static_cast<float>(g.x) / 1200.0f;
        g.rightU = static_cast<float>(g.x + 12) / 1200.0f;
        g.bottomV = 1.0f;
        block->glyphs.push_back(g);
    }
    return block;
}

double FrameUs(lk::graphics::CTextRender& render, CSinkCanvas& canvas, lk::fonts::CFont& font,
               const std::vector<std::u16string>& lines, bool cold)
{
    auto* vector = dynamic_cast<lk::fonts::CVectorFont*>(&font);
    double total = 0.0;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        if (cold && vector)
            vector->ResetCache();
        // A new millisecond per frame, as in the game.
        lk::core::GetTimeSystem()->Tick();
        const double start = ThreadCpuUs();
        int32_t y = 0;
        for (const std::u16string& line : lines)
        {
            const lk::graphics::TextRect box{0, y, 1900, 24};
            render.RenderText(canvas, &font, line.c_str(), box, 0, 0, lk::misc::Color(), lk::misc::Color(0, 0, 0, 0),
                              lk::misc::Color(0, 0, 0, 0), lk::misc::Color(0, 0, 0, 0), -1, -1);
            y = (y + 24) % 1000;
        }
        total += ThreadCpuUs() - start;
    }
    return total / kFrames;
}
} // namespace

int main()
{
    lk::graphics::CD3D9Device::Instance().UseNullBackend(true);
    if (!lk::graphics::CD3D9Device::Instance().CreateOrReset(nullptr, 1920, 1080, false))
    {
        std::fprintf(stderr, "glyph_cache: no recording device\n");
        return 1;
    }
    lk::res::CGraphicsFactory::CreateInstance();
    const std::vector<std::u16string> lines = MixedLines();

    lk::fonts::VectorFontSettings settings;
    settings.m_Id = "bench";
    settings.m_CharHeight = 20;
    settings.m_PixHeight = 20;
    settings.m_SpaceWidth = 8;
    settings.m_AtlasWidth = 1024;
    settings.m_AtlasHeight = 1024;
    settings.m_TexSpacer = 1;
    settings.m_CacheSize = 256;
    int rc = 0;
    {
        lk::fonts::CVectorFont vector;
        if (!vector.LoadFromFile(kFontFile, settings))
        {
            std::fprintf(stderr, "glyph_cache: cannot load %s\n", "DejaVuSans.ttf");
            return 1;
        }
        lk::fonts::CFont bitmap;
        // A texture with a surface, so that its glyphs become quads like the cache's.
        lk::graphics::CTexture texture(lk::res::CGraphicsFactory::GetInstance()->CreateSurface(1200, 20, false, 1));
        bitmap.SetName("bitmap");
        bitmap.SetTexture(&texture);
        bitmap.SetScale(1.0f, 1.0f);
        std::unique_ptr<lk::fonts::CGeometryBlock> block = BitmapGeometry();
        bitmap.SetMetrics(block->metrics);
        bitmap.SetGeometryData(std::move(block));

        lk::graphics::CTextRender render;
        CSinkCanvas canvas;
        FrameUs(render, canvas, vector, lines, false); // warms the cache
        // Rounds taken in turn, the best of each kind kept, so that a busy machine hurts neither side alone.
        double bitmapUs = 1e30, warmUs = 1e30, coldUs = 1e30;
        for (int round = 0; round < kRounds; ++round)
        {
            bitmapUs = std::min(bitmapUs, FrameUs(render, canvas, bitmap, lines, false));
            warmUs = std::min(warmUs, FrameUs(render, canvas, vector, lines, false));
            coldUs = std::min(coldUs, FrameUs(render, canvas, vector, lines, true));
        }
        std::printf("glyph_cache: %zu glyphs per frame in %zu lines, best of %d rounds of %d frames\n", kGlyphsPerFrame,
                    lines.size(), kRounds, kFrames);
        std::printf("  bitmap font          %10.1f us/frame\n", bitmapUs);
        std::printf("  vector font, warm    %10.1f us/frame  (%.2fx bitmap, goal <= 1.20x)\n", warmUs,
                    warmUs / bitmapUs);
        std::printf("  vector font, cold    %10.1f us/frame\n", coldUs);
        rc = warmUs <= bitmapUs * 1.2 ? 0 : 2;
        if (rc != 0)
            std::printf("glyph_cache: the warm cache misses its goal\n");
    }
    lk::res::CGraphicsFactory::DestroyInstance();
    lk::graphics::CD3D9Device::Destroy();
    return rc;
}
