// Text layout on the synthetic monospace font: validation, line breaking, alignment and justification, measuring,
// character rectangles, hit tests, font scaling, and what drawing asks of the canvas.
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "core/fs/engine_folders_fixture.h"
#include "font_fixture.h"
#include "graphics/surface.h"
#include "graphics/text_canvas.h"
#include "graphics/text_render.h"
#include "recording_canvas.h"

namespace
{
using lk::graphics::CTextRender;
using lk::graphics::GlyphQuad;
using lk::graphics::TextRect;
using lk::misc::Color;
using lk::misc::IntVector;
namespace g = lk::graphics;

using lk::test::CRecordingCanvas;

// Shared ground for the layout tests: SetUp loads the synthetic font, and the tests ask m_Render
// for rectangles, sizes, hits or canvas calls and compare them with numbers worked out by hand.
// Those numbers rest on the font's metrics: a glyph is 10 by 10 pixels, lines start 12 apart, and
// the pair "AV" is kerned 3 pixels closer.
class TextRenderTest : public lk::test::EngineFoldersTest
{
protected:
    void SetUp() override
    {
        // gtest calls just the most derived SetUp, so the base has to be run by hand. The ASSERT
        // after it keeps the test body from running on a font that failed to load.
        EngineFoldersTest::SetUp();
        ASSERT_TRUE(m_Fx.LoadMonospace());
    }

    // Each visible character as "c@x,y" from its rectangle; "fail" when a rectangle cannot be had.
    std::string Layout(const std::u16string& text, uint32_t flags, const TextRect& box)
    {
        // The text is laid out anew for every visible character, since GetCharPos answers for one
        // index at a time. A single refusal therefore turns the whole result into "fail", which
        // matches no expected string.
        std::string out;
        for (uint32_t i = 0; i < text.size(); ++i)
        {
            // Spaces and newlines leave no entry, but they still count in i, so GetCharPos gets
            // the index into the full text. In "a b" the "b" is asked for as index 2.
            if (CTextRender::IsWhitespace(text[i]))
                continue;
            TextRect r;
            if (!m_Render.GetCharPos(&m_Fx.font, text.c_str(), box, flags, 0, i, r))
                return "fail";
            // The cast to char keeps the low byte, so the layout cases stay with ASCII text.
            out += (out.empty() ? "" : " ") + std::string(1, static_cast<char>(text[i])) + "@" + std::to_string(r.x) +
                   "," + std::to_string(r.y);
        }
        return out;
    }

    // Changes to this font, such as a scale, colour or surface, last until the end of the test,
    // because gtest builds a new fixture object for each test.
    lk::test::FontFixture m_Fx;
    CTextRender m_Render;
};
} // namespace

// Conflicting alignment or wrapping bits make a call fail and leave a message in the log. The two
// alignment axes are checked apart, and kTextWordWrap excludes each of the two other wrap modes,
// while those two may be combined.
TEST_F(TextRenderTest, FlagsAreValidatedFirst)
{
    IntVector size;
    EXPECT_FALSE(m_Render.CalcTextSize(&m_Fx.font, nullptr, {0, 0, 100, 100}, 0, 0, size));
    // The message names RenderText although CalcTextSize was called, so a search for the called
    // method's name would find nothing here.
    EXPECT_NE(LogText().find("[graphics][3]: CTextRender::RenderText - invalid string pointer"), std::string::npos);
    struct Case
    {
        uint32_t flags;
        const char* message;
    };
    const Case cases[] = {
        {g::kTextCenter | g::kTextRight, "[graphics][2]: Invalid horizontal text alignment"},
        {g::kTextLeft | g::kTextJustify, "[graphics][2]: Invalid horizontal text alignment"},
        {g::kTextTop | g::kTextBottom, "[graphics][2]: Invalid vertical text alignment"},
        {g::kTextWrapMode4 | g::kTextWordWrap, "[graphics][2]: Invalid text wrapping flags"},
        {g::kTextWrapMode2 | g::kTextWordWrap, "[graphics][2]: Invalid text wrapping flags"},
    };
    for (const Case& c : cases)
    {
        TextRect r;
        // GetCharPos is used because it keeps the alignment bits. CalcTextSize drops them before
        // the check and would accept the first three cases.
        EXPECT_FALSE(m_Render.GetCharPos(&m_Fx.font, u"ab", {0, 0, 100, 100}, c.flags, 0, 0, r)) << c.flags;
        EXPECT_NE(LogText().find(c.message), std::string::npos) << c.message;
    }
    TextRect r;
    EXPECT_TRUE(
        m_Render.GetCharPos(&m_Fx.font, u"ab", {0, 0, 100, 100}, g::kTextWrapMode2 | g::kTextWrapMode4, 0, 1, r));
    // Measuring clears alignment, so conflicting alignment bits pass there.
    EXPECT_TRUE(m_Render.CalcTextSize(&m_Fx.font, u"ab", {0, 0, 100, 100}, g::kTextCenter | g::kTextRight, 0, size));
}

TEST_F(TextRenderTest, LinesWrapAlignAndJustify)
{
    // Wrapping happens as soon as a line reaches the box width, not when it passes it. "aa bb" is
    // exactly 50 wide, so in a box of 50 the line goes back to its space and "bb" moves down; "bb
    // cc" then does the same. Without a space to go back to, the line is cut at the character that
    // reached the width.
    const uint32_t wrap = g::kTextWordWrap;
    struct Case
    {
        const char* name;
        std::u16string text;
        uint32_t flags;
        TextRect box;
        const char* expected;
    };
    // Justifying shares the free width among the gaps once a line has three words: "aa b cc" has
    // 50 pixels of glyphs in a box of 100, so its two gaps get 25 each and "b" stands at 20 + 25 =
    // 45. Vertical centring of "ab\n" takes two lines, 12 + 10 = 22 high, giving (100 - 22) / 2 =
    // 39. Bottom alignment does count the gap below the last line: 100 - 12 = 88. Offsets that
    // would be negative become 0.
    const Case cases[] = {
        {"a line exactly as wide as the box wraps",
         u"aaaaabb",
         wrap,
         {0, 0, 50, 100},
         "a@0,0 a@10,0 a@20,0 a@30,0 a@40,0 b@0,12 b@10,12"},
        {"breaks at a space, which the line consumes",
         u"aa bb cc",
         wrap,
         {0, 0, 50, 100},
         "a@0,0 a@10,0 b@0,12 b@10,12 c@0,24 c@10,24"},
        {"a word wider than the box breaks where it reached the width",
         u"aaaaaaa",
         wrap,
         {0, 0, 30, 100},
         "a@0,0 a@10,0 a@20,0 a@0,12 a@10,12 a@20,12 a@0,24"},
        {"without word wrap only newlines break",
         u"aa bb cc\nd",
         0,
         {0, 0, 30, 100},
         "a@0,0 a@10,0 b@30,0 b@40,0 c@60,0 c@70,0 d@0,12"},
        {"three words are justified",
         u"aa b cc",
         g::kTextJustify,
         {0, 0, 100, 100},
         "a@0,0 a@10,0 b@45,0 c@80,0 c@90,0"},
        {"two words stay left", u"aa cc", g::kTextJustify, {0, 0, 100, 100}, "a@0,0 a@10,0 c@30,0 c@40,0"},
        {"a paragraph's last line is justified too",
         u"d e\na b c",
         g::kTextJustify,
         {0, 0, 100, 100},
         "d@0,0 e@20,0 a@0,12 b@45,12 c@90,12"},
        {"centred with a trailing newline counts one more line",
         u"ab\n",
         g::kTextCenter | g::kTextVCenter,
         {0, 0, 100, 100},
         "a@40,39 b@50,39"},
        // The line's 10 pixels, not its baseline, sit in the middle; the gap after the last line does not count.
        {"centred without it", u"ab", g::kTextCenter | g::kTextVCenter, {0, 0, 100, 100}, "a@40,45 b@50,45"},
        {"centred and trimmed on request",
         u"ab",
         g::kTextVCenter | g::kTextTrimFirstLine,
         {0, 0, 100, 100},
         "a@0,49 b@10,49"},
        {"right", u"ab", g::kTextRight, {0, 0, 100, 100}, "a@80,0 b@90,0"},
        {"bottom", u"ab", g::kTextBottom, {0, 0, 100, 100}, "a@0,88 b@10,88"},
        {"a line wider than the box starts at its left edge",
         u"aaaa",
         g::kTextCenter,
         {0, 0, 30, 100},
         "a@0,0 a@10,0 a@20,0 a@30,0"},
        {"text taller than the box starts at its top",
         u"a\nb\nc",
         g::kTextVCenter,
         {0, 0, 100, 10},
         "a@0,0 b@0,12 c@0,24"},
        {"kerning moves the second glyph", u"AV", 0, {0, 0, 100, 100}, "A@0,0 V@7,0"},
        {"positions are in the box's outer coordinates", u"a b", 0, {5, 7, 100, 100}, "a@5,7 b@25,7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Layout(c.text, c.flags, c.box), c.expected) << c.name;
}

TEST_F(TextRenderTest, MeasuringIsUnwrapped)
{
    struct Case
    {
        std::u16string text;
        uint32_t flags;
        IntVector expected;
    };
    // The height is 12 for each line before the last plus 10 for the last, so "a\nbb" gives 22.
    // Trimming takes 8 off the first line and leaves 14. The first case is wider than its box of
    // 50 and still measures 80 by 10, in spite of the wrap flag.
    const Case cases[] = {
        {u"aa bb cc", g::kTextWordWrap, {80, 10}},
        {u"a\nbb", 0, {20, 22}},
        // Centring measures whole lines; only an explicit trim shortens the first by HeightAboveBaseline.
        {u"a\nbb", g::kTextVCenter, {20, 22}},
        {u"a\nbb", g::kTextTrimFirstLine, {20, 14}},
        {u"", 0, {0, 0}},
    };
    IntVector size;
    for (const Case& c : cases)
    {
        // An impossible size goes in first, so that the empty text's {0, 0} must have been written
        // by the call and cannot be left over from the case before.
        size = {-1, -1};
        EXPECT_TRUE(m_Render.CalcTextSize(&m_Fx.font, c.text.c_str(), {0, 0, 50, 50}, c.flags, 0, size));
        EXPECT_EQ(size, c.expected) << std::string(c.text.begin(), c.text.end());
    }
    // A line wider than 32 bits of pixels measures as the widest width there is.
    lk::test::FontFixture wide;
    // The gaps alone come to about 100000 * 30000 = 3,000,000,000 pixels, beyond INT32_MAX
    // (2,147,483,647). The width has to be clamped, as a wrapped sum would come out negative.
    ASSERT_TRUE(wide.Load(lk::test::GeometryXml(R"(PixHeight="10" SymbolGap="30000")", R"(<Char Code="a"/>)")));
    const std::u16string longLine(100000, u'a');
    ASSERT_TRUE(m_Render.CalcTextSize(&wide.font, longLine.c_str(), {0, 0, 50, 50}, 0, 0, size));
    EXPECT_EQ(size.x, INT32_MAX);

    // An explicit length measures only that much.
    EXPECT_TRUE(m_Render.CalcTextSize(&m_Fx.font, u"abcdef", {0, 0, 50, 50}, 0, 2, size));
    // Two glyphs of 10 pixels out of the six. The calls that pass a length of 0 measure up to the
    // terminating null instead.
    EXPECT_EQ(size.x, 20);
}

TEST_F(TextRenderTest, CharacterRectangles)
{
    TextRect r;
    // Index 2 is one past the last character and is refused. Empty text is the exception below:
    // even index 9 succeeds there and gives an empty rectangle at the box's corner, which suits a
    // caret in an empty field.
    EXPECT_FALSE(m_Render.GetCharPos(&m_Fx.font, u"ab", {0, 0, 100, 100}, 0, 0, 2, r));
    EXPECT_TRUE(m_Render.GetCharPos(&m_Fx.font, u"", {3, 4, 100, 100}, 0, 0, 9, r));
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.y, 4);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
    ASSERT_TRUE(m_Render.GetCharPos(&m_Fx.font, u"ab", {3, 4, 100, 100}, 0, 0, 1, r));
    EXPECT_EQ(r.x, 13);
    EXPECT_EQ(r.width, 10);
    EXPECT_EQ(r.height, 10);
    // A trimmed first line is Baseline high.
    ASSERT_TRUE(m_Render.GetCharPos(&m_Fx.font, u"ab", {0, 0, 100, 100}, g::kTextTrimFirstLine, 0, 1, r));
    // The trim takes 8 of the line's 10 pixels, so the rectangle is shortened along with the line.
    EXPECT_EQ(r.height, 2);
}

TEST_F(TextRenderTest, HitTests)
{
    struct Case
    {
        IntVector point;
        bool exact;
        int32_t index;
        bool left;
        bool upper;
    };
    // Line 0 "ab cd" and its newline at x 50, line 1 "ef" at y 12.
    const Case cases[] = {
        {{12, 3}, true, 1, true, true},     {{15, 5}, true, 1, false, false},  {{200, 5}, true, -1, false, false},
        {{200, 5}, false, 5, false, false}, {{-5, 14}, false, 6, true, true},  {{5, -1}, false, -1, false, false},
        {{5, 40}, false, -1, false, false}, {{21, 16}, false, 7, false, true},
    };
    for (const Case& c : cases)
    {
        // HitTest returns true for a miss too and reports it as index -1. Starting from 99 shows
        // that the call wrote the -1 itself.
        int32_t index = 99;
        bool left = false;
        bool upper = false;
        ASSERT_TRUE(
            m_Render.HitTest(&m_Fx.font, u"ab cd\nef", {0, 0, 100, 100}, 0, 0, c.point, c.exact, index, left, upper));
        EXPECT_EQ(index, c.index) << c.point.x << "," << c.point.y;
        // After a miss there is no character to have halves, so left and upper are compared just
        // for hits.
        if (c.index >= 0)
        {
            EXPECT_EQ(left, c.left) << c.point.x << "," << c.point.y;
            EXPECT_EQ(upper, c.upper) << c.point.x << "," << c.point.y;
        }
    }
    int32_t index = 99;
    bool left = false, upper = false;
    EXPECT_FALSE(m_Render.HitTest(&m_Fx.font, u"ab", {0, 0, 100, 100}, g::kTextTop | g::kTextBottom, 0, {1, 1}, true,
                                  index, left, upper));
    // A call refused for its flags leaves the caller's index untouched.
    EXPECT_EQ(index, 99);
}

TEST_F(TextRenderTest, ScaledFontsLayOutInAnUnscaledBox)
{
    // Layout works in unscaled units: the box's size is divided by the scale, and results are
    // multiplied back and moved by the box's corner. The box's own x and y are not scaled.
    m_Fx.font.SetScale(2.0f, 2.0f);
    const TextRect box{10, 20, 100, 100};
    TextRect r;
    // The layout box is 50 wide: the sixth "a" starts the second line.
    ASSERT_TRUE(m_Render.GetCharPos(&m_Fx.font, u"aaaaaa", box, g::kTextWordWrap, 0, 5, r));
    EXPECT_EQ(r.x, 10);
    // The second line starts 12 units down, which is 24 pixels at scale 2, and the box begins at
    // 20.
    EXPECT_EQ(r.y, 44);
    EXPECT_EQ(r.width, 20);
    EXPECT_EQ(r.height, 20);
    IntVector size;
    ASSERT_TRUE(m_Render.CalcTextSize(&m_Fx.font, u"ab", box, 0, 0, size));
    EXPECT_EQ(size, (IntVector{40, 20}));
    int32_t index = -1;
    bool left = false, upper = false;
    ASSERT_TRUE(m_Render.HitTest(&m_Fx.font, u"ab", box, 0, 0, {35, 25}, true, index, left, upper));
    // The point is 25 pixels into the box, or 12.5 units, which falls in "b" (10 to 20).
    EXPECT_EQ(index, 1);

    CRecordingCanvas canvas;
    ASSERT_TRUE(m_Render.RenderText(canvas, &m_Fx.font, u"a", box, g::kTextUnderline, 0, Color(), Color(0, 0, 0, 0),
                                    Color(), Color(0, 0, 0, 0), -1, -1));
    // The scale and the box's corner go to the canvas as a transform, so the underline is given in
    // unscaled units from 0,0 and pop must follow to undo it. Transparent backgrounds produce no
    // fill.
    const std::vector<std::string> expected = {"push 2,2 10,20", "line 0,14-10,14", "pop"};
    EXPECT_EQ(canvas.m_Calls, expected);
}

TEST_F(TextRenderTest, DrawingQueuesGlyphQuadsAboveFillsAndLines)
{
    // A surface behind the page while the test runs; the font's handle lets go of it before it goes.
    lk::graphics::CSurface surface(260, 20, 0, 1);
    const auto withoutSurface = [] {
        return lk::graphics::CTexture(nullptr, lk::test::ImageDesc("font_tex", 260, 20), nullptr);
    };
    // The fixture's texture outlives the local surface, so it must be detached on every way out,
    // including the early return of a failed ASSERT. Locals are destroyed in reverse order, so
    // this guard has to be declared after the surface.
    struct Detach
    {
        lk::graphics::CTexture& texture;
        std::function<lk::graphics::CTexture()> empty;
        ~Detach() { texture.Assign(empty()); }
    } detach{m_Fx.texture, withoutSurface};
    m_Fx.texture.Assign(lk::graphics::CTexture(&surface, lk::test::ImageDesc("font_tex", 260, 20), nullptr));
    m_Fx.font.SetColor(Color(255, 128, 0, 255));
    CRecordingCanvas canvas;
    canvas.m_Current = Color(255, 255, 255, 128);
    const Color none(0, 0, 0, 0);
    const Color background(0, 0, 255, 255);
    const Color selected(0, 255, 0, 255);
    const Color selection(255, 0, 0, 255);
    ASSERT_TRUE(m_Render.RenderText(canvas, &m_Fx.font, u"abcd\nef", {5, 7, 100, 100},
                                    g::kTextUnderline | g::kTextStrikethrough, 0, Color(), background, selected,
                                    selection, 1, 2));
    const std::string bg = " #" + std::to_string(background.ToArgb());
    const std::string sel = " #" + std::to_string(selection.ToArgb());
    // Each line of text brings its background, underline (14 below its top), strikethrough (9
    // below) and then its selection. The glyphs of all lines follow in one batch, so no fill can
    // cover them. The selection 1 to 2 includes both ends: "b" and "c" make a fill 20 wide from x
    // 15. Fills keep their own colour and are not mixed with the canvas's current one.
    const std::vector<std::string> expected = {
        "fill 5,7 40x10" + bg,  "line 5,21-45,21", "line 5,16-45,16", "fill 15,7 20x10" + sel,
        "fill 5,19 20x10" + bg, "line 5,33-25,33", "line 5,28-25,28", "glyphs 7",
    };
    EXPECT_EQ(canvas.m_Calls, expected);

    // The newline is queued too, with an empty rectangle.
    ASSERT_EQ(canvas.m_Quads.size(), 7u);
    const GlyphQuad& a = canvas.m_Quads[0];
    EXPECT_EQ(a.texture, &m_Fx.texture);
    // White text under a half-transparent current colour and the orange font colour.
    EXPECT_EQ(a.vertices[0].color, 0x80FF8000u);
    // "b" is selected, so green replaces the white text colour before the mixing: the font's green
    // of 128 stays as 0x80, red and blue drop to 0, and the alpha comes from the current colour.
    EXPECT_EQ(canvas.m_Quads[1].vertices[0].color, 0x80008000u);
    EXPECT_FLOAT_EQ(a.vertices[0].x, 5.0f);
    EXPECT_FLOAT_EQ(a.vertices[0].y, 7.0f);
    // Vertex 0 is the top left corner and vertex 5 the bottom right one. Vertices 1 and 4 share an
    // x, and 2 and 3 share a y.
    EXPECT_FLOAT_EQ(a.vertices[5].x, 15.0f);
    EXPECT_FLOAT_EQ(a.vertices[5].y, 17.0f);
    EXPECT_FLOAT_EQ(a.vertices[5].u, 10.0f / 260.0f);
    EXPECT_FLOAT_EQ(a.vertices[5].v, 0.5f);
    EXPECT_FLOAT_EQ(a.vertices[1].x, a.vertices[4].x);
    EXPECT_FLOAT_EQ(a.vertices[2].y, a.vertices[3].y);
    // Quad 5 is "e", since the newline takes quad 4, and its line starts at 7 + 12 = 19.
    EXPECT_FLOAT_EQ(canvas.m_Quads[5].vertices[0].y, 19.0f);

    // Without a device texture behind the page nothing is queued.
    m_Fx.texture.Assign(withoutSurface());
    canvas.m_Calls.clear();
    ASSERT_TRUE(
        m_Render.RenderText(canvas, &m_Fx.font, u"ab", {0, 0, 100, 100}, 0, 0, Color(), none, Color(), none, -1, -1));
    EXPECT_TRUE(canvas.m_Calls.empty());
}

// A run of lines laid out alone, told the number of its first line, stands, measures and is hit where it stands
// in the whole top-aligned text, scaled or not; the number holds for the next call only.
TEST_F(TextRenderTest, LinesLaidOutFromAGivenLineStandWhereTheyStandInTheWhole)
{
    const std::u16string whole = u"ab\nAVcd\n\nefg h\nij";
    const std::vector<uint32_t> starts = {0, 3, 8, 9, 15};
    for (const float scale : {1.0f, 1.5f})
    {
        SCOPED_TRACE(scale);
        m_Fx.font.SetScale(scale, scale);
        for (const uint32_t flags : {g::kTextTop | g::kTextLeft, g::kTextTop | g::kTextCenter})
        {
            const TextRect box{5, 7, 120, 90};
            const auto length = static_cast<uint32_t>(whole.size());
            for (uint32_t line = 0; line < starts.size(); ++line)
            {
                const uint32_t start = starts[line];
                const char16_t* tail = whole.c_str() + start;
                for (uint32_t i = start; i < length; ++i)
                {
                    TextRect expected;
                    TextRect got;
                    ASSERT_TRUE(m_Render.GetCharPos(&m_Fx.font, whole.c_str(), box, flags, length, i, expected));
                    // The number is used up by the next call, so it is set again before each call
                    // on the tail. For the same reason the call on the whole text needs no reset
                    // to 0.
                    m_Render.SetFirstLine(line);
                    ASSERT_TRUE(m_Render.GetCharPos(&m_Fx.font, tail, box, flags, length - start, i - start, got));
                    EXPECT_EQ(got.x, expected.x) << line << " " << i;
                    EXPECT_EQ(got.y, expected.y) << line << " " << i;
                    EXPECT_EQ(got.height, expected.height) << line << " " << i;
                }
                IntVector wholeSize;
                IntVector tailSize;
                ASSERT_TRUE(m_Render.CalcTextSize(&m_Fx.font, whole.c_str(), box, flags, length, wholeSize));
                m_Render.SetFirstLine(line);
                ASSERT_TRUE(m_Render.CalcTextSize(&m_Fx.font, tail, box, flags, length - start, tailSize));
                // The height includes the lines skipped above the run: at scale 1 the last line
                // alone measures 4 * 12 + 10 = 58, like the whole. Widths are not compared,
                // because the tail may lack the widest line.
                EXPECT_EQ(tailSize.y, wholeSize.y) << "the bottom of the last line";
                for (int32_t y = 0; y < 70; y += 4)
                {
                    const IntVector point{23, y};
                    int32_t expected = -1;
                    int32_t got = -1;
                    bool left = false;
                    bool upper = false;
                    ASSERT_TRUE(m_Render.HitTest(&m_Fx.font, whole.c_str(), box, flags, length, point, false, expected,
                                                 left, upper));
                    m_Render.SetFirstLine(line);
                    ASSERT_TRUE(
                        m_Render.HitTest(&m_Fx.font, tail, box, flags, length - start, point, false, got, left, upper));
                    // A point on a line above the run has no counterpart in the tail, so it is
                    // left out. For the others the tail's index counts from its own start and is
                    // shifted by it.
                    if (expected >= static_cast<int32_t>(start))
                    {
                        EXPECT_EQ(got + static_cast<int32_t>(start), expected) << line << " y " << y;
                    }
                }
            }
        }
    }
    m_Fx.font.SetScale(1.0f, 1.0f);

    // Only the next call: the one after it lays out from line 0 again, also after a refused call.
    TextRect first;
    // If the refused call had left the number in place, the next one would put "a" at 2 * 12 = 24
    // instead of 0.
    m_Render.SetFirstLine(2);
    EXPECT_FALSE(m_Render.GetCharPos(nullptr, u"ab", {0, 0, 50, 50}, g::kTextTop, 2, 0, first));
    ASSERT_TRUE(m_Render.GetCharPos(&m_Fx.font, u"ab", {0, 0, 50, 50}, g::kTextTop, 2, 0, first));
    EXPECT_EQ(first.y, 0);
}
