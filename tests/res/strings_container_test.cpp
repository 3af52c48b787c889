/*
 * Checks the two binary layers in which string tables are stored: the bindump of one table, and
 * the container that puts the bindumps of several languages behind a table of entries. The helper
 * collects file names, takes the language from each and builds the container, which
 * ReadStringsContainer then reads back. The bindumps are parsed by ParseStringTableBindump into
 * tables that use the texts in place. For both layers a good image is spoilt in one spot at a
 * time, and the reader must refuse it and leave its result empty.
 */
#include "res/strings_container.h"

#include <gtest/gtest.h>

#include "core/fs/temp_tree.h"
#include "strings_fixtures.h"

using lk::fs::FileData;
using lk::res::ParseStringTableBindump;
using lk::res::StringTable;
using namespace lk::test;

TEST(StringsBindump, TextsThenPairsInIdOrder)
{
    FileData bindump = MakeBindump("<s id=\"9\">nine</s><s id=\"2\">two</s>");
    const std::vector<uint8_t> bytes = Bytes(bindump);
    // A size word of 4 bytes, then "two" and "nine" with their terminators, 4 + 5 = 9 units or 18
    // bytes, then two pairs of 8 bytes: 38 in all.
    ASSERT_EQ(bytes.size(), 4u + 18u + 16u);
    EXPECT_EQ(GetU32At(bytes, 0), 18u);
    // The length is given because the texts contain zeros; without it both strings would end after
    // "two" and "nine" would go unchecked.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bindump.data + 4), 9),
              std::u16string(u"two\0nine\0", 9));
    // Id and offset in turn, sorted by id although the XML has 9 first. Offsets count units, not
    // bytes: "nine" starts after the 4 units of "two". The pairs begin at byte 4 + 18 = 22.
    const uint32_t pairs[4] = {2, 0, 9, 4};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(GetU32At(bytes, 22 + 4 * i), pairs[i]);

    StringTable table;
    ASSERT_TRUE(ParseStringTableBindump(bindump, table));
    EXPECT_EQ(table.block.data, bindump.data) << "the table keeps the block";
    EXPECT_EQ(std::u16string(table.FindText(9)), u"nine");
    EXPECT_EQ(std::u16string(table.FindText(2)), u"two");

    StringTable empty;
    // An empty record is a valid table without texts. The container stores a file without strings
    // in this way, as an entry of size 0.
    ASSERT_TRUE(ParseStringTableBindump(FileData{}, empty));
    EXPECT_TRUE(empty.index.empty());
}

TEST(StringsBindump, MalformedBindumpsAreRefused)
{
    // The good image has 4 + 10 + 16 = 30 bytes. The second pair's offset lies at byte 26, and 5
    // is the first value outside the 5 units of text. Byte 12 begins the last terminator, so
    // writing there leaves the final text open.
    const std::vector<uint8_t> good = TakeBytes(MakeBindump("<s id=\"1\">ab</s><s id=\"2\">c</s>"));
    // T = 10: "ab\0c\0", then pairs (1, 0) and (2, 3) at 14 and 22.
    ForEachSpoilt(good,
                  {
                      {"shorter than its size field", [](std::vector<uint8_t>& b) { b.resize(3); }},
                      {"text area beyond the block", [](std::vector<uint8_t>& b) { PutU32At(b, 0, 0xFFFFFFF0u); }},
                      {"odd text area", [](std::vector<uint8_t>& b) { PutU32At(b, 0, 9); }},
                      {"pair area not whole pairs", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }},
                      {"offset outside the text", [](std::vector<uint8_t>& b) { PutU32At(b, 26, 5); }},
                      {"negative offset", [](std::vector<uint8_t>& b) { PutU32At(b, 26, 0xFFFFFFFFu); }},
                      {"last text unterminated", [](std::vector<uint8_t>& b) { b[12] = 'x'; }},
                  },
                  [](const FileData& record, const char* what) {
                      StringTable table;
                      EXPECT_FALSE(ParseStringTableBindump(record, table)) << what;
                      EXPECT_TRUE(table.index.empty()) << what;
                      // A refused record must not stay in the table, not even as a bare pointer.
                      EXPECT_EQ(table.block.data, nullptr) << what;
                  });
    // Texts used in place must start on a unit boundary.
    std::vector<uint8_t> shifted(good.size() + 1);
    // The bytes are those of the good image, moved by one, so the odd address is the only thing
    // wrong. The record passed to the parser is a view into the heap block, which is released
    // once, through its own record.
    std::copy(good.begin(), good.end(), shifted.begin() + 1);
    FileData heap = CopyRecord(shifted);
    StringTable table;
    EXPECT_FALSE(ParseStringTableBindump(FileData{heap.data + 1, heap.size - 1, lk::fs::kFileDataPackView}, table));
    lk::fs::ReleaseFileData(&heap);
}

TEST(StringsContainerHelper, LanguageFromTheFileName)
{
    lk::res::CStringsContainerHelper helper;
    for (const char* name : {"ui#en.xml", "ui#ru.xml", "ui.xml", "a.b#fr", "a#.xml", "x#de.v2.xml"})
        helper.AddFile(name);
    // The language runs from the "#" to the next dot or, as in "a.b#fr", to the end of the name. A
    // dot before the "#" plays no part, and without a "#" the language is empty.
    const char* languages[] = {"en", "ru", "", "fr", "", "de"};
    size_t i = 0;
    for (const auto& entry : helper.GetEntries())
        EXPECT_STREQ(entry.language.c_str(), languages[i++]) << entry.file.c_str();

    lk::res::CStringsContainerHelper same;
    lk::res::CStringsContainerHelper swapped;
    for (const char* name : {"ui#en.xml", "ui#ru.xml"})
        same.AddFile(name);
    for (const char* name : {"ui#ru.xml", "ui#en.xml"})
        swapped.AddFile(name);
    lk::res::CStringsContainerHelper again = same;
    EXPECT_TRUE(same == again);
    EXPECT_FALSE(same == swapped);
}

TEST(StringsContainerHelper, BuildsTheContainerOfTheLanguageFiles)
{
    TempDir dir;
    WriteWholeFile(dir / "ui#en.xml", StringsDoc("<s id=\"1\">a</s><s id=\"2\">b</s><s id=\"3\">c</s>"));
    WriteWholeFile(dir / "ui#de.xml",
                   StringsDoc("<s id=\"1\">A</s><s id=\"2\">B</s><s id=\"3\">C</s><s id=\"4\">D</s><s id=\"5\">E</s>"));
    WriteWholeFile(dir / "ui.xml", StringsDoc(""));
    lk::res::CStringsContainerHelper helper;
    for (const char* name : {"ui#en.xml", "ui.xml", "ui#de.xml"})
        helper.AddFile(name);
    FileData container;
    helper.Build(container, lk::fs::CPath::FromNarrow(dir.Path()), false);
    ASSERT_NE(container.data, nullptr);
    EXPECT_EQ(container.kind, lk::fs::kFileDataHeap);
    const std::vector<uint8_t> bytes = Bytes(container);
    ASSERT_EQ(GetU32At(bytes, 0), 3u);
    // An entry takes 104 bytes: 96 for the name, 4 for the offset and 4 for the size. So the first
    // bindump starts at 316. English takes 4 + 12 + 24 = 40 bytes and German 4 + 20 + 40 = 64,
    // which gives a total of 420. The empty file takes no room, so its offset, 356, is also the
    // German one.
    const uint32_t first = 4 + 3 * 104;
    const uint32_t enSize = 4 + 6 * 2 + 3 * 8;
    const uint32_t deSize = 4 + 10 * 2 + 5 * 8;
    const struct
    {
        const char* language;
        uint32_t offset, size;
    } expected[] = {{"en", first, enSize}, {"", first + enSize, 0}, {"de", first + enSize, deSize}};
    for (size_t i = 0; i < 3; ++i)
    {
        const size_t at = 4 + 104 * i;
        lk::String<char, 88> name;
        ASSERT_TRUE(name.ReadFrom(bytes.data() + at, 96));
        EXPECT_STREQ(name.c_str(), expected[i].language);
        EXPECT_EQ(name.Capacity(), 88);
        // The stored name carries its hash already computed, the empty name included.
        EXPECT_NE(name.GetCachedHash(), 0);
        EXPECT_EQ(GetU32At(bytes, at + 96), expected[i].offset) << i;
        EXPECT_EQ(GetU32At(bytes, at + 100), expected[i].size) << i;
    }
    EXPECT_EQ(bytes.size(), first + enSize + deSize);

    std::vector<lk::res::StringsContainerEntry> entries;
    ASSERT_TRUE(lk::res::ReadStringsContainer(container, entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[2].language.Equals("de"));
    lk::fs::ReleaseFileData(&container);

    // One file that is missing, malformed or outside the folder spoils the whole build.
    WriteWholeFile(dir / "bad#fr.xml", "<?xml version=\"1.0\"?><s id=\"1>");
    for (const char* name : {"gone#it.xml", "bad#fr.xml", "../ui#en.xml"})
    {
        // Each bad name is added to a fresh copy of the good list, so it alone can be the reason
        // for the failure.
        lk::res::CStringsContainerHelper broken = helper;
        broken.AddFile(name);
        FileData none;
        broken.Build(none, lk::fs::CPath::FromNarrow(dir.Path()), false);
        EXPECT_EQ(none.data, nullptr) << name;
        EXPECT_EQ(none.size, 0u) << name;
    }
    FileData none;
    lk::res::CStringsContainerHelper().Build(none, lk::fs::CPath::FromNarrow(dir.Path()), false);
    EXPECT_EQ(none.data, nullptr);
}

TEST(StringsContainer, MalformedContainersAreRefused)
{
    // Some of the values below are chosen to wrap in 32 bits. 0x40000000 entries of 104 bytes come
    // to exactly 0, and an offset such as 232 plus 0xFFFFFFF0 comes to 216, which looks as if it
    // lay inside the block. A reader that adds or multiplies in 32 bits would accept them.
    const std::vector<uint8_t> good =
        TakeBytes(MakeContainer({{"en", "<s id=\"1\">one</s>"}, {"ru", "<s id=\"1\">odin</s>"}}));
    ForEachSpoilt(
        good,
        {
            {"short", [](std::vector<uint8_t>& b) { b.resize(3); }},
            {"no language", [](std::vector<uint8_t>& b) { PutU32At(b, 0, 0); }},
            {"entry table beyond the end", [](std::vector<uint8_t>& b) { PutU32At(b, 0, 0x40000000u); }},
            {"bindump beyond the end", [](std::vector<uint8_t>& b) { PutU32At(b, 4 + 104 + 100, 0xFFFFFFF0u); }},
            {"empty bindump past the end",
             [](std::vector<uint8_t>& b) {
                 // With a size of 0 nothing would be read from this offset, but it must still lie
                 // within the block.
                 PutU32At(b, 4 + 96, 0xFFFFFF00u);
                 PutU32At(b, 4 + 100, 0);
             }},
            {"bindump inside the entry table", [](std::vector<uint8_t>& b) { PutU32At(b, 4 + 96, 8); }},
            {"bindump at an odd offset", [](std::vector<uint8_t>& b) { PutU32At(b, 4 + 96, GetU32At(b, 4 + 96) + 1); }},
            {"name longer than its capacity", [](std::vector<uint8_t>& b) { b[4] = 200; }},
            {"bad bindump inside",
             [](std::vector<uint8_t>& b) { PutU32At(b, GetU32At(b, 4 + 104 + 96), 0x7FFFFFF0u); }},
        },
        [](const FileData& record, const char* what) {
            std::vector<lk::res::StringsContainerEntry> entries;
            EXPECT_FALSE(lk::res::ReadStringsContainer(record, entries)) << what;
            // In several cases the first entry is intact and only the second is bad, so the reader
            // must also drop what it has already gathered.
            EXPECT_TRUE(entries.empty()) << what;
        });
}
