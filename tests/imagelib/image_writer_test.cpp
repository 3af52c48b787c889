// JPEG writing and the box downscale.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "imagelib/decoders.h"
#include "imagelib/fixtures.h"
#include "imagelib/image_writer.h"

namespace
{
class ImageWriterTest : public lk::test::LoggedTest
{
};

// Saves a flat picture and decodes it again. Quality 250 lies above libjpeg's scale of 1 to 100
// and must still be accepted. Colours may differ by 2 because the JPEG colour conversion and
// quantisation round.
TEST_F(ImageWriterTest, SavedJpegReadsBack)
{
    std::vector<uint32_t> pixels(16 * 8, 0xFF3070B0);
    const std::string path = m_Dir / "shot.jpg";
    ASSERT_TRUE(lk::misc::imagelib::SaveJpeg(lk::fs::CPath::FromNarrow(path).m_Text, pixels.data(), 16, 8, 250));
    lk::misc::imagelib::CImageData image;
    ASSERT_TRUE(lk::misc::imagelib::DecodeFile(lk::fs::CPath::FromNarrow(path), image));
    EXPECT_EQ(image.m_Width, 16u);
    EXPECT_EQ(image.m_Height, 8u);
    for (uint32_t p : image.m_Pixels)
    {
        ASSERT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x30, 2);
        ASSERT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x70, 2);
        ASSERT_NEAR(static_cast<int>(p & 0xFF), 0xB0, 2);
    }
    // A missing parent folder must be reported as a failure.
    EXPECT_FALSE(lk::misc::imagelib::SaveJpeg(lk::fs::CPath::FromNarrow(m_Dir / "no/such/dir.jpg").m_Text,
                                              pixels.data(), 16, 8, 90));

    // A link planted at the picture's name is replaced, not written through.
    lk::test::WriteWholeFile(m_Dir / "victim.txt", "keep");
    ASSERT_EQ(symlink((m_Dir / "victim.txt").c_str(), (m_Dir / "planted.jpg").c_str()), 0);
    ASSERT_TRUE(lk::misc::imagelib::SaveJpeg(lk::fs::CPath::FromNarrow(m_Dir / "planted.jpg").m_Text, pixels.data(), 16,
                                             8, 90));
    EXPECT_EQ(lk::test::ReadWholeFile(m_Dir / "victim.txt"), "keep");
    // symlink_status looks at the name itself; following the link would find the regular
    // victim.txt and pass even if the link were still there.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(m_Dir / "planted.jpg")));
}

TEST_F(ImageWriterTest, JpegWritingErrorsGoToTheLog)
{
    // One row of 70000 pixels, so only the width is out of bounds and the buffer matches the
    // stated size.
    std::vector<uint32_t> pixels(70000, 0xFF000000);
    testing::internal::CaptureStderr();
    // libjpeg refuses a picture wider than 65500 pixels.
    EXPECT_FALSE(lk::misc::imagelib::SaveJpeg(lk::fs::CPath::FromNarrow(m_Dir / "wide.jpg").m_Text, pixels.data(),
                                              70000, 1, 90));
    const std::string printed = testing::internal::GetCapturedStderr();
    std::istringstream lines(printed);
    // Any line on stderr must begin with the log's bracket, so a message printed directly in
    // libjpeg's own format fails the test.
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("[", 0), 0u) << line;
    EXPECT_TRUE(Logged("[imagelib][3]: JPEG: ")) << LogText();
}

TEST_F(ImageWriterTest, BoxDownscaleAveragesBlocks)
{
    // 4 x 2 -> 2 x 1: each destination pixel averages a 2 x 2 block, channel by channel.
    const std::vector<uint32_t> source = {0x00000000, 0x04080C10, 0xFF000000, 0xFF000000,
                                          0x04080C10, 0x0C101418, 0x00FFFFFF, 0x00FFFFFF};
    // The first block's alphas 0, 4, 4 and 12 average to 5. In the second, two FF and two 00 give
    // 127.5, cut to 7F.
    std::vector<uint32_t> out(2, 0);
    ASSERT_TRUE(lk::misc::imagelib::DownscaleBox(source.data(), 4, 2, out.data(), 2, 1));
    EXPECT_EQ(out, (std::vector<uint32_t>{0x05080B0E, 0x7F7F7F7F}));

    // 5 -> 2: blocks of 2 starting at 0 and 2.5 (column 2).
    const std::vector<uint32_t> row = {10, 20, 30, 40, 50};
    // The averages are (10 + 20) / 2 = 15 and (30 + 40) / 2 = 35; the last column, 50, contributes
    // to neither.
    ASSERT_TRUE(lk::misc::imagelib::DownscaleBox(row.data(), 5, 1, out.data(), 2, 1));
    EXPECT_EQ(out, (std::vector<uint32_t>{15, 35}));

    // Offsets accumulated in floating point never start a block past the source's end.
    std::vector<uint32_t> wide(1000, 7);
    // The step is 1000 / 333, about 3.003, so the last block starts close to column 997 of 1000.
    // The source is uniform, so a correct average is 7 everywhere.
    std::vector<uint32_t> small(333, 0);
    ASSERT_TRUE(lk::misc::imagelib::DownscaleBox(wide.data(), 1000, 1, small.data(), 333, 1));
    EXPECT_EQ(small, std::vector<uint32_t>(333, 7));
}

TEST_F(ImageWriterTest, BoxDownscaleRefusesToEnlarge)
{
    const std::vector<uint32_t> source(4, 1);
    // The filler value shows whether a refused call wrote to the destination.
    std::vector<uint32_t> out(9, 0xDEAD);
    EXPECT_FALSE(lk::misc::imagelib::DownscaleBox(source.data(), 2, 2, out.data(), 3, 3));
    EXPECT_TRUE(Logged("[imagelib][3]: DownscaleBox: cannot scale 2x2 to 3x3"));
    EXPECT_EQ(out, std::vector<uint32_t>(9, 0xDEAD));
    // A zero-width destination succeeds with nothing to draw, even though its height of 3 exceeds
    // the source's 2.
    EXPECT_TRUE(lk::misc::imagelib::DownscaleBox(source.data(), 2, 2, out.data(), 0, 3));
}
} // namespace
