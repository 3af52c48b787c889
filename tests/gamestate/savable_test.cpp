// Savable trees: their JSON forms, the loading rules and coercions, and the checksummed files.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/misc/crc32.h"
#include "gamestate/gamestate_fixture.h"
#include "gamestate/jsoncpp_reference.h"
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
    // Members hang themselves on this node by passing it as parent, and their ids become the
    // member names of the saved JSON object. The base class is built before them and destroyed
    // after them, so the parent they register with and later leave is a live one.
    explicit CEveryKind(gamestate::ISavable* parent = nullptr, const Id& id = Id())
        : CSavableGameState(parent, id), m_Int(this, Id("int")), m_Long(this, Id("long")), m_Float(this, Id("float")),
          m_Bool(this, Id("bool")), m_Text(this, Id("text")), m_Wide(this, Id("wide")), m_Ints(this, Id("ints")),
          m_Ids(this, Id("ids")), m_Map(this, Id("map")), m_Names(this, Id("names")), m_Child(this, Id("child"))
    {
    }
    CSavable<int32_t> m_Int;
    // Holds a number beyond 32 bits, so a loader that went through a 32-bit integer would show.
    CSavable<long long> m_Long;
    CSavable<float> m_Float;
    CSavable<bool> m_Bool;
    CSavable<Id> m_Text;
    CSavable<gamestate::WideText> m_Wide;
    CSavableContainer<int32_t> m_Ints;
    CSavableContainer<Id> m_Ids;
    // A list of pairs, each half a savable of its own, reached as m_First and m_Second.
    CSavableMap<long long, float> m_Map;
    CSavableMap<Id, Id> m_Names;
    // Has no children of its own, so it covers the empty object, which is saved as {}.
    CSavableGameState m_Child;
};

// Gives every value kind something that a careless round trip would lose. The container lines
// append where the others assign, so a node is filled once: a second call would double its lists.
// The golden file holds exactly these values, and changing one here means changing that file.
void Fill(CEveryKind& node)
{
    node.m_Int = -7;
    node.m_Long = 1LL << 40;
    // 2.5 and the 0.5 below are exact in binary, so the tests can compare the floats read back
    // with plain equality.
    node.m_Float = 2.5f;
    node.m_Bool = true;
    // A tab and quotes have to be escaped in JSON, so this text comes back whole only when writer
    // and reader agree on the escapes.
    node.m_Text = Id("tab\there \"quoted\"");
    node.m_Wide = gamestate::WideText(std::u16string(u"Stra\u00dfe \u00e9t\u00e9"));
    node.m_Ints.Append() = 3;
    node.m_Ints.Append() = 4;
    node.m_Ids.Append() = Id("a");
    // Append gives back the new element, and its two halves are then assigned in place.
    auto& pair = node.m_Map.Append();
    pair.m_First = 9;
    pair.m_Second = 0.5f;
    auto& name = node.m_Names.Append();
    name.m_First = Id("key");
    name.m_Second = Id("value");
}

using SavableTest = lk::test::GameStateTest;
} // namespace

// Compares the whole file byte for byte, checksum included, so a change to the layout, to the ids
// in CEveryKind or to the checksum shows here first. The second half reads the same file into a
// fresh tree, which proves the text carries every value and not only that it looks right.
TEST_F(SavableTest, EveryKindWritesTheGoldenTextAndReadsItBack)
{
    gamestate::CCrcProtectedState<CEveryKind> root(nullptr, Id("golden"));
    Fill(root.GetBaseState());
    ASSERT_TRUE(root.WriteStateFile(Path("golden.json")));
    const std::string written = lk::test::ReadWholeFile(m_Dir / "golden.json");
    const std::string golden = lk::test::ReadWholeFile(LK_TEST_DATA_DIR "/gamestate/every_kind.json");
    EXPECT_EQ(written, golden);

    // The reader needs the same id as the writer: the id is the file's top member, and a file with
    // another root name is refused as bad data.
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
    // After a write the root holds the checksum it wrote, and after a read the one from the file,
    // so equal values tie both sides together.
    EXPECT_EQ(back.GetCrc(), root.GetCrc());
}

// A value of a wrong type is no failure of the load: LoadText still returns true and the holder is
// set to zero, false or empty text. Only a bare true counts as a bool, while a bool does turn into
// the number 1, and a fraction is cut off for an integer (2.75 gives 2).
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
    // One JSON value per row and what each of the four holders makes of it. For example "7" in
    // quotes is text only: it gives 0, 0.0 and false to the others and is not parsed as a number.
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
        // The starting values are chosen to differ from the defaults, so a 0, a false or an empty
        // text in a row proves that the load wrote it and did not simply leave the holder alone.
        CSavable<int32_t> i(nullptr, Id("i"), 5);
        CSavable<float> f(nullptr, Id("f"), 5.0f);
        CSavable<bool> b(nullptr, Id("b"), true);
        CSavable<Id> t(nullptr, Id("t"), Id("x"));
        EXPECT_TRUE(gamestate::LoadText(i, row.json));
        EXPECT_TRUE(gamestate::LoadText(f, row.json));
        EXPECT_TRUE(gamestate::LoadText(b, row.json));
        EXPECT_TRUE(gamestate::LoadText(t, row.json));
        EXPECT_EQ(i.Get(), row.asInt);
        EXPECT_EQ(f.Get(), row.asFloat);
        EXPECT_EQ(b.Get(), row.asBool);
        EXPECT_STREQ(t.Get().c_str(), row.asText);
    }
    // The 64-bit edges. 9000000000, which became 0 in the 32-bit holder, fits here, the lowest
    // value -2^63 is read exactly, and 2^63, one above the highest, counts as a wrong type and
    // gives 0.
    CSavable<long long> big(nullptr, Id("big"));
    EXPECT_TRUE(gamestate::LoadText(big, "9000000000"));
    EXPECT_EQ(big.Get(), 9000000000LL);
    EXPECT_TRUE(gamestate::LoadText(big, "-9223372036854775808"));
    EXPECT_EQ(big.Get(), std::numeric_limits<long long>::min());
    EXPECT_TRUE(gamestate::LoadText(big, "9223372036854775808"));
    EXPECT_EQ(big.Get(), 0) << "above every 64-bit integer";

    // A text longer than its holder is refused and logged; the holder keeps its value.
    const auto quoted = [](size_t count, char c) { return "\"" + std::string(count, c) + "\""; };
    CSavable<Id> text(nullptr, Id("name"), Id("kept"));
    // 88 bytes is one too many and 87 the longest text that fits. Unlike a value of a wrong type,
    // a text that is too long does not reset the holder, and the load still reports true.
    EXPECT_TRUE(gamestate::LoadText(text, quoted(88, 'x')));
    EXPECT_EQ(text.Get(), Id("kept"));
    EXPECT_TRUE(gamestate::LoadText(text, quoted(87, 'y')));
    EXPECT_EQ(text.Get().size(), 87u);
    // The raw string hands the escape itself to the parser. The holder then has the three bytes a,
    // zero and b, so its length is counted and not found by looking for the first zero.
    EXPECT_TRUE(gamestate::LoadText(text, R"("a\u0000b")"));
    EXPECT_EQ(text.Get().size(), 3u) << "an escaped zero is a byte of the text";
    CSavable<gamestate::WideText> wide(nullptr, Id("wide"), gamestate::WideText(std::u16string(u"kept")));
    EXPECT_TRUE(gamestate::LoadText(wide, quoted(124, 'w')));
    EXPECT_EQ(wide.Get().ToStdString(), u"kept");
    // The two escapes are the surrogate halves of one character, U+1F600, and must be joined as
    // UTF-16 and not converted one by one.
    EXPECT_TRUE(gamestate::LoadText(wide, R"("\ud83d\ude00 \u00e9")"));
    EXPECT_EQ(wide.Get().ToStdString(), u"\U0001F600 \u00e9");
    EXPECT_NE(Log().find("'name': a text of 88 bytes does not fit"), std::string::npos);
}

// Covers what a parent node does with names, repeated ids and values of the wrong shape, and how a
// container differs from it. The steps build on each other: the values that one load leaves behind
// are what the next checks start from.
TEST_F(SavableTest, CompositesAndContainers)
{
    CSavableGameState node;
    CSavable<int32_t> b(&node, Id("b"), 1);
    CSavable<int32_t> a(&node, Id("a"), 2);
    // Shares its id with the child before it. Saving and loading settle this differently: the text
    // takes the value of the later child, while a load reaches the earlier one.
    CSavable<int32_t> twin(&node, Id("a"), 3);
    CSavable<int32_t> hidden(&node, Id("savable_id"), 4);
    EXPECT_EQ(gamestate::SavedText(node), "{\n   \"a\" : 3,\n   \"b\" : 1,\n   \"savable_id\" : 4\n}\n")
        << "sorted by name, the later of two children of one id";

    // After this a holds 20 while twin still holds 3, so the saved form of the node keeps showing
    // 3 for "a". The check of the copied tree further down relies on that.
    EXPECT_TRUE(gamestate::LoadText(node, R"({"b": 10, "a": 20, "savable_id": 40, "extra": 1})"));
    EXPECT_EQ(b.Get(), 10);
    EXPECT_EQ(a.Get(), 20);
    EXPECT_EQ(twin.Get(), 3) << "only the earlier child of the id loads";
    // The child keeps its 4 although the text had 40 for it: a member named savable_id is written
    // like the others but is not loaded, and it is logged like an unknown one.
    EXPECT_EQ(hidden.Get(), 4);
    EXPECT_NE(Log().find("Couldn't load attribute 'savable_id'"), std::string::npos);
    EXPECT_NE(Log().find("Couldn't load attribute 'extra'"), std::string::npos);
    // A composite answers false for a value that is neither an object nor null, where a single
    // value holder would answer true and reset itself.
    EXPECT_FALSE(gamestate::LoadText(node, "5")) << "a number is no object";
    EXPECT_FALSE(gamestate::LoadText(node, "[1]"));
    EXPECT_TRUE(gamestate::LoadText(node, "null"));
    EXPECT_EQ(b.Get(), 10) << "null loads nothing";
    // The nested value given to b has to be passed over as a whole, so that its inner member and
    // array do not disturb the members of the node that follow it.
    EXPECT_TRUE(gamestate::LoadText(node, R"({"b": {"x": [1, {}]}, "a": 5, "a": 6})"));
    EXPECT_EQ(b.Get(), 0) << "an object for a value holder is a wrong type";
    EXPECT_EQ(a.Get(), 6) << "a repeated member: its last value";

    CSavableContainer<int32_t> list(&node, Id("list"));
    // Three elements first, then four: a size of 4 and not 7 after the second load shows that
    // loading does not append to what is there.
    EXPECT_TRUE(gamestate::LoadText(list, "[1, 2, 3]"));
    EXPECT_TRUE(gamestate::LoadText(list, R"([7, true, [8], {"x": 1}])"));
    ASSERT_EQ(list.Size(), 4u) << "a second load replaces the first";
    // Elements follow the same coercions as single holders: true becomes 1 in an integer list.
    EXPECT_EQ(list[1], 1);
    EXPECT_EQ(list[2], 0) << "an array item is a wrong type";
    // A container refuses an object and keeps its elements, but null is accepted and clears it.
    // For a composite null changes nothing.
    EXPECT_FALSE(gamestate::LoadText(list, "{}"));
    EXPECT_EQ(list.Size(), 4u);
    EXPECT_TRUE(gamestate::LoadText(list, "null"));
    EXPECT_EQ(list.Size(), 0u) << "null empties it";

    // A tree's values given to another tree of the same form.
    CSavableGameState copy;
    // The copy has children only for "a" and "list", so the other members of the node find no
    // taker there and the copy still goes through.
    CSavable<int32_t> copyA(&copy, Id("a"));
    CSavableContainer<int32_t> copyList(&copy, Id("list"));
    ASSERT_TRUE(gamestate::LoadText(list, "[4, 5]"));
    // The values travel by way of the saved form. At this point a holds 6 and twin 3, and the copy
    // receives 3, the value a saved text would show.
    gamestate::CopyState(node, copy);
    EXPECT_EQ(copyA.Get(), 3) << "the saved form holds the later child of the id";
    ASSERT_EQ(copyList.Size(), 2u);
    EXPECT_EQ(copyList[1], 5);
    EXPECT_NE(Log().find("'list' loaded 2 element(s)."), std::string::npos);

    // A node removes itself from its parent when it goes.
    {
        // The sixth child, after b, a, twin, hidden and list. Leaving the block destroys it, and
        // the parent must drop its pointer to it.
        CSavable<int32_t> brief(&node, Id("brief"));
        EXPECT_EQ(node.GetChildren().size(), 6u);
    }
    EXPECT_EQ(node.GetChildren().size(), 5u);
}

// Nodes of distinct ids, loaded from texts in any member order, renamed and shrunk between loads.
TEST_F(SavableTest, MembersFindTheirChildInAnyOrderAfterRenamesAndRemovals)
{
    // The children are made in the order c, a, b, and the text names them in another order and
    // some twice, so neither position nor sorting can stand in for a search by name. The last
    // value of a repeated member stays: c gets 3 and then 4, a gets 1 and then 5.
    CSavableGameState node;
    CSavable<int32_t> c(&node, Id("c"));
    CSavable<int32_t> a(&node, Id("a"));
    // On the heap so that it can be destroyed in the middle of the test while the node lives on.
    auto b = std::make_unique<CSavable<int32_t>>(&node, Id("b"));
    EXPECT_TRUE(gamestate::LoadText(node, R"({"c": 3, "b": 2, "a": 1, "c": 4, "a": 5})"));
    EXPECT_EQ(a.Get(), 5);
    EXPECT_EQ(b->Get(), 2);
    EXPECT_EQ(c.Get(), 4);

    // The rename and the removal come after a load. Any lookup the parent kept from that load must
    // follow them, or "a" would still reach the renamed child and "b" a destroyed one.
    a.SetId(Id("d"));
    b.reset();
    EXPECT_EQ(gamestate::SavedText(node), "{\n   \"c\" : 4,\n   \"d\" : 5\n}\n");
    EXPECT_TRUE(gamestate::LoadText(node, R"({"a": 7, "b": 8, "c": 9, "d": 10})"));
    EXPECT_EQ(a.Get(), 10) << "a renamed child loads under its new id only";
    EXPECT_EQ(c.Get(), 9);
    EXPECT_NE(Log().find("Couldn't load attribute 'b'"), std::string::npos) << "a removed child takes nothing";
    EXPECT_EQ(a.GetIdRef(), Id("d"));
    // Compares addresses and not texts: nodes with equal ids refer to one shared object, so the
    // reference a node gives out is not a copy of its own.
    EXPECT_EQ(&a.GetIdRef(), gamestate::SharedId(Id("d"))) << "one copy of an id's text";
}

// Trees of the same ids made, saved and loaded on several threads at once.
TEST_F(SavableTest, TreesOfTheSameIdsAreBuiltOnSeveralThreadsAtOnce)
{
    constexpr size_t kThreads = 4;
    // Sized before the threads start, and each thread writes only its own element, so the vector
    // needs no lock.
    std::vector<std::string> texts(kThreads);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t)
    {
        // The index is captured by value because the loop goes on changing it. The vector is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([t, &texts] {
            for (int round = 0; round < 200; ++round)
            {
                // 200 rounds over 50 names use each name four times in a thread, and the threads
                // use the same names, so new ids and ids already known are asked for at the same
                // time.
                CEveryKind node(nullptr, Id(("node_" + std::to_string(round % 50)).c_str()));
                Fill(node);
                CEveryKind back;
                if (!gamestate::LoadText(back, gamestate::SavedText(node)))
                    return;
                texts[t] = gamestate::SavedText(back);
            }
        });
    }
    // Joined before any text is read, since the threads write them without a lock.
    for (std::thread& thread : threads)
        thread.join();
    // Has no id, unlike the nodes in the threads. The texts can still be equal, because the text
    // of a node does not contain its own id.
    CEveryKind node;
    Fill(node);
    for (const std::string& text : texts)
        EXPECT_EQ(text, gamestate::SavedText(node));
}

// A save of many records, each with a member the game does not know (20,000 inventories, say): the warning of
// every record is one line with its count.
TEST_F(SavableTest, AWarningForEveryRecordOfALargeSaveIsLoggedOnceWithItsCount)
{
    CSavableGameState hud(nullptr, Id("hud"));
    // Its elements are composites without children, so "cells" is unknown to each of them and
    // every record raises the same warning.
    CSavableContainer<CSavableGameState> inventories(&hud, Id("inventories"));
    std::string text = R"({"inventories": [)";
    for (int i = 0; i < 20000; ++i)
        text += i == 0 ? R"({"cells": 1})" : R"(, {"cells": 1})";
    ASSERT_TRUE(gamestate::LoadText(hud, text + "]}"));
    EXPECT_EQ(inventories.Size(), 20000u);
    const std::string log = Log();
    size_t lines = 0;
    // Each search starts one character after the last hit, so repeated lines would all be counted.
    for (size_t at = log.find("Couldn't load attribute 'cells'"); at != std::string::npos;
         at = log.find("Couldn't load attribute 'cells'", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u);
    // The count includes the line that was written: 20000 records give 20000, not 19999.
    EXPECT_NE(log.find("[load_state][2]: (the line above came 20000 times in a row)"), std::string::npos);
}

// Reads each text with two kinds of root, one that insists on the checksum and one that does not.
// They part only on the file changed by hand; text that does not parse or has the wrong shape is
// bad data to both.
TEST_F(SavableTest, ReadResults)
{
    using Root = gamestate::CCrcProtectedState<CEveryKind>;
    Root written(nullptr, Id("minigames"));
    Fill(written.GetBaseState());
    ASSERT_TRUE(written.WriteStateFile(Path("good.json")));
    const std::string good = lk::test::ReadWholeFile(m_Dir / "good.json");
    std::string changed = good;
    // Swaps the value of "int" for one of equal length and leaves the stored checksum, so the text
    // stays valid JSON and only the checksum can tell.
    changed.replace(changed.find("-7"), 2, "-8");
    std::string extra = good;
    // Adds a member that no child takes. The file loads even with the checksum insisted on, so the
    // check cannot run over the raw bytes of the file.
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
    // Both roots are new for every row, so no values or checksum of an earlier file can help a
    // later one to pass.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string file = std::string(row.name) + ".json";
        if (std::string(row.name) != "missing")
            WriteText(file, row.text);
        Root checked(nullptr, Id("minigames"));
        EXPECT_EQ(checked.ReadStateFile(Path(file)), row.checked);
        // From the namespace game and not gamestate: this is the root that accepts a file whose
        // checksum does not match.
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
    // Grows a valid state file to 67108865 bytes, one more than the bound of 64 * 1024 * 1024.
    std::filesystem::resize_file(m_Dir / "big.json", marshal::CDataBuffer::kMaxSize + 1);
    std::filesystem::create_directory(m_Dir / "folder.json");
    // Reading this would never come to an end, so the kind of file has to be settled before the
    // first read. The link is followed: what it points to decides.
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
        // A refused file leaves a buffer with a null pointer and size 0, which is what a caller
        // has to test for.
        const marshal::CDataBuffer bytes(Path(c.name));
        EXPECT_EQ(bytes.GetData(), nullptr);
        EXPECT_EQ(bytes.GetSize(), 0u);
        Root root(nullptr, Id("minigames"));
        EXPECT_EQ(root.ReadStateFile(Path(c.name)), gamestate::kReadBadData);
        EXPECT_NE(Log().find(std::string("/") + c.name + "' " + c.log), std::string::npos) << Log();
    }
    // Written to the same folder by the same root, this one still loads, so the refusals above
    // come from the files themselves.
    Root good(nullptr, Id("minigames"));
    EXPECT_EQ(good.ReadStateFile(Path("good.json")), gamestate::kReadLoaded);
}

// Makes a write fail at three points: opening the file, renaming it into place, and halfway
// through the data. In each case the call must answer false, and the state saved earlier must
// still be there unchanged.
TEST_F(SavableTest, AFailedWriteLeavesThePreviousFileWhole)
{
    gamestate::CCrcProtectedState<CEveryKind> root(nullptr, Id("state"));
    Fill(root.GetBaseState());
    ASSERT_TRUE(root.WriteStateFile(Path("keep.json")));
    const std::string before = lk::test::ReadWholeFile(m_Dir / "keep.json");
    // Changes the state after the first save, so a write that got through by mistake would leave
    // bytes other than those kept in before.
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
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write call fails instead, and the code under test sees an ordinary error.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    tiny.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool full = root.WriteStateFile(Path("keep.json"));
    // The limit holds for the whole process, the log and the test's own output included, so it is
    // lifted before anything is checked. The signal's handling comes back only after that, when
    // the limit can no longer set it off.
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
    // The checksum covers {"base_state": ...} at the top of its own text, whatever the root's id.
    gamestate::CCrcProtectedState<CSavableGameState> empty(nullptr, Id("r"));
    // Written out by hand: three spaces of indent and a newline at the end, both part of the
    // checksummed bytes. The root's id "r" does not occur in it.
    const std::string text = "{\n   \"base_state\" : {}\n}\n";
    EXPECT_EQ(empty.ComputeCrc(), lk::misc::Crc32(text.data(), static_cast<uint32_t>(text.size())));

    // A write checksums the base state's text as it lies in the file, two levels down: the same checksum as a
    // text of its own, for a state of every kind and for one of many lines.
    gamestate::CCrcProtectedState<CEveryKind> root(nullptr, Id("golden"));
    Fill(root.GetBaseState());
    for (int i = 0; i < 3000; ++i)
        root.GetBaseState().m_Ids.Append() = Id(std::to_string(i).c_str());
    // Called for its side effect, the checksum it stores in the root, which GetCrc returns below.
    static_cast<void>(root.MakeStateText());
    // Rebuilds the checksummed text by another route: the JSON library styles an object whose one
    // member is the base state. There the state lies one level deep and in the file two, so the
    // indent must not reach the checksum.
    lk::test::CJsonCppBuilder builder;
    builder.StartObject();
    builder.Key("base_state");
    root.GetBaseState().Save(builder);
    builder.EndObject();
    const std::string reference = lk::test::ReferenceStyled(builder.GetDocument());
    EXPECT_EQ(static_cast<uint32_t>(root.GetCrc()),
              lk::misc::Crc32(reference.data(), static_cast<uint32_t>(reference.size())));
    // The checksum taken while writing and the one computed from the tree on its own have to
    // agree, or a file just written would be refused on reading.
    EXPECT_EQ(static_cast<uint32_t>(root.GetCrc()), root.ComputeCrc());
}

// The styled writer against the JSON library's on the same documents: the golden files of the tests and the
// fuzzers, and values at the edges of the layout (array lines, escapes, numbers).
TEST_F(SavableTest, TheStyledTextIsTheJsonLibrarysByteForByte)
{
    // The golden files, and the fuzzers' seeds that the library reads (it refuses numbers beyond a double).
    std::vector<std::string> texts;
    for (const char* file : {"/gamestate/every_kind.json", "/game/golden.prf"})
        texts.push_back(lk::test::ReadWholeFile(std::string(LK_TEST_DATA_DIR) + file));
    for (const char* seeds : {"state_file_seeds", "profile_seeds", "game_save_seeds"})
    {
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(LK_SOURCE_DIR) + "/tests/fuzz/" + seeds))
        {
            std::string text = lk::test::ReadWholeFile(entry.path().string());
            Json::Value document;
            // The reference can only judge texts it parses itself, so seeds it refuses are left
            // out here and are no failure.
            if (lk::test::ReferenceParse(text, document))
                texts.push_back(std::move(text));
        }
    }
    // Two golden files and at least four seeds, so the comparison cannot shrink unnoticed to the
    // texts written below.
    ASSERT_GE(texts.size(), 6u);
    // A long list of numbers, used alone, with a 25th added and inside an object, so that long
    // arrays are compared at more than one depth.
    const std::string count24 = "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24";
    texts.insert(
        texts.end(),
        {
            "{}",
            "[]",
            "7",
            "-0",
            "\"x\"",
            "null",
            "[[]]",
            "[{}]",
            "[[1]]",
            "[[], {}, 1]",
            "{\"a\": []}",
            "[" + count24 + "]",
            "[" + count24 + ", 25]",
            // The one-line form just below and at the right margin.
            "[\"" + std::string(66, 'a') + "\"]",
            "[\"" + std::string(67, 'a') + "\"]",
            "[\"" + std::string(32, 'a') + "\", \"" + std::string(30, 'b') + "\"]",
            "[\"" + std::string(32, 'a') + "\", \"" + std::string(31, 'b') + "\"]",
            "{\"k\": [" + count24 + ", [1, [2, []]], {\"z\": {}}, {\"y\": [true, false, null]}]}",
            "[0.1, 1e300, -2.5e-300, 1.0, 100.0, 1e16, 1e17, 3.4028234663852886e38, 5e-324, 0.30000001192092896]",
            "[-9223372036854775808, 9223372036854775807, 18446744073709551615, 18446744073709551616]",
            R"(["tab\there \"quoted\" back\\slash /", "\u0001\u001f\u007f", "\b\f\n\r", "Stra\u00dfe \u20ac \ud83d\ude00"])",
            R"({"\u00e9": 1, "a b": 2, "A": 3, "_": 4, "a\"q": 5, "nul\u0000cut": 6})",
            // Raw bytes that are no UTF-8 are escaped as the library decodes them.
            "[\"\xC3\", \"\xE2\x82\", \"\xF0\x9F\x98\", \"\x80\x80\", \"\xC0\xAF\", \"\xED\xA0\x80\", "
            "\"\xF4\x90\x80\x80\", "
            "\"\xF8\x88\x80\x80\x80\", \"\xFF\"]",
        });
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text.substr(0, 200));
        // Both writers get the same parsed document, so a difference in the output is one of
        // styling and not of parsing.
        Json::Value document;
        ASSERT_TRUE(lk::test::ReferenceParse(text, document));
        EXPECT_EQ(lk::test::OurStyled(document), lk::test::ReferenceStyled(document));
    }
}
