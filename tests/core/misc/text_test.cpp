#include <gtest/gtest.h>

#include "core/misc/text.h"

TEST(TextConversion, Utf8WideRoundTrip)
{
    const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::u16string wide = lk::Utf8ToWide(utf8);
    EXPECT_EQ(wide, (std::u16string{u'A', u'\u00E9', u'\u20AC', 0xD83D, 0xDE00}));
    EXPECT_EQ(lk::WideToUtf8(wide), utf8);
}
