#include "imagelib/jpeg2k/jpeg2k_color.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "imagelib/jpeg2k/jpeg2k_pixels.h"

namespace lk::misc::imagelib
{
namespace
{
struct SyccRange
{
    int64_t offset;
    int64_t upper;
};

OPJ_INT32 Clamp(int64_t value, int64_t upper)
{
    return static_cast<OPJ_INT32>(value < 0 ? 0 : (value > upper ? upper : value));
}

// Wide integers throughout, so that samples of a damaged stream cannot overflow.
void SampleToRgb(const SyccRange& range, int64_t y, int64_t cb, int64_t cr, OPJ_INT32* r, OPJ_INT32* g, OPJ_INT32* b)
{
    const double fcb = static_cast<float>(cb - range.offset);
    const double fcr = static_cast<float>(cr - range.offset);
    *r = Clamp(y + static_cast<int64_t>(1.402 * fcr), range.upper);
    *g = Clamp(y - static_cast<int64_t>(0.344 * fcb + 0.714 * fcr), range.upper);
    *b = Clamp(y + static_cast<int64_t>(1.772 * fcb), range.upper);
}

// The three full-size arrays that replace the components' samples.
struct RgbPlanes
{
    OPJ_INT32* r = nullptr;
    OPJ_INT32* g = nullptr;
    OPJ_INT32* b = nullptr;

    bool Allocate(size_t count)
    {
        const size_t bytes = count * sizeof(OPJ_INT32);
        r = static_cast<OPJ_INT32*>(opj_image_data_alloc(bytes));
        g = static_cast<OPJ_INT32*>(opj_image_data_alloc(bytes));
        b = static_cast<OPJ_INT32*>(opj_image_data_alloc(bytes));
        if (r && g && b)
            return true;
        Free();
        return false;
    }
    void Free()
    {
        opj_image_data_free(r);
        opj_image_data_free(g);
        opj_image_data_free(b);
        r = g = b = nullptr;
    }
    // Hands the planes to the image; the chroma components take the size and steps of the luma.
    void Install(opj_image_t* image)
    {
        OPJ_INT32* planes[3] = {r, g, b};
        for (int i = 0; i < 3; ++i)
        {
            opj_image_data_free(image->comps[i].data);
            image->comps[i].data = planes[i];
        }
        for (int i = 1; i < 3; ++i)
        {
            image->comps[i].w = image->comps[0].w;
            image->comps[i].h = image->comps[0].h;
            image->comps[i].dx = image->comps[0].dx;
            image->comps[i].dy = image->comps[0].dy;
            image->comps[i].x0 = image->comps[0].x0;
            image->comps[i].y0 = image->comps[0].y0;
        }
        r = g = b = nullptr;
    }
};

// Precision outside 1..31 cannot be converted.
bool RangeOf(const opj_image_t* image, SyccRange& range)
{
    const OPJ_UINT32 p = image->comps[0].prec;
    if (p < 1 || p > 31)
        return false;
    range.offset = int64_t{1} << (p - 1);
    range.upper = (int64_t{1} << p) - 1;
    return true;
}

// Whether the chroma arrays hold every sample the luma's area needs, placed as the codec places them.
bool ChromaCovers(const opj_image_t* image, OPJ_UINT32 sx, OPJ_UINT32 sy)
{
    const opj_image_comp_t& y = image->comps[0];
    for (int i = 1; i < 3; ++i)
    {
        const opj_image_comp_t& c = image->comps[i];
        if (c.data == nullptr || c.w < Jpeg2kSampleCount(image->x0, y.w, sx) ||
            c.h < Jpeg2kSampleCount(image->y0, y.h, sy))
            return false;
    }
    return y.data != nullptr;
}

// Shared by the three variants: every luma pixel takes the chroma sample that covers it on the reference grid, so
// that a picture starting at an odd position pairs its columns (or rows) as the codec does, and the last column or
// row of an incomplete pair takes the sample of that pair.
void ConvertSubsampled(opj_image_t* image, OPJ_UINT32 sx, OPJ_UINT32 sy)
{
    SyccRange range{};
    if (!RangeOf(image, range) || !ChromaCovers(image, sx, sy))
        return;
    const opj_image_comp_t& luma = image->comps[0];
    const opj_image_comp_t& cbComp = image->comps[1];
    const opj_image_comp_t& crComp = image->comps[2];
    RgbPlanes planes;
    if (!planes.Allocate(size_t{luma.w} * luma.h))
        return;
    std::vector<size_t> columns(luma.w);
    for (OPJ_UINT32 x = 0; x < luma.w; ++x)
        columns[x] = Jpeg2kSampleIndex(image->x0, sx, x);
    for (OPJ_UINT32 y = 0; y < luma.h; ++y)
    {
        const size_t chromaRow = Jpeg2kSampleIndex(image->y0, sy, y);
        const OPJ_INT32* yRow = luma.data + size_t{y} * luma.w;
        const OPJ_INT32* cbRow = cbComp.data + chromaRow * cbComp.w;
        const OPJ_INT32* crRow = crComp.data + chromaRow * crComp.w;
        const size_t out = size_t{y} * luma.w;
        for (OPJ_UINT32 x = 0; x < luma.w; ++x)
            SampleToRgb(range, yRow[x], cbRow[columns[x]], crRow[columns[x]], planes.r + out + x, planes.g + out + x,
                        planes.b + out + x);
    }
    planes.Install(image);
    image->color_space = OPJ_CLRSPC_SRGB;
}

bool Steps(const opj_image_comp_t& c, OPJ_UINT32 dx, OPJ_UINT32 dy)
{
    return c.dx == dx && c.dy == dy;
}
} // namespace

void Sycc444ToRgb(opj_image_t* image)
{
    ConvertSubsampled(image, 1, 1);
}

void Sycc422ToRgb(opj_image_t* image)
{
    ConvertSubsampled(image, 2, 1);
}

void Sycc420ToRgb(opj_image_t* image)
{
    ConvertSubsampled(image, 2, 2);
}

void ConvertSyccToRgb(opj_image_t* image)
{
    if (image->numcomps < 3)
    {
        image->color_space = OPJ_CLRSPC_GRAY;
        return;
    }
    const opj_image_comp_t* c = image->comps;
    if (Steps(c[0], 1, 1) && Steps(c[1], 2, 2) && Steps(c[2], 2, 2))
        Sycc420ToRgb(image);
    else if (Steps(c[0], 1, 1) && Steps(c[1], 2, 1) && Steps(c[2], 2, 1))
        Sycc422ToRgb(image);
    else if (Steps(c[0], 1, 1) && Steps(c[1], 1, 1) && Steps(c[2], 1, 1))
        Sycc444ToRgb(image);
    else
        std::fprintf(stderr, "%s:%d:color_sycc_to_rgb\n\tCAN NOT CONVERT\n", "misc\\imagelib\\jpeg2k\\jpeg2k_color",
                     __LINE__);
}
} // namespace lk::misc::imagelib
