// lkfontatlas: makes a bitmap font from a TrueType font. The glyphs of the given characters are rendered at a pixel
// height into an atlas picture (white, the coverage in alpha) and described in a geometry XML file that the engine's
// font geometry reader takes: metrics, one Char per glyph with its rectangle, advance and offset below the line
// top, and the face's kerning pairs among the characters.
//
//   lkfontatlas <font.ttf> <pixel height> <characters, UTF-8> <atlas.png> <geometry.xml>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/misc/text.h"

namespace
{
// The width is fixed; only the height is fitted to the glyphs, by doubling until all rows fit.
constexpr int kAtlasWidth = 512;
// Empty pixels kept to the right of each glyph and below each row, so neighbouring glyphs do not
// touch in the atlas.
constexpr int kGap = 1;

// One drawn glyph: its rectangle in atlas pixels and its layout metrics. Entry i belongs to entry
// i of the bitmaps vector in main, so the two lists must grow together.
struct Placed
{
    char16_t code = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int advance = 0;
    // Pixels from the line top down to the glyph's first row; negative if the glyph rises above
    // the face's ascender.
    int topOffset = 0;
};

// rgba must hold width * height * 4 bytes, rows from top to bottom without padding. The result is
// true only if libpng got through all its calls and closing the file succeeded as well.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero and
    // skips the block. ok changes only after the last call that can jump, so it is still false
    // after an error.
    if (info && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int row = 0; row < height; ++row)
            png_write_row(png, rgba.data() + static_cast<size_t>(row) * static_cast<size_t>(width) * 4);
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose stands first in the condition so that the file is closed even when the encoding
    // failed.
    return std::fclose(file) == 0 && ok;
}

// Every character as a numeric reference: the geometry reader takes the first UTF-16 unit of the value.
std::string CharRef(char16_t c)
{
    // u'A' becomes "&#65;" and a quote "&#34;", so no character can end the XML attribute it is
    // written into.
    return "&#" + std::to_string(static_cast<unsigned>(c)) + ";";
}

int Fail(const char* what)
{
    std::fprintf(stderr, "lkfontatlas: %s\n", what);
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        return Fail("usage: lkfontatlas <font.ttf> <pixel height> <characters> <atlas.png> <geometry.xml>");
    // atoi gives 0 for text that is no number, which the range check then rejects.
    const int pixelHeight = std::atoi(argv[2]);
    if (pixelHeight < 4 || pixelHeight > 100)
        return Fail("the pixel height must lie between 4 and 100");
    // Each character once, the space always.
    std::u16string chars;
    // The first occurrence decides the place in the atlas: "ABA" becomes "AB" followed by the
    // space.
    for (const char16_t c : lk::Utf8ToWide(argv[3]) + u" ")
    {
        if (chars.find(c) == std::u16string::npos)
            chars += c;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return Fail("FreeType does not start");
    if (FT_New_Face(library, argv[1], 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0)
    {
        FT_Done_FreeType(library);
        return Fail("the font cannot be opened at that size");
    }
    // FreeType gives these metrics in 1/64 pixel, so the shift by 6 yields whole pixels. The
    // descender is negative below the baseline and is turned positive: -320 >> 6 is -5, stored as
    // 5.
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(-(face->size->metrics.descender >> 6));
    const int lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    // Serves both as the height of an atlas row and as the PixHeight of the XML.
    const int cellHeight = ascender + descender;

    std::vector<Placed> placed;
    std::vector<std::vector<uint8_t>> bitmaps;
    int penX = 0;
    int penY = 0;
    int spaceWidth = 0;
    for (const char16_t c : chars)
    {
        // A character that fails to load is left out of the atlas, the Char list and the kerning
        // pairs.
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
            continue;
        // The slot belongs to the face and is overwritten by the next load, so everything needed
        // later is copied out within this pass.
        const FT_GlyphSlot slot = face->glyph;
        Placed p;
        p.code = c;
        p.advance = static_cast<int>(slot->advance.x >> 6);
        // The space takes no room in the atlas. Its advance goes into the Space attribute of the
        // font, and as it never enters placed, it gets no Char and no kerning pair.
        if (c == u' ')
        {
            spaceWidth = p.advance;
            continue;
        }
        p.width = static_cast<int>(slot->bitmap.width);
        p.height = static_cast<int>(slot->bitmap.rows);
        p.topOffset = ascender - slot->bitmap_top;
        // The gap counts towards the width: at penX 500 a glyph 11 wide ends at 512 and stays, one
        // 12 wide would reach 513 and starts a new row.
        if (penX + p.width + kGap > kAtlasWidth)
        {
            penX = 0;
            penY += cellHeight + kGap;
        }
        p.x = penX;
        p.y = penY;
        penX += p.width + kGap;
        std::vector<uint8_t> coverage(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
        for (int row = 0; row < p.height; ++row)
        {
            // pitch is the distance in bytes between bitmap rows and can be larger than the width,
            // whereas coverage is packed without padding. Hence the copy row by row.
            const uint8_t* src = slot->bitmap.buffer + static_cast<ptrdiff_t>(row) * slot->bitmap.pitch;
            std::copy(src, src + p.width, coverage.begin() + static_cast<ptrdiff_t>(row) * p.width);
        }
        placed.push_back(p);
        bitmaps.push_back(std::move(coverage));
    }
    // The height is the smallest power of two that holds the last row and its gap: penY 42 with a
    // cell height of 20 needs 63 and gets 64.
    int atlasHeight = 1;
    while (atlasHeight < penY + cellHeight + kGap)
        atlasHeight *= 2;

    // Zero filling leaves the gaps and unused areas fully transparent.
    std::vector<uint8_t> rgba(static_cast<size_t>(kAtlasWidth) * static_cast<size_t>(atlasHeight) * 4, 0);
    for (size_t i = 0; i < placed.size(); ++i)
    {
        const Placed& p = placed[i];
        for (int row = 0; row < p.height; ++row)
        {
            for (int col = 0; col < p.width; ++col)
            {
                uint8_t* px =
                    &rgba[(static_cast<size_t>(p.y + row) * kAtlasWidth + static_cast<size_t>(p.x + col)) * 4];
                px[0] = px[1] = px[2] = 255;
                px[3] = bitmaps[i][static_cast<size_t>(row * p.width + col)];
            }
        }
    }

    // LineGap is what the face's line height has beyond the cell height, 24 - 23 = 1 for example,
    // and 0 if the cell is the taller one.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Font Version=\"2\" Padding=\"0 0 0 0\" PixHeight=\"" +
        std::to_string(cellHeight) + "\" Baseline=\"" + std::to_string(ascender) + "\" Space=\"" +
        std::to_string(spaceWidth) + "\" SymbolGap=\"0\" LineGap=\"" +
        std::to_string(std::max(lineHeight - cellHeight, 0)) + "\">\n";
    // Rect is left, top, right, bottom, with right and bottom one past the last pixel.
    for (const Placed& p : placed)
        xml += "  <Char Code=\"" + CharRef(p.code) + "\" Rect=\"" + std::to_string(p.x) + " " + std::to_string(p.y) +
               " " + std::to_string(p.x + p.width) + " " + std::to_string(p.y + p.height) + "\" Width=\"" +
               std::to_string(p.advance) + "\" TopOffset=\"" + std::to_string(p.topOffset) + "\"/>\n";
    if (FT_HAS_KERNING(face))
    {
        // Every ordered pair is asked for, a glyph with itself included, because "AV" and "VA" can
        // be kerned differently.
        for (const Placed& left : placed)
        {
            for (const Placed& right : placed)
            {
                FT_Vector delta{};
                // Kerning also comes in 1/64 pixel. Pairs that amount to zero whole pixels are
                // left out, which keeps the file small.
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left.code), FT_Get_Char_Index(face, right.code),
                                   FT_KERNING_DEFAULT, &delta) != 0 ||
                    (delta.x >> 6) == 0)
                    continue;
                xml += "  <Pair Chars=\"" + CharRef(left.code) + CharRef(right.code) + "\" Value=\"" +
                       std::to_string(delta.x >> 6) + "\"/>\n";
            }
        }
    }
    xml += "</Font>\n";
    // The face is needed up to here for the kerning lookups, and it goes before the library that
    // owns it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    if (!WritePng(argv[4], kAtlasWidth, atlasHeight, rgba))
        return Fail("the atlas cannot be written");
    std::ofstream out(argv[5], std::ios::binary);
    out << xml;
    if (!out.good())
        return Fail("the geometry cannot be written");
    // The atlas size on standard output is the result a calling script can pick up.
    std::printf("%d %d\n", kAtlasWidth, atlasHeight);
    return 0;
}
