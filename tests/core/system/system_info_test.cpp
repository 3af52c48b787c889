/*
 * Checks how a language is derived from locale settings, plus a few platform queries. The parser
 * is first driven with plain strings, independent of the environment; the getters are then checked
 * through real variables that the test sets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/fs/temp_tree.h"
#include "core/system/system_info.h"

TEST(SystemInfo, LanguageFromTheLocaleSettings)
{
    struct Case
    {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* name; // null: no language
    };
    // Earlier fields outrank later ones: with lcAll pt_BR, lcMessages ru_RU and lang en_US the
    // result is pt. In a colon list the first entry counts, so fr_CA:fr:en gives fr.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "en_US.UTF-8", "en"},
        {"", "", "", "de_DE@euro", "de"},
        {"fr_CA:fr:en", nullptr, nullptr, "en_US.UTF-8", "fr"},
        {nullptr, "pt_BR.UTF-8", "ru_RU.UTF-8", "en_US", "pt"},
        {nullptr, nullptr, "ru_RU.UTF-8", "en_US", "ru"},
        {nullptr, nullptr, nullptr, "ES", "es"},
        {nullptr, nullptr, nullptr, "fil_PH", "fil"},
        {nullptr, nullptr, nullptr, "C", nullptr},
        {nullptr, nullptr, nullptr, "POSIX", nullptr},
        {nullptr, nullptr, nullptr, "C.UTF-8", nullptr},
        {nullptr, nullptr, nullptr, "", nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
        {nullptr, nullptr, nullptr, "e1_X", nullptr},
    };
    for (const Case& c : cases)
    {
        // The preset value shows that a failed parse leaves the output as it was.
        std::string name = "unchanged";
        const bool ok = lk::core::ParseUILanguage(c.language, c.lcAll, c.lcMessages, c.lang, name);
        EXPECT_EQ(ok, c.name != nullptr) << (c.lang ? c.lang : "(null)");
        EXPECT_EQ(name, c.name ? c.name : "unchanged") << (c.lang ? c.lang : "(null)");
    }

    lk::test::EnvOverride env;
    // These outrank LANG, so values from the host would decide the result if they stayed set.
    env.Unset("LANGUAGE");
    env.Unset("LC_ALL");
    env.Unset("LC_MESSAGES");
    env.Set("LANG", "it_IT.UTF-8");
    char buffer[64] = "x";
    ASSERT_TRUE(lk::core::GetUILanguageName(buffer));
    EXPECT_STREQ(buffer, "it");
    EXPECT_STREQ(lk::core::GetUILanguage().c_str(), "it");
    env.Set("LANG", "C");
    std::memcpy(buffer, "kept", 5);
    EXPECT_FALSE(lk::core::GetUILanguageName(buffer));
    EXPECT_STREQ(buffer, "kept");
    EXPECT_TRUE(lk::core::GetUILanguage().IsEmpty());
}

TEST(SystemInfo, PathsProcessorsAndVersion)
{
    EXPECT_TRUE(lk::core::IsPathRelative(u"data/game.xml"));
    EXPECT_TRUE(lk::core::IsPathRelative(u"./x"));
    EXPECT_TRUE(lk::core::IsPathRelative(u""));
    EXPECT_FALSE(lk::core::IsPathRelative(u"/usr/share"));
    EXPECT_FALSE(lk::core::IsPathRelative(u"\\\\server\\share"));
    EXPECT_FALSE(lk::core::IsPathRelative(u"C:\\Games"));
    // A digit before the colon makes no drive, unlike C:
    EXPECT_TRUE(lk::core::IsPathRelative(u"1:x"));
    EXPECT_GE(lk::core::GetProcessorCount(), 1u);
    // The major number decides first: 10.0 is at least 6.1 although its minor is lower. With equal
    // majors the minor counts, so 10.1 is not reached.
    EXPECT_TRUE(lk::core::IsWindowsVersionAtLeast(6, 1));
    EXPECT_TRUE(lk::core::IsWindowsVersionAtLeast(10, 0));
    EXPECT_FALSE(lk::core::IsWindowsVersionAtLeast(10, 1));
}
