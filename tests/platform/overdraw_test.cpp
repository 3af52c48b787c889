// The back buffer's overdraw removal on its own: which texels count as opaque, what later opaque draws hide, and
// that the pixels left to draw are exactly those that were visible, with the texture coordinates they had.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gpu/overdraw.h"

using namespace lk::plat::gpu;

namespace
{
constexpr int32_t kW = 64;
constexpr int32_t kH = 48;

// A rectangle as the renderer sends it (top left, top right, bottom left; bottom left, top right, bottom right),
// texture coordinates 0..1 over it.
void AddRect(std::vector<Vertex>& out, float x0, float y0, float x1, float y1, uint32_t colour = 0xFFFFFFFFu)
{
    auto at = [colour](float x, float y, float u, float v) {
        Vertex p;
        p.x = x;
        p.y = y;
        p.diffuse = colour;
        p.u = u;
        p.v = v;
        return p;
    };
    for (const Vertex& v :
         {at(x0, y0, 0, 0), at(x1, y0, 1, 0), at(x0, y1, 0, 1), at(x0, y1, 0, 1), at(x1, y0, 1, 0), at(x1, y1, 1, 1)})
        out.push_back(v);
}

// A frame being put together: commands and their vertices.
struct Frame
{
    std::vector<OverdrawItem> items;
    std::vector<Vertex> vertices;

    OverdrawItem& Draw(const COpacityMap* texture, bool canCover = true)
    {
        OverdrawItem item;
        item.triangles = true;
        item.canCover = canCover;
        item.texture = texture;
        item.first = vertices.size();
        items.push_back(item);
        return items.back();
    }
    void Rect(float x0, float y0, float x1, float y1, uint32_t colour = 0xFFFFFFFFu)
    {
        AddRect(vertices, x0, y0, x1, y1, colour);
        items.back().count = static_cast<uint32_t>(vertices.size() - items.back().first);
    }
    void Clear()
    {
        OverdrawItem item;
        item.clear = true;
        item.first = vertices.size();
        items.push_back(item);
    }
    FrameStatistics Remove()
    {
        FrameStatistics statistics;
        RemoveOverdraw(items, vertices, kW, kH, statistics);
        return statistics;
    }
    // How many of the command's triangles contain each pixel centre; the centres are nudged off the edges, as the
    // rasteriser's tie rule gives a centre on a shared edge to one triangle only.
    std::vector<int> Coverage(size_t command) const
    {
        std::vector<int> hits(static_cast<size_t>(kW * kH), 0);
        const OverdrawItem& item = items[command];
        for (uint32_t k = 0; k + 3 <= item.count; k += 3)
        {
            const Vertex* t = vertices.data() + item.first + k;
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x)
                {
                    const double px = x + 1.1e-4;
                    const double py = y + 1.7e-4;
                    auto side = [&](const Vertex& a, const Vertex& b) {
                        return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
                    };
                    const double s0 = side(t[0], t[1]);
                    const double s1 = side(t[1], t[2]);
                    const double s2 = side(t[2], t[0]);
                    if ((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0))
                        ++hits[static_cast<size_t>(y * kW + x)];
                }
        }
        return hits;
    }
};

COpacityMap Opaque(uint32_t w, uint32_t h)
{
    COpacityMap map;
    map.BuildOpaque(w, h);
    return map;
}
} // namespace

TEST(OpacityMap, CountsOnlyTexelsWithFullAlphaInTheFormatsItReads)
{
    // 16 x 8 BGRA8, opaque but for one texel at (9, 5).
    std::vector<uint8_t> bgra(16 * 8 * 4, 0xFF);
    bgra[(5 * 16 + 9) * 4 + 3] = 0xFE;
    COpacityMap map;
    map.Build(Format::BGRA8, 16, 8, bgra.data());
    EXPECT_TRUE(map.IsOpaque(0, 0, 8, 8));
    EXPECT_TRUE(map.IsOpaque(12, 0, 16, 8));
    EXPECT_FALSE(map.IsOpaque(9, 5, 10, 6));
    EXPECT_FALSE(map.IsOpaque(0, 0, 16, 8));
    // Beyond the edges counts as the clipped part.
    EXPECT_TRUE(map.IsOpaque(-4, -4, 4, 20));

    struct Case
    {
        Format format;
        std::vector<uint8_t> texel;
        bool opaque;
    };
    const Case cases[] = {
        {Format::BGRA4, {0x00, 0xF0}, true},
        {Format::BGRA4, {0xFF, 0xE0}, false},
        {Format::BGRA5551, {0x00, 0x80}, true},
        {Format::BGRA5551, {0xFF, 0x7F}, false},
        {Format::RGB565, {0x00, 0x00}, true},
        {Format::A8, {0xFF}, true},
        {Format::A8, {0x80}, false},
        {Format::DXT1, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        // A 4 x 4 image of the one texel.
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 16; ++i)
            pixels.insert(pixels.end(), c.texel.begin(), c.texel.end());
        COpacityMap m;
        m.Build(c.format, 4, 4, pixels.data());
        EXPECT_EQ(m.IsOpaque(0, 0, 4, 4), c.opaque) << static_cast<int>(c.format);
    }
}

TEST(Overdraw, AnOpaqueFullWindowDrawHidesTheFillAndTheClearUnderIt)
{
    const COpacityMap white = Opaque(1, 1);
    const COpacityMap backdrop = Opaque(64, 48);
    Frame f;
    f.Clear();
    f.Draw(&white);
    f.Rect(-0.5f, -0.5f, 63.5f, 47.5f, 0xB2000000u); // a translucent shade
    f.Draw(&backdrop);
    f.Rect(-0.5f, -0.5f, 63.5f, 47.5f);
    f.Draw(&white);
    f.Rect(9.5f, 9.5f, 19.5f, 19.5f, 0x80FF0000u); // translucent, over the backdrop: kept
    const FrameStatistics s = f.Remove();
    EXPECT_FALSE(f.items[0].clear);
    EXPECT_EQ(f.items[0].count, 0u);
    EXPECT_EQ(f.items[1].count, 0u);
    EXPECT_EQ(f.items[2].count, 6u);
    EXPECT_EQ(f.items[3].count, 6u);
    EXPECT_EQ(s.commandsDropped, 2u);
    EXPECT_EQ(s.trianglesAsked, 6u);
    EXPECT_EQ(s.trianglesDrawn, 4u);
    EXPECT_DOUBLE_EQ(s.pixelsAsked, 64.0 * 48 * 2 + 100);
    EXPECT_DOUBLE_EQ(s.pixelsDrawn, 64.0 * 48 + 100);
}

TEST(Overdraw, DrawsThatAreNotOpaqueOrMayNotCoverHideNothing)
{
    // Transparent in its right half.
    std::vector<uint8_t> half(8 * 8 * 4, 0xFF);
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            half[static_cast<size_t>((y * 8 + x) * 4 + 3)] = 0;
    COpacityMap halfMap;
    halfMap.Build(Format::BGRA8, 8, 8, half.data());
    const COpacityMap white = Opaque(1, 1);
    struct Case
    {
        const char* what;
        const COpacityMap* texture;
        bool canCover;
        uint32_t colour;
        bool wrap;
    };
    const Case cases[] = {
        {"vertex alpha below 255", &white, true, 0xFEFFFFFFu, false},
        {"a program or blend that may not cover", &white, false, 0xFFFFFFFFu, false},
        {"texels of unknown opacity", nullptr, true, 0xFFFFFFFFu, false},
        {"transparent texels sampled", &halfMap, true, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases)
    {
        Frame f;
        f.Draw(&white);
        f.Rect(-0.5f, -0.5f, 63.5f, 47.5f);
        f.Draw(c.texture, c.canCover);
        f.Rect(-0.5f, -0.5f, 63.5f, 47.5f, c.colour);
        f.Remove();
        EXPECT_EQ(f.items[0].count, 6u) << c.what;
    }

    // The opaque half alone hides, but not where filtering reads across into the transparent half, nor when the
    // texture repeats and the far edge is read.
    struct Sampled
    {
        float u1;
        bool wrap;
        bool hides;
    };
    for (const Sampled& c : {Sampled{0.25f, false, true}, Sampled{0.5f, false, false}, Sampled{0.25f, true, false}})
    {
        Frame f;
        f.Draw(&white);
        f.Rect(9.5f, 9.5f, 19.5f, 19.5f);
        OverdrawItem& top = f.Draw(&halfMap);
        top.wrapU = c.wrap;
        f.Rect(-0.5f, -0.5f, 63.5f, 47.5f);
        for (size_t k = f.items[1].first; k < f.items[1].first + 6; ++k)
            f.vertices[k].u *= c.u1;
        f.Remove();
        EXPECT_EQ(f.items[0].count == 0, c.hides) << c.u1 << " " << c.wrap;
    }
}

TEST(Overdraw, APartlyHiddenRectangleKeepsExactlyItsVisiblePixelsAndTheirTextureCoordinates)
{
    const COpacityMap white = Opaque(1, 1);
    Frame f;
    f.Draw(&white);
    f.Rect(-0.5f, -0.5f, 63.5f, 47.5f, 0xFF102030u);
    // The panel covers pixels 10..39 x 8..29.
    f.Draw(&white);
    f.Rect(9.5f, 7.5f, 39.5f, 29.5f);
    const FrameStatistics s = f.Remove();
    const std::vector<int> hits = f.Coverage(0);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
        {
            const bool hidden = x >= 10 && x < 40 && y >= 8 && y < 30;
            ASSERT_EQ(hits[static_cast<size_t>(y * kW + x)], hidden ? 0 : 1) << x << "," << y;
        }
    EXPECT_DOUBLE_EQ(s.pixelsDrawn, 64.0 * 48);
    // Every vertex of the pieces keeps the colour and the texture coordinates of its place.
    for (uint32_t k = 0; k < f.items[0].count; ++k)
    {
        const Vertex& v = f.vertices[f.items[0].first + k];
        EXPECT_EQ(v.diffuse, 0xFF102030u);
        EXPECT_NEAR(v.u, (v.x + 0.5f) / 64.0f, 1e-6f);
        EXPECT_NEAR(v.v, (v.y + 0.5f) / 48.0f, 1e-6f);
    }
}

TEST(Overdraw, TilesThatMeetEdgeToEdgeHideAsOneAndAClearHidesWhatCameBefore)
{
    const COpacityMap white = Opaque(1, 1);
    Frame f;
    f.Draw(&white);
    f.Rect(0.5f, 0.5f, 3.5f, 3.5f); // before the clear: never seen
    f.Clear();
    f.Draw(&white);
    f.Rect(4.5f, 4.5f, 40.5f, 30.5f, 0x80FFFFFFu);
    // A grid of 8 x 6 tiles of 5.25 x 5.5 pixels from (2.3, 3.1), as a nine-part middle is tiled.
    f.Draw(&white);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c)
        {
            const float x = 2.3f + 5.25f * static_cast<float>(c);
            const float y = 3.1f + 5.5f * static_cast<float>(r);
            AddRect(f.vertices, x, y, x + 5.25f, y + 5.5f);
        }
    f.items.back().count = static_cast<uint32_t>(f.vertices.size() - f.items.back().first);
    // A line is kept as it is and hides nothing.
    OverdrawItem line;
    line.first = f.vertices.size();
    line.count = 2;
    f.items.push_back(line);
    f.vertices.resize(f.vertices.size() + 2);
    f.Remove();
    EXPECT_EQ(f.items[0].count, 0u);
    EXPECT_TRUE(f.items[1].clear);
    EXPECT_EQ(f.items[2].count, 0u) << "under the tiles as a whole, though under no one of them";
    EXPECT_EQ(f.items[3].count, 8u * 6u * 6u);
    EXPECT_EQ(f.items[4].count, 2u);
}
