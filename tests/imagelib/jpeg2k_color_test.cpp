// sYCC to RGB conversion on OpenJPEG images built by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "imagelib/jpeg2k/jpeg2k_color.h"

namespace
{
// Lets unique_ptr release images through OpenJPEG, which allocated them, also when an assertion
// leaves a test early.
struct ImageDeleter
{
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using ImagePtr = std::unique_ptr<opj_image_t, ImageDeleter>;

// One component: its size in samples, its steps on the reference grid and its values row by row.
// The samples should number w * h.
struct Plane
{
    OPJ_UINT32 w, h, dx, dy;
    std::vector<OPJ_INT32> samples;
};

// Builds an sYCC image with one component per plane. Sizes and steps are taken as given, so a test
// can pair chroma planes with a luma they do not fit.
ImagePtr MakeImage(const std::vector<Plane>& planes, OPJ_UINT32 precision = 8)
{
    std::vector<opj_image_cmptparm_t> parameters(planes.size());
    for (size_t i = 0; i < planes.size(); ++i)
    {
        std::memset(&parameters[i], 0, sizeof(parameters[i]));
        parameters[i].w = planes[i].w;
        parameters[i].h = planes[i].h;
        parameters[i].dx = planes[i].dx;
        parameters[i].dy = planes[i].dy;
        parameters[i].prec = precision;
    }
    ImagePtr image(opj_image_create(static_cast<OPJ_UINT32>(planes.size()), parameters.data(), OPJ_CLRSPC_SYCC));
    for (size_t i = 0; i < planes.size(); ++i)
        std::memcpy(image->comps[i].data, planes[i].samples.data(), planes[i].samples.size() * sizeof(OPJ_INT32));
    return image;
}

// Copies the samples using the component's current size, so after a conversion it reflects any
// enlarged chroma plane.
std::vector<OPJ_INT32> Samples(const opj_image_t& image, int component)
{
    const opj_image_comp_t& c = image.comps[component];
    return {c.data, c.data + size_t{c.w} * c.h};
}

TEST(Jpeg2kColorTest, OneSampleTable)
{
    struct Case
    {
        OPJ_INT32 y, cb, cr;
        OPJ_INT32 r, g, b;
    };
    // Offsets are cut to whole numbers before they meet the luma. In the second case green's
    // offset is about 75.9, cut to 75, so 76 - 75 gives 1 where rounding would give 0.
    const Case cases[] = {
        {128, 128, 128, 128, 128, 128},
        {76, 85, 255, 254, 1, 0},
        {255, 128, 255, 255, 165, 255}, // red clamps at the top
        {0, 255, 0, 0, 47, 225},        // red clamps at 0
    };
    for (const Case& c : cases)
    {
        ImagePtr image = MakeImage({{1, 1, 1, 1, {c.y}}, {1, 1, 1, 1, {c.cb}}, {1, 1, 1, 1, {c.cr}}});
        lk::misc::imagelib::ConvertSyccToRgb(image.get());
        EXPECT_EQ(image->color_space, OPJ_CLRSPC_SRGB);
        EXPECT_EQ(Samples(*image, 0)[0], c.r) << c.y << " " << c.cb << " " << c.cr;
        EXPECT_EQ(Samples(*image, 1)[0], c.g);
        EXPECT_EQ(Samples(*image, 2)[0], c.b);
    }
}

// In row 0 column 2, luma 128 with Cr 255 pushes red past the top to 255 and lowers green by 90 to
// 38. Row 1 reverses the chroma, so its first two pixels become 254 and 1 while the last stays a
// neutral 76. Afterwards the chroma components must have full width and a step of 1.
TEST(Jpeg2kColorTest, OddWidth422TakesTheChromaOfTheIncompletePair)
{
    // 3 x 2 luma, 2 x 2 chroma: columns 0 and 1 share chroma 0, column 2 has chroma 1 alone.
    ImagePtr image = MakeImage({{3, 2, 1, 1, {128, 128, 128, 76, 76, 76}},
                                {2, 2, 2, 1, {128, 128, 85, 128}},
                                {2, 2, 2, 1, {128, 255, 255, 128}}});
    lk::misc::imagelib::ConvertSyccToRgb(image.get());
    EXPECT_EQ(image->color_space, OPJ_CLRSPC_SRGB);
    EXPECT_EQ(Samples(*image, 0), (std::vector<OPJ_INT32>{128, 128, 255, 254, 254, 76}));
    EXPECT_EQ(Samples(*image, 1), (std::vector<OPJ_INT32>{128, 128, 38, 1, 1, 76}));
    for (int c = 1; c < 3; ++c)
    {
        EXPECT_EQ(image->comps[c].w, 3u);
        EXPECT_EQ(image->comps[c].dx, 1u);
    }
}

// With two components there is no colour to convert, so the image is only relabelled as grey and
// its first plane keeps the value 90.
TEST(Jpeg2kColorTest, TwoComponentsBecomeGreyAndOddSubsamplingIsReported)
{
    ImagePtr two = MakeImage({{1, 1, 1, 1, {90}}, {1, 1, 1, 1, {30}}});
    lk::misc::imagelib::ConvertSyccToRgb(two.get());
    EXPECT_EQ(two->color_space, OPJ_CLRSPC_GRAY);
    EXPECT_EQ(Samples(*two, 0)[0], 90);

    // 4:1:1: chroma steps of 4 are not converted.
    ImagePtr image = MakeImage({{4, 1, 1, 1, {1, 2, 3, 4}}, {1, 1, 4, 1, {128}}, {1, 1, 4, 1, {128}}});
    testing::internal::CaptureStderr();
    lk::misc::imagelib::ConvertSyccToRgb(image.get());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("misc\\imagelib\\jpeg2k\\jpeg2k_color:"), std::string::npos) << err;
    EXPECT_NE(err.find(":color_sycc_to_rgb\n\tCAN NOT CONVERT\n"), std::string::npos) << err;
    // The failure shows in the unchanged colour space and samples as well as in the message, so a
    // caller can still tell that the picture is sYCC.
    EXPECT_EQ(image->color_space, OPJ_CLRSPC_SYCC);
    EXPECT_EQ(Samples(*image, 0), (std::vector<OPJ_INT32>{1, 2, 3, 4}));
}

TEST(Jpeg2kColorTest, ChromaArraysTooSmallAreLeftAlone)
{
    // 4:2:0 steps, but the chroma planes hold one sample for a 4 x 2 luma that needs 2 x 1.
    ImagePtr image =
        MakeImage({{4, 2, 1, 1, std::vector<OPJ_INT32>(8, 100)}, {1, 1, 2, 2, {128}}, {1, 1, 2, 2, {128}}});
    // Called directly, so the size check of the 4:2:0 routine itself is tested. A chroma width
    // still at 1 shows that the plane was not replaced by an enlarged one.
    lk::misc::imagelib::Sycc420ToRgb(image.get());
    EXPECT_EQ(image->color_space, OPJ_CLRSPC_SYCC);
    EXPECT_EQ(image->comps[1].w, 1u);
}
} // namespace
