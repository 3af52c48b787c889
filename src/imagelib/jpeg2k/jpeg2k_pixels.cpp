/*
 * Reads decoded JPEG 2000 components at the picture's own resolution and packs them into 32-bit
 * pixels with alpha in the top byte, then red, green and blue. Each component gets a reader that
 * is checked once against the picture's area, then gives a row pointer per line and an 8-bit value
 * per pixel. One geometry function sizes that check and the other picks the samples, so both must
 * keep the same rounding.
 */
#include "imagelib/jpeg2k/jpeg2k_pixels.h"

#include <algorithm>
#include <vector>

#include "core/diag/log.h"

namespace lk::misc::imagelib
{
uint64_t Jpeg2kSampleCount(uint64_t origin, uint64_t length, uint32_t step)
{
    // Two divisions rounded up: origin 3, length 5 and step 2 give 4 - 2 = 2 samples, at 4 and 6.
    // The step must not be zero.
    return (origin + length + step - 1) / step - (origin + step - 1) / step;
}

uint64_t Jpeg2kSampleIndex(uint64_t origin, uint32_t step, uint64_t n)
{
    const uint64_t first = (origin + step - 1) / step;
    // With origin 3 and step 2 the first sample is number 2: position 0 falls on number 1 and is
    // raised to index 0, position 3 gives 3 - 2 = 1.
    const uint64_t covering = (origin + n) / step;
    return covering > first ? covering - first : 0;
}

namespace
{
// One component read for the picture's area: its 8-bit value at an output pixel.
struct ComponentReader
{
    const opj_image_comp_t* comp = nullptr;
    int64_t offset = 0;
    // The component's sample index for each output column.
    std::vector<uint32_t> columns;

    // Checks the component against the area (steps, precision, and an array that holds every sample the area
    // needs) and lays out the column indexes.
    bool Prepare(const opj_image_t& image, const opj_image_comp_t& c, uint32_t width, uint32_t height)
    {
        if (c.data == nullptr || c.dx == 0 || c.dy == 0 || c.prec < 1 || c.prec > 31)
            return false;
        if (c.w < Jpeg2kSampleCount(image.x0, width, c.dx) || c.h < Jpeg2kSampleCount(image.y0, height, c.dy))
            return false;
        comp = &c;
        // Signed samples are moved up to start at zero: at 8 bits, -128 becomes 0.
        offset = c.sgnd ? int64_t{1} << (c.prec - 1) : 0;
        columns.resize(width);
        for (uint32_t x = 0; x < width; ++x)
            columns[x] = static_cast<uint32_t>(Jpeg2kSampleIndex(image.x0, c.dx, x));
        return true;
    }

    const OPJ_INT32* Row(const opj_image_t& image, uint32_t y) const
    {
        return comp->data + Jpeg2kSampleIndex(image.y0, comp->dy, y) * comp->w;
    }

    uint32_t To8Bits(int64_t sample) const
    {
        const int64_t s = sample + offset;
        const OPJ_UINT32 p = comp->prec;
        int64_t v = 0;
        // Above 8 bits the low bits are dropped: 4095 of 12 bits gives 255. From 4 to 8 bits the
        // top bits are repeated below: 31 of 5 bits gives 248 + 7 = 255. Under 4 bits the second
        // shift would be negative, so the value is only moved up.
        if (p > 8)
            v = s >> (p - 8);
        else if (p >= 4)
            v = ((s << (8 - p)) & 255) + ((s >> (2 * p - 8)) & 255);
        else
            v = (s << (8 - p)) & 255;
        return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255));
    }
};

bool Unsupported()
{
    LK_LOG("jpeg2k", 3, "%s", "Unsupported input data.");
    return false;
}
} // namespace

bool Jpeg2kToPixels(const opj_image_t& image, CImageData& pixels)
{
    // Tested before the unsigned subtractions below, which would wrap.
    if (image.x1 < image.x0 || image.y1 < image.y0 || image.comps == nullptr)
        return Unsupported();
    const uint32_t width = image.x1 - image.x0;
    const uint32_t height = image.y1 - image.y0;
    const uint32_t count = image.numcomps;
    if (count == 0 || count == 2 || !IsImageSizeAllowed(width, height))
        return Unsupported();
    const uint32_t used = count == 1 ? 1 : std::min<uint32_t>(count, 4);
    ComponentReader readers[4];
    for (uint32_t i = 0; i < used; ++i)
    {
        if (!readers[i].Prepare(image, image.comps[i], width, height))
            return Unsupported();
    }
    // Every refusal comes before this point, so a false return leaves pixels as it was.
    pixels.m_Pixels.resize(size_t{width} * height);
    uint32_t* out = pixels.m_Pixels.data();
    const OPJ_INT32* rows[4] = {};
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t i = 0; i < used; ++i)
            rows[i] = readers[i].Row(image, y);
        for (uint32_t x = 0; x < width; ++x)
        {
            auto at = [&](uint32_t i) { return readers[i].To8Bits(rows[i][readers[i].columns[x]]); };
            if (used == 1)
            {
                const uint32_t grey = at(0);
                *out++ = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
            }
            else
            {
                const uint32_t alpha = used == 4 ? at(3) : 255;
                *out++ = (alpha << 24) | (at(0) << 16) | (at(1) << 8) | at(2);
            }
        }
    }
    pixels.m_Width = width;
    pixels.m_Height = height;
    pixels.m_FrameCount = 1;
    return true;
}
} // namespace lk::misc::imagelib
