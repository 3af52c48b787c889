// PVR containers: header facts, LZO decompression and the top level checked against the container's real size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "imagelib/fixtures.h"
#include "imagelib/pvr_container.h"

namespace
{
using lk::test::Bytes;

class PvrTest : public lk::test::LoggedTest
{
protected:
    // Makes bytes that depend on their position: i * 7 alone would repeat every 256 bytes, but i /
    // 251 shifts the pattern, so byte 0 is 0 and byte 256 is 1. Displaced data thus shows up in
    // the comparisons.
    static Bytes Sequence(size_t size)
    {
        Bytes out(size);
        for (size_t i = 0; i < size; ++i)
            out[i] = static_cast<uint8_t>(i * 7 + i / 251);
        return out;
    }
};

TEST_F(PvrTest, PixelTypesMapToTextureFormats)
{
    const std::pair<uint32_t, uint32_t> table[] = {{0, 3},   {1, 6},   {2, 5},   {19, 5}, {5, 1},   {16, 4},
                                                   {17, 7},  {18, 2},  {24, 9},  {25, 8}, {32, 11}, {34, 13},
                                                   {36, 15}, {54, 10}, {64, 16}, {3, 0},  {4, 0},   {255, 0}};
    for (const auto& [type, format] : table)
        EXPECT_EQ(lk::graphics::PvrTypeToFormat(type), format) << type;

    const Bytes pvr = lk::test::MakePvr(5, 3, 2, Bytes(24));
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;
    ASSERT_TRUE(lk::graphics::ReadPvrHeader(pvr.data(), static_cast<uint32_t>(pvr.size()), &width, &height, &format));
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(format, 1u);
    // 52 bytes are exactly the header, so it can be read without any pixel data, and each output
    // may be null.
    EXPECT_TRUE(lk::graphics::ReadPvrHeader(pvr.data(), 52, nullptr, nullptr, nullptr));
    // RGB 555 is refused; so is a block shorter than the header, whose tag would lie beyond it.
    const Bytes rgb555 = lk::test::MakePvr(3, 1, 1, Bytes(2));
    EXPECT_FALSE(
        lk::graphics::ReadPvrHeader(rgb555.data(), static_cast<uint32_t>(rgb555.size()), nullptr, nullptr, nullptr));
    EXPECT_FALSE(lk::graphics::ReadPvrHeader(pvr.data(), 51, nullptr, nullptr, nullptr));
}

TEST_F(PvrTest, PlainAndCompressedContainersByName)
{
    const Bytes data = Sequence(4 * 4 * 4);
    const Bytes pvr = lk::test::MakePvr(5, 4, 4, data);
    const Bytes lzo = lk::test::CompressLzo(pvr);

    lk::graphics::PvrPixels plain;
    ASSERT_TRUE(
        lk::graphics::LoadPvrPixels(lk::fs::CPath(u"a.pvr"), pvr.data(), static_cast<uint32_t>(pvr.size()), plain));
    // Plain pixels are not copied: the result points into the caller's buffer just behind the
    // 52-byte header, so it is valid only as long as that buffer.
    EXPECT_EQ(plain.m_Pixels, pvr.data() + 52);
    EXPECT_EQ(plain.m_Size, 64u);
    EXPECT_EQ(plain.m_Format, 1u);

    // The extension asks for decompression, in either of two spellings and in upper or lower case.
    for (const char16_t* name : {u"x.PVRLZO", u"x.lzo", u"x.pvrlzo"})
    {
        lk::graphics::PvrPixels pixels;
        ASSERT_TRUE(
            lk::graphics::LoadPvrPixels(lk::fs::CPath(name), lzo.data(), static_cast<uint32_t>(lzo.size()), pixels));
        EXPECT_EQ(Bytes(pixels.m_Pixels, pixels.m_Pixels + pixels.m_Size), data);
        uint32_t width = 0, height = 0, format = 0;
        EXPECT_TRUE(lk::graphics::GetPvrInfo(lk::fs::CPath(name), width, height, format, lzo.data(),
                                             static_cast<uint32_t>(lzo.size())));
        EXPECT_EQ(width, 4u);
        EXPECT_EQ(format, 1u);
    }
    // Compressed content under a plain name fails on the tag.
    uint32_t width = 0, height = 0, format = 0;
    EXPECT_FALSE(lk::graphics::GetPvrInfo(lk::fs::CPath(u"x.pvr"), width, height, format, lzo.data(),
                                          static_cast<uint32_t>(lzo.size())));

    // Without data the file is read through the file sources.
    const std::string path = m_Dir / "tex.pvrlzo";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(lzo.data()), static_cast<std::streamsize>(lzo.size()));
    lk::graphics::PvrPixels fromFile;
    ASSERT_TRUE(lk::graphics::LoadPvrPixels(lk::fs::CPath::FromNarrow(path), nullptr, 0, fromFile));
    EXPECT_EQ(Bytes(fromFile.m_Pixels, fromFile.m_Pixels + fromFile.m_Size), data);
    EXPECT_FALSE(
        lk::graphics::GetPvrInfo(lk::fs::CPath::FromNarrow(m_Dir / "none.pvr"), width, height, format, nullptr, 0));
}

TEST_F(PvrTest, TheTopLevelMustLieInsideTheContainer)
{
    struct Case
    {
        const char* what;
        Bytes container;
        bool ok;
        uint32_t size;
    };
    // A 4 x 4 picture of type 5 needs 4 * 4 * 4 = 64 bytes; the last MakePvr argument, where
    // given, is the size the header declares. Block formats round up to whole 4 x 4 blocks: 5 x 5
    // takes four, 32 bytes in DXT1 at 8 each and 64 in DXT5 at 16, so 48 fall short. ETC1 must
    // hold its 8 bytes per block but reports the 64 bytes it decodes to. A width of 0x40000000
    // makes 2^34 bytes, which is 0 in 32-bit arithmetic.
    const Case cases[] = {
        {"exact", lk::test::MakePvr(5, 4, 4, Bytes(64)), true, 64},
        {"declared size covers mip levels", lk::test::MakePvr(5, 4, 4, Bytes(85), 85), true, 64},
        {"data cut short", lk::test::MakePvr(5, 4, 4, Bytes(63), 64), false, 0},
        {"declared size too small", lk::test::MakePvr(5, 4, 4, Bytes(64), 16), false, 0},
        {"declared size beyond the file", lk::test::MakePvr(5, 4, 4, Bytes(64), 65), false, 0},
        {"declared size far beyond the file", lk::test::MakePvr(5, 4, 4, Bytes(64), 0xFFFFFFFF), false, 0},
        {"header only", lk::test::MakePvr(5, 4, 4, {}, 64), false, 0},
        {"huge width", lk::test::MakePvr(5, 0x40000000, 4, Bytes(64)), false, 0},
        {"zero height", lk::test::MakePvr(5, 4, 0, Bytes(64)), false, 0},
        {"DXT1 of odd size: 2 x 2 blocks", lk::test::MakePvr(32, 5, 5, Bytes(32)), true, 32},
        {"DXT5 of odd size, one block short", lk::test::MakePvr(36, 5, 5, Bytes(48)), false, 0},
        {"A8", lk::test::MakePvr(64, 3, 3, Bytes(9)), true, 9},
        {"PVRTC is not mapped by the device", lk::test::MakePvr(25, 4, 4, Bytes(32)), false, 0},
        {"ETC1 is decoded to 32-bit pixels", lk::test::MakePvr(54, 4, 4, Bytes(8)), true, 64},
        {"ETC1 of odd size, one block short", lk::test::MakePvr(54, 5, 4, Bytes(8)), false, 0},
        {"RGB 555", lk::test::MakePvr(3, 1, 1, Bytes(2)), false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        lk::graphics::PvrPixels pixels;
        EXPECT_EQ(lk::graphics::GetPvrTopLevel(c.container.data(), static_cast<uint32_t>(c.container.size()), pixels),
                  c.ok);
        if (c.ok)
        {
            EXPECT_EQ(pixels.m_Size, c.size);
        }
    }
    // Two limits are told apart: data one byte short of what is needed, and a declaration one byte
    // beyond the data. Both messages give the needed, declared and held sizes.
    EXPECT_TRUE(Logged("PVR: 4x4 of format 1 needs 64 bytes; the header declares 64, the container holds 63"));
    EXPECT_TRUE(Logged("PVR: 4x4 of format 1 needs 64 bytes; the header declares 65, the container holds 64"));
    EXPECT_TRUE(Logged("PVR: texture format 8 is not supported by the device layer"));
}

TEST_F(PvrTest, RedFirstLayoutsAreDeliveredInTheDeviceLayout)
{
    struct Case
    {
        uint32_t type;
        Bytes in;
        uint32_t format;
        Bytes out;
    };
    // Sixteen-bit pixels are little-endian. In type 16, 34 12 is 0x1234 with alpha lowest; moving
    // alpha to the top gives 0x4123, stored 23 41. In type 17, 03 F8 is 0xF803, and alpha moves
    // from the lowest bit to the highest: 0xFC01, stored 01 FC. Type 18 swaps its first and third
    // bytes; type 2 passes unchanged.
    const Case cases[] = {
        {18, {0x11, 0x22, 0x33, 0x44}, 1, {0x33, 0x22, 0x11, 0x44}},
        // r=1 g=2 b=3 a=4 -> a r g b
        {16, {0x34, 0x12, 0, 0}, 3, {0x23, 0x41, 0, 0}},
        // r=31 g=0 b=1 a=1 -> a=1 r=31 g=0 b=1
        {17, {0x03, 0xF8, 0, 0}, 6, {0x01, 0xFC, 0, 0}},
        {2, {0x34, 0x12, 0, 0}, 5, {0x34, 0x12, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        const Bytes pvr = lk::test::MakePvr(c.type, c.type == 18 ? 1u : 2u, 1, c.in);
        lk::graphics::PvrPixels pixels;
        ASSERT_TRUE(lk::graphics::GetPvrTopLevel(pvr.data(), static_cast<uint32_t>(pvr.size()), pixels));
        // This is the delivered format, not the one PvrTypeToFormat gives: type 18 maps to 2 but
        // arrives as 1, 16 maps to 4 but arrives as 3, and 17 maps to 7 but arrives as 6.
        EXPECT_EQ(pixels.m_Format, c.format);
        EXPECT_EQ(Bytes(pixels.m_Pixels, pixels.m_Pixels + pixels.m_Size), c.out);
    }
}

TEST_F(PvrTest, Etc1IsDecodedToBlueFirstPixels)
{
    // 2 x 2 blocks of flat colours, which the format keeps within a few steps, shown as 6 x 5 pixels: the last
    // blocks lie partly outside the picture.
    const uint8_t colours[4][3] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {128, 128, 128}};
    Bytes blocks;
    // Each 4 x 4 block takes one colour, numbered (y / 4) * 2 + x / 4: the pixel at x 5, y 2 gets
    // colour 1, the one at x 2, y 5 gets colour 2.
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            blocks.insert(blocks.end(), colours[(y / 4) * 2 + x / 4], colours[(y / 4) * 2 + x / 4] + 3);
    const uint32_t w = 6;
    const uint32_t h = 5;
    Bytes rgb;
    for (uint32_t y = 0; y < h; ++y)
        rgb.insert(rgb.end(), blocks.begin() + y * 24, blocks.begin() + y * 24 + w * 3);
    const Bytes pvr = lk::test::MakePvr(54, w, h, lk::test::EncodeEtc1(8, 8, blocks));
    lk::graphics::PvrPixels pixels;
    ASSERT_TRUE(lk::graphics::LoadPvrPixels(lk::fs::CPath(u"a.pvr"), pvr.data(), uint32_t(pvr.size()), pixels));
    EXPECT_EQ(pixels.m_Format, 1u);
    ASSERT_EQ(pixels.m_Size, w * h * 4);
    for (uint32_t i = 0; i < w * h; ++i)
    {
        SCOPED_TRACE(i);
        // Red, channel 0, is expected in byte 2 and blue in byte 0. The tolerance of 8 allows for
        // what ETC1 loses.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pixels.m_Pixels[i * 4 + size_t(2 - c)], rgb[i * 3 + size_t(c)], 8);
        EXPECT_EQ(pixels.m_Pixels[i * 4 + 3], 255);
    }
    uint32_t width = 0, height = 0, format = 0;
    ASSERT_TRUE(
        lk::graphics::GetPvrInfo(lk::fs::CPath(u"a.pvr"), width, height, format, pvr.data(), uint32_t(pvr.size())));
    // The info must agree with what loading delivers: type 54 maps to format 10, yet both report
    // 1.
    EXPECT_EQ(format, 1u);
    // Packed descriptions may name the container's own formats.
    const std::pair<uint32_t, uint32_t> delivered[] = {{2, 1}, {4, 3}, {7, 6}, {10, 1}, {1, 1}, {3, 3}, {11, 11}};
    for (const auto& [stored, expected] : delivered)
        EXPECT_EQ(lk::graphics::PvrDeliveredFormat(stored), expected) << stored;
}

TEST_F(PvrTest, LzoBlocksUpToTheStaticSizeNeedNoAllocation)
{
    for (const uint32_t size : {lk::graphics::kLzoStaticBufferSize, lk::graphics::kLzoStaticBufferSize + 1})
    {
        const Bytes data = Sequence(size);
        const Bytes block = lk::test::CompressLzo(data);
        // Goes in as the compressed size and comes back as the decompressed one.
        uint32_t length = static_cast<uint32_t>(block.size());
        uint8_t* out = nullptr;
        // Starts as true, so a block that fits the static buffer passes only if the call clears
        // it.
        bool allocated = true;
        ASSERT_TRUE(lk::graphics::DecompressLzoBlock(block.data(), length, out, allocated));
        EXPECT_EQ(allocated, size > lk::graphics::kLzoStaticBufferSize);
        EXPECT_EQ(length, size);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), out));
        // Only a buffer beyond the static size belongs to the caller, who must release it with
        // free.
        if (allocated)
            std::free(out);
    }
}

TEST_F(PvrTest, DamagedLzoBlocksFail)
{
    const Bytes good = lk::test::CompressLzo(Sequence(1000));
    // Rewrites the decompressed size kept in the last four bytes, lowest byte first: 1500 is
    // 0x5DC, stored DC 05 00 00.
    auto withSize = [&](uint32_t declared) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i)
            b[b.size() - 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(declared >> (8 * i));
        return b;
    };
    // Half the block with its last eight bytes put back, so the declared size still reads 1000 and
    // only the compressed data is short.
    Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    truncated.insert(truncated.end(), good.end() - 8, good.end());
    Bytes garbage = good;
    for (size_t i = 0; i + 8 < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(0xF1 ^ i);
    // Seven bytes are too few for the eight-byte tail, eight leave no content, 999 is one less
    // than the 1000 bytes the data expands to, and 0xFFFFFFFF declares almost 4 GB.
    const Bytes cases[] = {Bytes(7, 0), Bytes(8, 0), withSize(999), withSize(0xFFFFFFFF), truncated, garbage};
    for (const Bytes& block : cases)
    {
        uint32_t length = static_cast<uint32_t>(block.size());
        uint8_t* out = nullptr;
        bool allocated = false;
        EXPECT_FALSE(lk::graphics::DecompressLzoBlock(block.data(), length, out, allocated));
        // Nothing is handed out on failure, so the caller has nothing to free.
        EXPECT_EQ(out, nullptr);
    }
    // A declared size larger than the content is fine: the block size handed back is what was produced.
    const Bytes larger = withSize(1500);
    uint32_t length = static_cast<uint32_t>(larger.size());
    uint8_t* out = nullptr;
    bool allocated = false;
    EXPECT_TRUE(lk::graphics::DecompressLzoBlock(larger.data(), length, out, allocated));
    EXPECT_EQ(length, 1000u);
}
} // namespace
