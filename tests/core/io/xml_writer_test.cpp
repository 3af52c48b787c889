/*
 * Writes XML through CXmlWriter and CXmlWriterElement, then compares the exact text or reads it
 * back with the project's own parser and settings loader. An element writes its end when closed or
 * destroyed, so the nested scopes in these tests decide where end tags fall, and a document is
 * complete only after they are left. Text copies the output from memory, while the file tests save
 * it into a temporary folder and also check what a failed save leaves behind.
 */
#include "core/io/xml_writer.h"

#include "core/misc/text.h"
#include "core/misc/xml_reader.h"
#include "core/settings/settings.h"

#include "core/fs/temp_tree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using lk::misc::CXmlWriter;
using lk::misc::CXmlWriterElement;

std::string Text(const CXmlWriter& writer)
{
    // The writer allocates the buffer and the caller releases it with free. The text is taken by
    // its size, without counting on a terminating NUL.
    void* data = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(writer.CopyToBuffer(&data, &size));
    std::string text(static_cast<const char*>(data), size);
    std::free(data);
    return text;
}

class XmlWriterFiles : public ::testing::Test
{
protected:
    lk::test::TempDir m_Dir;
};

TEST(XmlWriter, WritesOneElementPerLine)
{
    CXmlWriter writer(true);
    {
        CXmlWriterElement root(&writer, "root");
        root.WriteAttribute("a", "1");
        {
            // The inner scope ends the item before the root is closed; otherwise the root's end
            // tag would come first. An element without content ends in "/>", while the root, which
            // has a child, gets a separate end tag.
            CXmlWriterElement item = CXmlWriterElement::BeginChild(&root, "item");
            item.WriteAttribute("x", "y");
        }
        root.Close();
        // Together with the destructor at the end of the scope this makes three closings of one
        // element.
        root.Close(); // the end is written once
    }
    EXPECT_EQ(Text(writer), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root a=\"1\" >\n<item x=\"y\" />\n</root>\n");

    CXmlWriter bare(false);
    EXPECT_EQ(Text(bare), "");
    CXmlWriterElement(&bare, "e").Close();
    EXPECT_EQ(Text(bare), "<e />\n");
}

TEST(XmlWriter, AttributeValuesAreEscapedOnce)
{
    CXmlWriter writer(false);
    {
        CXmlWriterElement e(&writer, "e");
        // Input that already looks escaped is taken literally: the & of "&amp;" is escaped again,
        // giving "&amp;amp;", so a reader gets back the very characters that were passed in.
        e.WriteAttribute("raw", "a\"b&amp;");
        e.WriteAttributeW("esc", u"a\"b<&\u00e9");
    }
    EXPECT_EQ(Text(writer), "<e raw=\"a&quot;b&amp;amp;\" esc=\"a&quot;b&lt;&amp;\xC3\xA9\" />\n");
}

// What the reader reports of a document: attribute values and element texts, in document order.
struct ReadBack
{
    std::vector<std::string> values;
    std::vector<std::string> texts;
};

bool ReadBackXml(const std::string& document, ReadBack& out)
{
    // The callbacks capture nothing and reach the result through the user pointer. Values and
    // texts come with a length, which is used instead of looking for a terminator.
    const auto onAttribute = [](void* user, lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan&,
                                const lk::misc::XmlSpan& value, bool) {
        static_cast<ReadBack*>(user)->values.emplace_back(value.text, value.length);
        return true;
    };
    const auto onText = [](void* user, lk::misc::XmlLevel* levels, uint32_t depth, bool) {
        static_cast<ReadBack*>(user)->texts.emplace_back(levels[depth].text, levels[depth].textLength);
        return true;
    };
    return lk::misc::ParseXml(document.data(), document.size(), &out, nullptr, onAttribute, nullptr, nullptr, onText);
}

TEST(XmlWriter, EveryValueReadsBackThroughEveryWritingPath)
{
    // Each character that needs escaping alone and among others, texts that look escaped or like markup
    // already, and text beyond ASCII.
    const std::string values[] = {"&",
                                  "<",
                                  ">",
                                  "\"",
                                  "'",
                                  "\t",
                                  "\n",
                                  "\r",
                                  "\x01",
                                  "\x1F",
                                  "Tom & Jerry",
                                  "&amp; &lt; &#65; &#x41; &nbsp; &",
                                  "a=\"1\" b='2' />",
                                  "</e><x y=\"",
                                  "<!-- -->",
                                  "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                                  ""};
    CXmlWriter writer(true);
    {
        CXmlWriterElement root(&writer, "r");
        for (const std::string& value : values)
        {
            // The item is destroyed at the end of each pass, so the items become siblings and not
            // a nest.
            CXmlWriterElement item(&root, "i");
            item.WriteAttribute("narrow", value.c_str());
            item.WriteAttributeW("wide", lk::Utf8ToWide(value));
            // The text goes to the writer and not to the element, so the start tag has to be ended
            // first, or the text would land inside it.
            item.EndStartTag();
            writer.WriteText(lk::Utf8ToWide(value));
        }
    }
    ReadBack read;
    ASSERT_TRUE(ReadBackXml(Text(writer), read)) << Text(writer);
    // Each item has two attributes, narrow before wide, and the root has none, so case i is found
    // at 2i and 2i + 1. There is one text for each item: the root reports none.
    ASSERT_EQ(read.values.size(), 2 * std::size(values));
    ASSERT_EQ(read.texts.size(), std::size(values));
    for (size_t i = 0; i < std::size(values); ++i)
    {
        EXPECT_EQ(read.values[2 * i], values[i]) << "WriteAttribute, case " << i;
        EXPECT_EQ(read.values[2 * i + 1], values[i]) << "WriteAttributeW, case " << i;
        // The start tag's line feed comes before the text.
        EXPECT_EQ(read.texts[i], "\n" + values[i]) << "WriteText, case " << i;
    }

    // Bytes that are not UTF-8 can't stand in a UTF-8 file: they become U+FFFD, and the rest still reads back.
    CXmlWriter bad(true);
    // 0xE0 opens a three-byte sequence, but a quote follows. The quote must not be swallowed with
    // the broken byte: it is still escaped and comes back after U+FFFD. The temporary element is
    // destroyed at the end of the statement, which completes the document.
    CXmlWriterElement(&bad, "e").WriteAttribute("v", "ok\xE0\"");
    ReadBack badRead;
    ASSERT_TRUE(ReadBackXml(Text(bad), badRead)) << Text(bad);
    EXPECT_EQ(badRead.values, std::vector<std::string>{"ok\xEF\xBF\xBD\""});
}

TEST(XmlWriter, TextIsSplitAcrossBlocks)
{
    CXmlWriter writer(false);
    const std::string full(CXmlWriter::kBlockSize - 3, 'a');
    writer.Write(full.c_str());
    writer.Write("bcd", 3); // fills the first block exactly
    EXPECT_EQ(writer.GetSize(), CXmlWriter::kBlockSize);
    // The length limits the write to "e", the first byte of a second block. The copied text must
    // join both blocks without a gap, hence "bcde" at its end.
    writer.Write("efg", 1);
    const std::string text = Text(writer);
    ASSERT_EQ(text.size(), CXmlWriter::kBlockSize + 1);
    EXPECT_EQ(text.substr(text.size() - 4), "bcde");
}

TEST_F(XmlWriterFiles, SavedOutputReadsBackAsSettings)
{
    CXmlWriter writer(true);
    {
        CXmlWriterElement root(&writer, "GameSettings");
        root.WriteAttribute("fullscreen", "true");
        root.WriteAttributeW("current_profile_uid", u"<Bob & \"Alice\">\n");
        // The profile is declared after the root and so destroyed before it, which puts the end
        // tags in the right order. Both are written before the save below.
        CXmlWriterElement profile(&root, "profile");
        profile.WriteAttribute("id", "7");
    }
    const std::string path = m_Dir / "settings.xml";
    ASSERT_TRUE(writer.SaveToFile(path));
    ASSERT_TRUE(writer.Save(lk::Utf8ToWide(path))); // saving twice gives the same file

    lk::core::CSettings settings;
    ASSERT_TRUE(settings.LoadXml(path));
    const lk::core::CSettingsGroup& root = settings.GetGroup("GameSettings");
    EXPECT_EQ(root.GetValue("current_profile_uid"), "<Bob & \"Alice\">\n");
    bool fullscreen = false;
    EXPECT_TRUE(root.GetValueAs("fullscreen", fullscreen));
    EXPECT_TRUE(fullscreen);
    EXPECT_EQ(root.GetGroup("profile").GetValue("id"), "7");
    // A single name in the folder shows that neither save left a temporary.
    EXPECT_EQ(lk::test::FolderNames(m_Dir.Path()), std::vector<std::string>{"settings.xml"});
}

TEST_F(XmlWriterFiles, FailedSavesAreReportedAndLoseNothing)
{
    CXmlWriter writer(true);
    CXmlWriterElement(&writer, "e").Close();
    // The message goes to stderr and is captured to check its text. It names the path with a
    // forward slash although a backslash was passed, so the separator is converted before the file
    // is opened.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writer.SaveToFile(m_Dir / "missing\\settings.xml"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[xmlwriter][3]: Cannot open file to save (\"" + m_Dir / "missing/settings.xml\")"),
              std::string::npos)
        << err;
    EXPECT_FALSE(writer.SaveToFile("/proc/lk_no_such_dir/settings.xml"));

    // The rename over a folder fails after the whole text was written: the target stays, no temporary is left.
    const std::string target = m_Dir / "occupied";
    // A file inside keeps the folder from being empty, and reading it afterwards shows that the
    // folder was not replaced.
    lk::test::WriteWholeFile(target + "/keep", "old");
    EXPECT_FALSE(writer.SaveToFile(target));
    EXPECT_EQ(lk::test::ReadWholeFile(target + "/keep"), "old");
    EXPECT_EQ(lk::test::FolderNames(m_Dir.Path()), std::vector<std::string>{"occupied"});

    // A good save replaces the old file whole.
    const std::string file = m_Dir / "file.xml";
    // The old content is longer than the new, so writing over it in place without cutting it would
    // leave a tail, and the comparison would fail.
    lk::test::WriteWholeFile(file, "previous content that is longer than the new one");
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(writer.SaveToFile(file));
    EXPECT_EQ(lk::test::ReadWholeFile(file), Text(writer));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the replacement keeps the replaced file's permissions";
}

TEST_F(XmlWriterFiles, PathsTakeEitherSeparatorAndAnyFolderCase)
{
    CXmlWriter writer(false);
    CXmlWriterElement(&writer, "e").Close();
    std::filesystem::create_directory(m_Dir / "Profiles");
    // Linux tells "profiles" from "Profiles", so the save must find the existing folder by a
    // comparison that ignores case. Reading through the real name proves that the file landed
    // there.
    ASSERT_TRUE(writer.SaveToFile(m_Dir / "profiles\\settings.xml"));
    EXPECT_EQ(lk::test::ReadWholeFile(m_Dir / "Profiles/settings.xml"), "<e />\n");
}

} // namespace
