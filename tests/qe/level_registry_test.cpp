// The level registry over a "levels" folder of its own: bindumps before XML files, XML files at any depth, duplicate
// ids, broken files left out, scanning again; level descriptions from paths and from level ids, the bindump writer's
// round trip, and a table of malformed bindumps that must be refused whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/misc/little_endian.h"
#include "core/time/time_system.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/level_fixture.h"
#include "qe/level_reader.h"
#include "qe/level_registry.h"
#include "qe/scene.h"
#include "res/files_factory.h"
#include "res/res_fixture.h"

namespace
{
using qe::CLevelDescription;
using qe::CLevelRegistry;
using qe::LevelText;

// The sample's demo level as the bindump the tools write: its golden level bytes, then its script bytes.
std::vector<uint8_t> DemoBindump()
{
    // The order is part of the format: the script bytes follow the level bytes directly.
    // MalformedBindumpsAreRefused reads the place where they meet from the word at byte 4 and cuts
    // or patches the data there.
    std::vector<uint8_t> bytes = qe::test::GoldenBytes("demo_level.qst");
    const std::vector<uint8_t> script = qe::test::GoldenBytes("demo_script.qsc");
    bytes.insert(bytes.end(), script.begin(), script.end());
    return bytes;
}

// The helpers write and read under m_Dir/work, and the relative paths the tests hand to the code,
// such as levels/lv/level.xml, mean files in that same folder. Names given to the helpers are
// therefore relative to it and may also lie outside "levels".
class LevelRegistryTest : public lk::test::ResTest
{
protected:
    // The registry and the files factory are singletons and would carry one test's state into the
    // next. Destroy also runs here after tests that made no registry or ended it themselves, so it
    // has to accept having nothing to destroy. The base class comes last because its part of the
    // setup lies beneath both.
    void TearDown() override
    {
        CLevelRegistry::Destroy();
        lk::res::CFilesFactory::DestroyInstance();
        ResTest::TearDown();
    }

    void WriteFile(const std::string& name, const std::string& text)
    {
        // Missing parent folders are created, so a test can name a path like
        // levels/deep/er/two/level.xml directly. An existing file is replaced with its old length
        // gone, which the malformed bindump loop needs when a short case follows a long one.
        const std::filesystem::path path = std::filesystem::path(m_Dir / "work") / name;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps the bytes as given on platforms that translate line ends. The stream
        // is a temporary, so the file is flushed and closed at the end of this statement, before a
        // test reads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // Building the string from iterators keeps zero bytes, which bindumps contain; going
        // through a C string would stop at the first one.
        WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // A level of one scene "s" (the start scene, guid "1") with one area "a", in the folder.
    void WriteLevel(const std::string& folder, const std::string& id, const std::string& sceneId = "s")
    {
        // The folder and the level id are independent, so a test can put the same id in two
        // folders or an id with "../" in a harmless folder. The scene id also names the scene's
        // file, which has to lie beside level.xml. Nothing is escaped, so ids must be free of XML
        // special characters.
        WriteFile(folder + "/level.xml", std::string(qe::test::kXmlDeclaration) + "<level id=\"" + id +
                                             "\" packages=\"\"><scenes><scene id=\"" + sceneId +
                                             "\"/></scenes></level>");
        WriteFile(folder + "/" + sceneId + ".xml",
                  std::string(qe::test::kXmlDeclaration) + "<scene id=\"" + sceneId +
                      "\" guid=\"1\" flags=\"1\" size=\"100 100\"><objects><area id=\"a\" guid=\"2\">"
                      "<point offset=\"0 0\"/><point offset=\"10 0\"/><point offset=\"10 10\"/></area></objects>"
                      "<scripts/></scene>");
    }
    // Needs a live registry, as the instance is not checked for null. The ids come in the order of
    // the registry's own container and the tests compare that order too: "other" is expected
    // before "same".
    std::vector<std::string> Ids() const
    {
        std::vector<std::string> ids;
        for (const auto& [id, description] : CLevelRegistry::GetInstance()->GetDescriptions())
            ids.emplace_back(id.c_str());
        return ids;
    }
    std::vector<uint8_t> ReadBytes(const std::string& name) const
    {
        const std::string text = lk::test::ReadWholeFile(std::filesystem::path(m_Dir / "work") / name);
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    // Copies the bytes out, so the result stays valid when the description loads something else or
    // goes away.
    static std::vector<uint8_t> Bytes(const lk::fs::FileData& data) { return {data.data, data.data + data.size}; }
};

TEST_F(LevelRegistryTest, CreateMakesTheActionsTimeLineOnceAndDestroyEndsTheRegistry)
{
    CLevelRegistry::Create();
    CLevelRegistry* registry = CLevelRegistry::GetInstance();
    ASSERT_NE(registry, nullptr);
    const lk::core::CTimeLine* actions = lk::core::GetTimeSystem()->FindTimeLine(lk::core::TimeLineName("qe_actions"));
    ASSERT_NE(actions, nullptr);
    // The line hangs directly under the root, not under another time line.
    EXPECT_EQ(actions->m_Parent, lk::core::GetTimeSystem()->GetRoot());
    CLevelRegistry::Destroy();
    CLevelRegistry::Create();
    // The same pointer as before shows two things: Destroy left the time line in place, and the
    // second Create found it by name instead of adding another.
    EXPECT_EQ(lk::core::GetTimeSystem()->FindTimeLine(lk::core::TimeLineName("qe_actions")), actions)
        << "an existing time line is kept";
    // Create on a live registry does not count up: after two calls in a row, the single Destroy
    // below must still end it.
    CLevelRegistry::Create();
    CLevelRegistry::Destroy();
    EXPECT_EQ(CLevelRegistry::GetInstance(), nullptr);
}

TEST_F(LevelRegistryTest, BindumpsWinOverLevelFilesWhichAreFoundAtAnyDepth)
{
    WriteLevel("levels/one", "one");
    WriteLevel("levels/deep/er/two", "two");
    // The text is no XML either, so reading this file by mistake would show up as a failed load
    // and not as a third level.
    WriteFile("levels/three.xml", "a level file must be named level.xml");
    CLevelRegistry::Create();
    CLevelRegistry* registry = CLevelRegistry::GetInstance();
    registry->ScanLevels(false);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"one", "two"}));
    // The log tells which source a level came from, which the list of ids alone cannot show.
    EXPECT_NE(LogText().find("level 'two' from the XML file"), std::string::npos);

    // Without rescan the registry keeps what it has; with it the bindump is all that counts.
    WriteBytes("levels/_b_level_demo.xml", DemoBindump());
    registry->ScanLevels(false);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"one", "two"}));
    // The rescan drops "one" and "two" although their files are still there: once a bindump is
    // found, the XML files no longer add levels.
    registry->ScanLevels(true);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"demo"}));
    EXPECT_NE(LogText().find("level 'demo' from the bindump"), std::string::npos);
    // Loading goes by the registry's entries, not by the folder, so "one" is gone even though
    // levels/one/level.xml still exists.
    EXPECT_EQ(registry->LoadLevel(LevelText("one"), nullptr, nullptr), nullptr);

    std::unique_ptr<qe::CLevel> level = registry->LoadLevel(LevelText("demo"), nullptr, nullptr);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetSceneCount(), 8u);
    EXPECT_TRUE(level->HasScript());
    ASSERT_NE(level->GetStartScene(), nullptr);
    EXPECT_STREQ(level->GetStartScene()->GetId().c_str(), "scene_a");
}

TEST_F(LevelRegistryTest, ADuplicateIdTakesTheLaterFileAndABrokenFileIsLeftOut)
{
    // Both levels have the id "same" but differ in the name of their one scene, so the scene found
    // later tells which file was kept.
    WriteLevel("levels/a", "same", "first");
    WriteLevel("levels/b", "same", "second");
    WriteLevel("levels/c", "other");
    // The level names a scene whose file missing.xml does not exist in its folder, so it fails
    // while being compiled and never reaches the registry.
    WriteFile("levels/d/level.xml", std::string(qe::test::kXmlDeclaration) +
                                        "<level id=\"bad\"><scenes><scene id=\"missing\"/></scenes></level>");
    CLevelRegistry::Create();
    CLevelRegistry::GetInstance()->ScanLevels(false);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"other", "same"}));
    std::unique_ptr<qe::CLevel> level = CLevelRegistry::GetInstance()->LoadLevel(LevelText("same"), nullptr, nullptr);
    ASSERT_NE(level, nullptr);
    EXPECT_NE(level->FindScene(LevelText("second")), nullptr) << "the later file wins";
    const std::string log = LogText();
    // Two files sharing one id give exactly one report, made when the second is met.
    EXPECT_EQ(lk::test::CountOf(log, "Level 'same' is not unique"), 1u);
    // Two messages belong to one broken file: the description reports the failed data, then the
    // scan reports the level it leaves out. Paths found by the scan start with "./", unlike those
    // a test passes to LoadFromPath itself.
    EXPECT_NE(log.find("Can not load level data for path './levels/d/level.xml'"), std::string::npos) << log;
    EXPECT_NE(log.find("Can not load level from './levels/d/level.xml'"), std::string::npos);
}

// A level id is the registry's key and names the level's folder and bindump: one folder name, whole.
TEST_F(LevelRegistryTest, TheScanRefusesLevelIdsThatAreNoSingleFolderName)
{
    const auto withId = [](const std::string& id) {
        std::vector<uint8_t> bytes = DemoBindump();
        uint8_t* field = bytes.data() + qe::kLevelHeaderOffset;
        // The old id has to be cleared first, or its tail would stay behind a shorter one: ".."
        // copied over "demo" would leave the bytes "..mo" in the field.
        std::fill(field, field + qe::kTextFieldSize, uint8_t{0});
        // The stored length is the full size of the string, so "demo" plus a zero byte plus "evil"
        // is stored as 9, not 4. That is why this id is built below with an explicit length; from
        // the bare literal, std::string would stop at the zero.
        lk::misc::PutU16(field, static_cast<uint16_t>(id.size()));
        lk::misc::PutU16(field + 2, 88);
        // The text begins 8 bytes into the field, after the two 16-bit values written above.
        std::copy(id.begin(), id.end(), field + 8);
        return bytes;
    };
    WriteBytes("levels/_b_level_demo.xml", DemoBindump());
    // Listed after the real level, each would replace it or name a path outside "levels".
    const std::vector<std::string> ids = {
        std::string("demo\0evil", 9), "../demo", "a/demo", "..", ".", "de\x01mo", "de\x7Fmo"};
    // The files are numbered in the order of the ids, so _b_level_e0.xml holds the id with the
    // zero byte, which the log check below relies on.
    for (size_t i = 0; i < ids.size(); ++i)
        WriteBytes("levels/_b_level_e" + std::to_string(i) + ".xml", withId(ids[i]));
    CLevelRegistry::Create();
    CLevelRegistry::GetInstance()->ScanLevels(false);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"demo"}));
    std::unique_ptr<qe::CLevel> level = CLevelRegistry::GetInstance()->LoadLevel(LevelText("demo"), nullptr, nullptr);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetSceneCount(), 8u) << "the real level";
    const std::string log = LogText();
    // One refusal per written id: a count of 6 would mean that one of the seven got through.
    EXPECT_EQ(lk::test::CountOf(log, "its id is no single folder name"), ids.size()) << log;
    EXPECT_NE(log.find("Refused the level id 'demo' and what follows a zero byte"), std::string::npos);
    EXPECT_NE(log.find("Can not load level from './levels/_b_level_e0.xml': its id is no single folder name"),
              std::string::npos);
    // The doubled backslash looks for the four characters \x01 in the log: control bytes are
    // logged in escaped form, not raw.
    EXPECT_NE(log.find("Refused the name 'de\\x01mo'"), std::string::npos);
    // Had the id with the zero byte been cut to "demo", it would have met the real level's key and
    // been reported as a duplicate.
    EXPECT_EQ(log.find("is not unique"), std::string::npos);
}

TEST_F(LevelRegistryTest, NoLevelFilesLeaveTheRegistryEmpty)
{
    CLevelRegistry::Create();
    CLevelRegistry::GetInstance()->ScanLevels(false);
    // Finding no level is reported but is no failure: the registry stays usable with an empty
    // list.
    EXPECT_TRUE(Ids().empty());
    EXPECT_NE(LogText().find("[qe][3]: Can not find any level"), std::string::npos);
}

TEST_F(LevelRegistryTest, SaveBindumpWritesWhatLoadFromPathReadsBackByteForByte)
{
    WriteLevel("levels/lv", "lv");
    CLevelDescription compiled;
    ASSERT_TRUE(compiled.LoadFromPath(lk::fs::CPath(u"levels/lv/level.xml")));
    // Compiling from XML builds new buffers that the description owns, and this is also the state
    // SaveBindump asks for.
    EXPECT_TRUE(compiled.IsLevelDataOwned());
    ASSERT_TRUE(compiled.SaveBindump());
    // A compiled description keeps level and script in separate buffers; the file holds them
    // joined, so the expected bytes are put together here in that order.
    std::vector<uint8_t> expected = Bytes(compiled.GetLevelData());
    const std::vector<uint8_t> script = Bytes(compiled.GetScriptData());
    expected.insert(expected.end(), script.begin(), script.end());
    EXPECT_EQ(ReadBytes("levels/_b_level_lv.xml"), expected);

    CLevelDescription read;
    ASSERT_TRUE(read.LoadFromPath(lk::fs::CPath(u"levels/_b_level_lv.xml")));
    // After reading a bindump the level data is the whole file, script included, while
    // GetScriptData gives just the tail. The two overlap, so joining them as above would count the
    // script twice.
    EXPECT_EQ(Bytes(read.GetLevelData()), expected);
    EXPECT_EQ(Bytes(read.GetScriptData()), script);
    ASSERT_NE(read.GetLevelId(), nullptr);
    EXPECT_STREQ(read.GetLevelId()->c_str(), "lv");
    EXPECT_FALSE(read.SaveBindump()) << "only compiled data is written";

    // A level id that would name a file outside "levels" is refused.
    WriteLevel("levels/evil", "../../evil");
    CLevelDescription evil;
    // Loading accepts the id, since the path was given explicitly; it is refused when a file name
    // has to be made from it.
    ASSERT_TRUE(evil.LoadFromPath(lk::fs::CPath(u"levels/evil/level.xml")));
    EXPECT_FALSE(evil.SaveBindump());
    // The places a careless join would reach: levels/_b_level_../../evil.xml folds to
    // levels/evil.xml, and levels/../../evil.xml folds to ../evil.xml.
    for (const char* written : {"levels/evil.xml", "evil.xml", "../evil.xml"})
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_Dir / "work") / written)) << written;
    EXPECT_NE(LogText().find("Refused the name '../../evil'"), std::string::npos);

    // The sample's level compiles to its golden bindump.
    std::filesystem::copy(std::string(LK_SOURCE_DIR) + "/data/sample/levels/demo", m_Dir / "work/levels/demo");
    // The copy above relies on work/levels existing, which WriteLevel saw to at the start of the
    // test. Without options, std::filesystem::copy creates just the last folder and takes the
    // files directly in it, not those in subfolders.
    CLevelDescription demo;
    ASSERT_TRUE(demo.LoadFromPath(lk::fs::CPath(u"levels/demo/level.xml")));
    ASSERT_TRUE(demo.SaveBindump());
    // Ties the golden files to the sample: a change to the sample's XML or to what the compiler
    // emits makes this fail until the golden files are renewed.
    EXPECT_EQ(ReadBytes("levels/_b_level_demo.xml"), DemoBindump());
}

TEST_F(LevelRegistryTest, LoadFromAssetTakesTheBindumpThenTheLevelFolderAndRefusesIdsThatLeaveIt)
{
    WriteLevel("levels/lv", "lv");
    CLevelDescription description;
    ASSERT_TRUE(description.LoadFromAsset(LevelText("lv")));
    EXPECT_EQ(description.GetSource(), "levels/lv/level.xml");
    EXPECT_EQ(description.GetLevelData().kind, lk::fs::kFileDataHeapArray);

    WriteBytes("levels/_b_level_lv.xml", DemoBindump());
    // The same description is loaded again on purpose: the new data replaces the old, and the
    // bindump wins over the level folder that served the first load.
    ASSERT_TRUE(description.LoadFromAsset(LevelText("lv")));
    EXPECT_EQ(description.GetSource(), "levels/_b_level_lv.xml");
    EXPECT_STREQ(description.GetLevelId()->c_str(), "demo") << "the data names the level, not the file";

    // This level lies beside "levels", exactly where "../lv2" would lead. The load below therefore
    // fails because the id is refused, not because there is no file.
    WriteLevel("lv2", "escape");
    for (const char* id : {"../lv2", "..", "a/b", "missing"})
    {
        EXPECT_FALSE(description.LoadFromAsset(LevelText(id))) << id;
        // A failed load also clears what was there: before the first round the description still
        // held "demo".
        EXPECT_EQ(description.GetLevelId(), nullptr);
        EXPECT_NE(LogText().find("Can not load data for level '" + std::string(id) + "'"), std::string::npos) << id;
    }
}

// A file asset "level_<id>" comes first; it must be a bindump, whose bytes stay the files factory's.
TEST_F(LevelRegistryTest, LoadFromAssetTakesAFileAssetThatIsABindump)
{
    const std::vector<uint8_t> bindump = DemoBindump();
    WriteFile("assets/main.col/collection.xml",
              lk::test::Xml(R"(<collection id="main"><res id="level_demo"/><res id="level_plain"/></collection>)"));
    WriteFile("assets/main.col/level_demo.xml",
              lk::test::Xml(R"(<File id="level_demo"><profile id="en" file1="_b_level_demo.xml"/></File>)"));
    WriteBytes("assets/main.col/_b_level_demo.xml", bindump);
    WriteFile("assets/main.col/level_plain.xml",
              lk::test::Xml(R"(<File id="level_plain"><profile id="en" file1="plain.xml"/></File>)"));
    // The bytes are the same good bindump that loads as level_demo, so the refusal below cannot
    // come from the content; what sets this file apart is its name without the "_b_" prefix.
    WriteBytes("assets/main.col/plain.xml", bindump);
    WriteLevel("levels/plain", "plain");
    // The manager starts after its files are written, and "en" matches the profile ids in them.
    StartManager("en");

    CLevelDescription description;
    ASSERT_TRUE(description.LoadFromAsset(LevelText("demo")));
    // For a file asset the source is the asset's id, not a path.
    EXPECT_EQ(description.GetSource(), "level_demo");
    // The description only points at these bytes. It is a local of the test and so is gone before
    // TearDown destroys the files factory.
    EXPECT_FALSE(description.IsLevelDataOwned());
    EXPECT_EQ(Bytes(description.GetLevelData()), bindump) << "the level data is the whole buffer";
    ASSERT_NE(description.CreateLevel(nullptr, nullptr), nullptr);

    // An asset that is no bindump fails, although the levels folder holds the level.
    EXPECT_FALSE(description.LoadFromAsset(LevelText("plain")));
    const std::string log = LogText();
    EXPECT_NE(log.find("[qe][3]: Can not load quest data. Asset data has wrong format."), std::string::npos);
    EXPECT_NE(log.find("Can not load data for level 'plain'"), std::string::npos);
}

TEST_F(LevelRegistryTest, ALevelWhoseSceneIsRefusedDoesNotBuild)
{
    WriteLevel("levels/lv", "lv");
    CLevelDescription description;
    ASSERT_TRUE(description.LoadFromPath(lk::fs::CPath(u"levels/lv/level.xml")));
    // The first object's kind field: no validated data has a record of no kind, so it is patched in afterwards.
    const qe::CObjectView object = qe::CLevelView(description.GetLevelData().data).GetFirstScene().GetFirstObject();
    // The view is read-only, hence the cast. The patch goes into the description's own buffer
    // after LoadFromPath has validated it, so CreateLevel below meets a record that the earlier
    // checks never saw.
    lk::misc::PutU32(const_cast<uint8_t*>(object.GetRecord()) + 208, qe::kObjectOther);
    EXPECT_EQ(description.CreateLevel(nullptr, nullptr), nullptr);
    EXPECT_NE(LogText().find("Can not load level from 'levels/lv/level.xml'"), std::string::npos);
}

// Malformed bindumps: each is refused whole with its reason, and never read past its end (the sanitizers watch).
TEST_F(LevelRegistryTest, MalformedBindumpsAreRefused)
{
    const std::vector<uint8_t> good = DemoBindump();
    // The word at byte 4 gives the start of the script data, counted from the start of the file.
    // Cutting at this offset leaves the level without a script.
    const uint32_t offset = lk::misc::GetU32(good.data() + 4);
    // Replaces four bytes in a fresh copy, so the cases do not build on one another.
    const auto with = [&good](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        lk::misc::PutU32(bytes.data() + at, value);
        return bytes;
    };
    const auto cut = [&good](size_t size) {
        return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    };
    std::vector<uint8_t> version3 = good;
    // The version is the fourth byte. In the same way 0x02435351 is stored as 51 53 43 02: its
    // version 2 is right, and the case is refused for the three bytes before it.
    version3[3] = 3;
    // Worked values: 0x7FFFFFF0 is 2147483632, the start quoted in that case's reason. A cut to 6
    // bytes ends in the middle of the word at bytes 4 to 7, and a cut to 2 bytes has no version
    // byte, so version 0 is reported. The scene count and the level size are patched at 352 and
    // 356, counted from byte 8.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // Each case sets either this text or the message below and leaves the other null: failures
        // of the magic or version give the message, later checks give a reason.
        const char* reason;
        const char* message;
    } cases[] = {
        {"two bytes", cut(2), nullptr, "Supported version 2, version in bindump 0."},
        {"another magic", with(0, 0x02435351), nullptr, "Supported version 2, version in bindump 2."},
        {"another version", version3, nullptr, "Supported version 2, version in bindump 3."},
        {"no offset word", cut(6), "its script data is said to start at 7, past its 6 bytes", nullptr},
        {"offset past the end", with(4, 0x7FFFFFF0), "said to start at 2147483632, past its", nullptr},
        {"offset inside the level data", with(4, 400), "Can not load script for level", nullptr},
        {"no script data", cut(offset), "Can not load script for level", nullptr},
        {"cut script data", cut(offset + 200), "Can not load script for level", nullptr},
        {"script of another magic", with(offset, 0x02545351), "Can not load script for level", nullptr},
        {"scene count past the level", with(8 + 352, 1000), "scenes do not fit the level", nullptr},
        {"level size past the data", with(8 + 356, offset), "level size", nullptr},
        {"text without its end", with(8, 0x00580058), "level id", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log grows through the whole test, and the closing message is the same in each round.
        // Searching only what was added since this point keeps an earlier case from satisfying a
        // later one.
        const size_t logged = LogText().size();
        WriteBytes("levels/_b_level_x.xml", c.bytes);
        CLevelDescription description;
        EXPECT_FALSE(description.LoadFromPath(lk::fs::CPath(u"levels/_b_level_x.xml")));
        EXPECT_EQ(description.GetLevelId(), nullptr);
        // A description whose load failed has to answer with null here, not work on leftover data.
        EXPECT_EQ(description.CreateLevel(nullptr, nullptr), nullptr);
        const std::string log = LogText().substr(logged);
        if (c.reason != nullptr)
        {
            EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        }
        if (c.message != nullptr)
        {
            // The message is logged whether or not a box is shown at its level.
            EXPECT_NE(log.find("quest level bindump is corrupted or has incompatible version. "), std::string::npos);
            EXPECT_NE(log.find(c.message), std::string::npos) << log;
        }
        EXPECT_NE(log.find("Can not load level data for path 'levels/_b_level_x.xml'"), std::string::npos) << log;
    }

    // A broken bindump leaves the registry with the good one.
    WriteBytes("levels/_b_level_x.xml", cut(offset + 200));
    // Both files are made from the demo, but the cut one fails before it can take the id, so
    // "demo" is entered once, from this file.
    WriteBytes("levels/_b_level_y.xml", good);
    CLevelRegistry::Create();
    CLevelRegistry::GetInstance()->ScanLevels(false);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"demo"}));
}
} // namespace
