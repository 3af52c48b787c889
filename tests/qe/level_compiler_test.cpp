// The level compiler: the sample's level against its reviewed golden data, the XML value rules, and the inputs it
// refuses with a named log line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "level_printer.h"
#include "qe/level_data.h"
#include "qe/level_fixture.h"

namespace qe::test
{
namespace
{
// Compiles level folders to binary data and checks the outcome from both sides, the error code or
// bytes and the values read back. The sample level is held against golden files, while the other
// fixture tests write a small level into a temporary folder, call Compile() and walk the objects
// through Level(). ParseGuid and the attribute readers are called directly, without a compile. The
// views read out of the compiled buffer, so a test has to stop on a failed compile before it uses
// them.
const std::string kSampleLevel = std::string(LK_SOURCE_DIR) + "/data/sample/levels/demo";
const std::string kGolden = std::string(LK_TEST_DATA_DIR) + "/qe/demo_level";

// The objects of the first scene, in order.
std::vector<CObjectView> SceneObjects(const CLevelView& level)
{
    // The count ends this walk, not the data: the step after the last object leaves a view past
    // the records, which is never stored. A group is one entry here, without its children. The
    // views point into m_Data, so the list is good only until the next Compile() releases that
    // buffer.
    std::vector<CObjectView> objects;
    const CSceneDataView scene = level.GetFirstScene();
    CObjectView object = scene.GetFirstObject();
    for (uint32_t i = 0; i < scene.GetObjectCount(); ++i, object = object.GetNext())
        objects.push_back(object);
    return objects;
}
} // namespace

TEST_F(LevelTest, SampleLevelCompilesToTheReviewedGoldenDataAndReadsBack)
{
    // The fixture's Compile() works on the temporary folder, so the sample goes to the compiler
    // directly and the validation that Compile() would add is done by hand below.
    ASSERT_EQ(m_Compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(kSampleLevel), m_Data), 0u);
    EXPECT_EQ(m_Data.kind, lk::fs::kFileDataHeapArray);
    const std::string golden = lk::test::ReadWholeFile(kGolden + ".qst");
    // Stopping on a size mismatch keeps the memcmp below inside both buffers.
    ASSERT_EQ(m_Data.size, golden.size());
    EXPECT_EQ(std::memcmp(m_Data.data, golden.data(), golden.size()), 0);
    ASSERT_EQ(ValidateLevelData(m_Data.data, m_Data.size, "sample"), 0u);

    // The reader walks every record back into the reviewed text.
    EXPECT_EQ(tools::PrintLevelData(Level()), lk::test::ReadWholeFile(kGolden + ".txt"));
    EXPECT_EQ(Level().GetDataSize(), m_Data.size);
    // Three scenes named directly, the three miniscenes through a group of the level file, two more after them.
    ASSERT_EQ(Level().GetSceneCount(), 8u);
    // Three steps from scene 0 reach index 3. The miniscenes hold indices 3 to 5, in the order of
    // their group, and scenes 6 and 7 follow.
    const CSceneDataView mini = Level().GetFirstScene().GetNext().GetNext().GetNext();
    EXPECT_EQ(mini.GetId().GetText(), "mini_chest");
    EXPECT_EQ(mini.GetFlags(), kSceneMiniscene);
    EXPECT_EQ(mini.GetNext().GetId().GetText(), "mini_niche");
    EXPECT_EQ(mini.GetNext().GetNext().GetId().GetText(), "mini_cabinet");
    // Four steps from index 3 reach index 7, the last of the eight scenes. Its end has to meet the
    // end of the data, so no stray bytes follow the records.
    const CSceneDataView last = mini.GetNext().GetNext().GetNext().GetNext();
    EXPECT_EQ(last.GetId().GetText(), "pond_hidden");
    EXPECT_EQ(last.GetRecord() + last.GetSize(), m_Data.data + m_Data.size);
}

TEST_F(LevelTest, LabelsArePaddedToWholeWordsAndKeepAZeroAfterTheirText)
{
    // The stored length is the text plus one zero, rounded up to four: 3 + 1 stays 4, 4 + 1
    // becomes 8 and 5 + 1 becomes 8. An empty label is the exception and takes no bytes at all,
    // yet still reads back as "".
    const std::vector<std::pair<std::string, uint32_t>> rows = {{"abc", 4}, {"abcd", 8}, {"abcde", 8}, {"", 0}};
    std::string objects;
    for (const auto& [label, length] : rows)
        objects += "<area id=\"a\" label=\"" + label + "\"><point offset=\"1 2\"/></area>";
    WriteSceneLevel(objects);
    ASSERT_EQ(Compile(), 0u);
    const std::vector<CObjectView> read = SceneObjects(Level());
    ASSERT_EQ(read.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(rows[i].first);
        EXPECT_EQ(read[i].GetLabelLength(), rows[i].second);
        EXPECT_STREQ(read[i].GetLabel(), rows[i].first.c_str());
        // These areas have no properties, so the label sits directly behind the header and its
        // padded length alone decides where the kind record starts.
        EXPECT_EQ(read[i].GetKindRecord(), read[i].GetRecord() + kObjectHeaderSize + rows[i].second);
        EXPECT_EQ(read[i].GetPointY(0), 2.0f);
    }
}

TEST(ParseGuid, ReadsSixBitDigitsLeastSignificantFirst)
{
    // Digit number n is shifted left by 6 * n bits. In "a1" the 'a' counts 37 and the '1' counts
    // 2, giving 37 + 2 * 64 = 165. A character outside the digits, such as '?', adds 0 instead of
    // failing. The eleventh digit starts at bit 60, so only its low four bits fit.
    const std::vector<std::pair<std::string, uint64_t>> rows = {
        {"1", 2},
        {"A", 11},
        {"+/", 63},
        {"", 0},
        {"a1", 37 + (2 << 6)},
        {"?", 0},
        {"z", 62},
        // Eleven digits fill the 64 bits; further digits are lost.
        {std::string(11, '+'), ~uint64_t{0}},
        {std::string(12, '+'), ~uint64_t{0}},
    };
    for (const auto& [text, guid] : rows)
        EXPECT_EQ(ParseGuid(text), guid) << text;
}

TEST_F(LevelTest, KindRecordsFollowTheXmlValueRules)
{
    struct Row
    {
        const char* attributes;
        lk::misc::Color color;
        float x, y;
        // Only the exact text "true" gives 1; the rows with "True" and "1" expect 0.
        uint32_t flipH;
    };
    // A colour is either '#' with up to four decimals, the alpha first, or one signed integer with
    // the alpha in its top byte. So -16777216, which is 0xFF000000, is opaque black, and 16711680,
    // which is 0x00FF0000, is red with alpha 0. Channels left out after '#' become 255, as "#10"
    // shows, whereas an empty or absent colour is all zeros. An offset with one number leaves y at
    // 0, and a third number is ignored.
    const std::vector<Row> rows = {
        {R"(color="#128 255 0 0")", {255, 0, 0, 128}, 0, 0, 0},
        {R"(color="-16777216")", {0, 0, 0, 255}, 0, 0, 0},
        {R"(color="16711680")", {255, 0, 0, 0}, 0, 0, 0},
        {R"(color="#10")", {255, 255, 255, 10}, 0, 0, 0},
        {R"(color="")", {0, 0, 0, 0}, 0, 0, 0},
        {"", {0, 0, 0, 0}, 0, 0, 0},
        {R"(color="-1" flip_h="True" offset="5")", {255, 255, 255, 255}, 5, 0, 0},
        {R"(color="-1" flip_h="true" offset="1.5 2.5 9")", {255, 255, 255, 255}, 1.5f, 2.5f, 1},
        {R"(color="-1" flip_h="1" offset="")", {255, 255, 255, 255}, 0, 0, 0},
    };
    std::string objects;
    for (const Row& row : rows)
        objects += std::string("<image id=\"i\" ") + row.attributes + "/>";
    WriteSceneLevel(objects);
    ASSERT_EQ(Compile(), 0u);
    const std::vector<CObjectView> read = SceneObjects(Level());
    ASSERT_EQ(read.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(rows[i].attributes);
        const ImageRecord image = read[i].GetImage();
        EXPECT_EQ(image.color, rows[i].color);
        EXPECT_EQ(image.x, rows[i].x);
        EXPECT_EQ(image.y, rows[i].y);
        EXPECT_EQ(image.flipH, rows[i].flipH);
        // No row sets an angle, so this pins the value of an absent one.
        EXPECT_EQ(image.angle, 0.0f);
    }
}

TEST_F(LevelTest, AnimationFlagsOfClipsAndVideos)
{
    // The checks below go by position: clips at indices 0 to 2, videos at 3 to 6. Inserting an
    // element shifts them.
    WriteSceneLevel(
        R"(<clip id="absent"/><clip id="empty" animation_flags=""/><clip id="two" animation_flags="2"/>)"
        R"(<video id="absent"/><video id="empty" animation_flags=""/><video id="loops" animation_flags="2"/>)"
        R"(<video id="both" animation_flags="3" angle="0.5"/>)");
    ASSERT_EQ(Compile(), 0u);
    const std::vector<CObjectView> read = SceneObjects(Level());
    ASSERT_EQ(read.size(), 7u);
    // A clip without the attribute plays from the start; an empty one does not.
    EXPECT_EQ(read[0].GetClip().playsFromStart, 1u);
    // An empty attribute counts as the number 0, which is not the same as leaving it out: only the
    // absent one falls back to playing.
    EXPECT_EQ(read[1].GetClip().playsFromStart, 0u);
    EXPECT_EQ(read[2].GetClip().playsFromStart, 0u);
    // For videos bit 0 means plays and bit 1 means loops, so 2 gives {0, 1} and 3 gives {1, 1}.
    // Unlike a clip, a video without the attribute does not play.
    const std::vector<std::pair<uint32_t, uint32_t>> playsLoops = {{0, 0}, {0, 0}, {0, 1}, {1, 1}};
    for (size_t i = 0; i < playsLoops.size(); ++i)
    {
        const VideoRecord video = read[3 + i].GetVideo();
        EXPECT_EQ(video.plays, playsLoops[i].first) << i;
        EXPECT_EQ(video.loops, playsLoops[i].second) << i;
    }
    EXPECT_EQ(read[6].GetVideo().angle, 0.5f);
}

TEST(LevelAttributes, IntegersKeepTheirValueWhenAbsentAndPairsFillZeros)
{
    lk::core::CSettings document;
    ASSERT_TRUE(
        document.LoadXmlString(R"(<?xml version="1.0"?><e empty="" twelve=" 12x" word="ab" pair="3" bad="-"/>)"));
    const lk::core::CSettingsGroup& e = document.GetFirstGroup();
    // The 7 stands for a caller's default. An absent attribute succeeds and leaves it alone, so
    // callers must set the variable before the call.
    int32_t value = 7;
    EXPECT_TRUE(ReadIntAttribute(e, lk::core::SettingsName("absent"), value));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(ReadIntAttribute(e, lk::core::SettingsName("empty"), value));
    EXPECT_EQ(value, 0);
    // Leading blanks are skipped and the text after the digits is dropped, so " 12x" reads as 12.
    EXPECT_TRUE(ReadIntAttribute(e, lk::core::SettingsName("twelve"), value));
    EXPECT_EQ(value, 12);
    // A text without a leading number fails and leaves the value as it was, here the 12 of the
    // previous call.
    EXPECT_FALSE(ReadIntAttribute(e, lk::core::SettingsName("word"), value));
    EXPECT_EQ(value, 12);

    // Starting at 9 shows that the pair reader writes both outputs even when the attribute gives
    // only one number.
    float a = 9, b = 9;
    EXPECT_TRUE(ReadFloatPair(e, lk::core::SettingsName("pair"), a, b));
    EXPECT_EQ(a, 3.0f);
    EXPECT_EQ(b, 0.0f);
    // Unlike the integer reader, the pair reader overwrites its outputs when the attribute is
    // absent: the 3 from the call before becomes 0.
    EXPECT_TRUE(ReadFloatPair(e, lk::core::SettingsName("absent"), a, b));
    EXPECT_EQ(a, 0.0f);
    EXPECT_FALSE(ReadFloatPair(e, lk::core::SettingsName("bad"), a, b));
}

TEST_F(LevelTest, InputThatWouldBreakTheDataFailsWithANamedLogLine)
{
    // One character more than the 87 a text field can hold.
    const std::string longId(88, 'x');
    struct Row
    {
        std::string level; // empty: one scene "s"
        std::string scene; // the file s.xml; empty: none
        // Searched for as a part of the message, so a row may leave out the file name or stop in
        // the middle of a long value.
        std::string error;
    };
    const std::string level = "<level id=\"l\"><scenes><scene id=\"s\"/></scenes></level>";
    // Wraps the objects in a well-formed scene "s", so that a row fails for the one thing it puts
    // in.
    auto scene = [](const std::string& objects, const std::string& attributes = "") {
        return "<scene id=\"s\"" + attributes + "><objects>" + objects + "</objects></scene>";
    };
    const std::vector<Row> rows = {
        {"", scene("<group id=\"g\"><item id=\"x\"/></group>"),
         "s.xml: element <item id=\"x\"> is no object (group, area, image, clip or video)"},
        {"", "", "s.xml: the scene file of \"s\" cannot be read or parsed"},
        {"", "<scene id=\"s><objects/></scene>", "s.xml: the scene file of \"s\" cannot be read or parsed"},
        {"", "<scene id=\"other\"><objects/></scene>", "s.xml: no element <scene id=\"s\">"},
        {"", "<scene id=\"s\"/>", "s.xml: <scene id=\"s\"> has no element \"objects\""},
        {"", scene("<area id=\"a\" object_flags=\"abc\"/>"),
         "s.xml: <area id=\"a\"> attribute \"object_flags\" (\"abc\") is no number"},
        {"", scene("<image id=\"i\" angle=\"x\"/>"),
         "s.xml: <image id=\"i\"> attribute \"angle\" (\"x\") is no number"},
        {"", scene("<area id=\"a\"><point offset=\"x y\"/></area>"),
         "s.xml: <point> attribute \"offset\" (\"x y\") is no number"},
        // Beyond a float's range a number would be infinite.
        {"", scene("<area id=\"a\"><point offset=\"1e39 0\"/></area>"),
         "s.xml: <point> attribute \"offset\" (\"1e39 0\") is not a finite number"},
        {"", scene("<image id=\"i\" angle=\"-1e300\"/>"), "attribute \"angle\" (\"-1e300\") is not a finite number"},
        {"", scene("<clip id=\"c\" animation_flags=\"on\"/>"), "attribute \"animation_flags\" (\"on\") is no number"},
        {"", scene("<video id=\"v\" color=\"#1 x\"/>"), "attribute \"color\" (\"#1 x\") is no colour"},
        {"", scene("", " flags=\"start\""), "s.xml: <scene id=\"s\"> attribute \"flags\" (\"start\") is no number"},
        {"", scene("", " size=\"wide\""), "attribute \"size\" (\"wide\") is no number"},
        {"", scene("<image id=\"" + longId + "\"/>"), "attribute \"id\" (\"xxxx"},
        {"", scene("<image id=\"i\" image_id=\"" + longId + "\"/>"), "is longer than 87 characters"},
        {"", scene("<area id=\"a\"><properties><property key=\"k\" value=\"" + longId + "\"/></properties></area>"),
         "<property> attribute \"value\""},
        {"", scene("", " packages=\"" + std::string(248, 'p') + "\""), "is longer than 247 characters"},
        {"<level><scenes><scene id=\"../s\"/></scenes></level>", scene(""),
         "level.xml: the scene id \"../s\" is no file name of the level folder"},
        {"<level><scenes><scene/></scenes></level>", scene(""), "the scene id \"\" is no file name"},
        {"<level id=\"" + longId + "\"/>", "", "level.xml: <level id=\"" + longId.substr(0, 10)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.error);
        // The file of the previous row would otherwise survive into a row that wants no scene
        // file, and that row would fail for another reason or not at all.
        std::filesystem::remove(m_Dir / "s.xml");
        Write("level.xml", row.level.empty() ? level : row.level);
        if (!row.scene.empty())
            Write("s.xml", row.scene);
        // Every refusal gives the same code, so only the error text tells the rows apart.
        EXPECT_EQ(Compile(), 0x80000006u);
        // A failed compile hands out no partial data.
        EXPECT_EQ(m_Data.data, nullptr);
        EXPECT_NE(m_Compiler.GetError().find(row.error), std::string::npos) << m_Compiler.GetError();
        // The log line has to carry the whole error text behind its prefix, not just the part the
        // row names.
        EXPECT_NE(LogText().find("[qe][3]: " + m_Compiler.GetError()), std::string::npos);
    }
}

TEST_F(LevelTest, TextsThatFillTheirFieldsAndHugeFiniteCoordinatesCompileWhole)
{
    // 87 characters fill a text field, 247 a package list: one less than the capacity, for the terminating zero.
    const std::string id(87, 'i'), asset(87, 'a'), key(87, 'k'), value(87, 'v'), packages(247, 'p');
    // One image fills the id, asset, key and value fields at once, so a terminator written one
    // byte too far, or a character cut off, would show in the comparisons below.
    WriteSceneLevel("<image id=\"" + id + "\" image_id=\"" + asset + "\"><properties><property key=\"" + key +
                        "\" value=\"" + value + "\"/></properties></image>" +
                        "<area id=\"far\"><point offset=\"3e38 -3e38\"/></area>",
                    " packages=\"" + packages + "\"");
    ASSERT_EQ(Compile(), 0u) << m_Compiler.GetError();
    const CSceneDataView scene = Level().GetFirstScene();
    EXPECT_EQ(scene.GetHeader().packages.c_str(), packages);
    const std::vector<CObjectView> read = SceneObjects(Level());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].GetId().GetText(), id);
    EXPECT_EQ(std::string(read[0].GetImage().imageId.c_str()), asset);
    EXPECT_EQ(read[0].GetPropertyKey(0).GetText(), key);
    EXPECT_EQ(read[0].GetPropertyValue(0).GetText(), value);
    // 3e38 is still below the largest float, about 3.4e38, while the 1e39 of the refused rows is
    // above it.
    EXPECT_EQ(read[1].GetPointX(0), 3e38f);
    EXPECT_EQ(read[1].GetPointY(0), -3e38f);
}

TEST_F(LevelTest, StagingGrowsForARecordLargerThanItsFirstSize)
{
    // 20000 points are 160000 bytes, more than the 131072 the staging buffer starts with.
    std::string points;
    // Each point carries its own index as x, so a point lost or moved while the buffer grows
    // changes the value read at the end.
    for (int i = 0; i < 20000; ++i)
        points += "<point offset=\"" + std::to_string(i) + " 1\"/>";
    WriteSceneLevel("<area id=\"big\">" + points + "</area><image id=\"after\"/>");
    ASSERT_EQ(Compile(), 0u);
    const std::vector<CObjectView> read = SceneObjects(Level());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].GetArea().pointCount, 20000u);
    EXPECT_EQ(read[0].GetPointX(19999), 19999.0f);
    // An object behind the large one shows that the area's size was recorded correctly and that
    // writing went on properly after the growth.
    EXPECT_EQ(read[1].GetId().GetText(), "after");
}

TEST_F(LevelTest, ADocumentWithoutLevelGivesAnEmptyLevel)
{
    // A missing level element is no error, in contrast to a missing scene element: the result is
    // the two headers with an empty id and no scenes.
    Write("level.xml", "<other id=\"x\"/>");
    ASSERT_EQ(Compile(), 0u);
    EXPECT_EQ(m_Data.size, kFileHeaderSize + kLevelHeaderSize);
    EXPECT_EQ(Level().GetId().GetText(), "");
    EXPECT_EQ(Level().GetSceneCount(), 0u);
    EXPECT_EQ(Level().GetLevelSize(), kLevelHeaderSize);
}
} // namespace qe::test
