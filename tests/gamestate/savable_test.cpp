// Savable trees: their JSON forms, the loading rules and coercions, and the checksummed files.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <json/reader.h>

#include "gamestate/gamestate_fixture.h"
#include "gamestate/savable.h"
#include "gamestate/state_file.h"

using gamestate::CSavable;
using gamestate::CSavableContainer;
using gamestate::CSavableGameState;
using gamestate::CSavableMap;
using gamestate::Id;

namespace
{
// A node of every kind.
class CEveryKind : public CSavableGameState
{
public:
    explicit CEveryKind(gamestate::ISavable* parent = nullptr, const Id& id = Id())
        : CSavableGameState(parent, id), m_Int(this, Id("int")), m_Long(this, Id("long")), m_Float(this, Id("float")),
          m_Bool(this, Id("bool")), m_Text(this, Id("text")), m_Wide(this, Id("wide")), m_Ints(this, Id("ints")),
          m_Ids(this, Id("ids")), m_Map(this, Id("map")), m_Names(this, Id("names")), m_Child(this, Id("child"))
    {
    }
    CSavable<int32_t> m_Int;
    CSavable<long long> m_Long;
    CSavable<float> m_Float;
    CSavable<bool> m_Bool;
    CSavable<Id> m_Text;
    CSavable<gamestate::WideText> m_Wide;
    CSavableContainer<int32_t> m_Ints;
    CSavableContainer<Id> m_Ids;
    CSavableMap<long long, float> m_Map;
    CSavableMap<Id, Id> m_Names;
    CSavableGameState m_Child;
};

void Fill(CEveryKind& node)
{
    node.m_Int = -7;
    node.m_Long = 1LL << 40;
    node.m_Float = 2.5f;
    node.m_Bool = true;
    node.m_Text = Id("tab\there \"quoted\"");
    node.m_Wide = gamestate::WideText(std::u16string(u"Stra\u00dfe \u00e9t\u00e9"));
    node.m_Ints.Append() = 3;
    node.m_Ints.Append() = 4;
    node.m_Ids.Append() = Id("a");
    auto& pair = node.m_Map.Append();
    pair.m_First = 9;
    pair.m_Second = 0.5f;
    auto& name = node.m_Names.Append();
    name.m_First = Id("key");
    name.m_Second = Id("value");
}

Json::Value Parse(const std::string& text)
{
    Json::Value value;
    EXPECT_TRUE(marshal::FromData(value, text.data(), text.data() + text.size())) << text;
    return value;
}

using SavableTest = lk::test::GameStateTest;
} // namespace

TEST_F(SavableTest, EveryKindWritesTheGoldenTextAndReadsItBack)
{
    gamestate::CCrcProtectedState<CEveryKind> root(nullptr, Id("golden"));
    Fill(root.GetBaseState());
    ASSERT_TRUE(root.WriteStateFile(Path("golden.json")));
    const std::string written = lk::test::ReadWholeFile(m_Dir / "golden.json");
    const std::string golden = lk::test::ReadWholeFile(LK_TEST_DATA_DIR "/gamestate/every_kind.json");
    EXPECT_EQ(written, golden);

    gamestate::CCrcProtectedState<CEveryKind> back(nullptr, Id("golden"));
    ASSERT_EQ(back.ReadStateFile(Path("golden.json")), gamestate::kReadLoaded);
    const CEveryKind& b = back.GetBaseState();
    EXPECT_EQ(b.m_Int.Get(), -7);
    EXPECT_EQ(b.m_Long.Get(), 1LL << 40);
    EXPECT_EQ(b.m_Float.Get(), 2.5f);
    EXPECT_TRUE(b.m_Bool.Get());
    EXPECT_EQ(b.m_Text.Get(), Id("tab\there \"quoted\""));
    EXPECT_EQ(b.m_Wide.Get().ToStdString(), u"Stra\u00dfe \u00e9t\u00e9");
    ASSERT_EQ(b.m_Ints.Size(), 2u);
    EXPECT_EQ(b.m_Ints[1], 4);
    EXPECT_EQ(b.m_Map[0].m_Second.Get(), 0.5f);
    EXPECT_EQ(b.m_Names[0].m_First.Get(), Id("key"));
    EXPECT_EQ(back.GetCrc(), root.GetCrc());
}

TEST_F(SavableTest, LoadingRulesAndCoercions)
{
    struct Row
    {
        const char* json;
        int32_t asInt;
        float asFloat;
        bool asBool;
        const char* asText;
    };
    const Row rows[] = {
        {"true", 1, 1.0f, true, ""},
        {"2.75", 2, 2.75f, false, ""},
        {"\"7\"", 0, 0.0f, false, "7"},
        {"1", 1, 1.0f, false, ""},
        {"null", 0, 0.0f, false, ""},
        {"1e300", 0, 0.0f, false, ""},      // too big for an integer or a float: a wrong type
        {"9000000000", 0, 9e9f, false, ""}, // fits a float and a 64-bit integer, not a 32-bit one
        {"[1]", 0, 0.0f, false, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.json);
        const Json::Value value = Parse(std::string("[") + row.json + "]")[0];
        CSavable<int32_t> i(nullptr, Id("i"), 5);
        CSavable<float> f(nullptr, Id("f"), 5.0f);
        CSavable<bool> b(nullptr, Id("b"), true);
        CSavable<Id> t(nullptr, Id("t"), Id("x"));
        EXPECT_TRUE(i.Load(value));
        EXPECT_TRUE(f.Load(value));
        EXPECT_TRUE(b.Load(value));
        EXPECT_TRUE(t.Load(value));
        EXPECT_EQ(i.Get(), row.asInt);
        EXPECT_EQ(f.Get(), row.asFloat);
        EXPECT_EQ(b.Get(), row.asBool);
        EXPECT_STREQ(t.Get().c_str(), row.asText);
    }
    CSavable<long long> big(nullptr, Id("big"));
    static_cast<void>(big.Load(Parse("[9000000000]")[0]));
    EXPECT_EQ(big.Get(), 9000000000LL);

    // A text longer than its holder is refused and logged; the holder keeps its value.
    CSavable<Id> text(nullptr, Id("name"), Id("kept"));
    static_cast<void>(text.Load(Json::Value(std::string(88, 'x'))));
    EXPECT_EQ(text.Get(), Id("kept"));
    static_cast<void>(text.Load(Json::Value(std::string(87, 'y'))));
    EXPECT_EQ(text.Get().size(), 87u);
    CSavable<gamestate::WideText> wide(nullptr, Id("wide"), gamestate::WideText(std::u16string(u"kept")));
    static_cast<void>(wide.Load(Json::Value(std::string(124, 'w'))));
    EXPECT_EQ(wide.Get().ToStdString(), u"kept");
    EXPECT_NE(Log().find("'name': a text of 88 bytes does not fit"), std::string::npos);
}

TEST_F(SavableTest, CompositesAndContainers)
{
    CSavableGameState node;
    CSavable<int32_t> b(&node, Id("b"), 1);
    CSavable<int32_t> a(&node, Id("a"), 2);
    CSavable<int32_t> twin(&node, Id("a"), 3);
    CSavable<int32_t> hidden(&node, Id("savable_id"), 4);
    Json::Value saved;
    node.Save(saved);
    EXPECT_EQ(saved.getMemberNames(), (std::vector<std::string>{"a", "b", "savable_id"})) << "sorted by name";
    EXPECT_EQ(saved["a"].asInt(), 3) << "the later of two children of one id";

    EXPECT_TRUE(node.Load(Parse(R"({"b": 10, "a": 20, "savable_id": 40, "extra": 1})")));
    EXPECT_EQ(b.Get(), 10);
    EXPECT_EQ(a.Get(), 20);
    EXPECT_EQ(twin.Get(), 3) << "only the earlier child of the id loads";
    EXPECT_EQ(hidden.Get(), 4);
    EXPECT_NE(Log().find("Couldn't load attribute 'savable_id'"), std::string::npos);
    EXPECT_NE(Log().find("Couldn't load attribute 'extra'"), std::string::npos);
    EXPECT_FALSE(node.Load(Json::Value(5))) << "a number is no object";
    EXPECT_TRUE(node.Load(Json::Value()));
    EXPECT_EQ(b.Get(), 10) << "null loads nothing";

    CSavableContainer<int32_t> list(&node, Id("list"));
    EXPECT_TRUE(list.Load(Parse("[1, 2, 3]")));
    EXPECT_TRUE(list.Load(Parse("[7, true]")));
    ASSERT_EQ(list.Size(), 2u) << "a second load replaces the first";
    EXPECT_EQ(list[1], 1);
    EXPECT_FALSE(list.Load(Parse("{}")));
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_TRUE(list.Load(Json::Value()));
    EXPECT_EQ(list.Size(), 0u) << "null empties it";
    EXPECT_NE(Log().find("'list' loaded 2 element(s)."), std::string::npos);

    // A node removes itself from its parent when it goes.
    {
        CSavable<int32_t> brief(&node, Id("brief"));
        EXPECT_EQ(node.GetChildren().size(), 6u);
    }
    EXPECT_EQ(node.GetChildren().size(), 5u);
}

// A save of many records, each with a member the game does not know (20,000 inventories, say): the warning of
// every record is one line with its count.
TEST_F(SavableTest, AWarningForEveryRecordOfALargeSaveIsLoggedOnceWithItsCount)
{
    CSavableGameState hud(nullptr, Id("hud"));
    CSavableContainer<CSavableGameState> inventories(&hud, Id("inventories"));
    std::string text = R"({"inventories": [)";
    for (int i = 0; i < 20000; ++i)
        text += i == 0 ? R"({"cells": 1})" : R"(, {"cells": 1})";
    ASSERT_TRUE(hud.Load(Parse(text + "]}")));
    EXPECT_EQ(inventories.Size(), 20000u);
    const std::string log = Log();
    size_t lines = 0;
    for (size_t at = log.find("Couldn't load attribute 'cells'"); at != std::string::npos;
         at = log.find("Couldn't load attribute 'cells'", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u);
    EXPECT_NE(log.find("[load_state][2]: (the line above came 20000 times in a row)"), std::string::npos);
}

TEST_F(SavableTest, ReadResults)
{
    using Root = gamestate::CCrcProtectedState<CEveryKind>;
    Root written(nullptr, Id("minigames"));
    Fill(written.GetBaseState());
    ASSERT_TRUE(written.WriteStateFile(Path("good.json")));
    const std::string good = lk::test::ReadWholeFile(m_Dir / "good.json");
    std::string changed = good;
    changed.replace(changed.find("-7"), 2, "-8");
    std::string extra = good;
    extra.replace(extra.find("\"bool\""), 6, "\"unknown\" : 1,\n      \"bool\"");

    struct Row
    {
        const char* name;
        std::string text; // nothing written for "missing"
        int32_t checked;
        int32_t unchecked;
    };
    const Row rows[] = {
        {"missing", "", gamestate::kReadNoFile, gamestate::kReadNoFile},
        {"empty", "", gamestate::kReadBadData, gamestate::kReadBadData},
        {"cut", good.substr(0, good.size() / 2), gamestate::kReadBadData, gamestate::kReadBadData},
        {"other root", R"({"state": {"base_state": {}, "crc": 0}})", gamestate::kReadBadData, gamestate::kReadBadData},
        {"root no object", R"({"minigames": 5})", gamestate::kReadBadData, gamestate::kReadBadData},
        {"base state no object", R"({"minigames": {"base_state": [], "crc": 0}})", gamestate::kReadBadData,
         gamestate::kReadBadData},
        {"changed by hand", changed, gamestate::kReadBadData, gamestate::kReadLoaded},
        {"unknown member", extra, gamestate::kReadLoaded, gamestate::kReadLoaded},
        {"good", good, gamestate::kReadLoaded, gamestate::kReadLoaded},
        {"deep", std::string(5000, '[') + std::string(5000, ']'), gamestate::kReadBadData, gamestate::kReadBadData},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string file = std::string(row.name) + ".json";
        if (std::string(row.name) != "missing")
            WriteText(file, row.text);
        Root checked(nullptr, Id("minigames"));
        EXPECT_EQ(checked.ReadStateFile(Path(file)), row.checked);
        game::CCrcProtectedState<CEveryKind> unchecked(nullptr, Id("minigames"));
        EXPECT_EQ(unchecked.ReadStateFile(Path(file)), row.unchecked);
    }
    EXPECT_NE(Log().find("the checksum does not match"), std::string::npos);
    // The parser's complaint names the file it is about.
    for (const char* bad : {"cut.json", "deep.json"})
        EXPECT_NE(Log().find("[gamestate][3]: marshal::FromData '" + (m_Dir / bad) + "': "), std::string::npos) << bad;
}

// A state file is refused before it is read when it is larger than the bound (a sparse file here, read in no time
// or memory), and so is what is no regular file at all: bad data, so the caller's backup takes over.
TEST_F(SavableTest, FilesLargerThanTheBoundOrNoRegularFilesAreRefusedUnread)
{
    using Root = gamestate::CCrcProtectedState<CEveryKind>;
    Root written(nullptr, Id("minigames"));
    ASSERT_TRUE(written.WriteStateFile(Path("big.json")));
    std::filesystem::resize_file(m_Dir / "big.json", marshal::CDataBuffer::kMaxSize + 1);
    std::filesystem::create_directory(m_Dir / "folder.json");
    std::filesystem::create_symlink("/dev/zero", m_Dir / "endless.json");
    ASSERT_TRUE(written.WriteStateFile(Path("good.json")));
    const struct
    {
        const char* name;
        const char* log;
    } cases[] = {{"big.json", "holds 67108865 bytes, more than a state file's 67108864"},
                 {"folder.json", "is no regular file"},
                 {"endless.json", "is no regular file"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const marshal::CDataBuffer bytes(Path(c.name));
        EXPECT_EQ(bytes.GetData(), nullptr);
        EXPECT_EQ(bytes.GetSize(), 0u);
        Root root(nullptr, Id("minigames"));
        EXPECT_EQ(root.ReadStateFile(Path(c.name)), gamestate::kReadBadData);
        EXPECT_NE(Log().find(std::string("/") + c.name + "' " + c.log), std::string::npos) << Log();
    }
    Root good(nullptr, Id("minigames"));
    EXPECT_EQ(good.ReadStateFile(Path("good.json")), gamestate::kReadLoaded);
}

TEST_F(SavableTest, AFailedWriteLeavesThePreviousFileWhole)
{
    gamestate::CCrcProtectedState<CEveryKind> root(nullptr, Id("state"));
    Fill(root.GetBaseState());
    ASSERT_TRUE(root.WriteStateFile(Path("keep.json")));
    const std::string before = lk::test::ReadWholeFile(m_Dir / "keep.json");
    root.GetBaseState().m_Int = 99;

    // The folder is a file: nothing can be opened there.
    WriteText("not_a_folder", "x");
    EXPECT_FALSE(root.WriteStateFile(Path("not_a_folder/state.json")));
    // A folder where the file should go: the rename fails.
    std::filesystem::create_directory(m_Dir / "taken.json");
    EXPECT_FALSE(root.WriteStateFile(Path("taken.json")));
    // A full disk: the file size limit cuts the write short.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    tiny.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool full = root.WriteStateFile(Path("keep.json"));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(full);

    EXPECT_EQ(lk::test::ReadWholeFile(m_Dir / "keep.json"), before);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path()))
        files += entry.path().extension() == ".tmp" ? 1u : 0u;
    EXPECT_EQ(files, 0u) << "no temporary file stays behind";
    EXPECT_NE(Log().find("could not be written"), std::string::npos);
}

TEST_F(SavableTest, ChecksumIsTheEnginesCrcOfTheStyledText)
{
    gamestate::CCrcProtectedState<CSavableGameState> root(nullptr, Id("r"));
    Json::Value document(Json::objectValue);
    document["base_state"] = Json::Value(Json::objectValue);
    EXPECT_EQ(root.ComputeCrc(), gamestate::ChecksumOf(document));
    const std::string text = gamestate::StyledText(document);
    EXPECT_EQ(text, "{\n   \"base_state\" : {}\n}\n");
}
