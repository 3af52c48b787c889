// Text objects with a small monospace font (10 units a character, lines 10 high): the box grows to its text
// about the anchor its flags choose, with the object's quad and every key's quad, and only when the text changes.
#include <gtest/gtest.h>

#include <string>

#include "anim/clip_test_fixture.h"
#include "anim/text_object.h"
#include "graphics/font_fixture.h"

using namespace lk::misc::anim;
using lk::misc::FloatVector;

namespace
{
// Each test builds a record, turns it into an object through Make and reads back box, quad and
// keys. The record's box and quad have the same size, so a growth in one can be compared directly
// with the other.
class TextObjectTest : public lk::test::ClipClockTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first. A font that fails to load is a fatal failure here, and
        // gtest then skips the test body.
        ClipClockTest::SetUp();
        ASSERT_TRUE(m_Font.LoadMonospace());
    }

    // A text record of a 40 x 12 box whose quad and keys span it, centred on (100, 50).
    ClipObjectRecord Record(int32_t textFlags) const
    {
        ClipObjectRecord record = lk::test::Track({});
        record.kind = kClipObjectText;
        record.textFlags = textFlags;
        const float box[4] = {0.0f, 0.0f, 40.0f, 12.0f};
        std::copy(box, box + 4, record.box);
        const float corners[8] = {-20.0f, -6.0f, 20.0f, -6.0f, 20.0f, 6.0f, -20.0f, 6.0f};
        std::copy(corners, corners + 8, record.corners);
        record.position[0] = 100.0f;
        record.position[1] = 50.0f;
        // The single key repeats the object's own quad and position, so a test can expect the same
        // numbers from both after a growth.
        ClipKeyPoint key;
        std::copy(corners, corners + 8, key.corners);
        key.position[0] = 100.0f;
        key.position[1] = 50.0f;
        record.keys = {key};
        return record;
    }
    // The object as a clip loads it, then given the font and the text.
    std::unique_ptr<CTextObject> Make(const ClipObjectRecord& record, const char* text)
    {
        // The text comes last because setting it triggers the layout, which needs the record's box
        // and flags and the font.
        auto object = std::make_unique<CTextObject>();
        object->Init(record, nullptr);
        object->SetFont(&m_Font.font);
        object->SetTextAnsi(text);
        return object;
    }
    // Corners 0 and 2 are opposite ends of the quad, so this is its width only while it is not
    // rotated.
    static float Width(const FloatVector c[4]) { return c[2].x - c[0].x; }

    lk::test::FontFixture m_Font;
};
} // namespace

TEST_F(TextObjectTest, LongerTextWidensTheBoxAboutItsCentreWithItsKeys)
{
    const ClipObjectRecord record = Record(CTextObject::kGrowBothHorizontally | CTextObject::kCenterHorizontally);
    auto object = Make(record, "abcdefgh");
    // Eight characters of 10 units make 80, twice the box's 40, so the quad's -20..20 becomes
    // -40..40 around an unmoved position.
    EXPECT_EQ(object->GetBox()[2], 80.0f);
    FloatVector corners[4];
    object->GetCorners(corners);
    EXPECT_FLOAT_EQ(corners[0].x, -40.0f);
    EXPECT_FLOAT_EQ(corners[1].x, 40.0f);
    EXPECT_EQ(object->GetPosition(), (FloatVector{100.0f, 50.0f}));
    ASSERT_TRUE(object->OwnsKeyCopy());
    EXPECT_FLOAT_EQ(object->GetKeys()[0].corners[0], -40.0f);
    EXPECT_FLOAT_EQ(object->GetKeys()[0].corners[2], 40.0f);
    EXPECT_FLOAT_EQ(record.keys[0].corners[2], 20.0f) << "the clip data is not changed";
}

TEST_F(TextObjectTest, GrowthFlagsChooseTheEdgeThatStays)
{
    // Edges relative to x = 100. The quad grows from 40 to 80: to the right, -20 stays and the
    // other edge is -20 + 80 = 60; to the left, 20 stays and the other is 20 - 80 = -60. Without a
    // growth flag both edges stay.
    const struct
    {
        uint32_t flags;
        float left;
        float right;
    } cases[] = {
        {CTextObject::kGrowRight, -20.0f, 60.0f},
        {CTextObject::kGrowLeft, -60.0f, 20.0f},
        {0, -20.0f, 20.0f},
    };
    for (const auto& c : cases)
    {
        auto object = Make(Record(static_cast<int32_t>(c.flags)), "abcdefgh");
        FloatVector corners[4];
        object->GetCorners(corners);
        // The position keeps its place in the quad: the quad's world edges are where the flags put them.
        const float x = object->GetPosition().x;
        EXPECT_FLOAT_EQ(x + corners[0].x, 100.0f + c.left) << c.flags;
        EXPECT_FLOAT_EQ(x + corners[1].x, 100.0f + c.right) << c.flags;
    }
}

TEST_F(TextObjectTest, WrappedTextKeepsItsWidthAndGrowsDownwards)
{
    // Two words need 70 units and the box has 40, so each word takes its own line and three lines
    // of 10 exceed the height of 12.
    auto object =
        Make(Record(CTextObject::kWrapWords | CTextObject::kGrowDown | CTextObject::kAlignLeft), "abc abc abc");
    EXPECT_EQ(object->GetBox()[2], 40.0f);
    EXPECT_GT(object->GetBox()[3], 12.0f);
    FloatVector corners[4];
    object->GetCorners(corners);
    const float top = object->GetPosition().y + corners[0].y;
    // The record's top edge is 50 - 6 = 44, and growing downwards must leave it there.
    EXPECT_FLOAT_EQ(top, 44.0f);
    EXPECT_FLOAT_EQ(corners[2].y - corners[0].y, object->GetBox()[3]);
}

TEST_F(TextObjectTest, EmptyBoxIsReplacedWithoutRescalingAndFlagsAloneDoNotRelayOut)
{
    ClipObjectRecord record = Record(CTextObject::kGrowBothHorizontally);
    // A box of zero size gives no ratio to scale the quad by, so the first text sets the box to 30
    // and leaves the quad 40 wide.
    std::fill(record.box, record.box + 4, 0.0f);
    auto object = Make(record, "abc");
    EXPECT_EQ(object->GetBox()[2], 30.0f);
    FloatVector corners[4];
    object->GetCorners(corners);
    EXPECT_EQ(Width(corners), 40.0f);

    object->SetTextFlags(CTextObject::kGrowRight);
    EXPECT_EQ(object->GetBox()[2], 30.0f);
    // Now there is a ratio: the box goes from 30 to 60, so the quad doubles from 40 to 80.
    object->SetTextAnsi("abcdef");
    EXPECT_EQ(object->GetBox()[2], 60.0f);
    object->GetCorners(corners);
    EXPECT_FLOAT_EQ(Width(corners), 80.0f);
}

TEST_F(TextObjectTest, RendererFlagsShiftTheAlignmentAndAddWrapping)
{
    CTextObject object;
    EXPECT_EQ(object.GetTextFlags(), 0x1492u);
    // The default 0x1492 has 0x12 in its low six bits, which shifted by 5 gives 0x240; its higher
    // bits are not shifted along but add the 8. 0x25 has no higher bits, so only the shift
    // remains.
    EXPECT_EQ(object.GetRendererTextFlags(), (0x12u << 5) | 8u);
    object.SetTextFlags(0x25);
    EXPECT_EQ(object.GetRendererTextFlags(), 0x25u << 5);
}
