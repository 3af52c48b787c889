/*
 * Turns geometry XML into a glyph block and hands it to the font. The parser callbacks collect
 * metrics, glyphs and pairs in a ParseState; ParseFontGeometry then attaches the kerning, checks
 * metrics and texture, adds space and newline and builds the block. The font is changed only at
 * the very end, so a failure leaves it as it was. Attribute order matters, because several values
 * are computed from ones read earlier.
 */
#include "graphics/fonts/font_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/diag/log.h"
#include "core/misc/ascii.h"
#include "core/misc/text.h"
#include "core/misc/value_text.h"
#include "core/misc/xml_reader.h"
#include "graphics/fonts/font.h"
#include "graphics/texture.h"

namespace lk::fonts
{
namespace
{
// Longer values are not geometry; they are refused rather than read.
constexpr uint32_t kMaxValueLength = 32767;

// The Char element being read. It is not reset between elements, so an attribute left out keeps
// the value of the preceding glyph.
struct CharState
{
    char16_t code = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    int32_t advance = 0;
    int32_t topOffset = 0;
};

struct GlyphEntry
{
    CharState state;
    std::map<char16_t, int16_t> kerning;
};

struct ParseState
{
    FontMetrics metrics;
    int32_t version = 0;
    // Keyed by code, so BuildBlock emits ascending codes without duplicates, as the binary search
    // in CGeometryBlock::Find requires.
    std::map<char16_t, GlyphEntry> glyphs;
    // Pair characters in the order their first value came, with that value's text.
    std::vector<std::pair<std::u16string, std::string>> pairs;
    // Held until the element's value attribute arrives, so chars has to come first.
    std::u16string pairChars;
    CharState current;
    bool tooLong = false;
};

// name is given in lower case.
bool NameIs(const lk::misc::XmlSpan& span, std::string_view name)
{
    return span.length == name.size() && lk::misc::EqualsNoCase(std::string_view(span.text, span.length), name);
}

std::string_view View(const lk::misc::XmlSpan& span)
{
    return {span.text, span.length};
}

// Out-of-range results are refused with the other metrics after the parse.
int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t TruncateFloat(float value)
{
    // The negated comparison also catches NaN, for which every ordered comparison is false.
    // Converting such a value, or one outside the int32_t range, would be undefined behaviour.
    if (!(std::fabs(value) < 2147483648.0f))
        return std::isnan(value)
                   ? 0
                   : (value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(value);
}

void OnFontAttribute(ParseState& s, const lk::misc::XmlSpan& name, std::string_view value)
{
    FontMetrics& m = s.metrics;
    // Each attribute is applied as it arrives: pixheight loses the top and bottom padding known so
    // far, and baseline is turned into a distance from the other edge. With top 2 and bottom 3,
    // pixheight 37 gives 32, and baseline 24 then gives 8. Padding that arrives later does not
    // correct either result.
    if (NameIs(name, "version"))
        s.version = lk::misc::ParseLeadingInt(value);
    else if (NameIs(name, "padding"))
    {
        // The file gives left, top, right, bottom.
        int32_t ltrb[4] = {m.padding[0], m.padding[2], m.padding[1], m.padding[3]};
        lk::misc::ParseIntList(value, ltrb, 4);
        // Stored order is left, right, top, bottom, so "1,2,3,4" becomes 1, 3, 2, 4.
        m.padding[0] = ltrb[0];
        m.padding[2] = ltrb[1];
        m.padding[1] = ltrb[2];
        m.padding[3] = ltrb[3];
    }
    else if (NameIs(name, "pixheight"))
        m.pixHeight = Saturate(static_cast<int64_t>(lk::misc::ParseLeadingInt(value)) - m.padding[2] - m.padding[3]);
    else if (NameIs(name, "baseline"))
        m.baseline = Saturate(static_cast<int64_t>(m.pixHeight) - lk::misc::ParseLeadingInt(value));
    else if (NameIs(name, "space"))
        m.spaceWidth = lk::misc::ParseLeadingInt(value);
    else if (NameIs(name, "symbolgap"))
        m.symbolGap = lk::misc::ParseLeadingInt(value);
    else if (NameIs(name, "linegap"))
        m.lineSpacing = lk::misc::ParseLeadingInt(value);
}

void OnCharAttribute(ParseState& s, const lk::misc::XmlSpan& name, std::string_view value)
{
    // The width attribute sets the advance; the size of the glyph's image comes from rect alone.
    CharState& c = s.current;
    if (NameIs(name, "code"))
    {
        const std::u16string code = lk::Utf8ToWide(std::string(value));
        // Only the first 16-bit unit counts; an empty value gives code 0.
        c.code = code.empty() ? 0 : code[0];
    }
    else if (NameIs(name, "rect"))
    {
        // A short list keeps the previous left and top and reads a missing right or bottom as 0.
        int32_t ltrb[4] = {c.x, c.y, 0, 0};
        lk::misc::ParseIntList(value, ltrb, 4);
        const auto left = static_cast<int16_t>(ltrb[0]);
        const auto top = static_cast<int16_t>(ltrb[1]);
        // Below version 2 the right and bottom edges are inclusive. The rect 10,20,17,31 is 8 by
        // 12 there and 7 by 11 from version 2 on. The version is 0 until its attribute has been
        // read, so a file without one counts as old.
        const int16_t grow = s.version < 2 ? 1 : 0;
        c.x = left;
        c.y = top;
        c.width = static_cast<int16_t>(static_cast<int16_t>(ltrb[2]) - left + grow);
        c.height = static_cast<int16_t>(static_cast<int16_t>(ltrb[3]) - top + grow);
    }
    else if (NameIs(name, "width"))
        c.advance = TruncateFloat(lk::misc::ParseLeadingFloat(value));
    else if (NameIs(name, "topoffset"))
        c.topOffset = lk::misc::ParseLeadingInt(value);
}

void OnPairAttribute(ParseState& s, const lk::misc::XmlSpan& name, std::string_view value)
{
    if (NameIs(name, "chars"))
        s.pairChars = lk::Utf8ToWide(std::string(value));
    else if (NameIs(name, "value"))
    {
        for (const auto& pair : s.pairs)
        {
            // The first value given for a pair wins; repeats are dropped.
            if (pair.first == s.pairChars)
                return;
        }
        s.pairs.emplace_back(s.pairChars, std::string(value));
    }
}

bool OnAttribute(void* user, lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                 const lk::misc::XmlSpan& value, bool)
{
    ParseState& s = *static_cast<ParseState*>(user);
    if (value.length > kMaxValueLength)
    {
        s.tooLong = true;
        return false;
    }
    const lk::misc::XmlSpan element{levels[depth].name, levels[depth].nameLength};
    if (NameIs(element, "font"))
        OnFontAttribute(s, name, View(value));
    else if (NameIs(element, "char"))
        OnCharAttribute(s, name, View(value));
    else if (NameIs(element, "pair"))
        OnPairAttribute(s, name, View(value));
    // Attributes of other elements are ignored and do not stop the parse.
    return true;
}

bool OnElementEnd(void* user, lk::misc::XmlLevel* levels, uint32_t depth)
{
    ParseState& s = *static_cast<ParseState*>(user);
    // Filed at the end of the element, when all its attributes are in. A repeated code replaces
    // the earlier glyph. Kerning stays empty for now, since a Pair may come before the Char it
    // refers to.
    if (NameIs({levels[depth].name, levels[depth].nameLength}, "char"))
        s.glyphs[s.current.code] = GlyphEntry{s.current, {}};
    return true;
}

// Width and height are the texture's size and must not be zero, as the texture coordinates are
// divided by them.
std::unique_ptr<CGeometryBlock> BuildBlock(const ParseState& s, const std::map<char16_t, GlyphEntry>& glyphs,
                                           float width, float height)
{
    auto block = std::make_unique<CGeometryBlock>();
    block->metrics = s.metrics;
    for (const auto& [code, entry] : glyphs)
    {
        const CharState& c = entry.state;
        GlyphRecord g;
        g.code = static_cast<uint16_t>(code);
        // The stored fields are 8 bits wide: larger advances and offsets keep their low byte.
        g.advance = static_cast<uint8_t>(c.advance);
        g.topOffset = static_cast<int8_t>(c.topOffset);
        g.x = c.x;
        g.y = c.y;
        g.width = c.width;
        g.height = c.height;
        // Texture coordinates are fractions of the texture: x 64 and width 16 on a texture 256
        // wide give 0.25 and 0.3125.
        g.u = static_cast<float>(c.x) / width;
        g.v = static_cast<float>(c.y) / height;
        g.rightU = static_cast<float>(c.x + c.width) / width;
        g.bottomV = static_cast<float>(c.y + c.height) / height;
        // Taken before the glyph's own pairs are appended, so it is the index of the first of
        // them. The map yields them ascending by preceding character, the order
        // CGeometryBlock::GetKerning searches by.
        g.kerningFirst = static_cast<uint32_t>(block->kerning.size());
        g.kerningCount = static_cast<uint32_t>(entry.kerning.size());
        for (const auto& [preceding, value] : entry.kerning)
            block->kerning.push_back({static_cast<uint16_t>(preceding), value});
        block->glyphs.push_back(g);
    }
    return block;
}
} // namespace

bool ParseFontGeometry(CFont& font, const char* xml, size_t size)
{
    ParseState s;
    if (!xml || !lk::misc::ParseXml(xml, size, &s, nullptr, OnAttribute, nullptr, OnElementEnd, nullptr))
        return false;
    if (s.tooLong)
    {
        LK_LOG("font", 3, "Font '%s' has a geometry value longer than %u characters", font.GetName().c_str(),
               kMaxValueLength);
        return false;
    }

    std::map<char16_t, GlyphEntry> glyphs = s.glyphs;
    for (const auto& [chars, value] : s.pairs)
    {
        if (chars.size() < 2)
            continue;
        // Kerning belongs to the second character: "AV" with value -2 is stored under V with A as
        // the preceding code. Pairs whose second character has no glyph are skipped. Characters
        // after the second are ignored, and emplace keeps the first value if two entries share the
        // same first two.
        const auto target = glyphs.find(chars[1]);
        if (target != glyphs.end())
            target->second.kerning.emplace(chars[0], static_cast<int16_t>(lk::misc::ParseLeadingInt(value)));
    }

    if (!MetricsInRange(s.metrics))
    {
        LK_LOG("font", 3, "Font '%s' has metrics out of range", font.GetName().c_str());
        return false;
    }

    const lk::graphics::CTexture* texture = font.GetTexture();
    if (!texture)
    {
        LK_LOG("font", 3, "Font '%s' has no texture", font.GetName().c_str());
        return false;
    }
    if (lk::graphics::GetTextureWidth(*texture) == 0 || lk::graphics::GetTextureHeight(*texture) == 0)
    {
        LK_LOG("font", 3, "Font '%s' has a texture of no size", font.GetName().c_str());
        return false;
    }

    // Space and newline replace whatever the file declared for codes 32 and 10. This follows the
    // pair loop, so kerning attached to either of them is discarded. Both have an empty rectangle;
    // the space advances by the space metric, the newline by 0.
    CharState space;
    space.code = 32;
    space.advance = s.metrics.spaceWidth;
    glyphs[32] = GlyphEntry{space, {}};
    CharState newline;
    newline.code = 10;
    glyphs[10] = GlyphEntry{newline, {}};

    std::unique_ptr<CGeometryBlock> block =
        BuildBlock(s, glyphs, static_cast<float>(lk::graphics::GetTextureWidth(*texture)),
                   static_cast<float>(lk::graphics::GetTextureHeight(*texture)));
    // Nothing can be refused from here on, so metrics and block change together.
    font.SetMetrics(s.metrics);
    font.SetGeometryData(std::move(block));
    return true;
}
} // namespace lk::fonts
