/*
 * Checks how paths are joined and which names are accepted, on strings alone and without files on
 * disk. Two checks of names differ in strictness: one accepts a relative path of several parts,
 * the other a single folder name.
 */
#include <gtest/gtest.h>

#include "core/fs/path.h"

namespace
{
using lk::fs::CPath;

TEST(PathTest, CombineAndConcat)
{
    struct Case
    {
        std::u16string path, name, expected;
    };
    // However many separators end the folder, one remains: "data//" and "a" give "data/a". An
    // empty folder adds none, and the root keeps its own.
    const Case cases[] = {
        {u"", u"game.xml", u"game.xml"},
        {u"data", u"game.xml", u"data/game.xml"},
        {u"data/", u"game.xml", u"data/game.xml"},
        {u"data\\", u"game.xml", u"data/game.xml"},
        {u"data//", u"a", u"data/a"},
        {u"/", u"a", u"/a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPath::Combine(CPath(c.path, 3), c.name), CPath(c.expected, 3)) << lk::fs::CPath(c.path).GetNarrow();
    // Unlike Combine, Concat puts no separator in between, which makes it fit for extensions.
    EXPECT_EQ(CPath::Concat(CPath(u"profiles/p1", 2), u".save"), CPath(u"profiles/p1.save", 2));
    EXPECT_EQ(CPath(u"a\\b\\c.xml").GetNarrow(), "a/b/c.xml");
    EXPECT_EQ(CPath::FromNarrow("caf\xC3\xA9").m_Text, u"caf\u00E9");
}

// Only a part that is exactly ".." is refused, so "a..b" and "x/..." pass. Backslashes separate
// parts too, a drive letter counts even without a slash, and "a/.." is refused although it only
// leads back to the start.
TEST(PathTest, NamesThatLeaveTheirFolderAreRefused)
{
    for (const char* name : {"logo.png", "sub/dir/file.xml", "a..b", "..hidden", "x/...", "./here"})
        EXPECT_TRUE(lk::fs::IsSafeRelativeName(std::string(name))) << name;
    for (const char* name :
         {"", "/etc/passwd", "\\server\\share", "C:/x", "c:x", "..", "../x", "a/../../x", "a\\..\\x", "a/.."})
        EXPECT_FALSE(lk::fs::IsSafeRelativeName(std::string(name))) << name;
}

// Separators, control characters and the names "." and ".." are refused; other dots, spaces and
// accented letters are allowed.
TEST(PathTest, SingleFolderNames)
{
    for (const char16_t* name : {u"Lantern Keep", u"a..b", u"...", u".hidden", u"Caf\u00E9"})
        EXPECT_TRUE(lk::fs::IsSingleFolderName(name)) << CPath(name).GetNarrow();
    for (const char16_t* name : {u"", u".", u"..", u"a/b", u"a\\b", u"/", u"tab\there", u"line\n", u"del\x7F"})
        EXPECT_FALSE(lk::fs::IsSingleFolderName(name)) << CPath(name).GetNarrow();
}
} // namespace
