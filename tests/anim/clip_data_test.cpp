// Clip XML to the stored clip block byte by byte, the limits and nesting rules that refuse a clip, and the checks
// that a stored block from a package must pass before anything reads it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "anim/anim_test_utils.h"
#include "anim/clip_data.h"

using namespace lk::misc::anim;
using lk::test::ColorAt;
using lk::test::F32At;
using lk::test::I32At;
using lk::test::StringAt;
using lk::test::U16At;
using lk::test::U32At;
using lk::test::XmlDoc;

namespace
{

// EXPECT and not ASSERT, since ASSERT can be used only in functions that return void. After a
// failed parse the test goes on with whatever block there is.
std::vector<uint8_t> ParseBlock(const std::string& body)
{
    const std::string doc = XmlDoc(body);
    std::vector<uint8_t> block;
    EXPECT_TRUE(ParseClipsXml(doc.data(), doc.size(), block)) << body;
    return block;
}

// The block starts with three bytes in it, so finding it empty proves that a failed parse clears
// the output and does not merely leave it alone.
bool Refused(const std::string& body)
{
    const std::string doc = XmlDoc(body);
    std::vector<uint8_t> block{1, 2, 3};
    const bool ok = ParseClipsXml(doc.data(), doc.size(), block);
    return !ok && block.empty();
}

std::string Repeat(const std::string& element, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += element;
    return out;
}

// One object of every kind, with lists, for the round trip and the damaged-block cases.
const char* const kRichClip = R"(<Clip id="rich" absolute_transform="true" x="-10" y="5" w="200" h="100">
  <path id="route" closed="1" vis="true"><p p1="1 2" p2="3 4" a="0.5 0.25"/><p p1="9 9"/><kp t="0" k="0.5"/></path>
  <image id="img" i_id="pic" vis="true" path="route" snap="true" c="-16777216">
    <kp t="0" p="1 2" c="-1" itpl="true" fl="3" cf="1"/><kp t="800" a="1.5"/>
    <sd k="100" id="bell"/><kpid k="400" id="half"/>
  </image>
  <particle id="fx" p_id="sparks" adv_time="300" fix_emit="true" scale="true"/>
  <clip id="inner" clip_id="other_clip" at="2" ad="1"/>
  <text id="label" ft="font" tx_fl="5266" bnd="1 2 3 4" bk="back" bk_c="-1" ins="5 6 7 8" tx="$12"/>
</Clip>)";

} // namespace

TEST(ClipXml, ImageWithTwoKeysAndASoundIsTheExampleBlock)
{
    const std::vector<uint8_t> b = ParseBlock(R"(<Clip id="c" x="0" y="0" w="200" h="100">
  <image id="img" i_id="pic" vis="true" p="10 20" at="1">
    <kp t="0" p="1 2" c="-1" itpl="true"/>
    <kp t="500" a="0.5"/>
    <sd k="250" id="bell"/>
  </image>
</Clip>)");
    // 24 bytes of header, 372 of image record, two key points of 72, one sound point of 100 and
    // the end marker of 4 make 644.
    ASSERT_EQ(b.size(), 644u);
    EXPECT_EQ(U32At(b, 0), 644u);
    EXPECT_EQ(U32At(b, 4), 0u);
    EXPECT_EQ(F32At(b, 16), 200.0f);
    EXPECT_EQ(F32At(b, 20), 100.0f);

    const size_t r = 24;
    // The record's size covers its lists: 372 + 144 + 100 = 616. Added to the start at 24, it
    // leads to 640, where the end marker is.
    EXPECT_EQ(U32At(b, r), 372u + 2 * 72 + 100);
    EXPECT_EQ(U32At(b, r + 4), 2u);
    // A stored string has its length first, its capacity at +2, a hash at +4 and its characters
    // from +8, so the terminator of "img" is at +11.
    EXPECT_EQ(StringAt(b, r + 8), "img");
    EXPECT_EQ(U16At(b, r + 10), 88u); // capacity
    EXPECT_NE(U16At(b, r + 12), 0u);  // hash computed
    EXPECT_EQ(b[r + 8 + 8 + 3], 0);   // terminator
    EXPECT_EQ(F32At(b, r + 104), 10.0f);
    EXPECT_EQ(F32At(b, r + 108), 20.0f);
    EXPECT_EQ(ColorAt(b, r + 148), (std::vector<uint16_t>{255, 255, 255, 255})); // record colour defaults to white
    EXPECT_EQ(I32At(b, r + 164), 1);
    EXPECT_EQ(b[r + 270], 1); // vis
    // Three one-byte counts in a row: key points, sound points and "kpid" markers.
    EXPECT_EQ(b[r + 271], 2);
    EXPECT_EQ(b[r + 272], 1);
    EXPECT_EQ(b[r + 273], 0);
    EXPECT_EQ(StringAt(b, r + 276), "pic");

    // The lists follow the 372-byte record without gaps: key points at 396 and 468, the sound
    // point at 540, which ends at 640.
    const size_t k0 = r + 372, k1 = k0 + 72, sd = k1 + 72;
    EXPECT_EQ(I32At(b, k0), 0);
    EXPECT_EQ(F32At(b, k0 + 4), 1.0f);
    EXPECT_EQ(F32At(b, k0 + 8), 2.0f);
    EXPECT_EQ(ColorAt(b, k0 + 52), (std::vector<uint16_t>{255, 255, 255, 255}));
    EXPECT_EQ(b[k0 + 68], 1);
    EXPECT_EQ(I32At(b, k1), 500);
    EXPECT_EQ(F32At(b, k1 + 48), 0.5f);
    // A key point without "c" is fully transparent.
    EXPECT_EQ(ColorAt(b, k1 + 52), (std::vector<uint16_t>{0, 0, 0, 0}));
    EXPECT_EQ(I32At(b, sd), 250);
    EXPECT_EQ(StringAt(b, sd + 4), "bell");
    // The marker is a zero where the next record's size would be, which is how a walk over the
    // records knows to stop.
    EXPECT_EQ(U32At(b, 640), 0u); // end marker
    EXPECT_EQ(GetClipRecordsEnd(b.data(), b.size()), 640u);
}

TEST(ClipXml, HeaderAndEmptyClip)
{
    const std::vector<uint8_t> empty = ParseBlock("<Clip/>");
    // An empty clip is still a header of 24 bytes and an end marker of 4. Apart from the size, all
    // of it is zero.
    ASSERT_EQ(empty.size(), 28u);
    EXPECT_EQ(U32At(empty, 0), 28u);
    for (size_t i = 4; i < 28; ++i)
        EXPECT_EQ(empty[i], 0) << i;

    const std::vector<uint8_t> b =
        ParseBlock(R"(<Clip id="x" absolute_transform="true" x="1.5" y="-2" w="30" h="40"/>)");
    EXPECT_EQ(U32At(b, 4), 1u);
    EXPECT_EQ(F32At(b, 8), 1.5f);
    EXPECT_EQ(F32At(b, 12), -2.0f);
    EXPECT_EQ(F32At(b, 16), 30.0f);
    EXPECT_EQ(F32At(b, 20), 40.0f);
    // The flag needs the exact text "true"; a capital letter leaves it 0.
    EXPECT_EQ(U32At(ParseBlock(R"(<Clip absolute_transform="True"/>)"), 4), 0u);

    // A second Clip starts the block again.
    const std::vector<uint8_t> again = ParseBlock(R"(<root><Clip><image/></Clip><Clip x="5"/></root>)");
    // Back to 28 bytes: the 372-byte image record of the first Clip is gone.
    ASSERT_EQ(again.size(), 28u);
    EXPECT_EQ(F32At(again, 8), 5.0f);
}

// Walks the rich clip record by record, adding each record's size to get to the next. A wrong size
// would therefore also break the checks of the records after it.
TEST(ClipXml, KindPartsSitAtTheirOffsets)
{
    const std::vector<uint8_t> b = ParseBlock(kRichClip);
    size_t r = 24;
    // Path: closed, point count, points, then its key point.
    EXPECT_EQ(U32At(b, r), 280u + 2 * 24 + 72);
    EXPECT_EQ(U32At(b, r + 4), 1u);
    // The closed flag, then the number of points in one byte.
    EXPECT_EQ(b[r + 276], 1);
    EXPECT_EQ(b[r + 277], 2);
    EXPECT_EQ(F32At(b, r + 280), 1.0f);
    EXPECT_EQ(F32At(b, r + 284), 2.0f);
    EXPECT_EQ(F32At(b, r + 288), 3.0f);
    EXPECT_EQ(F32At(b, r + 296), 0.5f);
    EXPECT_EQ(F32At(b, r + 300), 0.25f);
    // The second point starts 24 bytes after the first, at 280 + 24 = 304.
    EXPECT_EQ(F32At(b, r + 304), 9.0f);
    // The key points of a path come after its points: 280 for the record, 2 * 24 for the points,
    // then +12 inside the key point.
    EXPECT_EQ(F32At(b, r + 280 + 48 + 12), 0.5f); // key point "k"
    r += U32At(b, r);

    // Image: path, snap, colour, markers after sounds.
    EXPECT_EQ(StringAt(b, r + 172), "route");
    EXPECT_EQ(b[r + 268], 1);
    // -16777216 is 0xFF000000: alpha 255 and no red, green or blue. The channels are stored in the
    // order r, g, b, a.
    EXPECT_EQ(ColorAt(b, r + 148), (std::vector<uint16_t>{0, 0, 0, 255}));
    EXPECT_EQ(I32At(b, r + 372 + 60), 3);
    EXPECT_EQ(I32At(b, r + 372 + 64), 1);
    // Sound points start after two key points, at 372 + 144. The marker comes one sound point of
    // 100 bytes later, at 372 + 244.
    EXPECT_EQ(StringAt(b, r + 372 + 144 + 4), "bell");
    EXPECT_EQ(I32At(b, r + 372 + 244), 400);
    EXPECT_EQ(StringAt(b, r + 372 + 244 + 4), "half");
    r += U32At(b, r);

    // Particle.
    EXPECT_EQ(U32At(b, r), 380u);
    EXPECT_EQ(StringAt(b, r + 276), "sparks");
    EXPECT_EQ(I32At(b, r + 372), 300);
    EXPECT_EQ(b[r + 376], 1);
    EXPECT_EQ(b[r + 377], 1);
    EXPECT_EQ(b[r + 270], 0); // no vis="true"
    r += U32At(b, r);

    // Nested clip.
    EXPECT_EQ(U32At(b, r), 372u);
    EXPECT_EQ(StringAt(b, r + 276), "other_clip");
    EXPECT_EQ(I32At(b, r + 164), 2);
    EXPECT_EQ(I32At(b, r + 168), 1);
    r += U32At(b, r);

    // Text.
    EXPECT_EQ(U32At(b, r), 576u);
    EXPECT_EQ(StringAt(b, r + 276), "font");
    EXPECT_EQ(I32At(b, r + 372), 5266);
    EXPECT_EQ(F32At(b, r + 376), 1.0f);
    EXPECT_EQ(F32At(b, r + 388), 4.0f);
    EXPECT_EQ(StringAt(b, r + 392), "back");
    EXPECT_EQ(ColorAt(b, r + 488), (std::vector<uint16_t>{255, 255, 255, 255}));
    EXPECT_EQ(F32At(b, r + 496), 5.0f);
    EXPECT_EQ(F32At(b, r + 508), 8.0f);
    EXPECT_EQ(StringAt(b, r + 512), "$12");
    // The text field has room for 56 characters with the terminator, where the names have 88.
    EXPECT_EQ(U16At(b, r + 514), 56u);
    r += U32At(b, r);
    EXPECT_EQ(U32At(b, r), 0u);
    // The walk must end exactly at the marker, the last four bytes of the block.
    EXPECT_EQ(r + 4, b.size());
}

TEST(ClipXml, ValueFormats)
{
    // Marks the cases that read a single float. NaN equals nothing, itself included, so the loop
    // asks isnan instead of comparing.
    const float kSingle = std::numeric_limits<float>::quiet_NaN();
    // Pairs are split by white space: "10 20" gives both values, while in "1,2" the comma ends the
    // first number and the second stays 0. Text after a number is ignored, text without one and
    // "inf" give 0, and 1e99 is held at the largest float.
    const struct
    {
        const char* attribute;
        size_t offset; // in the image record
        float x, y;    // y: the second of a pair, NaN for a single float
    } floats[] = {
        {R"(p="10 20")", 104, 10.0f, 20.0f},   {R"(p="5")", 104, 5.0f, 0.0f},
        {R"(p="1,2")", 104, 1.0f, 0.0f},       {R"(p=" -1.5e1  .5 ")", 104, -15.0f, 0.5f},
        {R"(a="1.5abc")", 144, 1.5f, kSingle}, {R"(a="abc")", 144, 0.0f, kSingle},
        {R"(a="inf")", 144, 0.0f, kSingle},    {R"(a="1e99")", 144, std::numeric_limits<float>::max(), kSingle},
    };
    for (const auto& c : floats)
    {
        // With one image in the clip, its record starts at 24, so a field is at 24 plus its offset
        // in the record.
        const std::vector<uint8_t> b = ParseBlock(std::string("<Clip><image ") + c.attribute + "/></Clip>");
        EXPECT_EQ(F32At(b, 24 + c.offset), c.x) << c.attribute;
        if (!std::isnan(c.y))
        {
            EXPECT_EQ(F32At(b, 24 + c.offset + 4), c.y) << c.attribute;
        }
    }

    // Integers follow the same pattern: "12px" gives 12, "x" gives 0, leading spaces and a plus
    // sign are accepted, and a number that is too large is held at the 32-bit maximum.
    const struct
    {
        const char* attribute;
        size_t offset;
        int32_t value;
    } integers[] = {
        {R"(flip="12px")", 156, 12},
        {R"(flip="x")", 156, 0},
        {R"(uflags="-7")", 160, -7},
        {R"(at=" +2")", 164, 2},
        {R"(ad="99999999999")", 168, std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : integers)
    {
        const std::vector<uint8_t> b = ParseBlock(std::string("<Clip><image ") + c.attribute + "/></Clip>");
        EXPECT_EQ(I32At(b, 24 + c.offset), c.value) << c.attribute;
    }

    // Booleans: only the exact text "true".
    const struct
    {
        const char* value;
        uint8_t stored;
    } booleans[] = {{"true", 1}, {"True", 0}, {"1", 0}, {"yes", 0}, {"", 0}};
    for (const auto& c : booleans)
    {
        const std::vector<uint8_t> b = ParseBlock(std::string("<Clip><image vis=\"") + c.value + "\"/></Clip>");
        EXPECT_EQ(b[24 + 270], c.stored) << c.value;
    }

    // Colours: a decimal 0xAARRGGBB, unsigned spelling included.
    const struct
    {
        const char* value;
        std::vector<uint16_t> rgba;
    } colors[] = {
        {"-1", {255, 255, 255, 255}},     {"4294967295", {255, 255, 255, 255}}, {"-16777216", {0, 0, 0, 255}},
        {"2147548928", {0, 255, 0, 128}}, {"16711680", {255, 0, 0, 0}},         {"junk", {0, 0, 0, 0}},
    };
    // 2147548928 is 0x8000FF00: alpha 128, red 0, green 255, blue 0. 16711680 is 0x00FF0000, red
    // with alpha 0, since a missing alpha is not taken for opaque. 4294967295 and -1 have the same
    // 32 bits.
    for (const auto& c : colors)
    {
        const std::vector<uint8_t> b = ParseBlock(std::string("<Clip><image c=\"") + c.value + "\"/></Clip>");
        EXPECT_EQ(ColorAt(b, 24 + 148), c.rgba) << c.value;
    }
}

TEST(ClipXml, LimitsAndNestingRefuseTheClip)
{
    // The counts in a record are single bytes, so 255 entries are the most a list can have. The
    // full lists are accepted here and one entry more is refused below.
    const std::string key255 = Repeat("<kp/>", 255);
    EXPECT_EQ(ParseBlock("<Clip><image>" + key255 + "</image></Clip>").size(), 24u + 372 + 255 * 72 + 4);
    EXPECT_EQ(ParseBlock("<Clip><path>" + Repeat("<p/>", 255) + "</path></Clip>").size(), 24u + 280 + 255 * 24 + 4);

    // The capacity of 88 includes the terminator: 87 characters fit, 88 do not. In the same way 55
    // characters fit a text field of 56.
    const std::string id88(88, 'a');
    const std::string id87(87, 'a');
    EXPECT_EQ(StringAt(ParseBlock("<Clip><image id=\"" + id87 + "\"/></Clip>"), 24 + 8), id87);
    EXPECT_EQ(StringAt(ParseBlock("<Clip><text tx=\"" + std::string(55, 't') + "\"/></Clip>"), 24 + 512),
              std::string(55, 't'));

    // Each body breaks one rule. Lists must come as points, key points, sound points and markers,
    // in that order, because they are stored in that order. The size case needs 1821 * 576 =
    // 1048896 bytes for its records alone.
    const std::string refused[] = {
        "<Clip><image>" + key255 + "<kp/></image></Clip>",
        "<Clip><image>" + Repeat("<sd/>", 256) + "</image></Clip>",
        "<Clip><image>" + Repeat("<kpid/>", 256) + "</image></Clip>",
        "<Clip><path>" + Repeat("<p/>", 256) + "</path></Clip>",
        // Lists out of their order, or where they do not belong.
        "<Clip><image><sd/><kp/></image></Clip>",
        "<Clip><image><kpid/><sd/></image></Clip>",
        "<Clip><path><kp/><p/></path></Clip>",
        "<Clip><image><p/></image></Clip>",
        "<Clip><kp/></Clip>",
        "<Clip><image><kp><kp/></kp></image></Clip>",
        "<Clip><image><kp><sd/></kp></image></Clip>",
        // Objects nested in objects, or outside a Clip.
        "<Clip><image><clip/></image></Clip>",
        "<Clip><image><Clip/></image></Clip>",
        "<Clip><Clip/></Clip>",
        "<root><image/><Clip/></root>",
        "<root><Clip/><image/></root>",
        // Values longer than their fields.
        "<Clip><image id=\"" + id88 + "\"/></Clip>",
        "<Clip><image i_id=\"" + id88 + "\"/></Clip>",
        "<Clip><image><sd id=\"" + id88 + "\"/></image></Clip>",
        "<Clip><text tx=\"" + std::string(56, 't') + "\"/></Clip>",
        // More than the work area: 1821 text records of 576 bytes.
        "<Clip>" + Repeat("<text/>", 1821) + "</Clip>",
        // Not a clip at all.
        "<root/>",
        "<Clip><image></Clip",
    };
    // The message is cut to 120 characters, as the repeated bodies run to many thousands.
    for (const std::string& body : refused)
        EXPECT_TRUE(Refused(body)) << body.substr(0, 120);
    std::vector<uint8_t> none;
    // No document at all is refused like a bad one.
    EXPECT_FALSE(ParseClipsXml(nullptr, 0, none));
}

TEST(ClipXml, AttributesOfOtherChildrenGoToTheOpenItem)
{
    // An element the format does not know passes its attributes to the innermost open item; a "path" below the
    // root's children is such an element.
    const std::vector<uint8_t> b =
        ParseBlock(R"(<Clip><image><meta i_id="pic"/><path a="2"/><kp><x t="7"/></kp></image></Clip>)");
    // One image and one key point, 472 bytes: the unknown elements add no record and no list entry
    // of their own.
    ASSERT_EQ(b.size(), 24u + 372 + 72 + 4);
    EXPECT_EQ(StringAt(b, 24 + 276), "pic");
    EXPECT_EQ(F32At(b, 24 + 144), 2.0f);
    // The key point is still open when its child is read, so the value goes there and not to the
    // image.
    EXPECT_EQ(I32At(b, 24 + 372), 7);
}

// Writes a parsed clip, reads the block back and writes it again. Equal bytes show that reading
// loses nothing the writer stores.
TEST(ClipBlock, RoundTripsThroughTheStoredForm)
{
    const std::string doc = XmlDoc(kRichClip);
    ClipData parsed;
    // This overload fills the records directly and skips the block.
    ASSERT_TRUE(ParseClipsXml(doc.data(), doc.size(), parsed));
    ASSERT_EQ(parsed.records.size(), 5u);
    EXPECT_TRUE(parsed.IsAbsoluteTransform());
    EXPECT_EQ(parsed.records[1].keys.size(), 2u);
    EXPECT_EQ(parsed.records[1].markers[0].id.ToStdString(), "half");

    std::vector<uint8_t> block;
    ASSERT_TRUE(WriteClipBlock(parsed, block));
    // GetStoredSize must agree with what the writer really produces.
    EXPECT_EQ(block.size(), parsed.GetStoredSize());
    ClipData read;
    ASSERT_EQ(ReadClipBlock(block.data(), block.size(), read), lk::res::kOk);
    std::vector<uint8_t> again;
    ASSERT_TRUE(WriteClipBlock(read, again));
    EXPECT_EQ(again, block);
    EXPECT_EQ(read.records[4].text.ToStdString(), "$12");
    EXPECT_EQ(read.records[0].pathPoints[1].p1[0], 9.0f);

    // Bytes after the block's own size are not part of it.
    block.resize(block.size() + 16, 0xEE);
    EXPECT_EQ(ReadClipBlock(block.data(), block.size(), read), lk::res::kOk);
    // The target already held five records from the read above; still five means that reading
    // replaces them and does not append.
    EXPECT_EQ(read.records.size(), 5u);
}

TEST(ClipBlock, DamagedStoredBlocksAreRefused)
{
    // The sound block from which each case starts. The image offset is taken from the path
    // record's size, 24 + 400 = 424, and the cases count from there.
    std::vector<uint8_t> good = ParseBlock(kRichClip);
    const size_t r = 24;                   // the path record
    const size_t img = r + U32At(good, r); // the image record
    // The bit pattern of a quiet NaN, written as an integer into a float field.
    const uint32_t nan = 0x7FC00000;

    // Each case does one kind of damage. A count of 3 claims a key point more than the image has,
    // 200 path points would need 4800 bytes in a record of 400, and a length of 88 leaves no room
    // for the terminator. A total of 20 is less than the header's 24.
    const struct
    {
        const char* what;
        size_t at;
        uint32_t value; // written as 4 bytes, or as 1 byte when byte is set
        bool byte;
        size_t cut; // bytes dropped from the end
    } cases[] = {
        {"total larger than the data", 0, static_cast<uint32_t>(good.size() + 4), false, 0},
        {"total below a header", 0, 20, false, 0},
        {"total beyond the work area", 0, 2000000, false, 0},
        {"data cut short", 0, 0, false, 1},
        {"record smaller than the common part", r, 100, false, 0},
        {"record running past the block", r, 0x7FFFFFFF, false, 0},
        {"unknown kind", r + 4, 9, false, 0},
        {"key count beyond the record", img + 271, 3, true, 0},
        {"path point count beyond the record", r + 277, 200, true, 0},
        {"string longer than its field", img + 8, 88, true, 0},
        {"string capacity not its own", img + 10, 87, true, 0},
        {"string without its terminator", img + 8 + 8 + 3, 'x', true, 0},
        {"angle that is not a number", img + 144, nan, false, 0},
        {"colour channel above 255", img + 148, 300, false, 0},
        {"key colour channel above 255", img + 372 + 52, 256, false, 0},
        {"sound point name longer than its field", img + 372 + 144 + 4, 200, true, 0},
        {"end marker missing", good.size() - 4, 28, false, 0},
    };
    for (const auto& c : cases)
    {
        // A fresh copy per case, so that the damage does not add up and each refusal has one
        // cause.
        std::vector<uint8_t> b = good;
        if (c.cut)
            b.resize(b.size() - c.cut);
        else if (c.byte)
            b[c.at] = static_cast<uint8_t>(c.value);
        else
            lk::test::PutU32(b, c.at, c.value);
        ClipData out;
        // A record put in beforehand shows that a refused block empties the output, so a caller
        // cannot go on with old records.
        out.records.resize(1);
        EXPECT_EQ(ReadClipBlock(b.data(), b.size(), out), lk::res::kBadData) << c.what;
        EXPECT_TRUE(out.records.empty()) << c.what;
    }
    // Total shortened so that the end marker lies outside it.
    std::vector<uint8_t> b = good;
    // The records now fill the total completely, so the walk finds no marker inside it.
    lk::test::PutU32(b, 0, static_cast<uint32_t>(good.size() - 4));
    ClipData out;
    EXPECT_EQ(ReadClipBlock(b.data(), b.size(), out), lk::res::kBadData);
    EXPECT_EQ(ReadClipBlock(nullptr, 64, out), lk::res::kBadData);

    // The walk to the end marker stops at a size that leads outside the block.
    EXPECT_EQ(GetClipRecordsEnd(good.data(), good.size()), good.size() - 4);
    // The assignment yields b itself, so the copy is restored to the good block first and damaged
    // after that.
    lk::test::PutU32(b = good, r, 0x7FFFFFFF);
    // 0 means that no end was found; a real end cannot be below 24, the size of the header.
    EXPECT_EQ(GetClipRecordsEnd(b.data(), b.size()), 0u);
    // Twenty bytes do not even hold a header.
    EXPECT_EQ(GetClipRecordsEnd(good.data(), 20), 0u);
}

// Breaks one rule at a time on a single clip and repairs it before the next, so each refusal can
// be put down to the last change.
TEST(ClipBlock, WriterRefusesWhatTheFormatCannotHold)
{
    ClipData clip;
    clip.records.resize(1);
    clip.records[0].kind = kClipObjectImage;
    // One more than a one-byte count can hold; it would be stored as 0.
    clip.records[0].keys.resize(256);
    std::vector<uint8_t> block;
    EXPECT_FALSE(WriteClipBlock(clip, block));
    clip.records[0].keys.resize(1);
    clip.records[0].pathPoints.resize(1); // only a path has points
    EXPECT_FALSE(WriteClipBlock(clip, block));
    clip.records[0].pathPoints.clear();
    // A kind that is no known object has no layout to write.
    clip.records[0].kind = 7;
    EXPECT_FALSE(WriteClipBlock(clip, block));
    clip.records[0].kind = kClipObjectImage;
    // With everything repaired the same clip is written, which shows that nothing else in it
    // caused the refusals.
    EXPECT_TRUE(WriteClipBlock(clip, block));
    EXPECT_EQ(block.size(), 24u + 372 + 72 + 4);
}

TEST(ClipXml, EndTagsThatSkipAListEntryLeaveNoEntryOpen)
{
    // A stray or unnamed end tag can close an object while one of its list entries is still open; the next
    // object's attributes must then go to that object, not to an entry of a list it does not have.
    const std::string docs[] = {
        R"(<Clip><path><p x="1"></></path><image a="1"/></Clip>)",
        R"(<Clip><path><p><kp/></></path><image a="1"/></Clip>)",
        R"(<Clip><path><p x="1"><kp a="1"/></></><image a="2"/></Clip>)",
        R"(<Clip><path><p></path><image a="2"/></Clip>)",
        R"(<Clip><path><p><kp></path><image a="2"/></Clip>)",
        R"(<Clip><path><p></></><image a="2"/></Clip>)",
    };
    for (const std::string& body : docs)
    {
        const std::string doc = XmlDoc(body);
        ClipData clip;
        // Refusing such a document is fine as well; the test asks something only of the documents
        // that the parser accepts.
        if (ParseClipsXml(doc.data(), doc.size(), clip))
        {
            // An image that ends up with path points would show that its attributes went to an
            // entry left open by the path before it.
            for (const ClipObjectRecord& record : clip.records)
                EXPECT_TRUE(record.kind != kClipObjectImage || record.pathPoints.empty()) << doc;
        }
    }
}
