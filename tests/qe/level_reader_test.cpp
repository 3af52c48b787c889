// The validation pass over compiled level data: cut and corrupted copies of the sample's golden data are refused
// with a log line, and no check reads outside the buffer (the tests run under AddressSanitizer on exact-size
// copies).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/misc/little_endian.h"
#include "qe/level_data.h"
#include "qe/level_fixture.h"

namespace qe::test
{
namespace
{
// Feeds damaged copies of the golden level data to ValidateLevelData and expects each to be
// refused with a fitting reason. Walk first goes through the intact data with the reader views and
// notes where records start; the tests then cut the data at those places or overwrite single
// fields relative to them. Check runs the validation on a fresh copy and returns its error text,
// empty when accepted. The offsets depend on the sample's content, so a change to its first scenes
// can move what the tests aim at.
std::vector<uint8_t> Golden()
{
    return GoldenBytes("demo_level.qst");
}

// Returns the reason as text rather than a yes or no, so a test can tell a refusal by the intended
// check from one by another check that happened to fire first.
std::string Check(const std::vector<uint8_t>& data)
{
    return CheckExactCopy(data, ValidateLevelData);
}

// Where each record of the golden data starts, its properties, labels and kind records included.
struct Layout
{
    // A set, because places coincide: without properties the end of the header is also the start
    // of the label, and without a label also that of the kind record.
    std::set<size_t> boundaries;
    size_t sceneA = 0, sceneB = 0;
    uint32_t sceneBObjects = 0;
    // The first three are offsets of object records, but group is the offset of a kind record, so
    // its fields are reached without adding the object header.
    size_t door = 0, exit = 0, key = 0, group = 0;
};

// Descends into groups, since GetNext steps over a group together with its children. Only places
// inside or before a record are noted; the full size must not become a cut, because an uncut copy
// would be accepted.
void AddObjects(Layout& layout, const uint8_t* base, CObjectView object, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i, object = object.GetNext())
    {
        const size_t at = static_cast<size_t>(object.GetRecord() - base);
        layout.boundaries.insert(at);
        layout.boundaries.insert(at + kObjectHeaderSize);
        // The label starts where the properties end, and the kind record follows the label.
        layout.boundaries.insert(at + kObjectHeaderSize + kPropertySize * object.GetPropertyCount());
        layout.boundaries.insert(static_cast<size_t>(object.GetKindRecord() - base));
        if (object.GetKind() == kObjectGroup)
            AddObjects(layout, base, object.GetFirstChild(), object.GetChildCount());
        // An area is a fixed record followed by its points, so the place between the two is a
        // boundary of its own.
        if (object.GetKind() == kObjectArea)
            layout.boundaries.insert(static_cast<size_t>(object.GetKindRecord() - base) + kAreaRecordSize);
    }
}

Layout Walk(const std::vector<uint8_t>& data)
{
    Layout layout;
    const CLevelView level(data.data());
    layout.boundaries = {0, kFileHeaderSize, kLevelHeaderOffset + kLevelHeaderSize};
    CSceneDataView scene = level.GetFirstScene();
    for (uint32_t i = 0; i < level.GetSceneCount(); ++i, scene = scene.GetNext())
    {
        layout.boundaries.insert(static_cast<size_t>(scene.GetRecord() - data.data()));
        AddObjects(layout, data.data(), scene.GetFirstObject(), scene.GetObjectCount());
    }
    const CSceneDataView a = level.GetFirstScene();
    const CSceneDataView b = a.GetNext();
    layout.sceneA = static_cast<size_t>(a.GetRecord() - data.data());
    layout.sceneB = static_cast<size_t>(b.GetRecord() - data.data());
    // Door, exit and key are taken by position, as the first three objects of the first scene, not
    // looked up by id.
    layout.door = static_cast<size_t>(a.GetFirstObject().GetRecord() - data.data());
    layout.exit = static_cast<size_t>(a.GetFirstObject().GetNext().GetRecord() - data.data());
    layout.key = static_cast<size_t>(a.GetFirstObject().GetNext().GetNext().GetRecord() - data.data());
    layout.sceneBObjects = b.GetObjectCount();
    // The kind record of scene B's first group.
    CObjectView object = b.GetFirstObject();
    for (uint32_t i = 0; i < b.GetObjectCount(); ++i, object = object.GetNext())
    {
        // Only the top level of the scene is searched. Without a group there the offset would stay
        // 0 and the group rows would hit the file header.
        if (object.GetKind() == kObjectGroup)
        {
            layout.group = static_cast<size_t>(object.GetKindRecord() - data.data());
            break;
        }
    }
    return layout;
}

using LevelDataTest = LevelTest;
} // namespace

TEST_F(LevelDataTest, DataCutAtAnyRecordBoundaryIsRefused)
{
    const std::vector<uint8_t> golden = Golden();
    // The intact data has to pass first, or the refusals below would prove nothing.
    ASSERT_EQ(Check(golden), "");
    const Layout layout = Walk(golden);
    // Guards against a walk that finds next to nothing and lets the loop pass without testing
    // much.
    ASSERT_GT(layout.boundaries.size(), 40u);
    for (const size_t cut : layout.boundaries)
    {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> data(golden.begin(), golden.begin() + static_cast<ptrdiff_t>(cut));
        // The header still states the full size here, so the mismatch with the shorter buffer is
        // enough for a refusal.
        EXPECT_NE(Check(data), "");
        // The same data claiming to end there, so that the checks inside the records are the ones to notice.
        if (cut >= kFileHeaderSize)
        {
            // Offset 4 holds the data size. The condition above keeps the write inside the cut
            // buffer.
            lk::misc::PutU32(data.data() + 4, static_cast<uint32_t>(cut));
            EXPECT_NE(Check(data), "");
        }
        if (cut >= kLevelHeaderOffset + kLevelHeaderSize)
        {
            // Now the level size agrees with the cut as well. It counts from the level header, not
            // from the start of the file, hence the subtraction.
            lk::misc::PutU32(data.data() + kLevelHeaderOffset + 356, static_cast<uint32_t>(cut - kLevelHeaderOffset));
            EXPECT_NE(Check(data), "");
        }
    }
}

TEST_F(LevelDataTest, CorruptedFieldsAreRefusedWithTheirReason)
{
    const std::vector<uint8_t> golden = Golden();
    const Layout l = Walk(golden);
    // The stored hash plus one, cut to 16 bits, is sure to differ from the right one whatever the
    // id is.
    const uint16_t doorHash = lk::misc::GetU16(golden.data() + l.door + 4);
    // The most points whose bytes fit between the door's area record and the end of scene A: the points still
    // overrun it, by the area record's own 24 bytes less than a point.
    const size_t doorArea = l.door + kObjectHeaderSize + kPropertySize;
    // The scene's size field counts from the start of its own record.
    const size_t sceneAEnd = l.sceneA + lk::misc::GetU32(golden.data() + l.sceneA + 392);
    // If 100 bytes lay between the area record and the scene's end, this would give 100 / 8 = 12
    // points. Their 96 bytes fit into 100, but not into the 76 left behind the 24 byte record, so
    // a check that forgets the record itself would let them through.
    const auto overrun = static_cast<uint32_t>((sceneAEnd - doorArea) / kPointSize);
    // The key's image record follows its label.
    const size_t keyImage = l.key + kObjectHeaderSize + lk::misc::GetU32(golden.data() + l.key + 204);
    using Row = CorruptField;
    // Text lengths are tried in two ways: at or above the field's capacity, like 88 for an id, and
    // too short, like 3, where the byte after the claimed length is still text instead of zero.
    // Counts and sizes are tried far too large and slightly wrong, since the small errors, such as
    // 4 children in the group, pass the rough fit check and are caught only when the records are
    // walked.
    const std::vector<Row> rows = {
        {0, 'X', 1, "no level data (magic 0x02545358) (offset 0)"},
        {3, 3, 1, "version 3, expected 2"},
        {4, static_cast<uint32_t>(golden.size() + 1), 4, "in a file of"},
        {4, 100, 4, "no room for the level header"},
        {kLevelHeaderOffset + 356, 0xFFFFFFF0u, 4, "level size 4294967280 outside the level data"},
        {kLevelHeaderOffset + 352, 0xFFFFFFFFu, 4, "4294967295 scenes do not fit the level"},
        {kLevelHeaderOffset, 3, 2, "level id is not terminated"},
        {kLevelHeaderOffset + 96, 248, 2, "level packages is not terminated"},
        {l.sceneA + 392, 0xFFFFFFFFu, 4, "scene size 4294967295 outside the level"},
        {l.sceneA + 392, 10, 4, "scene size 10 outside the level"},
        {l.sceneB + 392, 400, 4, std::to_string(l.sceneBObjects) + " objects do not fit their record"},
        {l.sceneA + 388, 0x40000000u, 4, "1073741824 objects do not fit"},
        // 192 times this count wraps to 128 in 32 bits.
        {l.door + 212, 0x01555556u, 4, "22369622 properties do not fit"},
        {l.door + 208, 0, 4, "object kind 0"},
        {l.door + 208, 9, 4, "object kind 9"},
        {l.door, 88, 2, "object id is not terminated"},
        {l.door, 3, 2, "object id is not terminated"},
        {l.door + 4, static_cast<uint16_t>(doorHash + 1), 2, "object id carries the hash"},
        {l.door + kObjectHeaderSize + 4, 0x1234, 2, "property key carries the hash"},
        // 8 times this count wraps to 8 in 32 bits.
        {l.door + kObjectHeaderSize + kPropertySize + 20, 0x20000001u, 4, "536870913 points do not fit"},
        {doorArea + 20, overrun, 4, std::to_string(overrun) + " points do not fit the area's parent"},
        // Scene geometry that is not finite (a NaN, infinities) reaches the hit tests and the cheat overlay.
        {l.door + kObjectHeaderSize + kPropertySize + kAreaRecordSize + 4, 0x7FC00000u, 4,
         "area point is not a finite number"},
        {l.door + kObjectHeaderSize + kPropertySize + 16, 0xFF800000u, 4,
         "area offset, size or angle is not a finite number"},
        {keyImage + 104, 0x7F800000u, 4, "offset or size is not a finite number"},
        {keyImage + 120, 0x7FFFFFFFu, 4, "angle is not a finite number"},
        {l.exit + 204, 0xFFFFFFFCu, 4, "label of 4294967292 bytes past"},
        {l.exit + kObjectHeaderSize + 12, 0x78787878u, 4, "label not terminated inside its 16 bytes"},
        {keyImage, 96, 2, "asset id is not terminated"},
        {l.group, 0xFFFFFFFFu, 4, "group size 4294967295 outside its parent"},
        {l.group, 4, 4, "group size 4 outside its parent"},
        {l.group + 4, 0x7FFFFFFFu, 4, "2147483647 children do not fit their group"},
        {l.group + 4, 4, 4, "object record cut by the end of its parent"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.error);
        // Apply takes its data by value, so each row damages a fresh copy and the errors do not
        // add up.
        const std::string error = Check(row.Apply(golden));
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
    // The log adds the source name and the offset of the field to the reason; this is the line of
    // the version row.
    EXPECT_NE(LogText().find("[qe][3]: level data 'test' refused: version 3, expected 2 (offset 3)"),
              std::string::npos);
}

TEST_F(LevelDataTest, ABindumpCarriesScriptDataBehindTheLevelData)
{
    std::vector<uint8_t> data = Golden();
    const uint32_t levelSize = static_cast<uint32_t>(data.size());
    // Bytes beyond the stated size are allowed, while a stated size larger than the buffer is
    // refused. The size in the header is left alone, so it still ends before these bytes.
    for (const int byte : {0x51, 0x53, 0x43, 2, 0, 0, 0, 0})
        data.push_back(static_cast<uint8_t>(byte));
    ASSERT_EQ(Check(data), "");
    EXPECT_EQ(CLevelView(data.data()).GetDataSize(), levelSize);
    // Empty input is refused as well, though it has no header to read a size from.
    EXPECT_NE(Check({}), "");
}
} // namespace qe::test
