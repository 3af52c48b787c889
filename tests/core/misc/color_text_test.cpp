// The colour text of templates: the empty text, the "#" form with decimal, hexadecimal and octal channels and
// missing ones, the 0xAARRGGBB number, and texts of neither form.
#include <gtest/gtest.h>

#include <string>

#include "core/misc/color_text.h"

namespace
{
TEST(ColorText, FormsAndRefusals)
{
    struct Case
    {
        std::string text;
        bool ok;
        lk::misc::Color color; // r, g, b, a
    };
    const Case cases[] = {
        {"", true, {0, 0, 0, 0}},
        {"#200", true, {255, 255, 255, 200}},
        {"#0x80 255 0 0", true, {255, 0, 0, 128}},
        {"255", true, {0, 0, 255, 0}},
        {"#200 10 20 30", true, {10, 20, 30, 200}},
        {"#0x80 0xff 0X0a 017", true, {255, 10, 15, 128}},
        {"#0 00 0", true, {0, 0, 255, 0}},
        {"#\t128\n1  2 ", true, {1, 2, 255, 128}},
        {"#", true, {255, 255, 255, 255}},
        {"-1", true, {255, 255, 255, 255}},
        {"2147483648", true, {0, 0, 0, 128}},
        {"#256", false, {}},
        {"#08", false, {}},
        {"#0x", false, {}},
        {"#1,2", false, {}},
        {"#1 2 3 4 5", false, {}},
        {"#-1", false, {}},
        {"red", false, {}},
        {"0x10", false, {}},
    };
    for (const Case& c : cases)
    {
        lk::misc::Color color(7, 7, 7, 7);
        EXPECT_EQ(lk::misc::ParseColor(c.text, color), c.ok) << c.text;
        const lk::misc::Color expected = c.ok ? c.color : lk::misc::Color(7, 7, 7, 7);
        EXPECT_EQ(color.r, expected.r) << c.text;
        EXPECT_EQ(color.g, expected.g) << c.text;
        EXPECT_EQ(color.b, expected.b) << c.text;
        EXPECT_EQ(color.a, expected.a) << c.text;
    }
}
} // namespace
