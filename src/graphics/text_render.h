#pragma once
// Lays out a UTF-16 text in an integer box with a font, and draws it or answers a question about the layout: its
// size, the rectangle of one character, the character under a point. One walker serves all four; the walk modules
// decide what happens at each step. Only the newline (10) has a meaning: it ends a line.
#include <cstdint>
#include <memory>

#include "core/misc/color.h"
#include "core/misc/int_vector.h"
#include "graphics/texture.h"

namespace lk::fonts
{
class CFont;
struct GlyphRecord;
} // namespace lk::fonts

namespace lk::graphics
{
class ITextCanvas;

// Text flags, the text vocabulary of every caller.
enum : uint32_t
{
    kTextMeasure = 0x1,   // alignment cleared, no word wrap
    kTextWrapMode2 = 0x2, // lines break only at newlines
    kTextWrapMode4 = 0x4, // lines break only at newlines
    kTextWordWrap = 0x8,
    kTextLeft = 0x20,
    kTextCenter = 0x40,
    kTextRight = 0x80,
    kTextTop = 0x100,
    kTextVCenter = 0x200,
    kTextBottom = 0x400,
    kTextJustify = 0x800,
    kTextUnderline = 0x1000,
    kTextStrikethrough = 0x2000,
    kTextTrimFirstLine = 0x4000, // the first line is shortened by HeightAboveBaseline
};

// A box or a character's rectangle in design units.
struct TextRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class CTextRender
{
public:
    // The state of one call, reset by every entry point.
    struct Context
    {
        lk::fonts::CFont* font = nullptr;
        const char16_t* text = nullptr;
        uint32_t length = 0;
        TextRect box;
        uint32_t flags = 0;
        const lk::misc::Color* textColor = nullptr;
        const lk::misc::Color* lineBackgroundColor = nullptr;
        const lk::misc::Color* selectedTextColor = nullptr;
        const lk::misc::Color* selectionColor = nullptr;
        int32_t selectionStart = -1;
        int32_t selectionEnd = -1;
        float lineHeight = 0.0f;
        // The number of the text's first line (see SetFirstLine).
        uint32_t firstLine = 0;

        // The line's height, less HeightAboveBaseline on the first line when it is trimmed.
        float FirstLineHeight(uint32_t line) const;
        // The first line's top moves up by HeightAboveBaseline less the top padding when it is trimmed.
        int32_t FirstLineShift(uint32_t line) const;
    };

    struct CharacterRecord
    {
        char16_t character = 0;
        uint32_t index = 0;
        int32_t x = 0;
        int32_t y = 0;
        const lk::fonts::GlyphRecord* glyph = nullptr;
        CTexture* page = nullptr;
    };

    // False from any step stops the walk; OnWalkEnd is called on every active module all the same. A step a
    // module does not use goes on.
    class WalkModule
    {
    public:
        virtual ~WalkModule() = default;
        virtual bool OnWalkBegin(Context&) { return true; }
        virtual bool OnLineCheck(Context&, uint32_t /*line*/, int32_t /*lineY*/) { return true; }
        virtual bool OnLineBegin(Context&, uint32_t /*line*/, int32_t /*lineY*/, int32_t /*lineX*/,
                                 int32_t /*lineWidth*/)
        {
            return true;
        }
        virtual bool OnCharacter(Context&, const CharacterRecord&) { return true; }
        virtual bool OnWalkEnd(Context&) { return true; }
    };
    class WalkModuleNormalRender;
    class WalkModuleSelectionRender;
    class WalkModuleCharPosCalculator;
    class WalkModuleHitTester;
    class WalkModuleTextSizeCalculator;
    class WalkModuleUnderlineRender;
    class WalkModuleStrikethroughRender;

    CTextRender();
    ~CTextRender();
    CTextRender(const CTextRender&) = delete;
    CTextRender& operator=(const CTextRender&) = delete;

    // A length of 0 takes the text up to its terminating zero. A selection runs from start to end, both included
    // (-1, -1 for none); colours whose red, green, blue and low alpha byte are 0 count as unset.
    [[nodiscard]] bool RenderText(ITextCanvas& canvas, lk::fonts::CFont* font, const char16_t* text, const TextRect& box,
                    uint32_t flags, uint32_t length, const lk::misc::Color& textColor,
                    const lk::misc::Color& lineBackgroundColor, const lk::misc::Color& selectedTextColor,
                    const lk::misc::Color& selectionColor, int32_t selectionStart, int32_t selectionEnd);
    // Always measured unwrapped, left and top aligned.
    [[nodiscard]] bool CalcTextSize(lk::fonts::CFont* font, const char16_t* text, const TextRect& box, uint32_t flags,
                      uint32_t length, lk::misc::IntVector& outSize);
    // The rectangle of one character in the box's outer coordinates.
    bool GetCharPos(lk::fonts::CFont* font, const char16_t* text, const TextRect& box, uint32_t flags, uint32_t length,
                    uint32_t index, TextRect& outRect);
    // Without font scaling the point is relative to the box origin. True when the walk ran; the index is -1 when
    // no character was hit.
    [[nodiscard]] bool HitTest(lk::fonts::CFont* font, const char16_t* text, const TextRect& box, uint32_t flags, uint32_t length,
                 const lk::misc::IntVector& point, bool exact, int32_t& outIndex, bool& outLeftHalf,
                 bool& outUpperHalf);

    // The next call (and only that one) lays out its text as the lines from `line` on of a longer top-aligned,
    // unwrapped text: they stand, are measured, hit and drawn where they stand in the whole. So an editor can lay
    // out only the lines a change touches or the view shows.
    void SetFirstLine(uint32_t line) { m_NextFirstLine = line; }

    // Line breaking from start up to end: the line's width, its characters (a consumed newline or wrapping space
    // included) and its words. 1 when the line ended before the end, 2 at the end of the text.
    int BreakLine(uint32_t start, uint32_t end, int32_t& outWidth, uint32_t& outCount, uint32_t& outWords);

    static bool IsColorSet(const lk::misc::Color& color);
    static bool IsWhitespace(char16_t c);

private:
    [[nodiscard]] bool ValidateParams(lk::fonts::CFont* font, const char16_t* text, uint32_t& flags, uint32_t& length);
    [[nodiscard]] static bool ValidateAlignment(uint32_t& flags);
    [[nodiscard]] static bool ValidateWrapping(uint32_t& flags);
    // Sets the context for a validated call; returns whether the font is scaled (the layout box is then at the
    // origin and the scale's size).
    [[nodiscard]] bool BeginLayout(lk::fonts::CFont* font, const char16_t* text, const TextRect& box, uint32_t flags,
                     uint32_t length);
    void WalkText();

    Context m_Context;
    std::unique_ptr<WalkModuleNormalRender> m_NormalRender;
    std::unique_ptr<WalkModuleSelectionRender> m_SelectionRender;
    std::unique_ptr<WalkModuleCharPosCalculator> m_CharPosCalculator;
    std::unique_ptr<WalkModuleHitTester> m_HitTester;
    std::unique_ptr<WalkModuleTextSizeCalculator> m_TextSizeCalculator;
    std::unique_ptr<WalkModuleUnderlineRender> m_UnderlineRender;
    std::unique_ptr<WalkModuleStrikethroughRender> m_StrikethroughRender;
    WalkModule* m_Active[8] = {};
    uint32_t m_ActiveCount = 0;
    uint32_t m_NextFirstLine = 0;
    uint32_t m_FirstLine = 0;
};
} // namespace lk::graphics
