// Damaged and hostile pictures: every decoder refuses them (or decodes what is there) without reading or writing
// outside its buffers; the sanitizers watch.
#include <gtest/gtest.h>
#include <openjpeg.h>
#include <png.h>

#include <filesystem>

#include "imagelib/fixtures.h"
#include "imagelib/image_decoder.h"

namespace
{
using lk::test::Bytes;

// Fail demands that DecodeMemory returns false. Either leaves the result open: only the agreement
// between that result and the image is checked.
enum class Expect
{
    Fail,
    Either // a damaged stream the library may still decode in part
};

struct Case
{
    std::string what;
    // The extension picks the decoder: sound codestream bytes named a.jpt are still expected to
    // fail. The bare name a leaves the choice to the first bytes.
    const char16_t* name;
    Bytes data;
    Expect expect;
};

// Clamps n to the size, so a length beyond the end gives the whole picture. The same happens if a
// subtraction such as png.size() - 20 wraps on a shorter picture.
Bytes Cut(const Bytes& b, size_t n)
{
    return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(n, b.size())));
}

// Works on its own copy, so one sound picture can serve many cases. at() throws when a patch runs
// past the end, so a wrong offset stops the test instead of writing outside the vector.
Bytes Patch(Bytes b, size_t at, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t v : bytes)
        b.at(at++) = v;
    return b;
}

std::vector<Case> MakeCases()
{
    std::vector<Case> cases;
    const Bytes png = lk::test::EncodePng(8, 8, PNG_COLOR_TYPE_RGB, 8, Bytes(8 * 8 * 3, 90));
    cases.push_back({"png signature only", u"a.png", Cut(png, 8), Expect::Fail});
    // The signature takes 8 bytes and the chunk's length and type 8 more, so 20 bytes end just
    // after the width, before the height.
    cases.push_back({"png cut in the header", u"a.png", Cut(png, 20), Expect::Fail});
    cases.push_back({"png cut in the data", u"a.png", Cut(png, png.size() - 20), Expect::Fail});
    cases.push_back({"png header damaged (CRC)", u"a.png", Patch(png, 16, {0, 0, 0, 0}), Expect::Fail});
    // Found by the fuzzer: a suggested-palette chunk whose length claims 1.9 GB made libpng allocate it all.
    cases.push_back(
        {"png chunk claiming 1.9 GB", u"a.png",
         Bytes{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
               0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x02, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC6, 0x95, 0xF0, 0x00,
               0x00, 0x00, 0x0C, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73,
               0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x50, 0x4C, 0x54, 0x45, 0xFF, 0x00,
               0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x09, 0x09, 0x09, 0x5C, 0x71, 0x7E, 0x86, 0x00, 0x00, 0x00,
               0x02, 0x74, 0x52, 0x4E, 0x53, 0x04, 0x80, 0x9B, 0x2B, 0x4E, 0x18, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44,
               0x41, 0x54, 0x08, 0x24, 0x99, 0x63, 0xFF, 0xFF, 0xFF, 0x3E, 0x90, 0x66, 0x78, 0x02, 0x00, 0x01, 0x39,
               0x01, 0x00, 0x10, 0x79, 0xBC, 0x2D, 0x04, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44},
         Expect::Fail});
    // Nothing is damaged here: 20000 grey pixels in one row take just 20000 bytes, so it is the
    // width alone that must be refused.
    cases.push_back({"png wider than allowed", u"a.png",
                     lk::test::EncodePng(20000, 1, PNG_COLOR_TYPE_GRAY, 8, Bytes(20000, 1)), Expect::Fail});

    Bytes rgb(16 * 16 * 3, 128);
    const Bytes jpeg = lk::test::EncodeJpeg(16, 16, 3, rgb);
    cases.push_back({"jpeg signature only", u"a.jpg", Cut(jpeg, 3), Expect::Fail});
    cases.push_back({"jpeg without data", u"a.jpg", {}, Expect::Fail});
    cases.push_back({"jpeg cut in the tables", u"a.jpg", Cut(jpeg, 100), Expect::Fail});
    cases.push_back(
        {"jpeg garbage after the marker", u"a.jpg", Bytes{0xFF, 0xD8, 0xFF, 1, 2, 3, 4, 5, 6, 7}, Expect::Fail});
    cases.push_back({"jpeg cut in the scan", u"a.jpg", Cut(jpeg, jpeg.size() - 40), Expect::Either});
    const Bytes cmyk = lk::test::EncodeJpeg(16, 16, 4, Bytes(16 * 16 * 4, 60), 90, lk::test::JpegInks::AdobeYcck);
    cases.push_back({"ycck jpeg cut in the scan", u"a.jpg", Cut(cmyk, cmyk.size() - 40), Expect::Either});
    cases.push_back({"ycck jpeg cut in the tables", u"a.jpg", Cut(cmyk, 120), Expect::Fail});

    const Bytes palette = {0, 0, 0, 255, 255, 255};
    lk::test::GifFrame frame;
    frame.width = 4;
    frame.height = 4;
    frame.indexes = Bytes(16, 1);
    const Bytes gif = lk::test::EncodeGif(4, 4, palette, {frame});
    cases.push_back({"gif signature only", u"a.gif", Cut(gif, 6), Expect::Fail});
    // The screen's width and height are 16-bit little-endian values at 6 and 8, so four bytes set
    // both: 0 x 0 here, 65535 x 65535 in the next case.
    cases.push_back({"gif empty screen", u"a.gif", Patch(gif, 6, {0, 0, 0, 0}), Expect::Fail});
    cases.push_back({"gif huge screen", u"a.gif", Patch(gif, 6, {0xFF, 0xFF, 0xFF, 0xFF}), Expect::Fail});
    // The screen shrinks to 3 columns while the frame stays 4 wide, so its last column would land
    // outside the screen.
    cases.push_back({"gif image beyond the screen", u"a.gif", Patch(gif, 6, {3, 0}), Expect::Fail});
    cases.push_back({"gif cut in the screen descriptor", u"a.gif", Cut(gif, 10), Expect::Fail});
    cases.push_back({"gif cut in the image", u"a.gif", Cut(gif, gif.size() - 4), Expect::Fail});
    // Signature 6, screen descriptor 7 and two palette entries of 3 bytes make 19, so byte 19
    // opens the first record. The trailer 0x3B put there ends the file before any frame.
    cases.push_back({"gif without frames", u"a.gif", Patch(Cut(gif, 20), 19, {0x3B}), Expect::Fail});
    Bytes noMap = gif;
    noMap[10] = 0; // global table flag cleared: its six bytes now read as the next records
    cases.push_back({"gif whose table flag is cleared", u"a.gif", noMap, Expect::Fail});

    // The file header takes 14 bytes and the info header 40, so what follows them starts at 54.
    // The patches below hit the data offset at 10, header size at 14, width at 18, height at 22,
    // depth at 28 and compression at 30, all little-endian.
    const Bytes bmp = lk::test::EncodeBmp(4, 4, 24, std::vector<uint32_t>(16, 0x123456), false);
    cases.push_back({"bmp magic only", u"a.bmp", Cut(bmp, 2), Expect::Fail});
    cases.push_back({"bmp header size 0", u"a.bmp", Patch(bmp, 14, {0, 0, 0, 0}), Expect::Fail});
    cases.push_back({"bmp header size beyond the file", u"a.bmp", Patch(bmp, 14, {0xFF, 0xFF, 0, 0}), Expect::Fail});
    cases.push_back({"bmp width 0", u"a.bmp", Patch(bmp, 18, {0, 0, 0, 0}), Expect::Fail});
    cases.push_back({"bmp negative width", u"a.bmp", Patch(bmp, 18, {0xFC, 0xFF, 0xFF, 0xFF}), Expect::Fail});
    // A negative height means rows stored top down, so a reader needs its magnitude; that of -2^31
    // does not fit in a signed 32-bit value.
    cases.push_back({"bmp height of -2^31", u"a.bmp", Patch(bmp, 22, {0, 0, 0, 0x80}), Expect::Fail});
    cases.push_back({"bmp huge height", u"a.bmp", Patch(bmp, 22, {0xFF, 0xFF, 0xFF, 0x7F}), Expect::Fail});
    cases.push_back({"bmp 7 bits", u"a.bmp", Patch(bmp, 28, {7, 0}), Expect::Fail});
    cases.push_back({"bmp run-length", u"a.bmp", Patch(Patch(bmp, 28, {8, 0}), 30, {1, 0, 0, 0}), Expect::Fail});
    cases.push_back({"bmp bit fields of 24 bits", u"a.bmp", Patch(bmp, 30, {3, 0, 0, 0}), Expect::Fail});
    cases.push_back({"bmp pixel data cut", u"a.bmp", Cut(bmp, bmp.size() - 1), Expect::Fail});
    // An offset of 0xFFFFFFF0 plus the 48 bytes of pixels wraps to 32 in 32-bit arithmetic, which
    // would pass for a place inside the file.
    cases.push_back(
        {"bmp data offset beyond the file", u"a.bmp", Patch(bmp, 10, {0xF0, 0xFF, 0xFF, 0xFF}), Expect::Fail});
    cases.push_back({"bmp palette beyond the file", u"a.bmp", Patch(Cut(bmp, 60), 28, {8, 0}), Expect::Fail});
    // Bit fields need three 4-byte colour masks after the headers, from 54 on; a cut at 58 leaves
    // one.
    cases.push_back(
        {"bmp bit fields cut", u"a.bmp", Patch(Patch(Cut(bmp, 58), 28, {32, 0}), 30, {3, 0, 0, 0}), Expect::Fail});

    lk::test::J2kComponent grey{1, 1, std::vector<int32_t>(64, 100)};
    const Bytes j2k = lk::test::EncodeJpeg2k(8, 8, {grey}, OPJ_CLRSPC_GRAY, false);
    const Bytes jp2 = lk::test::EncodeJpeg2k(8, 8, {grey}, OPJ_CLRSPC_GRAY, true);
    cases.push_back({"j2k signature only", u"a.j2k", Cut(j2k, 4), Expect::Fail});
    cases.push_back({"j2k cut in the main header", u"a.j2k", Cut(j2k, 30), Expect::Fail});
    cases.push_back({"j2k cut in the tile", u"a.j2k", Cut(j2k, j2k.size() - 10), Expect::Either});
    cases.push_back({"jp2 cut in the boxes", u"a.jp2", Cut(jp2, 40), Expect::Fail});
    cases.push_back({"jp2 data as a codestream", u"a.j2k", jp2, Expect::Fail});
    cases.push_back({"jpt stream", u"a.jpt", j2k, Expect::Fail});
    // The codestream's size marker: Xsiz at 8, XOsiz at 16, then per component Ssiz, XRsiz, YRsiz from 42.
    cases.push_back({"j2k component step 0", u"a.j2k", Patch(j2k, 43, {0}), Expect::Fail});
    // The field stores one less than the precision: 37 declares 38 bits, more than a 32-bit sample
    // can hold.
    cases.push_back({"j2k precision 38", u"a.j2k", Patch(j2k, 42, {37}), Expect::Fail});
    // The origin moves to 9 while the area still ends at 8; in unsigned 32-bit arithmetic 8 - 9
    // would give a width of 4294967295.
    cases.push_back({"j2k area starting beyond its end", u"a.j2k", Patch(j2k, 16, {0, 0, 0, 9}), Expect::Fail});
    cases.push_back({"j2k area of 2^32 columns", u"a.j2k", Patch(j2k, 8, {0xFF, 0xFF, 0xFF, 0xFF}), Expect::Fail});
    lk::test::J2kComponent y{1, 1, std::vector<int32_t>(20, 80)};
    lk::test::J2kComponent c{2, 2, std::vector<int32_t>(4, 120)};
    // From origin 1 the 5 x 4 picture covers columns 1 to 5 and rows 1 to 4. At step 2 the chroma
    // keeps the even ones, 2 and 4 both ways, hence its 4 samples; from origin 0 it would need 3 x
    // 2 = 6.
    const Bytes odd = lk::test::EncodeJpeg2k(5, 4, {y, c, c}, OPJ_CLRSPC_SYCC, false, 1, 1);
    cases.push_back(
        {"subsampled j2k at an odd origin, cut in the tile", u"a.j2k", Cut(odd, odd.size() - 12), Expect::Either});

    // Pictures chosen by their first bytes.
    cases.push_back({"unnamed png cut after the signature", u"a", Cut(png, 12), Expect::Fail});
    cases.push_back({"unnamed jpeg marker alone", u"a", Cut(jpeg, 3), Expect::Fail});
    cases.push_back({"unnamed GIF87 signature cut", u"a", Bytes{'G', 'I', 'F', '8', '7'}, Expect::Fail});
    cases.push_back({"unnamed jp2 signature box alone", u"a", Cut(jp2, 12), Expect::Fail});
    cases.push_back({"unnamed j2k marker alone", u"a", Cut(j2k, 4), Expect::Fail});
    cases.push_back({"unnamed bytes of no format", u"a", Bytes{1, 2, 3, 4, 5, 6, 7, 8}, Expect::Fail});
    return cases;
}

class MalformedImageTest : public lk::test::LoggedTest
{
};

TEST_F(MalformedImageTest, DamagedPicturesAreRefusedSafely)
{
    for (const Case& c : MakeCases())
    {
        SCOPED_TRACE(c.what);
        // An exact-size copy, so that any read past the end is caught.
        const Bytes copy = c.data;
        const lk::fs::FileData data = lk::test::View(copy);
        // A fresh image for each case, so that the checks for an empty result cannot be spoilt by
        // the case before.
        lk::misc::imagelib::CImageData image;
        const bool decoded = lk::misc::imagelib::DecodeMemory(lk::fs::CPath(c.name), image, data);
        if (c.expect == Expect::Fail)
        {
            EXPECT_FALSE(decoded);
        }
        if (!decoded)
        {
            EXPECT_TRUE(image.m_Pixels.empty());
            EXPECT_EQ(image.m_FrameCount, 0u);
        }
        else
        {
            // m_Pixels holds one element per pixel of each frame, so even a partly decoded picture
            // must have its full size. size_t{} widens the first factor, which keeps the whole
            // product out of 32-bit arithmetic.
            EXPECT_EQ(image.m_Pixels.size(), size_t{image.m_Width} * image.m_Height * image.m_FrameCount);
        }
        uint32_t width = 0;
        uint32_t height = 0;
        // Only that it stays inside the data.
        static_cast<void>(lk::misc::imagelib::GetImageInfo(lk::fs::CPath(c.name), data, width, height));
    }
}

// The fuzz targets' seeds are sound pictures of their formats, each found by its first bytes.
TEST_F(MalformedImageTest, FuzzSeedsDecode)
{
    const std::string root = std::string(LK_SOURCE_DIR) + "/tests/fuzz/";
    size_t seen = 0;
    for (const char* target : {"image_png", "image_jpeg", "image_jpeg2k", "image_gif", "image_bmp", "image_sniffer"})
    {
        // A missing folder makes directory_iterator throw, so a renamed target fails here instead
        // of being skipped.
        for (const auto& entry : std::filesystem::directory_iterator(root + target + "_seeds"))
        {
            SCOPED_TRACE(entry.path().string());
            const std::string text = lk::test::ReadWholeFile(entry.path().string());
            const Bytes bytes(text.begin(), text.end());
            lk::misc::imagelib::CImageData image;
            EXPECT_TRUE(lk::misc::imagelib::DecodeMemory(lk::fs::CPath(u"seed"), image, lk::test::View(bytes)));
            ++seen;
        }
    }
    // Without this floor the test would pass on empty folders, having decoded nothing. The count
    // runs over all the folders together.
    EXPECT_GE(seen, 20u);
}
} // namespace
