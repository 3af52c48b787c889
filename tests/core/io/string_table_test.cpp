/*
 * Parses small in-memory XML documents into a StringTable and checks the block and index that
 * result. Doc adds the declaration and root, Parse passes the bytes on, and the Area helpers read
 * the text area back with its NULs. A block starts with a 32-bit byte count, followed by the
 * NUL-terminated texts in ascending id order. One test parses again into a filled table to show
 * that nothing built means nothing changed.
 */
#include "core/io/string_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using lk::res::ParseStringTable;
using lk::res::StringTable;

std::string Doc(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings>" + body + "</strings>";
}

uint32_t AreaSize(const StringTable& table)
{
    // The count covers the texts only, not its own four bytes. memcpy reads it without assuming an
    // aligned block.
    uint32_t size = 0;
    std::memcpy(&size, table.block.data, 4);
    return size;
}

std::u16string Area16(const StringTable& table)
{
    // The length is given because a NUL follows each text; without it the string would end at the
    // first one.
    return std::u16string(reinterpret_cast<const char16_t*>(table.block.data + 4), AreaSize(table) / 2);
}

std::u32string Area32(const StringTable& table)
{
    return std::u32string(reinterpret_cast<const char32_t*>(table.block.data + 4), AreaSize(table) / 4);
}

bool Parse(StringTable& table, const std::string& doc, bool wide32 = false)
{
    return ParseStringTable(table, doc.data(), doc.size(), wide32);
}
} // namespace

TEST(StringTable, TextsLieInIdOrderWithUnitOffsets)
{
    StringTable table;
    ASSERT_TRUE(Parse(table, Doc("<s id=\"5\">five</s><s id=\"1\">one</s><s id=\"3\">three</s>")));
    EXPECT_EQ(Area16(table), std::u16string(u"one\0three\0five\0", 15));
    EXPECT_EQ(table.block.kind, lk::fs::kFileDataHeapArray);
    EXPECT_EQ(table.block.size, 4u + 30u);
    // Offsets count characters, terminators included: "one" takes 4, so id 3 starts at 4; "three"
    // takes 6, so id 5 starts at 10.
    EXPECT_EQ(table.index.at(1), 0);
    EXPECT_EQ(table.index.at(3), 4);
    EXPECT_EQ(table.index.at(5), 10);
    EXPECT_EQ(std::u16string(table.FindText(3)), u"three");
    EXPECT_EQ(table.FindText(2), nullptr);

    const std::string doc = Doc("<a id=\"7\">abc</a><b id=\"2\">de</b>");
    StringTable wide;
    ASSERT_TRUE(Parse(wide, doc));
    EXPECT_EQ(AreaSize(wide), 14u);
    EXPECT_EQ(Area16(wide), std::u16string(u"de\0abc\0", 7));
    StringTable wide32;
    ASSERT_TRUE(Parse(wide32, doc, true));
    EXPECT_EQ(AreaSize(wide32), 28u);
    EXPECT_EQ(Area32(wide32), std::u32string(U"de\0abc\0", 7));
    // The offsets are the same in both widths; only the byte count doubles, from 14 to 28.
    for (const StringTable* t : {&wide, &wide32})
    {
        EXPECT_EQ(t->index.at(2), 0);
        EXPECT_EQ(t->index.at(7), 3);
    }
}

TEST(StringTable, WhichElementsDefineStrings)
{
    const struct
    {
        const char* body;
        std::u16string area; // the text area, NULs included
    } cases[] = {
        // Only an attribute named exactly "id" counts.
        {"<s ID=\"1\">a</s><s idx=\"2\">b</s><s i=\"3\">c</s><s key=\"x\" id=\"4\">d</s>", std::u16string(u"d\0", 2)},
        // A text takes the last id not used yet, even from an element with children.
        {"<g id=\"4\"><s>inner</s></g>", std::u16string(u"inner\0", 6)},
        // The later text of an id wins; ids read as C numbers; an empty leaf is an empty string.
        {"<s id=\"2\">old</s><s id=\" 2\">new</s><s id=\"x\">zero</s><s id=\"3abc\"></s>",
         std::u16string(u"zero\0new\0\0", 10)},
        {"<s id=\"1\">a &amp; b</s>", std::u16string(u"a & b\0", 6)},
        {"<s id=\"1\">\xF0\x9F\x94\x91 \xC3\xA9</s>", std::u16string(u"\U0001F511 \u00e9\0", 5)},
    };
    // With ids read as C numbers, "x" is 0, " 2" is 2 and "3abc" is 3, hence the order zero, new,
    // empty text.
    for (const auto& c : cases)
    {
        StringTable table;
        ASSERT_TRUE(Parse(table, Doc(c.body))) << c.body;
        EXPECT_EQ(Area16(table), c.area) << c.body;
    }

    StringTable wide32;
    ASSERT_TRUE(Parse(wide32, Doc("<s id=\"1\">\xF0\x9F\x94\x91</s>"), true));
    EXPECT_EQ(Area32(wide32), std::u32string(U"\U0001F511\0", 2));
}

TEST(StringTable, CodePointsAreDecodedWithinTheText)
{
    // A lead byte at the end of a text must not take the markup after it as its continuation.
    StringTable table;
    ASSERT_TRUE(Parse(table, Doc("<s id=\"1\">a\xE2</s><s id=\"2\">b</s>"), true));
    EXPECT_EQ(Area32(table), std::u32string(U"a\0b\0", 4));
}

TEST(StringTable, NothingBuiltLeavesTheOutputAlone)
{
    StringTable table;
    ASSERT_TRUE(Parse(table, Doc("<s id=\"9\">kept</s>")));
    // An unchanged pointer shows that the old block was not swapped for a new one, whether the
    // parse succeeds with no strings or fails.
    const uint8_t* block = table.block.data;
    const struct
    {
        std::string doc;
        bool parsed;
    } cases[] = {
        {Doc(""), true},
        {Doc("<s>no id</s>"), true},
        {"<strings><s id=\"1\">x</s></strings>", false}, // no declaration
        {Doc("<s id=\"1>x</s>"), false},                 // a value that never ends
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Parse(table, c.doc), c.parsed) << c.doc;
        EXPECT_EQ(table.block.data, block) << c.doc;
        EXPECT_EQ(std::u16string(table.FindText(9)), u"kept");
    }
}
