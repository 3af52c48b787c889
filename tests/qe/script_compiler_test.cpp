// The script compiler: the sample's scripts against their reviewed golden data, the layout rules of blocks, item
// command lists and command trees, and the inputs it refuses with a named log line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/misc/fixed_string.h"
#include "qe/level_fixture.h"
#include "qe/script_reader.h"
#include "script_printer.h"

namespace qe::test
{
namespace
{
const std::string kSampleLevel = std::string(LK_SOURCE_DIR) + "/data/sample/levels/demo";
// The common stem of two files: ".qsc" holds the expected bytes, ".txt" the same data as printed
// text.
const std::string kGolden = std::string(LK_TEST_DATA_DIR) + "/qe/demo_script";

// Fixture for the script tests: WriteScripts puts a small level into the test folder,
// CompileScripts turns it into m_Data, and the view helpers read from there. The views point into
// m_Data and own nothing, so they are good only until the next CompileScripts.
class ScriptTest : public LevelTest
{
protected:
    // A level of one scene "s" whose "scripts" hold the given elements.
    void WriteScripts(const std::string& scripts)
    {
        Write("level.xml", "<level id=\"l\"><scenes><scene id=\"s\"/></scenes></level>");
        Write("s.xml", "<scene id=\"s\" guid=\"a\"><objects/><scripts>" + scripts + "</scripts></scene>");
    }

    // Compiles the folder's scripts; the data must then pass the readers' validation.
    uint32_t CompileScripts()
    {
        // A test may compile several times. The previous result is freed here, which leaves views
        // and pointers taken from it dangling; copy the bytes first if they are still needed.
        lk::fs::ReleaseFileData(&m_Data);
        const uint32_t result = m_Compiler.CompileScriptFolder(lk::fs::CPath::FromNarrow(m_Dir.Path()), m_Data);
        // Only a successful result is validated. A failure code goes back unchanged, because the
        // refusal tests expect one.
        if (result == 0)
        {
            EXPECT_EQ(ValidateScriptData(m_Data.data, m_Data.size, "compiled"), 0u);
        }
        return result;
    }

    // The first level record starts after the four bytes at the head of the data. Nothing is
    // checked here, so call it only after a successful compile.
    CScriptLevelView ScriptLevel() const { return CScriptLevelView(m_Data.data + 4); }
    CSceneScriptView Scene() const { return ScriptLevel().GetFirstScene(); }
    CBlockView Block(uint32_t kind, uint32_t index = 0) const
    {
        // Blocks differ in size, so the one at an index is reached by stepping over those before
        // it. The index must be below the scene's block count for the kind; the walk does not
        // check it.
        CBlockView block = Scene().GetFirstBlock(kind);
        for (uint32_t i = 0; i < index; ++i)
            block = block.GetNext();
        return block;
    }
};

// The arguments of a named command as "key=value" texts.
std::vector<std::string> Arguments(const CCommandView& command)
{
    // The texts keep the stored order, so comparing the result also checks the position of each
    // argument. A command without arguments gives an empty list, even though its record has a
    // slot.
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < command.GetArgumentCount(); ++i)
        texts.push_back(std::string(command.GetArgumentKey(i).GetText()) + "=" +
                        std::string(command.GetArgumentValue(i).GetText()));
    return texts;
}
} // namespace

TEST_F(ScriptTest, SampleScriptsCompileToTheReviewedGoldenDataAndReadBack)
{
    ASSERT_EQ(m_Compiler.CompileScriptFolder(lk::fs::CPath::FromNarrow(kSampleLevel), m_Data), 0u);
    EXPECT_EQ(m_Data.kind, lk::fs::kFileDataHeapArray);
    const std::string golden = lk::test::ReadWholeFile(kGolden + ".qsc");
    // This has to stop the test on a mismatch: the comparison below reads golden.size() bytes from
    // both buffers and would run past a shorter m_Data.
    ASSERT_EQ(m_Data.size, golden.size());
    EXPECT_EQ(std::memcmp(m_Data.data, golden.data(), golden.size()), 0);
    ASSERT_EQ(ValidateScriptData(m_Data.data, m_Data.size, "sample"), 0u);

    // The reader walks every block, list and tree back into the reviewed text.
    const CScriptDataView script(m_Data.data, m_Data.size);
    EXPECT_EQ(tools::PrintScriptData(script, m_Data.size), lk::test::ReadWholeFile(kGolden + ".txt"));
    // The lookup returns the address of the level record itself, which for the first level is just
    // past the four leading bytes.
    ASSERT_EQ(script.FindLevel("demo"), m_Data.data + 4);
    EXPECT_EQ(script.FindLevel("other"), nullptr);
    EXPECT_EQ(ScriptLevel().GetSceneCount(), 8u);
    // The sample has a single level, so its record fills everything after the four leading bytes.
    EXPECT_EQ(ScriptLevel().GetSize(), m_Data.size - 4);
    // The scene records follow the level's scenes, each with the guid of its scene.
    EXPECT_EQ(Scene().GetGuid(), ParseGuid("a1"));
    // The third scene is a4 and the fourth a3, which shows that the records are not sorted by
    // guid.
    EXPECT_EQ(Scene().GetNext().GetNext().GetGuid(), ParseGuid("a4"));
    EXPECT_EQ(Scene().GetNext().GetNext().GetNext().GetGuid(), ParseGuid("a3"));
    uint32_t blocks = 0;
    CSceneScriptView scene = Scene();
    // The step after the eighth scene produces a view past the last record; the loop ends before
    // reading it.
    for (uint32_t s = 0; s < 8; ++s, scene = scene.GetNext())
    {
        for (uint32_t kind = 0; kind < kBlockKindCount; ++kind)
            blocks += scene.GetBlockCount(kind);
    }
    // The level record stores its own block total, which must agree with the sum over all scenes
    // and kinds.
    EXPECT_EQ(blocks, ScriptLevel().GetBlockCount());
    EXPECT_EQ(blocks, 58u);
}

TEST_F(ScriptTest, BlockPartsLieWhereTheLayoutPutsThem)
{
    WriteScripts(R"(<scene_block guid="1" id="exit" object="door" scene="next">
                      <unblock_inputs><i guid="2"/><i guid="3"/></unblock_inputs><block_inputs><i guid="4"/></block_inputs>
                      <postopen_commands><sleep time="1"/></postopen_commands></scene_block>
                    <action_block guid="5" id="use" object="door" active_object="key" ignored_by_hint="true">
                      <correct_commands><sequence><a/><b/></sequence></correct_commands>
                      <commands active_object="coin"><pay/></commands><commands><sleep/></commands></action_block>)");
    ASSERT_EQ(CompileScripts(), 0u);

    // Without preopen commands the postopen tree starts where the guid lists end.
    const CBlockView exit = Block(kSceneBlock);
    EXPECT_EQ(exit.GetFlags(), kScenePostopen);
    EXPECT_EQ(exit.GetCount(0), 2u);
    EXPECT_EQ(exit.GetCount(1), 1u);
    // Three guids of 8 bytes, two to unblock and one to block, follow the 316 bytes in front of
    // them, so the tree starts at 316 + 24 = 340.
    EXPECT_EQ(exit.GetPart(3), exit.GetRecord() + 316 + 3 * 8);
    // The last four bytes before the guid lists store that same start, 340, as an offset from the
    // beginning of the block record and not from the field.
    EXPECT_EQ(lk::misc::GetU32(exit.GetRecord() + 312), 316u + 3 * 8);
    EXPECT_EQ(exit.GetGuid(1, 0), ParseGuid("4"));
    EXPECT_EQ(exit.GetText(1).GetText(), "next");
    EXPECT_EQ(exit.GetTree(3).GetName().GetText(), "sleep");

    // Correct commands only and two item lists: the first list starts right after the correct tree.
    const CBlockView use = Block(kActionBlock);
    EXPECT_EQ(use.GetFlags(), kActionCorrect | kActionIgnoredByHint);
    const CCommandView correct = use.GetTree(2);
    EXPECT_EQ(correct.GetKind(), kCommandSequence);
    // A sequence is a 12 byte head followed by its children. Two commands without arguments take
    // 300 bytes each, which makes 612.
    EXPECT_EQ(correct.GetSize(), 12u + 2 * 300);
    ASSERT_EQ(use.GetCount(4), 2u);
    const CItemListView first = use.GetFirstItemList(4);
    EXPECT_EQ(first.GetRecord(), correct.GetRecord() + correct.GetSize());
    EXPECT_EQ(first.GetHeldItem().GetText(), "coin");
    // An item list has 104 bytes in front of its tree, and the single pay command adds 300, so the
    // list is 404 bytes long.
    EXPECT_EQ(first.GetSize(), 104u + 300);
    EXPECT_EQ(first.GetTree().GetName().GetText(), "pay");
    // The second commands element names no item. It still gets a list of its own, with an empty
    // held item.
    EXPECT_EQ(first.GetNext().GetHeldItem().GetText(), "");
    // The block ends exactly where its last list ends. Stepping to the next block relies on this
    // size, so any gap or overlap here would misplace every block after it.
    EXPECT_EQ(use.GetRecord() + use.GetSize(), first.GetNext().GetRecord() + first.GetNext().GetSize());
}

TEST_F(ScriptTest, NamedCommandsTakePositionalArgumentsFromAttributesThenChildElements)
{
    struct Row
    {
        const char* command;
        // Size of the whole command record: 300 bytes with one argument slot and 192 for each
        // further slot. Three arguments give 300 + 2 * 192 = 684; no arguments still give 300, as
        // one slot is kept.
        uint32_t size;
        std::vector<std::string> arguments;
    };
    // Each child element adds one argument, its first attribute in byte order. In the third row
    // "what" sorts before "who", so what=x is taken and who is dropped. A child without attributes
    // still takes up a position, as the "=" of the last row shows.
    const std::vector<Row> rows = {
        {"<stop/>", 300, {}},
        // In byte order of the names, whatever order they are written in.
        {R"(<move z="1" a="2" m="3"/>)", 684, {"a=2", "m=3", "z=1"}},
        {R"(<say text="hi"><line who="me" what="x"/></say>)", 492, {"text=hi", "what=x"}},
        {R"(<say><empty/><line b="" a="2"/></say>)", 492, {"=", "a=2"}},
    };
    std::string scripts;
    // One block per row, in row order, so the block at index i belongs to rows[i].
    for (const Row& row : rows)
        scripts += std::string("<auto_action_block><commands>") + row.command + "</commands></auto_action_block>";
    WriteScripts(scripts);
    ASSERT_EQ(CompileScripts(), 0u);
    ASSERT_EQ(Scene().GetBlockCount(kAutoActionBlock), rows.size());
    for (uint32_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(rows[i].command);
        const CBlockView block = Block(kAutoActionBlock, i);
        ASSERT_TRUE(block.HasTree(0));
        const CCommandView command = block.GetTree(0);
        EXPECT_EQ(command.GetKind(), kCommandNamed);
        EXPECT_EQ(command.GetSize(), rows[i].size);
        EXPECT_EQ(Arguments(command), rows[i].arguments);
        // This block kind has 116 bytes ahead of its tree, and nothing follows the tree.
        EXPECT_EQ(block.GetSize(), 116u + rows[i].size);
    }
    // The empty slot of a command without arguments holds two empty texts.
    const CCommandView stop = Block(kAutoActionBlock).GetTree(0);
    EXPECT_EQ(stop.GetArgumentKey(0).GetText(), "");
    // Reading slot 0 is valid although the argument count is 0. The slot is filled like any other
    // text, so it carries 1, the hash of an empty text, and not a zeroed field.
    EXPECT_EQ(stop.GetArgumentValue(0).GetStoredHash(), 1);
}

TEST_F(ScriptTest, TextFieldsCarryTheirHashExceptTheSceneEventString)
{
    EXPECT_EQ(LevelText("abc").GetHash(), 0xB193);
    EXPECT_EQ(LevelText("").GetHash(), 1);
    WriteScripts(R"(<scene_event_block guid="1" id="abc" event="open"><commands/></scene_event_block>
                    <scene_event_block guid="2" event="close"/>)");
    ASSERT_EQ(CompileScripts(), 0u);
    const CBlockView open = Block(kSceneEventBlock);
    EXPECT_EQ(open.GetId().GetStoredHash(), 0xB193);
    // The event name is not kept as text. "open" survives only as the flag checked below, and the
    // string field stays empty.
    EXPECT_EQ(open.GetText(0).GetText(), "");
    // Other empty texts store the hash 1; this field stores 0, so code that compares stored hashes
    // must not treat it like the rest.
    EXPECT_EQ(open.GetText(0).GetStoredHash(), 0);
    // The 88 is present although the text is empty, so it is not the length of the text.
    EXPECT_EQ(lk::misc::GetU16(open.GetRecord() + 108 + 2), 88);
    // A container without a child element holds no tree.
    EXPECT_EQ(open.GetFlags(), kSceneEventOnOpen);
    EXPECT_EQ(open.GetSize(), 212u);
    const CBlockView close = open.GetNext();
    EXPECT_EQ(close.GetId().GetStoredHash(), 1);
    // Only "open" sets a flag here; "close" leaves the flags at zero.
    EXPECT_EQ(close.GetFlags(), 0u);
}

TEST_F(ScriptTest, BlocksComeByKindWithTheMembersOfEachColumnRightAfterTheirElement)
{
    // The group's members are placed between o1 and o8, where the group stands, and not at the
    // end. The cycle in the second column becomes a block itself, but its own column is one level
    // too deep to be followed.
    WriteScripts(R"(<or_block guid="1" id="o1"/>
                    <group guid="2" id="g">
                      <column><or_block guid="3" id="o3"/><auto_action_block guid="4" id="a4"/></column>
                      <column><or_block guid="5" id="o5"/><cycle guid="6" id="nested">
                        <column><or_block guid="7" id="too_deep"/></column></cycle></column></group>
                    <or_block guid="8" id="o8"/>
                    <auto_action_block guid="9" id="a9"><commands><parallel/></commands></auto_action_block>)");
    ASSERT_EQ(CompileScripts(), 0u);
    const std::vector<std::pair<uint32_t, std::vector<std::string>>> rows = {
        {kOrBlock, {"o1", "o3", "o5", "o8"}},
        {kAutoActionBlock, {"a4", "a9"}},
        {kGroupBlock, {"g"}},
        {kCycleBlock, {"nested"}},
    };
    for (const auto& [kind, ids] : rows)
    {
        std::vector<std::string> read;
        CBlockView block = Scene().GetFirstBlock(kind);
        for (uint32_t i = 0; i < Scene().GetBlockCount(kind); ++i, block = block.GetNext())
            read.push_back(std::string(block.GetId().GetText()));
        EXPECT_EQ(read, ids) << GetBlockLayout(kind).name;
    }
    // Members are every child of every column; blocks deeper than a column are not compiled.
    const CBlockView group = Block(kGroupBlock);
    // The two columns are joined into one list: 3 and 4 from the first, 5 and 6 from the second.
    // Index 3 is therefore the nested cycle.
    ASSERT_EQ(group.GetCount(2), 4u);
    EXPECT_EQ(group.GetGuid(2, 3), ParseGuid("6"));
    const CBlockView parallel = Block(kAutoActionBlock, 1);
    // A parallel without children is kept as a bare 12 byte head, so the block does have a tree,
    // unlike one whose commands element is empty.
    EXPECT_EQ(parallel.GetTree(0).GetSize(), 12u);
    EXPECT_EQ(parallel.GetTree(0).GetChildCount(), 0u);
    // Four or_blocks, two auto_action_blocks, the group and the cycle make 8; too_deep is not
    // counted.
    EXPECT_EQ(ScriptLevel().GetBlockCount(), 8u);
}

TEST_F(ScriptTest, TwoLevelRecordsTheMatchingOneIsUsedWhereverItStands)
{
    WriteScripts(R"(<or_block guid="1" id="first"/>)");
    ASSERT_EQ(CompileScripts(), 0u);
    // The first result has to be copied, because the next CompileScripts frees m_Data.
    std::vector<uint8_t> data(m_Data.data, m_Data.data + m_Data.size);
    Write("level.xml", "<level id=\"m\"><scenes><scene id=\"s\"/></scenes></level>");
    Write("s.xml", R"(<scene id="s"><scripts><or_block guid="2" id="second"/></scripts></scene>)");
    ASSERT_EQ(CompileScripts(), 0u);
    // Length of the first level record alone, without the four leading bytes.
    const size_t firstSize = data.size() - 4;
    // The second record is appended without its own four leading bytes, since they stand only
    // once, at the head of the data. The insertion may move the vector's storage, so addresses
    // into it are taken only afterwards.
    data.insert(data.end(), m_Data.data + 4, m_Data.data + m_Data.size);
    ASSERT_EQ(ValidateScriptData(data.data(), data.size(), "two"), 0u);
    const CScriptDataView script(data.data(), data.size());
    // The level "m" is second in the data and "l" is first; finding both shows that the lookup
    // goes by id and not by position.
    ASSERT_EQ(script.FindLevel("m"), data.data() + 4 + firstSize);
    ASSERT_EQ(script.FindLevel("l"), data.data() + 4);
    const CBlockView second = CScriptLevelView(script.FindLevel("m")).GetFirstScene().GetFirstBlock(kOrBlock);
    EXPECT_EQ(second.GetId().GetText(), "second");
}

TEST_F(ScriptTest, InputThatWouldBreakTheDataFailsWithANamedLogLine)
{
    // One character more than the 87 that a text field accepts.
    const std::string longText(88, 'x');
    std::string deep;
    // Any depth past 60 will do. Four elements already enclose the commands, so the 61st sequence
    // is at depth 65 and is the one reported.
    for (int i = 0; i < 70; ++i)
        deep += "<sequence>";
    for (int i = 0; i < 70; ++i)
        deep += "</sequence>";
    std::string manyInputs;
    // One more than 65535, the largest count that fits in 16 bits.
    for (int i = 0; i < 65536; ++i)
        manyInputs += "<i/>";
    struct Row
    {
        std::string scene; // the file s.xml; empty: none
        std::string error;
    };
    auto scripts = [](const std::string& blocks) {
        return "<scene id=\"s\"><objects/><scripts>\n" + blocks + "\n</scripts></scene>";
    };
    // Each error is only a part of the full message. The rows on overlong texts quote just the
    // first few characters of the text.
    const std::vector<Row> rows = {
        {scripts("<or_block/>\n<and_block id=\"x\"/>"), "s.xml:3: <and_block id=\"x\"> is no block element"},
        {scripts("<group><column><or_block/><item/></column></group>"), "s.xml:2: <item> is no block element"},
        {"", "s.xml: the scene file of \"s\" cannot be read or parsed"},
        {"<scene id=\"s\">\n<scripts>\n<or_block></scripts></scene>",
         "s.xml:3: the scene file of \"s\" cannot be parsed"},
        {"<scene id=\"other\"><scripts/></scene>", "s.xml: no element <scene id=\"s\">"},
        {"<scene id=\"s\"><objects/></scene>", "s.xml:1: <scene id=\"s\"> has no element \"scripts\""},
        {scripts("<or_block id=\"" + longText + "\"/>"), "id \"xxxx"},
        {scripts("<action_block active_object=\"" + longText + "\"/>"), "active_object \"xxxx"},
        {scripts("<auto_action_block><commands><" + longText + "/></commands></auto_action_block>"),
         "command name \"xxxx"},
        {scripts("<auto_action_block><commands><c a=\"" + longText + "\"/></commands></auto_action_block>"),
         "<c> argument value \"xxxx"},
        {scripts("<external_event_block><arguments><a key=\"" + longText + "\"/></arguments></external_event_block>"),
         "<a> argument key"},
        {scripts("<auto_action_block id=\"d\"><commands>" + deep + "</commands></auto_action_block>"),
         "<sequence> nests commands 65 elements deep, past the 64 levels of the XML reader (the scene, scripts, "
         "block and commands elements count among them)"},
        // The external event block counts in 16 bits.
        {scripts("<external_event_block id=\"e\"><unblock_inputs>" + manyInputs +
                 "</unblock_inputs></external_event_block>"),
         "<external_event_block id=\"e\"> has 65536 unblock_inputs, more than the format holds"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.error);
        // Removes the file of the row before, so that the row with an empty scene really runs
        // without one. It does no harm when there is no file yet.
        std::filesystem::remove(m_Dir / "s.xml");
        Write("level.xml", "<level id=\"l\"><scenes><scene id=\"s\"/></scenes></level>");
        if (!row.scene.empty())
            Write("s.xml", row.scene);
        EXPECT_EQ(CompileScripts(), 0x80000006u);
        // A failed compile must hand out no partial data. CompileScripts freed the earlier result
        // first, so a pointer here could only come from the failed run.
        EXPECT_EQ(m_Data.data, nullptr);
        EXPECT_NE(m_Compiler.GetError().find(row.error), std::string::npos) << m_Compiler.GetError();
        // The caller's error text and the log line must carry the same words, the log only adding
        // its prefix.
        EXPECT_NE(LogText().find("[qe][3]: " + m_Compiler.GetError()), std::string::npos);
        // Rows that quote an overlong text must also state the limit.
        if (row.error.find("longer") == std::string::npos && row.error.find("xxxx") != std::string::npos)
        {
            EXPECT_NE(m_Compiler.GetError().find("is longer than 87 characters"), std::string::npos);
        }
    }
}

// The engine's XML reader holds 64 levels, and the scene, scripts, block and commands elements take four of them:
// a command tree 60 deep compiles whole, level and scripts alike, and one deeper is refused by both with the reason.
TEST_F(ScriptTest, CommandTreesAsDeepAsTheXmlReaderHoldsCompileAndDeeperOnesSayWhy)
{
    // The depth counts the commands, with the innermost note included: 60 + 4 enclosing elements =
    // 64 just fits, and 61 + 4 = 65 does not.
    for (const int depth : {60, 61})
    {
        SCOPED_TRACE(depth);
        std::string tree;
        // Starting at 1 gives depth - 1 sequences; the note is the last level.
        for (int i = 1; i < depth; ++i)
            tree += "<sequence>";
        tree += "<note text=\"deepest\"/>";
        for (int i = 1; i < depth; ++i)
            tree += "</sequence>";
        WriteScripts("<auto_action_block id=\"d\" guid=\"d\"><commands>" + tree + "</commands></auto_action_block>");
        if (depth == 60)
        {
            ASSERT_EQ(Compile(), 0u) << m_Compiler.GetError();
            ASSERT_EQ(CompileScripts(), 0u) << m_Compiler.GetError();
            CCommandView command = Block(kAutoActionBlock).GetTree(0);
            int levels = 1;
            // The outermost command counts as level 1. Each sequence holds one child, so following
            // first children passes all 59 sequences and stops at the note.
            for (; command.GetKind() != kCommandNamed; ++levels)
                command = command.GetFirstChild();
            EXPECT_EQ(levels, 60);
            EXPECT_EQ(Arguments(command), (std::vector<std::string>{"text=deepest"}));
            continue;
        }
        // The two compilers refuse at different points. The level compiler reports the whole scene
        // file as unreadable, while the script compiler names the element that goes too deep.
        EXPECT_EQ(Compile(), 0x80000006u);
        EXPECT_NE(
            m_Compiler.GetError().find("s.xml: the scene file of \"s\" cannot be read or parsed: it nests elements "
                                       "65 deep, past the 64 levels of the XML reader (the scene, scripts, "
                                       "block and commands elements count among them)"),
            std::string::npos)
            << m_Compiler.GetError();
        EXPECT_EQ(CompileScripts(), 0x80000006u);
        EXPECT_NE(m_Compiler.GetError().find("<note> nests commands 65 elements deep"), std::string::npos)
            << m_Compiler.GetError();
    }
    // Another fault of the file is named with its line.
    Write("s.xml", "<scene id=\"s\">\n<objects>\n<area id=\"a></objects></scene>");
    // The quote left open on the third line breaks the file, and the message must give that line
    // instead of the nesting reason.
    EXPECT_EQ(Compile(), 0x80000006u);
    EXPECT_NE(m_Compiler.GetError().find("cannot be read or parsed: line 3: "), std::string::npos)
        << m_Compiler.GetError();
}

TEST_F(ScriptTest, StagingGrowsForABlockLargerThanItsFirstSize)
{
    // 500 commands of 300 bytes are 150000 bytes in one block, more than the 131072 the staging buffer starts with.
    std::string commands;
    for (int i = 0; i < 500; ++i)
        commands += "<c n=\"" + std::to_string(i) + "\"/>";
    WriteScripts("<auto_action_block id=\"big\"><commands><sequence>" + commands +
                 "</sequence></commands></auto_action_block><or_block id=\"after\"/>");
    ASSERT_EQ(CompileScripts(), 0u);
    const CBlockView big = Block(kAutoActionBlock);
    // 116 bytes of block, 12 of sequence head and 150000 of commands make 150128. A size cut off
    // at the old capacity would show here.
    EXPECT_EQ(big.GetSize(), 116u + 12 + 500 * 300);
    CCommandView command = big.GetTree(0).GetFirstChild();
    // 499 steps lead from the first command to the last. Each step uses the size stored in the
    // record before it, so the walk also crosses the point where the buffer had to grow.
    for (int i = 0; i < 499; ++i)
        command = command.GetNext();
    EXPECT_EQ(command.GetArgumentValue(0).GetText(), "499");
    // The small block after the big one shows that staging goes on correctly once it has grown.
    EXPECT_EQ(Block(kOrBlock).GetId().GetText(), "after");
}
} // namespace qe::test
