// Picture descriptions: reading the asset XML, completing sizes, rectangles, frames and sequences, comparing,
// and the stored records at their fixed offsets.
#include <gtest/gtest.h>

#include <functional>

#include "core/misc/little_endian.h"
#include "res/image_asset_desc.h"
#include "res_fixture.h"

namespace
{
using lk::res::CAnimImageAssetDescV3;
using lk::res::CImageAssetDesc;
using lk::test::TextRecord;
using lk::test::Xml;

// Fixture that builds small asset XML texts and reads them into a description. Frames() and
// Items() produce repeated elements with predictable positions and delays, so expected values can
// be worked out from the counts.
class ImageAssetDescTest : public lk::test::ResTest
{
protected:
    // Reads the variant "en" of an asset XML whose profile element holds attributes and body.
    template <class Desc>
    void Read(Desc& desc, const char* root, const std::string& attributes, const std::string& body)
    {
        // For example, root "Image" with the attribute file="a.png" and no body gives <Image
        // id="pic"><profile id="en" file="a.png"></profile></Image>. The ids match those in
        // NewImage() and NewAnim(), which ask for "pic" in the variant "en".
        const std::string text = Xml("<" + std::string(root) + " id=\"pic\"><profile id=\"en\" " + attributes + ">" +
                                     body + "</profile></" + root + ">");
        const lk::fs::FileData record = TextRecord(text);
        lk::res::CXmlAssetLoader loader;
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after Read() still run.
        ASSERT_EQ(loader.Load(&record, &desc), lk::res::kOk);
    }
    static CImageAssetDesc NewImage() { return CImageAssetDesc("Image", "pic", "en"); }
    // The type name carries the suffix ".3", while the XML root that the tests pass to Read() is
    // plain "AnimatedImage".
    static CAnimImageAssetDescV3 NewAnim() { return CAnimImageAssetDescV3("AnimatedImage.3", "pic", "en"); }

    // The frames lie at x = 0, 10, 20 and so on, without a size of their own. Their size must come
    // from the "frames" element or from completion.
    static std::string Frames(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "<frame x=\"" + std::to_string(i * 10) + "\" y=\"0\"/>";
        return text;
    }
    // The frame numbers alternate between 0 and 1, so two frames are enough for a sequence of any
    // length. The delays are equal, which makes the total time count * delay.
    static std::string Items(int count, int delay)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "<frame number=\"" + std::to_string(i % 2) + "\" delay=\"" + std::to_string(delay) + "\"/>";
        return text;
    }
};

// One row of the completion table: the XML to read and the values expected once Complete() has run
// on a picture of 200 x 100.
struct RectCase
{
    const char* name;
    std::string attributes;
    std::string body;
    int16_t logical[4]; // x, y, width, height after completion
    // Width and height of the drawing size. It follows the logical size unless the XML gives an
    // initial_size.
    int16_t initial[2];
    // Left, top, right and bottom as fractions of the picture.
    float rect[4];
    uint16_t format;
    // Whether completion must log exactly one declaration error for this row; otherwise it must
    // log none.
    bool declarationError;
};
} // namespace

TEST_F(ImageAssetDescTest, CompletionTable)
{
    const RectCase cases[] = {
        {"sizes from the picture alone", "file=\"a.png\"", "", {0, 0, 200, 100}, {200, 100}, {0, 0, 1, 1}, 0, false},
        {"logical_pos without logical_size is dropped",
         "",
         "<logical_pos x=\"5\" y=\"6\"/>",
         {0, 0, 200, 100},
         {200, 100},
         {0, 0, 1, 1},
         0,
         true},
        {"initial_size alone changes the drawing size only",
         "",
         "<initial_size width=\"50\" height=\"25\"/>",
         {0, 0, 200, 100},
         {50, 25},
         {0, 0, 1, 1},
         0,
         false},
        {"a rectangle of the texture",
         "internal_format=\"DXT5\"",
         "<logical_size width=\"50\" height=\"25\"/><logical_pos x=\"100\" y=\"50\"/>",
         {100, 50, 50, 25},
         {50, 25},
         {0.5f, 0.5f, 0.75f, 0.75f},
         15,
         false},
        {"a format in lower case is not declared",
         "internal_format=\"bgra8\"",
         "",
         {0, 0, 200, 100},
         {200, 100},
         {0, 0, 1, 1},
         0,
         false},
        {"sizes as signed text and without digits",
         "",
         "<logical_size width=\"+40\" height=\"x\"/>",
         {0, 0, 200, 100},
         {200, 100},
         {0, 0, 1, 1},
         0,
         false},
    };
    for (const RectCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log keeps growing from row to row, so only the difference to this count belongs to
        // the current row.
        const size_t errors = lk::test::CountOf(LogText(), "Error in resource declaration: \"pic\"");
        CImageAssetDesc desc = NewImage();
        Read(desc, "Image", c.attributes, c.body);
        // The size must be set after reading and before Complete(), which fills in missing sizes
        // from it and divides by it.
        desc.m_ImageSize.m_Width = 200; // what the factory reads from the file
        desc.m_ImageSize.m_Height = 100;
        desc.Complete();
        EXPECT_EQ(desc.m_LogicalPos.m_X, c.logical[0]);
        EXPECT_EQ(desc.m_LogicalPos.m_Y, c.logical[1]);
        EXPECT_EQ(desc.m_LogicalSize.m_Width, c.logical[2]);
        EXPECT_EQ(desc.m_LogicalSize.m_Height, c.logical[3]);
        EXPECT_EQ(desc.m_InitialSize.m_Width, c.initial[0]);
        EXPECT_EQ(desc.m_InitialSize.m_Height, c.initial[1]);
        // In the row with a rectangle of the texture, position (100, 50) and size 50 x 25 give
        // 100/200 = 0.5, 50/100 = 0.5, 150/200 = 0.75 and 75/100 = 0.75.
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(desc.m_TextureRect[i], c.rect[i]) << i;
        EXPECT_EQ(desc.m_Format, c.format);
        EXPECT_EQ(lk::test::CountOf(LogText(), "Error in resource declaration: \"pic\"") - errors,
                  c.declarationError ? 1u : 0u);
        // Completing again changes nothing.
        desc.m_ImageSize.m_Width = 400;
        desc.Complete();
        EXPECT_EQ(desc.m_LogicalSize.m_Width, c.logical[2]);
    }
}

TEST_F(ImageAssetDescTest, FramesAndSequenceLimitsEndTheReading)
{
    // 65 frames: the 65th ends the reading, so the sequence after it is never read.
    CAnimImageAssetDescV3 over = NewAnim();
    Read(over, "AnimatedImage", "file=\"a.png\"",
         "<frames width=\"10\" height=\"10\">" + Frames(65) + "</frames><sequence type=\"loop\">" + Items(2, 10) +
             "</sequence>");
    // The 64 frames before the limit are kept. The sequence after them keeps its initial state: no
    // items, and the type kOnce although the XML says "loop".
    EXPECT_EQ(over.m_Parts.m_PartCount, 64u);
    EXPECT_EQ(over.m_Sequence.m_ItemCount, 0);
    EXPECT_EQ(over.m_Sequence.m_Type, lk::res::CXmlAnimSequence::kOnce);
    EXPECT_NE(LogText().find("Too much frames, 64 max"), std::string::npos);

    CAnimImageAssetDescV3 full = NewAnim();
    // Exactly 256 items fill the table and are all accepted; the next description has one more.
    Read(full, "AnimatedImage", "", "<sequence type=\"backward pingpong\">" + Items(256, 1) + "</sequence>");
    EXPECT_EQ(full.m_Sequence.m_ItemCount, 256);
    EXPECT_EQ(full.m_Sequence.m_Type, lk::res::CXmlAnimSequence::kBackwardPingPong);

    CAnimImageAssetDescV3 beyond = NewAnim();
    Read(beyond, "AnimatedImage", "",
         "<sequence>" + Items(257, 1) + "</sequence><initial_frame_size width=\"3\" height=\"3\"/>");
    EXPECT_EQ(beyond.m_Sequence.m_ItemCount, 256);
    // The item over the limit ends the reading of the whole description, so the initial_frame_size
    // that follows is not seen and the width stays 0.
    EXPECT_EQ(beyond.m_Parts.m_InitialFrameSize.m_Width, 0);
    EXPECT_NE(LogText().find("Too much frames in the sequence, 256 max"), std::string::npos);
}

TEST_F(ImageAssetDescTest, AnimatedCompletion)
{
    // Frames without a size, all delays 0, the initial frame size read before "frames" (kept).
    CAnimImageAssetDescV3 desc = NewAnim();
    // Frames 0 and 1 have no size, while frame 2 has its own of 5 x 6. The mix shows which values
    // are filled in and which are kept.
    Read(desc, "AnimatedImage", "file=\"a.png\"",
         "<initial_frame_size width=\"7\" height=\"8\"/><frames>" + Frames(2) +
             "<frame x=\"20\" y=\"10\" width=\"5\" height=\"6\"/></frames><sequence>" + Items(3, 0) + "</sequence>");
    desc.m_ImageSize.m_Width = 64;
    desc.m_ImageSize.m_Height = 32;
    desc.Complete();
    EXPECT_TRUE(desc.IsAnimComplete());
    EXPECT_NE(LogText().find("Animated texture has incomplete declaration: \"pic\""), std::string::npos);
    EXPECT_EQ(desc.m_Parts.m_FrameSize.m_Width, 32);
    EXPECT_EQ(desc.m_Parts.m_InitialFrameSize.m_Width, 7);
    // A frame without a size takes the common frame size, here the 32 that completion worked out.
    EXPECT_EQ(desc.m_Parts.m_Parts[0].m_Width, 32);
    // True because frame 2 declares its own size. The second description below gives one size for
    // all its frames, and there the answer is false.
    EXPECT_TRUE(desc.HasFrameSizes());
    // Frame 1 starts at x = 10 in a picture 64 wide, so its left edge is 10/64. It is 32 high from
    // y = 0 in a picture of height 32, so its bottom edge is 1. Frame 2 ends at (20 + 5)/64.
    EXPECT_FLOAT_EQ(desc.m_Parts.m_FrameRects[1][0], 10.0f / 64.0f);
    EXPECT_FLOAT_EQ(desc.m_Parts.m_FrameRects[1][3], 1.0f);
    EXPECT_FLOAT_EQ(desc.m_Parts.m_FrameRects[2][2], 25.0f / 64.0f);
    EXPECT_NE(LogText().find("Animated texture has wrong animation time: \"pic\""), std::string::npos);
    // Three delays of 0 would add up to no running time at all. Completion puts 100 into the first
    // item, and the total follows it.
    EXPECT_EQ(desc.m_Sequence.m_TotalTime, 100u);
    EXPECT_EQ(desc.m_Sequence.m_Items[0].m_Delay, 100);

    // A later "frames" element keeps the initial frame size read before it; a later initial_frame_size wins.
    CAnimImageAssetDescV3 later = NewAnim();
    Read(later, "AnimatedImage", "",
         "<frames width=\"4\" height=\"4\">" + Frames(2) +
             "</frames><initial_frame_size width=\"9\" height=\"9\"/><sequence>" + Items(2, 40) + "</sequence>");
    later.m_ImageSize.m_Width = later.m_ImageSize.m_Height = 16;
    later.Complete();
    EXPECT_EQ(later.m_Parts.m_InitialFrameSize.m_Width, 9);
    // Two items of 40 each; usable delays are left as they were.
    EXPECT_EQ(later.m_Sequence.m_TotalTime, 80u);
    EXPECT_FALSE(later.HasFrameSizes());
}

TEST_F(ImageAssetDescTest, AnimationDataFile)
{
    CAnimImageAssetDescV3 desc = NewAnim();
    // The profile has no frames or sequence, so what is counted below can only come from the
    // animation data. The "image" attribute names the picture, and "file" names the data.
    Read(desc, "AnimatedImage", "image=\"sheet\" file=\"walk.xml\"", "");
    EXPECT_EQ(desc.m_Image.ToStdString(), "sheet");
    const std::string data =
        Xml("<AnimationData version=\"1\"><frames width=\"8\" height=\"8\">" + Frames(3) +
            "</frames><sequence type=\"pingpong\">" + Items(3, 30) + "</sequence></AnimationData>");
    const lk::fs::FileData record = TextRecord(data);
    ASSERT_TRUE(desc.LoadAnimationData(&record));
    EXPECT_EQ(desc.m_Parts.m_PartCount, 3u);
    EXPECT_EQ(desc.m_Sequence.m_ItemCount, 3);
    EXPECT_EQ(desc.m_Sequence.m_Type, lk::res::CXmlAnimSequence::kPingPong);

    // Empty text and XML that breaks off in the middle must both be reported as a failure.
    for (const std::string& bad : {std::string(), std::string("<AnimationData><frames")})
    {
        const lk::fs::FileData broken = TextRecord(bad);
        EXPECT_FALSE(desc.LoadAnimationData(&broken));
    }
    EXPECT_NE(LogText().find("Can not load animation data for asset 'pic'."), std::string::npos);
}

TEST_F(ImageAssetDescTest, StoredRecordsKeepTheirOffsetsAndCompareEqual)
{
    CAnimImageAssetDescV3 desc = NewAnim();
    Read(desc, "AnimatedImage", "file=\"a.png\" image=\"sheet\" internal_format=\"A8\"",
         "<frames width=\"8\" height=\"6\">" + Frames(2) + "</frames><sequence type=\"loop\">" + Items(2, 25) +
             "</sequence>");
    desc.m_ImageSize.m_Width = 32;
    desc.m_ImageSize.m_Height = 16;
    desc.Complete();
    std::vector<uint8_t> image;
    // The size is asserted first because the checks below index into the record as far as offset
    // 6100.
    ASSERT_EQ(desc.GetBinaryImage(image), 6108u);
    using lk::misc::GetU16;
    using lk::misc::GetU32;
    EXPECT_EQ(GetU16(&image[512]), 32);
    EXPECT_EQ(GetU16(&image[568]), 16);            // format A8
    EXPECT_EQ(GetU32(&image[572]), 1u);            // complete
    EXPECT_EQ(GetU16(&image[576]), 5);             // "sheet": the String's length
    // Frame records are 20 bytes apart from offset 680, with x at 8. Frames(2) puts the second
    // frame at x = 10.
    EXPECT_EQ(GetU16(&image[680 + 20 + 8]), 10);   // second frame's x
    EXPECT_EQ(GetU16(&image[2992]), 8);            // frame width
    EXPECT_EQ(GetU32(&image[3008]), 2u);           // part count
    // Items are 12 bytes apart with the delay at 10. The table has room for 256 of them, 3072
    // bytes, so it ends at 3020 + 3072 = 6092, where the sequence type follows.
    EXPECT_EQ(GetU16(&image[3020 + 12 + 10]), 25); // second item's delay
    EXPECT_EQ(GetU16(&image[6092]), 2);            // loop
    // Two items with a delay of 25 each.
    EXPECT_EQ(GetU32(&image[6096]), 50u);          // total
    EXPECT_EQ(GetU32(&image[6100]), 1u);

    CAnimImageAssetDescV3 back;
    ASSERT_TRUE(back.ReadBinaryImage(image.data(), image.size()));
    EXPECT_TRUE(back.IsEqual(desc));
    // The second frame spans x = 10 to 10 + 8 = 18 in a picture 32 wide, and this right edge is
    // there after reading the record back.
    EXPECT_FLOAT_EQ(back.m_Parts.m_FrameRects[1][2], 18.0f / 32.0f);
    // One delay that differs by 1 is enough to make two descriptions unequal.
    back.m_Sequence.m_Items[1].m_Delay = 26;
    EXPECT_FALSE(back.IsEqual(desc));

    // Short records and counts beyond the tables are refused.
    EXPECT_FALSE(back.ReadBinaryImage(image.data(), 6107));
    // This is the part count checked above. The frame table has 64 places, so a count of 65 must
    // be refused before it is used to walk the table.
    lk::misc::PutU32(&image[3008], 65);
    EXPECT_FALSE(back.ReadBinaryImage(image.data(), image.size()));

    CImageAssetDesc still = NewImage();
    still.m_ImageSize.m_Width = still.m_ImageSize.m_Height = 4;
    // Before completion a description does not even equal itself, as its sizes are not settled
    // yet.
    EXPECT_FALSE(still.IsEqual(still)); // not complete
    still.Complete();
    std::vector<uint8_t> small;
    // A plain picture's record ends at 576, the offset where the animated record goes on with the
    // name of its image.
    ASSERT_EQ(still.GetBinaryImage(small), 576u);
    CImageAssetDesc copy;
    ASSERT_TRUE(copy.ReadBinaryImage(small.data(), small.size()));
    EXPECT_TRUE(copy.IsEqual(still));
    // The base class comparison also accepts an animated description, and must answer false for
    // it.
    EXPECT_FALSE(copy.IsEqual(desc)); // another type
}
