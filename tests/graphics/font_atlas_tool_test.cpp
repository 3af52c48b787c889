// The font atlas tool on the free font the sample's bitmap font is made from: its geometry loads into a font whose
// layout measures as its string widths, and its atlas is a PNG of the size it reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/fs/temp_tree.h"
#include "font_fixture.h"
#include "graphics/fonts/font.h"
#include "graphics/fonts/font_geometry.h"
#include "graphics/text_render.h"
#include "graphics/texture.h"

namespace
{
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A file that cannot be opened gives an empty string, which the size check on the atlas catches.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST(FontAtlasTool, MakesAFontTheEngineLaysOut)
{
    if (!std::filesystem::exists(kFont))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    lk::test::TempDir dir;
    // The sample text is in single quotes so that the shell passes its spaces as one argument. Its
    // "ü" is looked up in the font below.
    const std::string command = std::string(LK_FONT_ATLAS_TOOL) + " " + kFont +
                                " 20 'Lantern Keep, the hidden objects. Schlüssel' " + (dir / "atlas.png") + " " +
                                (dir / "geometry.xml");
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int width = 0;
    int height = 0;
    // The result is only checked after pclose, since an assertion here would return with the pipe
    // still open.
    const int read = std::fscanf(pipe, "%d %d", &width, &height);
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_EQ(read, 2);
    EXPECT_EQ(width, 512);

    const std::string png = ReadAll(dir / "atlas.png");
    // Byte 23 is the highest one read below. In a PNG the height is a big-endian 32-bit number at
    // bytes 20 to 23, behind the signature, the chunk header and the width.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const auto byteAt = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(png[i])); };
    EXPECT_EQ((byteAt(20) << 24) | (byteAt(21) << 16) | (byteAt(22) << 8) | byteAt(23), static_cast<uint32_t>(height));

    // The texture has no surface; the geometry needs just its size to turn pixel rects into
    // coordinates from 0 to 1.
    lk::graphics::CTexture texture(
        nullptr, lk::test::ImageDesc("sample_font_tex", static_cast<int16_t>(width), static_cast<int16_t>(height)),
        nullptr);
    lk::fonts::CFont font;
    font.SetName("sample_font");
    font.SetTexture(&texture);
    font.SetScale(1.0f, 1.0f);
    const std::string xml = ReadAll(dir / "geometry.xml");
    ASSERT_TRUE(lk::fonts::ParseFontGeometry(font, xml.data(), xml.size()));
    EXPECT_GT(font.GetPixHeight(), 15);
    EXPECT_GT(font.GetSpaceWidth(), 0);
    lk::fonts::GlyphRef glyph;
    ASSERT_TRUE(font.GetGlyph(glyph, u'\u00FC'));
    EXPECT_GT(glyph.record->advance, 0);
    EXPECT_LE(glyph.record->rightU, 1.0f);
    EXPECT_LE(glyph.record->bottomV, 1.0f);

    const std::u16string title = u"Lantern Keep";
    lk::graphics::CTextRender render;
    lk::misc::IntVector size;
    // The box is 1000 wide, so the title stays on one line, and its height must equal a single
    // line's.
    ASSERT_TRUE(render.CalcTextSize(&font, title.c_str(), {0, 0, 1000, 100}, 0, 0, size));
    EXPECT_EQ(static_cast<uint32_t>(size.x), font.GetStringWidth(title));
    EXPECT_EQ(size.y, font.GetPixHeight());
}
