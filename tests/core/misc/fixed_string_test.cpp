/*
 * Pins the behaviour of the fixed-capacity, zero-terminated string template for char and char16_t,
 * with its hash and length helpers and the conversion of XML spans into such strings. Two rules
 * run through the cases: a string of capacity N holds at most N-1 characters plus the terminator,
 * and a cached hash of 0 means that none is stored. The cache is filled by UpdateHash or by a
 * comparison that needs it, and an edit that changes the text clears it. The last test carries a
 * string through its byte image and back.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_set>

#include "core/io/xml_strings.h"
#include "core/misc/fixed_string.h"
#include "core/misc/xml_reader.h"

using Id = lk::String<char, 88>;
using WName = lk::String<char16_t, 28>;

TEST(FixedString, HashExamples)
{
    // The second argument is a size in bytes, not in characters: the three char16_t units of
    // u"abc" are passed as 6.
    EXPECT_EQ(lk::CalcStringHash("abc", 3), 0xB193);
    EXPECT_EQ(lk::CalcStringHash(u"abc", 6), 0x40AC);
    EXPECT_EQ(lk::CalcStringHash("", 0), 1);

    Id empty;
    EXPECT_EQ(empty.Length(), 0u);
    EXPECT_EQ(empty.c_str()[0], 0);
    // A cached 0 stands for "not computed", while the real hash of the empty text is 1, so the two
    // states stay distinct.
    EXPECT_EQ(empty.GetCachedHash(), 0);
    EXPECT_EQ(empty.GetHash(), 1);
    EXPECT_EQ(empty.Capacity(), 88);

    Id abc("abc");
    EXPECT_EQ(abc.GetHash(), 0xB193);
    EXPECT_EQ(WName(u"abc").GetHash(), 0x40AC);
}

TEST(FixedString, TextLength)
{
    const uint32_t wide32[] = {1, 2, 3, 0};
    EXPECT_EQ(lk::GetTextLength(1, "abcd"), 4u);
    EXPECT_EQ(lk::GetTextLength(2, u"ab"), 2u);
    EXPECT_EQ(lk::GetTextLength(4, wide32), 3u);
    EXPECT_EQ(lk::GetTextLength(3, "abc"), 0u);
}

TEST(FixedString, CompareOrdersByUnsignedCodes)
{
    EXPECT_EQ(Id("a").Compare(Id("ab")), -1);
    EXPECT_EQ(Id("ab").Compare(Id("a")), 1);
    EXPECT_EQ(Id("ab").Compare(Id("ab")), 0);
    // 0xE9 is 233 and 'z' is 122, so 1 comes out only when codes compare as unsigned. As a signed
    // char 0xE9 would be -23 and sort first.
    EXPECT_EQ(Id("\xE9").CompareText("z"), 1);
    EXPECT_EQ(WName(u"\u00E9").CompareText(u"z"), 1);

    std::map<Id, int> ordered{{Id("b"), 2}, {Id("a"), 1}, {Id("ab"), 3}};
    std::string keys;
    for (const auto& [k, v] : ordered)
        keys += std::string(k.c_str()) + ",";
    EXPECT_EQ(keys, "a,ab,b,");

    std::unordered_set<Id> set{Id("x"), Id("y"), Id("x")};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(set.count(Id("y")), 1u);
}

TEST(FixedString, EqualsUsesAndFillsHashes)
{
    Id ab("ab"), abc("abc");
    // Lengths 2 and 3 already decide the answer, so no hash is computed and both caches stay 0.
    EXPECT_FALSE(ab.Equals(abc));
    EXPECT_EQ(ab.GetCachedHash(), 0);
    EXPECT_EQ(abc.GetCachedHash(), 0);

    Id a1("hello"), a2("hello");
    EXPECT_TRUE(a1 == a2);
    // With equal lengths the hashes are compared, and the const-looking operator leaves them
    // stored in both operands.
    EXPECT_NE(a1.GetCachedHash(), 0);
    EXPECT_EQ(a1.GetCachedHash(), a2.GetCachedHash());

    // Same length, same hash would be needed to reach the text comparison.
    EXPECT_FALSE(Id("abd") == Id("abc"));
}

TEST(FixedString, FindEraseResize)
{
    Id s("hello world");
    EXPECT_EQ(s.Find("o"), 4);
    EXPECT_EQ(s.Find("o", 5), 7);
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(s.Find("", 3), 3);
    EXPECT_EQ(s.Find("xyz"), -1);
    EXPECT_EQ(s.Find("world", 7), -1);

    s.UpdateHash();
    const uint16_t h = s.GetCachedHash();
    // The second argument is an end index, not a count: [3, 3) is empty, so the text and its hash
    // stay. Taken as a count it would remove "lo ", and the next Erase would leave "helwo".
    s.Erase(3, 3);
    EXPECT_EQ(s.GetCachedHash(), h);
    s.Erase(5, 11);
    EXPECT_STREQ(s.c_str(), "hello");
    EXPECT_EQ(s.GetCachedHash(), 0);
    s.Erase(0, 2);
    EXPECT_STREQ(s.c_str(), "llo");

    s.UpdateHash();
    // The length is already 3, so nothing changes and the hash stays valid. Growing to 5 adds two
    // fill characters and clears it.
    s.ResizeFill(3, 'x');
    EXPECT_NE(s.GetCachedHash(), 0);
    s.ResizeFill(5, 'x');
    EXPECT_STREQ(s.c_str(), "lloxx");
    EXPECT_EQ(s.GetCachedHash(), 0);
    s.Resize(2);
    EXPECT_STREQ(s.c_str(), "ll");
    EXPECT_EQ(s.Length(), 2u);

    WName w(u"ab");
    // The fill value is wider than a char16_t and keeps its low 16 bits.
    w.ResizeFill(4, 0x12345);
    EXPECT_EQ(w[2], char16_t(0x2345));
}

TEST(FixedString, AssignAndAppend)
{
    Id s;
    s.AssignCount("a\0b", 3);
    EXPECT_EQ(s.Length(), 3u);
    EXPECT_EQ(s[2], 'b');
    s.AssignSub("abcdef", 2, 3);
    EXPECT_STREQ(s.c_str(), "cde");
    s.AppendText("fg");
    s.Append(Id("hi"));
    EXPECT_STREQ(s.c_str(), "cdefghi");
    // The source is the string's own buffer, so the copy must cope with overlap: two characters
    // from index 1 of "cdefghi" are "de".
    s.AssignSub(s.c_str(), 1, 2);
    EXPECT_STREQ(s.c_str(), "de");
}

// Every mutating operation keeps at most N-1 characters.
TEST(FixedString, MutatorsClampAtCapacity)
{
    using Small = lk::String<char, 8>;
    const std::string longText(50, 'q');
    const char* t = longText.c_str();
    struct Case
    {
        const char* name;
        void (*op)(Small&, const char*);
    };
    const Case cases[] = {
        {"ctor", [](Small& s, const char* x) { s = Small(x); }},
        {"Assign", [](Small& s, const char* x) { s.Assign(x); }},
        {"AssignCount", [](Small& s, const char* x) { s.AssignCount(x, 50); }},
        {"AssignSub", [](Small& s, const char* x) { s.AssignSub(x, 3, 40); }},
        {"AppendText",
         [](Small& s, const char* x) {
             s.Assign("ab");
             s.AppendText(x);
         }},
        {"Append",
         [](Small& s, const char*) {
             // Five characters plus five make ten, of which the last three are dropped.
             s.Assign("abcde");
             Small o("vwxyz");
             s.Append(o);
         }},
        {"ResizeFill", [](Small& s, const char*) { s.ResizeFill(1000, 'z'); }},
        {"Resize", [](Small& s, const char*) { s.Resize(9); }},
    };
    for (const Case& c : cases)
    {
        Small s;
        c.op(s, t);
        EXPECT_EQ(s.Length(), 7u) << c.name;
        EXPECT_EQ(s.c_str()[7], 0) << c.name;
        EXPECT_EQ(s.Capacity(), 8) << c.name;
    }
    Small s("abc");
    s.Erase(1, 100);
    EXPECT_STREQ(s.c_str(), "a");
}

TEST(FixedString, SpanConversionLogsAndTruncates)
{
    const std::string t87(87, 'k');
    const std::string t88(88, 'k');

    // gtest allows one stderr capture at a time, so a capture must be read back before the next
    // one starts.
    testing::internal::CaptureStderr();
    Id ok = lk::res::AttributeToString(t87.data(), t87.size());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ok.Length(), 87u);

    testing::internal::CaptureStderr();
    Id cut = lk::res::AttributeToString(t88.data(), t88.size());
    const std::string err = testing::internal::GetCapturedStderr();
    // The message names the capacity, 88, and quotes the whole source, although 87 characters are
    // kept.
    EXPECT_NE(err.find("[xml][3]: String length '" + t88 + "' is too long, must be 88 chars"), std::string::npos)
        << err;
    EXPECT_EQ(cut.Length(), 87u);

    const std::string t248(248, 'f');
    testing::internal::CaptureStderr();
    auto fonts = lk::res::SpanToString<248>(t248.data(), t248.size());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("must be 248 chars"), std::string::npos);
    EXPECT_EQ(fonts.Length(), 247u);

    // A span is not zero-terminated: only its length counts.
    Id part = lk::res::AttributeToString("name=\"x\"", 4);
    EXPECT_STREQ(part.c_str(), "name");
    const lk::misc::XmlSpan span{"value\"", 5};
    EXPECT_STREQ(lk::res::AttributeToString(span).c_str(), "value");
}

TEST(FixedString, ByteImageRoundTrip)
{
    lk::String<char16_t, 112> name(u"a\u00E9");
    name.UpdateHash();
    // Eight header bytes and 112 units of two bytes make 232. Length, capacity and hash start at
    // offsets 0, 2 and 4, low byte first, and the text starts at 8.
    uint8_t image[232];
    // The 0xCC filler exposes bytes that WriteTo would skip; the 0 at index 231 shows that the
    // unused tail is written as well.
    std::memset(image, 0xCC, sizeof(image));
    name.WriteTo(image);
    EXPECT_EQ(image[0], 2);
    EXPECT_EQ(image[1], 0);
    EXPECT_EQ(image[2], 112);
    EXPECT_EQ(image[4] | (image[5] << 8), name.GetCachedHash());
    EXPECT_EQ(image[8], 'a');
    EXPECT_EQ(image[10], 0xE9);
    EXPECT_EQ(image[12], 0);
    EXPECT_EQ(image[231], 0);

    lk::String<char16_t, 112> back;
    ASSERT_TRUE(back.ReadFrom(image, sizeof(image)));
    EXPECT_TRUE(back == name);
    EXPECT_EQ(back.GetCachedHash(), name.GetCachedHash());

    EXPECT_FALSE(back.ReadFrom(image, sizeof(image) - 1));
    image[0] = 112; // length must leave room for the terminator
    EXPECT_FALSE(back.ReadFrom(image, sizeof(image)));
    // A refused image leaves the string empty instead of keeping the text read earlier.
    EXPECT_EQ(back.Length(), 0u);
}
