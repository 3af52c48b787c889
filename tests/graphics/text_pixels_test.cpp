// Text on the OpenGL device (SDL's offscreen driver): the sample's bitmap font draws a wrapped, justified
// paragraph in English and one in German, read back and compared with a reference picture
// (LK_WRITE_REFERENCE=1 writes it anew). Independently of the reference, every line of a justified paragraph
// must reach from the box's left edge to its right edge, and no ink may leave the boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/misc/text.h"
#include "font_fixture.h"
#include "graphics/reference_picture.h"
#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics_fixture.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"

namespace
{
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 300;

bool IsInk(uint32_t argb)
{
    return ((argb >> 16) & 0xFF) > 96;
}

// Draws with the sample's font on the OpenGL device of a hidden window of kWidth x kHeight and reads the frame back.
void DrawWithSampleFont(const std::function<void(lk::graphics::CRenderer&, lk::fonts::CFont&)>& draw,
                        std::vector<uint32_t>& shot, int32_t& w, int32_t& h)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    {
        lk::test::CGLRenderer gl(kWidth, kHeight, kWidth, kHeight, lk::test::kShadersFactory);
        ASSERT_NE(gl.window, nullptr);
        {
            lk::graphics::CRenderer& renderer = gl.renderer;
            ASSERT_NE(renderer.GetDevice().Get(), nullptr);

            auto atlas = lk::test::LoadSampleFontAtlas();
            ASSERT_NE(atlas, nullptr);
            lk::test::FontFixture fx;
            ASSERT_TRUE(fx.LoadSampleFont(atlas.get()));

            ASSERT_TRUE(renderer.BeginFrame());
            renderer.Clear(lk::misc::Color(20, 24, 32, 255));
            draw(renderer, fx.font);
            ASSERT_TRUE(renderer.TakeScreenshot(shot, w, h));
            EXPECT_TRUE(renderer.EndFrame());
        }
    }
    lk::graphics::CD3D9Device::Destroy();
    lk::plat::ShutdownVideo();
}
} // namespace

TEST(TextPixels, JustifiedParagraphsMatchTheReference)
{
    std::vector<uint32_t> shot;
    int32_t w = 0;
    int32_t h = 0;
    DrawWithSampleFont(
        [](lk::graphics::CRenderer& renderer, lk::fonts::CFont& font) {
            const uint32_t flags = lk::graphics::kTextWordWrap | lk::graphics::kTextJustify;
            const lk::misc::Color ink(255, 240, 200, 255);
            const lk::misc::Color none(0, 0, 0, 0);
            EXPECT_TRUE(renderer.DrawText(&font,
                                          u"The lantern is lit. Deep in the keep, forgotten things wait in the "
                                          u"shadows: a brass key, a silver ring, an old map.",
                                          {10, 10, 300, 130}, flags, 0, ink, none, none, none, -1, -1));
            EXPECT_TRUE(renderer.DrawText(&font,
                                          u"Die Laterne brennt. Tief in der Burg warten vergessene Dinge im "
                                          u"Schatten: ein Messingschl\u00FCssel, ein silberner Ring.",
                                          {10, 150, 300, 140}, flags, 0, ink, none, none, none, -1, -1));
        },
        shot, w, h);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);

    // Each 22-pixel line of the English paragraph: its ink from the box's left edge to its right edge.
    const auto at = [&](int32_t x, int32_t y) { return shot[static_cast<size_t>(y * w + x)]; };
    for (int32_t line = 0; line < 5; ++line)
    {
        int32_t left = kWidth;
        int32_t right = -1;
        for (int32_t y = 10 + 22 * line; y < 10 + 22 * (line + 1); ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                if (IsInk(at(x, y)))
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        if (right < 0)
            break;
        EXPECT_LE(left, 13) << "line " << line;
        EXPECT_GE(right, 300) << "line " << line;
    }
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            if (x < 10 || x >= 310 || y < 10)
            {
                ASSERT_FALSE(IsInk(at(x, y))) << x << ", " << y;
            }
        }

    const lk::test::PictureDifference diff =
        lk::test::CompareWithReference(std::string(LK_TEST_DATA_DIR) + "/graphics/text_paragraphs.bmp", shot, w, h, 24);
    ASSERT_TRUE(diff.loaded);
    // Glyph edges may differ by a driver's rounding; the words may not.
    EXPECT_LT(diff.offChannels, shot.size() * 3 / 500) << "worst difference " << diff.worst;
}

// Centred text puts its line, not its baseline, in the middle of the box: the ink of capitals (rows 4 to 16 of
// the font's 22-pixel line) sits half above and half below the box's middle, as on a button's caption.
TEST(TextPixels, VerticallyCentredCapitalsSitInTheMiddleOfTheBox)
{
    const struct
    {
        lk::graphics::TextRect box;
        uint32_t flags;
    } cases[] = {
        {{20, 20, 160, 60}, lk::graphics::kTextCenter | lk::graphics::kTextVCenter},
        {{20, 31, 160, 37}, lk::graphics::kTextVCenter},
        {{20, 20, 160, 60}, lk::graphics::kTextRight | lk::graphics::kTextVCenter | lk::graphics::kTextWordWrap},
    };
    for (const auto& c : cases)
    {
        std::vector<uint32_t> shot;
        int32_t w = 0;
        int32_t h = 0;
        DrawWithSampleFont(
            [&](lk::graphics::CRenderer& renderer, lk::fonts::CFont& font) {
                const lk::misc::Color ink(255, 255, 255, 255);
                const lk::misc::Color none(0, 0, 0, 0);
                EXPECT_TRUE(renderer.DrawText(&font, u"HEH", c.box, c.flags, 0, ink, none, none, none, -1, -1));
            },
            shot, w, h);
        ASSERT_EQ(shot.size(), static_cast<size_t>(kWidth * kHeight));
        int32_t top = h;
        int32_t bottom = -1;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (IsInk(shot[static_cast<size_t>(y * w + x)]))
                {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, 0) << "no text drawn";
        // Twice the middles, so that half pixels compare exactly.
        const int32_t inkMiddle2 = top + bottom + 1;
        const int32_t boxMiddle2 = 2 * c.box.y + c.box.height;
        EXPECT_LE(std::abs(inkMiddle2 - boxMiddle2), 2)
            << "ink rows " << top << " to " << bottom << ", box " << c.box.y << " + " << c.box.height;
    }
}
