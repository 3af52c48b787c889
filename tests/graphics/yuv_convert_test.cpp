// Decoded pictures to 32-bit pixels: the conversion table, odd widths, alpha from luma and clipping, and every
// vector path the processor runs against the scalar reference.
#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/video/yuv_convert.h"

namespace
{
using lk::graphics::ConvertYuvFrame;
using lk::graphics::ConvertYuvFrameOn;
using lk::graphics::ConvertYuvFrameWithAlpha;
using lk::graphics::ConvertYuvFrameWithAlphaOn;
using lk::graphics::YuvPath;

struct ImageFree
{
    void operator()(vpx_image_t* image) const { vpx_img_free(image); }
};
using Image = std::unique_ptr<vpx_image_t, ImageFree>;

Image MakeImage(unsigned int width, unsigned int height, uint8_t y, uint8_t u, uint8_t v)
{
    Image image(vpx_img_alloc(nullptr, VPX_IMG_FMT_I420, width, height, 1));
    const uint8_t values[3] = {y, u, v};
    for (int plane = 0; plane < 3; ++plane)
    {
        const unsigned int rows = plane == 0 ? height : (height + 1) / 2;
        for (unsigned int row = 0; row < rows; ++row)
            std::fill_n(image->planes[plane] + row * static_cast<unsigned int>(image->stride[plane]),
                        image->stride[plane], values[plane]);
    }
    return image;
}

uint8_t& At(vpx_image_t* image, int plane, unsigned int x, unsigned int y)
{
    return image->planes[plane][y * static_cast<unsigned int>(image->stride[plane]) + x];
}

using Pixel = std::array<uint8_t, 4>;

const char* NameOf(YuvPath path)
{
    switch (path)
    {
    case YuvPath::Scalar:
        return "scalar";
    case YuvPath::Sse2:
        return "sse2";
    case YuvPath::Avx2:
        return "avx2";
    }
    return "?";
}

std::vector<YuvPath> SupportedPaths()
{
    std::vector<YuvPath> paths;
    for (YuvPath path : {YuvPath::Scalar, YuvPath::Sse2, YuvPath::Avx2})
        if (lk::graphics::IsYuvPathSupported(path))
            paths.push_back(path);
    return paths;
}

Pixel PixelAt(const std::vector<uint8_t>& pixels, int32_t rowLength, int32_t x, int32_t y)
{
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(rowLength) + static_cast<size_t>(x)) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

TEST(YuvConvert, ColourTable)
{
    struct Case
    {
        uint8_t y, u, v;
        Pixel bgra;
    };
    const Case cases[] = {
        {16, 128, 128, {0, 0, 0, 255}},
        {235, 128, 128, {255, 255, 255, 255}},
        {81, 90, 240, {0, 0, 255, 255}},      // red
        {0, 0, 0, {0, 135, 0, 255}},          // green from negative chroma; red and blue clamp at 0
        {255, 255, 255, {255, 125, 255, 255}} // red and blue clamp at 255
    };
    // Two groups of 32, one of 16 and a scalar tail.
    const int32_t width = 87;
    for (YuvPath path : SupportedPaths())
        for (const Case& c : cases)
        {
            Image image = MakeImage(width, 3, c.y, c.u, c.v);
            std::vector<uint8_t> pixels(width * 3 * 4);
            ASSERT_TRUE(ConvertYuvFrameOn(path, pixels.data(), image.get(), width, 3));
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(PixelAt(pixels, width, x, 2), c.bgra)
                    << NameOf(path) << " " << int(c.y) << "," << int(c.u) << "," << int(c.v) << " x " << x;
        }
}

// The scalar reference follows the integer formula; the vector paths are held to it below.
TEST(YuvConvert, EveryPixelFollowsTheFormula)
{
    const unsigned int width = 53;
    const unsigned int height = 7;
    Image image = MakeImage(width, height, 0, 0, 0);
    std::mt19937 random(7);
    for (int plane = 0; plane < 3; ++plane)
        for (unsigned int y = 0; y < (plane == 0 ? height : (height + 1) / 2); ++y)
            for (unsigned int x = 0; x < (plane == 0 ? width : (width + 1) / 2); ++x)
                At(image.get(), plane, x, y) = static_cast<uint8_t>(random());
    const int32_t rowLength = 60;
    std::vector<uint8_t> pixels(rowLength * height * 4, 0xAB);
    ASSERT_TRUE(ConvertYuvFrameOn(YuvPath::Scalar, pixels.data(), image.get(), rowLength, height));
    auto clamp = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x)
        {
            const int32_t c = 298 * (At(image.get(), 0, x, y) - 16);
            const int32_t d = At(image.get(), 1, x / 2, y / 2) - 128;
            const int32_t e = At(image.get(), 2, x / 2, y / 2) - 128;
            const Pixel expected = {clamp((c + 516 * d + 128) >> 8), clamp((c - 100 * d - 208 * e + 128) >> 8),
                                    clamp((c + 409 * e + 128) >> 8), 255};
            ASSERT_EQ(PixelAt(pixels, rowLength, int32_t(x), int32_t(y)), expected) << x << "," << y;
        }
    EXPECT_EQ(PixelAt(pixels, rowLength, width, 0), (Pixel{0xAB, 0xAB, 0xAB, 0xAB})) << "the row's padding is left";
}

TEST(YuvConvert, OddWidthTakesTheLastColumnsChromaFromItsHalfPair)
{
    const unsigned int width = 5;
    Image image = MakeImage(width, 4, 128, 128, 128);
    // Blue chroma per sample column: 0 and 1 neutral, 2 (the last column's, alone in its pair) strong.
    for (unsigned int row = 0; row < 2; ++row)
        At(image.get(), 1, 2, row) = 240;
    std::vector<uint8_t> pixels(width * 4 * 4);
    ASSERT_TRUE(ConvertYuvFrame(pixels.data(), image.get(), width, 4));
    for (int32_t y = 0; y < 4; ++y)
    {
        EXPECT_EQ(PixelAt(pixels, width, 3, y)[0], PixelAt(pixels, width, 2, y)[0]) << "row " << y;
        EXPECT_EQ(PixelAt(pixels, width, 4, y)[0], 255) << "row " << y;
    }
}

TEST(YuvConvert, AlphaFromLumaCarriesTheLastVisibleColour)
{
    const unsigned int width = 6;
    Image colour = MakeImage(width, 2, 235, 128, 128);
    At(colour.get(), 0, 0, 0) = 16;  // black
    At(colour.get(), 0, 3, 0) = 126; // grey 128
    Image alpha = MakeImage(width, 2, 0, 128, 128);
    const uint8_t alphaLuma[width] = {10, 235, 16, 236, 255, 0};
    for (unsigned int x = 0; x < width; ++x)
        At(alpha.get(), 0, x, 0) = alphaLuma[x];
    std::vector<uint8_t> pixels(width * 2 * 4);
    ASSERT_TRUE(ConvertYuvFrameWithAlpha(pixels.data(), colour.get(), alpha.get(), width, 2));
    const Pixel expected[width] = {{0, 0, 0, 0},         // transparent before any visible pixel
                                   {255, 255, 255, 254}, // 235
                                   {255, 255, 255, 0},   // 16: the colour of the pixel before
                                   {128, 128, 128, 255}, // 236
                                   {255, 255, 255, 255}, // 255
                                   {255, 255, 255, 0}};
    for (int32_t x = 0; x < int32_t(width); ++x)
        EXPECT_EQ(PixelAt(pixels, width, x, 0), expected[x]) << "x " << x;
    // Row 1 is transparent (alpha luma 0): it goes on with the last visible colour of row 0.
    EXPECT_EQ(PixelAt(pixels, width, 0, 1), (Pixel{255, 255, 255, 0}));
}

// Samples at the edges of the formula's ranges and clamps, mixed into random ones; alpha luma in runs, so that
// whole groups of pixels are visible, whole groups transparent, and some mixed.
uint8_t EdgySample(std::mt19937& random)
{
    static const uint8_t edges[] = {0, 1, 15, 16, 17, 127, 128, 129, 235, 236, 254, 255};
    return random() % 4 == 0 ? edges[random() % std::size(edges)] : static_cast<uint8_t>(random());
}

void FillPicture(vpx_image_t* image, std::mt19937& random, bool alphaRuns)
{
    for (int plane = 0; plane < 3; ++plane)
    {
        const unsigned int rows = plane == 0 ? image->d_h : (image->d_h + 1) / 2;
        const unsigned int columns = plane == 0 ? image->d_w : (image->d_w + 1) / 2;
        for (unsigned int y = 0; y < rows; ++y)
            for (unsigned int x = 0; x < columns;)
            {
                const unsigned int run = alphaRuns ? 1 + static_cast<unsigned int>(random() % 48) : 1;
                const uint8_t value =
                    alphaRuns && random() % 3 != 0 ? (random() % 2 == 0 ? 0 : 255) : EdgySample(random);
                for (unsigned int i = 0; i < run && x < columns; ++i, ++x)
                    At(image, plane, x, y) = alphaRuns && random() % 16 == 0 ? EdgySample(random) : value;
            }
    }
}

TEST(YuvConvert, EveryPathMatchesTheScalarReference)
{
    std::mt19937 random(11);
    const std::vector<YuvPath> paths = SupportedPaths();
    // Widths around each vector width and its multiples, odd and even; row counts odd and even.
    for (unsigned int width : {1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 48u, 63u, 64u, 65u, 97u, 130u, 1366u})
        for (unsigned int height : {1u, 2u, 5u, 6u})
        {
            Image colour(vpx_img_alloc(nullptr, VPX_IMG_FMT_I420, width, height, 1));
            Image alpha(vpx_img_alloc(nullptr, VPX_IMG_FMT_I420, width, height, 1));
            FillPicture(colour.get(), random, false);
            FillPicture(alpha.get(), random, true);
            // Two spare pixels a row: the padding must come out as it went in.
            const int32_t rowLength = static_cast<int32_t>(width) + 2;
            const size_t size = static_cast<size_t>(rowLength) * height * 4;
            std::vector<uint8_t> opaque(size, 0xCD);
            std::vector<uint8_t> translucent(size, 0xCD);
            ASSERT_TRUE(ConvertYuvFrameOn(YuvPath::Scalar, opaque.data(), colour.get(), rowLength, int32_t(height)));
            ASSERT_TRUE(ConvertYuvFrameWithAlphaOn(YuvPath::Scalar, translucent.data(), colour.get(), alpha.get(),
                                                   rowLength, int32_t(height)));
            for (YuvPath path : paths)
            {
                std::vector<uint8_t> pixels(size, 0xCD);
                ASSERT_TRUE(ConvertYuvFrameOn(path, pixels.data(), colour.get(), rowLength, int32_t(height)));
                ASSERT_EQ(pixels, opaque) << NameOf(path) << " " << width << " x " << height;
                std::fill(pixels.begin(), pixels.end(), 0xCD);
                ASSERT_TRUE(ConvertYuvFrameWithAlphaOn(path, pixels.data(), colour.get(), alpha.get(), rowLength,
                                                       int32_t(height)));
                ASSERT_EQ(pixels, translucent) << NameOf(path) << " with alpha, " << width << " x " << height;
            }
        }
}

TEST(YuvConvert, PicturesNeverWritePastTheirBuffer)
{
    for (YuvPath path : SupportedPaths())
    {
        SCOPED_TRACE(NameOf(path));
        // A frame larger than the track declared: only the buffer's area is written (exactly sized, so that the
        // address sanitizer sees any write past it).
        Image large = MakeImage(150, 30, 235, 128, 128);
        const int32_t rowLength = 70;
        const int32_t rows = 9;
        std::vector<uint8_t> pixels(rowLength * rows * 4);
        ASSERT_TRUE(ConvertYuvFrameOn(path, pixels.data(), large.get(), rowLength, rows));
        EXPECT_EQ(PixelAt(pixels, rowLength, rowLength - 1, rows - 1), (Pixel{255, 255, 255, 255}));

        Image alpha = MakeImage(150, 30, 235, 128, 128);
        ASSERT_TRUE(ConvertYuvFrameWithAlphaOn(path, pixels.data(), large.get(), alpha.get(), rowLength, rows));

        // Colour and alpha pictures of different sizes are not combined.
        Image narrow = MakeImage(148, 30, 235, 128, 128);
        std::fill(pixels.begin(), pixels.end(), 7);
        EXPECT_FALSE(ConvertYuvFrameWithAlphaOn(path, pixels.data(), large.get(), narrow.get(), rowLength, rows));
        EXPECT_FALSE(ConvertYuvFrameWithAlphaOn(path, pixels.data(), large.get(), nullptr, rowLength, rows));
        EXPECT_FALSE(ConvertYuvFrameOn(path, pixels.data(), nullptr, rowLength, rows));
        EXPECT_EQ(pixels[0], 7) << "nothing written";
    }
}
} // namespace
