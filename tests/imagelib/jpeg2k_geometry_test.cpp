// JPEG 2000 pictures whose area starts between the sample positions of a subsampled component: placed as the
// codec places them, decoded whenever the codec decodes them, and components that cannot cover the area refused.
#include <gtest/gtest.h>
#include <openjpeg.h>

#include <cstring>
#include <memory>

#include "imagelib/decoders.h"
#include "imagelib/fixtures.h"
#include "imagelib/jpeg2k/jpeg2k_pixels.h"

namespace
{
using lk::misc::imagelib::CImageData;
using lk::misc::imagelib::CJpeg2kDecoder;
using lk::test::Bytes;
using lk::test::J2kComponent;
using lk::test::View;
using Pixels = lk::misc::imagelib::PixelBlock;

class Jpeg2kGeometryTest : public lk::test::LoggedTest
{
protected:
    CImageData DecodeJp2(const Bytes& jp2)
    {
        CJpeg2kDecoder decoder(CJpeg2kDecoder::kJp2File);
        CImageData image;
        EXPECT_TRUE(decoder.Decode(View(jp2), image)) << LogText();
        return image;
    }
};

uint32_t CeilDiv(uint32_t a, uint32_t b)
{
    return (a + b - 1) / b;
}

// A component whose sample k (row r) holds the value 10 * k + 100 * r + 1, for an area of w x h at (x0, y0).
J2kComponent Numbered(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h, uint32_t dx, uint32_t dy)
{
    J2kComponent c{dx, dy, {}};
    const uint32_t columns = CeilDiv(x0 + w, dx) - CeilDiv(x0, dx);
    const uint32_t rows = CeilDiv(y0 + h, dy) - CeilDiv(y0, dy);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t k = 0; k < columns; ++k)
            c.samples.push_back(static_cast<int32_t>(10 * k + 100 * r + 1) % 256);
    return c;
}

TEST_F(Jpeg2kGeometryTest, EveryOriginAndStepTheCodecDecodesIsDecodedWithTheCodecsGeometry)
{
    const uint32_t origins[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 3}, {3, 2}, {5, 7}};
    const uint32_t steps[][2] = {{1, 1}, {2, 2}, {2, 1}, {3, 2}, {4, 3}};
    const uint32_t w = 5;
    const uint32_t h = 4;
    for (const auto& origin : origins)
    {
        for (const auto& step : steps)
        {
            const uint32_t x0 = origin[0], y0 = origin[1], dx = step[0], dy = step[1];
            SCOPED_TRACE(testing::Message() << "origin " << x0 << "," << y0 << " step " << dx << "," << dy);
            const J2kComponent grey = Numbered(x0, y0, w, h, dx, dy);
            const Bytes jp2 = lk::test::EncodeJpeg2k(w, h, {grey}, OPJ_CLRSPC_GRAY, true, x0, y0);
            // The codec's own placement is the one the decoder computes.
            const auto geometry = lk::test::DecodeJpeg2kGeometry(jp2);
            ASSERT_EQ(geometry.size(), 1u);
            EXPECT_EQ(geometry[0].x0, CeilDiv(x0, dx));
            EXPECT_EQ(geometry[0].w, lk::misc::imagelib::Jpeg2kSampleCount(x0, w, dx));
            EXPECT_EQ(geometry[0].h, lk::misc::imagelib::Jpeg2kSampleCount(y0, h, dy));

            const CImageData image = DecodeJp2(jp2);
            ASSERT_EQ(image.m_Pixels.size(), size_t{w} * h);
            // Each pixel shows the last sample at or before it on the grid (the first, before any).
            for (uint32_t y = 0; y < h; ++y)
            {
                for (uint32_t x = 0; x < w; ++x)
                {
                    const uint32_t gx = x0 + x;
                    const uint32_t gy = y0 + y;
                    uint32_t k = 0;
                    while ((CeilDiv(x0, dx) + k + 1) * dx <= gx)
                        ++k;
                    uint32_t r = 0;
                    while ((CeilDiv(y0, dy) + r + 1) * dy <= gy)
                        ++r;
                    const uint32_t value = (10 * k + 100 * r + 1) % 256;
                    ASSERT_EQ(image.m_Pixels[y * w + x], 0xFF000000u | value * 0x010101u) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(Jpeg2kGeometryTest, SubsampledComponentsAtOddOffsets)
{
    // 4 x 3 at (1, 1): red at full size; green halved across (samples at grid columns 2 and 4), so columns 1-3
    // show its first sample and column 4 its second; blue halved down, one row at grid row 2 for all three rows.
    J2kComponent red{1, 1, {}};
    for (int32_t i = 0; i < 12; ++i)
        red.samples.push_back(i);
    const J2kComponent green{2, 1, {50, 60, 51, 61, 52, 62}};
    const J2kComponent blue{1, 2, {200, 201, 202, 203}};
    const Bytes rgb = lk::test::EncodeJpeg2k(4, 3, {red, green, blue}, OPJ_CLRSPC_SRGB, true, 1, 1);
    Pixels expected;
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            expected.push_back(0xFF000000u | (y * 4 + x) << 16 | uint32_t(50 + y + (x == 3 ? 10 : 0)) << 8 | (200 + x));
    EXPECT_EQ(DecodeJp2(rgb).m_Pixels, expected);

    // sYCC 4:2:0 of 4 x 2 at (1, 0): chroma columns at grid 2 and 4, so the first three pixels share the first.
    const J2kComponent luma{1, 1, {76, 76, 76, 76, 76, 76, 76, 76}};
    const J2kComponent cb{2, 2, {85, 128}};
    const J2kComponent cr{2, 2, {255, 128}};
    const Bytes sycc = lk::test::EncodeJpeg2k(4, 2, {luma, cb, cr}, OPJ_CLRSPC_SYCC, true, 1, 0);
    const uint32_t a = 0xFFFE0100; // Y 76, Cb 85, Cr 255
    const uint32_t g = 0xFF4C4C4C; // Y 76, neutral chroma
    EXPECT_EQ(DecodeJp2(sycc).m_Pixels, (Pixels{a, a, a, g, a, a, a, g}));
}

struct ImageDeleter
{
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// A w x h picture of n 8-bit components of the given steps, every sample 7, built as the codec hands it over.
std::unique_ptr<opj_image_t, ImageDeleter> Built(uint32_t n, uint32_t w, uint32_t h, uint32_t dx = 1, uint32_t dy = 1)
{
    std::vector<opj_image_cmptparm_t> parameters(n);
    for (opj_image_cmptparm_t& p : parameters)
    {
        std::memset(&p, 0, sizeof(p));
        p.dx = dx;
        p.dy = dy;
        p.w = CeilDiv(w, dx);
        p.h = CeilDiv(h, dy);
        p.prec = 8;
    }
    std::unique_ptr<opj_image_t, ImageDeleter> image(opj_image_create(n, parameters.data(), OPJ_CLRSPC_SRGB));
    image->x1 = w;
    image->y1 = h;
    for (uint32_t i = 0; i < n; ++i)
        std::fill_n(image->comps[i].data, size_t{image->comps[i].w} * image->comps[i].h, 7);
    return image;
}

TEST_F(Jpeg2kGeometryTest, ComponentsThatCannotCoverTheAreaAreRefused)
{
    struct Case
    {
        const char* what;
        void (*damage)(opj_image_t&);
        uint32_t components;
    };
    const Case cases[] = {
        {"sound", [](opj_image_t&) {}, 3},
        {"a narrow component", [](opj_image_t& i) { i.comps[1].w -= 1; }, 3},
        {"a short component", [](opj_image_t& i) { i.comps[2].h -= 1; }, 3},
        {"a narrow alpha component", [](opj_image_t& i) { i.comps[3].w -= 1; }, 4},
        {"a short grey component", [](opj_image_t& i) { i.comps[0].h = 0; }, 1},
        {"a step of 0", [](opj_image_t& i) { i.comps[0].dx = 0; }, 3},
        {"precision 0", [](opj_image_t& i) { i.comps[0].prec = 0; }, 3},
        {"precision 32", [](opj_image_t& i) { i.comps[2].prec = 32; }, 3},
        {"no samples",
         [](opj_image_t& i) {
             opj_image_data_free(i.comps[0].data);
             i.comps[0].data = nullptr;
         },
         1},
        {"an area ending before it starts", [](opj_image_t& i) { i.x0 = i.x1 + 1; }, 3},
        {"two components", [](opj_image_t&) {}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto image = Built(c.components, 5, 6);
        c.damage(*image);
        CImageData pixels;
        const bool sound = std::string(c.what) == "sound";
        EXPECT_EQ(lk::misc::imagelib::Jpeg2kToPixels(*image, pixels), sound);
        EXPECT_EQ(pixels.m_Pixels.size(), sound ? 30u : 0u);
    }
    EXPECT_TRUE(Logged("[jpeg2k][3]: Unsupported input data."));
    // Subsampled components of the codec's own sizes are read as they are.
    auto halved = Built(3, 5, 6, 2, 3);
    CImageData pixels;
    EXPECT_TRUE(lk::misc::imagelib::Jpeg2kToPixels(*halved, pixels));
    EXPECT_EQ(pixels.m_Pixels, Pixels(30, 0xFF070707));
}
} // namespace
