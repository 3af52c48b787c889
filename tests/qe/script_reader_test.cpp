// The validation pass over compiled script data: cut and corrupted copies of the sample's golden data are refused
// with a log line, and no check reads outside the buffer (the tests run under AddressSanitizer on exact-size
// copies).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/misc/little_endian.h"
#include "qe/level_fixture.h"
#include "qe/script_reader.h"

namespace qe::test
{
namespace
{
// An empty result means the data was accepted; otherwise it is the reason for the refusal.
std::string Check(const std::vector<uint8_t>& data)
{
    return CheckExactCopy(data, ValidateScriptData);
}

// Where the records of the golden data start: levels, scenes, sections, blocks, their parts, item lists and every
// command record; and the blocks by id.
struct Layout
{
    // Sorted and without duplicates: a position reached both as a block's part and as the record
    // in it is cut only once.
    std::set<size_t> boundaries;
    std::vector<CBlockView> blocks;
    // Not owned. This pointer and the views in blocks point into the vector given to Walk, which
    // must outlive the layout.
    const uint8_t* base = nullptr;

    // The offset counts from the start of the file, magic included, so it can be used directly as
    // an index into the golden bytes.
    size_t At(const void* p) const { return static_cast<size_t>(static_cast<const uint8_t*>(p) - base); }
    CBlockView Find(std::string_view id) const
    {
        for (const CBlockView& block : blocks)
        {
            if (block.GetId().GetText() == id)
                return block;
        }
        ADD_FAILURE() << "no block " << id;
        return blocks.front();
    }
    // Records where this command and everything below it start. A group descends into its
    // children; a named command adds a second boundary behind its header, so that a cut also falls
    // between the header and its arguments.
    void Tree(CCommandView command)
    {
        boundaries.insert(At(command.GetRecord()));
        if (command.IsGroup())
        {
            CCommandView child = command.GetFirstChild();
            // The child count ends the loop, not an address: the view made after the last child is
            // never read.
            for (uint32_t i = 0; i < command.GetChildCount(); ++i, child = child.GetNext())
                Tree(child);
        }
        else
            boundaries.insert(At(command.GetRecord()) + kNamedCommandHeaderSize);
    }
};

// Follows the sizes and counts in the data without checking them, so it is meant for the intact
// golden data and not for a cut or corrupted copy.
Layout Walk(const std::vector<uint8_t>& data)
{
    Layout layout;
    layout.base = data.data();
    // Offset 0 leaves no data at all; offset 4 is the end of the magic, where the level record
    // starts.
    layout.boundaries = {0, 4};
    const CScriptLevelView level(data.data() + 4);
    CSceneScriptView scene = level.GetFirstScene();
    for (uint32_t s = 0; s < level.GetSceneCount(); ++s, scene = scene.GetNext())
    {
        layout.boundaries.insert(layout.At(scene.GetRecord()));
        for (uint32_t kind = 0; kind < kBlockKindCount; ++kind)
        {
            CBlockView block = scene.GetFirstBlock(kind);
            for (uint32_t i = 0; i < scene.GetBlockCount(kind); ++i, block = block.GetNext())
            {
                layout.blocks.push_back(block);
                layout.boundaries.insert(layout.At(block.GetRecord()));
                const BlockLayout& parts = block.GetLayout();
                for (uint32_t p = 0; p < parts.partCount; ++p)
                {
                    layout.boundaries.insert(layout.At(block.GetPart(p)));
                    // A tree part may be empty, as the postopen tree of "go_a" is, and then there
                    // is no command to walk.
                    if (parts.parts[p].type == PartType::kTree && block.HasTree(p))
                        layout.Tree(block.GetTree(p));
                    if (parts.parts[p].type != PartType::kItemLists)
                        continue;
                    CItemListView list = block.GetFirstItemList(p);
                    for (uint32_t l = 0; l < block.GetCount(p); ++l, list = list.GetNext())
                    {
                        layout.boundaries.insert(layout.At(list.GetRecord()));
                        if (list.HasTree())
                            layout.Tree(list.GetTree());
                    }
                }
            }
        }
    }
    return layout;
}

using ScriptDataTest = LevelTest;
} // namespace

// Cuts the golden data at each position Walk found and expects a refusal. A cut in the middle of
// the data leaves counts and sizes that promise more than is there.
TEST_F(ScriptDataTest, DataCutAtAnyRecordBoundaryIsRefused)
{
    const std::vector<uint8_t> golden = GoldenBytes("demo_script.qsc");
    // The uncut data must pass first, or the refusals below would prove nothing and Walk would
    // have no sound sizes to follow.
    ASSERT_EQ(Check(golden), "");
    const Layout layout = Walk(golden);
    // Pins the number of blocks, so that a walk that stops early cannot quietly reduce the cuts
    // being tested. The corruption test expects the same 58 in one of its messages.
    ASSERT_EQ(layout.blocks.size(), 58u);
    ASSERT_GT(layout.boundaries.size(), 60u);
    for (const size_t cut : layout.boundaries)
    {
        SCOPED_TRACE(cut);
        // Cut after the magic, the data holds no level record and is accepted; the end of the last record is no cut.
        if (cut == 4 || cut == golden.size())
            continue;
        std::vector<uint8_t> data(golden.begin(), golden.begin() + static_cast<ptrdiff_t>(cut));
        EXPECT_NE(Check(data), "");
        // The same data whose level record claims to end there, so that the checks inside it are the ones to notice.
        if (cut >= 4 + kScriptLevelHeaderSize)
        {
            // The level record keeps its own size at offset 104 and starts behind the 4 bytes of
            // magic, so a cut at 1000 is written as 996. The condition above makes sure that the
            // whole level header, and with it this field, is still in the cut data.
            lk::misc::PutU32(data.data() + 4 + 104, static_cast<uint32_t>(cut - 4));
            EXPECT_NE(Check(data), "");
        }
    }
}

// Each row overwrites one field of the golden data and names a part of the message that must come
// back, so a refusal for some other reason also fails the test.
TEST_F(ScriptDataTest, CorruptedFieldsAreRefusedWithTheirReason)
{
    const std::vector<uint8_t> golden = GoldenBytes("demo_script.qsc");
    const Layout l = Walk(golden);
    const size_t level = 4;
    // The first scene record follows the level header directly, just as the first command of a
    // group follows the group's header.
    const size_t sceneA = level + kScriptLevelHeaderSize;
    const size_t openDoor = l.At(l.Find("open_door").GetRecord());
    const size_t sequence = l.At(l.Find("open_door").GetTree(2).GetRecord());
    // The first command of the sequence.
    const size_t hide = sequence + kCommandGroupSize;
    const size_t useKey = l.At(l.Find("use_key").GetRecord());
    const size_t itemList = l.At(l.Find("gems_glint").GetFirstItemList(2).GetRecord());
    const size_t minigame = l.At(l.Find("chest_game").GetRecord());
    const size_t back = l.At(l.Find("back").GetRecord());
    const size_t goA = l.At(l.Find("go_a").GetRecord());
    const size_t event = l.At(l.Find("arrive_b").GetRecord());
    const size_t external = l.At(l.Find("chest_won").GetRecord());
    // The hash lies 4 bytes into the name at hide + 8, which is the hide + 12 of the row below.
    // That row stores this value plus one, cut to 16 bits, so it is certain to differ.
    const uint16_t hideHash = lk::misc::GetU16(golden.data() + hide + 8 + 4);
    using Row = CorruptField;
    // A row is the offset, the new value, its width in bytes and the expected text. Values near
    // the 32-bit limit, such as 0xFFFFFFF0 or 4294967280, would wrap to a small number if an
    // offset were added in 32 bits. Small ones, such as a scene size of 10 or a section end of 80
    // where sections begin at 88, fall short of the smallest legal value instead.
    const std::vector<Row> rows = {
        {0, 'X', 1, "refused: no script data of version 2"},
        {3, 3, 1, "refused: no script data of version 2"},
        {level, 88, 2, "level id is not terminated"},
        {level + 104, 0xFFFFFFF0u, 4, "level record size 4294967280 outside the data"},
        {level + 96, 0xFFFFFFFFu, 4, "4294967295 scene records do not fit the level record"},
        {level + 96, 2, 4, "its scene records end at"},
        {level + 100, 16, 4, "level record counts 16 blocks, its scenes hold 58"},
        {sceneA + 84, 10, 4, "scene record size 10 outside its level record"},
        {sceneA + 84, 0xFFFFFFFFu, 4, "scene record size 4294967295 outside"},
        {sceneA + 16, 80, 4, "action section ends at 80, outside 88.."},
        {sceneA + 16, 0xFFFFFFF0u, 4, "action section ends at 4294967280"},
        {sceneA + 80, 0xFFFFFFF0u, 4, "or section ends at 4294967280"},
        {sceneA + 8, 0x40000000u, 4, "1073741824 action blocks do not fit their section"},
        {sceneA + 8, 1, 4, "1 action blocks end at"},
        {openDoor, 0xFFFFFFFFu, 4, "action block size 4294967295 outside its section"},
        {openDoor, 100, 4, "action block size 100 outside its section"},
        {openDoor + 12, 88, 2, "block id is not terminated"},
        {openDoor + 108, 3, 2, "block text is not terminated"},
        // 8 times this count wraps to 0 in 32 bits.
        {useKey + 300, 0x20000000u, 4, "536870912 guids of \"condition_inputs\" do not fit their block"},
        {sequence, 0x10000, 4, "command size 65536 outside its parent"},
        {sequence + 8, 0x7FFFFFFFu, 4, "2147483647 commands do not fit their group"},
        {hide, 4096, 4, "command size 4096 outside its parent"},
        {hide + 4, 7, 4, "command kind 7"},
        {hide + 8, 88, 2, "command name is not terminated"},
        {hide + 12, static_cast<uint16_t>(hideHash + 1), 2, "command name carries the hash"},
        // 192 times this count wraps to 128 in 32 bits.
        {hide + 104, 0x01555556u, 4, "22369622 arguments do not fit their command"},
        {hide + kNamedCommandHeaderSize + 96, 2, 2, "argument value is not terminated"},
        {itemList + 96, 0xFFFF0000u, 4, "item command list size 4294901760 outside its block"},
        {itemList + 96, 104, 4, "command tree cut by the end of its block"},
        {minigame + 212, 0xFFFFFF00u, 4, "tree offset 4294967040 outside its block"},
        {minigame + 212, 100, 4, "tree offset 100 outside its block"},
        {minigame + 216, 0x01555556u, 4, "22369622 arguments do not fit their block"},
        {back + 312, 617, 4, "tree offset 617 outside its block"},
        // Without a postopen tree its offset is still where the views may point.
        {goA + 312, 0xFFFFu, 4, "tree offset 65535 outside its block"},
        {event + 108 + 4, 0x1234, 2, "block text carries the hash 0x1234"},
        {external + 110, 0xFFFF, 2, "65535 arguments do not fit their block"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.error);
        // Each row starts again from the golden bytes, so the corruptions do not add up.
        const std::string error = Check(row.Apply(golden));
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
    // Wrong magic or version: the message of an incompatible script bindump, with the version found.
    const std::string log = LogText();
    // The version 3 in this message is the byte the second row wrote at offset 3.
    EXPECT_NE(log.find("caption: Error\nmessage: quest level script bindump is corrupted or has incompatible version. "
                       "Supported version 2, version in bindump 3."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[qe][3]: script data 'test' refused: command kind 7"), std::string::npos);
    // Data shorter than the magic must be refused without reading the missing bytes: first none,
    // then three.
    EXPECT_NE(Check({}), "");
    EXPECT_NE(Check({0x51, 0x53, 0x43}), "");
}

// Joins the two golden files back to back. Nothing marks the border; the size in the level data's
// header is what tells where the script data starts.
TEST_F(ScriptDataTest, ABindumpHoldsTheLevelDataThenTheScriptData)
{
    std::vector<uint8_t> bindump = GoldenBytes("demo_level.qst");
    const std::vector<uint8_t> script = GoldenBytes("demo_script.qsc");
    bindump.insert(bindump.end(), script.begin(), script.end());
    // A return value of 0 means accepted. The level data has to pass although more bytes follow
    // it.
    ASSERT_EQ(ValidateLevelData(bindump.data(), bindump.size(), "bindump"), 0u);
    const uint32_t offset = CLevelView(bindump.data()).GetDataSize();
    // The size shrinks by the same offset as the pointer moves; with the full size the checks
    // would allow reads behind the end of the buffer.
    ASSERT_EQ(ValidateScriptData(bindump.data() + offset, bindump.size() - offset, "bindump"), 0u);
    const CScriptDataView view(bindump.data() + offset, bindump.size() - offset);
    // FindLevel returns a position inside the buffer and copies nothing: the level record right
    // behind the script data's 4 bytes of magic.
    EXPECT_EQ(view.FindLevel("demo"), bindump.data() + offset + 4);
}
} // namespace qe::test
