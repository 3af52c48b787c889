// Each format's decoder against pictures made with the same library's encoder.
#include <gtest/gtest.h>
#include <openjpeg.h>
#include <png.h>

#include <cstdlib>
#include <sstream>

#include "imagelib/decoders.h"
#include "imagelib/fixtures.h"

namespace
{
using lk::misc::imagelib::CImageData;
using lk::test::Bytes;
using lk::test::View;
using Pixels = lk::misc::imagelib::PixelBlock;

// Encodes small pictures in memory, hands the bytes to a decoder and compares the result with
// pixels worked out by hand as 0xAARRGGBB values. The encoders come from the fixtures, so a test
// names its samples and expects the matching pixels back; a few GIF and JPEG files are spelled out
// as bytes where the input must be malformed or unusual. Lossless formats are compared exactly and
// JPEG within a tolerance per channel. Where a refusal or a warning matters, the test also looks
// for the line that the decoder left in the log.
class DecodeTest : public lk::test::LoggedTest
{
protected:
    // The check is an EXPECT because a fatal gtest assertion can't be used in a function that
    // returns a value, so after a failed decode the caller still gets the image and must check its
    // size before indexing. The decoder is taken by value, which means that its state is gone on
    // return: a test that reads decoder members has to call Decode on its own object. The default
    // argument works only for decoders that need no constructor argument; the JPEG 2000 one must
    // be passed in.
    template <class Decoder> CImageData Decode(const Bytes& bytes, Decoder decoder = {})
    {
        CImageData image;
        EXPECT_TRUE(decoder.Decode(View(bytes), image)) << LogText();
        return image;
    }
};

// Each channel within tolerance.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance)
{
    // Walks the four bytes from blue at shift 0 to alpha at shift 24. Comparing whole words would
    // not do, since a difference of 1 in red changes the word by 65536.
    for (int shift = 0; shift < 32; shift += 8)
    {
        // The channels become signed before the subtraction; in uint32_t 3 - 5 would wrap to a
        // huge number instead of giving -2.
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

// Expected words hold alpha in the top byte, then red, green and blue, which in little-endian
// memory is the order blue, green, red, alpha. Samples of 10 with alpha 200 thus become
// 0xC80A0A0A, and a format without alpha gets 0xFF.
TEST_F(DecodeTest, PngVariantsBecomeBlueGreenRedAlpha)
{
    struct Case
    {
        const char* what;
        uint32_t width, height;
        int colorType, bitDepth;
        // Samples are packed as PNG stores them, highest bits first. 0xA0 is 1010 0000, so three
        // 1-bit pixels read white, black, white. 0x14 is 00 01 01 00, so four 2-bit pixels take
        // palette entries 0, 1, 1, 0. The transparency list may be shorter than the palette: {128}
        // covers entry 0 only, and entry 1 stays opaque.
        Bytes samples, palette, transparency;
        bool interlaced;
        Pixels expected;
    };
    const Case cases[] = {
        {"grey and alpha",
         2,
         1,
         PNG_COLOR_TYPE_GRAY_ALPHA,
         8,
         {10, 200, 250, 0},
         {},
         {},
         false,
         {0xC80A0A0A, 0x00FAFAFA}},
        {"grey, 1 bit", 3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}, {}, {}, false, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
        {"rgb", 1, 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}, {}, {}, false, {0xFF010203, 0xFF040506}},
        {"rgba", 1, 1, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4}, {}, {}, false, {0x04010203}},
        {"palette, 2 bits, with transparency",
         4,
         1,
         PNG_COLOR_TYPE_PALETTE,
         2,
         {0x14},
         {255, 0, 0, 0, 255, 0},
         {128},
         false,
         {0x80FF0000, 0xFF00FF00, 0xFF00FF00, 0x80FF0000}},
        {"interlaced rgb",
         3,
         3,
         PNG_COLOR_TYPE_RGB,
         8,
         {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9},
         {},
         {},
         true,
         {0xFF010101, 0xFF020202, 0xFF030303, 0xFF040404, 0xFF050505, 0xFF060606, 0xFF070707, 0xFF080808, 0xFF090909}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Bytes png = lk::test::EncodePng(c.width, c.height, c.colorType, c.bitDepth, c.samples, c.palette,
                                              c.transparency, c.interlaced);
        const CImageData image = Decode<lk::misc::imagelib::CPngDecoder>(png);
        // Size and frame count are checked along with the pixels because a 1x2 and a 2x1 picture
        // hold the same number of words and would compare equal by pixels alone.
        EXPECT_EQ(image.m_Width, c.width);
        EXPECT_EQ(image.m_Height, c.height);
        EXPECT_EQ(image.m_FrameCount, 1u);
        EXPECT_EQ(image.m_Pixels, c.expected);
    }
}

TEST_F(DecodeTest, SixteenBitPngIsRefusedButItsSizeIsKnown)
{
    // Two pixels of three channels at two bytes each make the 12 sample bytes.
    const Bytes png = lk::test::EncodePng(2, 1, PNG_COLOR_TYPE_RGB, 16, Bytes(12, 0x80));
    lk::misc::imagelib::CPngDecoder decoder;
    CImageData image;
    EXPECT_FALSE(decoder.Decode(View(png), image));
    EXPECT_TRUE(image.m_Pixels.empty());
    uint32_t width = 0;
    uint32_t height = 0;
    // GetInfo is asked on the same decoder after its Decode has failed: reading the size must
    // depend neither on a successful decode nor on a bit depth that Decode accepts.
    EXPECT_TRUE(decoder.GetInfo(View(png), width, height));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);
}

TEST_F(DecodeTest, JpegColourAndGrey)
{
    // Neither 17 nor 9 is a multiple of 8, so the last blocks in both directions are only partly
    // covered by the picture and the padding must not show up in the pixels.
    const uint32_t w = 17;
    const uint32_t h = 9;
    Bytes rgb;
    for (uint32_t i = 0; i < w * h; ++i)
        rgb.insert(rgb.end(), {200, 100, 50});
    const CImageData colour = Decode<lk::misc::imagelib::CJpegDecoder>(lk::test::EncodeJpeg(w, h, 3, rgb, 100));
    // A fatal check, because with an empty pixel list the loop below would run zero times and
    // pass.
    ASSERT_EQ(colour.m_Pixels.size(), w * h);
    EXPECT_EQ(colour.m_Width, w);
    // JPEG is lossy, so the colour only has to come back close: 200, 100, 50 is 0xC8, 0x64, 0x32.
    // The grey picture below is held to 1 instead of 3, as it goes through no colour conversion;
    // 77 is 0x4D in each channel.
    for (uint32_t p : colour.m_Pixels)
        ASSERT_TRUE(Near(p, 0xFFC86432, 3));

    const CImageData grey =
        Decode<lk::misc::imagelib::CJpegDecoder>(lk::test::EncodeJpeg(w, h, 1, Bytes(w * h, 77), 100));
    for (uint32_t p : grey.m_Pixels)
        ASSERT_TRUE(Near(p, 0xFF4D4D4D, 1));

    uint32_t width = 0;
    uint32_t height = 0;
    lk::misc::imagelib::CJpegDecoder decoder;
    // The encoded bytes are a temporary that lives until the end of this statement, so the view is
    // valid during the call but must not be kept for a later one.
    EXPECT_TRUE(decoder.GetInfo(View(lk::test::EncodeJpeg(w, h, 3, rgb)), width, height));
    EXPECT_EQ(width, w);
    EXPECT_EQ(height, h);
}

TEST_F(DecodeTest, CmykAndYcckJpegBecomeRgb)
{
    using lk::test::JpegInks;
    // For plain inks a channel is (255 - ink) * (255 - K) / 255: with C 255 and K 64, red is 0 and
    // green and blue are 191, or 0xBF. Inverted files store 255 for no ink, so a channel is simply
    // ink * K / 255, and 255 with K 127 gives 127, or 0x7F. Mixing up the two conventions would
    // turn paper white into black.
    struct Case
    {
        const char* what;
        JpegInks inks;
        Bytes stored; // C, M, Y, K as the file stores them
        uint32_t expected;
    };
    const Case cases[] = {
        {"inks: magenta and yellow make red", JpegInks::PlainCmyk, {0, 255, 255, 0}, 0xFFFF0000},
        {"inks: half black", JpegInks::PlainCmyk, {0, 0, 0, 128}, 0xFF7F7F7F},
        {"inks: cyan under a quarter black", JpegInks::PlainCmyk, {255, 0, 0, 64}, 0xFF00BFBF},
        {"Adobe's inverted inks: red", JpegInks::AdobeCmyk, {255, 0, 0, 255}, 0xFFFF0000},
        {"Adobe's inverted inks: half black", JpegInks::AdobeCmyk, {255, 255, 255, 127}, 0xFF7F7F7F},
        {"Adobe's YCCK: blue", JpegInks::AdobeYcck, {0, 0, 255, 255}, 0xFF0000FF},
        {"Adobe's YCCK: paper", JpegInks::AdobeYcck, {255, 255, 255, 255}, 0xFFFFFFFF},
    };
    // The whole picture repeats one four-byte pixel, so each decoded pixel has the same expected
    // value and the compression has no edges to blur.
    const uint32_t w = 16;
    const uint32_t h = 8;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes samples;
        for (uint32_t i = 0; i < w * h; ++i)
            samples.insert(samples.end(), c.stored.begin(), c.stored.end());
        const CImageData image =
            Decode<lk::misc::imagelib::CJpegDecoder>(lk::test::EncodeJpeg(w, h, 4, samples, 100, c.inks));
        ASSERT_EQ(image.m_Pixels.size(), w * h);
        for (uint32_t p : image.m_Pixels)
            ASSERT_TRUE(Near(p, c.expected, 3));
    }
}

TEST_F(DecodeTest, JpegMessagesGoToTheLog)
{
    Bytes rgb;
    // The cast wraps i at 256, so red climbs from 0 to 255 over four rows of 64 pixels and then
    // starts again.
    for (uint32_t i = 0; i < 64 * 64; ++i)
        rgb.insert(rgb.end(), {static_cast<uint8_t>(i), 10, 20});
    const Bytes jpeg = lk::test::EncodeJpeg(64, 64, 3, rgb);
    // Capturing has to begin before the first decode and end after the second, otherwise text that
    // the JPEG library prints by itself would escape the check.
    testing::internal::CaptureStderr();
    CImageData image;
    lk::misc::imagelib::CJpegDecoder decoder;
    // A refusal (no image after the marker) and a warning (a picture cut short, decoded as far as it goes).
    EXPECT_FALSE(decoder.Decode(View(Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0, 3, 1}), image));
    // The signed cast is there because iterator offsets are signed. The size is multiplied before
    // it is divided; written as 2 / 3 first, the integer factor would be 0.
    EXPECT_TRUE(decoder.Decode(View(Bytes(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() * 2 / 3))), image));
    const std::string printed = testing::internal::GetCapturedStderr();
    // The log echoes its own lines; nothing else reaches the stream.
    std::istringstream lines(printed);
    // rfind with position 0 can match only at the start of the line, so this demands a leading
    // bracket. A blank line fails as well, since nothing is found in it.
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("[", 0), 0u) << line;
    // The refusal is logged at level 3 and the warning at level 2, which tells a picture that was
    // rejected from one that was cut short but kept.
    EXPECT_TRUE(Logged("[imagelib][3]: JPEG: ")) << LogText();
    EXPECT_TRUE(Logged("[imagelib][2]: JPEG: Premature end of JPEG file")) << LogText();
}

TEST_F(DecodeTest, TruncatedJpegEndsEarlyButDecodes)
{
    Bytes rgb;
    for (uint32_t i = 0; i < 64 * 64; ++i)
        rgb.insert(rgb.end(), {static_cast<uint8_t>(i), 10, 20});
    Bytes jpeg = lk::test::EncodeJpeg(64, 64, 3, rgb);
    // The cut drops the last third of the file, end marker included. The decode must still report
    // success and deliver a full 64 x 64 block, not just the rows that were present.
    jpeg.resize(jpeg.size() * 2 / 3);
    const CImageData image = Decode<lk::misc::imagelib::CJpegDecoder>(jpeg);
    EXPECT_EQ(image.m_Pixels.size(), 64u * 64u);
}

// Frames are stored one after another in the pixel block, each as a full 2x2 screen. The second
// frame covers only the pixel at (1, 1), so its other three pixels are carried over from the
// first: transparent, red, green, then black. The delays are in hundredths of a second in the file
// and in milliseconds in the image, so 10 and 25 become 100 and 250.
TEST_F(DecodeTest, GifFramesDrawOverEachOtherWithTransparencyAndDelays)
{
    const Bytes palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    lk::test::GifFrame first;
    first.width = 2;
    first.height = 2;
    first.indexes = {0, 1, 2, 3};
    first.hasControl = true;
    first.flags = 1; // transparent index 0
    first.delay = 10;
    lk::test::GifFrame second;
    second.left = 1;
    second.top = 1;
    second.width = 1;
    second.height = 1;
    second.indexes = {0};
    second.hasControl = true;
    second.flags = 0; // index 0 named but the flag is clear: opaque
    second.delay = 25;
    // A named decoder, not the fixture's helper, because its control extensions are read after the
    // decode.
    lk::misc::imagelib::CGifDecoder decoder;
    CImageData image;
    // Fatal, since the checks below index into what this decode fills in.
    ASSERT_TRUE(decoder.Decode(View(lk::test::EncodeGif(2, 2, palette, {first, second})), image)) << LogText();
    EXPECT_EQ(image.m_Width, 2u);
    EXPECT_EQ(image.m_Height, 2u);
    EXPECT_EQ(image.m_FrameCount, 2u);
    EXPECT_EQ(image.m_Pixels, (Pixels{0x00000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, //
                                      0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF000000}));
    EXPECT_EQ(image.m_Delays, (std::vector<int>{100, 250}));
    ASSERT_EQ(decoder.m_ControlExtensions.size(), 2u);
    // Block size, flags, delay, transparent index; the block holds no sixth byte.
    EXPECT_EQ(decoder.m_ControlExtensions[0], (std::array<uint8_t, 6>{4, 1, 10, 0, 0, 0}));
}

// A GIF interlaced over 8 rows stores them in the order 0, 4, 2, 6, 1, 3, 5, 7. Palette entry i is
// the grey i, so a pixel's value tells which row it came from: row 5 must be 0xFF050505, and a
// decoder that took the rows in file order would put 0xFF040404 in row 1. The frame has no control
// extension, and therefore the delay list stays empty.
TEST_F(DecodeTest, InterlacedGifRowsLandInPlace)
{
    lk::test::GifFrame frame;
    frame.width = 1;
    frame.height = 8;
    frame.indexes = {0, 1, 2, 3, 4, 5, 6, 7};
    frame.interlaced = true;
    Bytes palette;
    for (uint8_t i = 0; i < 8; ++i)
        palette.insert(palette.end(), {i, i, i});
    const CImageData image = Decode<lk::misc::imagelib::CGifDecoder>(lk::test::EncodeGif(1, 8, palette, {frame}));
    ASSERT_EQ(image.m_Pixels.size(), 8u);
    for (uint32_t y = 0; y < 8; ++y)
        EXPECT_EQ(image.m_Pixels[y], 0xFF000000u | y << 16 | y << 8 | y);
    EXPECT_TRUE(image.m_Delays.empty());
}

// The codes are 3 bits wide and packed from the lowest bit up: clear is 4, then 3, then end is 5,
// so 4 + (3 << 3) + (5 << 6) = 0x15C, stored as 0x5C, 0x01. Index 3 has no colour in a table of
// two, and the pixel must come out as 0, fully transparent, rather than be read from past the
// table.
TEST_F(DecodeTest, GifIndexBeyondThePaletteIsTransparent)
{
    // 1x1 screen, a two-colour global table, LZW minimum code size 2 and the codes clear, 3, end: index 3
    // lies beyond the table.
    const Bytes gif = {'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 10,   20,   30, 40,  50,
                       60,  0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x5C, 0x01, 0,  0x3B};
    const CImageData image = Decode<lk::misc::imagelib::CGifDecoder>(gif);
    EXPECT_EQ(image.m_Pixels, Pixels{0});
}

TEST_F(DecodeTest, EveryGifRefusalIsLogged)
{
    // 2x1 screen with a two-colour global table; then the records.
    const Bytes head = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 10, 20, 30, 40, 50, 60};
    // Appends records to a copy of the shared header, so a case lists only what differs. Whether
    // the terminator 0x3B is present is left to the caller.
    auto gif = [&head](const Bytes& records) {
        Bytes out = head;
        out.insert(out.end(), records.begin(), records.end());
        return out;
    };
    // Image descriptor at (0, 0) of w x h, LZW minimum code size 2 and the codes clear and end.
    auto image = [](uint8_t w, uint8_t h) { return Bytes{0x2C, 0, 0, 0, 0, w, 0, h, 0, 0, 2, 1, 0x2C, 0}; };
    struct Case
    {
        const char* what;
        Bytes file;
        const char* line;
    };
    const Case cases[] = {
        {"no image", gif({0x3B}), "GIF: the file holds no image"},
        {"only an extension", gif({0x21, 0xFE, 1, 'x', 0, 0x3B}), "GIF: the file holds no image"},
        {"an image 0 pixels wide", gif([&] {
             Bytes b = image(0, 1);
             b.push_back(0x3B);
             return b;
         }()),
         "GIF: image 0 is 0x1 pixels"},
        {"an image 0 pixels high", gif([&] {
             Bytes b = image(2, 0);
             b.push_back(0x3B);
             return b;
         }()),
         "GIF: image 0 is 2x0 pixels"},
        {"no terminator after the header", head, "GIF: decoding failed after 0 frames"},
        {"not a GIF", Bytes{'G', 'I', 'F', '8'}, "GIF: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The log keeps growing across the cases, so the search starts at its present length.
        // Without this the line left by the first case would also satisfy the second, which
        // expects the same text.
        const size_t before = LogText().size();
        lk::misc::imagelib::CGifDecoder decoder;
        CImageData decoded;
        EXPECT_FALSE(decoder.Decode(View(c.file), decoded));
        EXPECT_TRUE(decoded.m_Pixels.empty());
        EXPECT_NE(LogText().find(c.line, before), std::string::npos);
    }
}

TEST_F(DecodeTest, BmpOf24And32Bits)
{
    // The same six colours serve as 3x2 and as 2x3. The top bytes differ on purpose: they have to
    // vanish at 24 bits and turn into alpha at 32, where 0x40 gives 0xBF and 0x12 gives 0xED.
    const std::vector<uint32_t> colours = {0x00102030, 0xFF405060, 0x40708090, 0x00A0B0C0, 0x12345678, 0x9ABCDEF0};
    // 24 bits, bottom-up: opaque.
    const CImageData rgb = Decode<lk::misc::imagelib::CBmpDecoder>(lk::test::EncodeBmp(3, 2, 24, colours, false));
    EXPECT_EQ(rgb.m_Width, 3u);
    EXPECT_EQ(rgb.m_Height, 2u);
    Pixels opaque;
    for (uint32_t p : colours)
        opaque.push_back(p | 0xFF000000);
    EXPECT_EQ(rgb.m_Pixels, opaque);

    // 32 bits, top-down: the fourth byte is reserved, normally 0, and alpha is 255 minus it.
    const CImageData argb = Decode<lk::misc::imagelib::CBmpDecoder>(lk::test::EncodeBmp(2, 3, 32, colours, true));
    EXPECT_EQ(argb.m_Pixels, (Pixels{0xFF102030, 0x00405060, 0xBF708090, 0xFFA0B0C0, 0xED345678, 0x65BCDEF0}));

    uint32_t width = 0;
    uint32_t height = 0;
    lk::misc::imagelib::CBmpDecoder decoder;
    // A top-down BMP carries a negative height, so the size reported must be 3 and not the raw
    // field.
    EXPECT_TRUE(decoder.GetInfo(View(lk::test::EncodeBmp(2, 3, 32, colours, true)), width, height));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 3u);
}

// Rows are given as stored bytes in file order, so a positive height puts the last one on top:
// 0xA0 (1, 0, 1) is the upper row and 0x40 (0, 1, 0) the lower. In the 4-bit case 0x01, 0x50
// yields the indexes 0, 1, 5, and 5 lies beyond the two entries. The core header has palette
// entries of 3 bytes with no reserved one, hence the shortened palette. A 5-bit channel of 31 must
// widen to 255, not 248.
TEST_F(DecodeTest, BmpPalettesAndBitFields)
{
    const Bytes palette = {0x30, 0x20, 0x10, 0, 0xF0, 0xE0, 0xD0, 0}; // blue, green, red, reserved
    struct Case
    {
        const char* what;
        Bytes bmp;
        Pixels expected;
    };
    const Case cases[] = {
        {"1 bit, rows bottom-up",
         lk::test::EncodeBmpRaw(40, 3, 2, 1, 0, {}, palette, {{0x40}, {0xA0}}),
         {0xFFD0E0F0, 0xFF102030, 0xFFD0E0F0, 0xFF102030, 0xFFD0E0F0, 0xFF102030}},
        {"4 bits, an index beyond the palette is black",
         lk::test::EncodeBmpRaw(40, 3, -1, 4, 0, {}, palette, {{0x01, 0x50}}),
         {0xFF102030, 0xFFD0E0F0, 0xFF000000}},
        {"8 bits, core header",
         lk::test::EncodeBmpRaw(12, 2, 1, 8, 0, {}, Bytes(palette.begin(), palette.begin() + 3), {{0, 0}}),
         {0xFF102030, 0xFF102030}},
        {"16 bits, 5-5-5", lk::test::EncodeBmpRaw(40, 1, 1, 16, 0, {}, {}, {{0x1F, 0x7C}}), {0xFFFF00FF}},
        {"16 bits, 5-6-5 masks",
         lk::test::EncodeBmpRaw(40, 1, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, {{0xE0, 0x07}}),
         {0xFF00FF00}},
        {"32 bits, masks in another order",
         lk::test::EncodeBmpRaw(40, 1, 1, 32, 3, {0xFF, 0xFF00, 0xFF0000}, {}, {{1, 2, 3, 4}}),
         {0xFF010203}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode<lk::misc::imagelib::CBmpDecoder>(c.bmp).m_Pixels, c.expected);
    }
}

// Rows 0 and 1 share the first chroma row and row 2 uses the second; columns 0-1, 2-3 and 4 use
// its three samples in turn. In row 2, for example, columns 2 and 3 take the second row's middle
// pair, Cb 85 and Cr 255, and give colour a.
TEST_F(DecodeTest, OddSizedSycc420Jpeg2kBecomesRgb)
{
    // 5 x 3 pixels; the chroma planes are 3 x 2. The last column and row take the chroma of their
    // incomplete pairs.
    lk::test::J2kComponent y{1, 1, {}};
    for (int row = 0; row < 3; ++row)
        y.samples.insert(y.samples.end(), {76, 76, 76, 76, 255});
    lk::test::J2kComponent cb{2, 2, {85, 128, 128, 128, 85, 128}};
    lk::test::J2kComponent cr{2, 2, {255, 128, 255, 128, 255, 128}};
    const Bytes jp2 = lk::test::EncodeJpeg2k(5, 3, {y, cb, cr}, OPJ_CLRSPC_SYCC);

    lk::misc::imagelib::CJpeg2kDecoder decoder(lk::misc::imagelib::CJpeg2kDecoder::kJp2File);
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(decoder.GetInfo(View(jp2), width, height)) << LogText();
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(height, 3u);
    CImageData image;
    ASSERT_TRUE(decoder.Decode(View(jp2), image)) << LogText();
    // Red is 76 + 1.402 * 127 = 254. Green subtracts about 75.89, cut to 75, which leaves 1 and
    // not 0. Blue is 76 - 76 = 0.
    const uint32_t a = 0xFFFE0100; // Y 76, Cb 85, Cr 255
    const uint32_t g = 0xFF4C4C4C; // Y 76, neutral chroma
    const uint32_t c = 0xFFFFA5FF; // Y 255, Cb 128, Cr 255: red clamps
    const uint32_t w = 0xFFFFFFFF;
    EXPECT_EQ(image.m_Pixels, (Pixels{a, a, g, g, c, a, a, g, g, c, g, g, a, a, w}));
}

// Above 8 bits the low bits are dropped; 4-bit samples are repeated into both halves of the byte,
// so 15 reaches 255. Samples of 1 and 2 bits are only shifted up, and their largest values stop at
// 128 and 192.
TEST_F(DecodeTest, Jpeg2kPrecisionsScaleToEightBits)
{
    struct Case
    {
        uint32_t precision;
        int32_t sample;
        uint32_t grey;
    };
    const Case cases[] = {
        {16, 0x8000, 0x80},                                                // shifted right by 8
        {12, 4095, 255},    {12, 0x123, 0x12}, {8, 200, 200}, {4, 8, 136}, // (8 << 4) + 8
        {4, 15, 255},                                                      // 240 + 15
        {2, 3, 192},                                                       // shifted left by 6
        {1, 1, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.precision);
        lk::test::J2kComponent grey{1, 1, {c.sample}, c.precision};
        lk::misc::imagelib::CJpeg2kDecoder decoder(lk::misc::imagelib::CJpeg2kDecoder::kCodestream);
        CImageData image;
        ASSERT_TRUE(decoder.Decode(View(lk::test::EncodeJpeg2k(1, 1, {grey}, OPJ_CLRSPC_GRAY, false)), image));
        // Multiplying by 0x010101 copies the grey into red, green and blue: 136 is 0x88 and
        // becomes 0x888888.
        EXPECT_EQ(image.m_Pixels, Pixels{0xFF000000u | c.grey * 0x010101u});
    }
}

TEST_F(DecodeTest, Jpeg2kGreyRgbaAndTwoComponents)
{
    lk::test::J2kComponent grey{1, 1, {0, 64, 128, 255}};
    // The decoder's kind has to fit the container: the encoder's last argument, false, writes a
    // bare codestream for kCodestream, while leaving it out writes a JP2 file for kJp2File.
    const CImageData greyImage =
        Decode(lk::test::EncodeJpeg2k(2, 2, {grey}, OPJ_CLRSPC_GRAY, false),
               lk::misc::imagelib::CJpeg2kDecoder(lk::misc::imagelib::CJpeg2kDecoder::kCodestream));
    EXPECT_EQ(greyImage.m_Pixels, (Pixels{0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF}));

    lk::test::J2kComponent r{1, 1, {10}}, gr{1, 1, {20}}, b{1, 1, {30}}, alpha{1, 1, {40}};
    // One decoder and one image serve several decodes in a row, so a later picture must fully
    // replace the earlier pixels.
    lk::misc::imagelib::CJpeg2kDecoder jp2(lk::misc::imagelib::CJpeg2kDecoder::kJp2File);
    CImageData rgba;
    ASSERT_TRUE(jp2.Decode(View(lk::test::EncodeJpeg2k(1, 1, {r, gr, b, alpha}, OPJ_CLRSPC_SRGB)), rgba));
    EXPECT_EQ(rgba.m_Pixels, Pixels{0x280A141E});
    // A subsampled component's sample repeats across its dx columns.
    lk::test::J2kComponent r2{1, 1, {10, 11}}, g2{1, 1, {20, 21}}, b2{1, 1, {30, 31}}, halfAlpha{2, 1, {40}};
    // The alpha plane is half as wide as the colour planes, so its single sample 40 (0x28) applies
    // to both pixels.
    ASSERT_TRUE(jp2.Decode(View(lk::test::EncodeJpeg2k(2, 1, {r2, g2, b2, halfAlpha}, OPJ_CLRSPC_SRGB)), rgba));
    EXPECT_EQ(rgba.m_Pixels, (Pixels{0x280A141E, 0x280B151F}));

    CImageData two;
    EXPECT_FALSE(jp2.Decode(View(lk::test::EncodeJpeg2k(1, 1, {r, alpha}, OPJ_CLRSPC_UNSPECIFIED)), two));
    EXPECT_TRUE(Logged("[jpeg2k][3]: Unsupported input data."));
    EXPECT_TRUE(two.m_Pixels.empty());
}
} // namespace
