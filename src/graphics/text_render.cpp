/*
 * Lays out text line by line and hands what it finds to a set of walk modules, so drawing,
 * measuring, character positions and hit tests share one layout. Each public call validates its
 * parameters, resets m_Context through BeginLayout, registers its modules in m_Active and runs
 * WalkText. WalkText uses BreakLine to find each line, then calls the modules for the line and for
 * its characters, until the text ends or a module returns false. A scaled font is laid out
 * unscaled in a divided box, and the result is scaled afterwards. Context and modules are reused
 * between calls, so calls on one object must not overlap.
 */
#include "graphics/text_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/diag/log.h"
#include "graphics/fonts/font.h"
#include "graphics/text_canvas.h"
#include "graphics/texture.h"

namespace lk::graphics
{
using lk::fonts::CFont;
using lk::fonts::GlyphRef;
using lk::misc::Color;

namespace
{
constexpr uint32_t kHorizontalMask = kTextLeft | kTextCenter | kTextRight | kTextJustify;
constexpr uint32_t kVerticalMask = kTextTop | kTextVCenter | kTextBottom;
// Bits 0x20 to 0x800: every alignment bit.
constexpr uint32_t kAlignmentMask = 0xFE0;

bool MoreThanOneBit(uint32_t bits)
{
    // Subtracting 1 and masking clears the lowest set bit, so anything left means a second one: 6
    // & 5 is 4, while 4 & 3 is 0. Zero also gives 0.
    return (bits & (bits - 1)) != 0;
}

// A scale this close to 1 lays out unscaled. A scale of 0 or below (a font made by hand and never given one)
// would divide by nothing: it counts as 1 too.
bool IsScaled(float scale)
{
    return scale > 0.0f && std::fabs(scale - 1.0f) > 0.001f;
}

float EffectiveScale(float scale)
{
    return IsScaled(scale) ? scale : 1.0f;
}

int32_t TruncateToInt(float value)
{
    // Converting a float outside the int range is undefined, so such values are clamped first. The
    // test is negated so that NaN, which fails every comparison, lands here too and becomes 0.
    if (!(std::fabs(value) < 2147483648.0f))
        return std::isnan(value) ? 0 : (value < 0 ? INT32_MIN : INT32_MAX);
    return static_cast<int32_t>(value);
}

// Layout sums (widths, pens, line tops) run in 64 bits: long texts and data-given metrics must not overflow them.
int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A position in the box's outer coordinates, for drawing.
float At(int32_t origin, int64_t offset)
{
    // The sum is made in 64 bits before it becomes a float, so an origin near the int limit cannot
    // overflow.
    return static_cast<float>(static_cast<int64_t>(origin) + offset);
}

const CFont& Font(const CTextRender::Context& c)
{
    return *c.font;
}
} // namespace

float CTextRender::Context::FirstLineHeight(uint32_t line) const
{
    // Trimming removes the part above the baseline from the first line only: a line height of 20
    // with 6 above the baseline leaves 14.
    if (line == 0 && (flags & kTextTrimFirstLine))
        return lineHeight - static_cast<float>(font->GetHeightAboveBaseline());
    return lineHeight;
}

int32_t CTextRender::Context::FirstLineShift(uint32_t line) const
{
    // Moves the trimmed line's glyphs up by the part above the baseline, then down by the top
    // padding: 6 above and a padding of 2 give -4.
    if (line == 0 && (flags & kTextTrimFirstLine))
        return -font->GetHeightAboveBaseline() + font->GetPaddingTop();
    return 0;
}

// Glyph quads are queued during the walk and submitted after it, above the fills and lines of the same call.
class CTextRender::WalkModuleNormalRender : public CTextRender::WalkModule
{
public:
    ITextCanvas* m_Canvas = nullptr;
    std::vector<GlyphQuad> m_Quads;
    uint32_t m_NormalColor = 0;
    uint32_t m_SelectedColor = 0;
    uint32_t m_Line = 0;

    bool OnWalkBegin(Context& c) override
    {
        m_Quads.clear();
        const Color current = m_Canvas->GetCurrentColor();
        // The three colours are multiplied once per walk, because the canvas colour and the font
        // colour are the same for all its characters.
        m_NormalColor = Modulate(Modulate(*c.textColor, current), Font(c).GetColor()).ToArgb();
        m_SelectedColor = Modulate(Modulate(*c.selectedTextColor, current), Font(c).GetColor()).ToArgb();
        return true;
    }
    bool OnLineBegin(Context& c, uint32_t line, int32_t lineY, int32_t lineX, int32_t lineWidth) override
    {
        m_Line = line;
        // Filled at once, while the glyphs wait in m_Quads, so the background ends up beneath the
        // text.
        if (IsColorSet(*c.lineBackgroundColor))
            m_Canvas->FillRect(At(c.box.x, lineX), At(c.box.y, lineY), static_cast<float>(lineWidth),
                               c.FirstLineHeight(line), *c.lineBackgroundColor);
        return true;
    }
    bool OnCharacter(Context& c, const CharacterRecord& ch) override
    {
        // A glyph without a page or surface gives no quad, but the walk still moves the pen by its
        // advance.
        if (!ch.page || !ch.page->GetSurface())
            return true;
        const auto index = static_cast<int64_t>(ch.index);
        // Both ends of the selection are included. The index is widened to a signed type so that a
        // negative bound compares as negative: an end of -1 selects nothing.
        const uint32_t color = c.selectionStart <= index && index <= c.selectionEnd ? m_SelectedColor : m_NormalColor;
        const lk::fonts::GlyphRecord& g = *ch.glyph;
        const float top = At(c.box.y, static_cast<int64_t>(ch.y) + g.topOffset + c.FirstLineShift(m_Line));
        // The glyph image includes its left padding, so it starts that much before the pen.
        const float left = At(c.box.x, static_cast<int64_t>(ch.x) - Font(c).GetPaddingLeft());
        const float right = left + static_cast<float>(g.width);
        const float bottom = top + static_cast<float>(g.height);
        // A character gives at most one quad, so reserving the text length once avoids regrowing
        // the queue during the walk.
        if (m_Quads.capacity() < c.length)
            m_Quads.reserve(c.length);
        GlyphQuad quad;
        quad.texture = ch.page;
        const TextVertex topLeft{left, top, 0.0f, 1.0f, color, 0, g.u, g.v};
        const TextVertex topRight{right, top, 0.0f, 1.0f, color, 0, g.rightU, g.v};
        const TextVertex bottomLeft{left, bottom, 0.0f, 1.0f, color, 0, g.u, g.bottomV};
        const TextVertex bottomRight{right, bottom, 0.0f, 1.0f, color, 0, g.rightU, g.bottomV};
        // The two triangles share the diagonal from bottom left to top right and have the same
        // winding, so culling treats both alike.
        quad.vertices[0] = topLeft;
        quad.vertices[1] = topRight;
        quad.vertices[2] = bottomLeft;
        quad.vertices[3] = bottomLeft;
        quad.vertices[4] = topRight;
        quad.vertices[5] = bottomRight;
        m_Quads.push_back(quad);
        return true;
    }
    bool OnWalkEnd(Context& c) override
    {
        // The font gets the canvas after every glyph of this walk has been looked up and before
        // the quads that sample its pages are submitted.
        c.font->PrepareRender(*m_Canvas);
        if (!m_Quads.empty())
            m_Canvas->DrawGlyphQuads(m_Quads.data(), m_Quads.size());
        return true;
    }
};

// Selected characters are underlaid per line, one rectangle per run of consecutive selected characters.
class CTextRender::WalkModuleSelectionRender : public CTextRender::WalkModule
{
public:
    ITextCanvas* m_Canvas = nullptr;
    bool m_RunOpen = false;
    float m_X = 0.0f;
    float m_Y = 0.0f;
    float m_Width = 0.0f;
    float m_Height = 0.0f;
    uint32_t m_Line = 0;

    // Filling is put off until the run ends, when its width is known. A new line, an unselected
    // character and the end of the walk each close the run.
    void CloseRun(const Context& c)
    {
        if (m_RunOpen)
            m_Canvas->FillRect(m_X, m_Y, m_Width, m_Height, *c.selectionColor);
        m_RunOpen = false;
    }
    bool OnWalkBegin(Context&) override
    {
        m_RunOpen = false;
        return true;
    }
    bool OnLineBegin(Context& c, uint32_t line, int32_t, int32_t, int32_t) override
    {
        m_Line = line;
        CloseRun(c);
        return true;
    }
    bool OnCharacter(Context& c, const CharacterRecord& ch) override
    {
        const auto index = static_cast<int64_t>(ch.index);
        if (!(c.selectionStart <= index && index <= c.selectionEnd))
        {
            CloseRun(c);
            return true;
        }
        const float right = At(c.box.x, static_cast<int64_t>(ch.x) + ch.glyph->advance);
        if (m_RunOpen)
        {
            // The width is measured from the start of the run to this character's right edge, so
            // kerning, symbol gaps and justified spaces between selected characters are covered
            // without seams.
            m_Width = right - m_X;
            return true;
        }
        m_RunOpen = true;
        m_X = At(c.box.x, ch.x);
        m_Y = At(c.box.y, static_cast<int64_t>(ch.y) + c.FirstLineShift(m_Line));
        m_Width = static_cast<float>(ch.glyph->advance);
        m_Height = c.lineHeight;
        return true;
    }
    bool OnWalkEnd(Context& c) override
    {
        CloseRun(c);
        return true;
    }
};

// Every character overwrites the output until the target index is reached; returning false there
// stops the walk, so the target's rectangle is the last one written.
class CTextRender::WalkModuleCharPosCalculator : public CTextRender::WalkModule
{
public:
    TextRect* m_Out = nullptr;
    uint32_t m_Target = 0;
    uint32_t m_Line = 0;

    bool OnLineBegin(Context&, uint32_t line, int32_t, int32_t, int32_t) override
    {
        m_Line = line;
        return true;
    }
    bool OnCharacter(Context& c, const CharacterRecord& ch) override
    {
        const bool trimmed = m_Line == 0 && (c.flags & kTextTrimFirstLine);
        *m_Out = {Saturate(static_cast<int64_t>(c.box.x) + ch.x), Saturate(static_cast<int64_t>(c.box.y) + ch.y),
                  ch.glyph->advance, trimmed ? Font(c).GetBaseline() : Font(c).GetPixHeight()};
        return ch.index < m_Target;
    }
};

// A point inside a character's cell settles the answer and stops the walk. Otherwise, unless an
// exact hit is asked for, the character on the point's line whose middle is nearest is kept, and a
// later one must be strictly nearer to replace it.
class CTextRender::WalkModuleHitTester : public CTextRender::WalkModule
{
public:
    int32_t m_Best = 1000000;
    bool m_Exact = false;
    bool* m_LeftHalf = nullptr;
    bool* m_UpperHalf = nullptr;
    int32_t* m_Index = nullptr;
    lk::misc::IntVector m_Point;
    uint32_t m_Line = 0;

    bool OnWalkBegin(Context&) override
    {
        m_Best = 1000000;
        return true;
    }
    bool OnLineBegin(Context&, uint32_t line, int32_t, int32_t, int32_t) override
    {
        m_Line = line;
        return true;
    }
    bool OnCharacter(Context& c, const CharacterRecord& ch) override
    {
        const int64_t advance = ch.glyph->advance;
        const int64_t x = ch.x;
        const float height = c.FirstLineHeight(m_Line);
        const auto py = static_cast<float>(m_Point.y);
        const bool inLine = static_cast<float>(ch.y) <= py && py <= static_cast<float>(ch.y) + height;
        const bool inColumn = x <= m_Point.x && m_Point.x <= x + advance;
        const bool left = m_Point.x < x + advance / 2;
        const bool upper = height / 2.0f + static_cast<float>(ch.y) > py;
        if (inLine && inColumn)
        {
            Set(ch, left, upper);
            return false;
        }
        if (m_Exact || !inLine)
            return true;
        // The distance runs to the middle of the character: for x 10, advance 8 and a point at 30
        // it is |30 - 10 - 4| = 16.
        const int64_t distance = std::abs(m_Point.x - x - advance / 2);
        if (distance < m_Best)
        {
            m_Best = static_cast<int32_t>(distance);
            Set(ch, left, upper);
        }
        return true;
    }

private:
    void Set(const CharacterRecord& ch, bool left, bool upper)
    {
        *m_Index = static_cast<int32_t>(ch.index);
        *m_LeftHalf = left;
        *m_UpperHalf = upper;
    }
};

// Keeps the widest line and the lowest line bottom; a line at 20 with a height of 16 gives 36. The
// output must be zeroed before the walk, because it is only ever raised.
class CTextRender::WalkModuleTextSizeCalculator : public CTextRender::WalkModule
{
public:
    lk::misc::IntVector* m_Out = nullptr;

    bool OnLineBegin(Context& c, uint32_t line, int32_t lineY, int32_t, int32_t lineWidth) override
    {
        m_Out->x = std::max(m_Out->x, lineWidth);
        m_Out->y = std::max(m_Out->y, TruncateToInt(static_cast<float>(lineY) + c.FirstLineHeight(line)));
        return true;
    }
};

// A line under each line of text, in the text colour.
namespace
{
// A line across each line of text, in the text colour, at a height below the line's top that the kind decides.
class CLineAcrossText : public CTextRender::WalkModule
{
public:
    ITextCanvas* m_Canvas = nullptr;

    bool OnLineBegin(CTextRender::Context& c, uint32_t line, int32_t lineY, int32_t lineX, int32_t lineWidth) override
    {
        const bool trimmed = line == 0 && (c.flags & kTextTrimFirstLine);
        // The subclass supplies only the distance from the top of the line; the trimmed flag tells
        // it that the part above the baseline is missing from this line.
        const float y = At(c.box.y, lineY) + Offset(Font(c), trimmed);
        m_Canvas->DrawLine(At(c.box.x, lineX), y, At(c.box.x, static_cast<int64_t>(lineX) + lineWidth), y,
                           *c.textColor);
        return true;
    }

protected:
    virtual float Offset(const CFont& font, bool trimmed) const = 0;
};
} // namespace

class CTextRender::WalkModuleUnderlineRender : public CLineAcrossText
{
    float Offset(const CFont& f, bool trimmed) const override
    {
        // With a top padding of 2 and a pixel height of 16 the line is drawn at 2 + 16 + 4 = 22;
        // on a trimmed line the baseline stands in for the pixel height.
        return static_cast<float>(f.GetPaddingTop() + (trimmed ? f.GetBaseline() : f.GetPixHeight()) + 4);
    }
};

class CTextRender::WalkModuleStrikethroughRender : public CLineAcrossText
{
    float Offset(const CFont& f, bool trimmed) const override
    {
        // Half of paddings plus baseline: 1 + 1 + 10 gives 6. An untrimmed line still has the part
        // above the baseline on top, so that height is added.
        const float middle = static_cast<float>(f.GetPaddingBottom() + f.GetPaddingTop() + f.GetBaseline()) * 0.5f;
        return trimmed ? middle : middle + static_cast<float>(f.GetHeightAboveBaseline());
    }
};

// The modules are made once and reused; m_Active only borrows pointers to them, so they must live
// as long as this object.
CTextRender::CTextRender()
    : m_NormalRender(std::make_unique<WalkModuleNormalRender>()),
      m_SelectionRender(std::make_unique<WalkModuleSelectionRender>()),
      m_CharPosCalculator(std::make_unique<WalkModuleCharPosCalculator>()),
      m_HitTester(std::make_unique<WalkModuleHitTester>()),
      m_TextSizeCalculator(std::make_unique<WalkModuleTextSizeCalculator>()),
      m_UnderlineRender(std::make_unique<WalkModuleUnderlineRender>()),
      m_StrikethroughRender(std::make_unique<WalkModuleStrikethroughRender>())
{
}

// Defaulted here because the module classes are complete only in this file, and unique_ptr needs a
// complete type to delete.
CTextRender::~CTextRender() = default;

bool CTextRender::IsColorSet(const Color& color)
{
    // Black with an alpha of 0 means no colour. Any other channel makes the colour count as set,
    // even when it is fully transparent.
    return color.r != 0 || color.g != 0 || color.b != 0 || (color.a & 0xFF) != 0;
}

// The no-break spaces 0xA0, 0x2007 and 0x202F are left out, so word wrap does not break at them
// and justification does not widen them.
bool CTextRender::IsWhitespace(char16_t c)
{
    // The C library's wide classification of spaces, fixed here so layout never depends on the locale.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) ||
           (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

// Changes the flags in place, so that afterwards exactly one horizontal and one vertical bit is
// set: left and top where the caller gave none. Two bits of one direction are refused.
bool CTextRender::ValidateAlignment(uint32_t& flags)
{
    // Centring does not trim the first line: trimming by the part above the baseline would centre the baseline
    // and leave the letters above the middle of the box. A caller who wants the trim asks for it.
    if (flags & kTextMeasure)
        flags &= ~kAlignmentMask;
    if (MoreThanOneBit(flags & kHorizontalMask))
    {
        LK_LOG("graphics", 2, "Invalid horizontal text alignment");
        return false;
    }
    if (!(flags & kHorizontalMask))
        flags |= kTextLeft;
    if (MoreThanOneBit(flags & kVerticalMask))
    {
        LK_LOG("graphics", 2, "Invalid vertical text alignment");
        return false;
    }
    if (!(flags & kVerticalMask))
        flags |= kTextTop;
    return true;
}

bool CTextRender::ValidateWrapping(uint32_t& flags)
{
    // Checked before the measuring rewrite below, so a conflicting pair is refused for measuring
    // calls as well.
    if ((flags & kTextWordWrap) && (flags & (kTextWrapMode2 | kTextWrapMode4)))
    {
        LK_LOG("graphics", 2, "Invalid text wrapping flags");
        return false;
    }
    if (flags & kTextMeasure)
    {
        // Measuring drops word wrap, so BreakLine then ends lines only at line feeds and the size
        // is that of the unwrapped text.
        flags &= ~kTextWordWrap;
        flags |= kTextWrapMode2;
    }
    return true;
}

bool CTextRender::ValidateParams(CFont* font, const char16_t* text, uint32_t& flags, uint32_t& length)
{
    // The starting line set for the next call is taken and cleared before any check, so a refused
    // call uses it up too and it cannot leak into a later one.
    m_FirstLine = std::exchange(m_NextFirstLine, 0u);
    if (!text)
    {
        LK_LOG("graphics", 3, "CTextRender::RenderText - invalid string pointer");
        return false;
    }
    if (!font)
    {
        // Layout reads every metric from the font.
        LK_LOG("graphics", 3, "CTextRender::RenderText - invalid font pointer");
        return false;
    }
    if (!ValidateAlignment(flags) || !ValidateWrapping(flags))
        return false;
    // A length of 0 asks for the whole zero-terminated text, so 0 afterwards means that the text
    // is empty.
    if (length == 0)
        length = static_cast<uint32_t>(std::char_traits<char16_t>::length(text));
    return true;
}

bool CTextRender::BeginLayout(CFont* font, const char16_t* text, const TextRect& box, uint32_t flags, uint32_t length)
{
    // Clears everything left from the previous call, which is why callers set colours, selection
    // and modules only after this method.
    m_Context = Context{};
    m_Context.font = font;
    m_Context.text = text;
    m_Context.length = length;
    m_Context.flags = flags;
    m_Context.box = box;
    m_Context.firstLine = m_FirstLine;
    const bool scaled = IsScaled(font->GetScaleX()) || IsScaled(font->GetScaleY());
    if (scaled)
    {
        // Layout runs in font units from the origin: a box 200 wide at scale 2 is laid out as 100.
        // The caller puts the scale and the box position back, as the returned flag tells it to.
        m_Context.box.x = 0;
        m_Context.box.y = 0;
        m_Context.box.width = TruncateToInt(static_cast<float>(box.width) / EffectiveScale(font->GetScaleX()));
        m_Context.box.height = TruncateToInt(static_cast<float>(box.height) / EffectiveScale(font->GetScaleY()));
    }
    m_ActiveCount = 0;
    return scaled;
}

// Finds one line from start. Returns 1 when a line feed or a wrap ended it and 2 when the text ran
// out. outCount is how many characters to consume, including the line feed or space that ended the
// line, while outWidth leaves that character out.
int CTextRender::BreakLine(uint32_t start, uint32_t end, int32_t& outWidth, uint32_t& outCount, uint32_t& outWords)
{
    const Context& c = m_Context;
    const CFont& font = *c.font;
    int64_t width = 0;
    uint32_t whitespace = 0;
    char16_t previous = 0;
    for (uint32_t i = start; i < end; ++i)
    {
        const char16_t ch = c.text[i];
        if (ch == 10)
        {
            outWidth = Saturate(width);
            outCount = i - start + 1;
            outWords = whitespace + 1;
            return 1;
        }
        GlyphRef glyph;
        (void)font.GetGlyph(glyph, ch);
        // This must add up the same parts as the pen in WalkText, or alignment and wrapping would
        // disagree with where the characters are placed.
        width += glyph.font->GetKerning(*glyph.record, previous) + glyph.record->advance + font.GetSymbolGap();
        if (IsWhitespace(ch))
            ++whitespace;
        // A line exactly as wide as the box already wraps. As unsigned, a negative box width
        // becomes huge, so a line with a nonnegative width does not wrap in it.
        if ((c.flags & kTextWordWrap) && static_cast<uint32_t>(Saturate(width)) >= static_cast<uint32_t>(c.box.width))
        {
            // Looks back for the last whitespace after the start. If there is none, the line
            // breaks after the current character, so at least one character is consumed and the
            // walk always advances, however narrow the box.
            uint32_t breakAt = i;
            for (uint32_t j = i; j > start; --j)
            {
                if (IsWhitespace(c.text[j]))
                {
                    breakAt = j;
                    break;
                }
            }
            uint32_t ignoredWords = 0;
            // The line is measured again up to the break by a recursive call. With the wrap flag
            // still set that call could wrap again, so it is cleared here and restored below.
            m_Context.flags &= ~kTextWordWrap;
            if (IsWhitespace(c.text[breakAt]))
            {
                (void)BreakLine(start, breakAt, outWidth, outCount, ignoredWords);
                // The space is consumed but not measured: if "ab cd" overflows at its last letter,
                // the width is that of "ab", the count is 3 and the next line starts at "cd".
                outCount = breakAt - start + 1;
            }
            else
            {
                (void)BreakLine(start, breakAt + 1, outWidth, outCount, ignoredWords);
                outCount = breakAt - start + 1;
            }
            m_Context.flags |= kTextWordWrap;
            // The whitespace at the break is already counted, so no 1 is added: in "ab cd" broken
            // at its space, one whitespace stands for the one word left on the line.
            outWords = whitespace;
            return 1;
        }
        previous = ch;
    }
    outWidth = Saturate(width);
    outCount = end - start;
    outWords = whitespace + 1;
    return 2;
}

void CTextRender::WalkText()
{
    Context& c = m_Context;
    const CFont& font = *c.font;
    c.lineHeight = static_cast<float>(font.GetPaddingTop() + font.GetPixHeight() + font.GetPaddingBottom());
    bool going = true;
    for (uint32_t m = 0; m < m_ActiveCount && going; ++m)
        going = m_Active[m]->OnWalkBegin(c);

    const int64_t lineAdvance = static_cast<int64_t>(font.GetLineSpacing()) + font.GetPixHeight();
    int64_t verticalOffset = 0;
    if (c.flags & (kTextVCenter | kTextBottom))
    {
        // Vertical alignment needs the number of lines before the first is placed, so the text is
        // broken once in advance. Each break adds a line to the initial one, and a trailing line
        // feed therefore counts as an empty last line.
        int64_t lines = 1;
        int32_t width = 0;
        uint32_t count = 0;
        uint32_t words = 0;
        for (uint32_t pos = 0; pos < c.length; pos += count)
        {
            if (BreakLine(pos, c.length, width, count, words) == 1)
                ++lines;
        }
        int64_t total = lines * lineAdvance;
        if (c.flags & kTextTrimFirstLine)
            total -= font.GetHeightAboveBaseline();
        // The gap after the last line is not part of the lines' box, which is what centring centres.
        verticalOffset =
            (c.flags & kTextVCenter) ? (c.box.height - (total - font.GetLineSpacing())) / 2 : c.box.height - total;
        // Text taller than the box starts at its top instead of above it. For a box of 100 and two
        // lines of 16 with a spacing of 4, centring gives (100 - 36) / 2 = 32 and bottom alignment
        // 100 - 40 = 60.
        verticalOffset = std::max<int64_t>(verticalOffset, 0);
    }

    // Lines after the first stand lower by their advance (the first one less when it is trimmed).
    const uint32_t firstLine = c.firstLine;
    int64_t lineY = verticalOffset + static_cast<int64_t>(firstLine) * lineAdvance;
    if (firstLine > 0 && (c.flags & kTextTrimFirstLine))
        lineY -= font.GetHeightAboveBaseline();
    uint32_t line = firstLine;
    uint32_t pos = 0;
    while (going && pos != c.length)
    {
        // Asked before the line is broken, so a module can stop the walk without the cost of
        // measuring another line.
        for (uint32_t m = 0; m < m_ActiveCount && going; ++m)
            going = m_Active[m]->OnLineCheck(c, line, Saturate(lineY));
        if (!going)
            break;
        int32_t lineWidth = 0;
        uint32_t count = 0;
        uint32_t words = 0;
        (void)BreakLine(pos, c.length, lineWidth, count, words);

        const int64_t room = static_cast<int64_t>(c.box.width) - lineWidth;
        int64_t extra = 0;
        // The spare room is divided among the gaps between words: 30 units and 4 words give 10 to
        // each whitespace. Lines of one or two words are not stretched, and an overfull line is
        // never squeezed.
        if ((c.flags & kTextJustify) && words > 2)
            extra = std::max<int64_t>(room / static_cast<int64_t>(words - 1), 0);
        int64_t lineX = 0;
        if (c.flags & kTextCenter)
            lineX = room / 2;
        else if (c.flags & kTextRight)
            lineX = room;
        // A line wider than the box starts at its left edge, so its beginning stays visible
        // whatever the alignment.
        lineX = std::max<int64_t>(lineX, 0);

        for (uint32_t m = 0; m < m_ActiveCount && going; ++m)
            going = m_Active[m]->OnLineBegin(c, line, Saturate(lineY), Saturate(lineX), lineWidth);

        int64_t x = lineX;
        char16_t previous = 0;
        for (uint32_t i = pos; i < pos + count && going; ++i)
        {
            const char16_t ch = c.text[i];
            GlyphRef glyph;
            (void)font.GetGlyph(glyph, ch);
            CharacterRecord record{ch, i, Saturate(x), Saturate(lineY), glyph.record, glyph.page};
            // A line feed is still reported to the modules, at the current pen position, but
            // neither kerning nor its advance moves the pen.
            if (ch != 10)
            {
                x += glyph.font->GetKerning(*glyph.record, previous);
                record.x = Saturate(x);
            }
            for (uint32_t m = 0; m < m_ActiveCount && going; ++m)
                going = m_Active[m]->OnCharacter(c, record);
            if (ch != 10)
            {
                x += glyph.record->advance + font.GetSymbolGap();
                if ((c.flags & kTextJustify) && IsWhitespace(ch))
                    x += extra;
            }
            previous = ch;
        }
        lineY += lineAdvance;
        if (line == 0 && (c.flags & kTextTrimFirstLine))
            lineY -= font.GetHeightAboveBaseline();
        ++line;
        pos += count;
    }
    // Every module is ended even when one of them stopped the walk, because the queued glyphs are
    // submitted and the last selection run is filled only there.
    for (uint32_t m = 0; m < m_ActiveCount; ++m)
        (void)m_Active[m]->OnWalkEnd(c);
}

bool CTextRender::RenderText(ITextCanvas& canvas, CFont* font, const char16_t* text, const TextRect& box,
                             uint32_t flags, uint32_t length, const Color& textColor, const Color& lineBackgroundColor,
                             const Color& selectedTextColor, const Color& selectionColor, int32_t selectionStart,
                             int32_t selectionEnd)
{
    if (!ValidateParams(font, text, flags, length))
        return false;
    const bool scaled = BeginLayout(font, text, box, flags, length);
    m_Context.textColor = &textColor;
    m_Context.lineBackgroundColor = &lineBackgroundColor;
    m_Context.selectedTextColor = &selectedTextColor;
    m_Context.selectionColor = &selectionColor;
    m_Context.selectionStart = selectionStart;
    m_Context.selectionEnd = selectionEnd;

    m_NormalRender->m_Canvas = &canvas;
    m_SelectionRender->m_Canvas = &canvas;
    m_UnderlineRender->m_Canvas = &canvas;
    m_StrikethroughRender->m_Canvas = &canvas;
    // The order matters: the selection module ends before the normal one, so its last rectangle is
    // filled before the glyphs are submitted. It also closes a line's run before the next line's
    // background is drawn.
    if (IsColorSet(selectionColor))
        m_Active[m_ActiveCount++] = m_SelectionRender.get();
    m_Active[m_ActiveCount++] = m_NormalRender.get();
    if (flags & kTextUnderline)
        m_Active[m_ActiveCount++] = m_UnderlineRender.get();
    if (flags & kTextStrikethrough)
        m_Active[m_ActiveCount++] = m_StrikethroughRender.get();

    // Brings the unscaled layout back to the box: at scale 2 in a box at (100, 50), the layout
    // point (10, 5) lands on (120, 60). The glyphs are submitted inside WalkText, so the pop must
    // wait until it returns.
    if (scaled)
        canvas.PushScaledTransform(EffectiveScale(font->GetScaleX()), EffectiveScale(font->GetScaleY()),
                                   static_cast<float>(box.x), static_cast<float>(box.y));
    WalkText();
    if (scaled)
        canvas.PopTransform();
    return true;
}

bool CTextRender::CalcTextSize(CFont* font, const char16_t* text, const TextRect& box, uint32_t flags, uint32_t length,
                               lk::misc::IntVector& outSize)
{
    // Set before validation, which then removes alignment and word wrap, so the size does not
    // depend on where the text would stand in the box.
    flags |= kTextMeasure;
    if (!ValidateParams(font, text, flags, length))
        return false;
    const bool scaled = BeginLayout(font, text, box, flags, length);
    outSize = {0, 0};
    m_TextSizeCalculator->m_Out = &outSize;
    m_Active[m_ActiveCount++] = m_TextSizeCalculator.get();
    WalkText();
    if (scaled)
    {
        // Scaling back truncates: a width of 15 at scale 1.5 is 22.5 and is returned as 22.
        outSize.x = TruncateToInt(static_cast<float>(outSize.x) * EffectiveScale(font->GetScaleX()));
        outSize.y = TruncateToInt(static_cast<float>(outSize.y) * EffectiveScale(font->GetScaleY()));
    }
    return true;
}

bool CTextRender::GetCharPos(CFont* font, const char16_t* text, const TextRect& box, uint32_t flags, uint32_t length,
                             uint32_t index, TextRect& outRect)
{
    if (!ValidateParams(font, text, flags, length))
        return false;
    if (length == 0)
    {
        // Empty text has no characters to walk, so a caller placing a caret gets the corner of the
        // box with no size.
        outRect = {box.x, box.y, 0, 0};
        return true;
    }
    if (index >= length)
        return false;
    const bool scaled = BeginLayout(font, text, box, flags, length);
    TextRect found;
    m_CharPosCalculator->m_Out = &found;
    m_CharPosCalculator->m_Target = index;
    m_Active[m_ActiveCount++] = m_CharPosCalculator.get();
    WalkText();
    // A rectangle still all zero means that no character was reported, so outRect is left
    // untouched.
    if (found.x == 0 && found.y == 0 && found.width == 0 && found.height == 0)
        return false;
    if (scaled)
    {
        const float sx = EffectiveScale(font->GetScaleX());
        const float sy = EffectiveScale(font->GetScaleY());
        // The layout box was at the origin, so the box position is added after scaling: 10 at
        // scale 2 in a box at 100 becomes 120.
        found.x = TruncateToInt(static_cast<float>(found.x) * sx + static_cast<float>(box.x));
        found.y = TruncateToInt(static_cast<float>(found.y) * sy + static_cast<float>(box.y));
        found.width = TruncateToInt(static_cast<float>(found.width) * sx);
        found.height = TruncateToInt(static_cast<float>(found.height) * sy);
    }
    outRect = found;
    return true;
}

bool CTextRender::HitTest(CFont* font, const char16_t* text, const TextRect& box, uint32_t flags, uint32_t length,
                          const lk::misc::IntVector& point, bool exact, int32_t& outIndex, bool& outLeftHalf,
                          bool& outUpperHalf)
{
    if (!ValidateParams(font, text, flags, length))
        return false;
    // The index stays -1 when no character matches, and the two half flags are then not written. A
    // true result means only that the parameters were valid, so callers must check the index
    // first.
    outIndex = -1;
    const bool scaled = BeginLayout(font, text, box, flags, length);
    lk::misc::IntVector layoutPoint = point;
    if (scaled)
    {
        layoutPoint.x = TruncateToInt(static_cast<float>(point.x - box.x) / EffectiveScale(font->GetScaleX()));
        layoutPoint.y = TruncateToInt(static_cast<float>(point.y - box.y) / EffectiveScale(font->GetScaleY()));
    }
    WalkModuleHitTester& tester = *m_HitTester;
    tester.m_Exact = exact;
    tester.m_Point = layoutPoint;
    tester.m_Index = &outIndex;
    tester.m_LeftHalf = &outLeftHalf;
    tester.m_UpperHalf = &outUpperHalf;
    m_Active[m_ActiveCount++] = m_HitTester.get();
    WalkText();
    return true;
}
} // namespace lk::graphics
