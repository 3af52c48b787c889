/*
 * Exercises text conversion between UTF-8 and UTF-16, XML escaping, three printf-like formatters
 * for char16_t, and the helpers that turn values and times into text. The formatters share the
 * rule that the capacity includes the terminator, but they differ in what they return and in how
 * they treat unusual directives, so their tables are not interchangeable. Most tables hold pairs
 * of actual and expected text, with the calls made while the table is built. The time tests run in
 * a fixture that switches the process to UTC and puts the old zone back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <thread>
#include <utility>

#include "core/misc/text.h"

namespace
{
std::string Narrow(const char16_t* text)
{
    return lk::WideToUtf8(text);
}
} // namespace

TEST(TextConversion, Utf8WideRoundTrip)
{
    const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::u16string wide = lk::Utf8ToWide(utf8);
    // The four characters take 1, 2, 3 and 4 bytes. The last, U+1F600, needs a surrogate pair:
    // 0x1F600 - 0x10000 = 0xF600, whose upper and lower ten bits give 0xD83D and 0xDE00.
    EXPECT_EQ(wide, (std::u16string{u'A', u'\u00E9', u'\u20AC', 0xD83D, 0xDE00}));
    EXPECT_EQ(lk::WideToUtf8(wide), utf8);
    // The ANSI functions give the same result as the UTF-8 ones, so no code page is involved for
    // this text.
    EXPECT_EQ(lk::AnsiToWide(utf8), wide);
    EXPECT_EQ(lk::WideToAnsi(wide), utf8);
}

TEST(TextConversion, MalformedInputBecomesReplacementCharacter)
{
    EXPECT_EQ(lk::Utf8ToWide("a\x80z"), u"a\uFFFDz");
    // A lead byte without its continuation gives one replacement character; the overlong and
    // surrogate forms below give one for each of their bytes.
    EXPECT_EQ(lk::Utf8ToWide("\xC3"), u"\uFFFD");
    EXPECT_EQ(lk::Utf8ToWide("\xC0\xAF"), u"\uFFFD\uFFFD");           // overlong
    EXPECT_EQ(lk::Utf8ToWide("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD"); // surrogate
    // Beyond U+10FFFF: no UTF-16 pair exists, every byte is replaced; U+10FFFF itself is the last pair.
    EXPECT_EQ(lk::Utf8ToWide("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(lk::Utf8ToWide("\xF7\xBF\xBF\xBF"), u"\uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(lk::Utf8ToWide("\xF4\x8F\xBF\xBF"), (std::u16string{0xDBFF, 0xDFFF}));
    // A high surrogate with no partner becomes U+FFFD, written as EF BF BD, and the text after it
    // is kept.
    EXPECT_EQ(lk::WideToUtf8(std::u16string{u'x', char16_t(0xD800), u'y'}), "x\xEF\xBF\xBDy");
    EXPECT_EQ(lk::Utf8ToAnsi("ok\xFF"), "ok\xEF\xBF\xBD");
    // Only the text before the first zero character counts.
    EXPECT_EQ(lk::Utf8ToWide(std::string("ab\0cd", 5)), u"ab");
    EXPECT_EQ(lk::WideToUtf8(std::u16string(u"ab\0cd", 5)), "ab");
}

TEST(XmlEscape, EscapesControlBytesAndMarkup)
{
    EXPECT_EQ(lk::EscapeXml("a\tb\n\"'&<>\xC3\xA9"), "a&#x09;b&#x0A;&quot;&apos;&amp;&lt;&gt;\xC3\xA9");
    // Control bytes below 0x20 become two-digit uppercase hexadecimal references, while 0x7F
    // passes unchanged.
    EXPECT_EQ(lk::EscapeXml(std::string("\x1F\x7F", 2)), "&#x1F;\x7F");
    EXPECT_EQ(lk::EscapeXmlW(u"<\u00E9>"), "&lt;\xC3\xA9&gt;");
    EXPECT_EQ(lk::EscapeXmlAnsi("\"x\""), "&quot;x&quot;");
    EXPECT_EQ(lk::EscapeXml(""), "");
}

namespace
{
// The target of "%n" directives, which must stay as it is.
int g_Untouched = -1;

// Formats into a roomy buffer and checks the returned length against the text.
template <class... Args> std::string Fmt(const char16_t* format, Args... args)
{
    char16_t buffer[128];
    const size_t n = lk::FormatW(buffer, 128, format, args...);
    // The returned length leaves out the terminator. The check holds because the texts here fit in
    // 128 units; a longer one would be cut.
    EXPECT_EQ(n, std::char_traits<char16_t>::length(buffer));
    return Narrow(buffer);
}
} // namespace

TEST(WideFormatter, Conversions)
{
    // Small integers are promoted to int in a variadic call, so "%h" has to cut the value back to
    // 16 bits: 0x12345 becomes 0x2345, which is 9029.
    const int16_t negative16 = -5;
    // Several results differ from C's printf. Precision cuts a string after padding: "%5.2s" of
    // "abc" pads to "  abc" and keeps the two blanks. Exact halves round away from zero, so 2.5
    // with "%.0f" gives 3. "%.12f" stops at nine decimals, "#" has no effect, and "%c" keeps 16
    // bits, turning 0x10041 into "A".
    const std::pair<std::string, std::string> cases[] = {
        {Fmt(u"%5d", 42), "   42"},
        {Fmt(u"%-5d|", 42), "42   |"},
        {Fmt(u"%05d", -42), "-0042"},
        {Fmt(u"%+d % d %d", 3, 3, -3), "+3  3 -3"},
        {Fmt(u"%.4d|%6.3d", 7, 7), "0007|   007"},
        {Fmt(u"%x %X %o %u", 255, 255, 8, 3000000000u), "ff FF 10 3000000000"},
        {Fmt(u"%hd %hu", negative16, 0x12345), "-5 9029"},
        {Fmt(u"%ld %lu %Ld", -1L, 1UL, 2), "-1 1 2"},
        // "l" and "ll" take 64-bit arguments whole, and the arguments after them stay in step.
        {Fmt(u"%ld|%lld|%llx|%lu|%d", -5000000000L, 9000000000LL, 0x123456789AULL, 18446744073709551615UL, 7),
         "-5000000000|9000000000|123456789a|18446744073709551615|7"},
        {Fmt(u"%i %c%c", -2147483647 - 1, u'\u00E9', 0x10041), "-2147483648 \xC3\xA9"
                                                               "A"},
        {Fmt(u"%.2f %.2f %f", 1.05, 1.999, 2.5), "1.05 2.00 2.500000"},
        {Fmt(u"%.0f|%8.3f|%-8.1f|%+.1f", 2.5, -1.25, 0.25, 0.75), "3|  -1.250|0.3     |+0.8"},
        {Fmt(u"%08.2f|%07.2f", 3.5, -3.5), "00003.50|-03.50"},
        {Fmt(u"%.12f", 0.5), "0.500000000"},
        {Fmt(u"%f", 3e10), "30000000000.000000"},
        {Fmt(u"%s|%s", u"wide", static_cast<const char16_t*>(nullptr)), "wide|<NULL>"},
        {Fmt(u"%5.2s|%-5s|%.2s", u"abc", u"ab", u"xyz"), "  |ab   |xy"},
        // e, E, g and G take their double and print nothing.
        {Fmt(u"%e%d %g%G%E%d", 1.5, 9, 1.0, 2.0, 3.0, 8), "9 8"},
        // %n takes its pointer and writes nothing (the target is checked below).
        {Fmt(u"a%nb%hn%d", &g_Untouched, &g_Untouched, 5), "ab5"},
        {Fmt(u"%*d|%.*f", 4, 1, 1, 0.25), "   1|0.3"},
        {Fmt(u"100%% %wXy %q!"), "100% y !"},
        {Fmt(u"%p", reinterpret_cast<void*>(0xBEEF)), "beef"},
        {Fmt(u"%#x|%#d", 16, 5), "10|5"},
        {Fmt(u"end%"), "end"},
    };
    for (const auto& [got, expected] : cases)
        EXPECT_EQ(got, expected);
    // The table is already built here, so any store through "%n" would have replaced the -1.
    EXPECT_EQ(g_Untouched, -1);
}

TEST(WideFormatter, NeverWritesPastTheBuffer)
{
    char16_t buffer[8];
    // The '#' filler marks the slots past the stated capacity; one that changed would reveal an
    // overrun.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // Capacity 4 leaves room for three characters, and the result is the number written, not the
    // length the full text would have had.
    EXPECT_EQ(lk::FormatW(buffer, 4, u"abcdef"), 3u);
    EXPECT_EQ(Narrow(buffer), "abc");
    EXPECT_EQ(buffer[4], u'#');

    EXPECT_EQ(lk::FormatWide(buffer, 4, u"%d|%s", 123456, u"xyz"), 3u);
    EXPECT_EQ(Narrow(buffer), "123");
    EXPECT_EQ(lk::FormatW(buffer, 4, u"%8.2f", 1.5), 3u);
    EXPECT_EQ(Narrow(buffer), "   ");
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // With capacity 1 just the terminator is written, and the length is 0.
    EXPECT_EQ(lk::FormatW(buffer, 1, u"abc"), 0u);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], u'#');
}

TEST(WideFormatter, SimpleFormatter)
{
    char16_t buffer[64];
    EXPECT_EQ(lk::FormatWideSimple(buffer, 64, u"%d|%4d|%04i|%ld|%%", 5, 42, 7, 12), 16u);
    EXPECT_EQ(Narrow(buffer), "5|  42|0007|12|%");
    lk::FormatWideSimple(buffer, 64, u"%5s|%s|%.2f|%6.1f", u"ab", u"cd", 2.25, 1.75);
    EXPECT_EQ(Narrow(buffer), "   ab|cd|2.25|   1.8");
    // An unknown directive prints its own letter here, whereas FormatW prints nothing for "%q".
    // The zeros go between the sign and the digits, and the sign counts towards the width of 4.
    lk::FormatWideSimple(buffer, 64, u"%q%04d|%u", -42, 3000000000u);
    EXPECT_EQ(Narrow(buffer), "q-042|3000000000");
    lk::FormatWideSimple(buffer, 64, u"%ld|%lld|%lu|%d", -5000000000L, 9000000000LL, 10000000000UL, 3);
    EXPECT_EQ(Narrow(buffer), "-5000000000|9000000000|10000000000|3");
    EXPECT_EQ(lk::FormatWideSimple(buffer, 5, u"%s", u"abcdefgh"), 4u);
    EXPECT_EQ(Narrow(buffer), "abcd");
}

TEST(WideFormatter, Snprintf)
{
    char16_t buffer[64];
    // The result counts char16_t units, so the accented letter counts once although it takes two
    // bytes in UTF-8. Here "%hs" takes a narrow string and "%e" prints its value, unlike in
    // FormatW.
    EXPECT_EQ(lk::SnprintfW(buffer, 64, u"%s=%08.3f %-4d|%lld %hs %c %5.1e", u"x", 3.14159, 7, -9000000000LL, "n",
                            u'\u00E9', 12345.0),
              39);
    EXPECT_EQ(Narrow(buffer), "x=0003.142 7   |-9000000000 n \xC3\xA9 1.2e+04");
    EXPECT_EQ(lk::SnprintfW(buffer, 64, u"%zu %x %n%%", size_t{5}, 255u), 6);
    EXPECT_EQ(Narrow(buffer), "5 ff %");
    // Overflow returns -1 instead of a length, yet the buffer holds the terminated beginning of
    // the text.
    EXPECT_EQ(lk::SnprintfW(buffer, 4, u"%d", 123456), -1);
    EXPECT_EQ(Narrow(buffer), "123");
    // An unknown directive makes the whole call fail with -1.
    EXPECT_EQ(lk::SnprintfW(buffer, 64, u"%y"), -1);

    // 64-bit arguments are read whole; "%n" takes its pointer, stores nothing, and the next directive gets
    // its own argument.
    EXPECT_EQ(lk::SnprintfW(buffer, 64, u"%ld|%lld|%lx|%d%n|%d", -5000000000L, 9000000000LL, 0x123456789AUL, 1,
                            &g_Untouched, 2),
              37);
    EXPECT_EQ(Narrow(buffer), "-5000000000|9000000000|123456789a|1|2");
    EXPECT_EQ(g_Untouched, -1);
}

TEST(WideFormatter, SnprintfCutsWidthsAndPrecisionsToTheBuffer)
{
    char16_t buffer[8];
    // Holds the result and the buffer text of one call, and serves for both the actual and the
    // expected side.
    struct Case
    {
        int result;
        std::string text;
    };
    // The rows share one buffer. Braced initialisers are evaluated from left to right, so
    // SnprintfW has filled it before Narrow copies it, and the copy survives the next row. Eight
    // slots hold seven characters, which is why the cut fields are seven long.
    const std::pair<Case, Case> cases[] = {
        // A negative "*" width left-justifies, INT_MIN included.
        {{lk::SnprintfW(buffer, 8, u"%*d|", -3, 5), Narrow(buffer)}, {4, "5  |"}},
        {{lk::SnprintfW(buffer, 8, u"%*d|", INT_MIN, 5), Narrow(buffer)}, {-1, "5      "}},
        // Fields too wide for the buffer fill it and report the overflow, without being built whole.
        {{lk::SnprintfW(buffer, 8, u"%*d", INT_MAX, 5), Narrow(buffer)}, {-1, "       "}},
        {{lk::SnprintfW(buffer, 8, u"%*s", INT_MAX, u"x"), Narrow(buffer)}, {-1, "       "}},
        {{lk::SnprintfW(buffer, 8, u"%2000000000d", 5), Narrow(buffer)}, {-1, "       "}},
        {{lk::SnprintfW(buffer, 8, u"%.*d", INT_MAX, 5), Narrow(buffer)}, {-1, "0000000"}},
        {{lk::SnprintfW(buffer, 8, u"%.*f", INT_MAX, 0.5), Narrow(buffer)}, {-1, "0.50000"}},
        // A negative "*" precision counts as none, as in C.
        {{lk::SnprintfW(buffer, 8, u"%.*s|", -1, u"abc"), Narrow(buffer)}, {4, "abc|"}},
        {{lk::SnprintfW(buffer, 8, u"%.*s|", INT_MAX, u"abc"), Narrow(buffer)}, {4, "abc|"}},
    };
    for (const auto& [got, expected] : cases)
    {
        EXPECT_EQ(got.result, expected.result) << expected.text;
        EXPECT_EQ(got.text, expected.text);
    }
}

TEST(ValueText, Formats)
{
    // The results are copied into std::string while the table is built, since a later call may
    // reuse the returned buffer. Whole floats print without decimals and others with three.
    // Short4ToString puts the last component in the top byte, so {0, 0, 0, 255} is 0xFF000000,
    // which reads as -16777216 when signed.
    const std::pair<std::string, std::string> cases[] = {
        {lk::FloatToString(3.0f), "3"},
        {lk::FloatToString(0.1f), "0.100"},
        {lk::FloatToString(2.5f), "2.500"},
        {lk::FloatToString(-0.25f), "-0.250"},
        {lk::FloatPairToString(1.0f, 0.5f), "1 0.500"},
        {lk::IntToString(-7), "-7"},
        {lk::UIntToString(3000000000u), "3000000000"},
        {lk::Int64ToString(-9000000000LL), "-9000000000"},
        {lk::BoolToString(true), "true"},
        {lk::BoolToString(false), "false"},
        {lk::ShortPairToString(-3, 4), "-3 4"},
        {lk::IntVectorToString({640, -480}), "640 -480"},
        {lk::Float4ToString(1.0f, 0.5f, -2.0f, 0.25f), "1 0.500 -2 0.250"},
        {lk::Float4ToString({0.0f, 1.0f, 2.0f, 3.5f}), "0 1 2 3.500"},
        {lk::Float8ToString({1, 2, 3, 4, 5, 6, 7, 8.5f}), "1 2 3 4 5 6 7 8.500"},
        // ((c3 << 8 | c0) << 8 | c1) << 8 | c2
        {lk::Short4ToString({1, 2, 3, 4}), std::to_string((4 << 24) | (1 << 16) | (2 << 8) | 3)},
        {lk::Short4ToString({0, 0, 0, 255}), "-16777216"},
    };
    for (const auto& [got, expected] : cases)
        EXPECT_EQ(got, expected);
}

TEST(ValueText, OverlongTextIsCutNotOverrun)
{
    // Each value prints as 39 digits, so eight of them with spaces and a minus sign need about 320
    // characters, more than the 255 that are kept.
    const float huge[8] = {3e38f, -3e38f, 3e38f, 3e38f, 3e38f, 3e38f, 3e38f, 3e38f};
    const char* text = lk::Float8ToString(huge);
    EXPECT_EQ(std::strlen(text), 255u);
    EXPECT_EQ(text[255], 0);
}

TEST(ValueText, BufferIsPerThread)
{
    const char* mine = lk::IntToString(1);
    std::string other;
    // The other thread copies its text into a std::string before it ends, because its buffer may
    // not outlive it. The pointer in mine must still read "1" afterwards.
    std::thread([&other] { other = lk::IntToString(2); }).join();
    EXPECT_STREQ(mine, "1");
    EXPECT_EQ(other, "2");
}

// Runs the time tests in UTC so that local-time conversion gives fixed texts, then restores the
// environment for later tests in the process.
class TimeStamp : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_HadTz = tz != nullptr;
        // The value is copied because setenv may invalidate the pointer that getenv returned.
        if (tz)
            m_OldTz = tz;
        setenv("TZ", "UTC", 1);
        // The C library rereads TZ here; changing the variable alone need not affect later
        // conversions.
        tzset();
    }
    void TearDown() override
    {
        if (m_HadTz)
            setenv("TZ", m_OldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Separates an unset TZ from an empty one, so that TearDown can unset it again instead of
    // leaving an empty value.
    bool m_HadTz = false;
    std::string m_OldTz;
};

TEST_F(TimeStamp, FormatAndParseRoundTrip)
{
    // 2026-03-05 14:07:09 UTC
    const int64_t when = 1772719629;
    char text[64];
    ASSERT_TRUE(lk::FormatTimeStamp(when, text, sizeof(text)));
    // The year is counted from 1900 in four digits and the month from 0, as in struct tm: 2026
    // becomes 0126 and March becomes 02.
    EXPECT_STREQ(text, "0126.02.05.14.07.09");
    int64_t back = 0;
    ASSERT_TRUE(lk::ParseTimeStamp(back, text));
    EXPECT_EQ(back, when);

    EXPECT_FALSE(lk::ParseTimeStamp(back, "0126.02"));
    EXPECT_FALSE(lk::ParseTimeStamp(back, "garbage"));
    // The stamp has 19 characters and needs 20 slots with its terminator, so a size of 8 is
    // refused.
    EXPECT_FALSE(lk::FormatTimeStamp(when, text, 8));

    int64_t now = 0;
    const int64_t returned = lk::GetTimeNow(&now);
    EXPECT_EQ(now, returned);
    // A loose lower bound: the clock may be up to 400 days behind the sample time before this
    // fails.
    EXPECT_GT(now, when - 400LL * 86400);
}

TEST_F(TimeStamp, FormatDateIsShortUtcDate)
{
    char text[64];
    ASSERT_TRUE(lk::FormatDate(1772719629, text, sizeof(text)));
    // The layout follows the user's locale; the C locale writes 03/05/26.
    EXPECT_NE(std::string(text).find("26"), std::string::npos) << text;
    EXPECT_LE(std::strlen(text), 63u);
    EXPECT_FALSE(lk::FormatDate(0, text, 0));
}
