// Bitmap fonts: geometry XML into the geometry block, the stored block's form and its checks, glyph lookup through
// extra fonts, kerning and string widths.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/fs/engine_folders_fixture.h"
#include "font_fixture.h"
#include "graphics/fonts/geometry_block.h"

namespace
{
using lk::fonts::CFont;
using lk::fonts::CGeometryBlock;
using lk::fonts::GlyphRecord;
using lk::fonts::GlyphRef;
using lk::test::FontFixture;
using lk::test::GeometryXml;

class FontTest : public lk::test::EngineFoldersTest
{
};

// Turns a failed lookup into null, because GetGlyph fills ref.record even when it finds nothing.
// The record belongs to the font's geometry, so it must not be used after that is gone.
const GlyphRecord* Glyph(const CFont& font, char16_t c)
{
    GlyphRef ref;
    return font.GetGlyph(ref, c) ? ref.record : nullptr;
}

// Reads a little-endian 32-bit value byte by byte, whatever the host's byte order; at() throws
// when the block is too short.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b.at(at)) | (static_cast<uint32_t>(b.at(at + 1)) << 8) |
           (static_cast<uint32_t>(b.at(at + 2)) << 16) | (static_cast<uint32_t>(b.at(at + 3)) << 24);
}

// Writes in the order U32 reads, lowest byte first, to damage a block in place.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (size_t i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}
} // namespace

TEST_F(FontTest, GeometryXmlBecomesMetricsAndGlyphs)
{
    struct Case
    {
        const char* name;
        const char* font;
        const char* body;
        std::function<void(const CFont&)> check;
    };
    // Each row gives the attributes of Font, its child elements and a check. The order of
    // attributes matters in some rows, because the parser applies them as it meets them.
    const Case cases[] = {
        {"no version: rects grow by one", "", R"(<Char Code="a" Rect="2 3 12 13" Width="9"/>)",
         [](const CFont& f) {
             const GlyphRecord* g = Glyph(f, u'a');
             ASSERT_NE(g, nullptr);
             EXPECT_EQ(g->x, 2);
             EXPECT_EQ(g->y, 3);
             // Without a version the right and bottom edges count as inside: 12 - 2 + 1 = 11,
             // against 10 in the version 2 row.
             EXPECT_EQ(g->width, 11);
             EXPECT_EQ(g->height, 11);
             EXPECT_FLOAT_EQ(g->u, 2.0f / 260.0f);
             // The bottom edge uses the grown height: (3 + 11) / 20.
             EXPECT_FLOAT_EQ(g->bottomV, 14.0f / 20.0f);
         }},
        {"version 2: rects as given", R"(Version="2")", R"(<Char Code="a" Rect="2 3 12 13"/>)",
         [](const CFont& f) {
             EXPECT_EQ(Glyph(f, u'a')->width, 10);
             EXPECT_EQ(Glyph(f, u'a')->height, 10);
         }},
        {"padding before pixel height is subtracted", R"(Padding="1 2 3 4" PixHeight="20")", "",
         [](const CFont& f) {
             EXPECT_EQ(f.GetPaddingLeft(), 1);
             EXPECT_EQ(f.GetPaddingTop(), 2);
             EXPECT_EQ(f.GetPaddingRight(), 3);
             EXPECT_EQ(f.GetPaddingBottom(), 4);
             // Top and bottom padding come off the height: 20 - 2 - 4 = 14.
             EXPECT_EQ(f.GetPixHeight(), 14);
         }},
        {"pixel height before padding is kept", R"(PixHeight="20" Padding="1 2 3 4")", "",
         [](const CFont& f) { EXPECT_EQ(f.GetPixHeight(), 20); }},
        {"baseline after pixel height", R"(PixHeight="20" Baseline="15")", "",
         [](const CFont& f) {
             // The file gives the baseline from the top and the font keeps it from the bottom: 20
             // - 15 = 5.
             EXPECT_EQ(f.GetBaseline(), 5);
             EXPECT_EQ(f.GetHeightAboveBaseline(), 15);
         }},
        {"first pair value wins, one-character pairs are ignored", "",
         R"(<Char Code="A"/><Char Code="V"/><Pair Chars="AV" Value="-2"/><Pair Chars="AV" Value="-7"/>)"
         R"(<Pair Chars="V" Value="5"/><Pair Value="6"/>)",
         [](const CFont& f) {
             const GlyphRecord* v = Glyph(f, u'V');
             // A pair is kept with its second character and looked up by the one before it, so
             // "AV" is asked of "V".
             EXPECT_EQ(f.GetKerning(*v, u'A'), -2);
             EXPECT_EQ(v->kerningCount, 1u);
         }},
        {"space and newline are the font's whatever the file says", R"(Space="7")",
         R"(<Char Code=" " Width="30" Rect="1 1 5 5"/><Char Code="&#10;" Width="9"/>)",
         [](const CFont& f) {
             EXPECT_EQ(Glyph(f, u' ')->advance, 7);
             EXPECT_EQ(Glyph(f, u' ')->width, 0);
             EXPECT_EQ(Glyph(f, u'\n')->advance, 0);
         }},
        {"advances keep their low 8 bits", "", R"(<Char Code="w" Width="300.9" TopOffset="-3"/>)",
         [](const CFont& f) {
             // 300.9 is cut to 300, and 300 - 256 = 44. The negative top offset keeps its sign.
             EXPECT_EQ(Glyph(f, u'w')->advance, 44);
             EXPECT_EQ(Glyph(f, u'w')->topOffset, -3);
         }},
        {"a Char keeps what the previous one said", R"(Version="2")",
         R"(<Char Code="a" Rect="0 0 4 6" Width="5" TopOffset="2"/><Char Code="b" Rect="8"/>)",
         [](const CFont& f) {
             // Width and TopOffset carry over from "a", but a Rect is read as a whole with missing
             // numbers as 0. "8" therefore means 8 0 0 0, and the width is 0 - 8 = -8.
             const GlyphRecord* b = Glyph(f, u'b');
             EXPECT_EQ(b->advance, 5);
             EXPECT_EQ(b->topOffset, 2);
             EXPECT_EQ(b->x, 8);
             EXPECT_EQ(b->y, 0);
             EXPECT_EQ(b->width, -8);
         }},
        {"element and attribute names in any case", R"(pixheight="9")", R"(<CHAR code="q" WIDTH="4"/>)",
         [](const CFont& f) {
             EXPECT_EQ(f.GetPixHeight(), 9);
             EXPECT_EQ(Glyph(f, u'q')->advance, 4);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new font for each row, so no metrics carry over from the row before.
        FontFixture fx;
        ASSERT_TRUE(fx.Load(GeometryXml(c.font, c.body)));
        c.check(fx.font);
    }
}

TEST_F(FontTest, GeometryWithoutTextureOrMalformedLeavesTheFontAlone)
{
    FontFixture fx;
    // Parses directly, because FontFixture::Load would set a texture first.
    fx.font.SetName("lonely");
    const std::string xml = GeometryXml(R"(PixHeight="20")", R"(<Char Code="a"/>)");
    EXPECT_FALSE(lk::fonts::ParseFontGeometry(fx.font, xml.data(), xml.size()));
    EXPECT_NE(LogText().find("[font][3]: Font 'lonely' has no texture"), std::string::npos);
    EXPECT_EQ(fx.font.GetGeometryData(), nullptr);
    EXPECT_EQ(fx.font.GetPixHeight(), 0);

    EXPECT_FALSE(fx.Load("<?xml version=\"1.0\"?><Font PixHeight=\"20\"><Char"));
    EXPECT_FALSE(fx.Load(GeometryXml("PixHeight=\"" + std::string(40000, '1') + "\"", "")));
    // Layout adds metrics up per line: values beyond 16 bits are refused.
    EXPECT_FALSE(fx.Load(GeometryXml(R"(Padding="0 2147483647 0 2147483647" PixHeight="-5" LineGap="7")", "")));
    EXPECT_NE(LogText().find("Font 'test_font' has metrics out of range"), std::string::npos);
    // None of the refused loads left a block behind, although the font had its texture by then.
    EXPECT_EQ(fx.font.GetGeometryData(), nullptr);
}

TEST_F(FontTest, StoredBlockHasTheFixedLayout)
{
    FontFixture fx;
    ASSERT_TRUE(fx.Load(GeometryXml(R"(Version="2" Padding="1 2 3 4" PixHeight="20" Baseline="15" Space="6" )"
                                    R"(SymbolGap="1" LineGap="3")",
                                    R"(<Char Code="A" Rect="0 0 5 5" Width="5"/><Char Code="V" Rect="5 0 9 5" )"
                                    R"(Width="4"/><Pair Chars="AV" Value="-2"/><Pair Chars="VV" Value="1"/>)")));
    std::vector<uint8_t> b;
    lk::fonts::WriteGeometryBlock(*fx.font.GetGeometryData(), b);
    // Glyphs 10, 32, 65, 86 and two pairs of "V".
    ASSERT_EQ(b.size(), 48u + 36u * 4u + 4u * 2u);
    EXPECT_EQ(U32(b, 0), 0x02544E46u);
    EXPECT_EQ(U32(b, 4), b.size());
    // PixHeight, SpaceWidth, LineSpacing, SymbolGap, Baseline (14 - 15), padding left, right, top, bottom.
    const int32_t header[] = {14, 6, 3, 1, -1, 1, 3, 2, 4, 4};
    // The ten words fill bytes 8 to 47. The first is 20 - 2 - 4 = 14, and the last is the number
    // of glyphs, which includes newline and space.
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(static_cast<int32_t>(U32(b, 8 + 4 * i)), header[i]) << "header word " << i;
    // "V" is the fourth record in code order, so it starts at 48 + 108 = 156.
    const size_t v = 48 + 36 * 3;
    EXPECT_EQ(b[v] | (b[v + 1] << 8), 'V');
    EXPECT_EQ(b[v + 2], 4);
    EXPECT_EQ(U32(b, v + 28), 2u);
    // The offset of a glyph's pairs counts from the start of the block: 48 + 144 = 192, right
    // behind the last record.
    EXPECT_EQ(U32(b, v + 32), 48u + 36u * 4u);
    // Pairs ascending by the preceding character: "A" (-2), then "V" (1).
    EXPECT_EQ(b[192], 'A');
    // A pair takes four bytes, the character and then a signed 16-bit value.
    EXPECT_EQ(static_cast<int16_t>(b[194] | (b[195] << 8)), -2);
    EXPECT_EQ(b[196], 'V');

    CGeometryBlock read;
    ASSERT_TRUE(lk::fonts::ReadGeometryBlock(b.data(), b.size(), read));
    std::vector<uint8_t> again;
    lk::fonts::WriteGeometryBlock(read, again);
    // Writing what was read gives the same bytes, so no field is lost or changed on the way.
    EXPECT_EQ(again, b);
}

TEST_F(FontTest, DamagedStoredBlocksAreRefused)
{
    FontFixture fx;
    ASSERT_TRUE(fx.LoadMonospace());
    std::vector<uint8_t> good;
    lk::fonts::WriteGeometryBlock(*fx.font.GetGeometryData(), good);
    const size_t records = 48 + 36 * U32(good, 44);
    // The glyph "V" (index 2 + 21 * 2 + 1 among 10, 32, A, a, B, b, ...) has the one pair.
    size_t kerned = 0;
    // Finds the record by its nonzero pair count instead of a computed index; the damages below
    // need a glyph that has pairs.
    for (size_t at = 48; at < records; at += 36)
        kerned = U32(good, at + 28) ? at : kerned;
    ASSERT_NE(kerned, 0u);

    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Each row is meant to break one rule and keep the rest intact, so that the check named is the
    // one that refuses the block.
    const Case cases[] = {
        {"wrong magic", [](auto& b) { b[3] = 3; }},
        {"shorter than the header", [](auto& b) { b.resize(40); }},
        {"declared size beyond the data", [](auto& b) { b.pop_back(); }},
        {"metrics out of range", [](auto& b) { Put32(b, 16, 0x7FFFFFFF); }},
        {"glyph count beyond the size", [](auto& b) { Put32(b, 44, 0x10000000); }},
        {"kerning area not whole pairs",
         [&](auto& b) {
             // The declared size shrinks together with the data. Otherwise the size check would
             // refuse the block before the half pair was seen.
             Put32(b, 4, U32(b, 4) - 2);
             b.resize(b.size() - 2);
         }},
        {"codes not ascending", [](auto& b) { b[48] = 0x7F; }},
        {"kerning offset inside the records", [&](auto& b) { Put32(b, kerned + 32, 48); }},
        {"kerning offset off a pair boundary", [&](auto& b) { Put32(b, kerned + 32, U32(b, kerned + 32) + 2); }},
        {"kerning range beyond the block", [&](auto& b) { Put32(b, kerned + 28, 0xFFFFFFFF); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from the good bytes each time, so damages do not add up.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        CGeometryBlock block;
        // A marker value: if it is still 77 afterwards, a refused block left the caller's geometry
        // untouched.
        block.metrics.pixHeight = 77;
        EXPECT_FALSE(lk::fonts::ReadGeometryBlock(bytes.data(), bytes.size(), block));
        EXPECT_EQ(block.metrics.pixHeight, 77);
    }
    EXPECT_NE(LogText().find("[font][3]: Font geometry block rejected: wrong magic"), std::string::npos);
    CGeometryBlock block;
    EXPECT_TRUE(lk::fonts::ReadGeometryBlock(good.data(), good.size(), block));
}

TEST_F(FontTest, GlyphsKerningAndExtraFonts)
{
    // One glyph, with a code above 0x7FFF (codes compare unsigned).
    FontFixture high;
    ASSERT_TRUE(high.Load(GeometryXml(R"(SymbolGap="2")", R"(<Char Code="&#xFF21;" Width="12"/>)")));
    CGeometryBlock single;
    // A block of a single glyph, without newline or space, tests the search at its smallest size.
    // It lives on the stack and is declared before the font that points to it.
    single.glyphs.push_back(*Glyph(high.font, u'\xFF21'));
    CFont one;
    one.SetGeometryData(&single);
    EXPECT_NE(Glyph(one, u'\xFF21'), nullptr);
    EXPECT_EQ(Glyph(one, u'a'), nullptr);

    FontFixture main;
    ASSERT_TRUE(main.LoadMonospace());
    FontFixture first;
    ASSERT_TRUE(first.Load(GeometryXml("", R"(<Char Code="1" Width="6"/>)"), "first"));
    FontFixture second;
    ASSERT_TRUE(second.Load(GeometryXml("", R"(<Char Code="2" Width="7"/><Char Code="3"/><Pair Chars="23" )"
                                            R"(Value="-4"/>)"),
                            "second"));
    EXPECT_TRUE(main.font.AddExtraFont(&first.font));
    EXPECT_TRUE(main.font.AddExtraFont(&second.font));

    GlyphRef ref;
    ASSERT_TRUE(main.font.GetGlyph(ref, u'3'));
    // The lookup also tells which font holds the glyph. Kerning must be asked of that font, since
    // the pairs lie in its own block.
    EXPECT_EQ(ref.font, &second.font);
    EXPECT_EQ(ref.font->GetKerning(*ref.record, u'2'), -4);
    EXPECT_EQ(ref.font->GetKerning(*ref.record, u'1'), 0);
    // A failed lookup still fills the reference with the empty glyph and the asked font's texture,
    // so a caller has something valid to work with.
    EXPECT_FALSE(main.font.GetGlyph(ref, u'#'));
    EXPECT_EQ(ref.font, &main.font);
    EXPECT_EQ(ref.record, &lk::fonts::GetEmptyGlyph());
    EXPECT_EQ(ref.page, &main.texture);

    EXPECT_EQ(main.font.GetKerning(*Glyph(main.font, u'V'), u'A'), -3);
    EXPECT_EQ(main.font.GetStringWidth(u""), 0u);
    // The advance of 12 plus the symbol gap of 2.
    EXPECT_EQ(high.font.GetStringWidth(u"\xFF21"), 14u);
    // 10 + (10 - 3) + 7 from the extra font + 0 for the missing character.
    EXPECT_EQ(main.font.GetStringWidth(u"AV2#"), 24u);

    std::vector<lk::String<char, 88>> ids;
    EXPECT_EQ(main.font.CollectDependencies(ids, {}), lk::res::kOk);
    // One id from the main font itself, then two for each extra font, its own name first: 1 + 2 *
    // 2 = 5.
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_STREQ(ids[1].c_str(), "first");
    EXPECT_STREQ(ids[3].c_str(), "second");
}

TEST_F(FontTest, ExtraFontsThatLeadBackAreRefused)
{
    FontFixture a, b, c;
    ASSERT_TRUE(a.Load(GeometryXml("", ""), "a"));
    ASSERT_TRUE(b.Load(GeometryXml("", ""), "b"));
    ASSERT_TRUE(c.Load(GeometryXml("", ""), "c"));
    EXPECT_TRUE(a.font.AddExtraFont(&b.font));
    EXPECT_TRUE(b.font.AddExtraFont(&c.font));
    // With a to b to c in place this link would close a ring, and a lookup that misses would run
    // round it without end.
    EXPECT_FALSE(c.font.AddExtraFont(&a.font));
    EXPECT_FALSE(a.font.AddExtraFont(&a.font));
    EXPECT_NE(LogText().find("Extra font 'a' of font 'c' leads back to it; not added"), std::string::npos);
    GlyphRef ref;
    EXPECT_FALSE(c.font.GetGlyph(ref, u'z'));
}

TEST_F(FontTest, CloneSharesTheBlockWithoutOwningIt)
{
    FontFixture fx;
    ASSERT_TRUE(fx.LoadMonospace());
    std::unique_ptr<CFont> copy = fx.font.Clone();
    EXPECT_EQ(copy->GetGeometryData(), fx.font.GetGeometryData());
    EXPECT_EQ(copy->GetTexture(), &fx.texture);
    EXPECT_EQ(copy->GetHeightAboveBaseline(), 8);
    // The copy has no block of its own to give away, so destroying it below leaves the original's
    // glyphs in place.
    EXPECT_EQ(copy->DetachGeometryData(), nullptr);
    copy.reset();
    EXPECT_NE(Glyph(fx.font, u'a'), nullptr);
}
