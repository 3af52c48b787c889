#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/misc/utf8.h"

namespace
{
// The text sits in a heap block of exactly its size plus the terminator, so a read past the terminator is
// caught (a short std::string keeps its bytes inside the object, where such a read goes unnoticed).
std::vector<uint32_t> Decode(const std::string& bytes)
{
    const auto text = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(text.get(), bytes.c_str(), bytes.size() + 1);
    std::vector<uint32_t> out(bytes.size() + 1, 0xDEADBEEF);
    lk::Utf8ToCodePoints(out.data(), text.get());
    for (size_t i = 0; i < out.size(); ++i)
    {
        if (out[i] == 0)
        {
            out.resize(i);
            break;
        }
    }
    return out;
}
} // namespace

TEST(Utf8CodePoints, DecodeTable)
{
    struct Case
    {
        std::string bytes;
        std::vector<uint32_t> points;
    };
    const Case cases[] = {
        {"\x41\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0x41, 0xE9, 0x20AC, 0x1F600}},
        {"\x80", {0x80}},           // stray continuation byte
        {"\xC3\x41z", {0xC1, 'z'}}, // continuation not checked, consumed
        {"a\xC3", {'a'}},           // cut by the terminator
        {"\xE2\x82", {}},
        {"\xE0", {}}, // cut 3- and 4-byte sequences end at the terminator, reading nothing after it
        {"a\xF0", {'a'}},
        {"\xF0\x9F", {}},
        {"\xF0\x9F\x98", {}},
        {"\xF8\xFF", {0xF8, 0xFF}}, // invalid lead bytes pass as themselves
        {"\xC1\x81", {0x41}},       // overlong form passes unchanged
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.bytes), c.points) << c.bytes;
}

TEST(Utf8CodePoints, SpanDecodeStopsAtLength)
{
    const char text[] = {'a', '\xC3', '\xA9', '\xE2', '\x82', '\xAC', 'z'};
    uint32_t out[8];
    EXPECT_EQ(lk::Utf8ToCodePoints(out, text, 3), 2u);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[1], 0xE9u);
    EXPECT_EQ(out[2], 0u);
    // The euro sign would need bytes past the span.
    EXPECT_EQ(lk::Utf8ToCodePoints(out, text, 5), 2u);
    EXPECT_EQ(lk::Utf8ToCodePoints(out, text, sizeof(text)), 4u);
    EXPECT_EQ(out[3], uint32_t('z'));
    EXPECT_EQ(lk::Utf8ToCodePoints(out, "ab\0cd", 5), 2u);
}

TEST(Utf8CodePoints, EncodeTable)
{
    const uint32_t in[] = {0x41, 0xE9, 0x20AC, 0x1F600, 0xD800, 0};
    char out[sizeof(in) / sizeof(in[0]) * 4 + 1];
    char* end = lk::CodePointsToUtf8(out, in);
    EXPECT_EQ(*end, 0);
    EXPECT_EQ(std::string(out, end), "\x41\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xED\xA0\x80");

    const uint32_t empty[] = {0};
    EXPECT_EQ(lk::CodePointsToUtf8(out, empty), out);
}
