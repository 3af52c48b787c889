#include "graphics/video/yuv_convert.h"

#include <algorithm>
#include <cstddef>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#define LK_YUV_SSE2 1
#endif

namespace lk::graphics
{
namespace
{
inline uint8_t Clamp255(int32_t value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

inline void ConvertPixel(uint8_t* out, int32_t y, int32_t u, int32_t v)
{
    const int32_t c = 298 * (y - 16);
    const int32_t d = u - 128;
    const int32_t e = v - 128;
    out[0] = Clamp255((c + 516 * d + 128) >> 8);
    out[1] = Clamp255((c - 100 * d - 208 * e + 128) >> 8);
    out[2] = Clamp255((c + 409 * e + 128) >> 8);
    out[3] = 255;
}

void ConvertRowScalar(uint8_t* out, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t from, int32_t to)
{
    for (int32_t x = from; x < to; ++x)
        ConvertPixel(out + 4 * x, y[x], u[x >> 1], v[x >> 1]);
}

#ifdef LK_YUV_SSE2
// Eight pixels of one colour channel: 32-bit sums of two products each, rounded, shifted and packed to 16 bits.
inline __m128i Channel(__m128i pairsLow, __m128i pairsHigh, __m128i factors, __m128i round)
{
    const __m128i low = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairsLow, factors), round), 8);
    const __m128i high = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairsHigh, factors), round), 8);
    return _mm_packs_epi32(low, high);
}

struct SChannels
{
    __m128i b, g, r;
};

// Eight pixels from luma (minus 16) and their chroma (minus 128), one sample per pixel.
inline SChannels ConvertEight(__m128i y, __m128i d, __m128i e)
{
    const __m128i round = _mm_set1_epi32(128);
    const __m128i ye0 = _mm_unpacklo_epi16(y, e);
    const __m128i ye1 = _mm_unpackhi_epi16(y, e);
    const __m128i yd0 = _mm_unpacklo_epi16(y, d);
    const __m128i yd1 = _mm_unpackhi_epi16(y, d);
    // Each 32-bit lane pairs a luma factor with a chroma factor: the sums are exact, as in the scalar form.
    const __m128i blue = _mm_set1_epi32((516 << 16) | 298);
    const __m128i red = _mm_set1_epi32((409 << 16) | 298);
    const __m128i greenD = _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(-100) << 16) | 298u));
    const __m128i greenE = _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(-208) << 16));
    SChannels out;
    out.b = Channel(yd0, yd1, blue, round);
    out.r = Channel(ye0, ye1, red, round);
    const __m128i g0 = _mm_add_epi32(_mm_madd_epi16(yd0, greenD), _mm_madd_epi16(ye0, greenE));
    const __m128i g1 = _mm_add_epi32(_mm_madd_epi16(yd1, greenD), _mm_madd_epi16(ye1, greenE));
    out.g = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(g0, round), 8), _mm_srai_epi32(_mm_add_epi32(g1, round), 8));
    return out;
}

// Whole groups of 16 pixels; returns where the scalar tail starts.
int32_t ConvertRowSse2(uint8_t* out, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lumaBias = _mm_set1_epi16(16);
    const __m128i chromaBias = _mm_set1_epi16(128);
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(-1));
    int32_t x = 0;
    for (; x + 16 <= width; x += 16)
    {
        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
        const __m128i u8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2));
        const __m128i v8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2));
        const __m128i y0 = _mm_sub_epi16(_mm_unpacklo_epi8(luma, zero), lumaBias);
        const __m128i y1 = _mm_sub_epi16(_mm_unpackhi_epi8(luma, zero), lumaBias);
        const __m128i d = _mm_sub_epi16(_mm_unpacklo_epi8(u8, zero), chromaBias);
        const __m128i e = _mm_sub_epi16(_mm_unpacklo_epi8(v8, zero), chromaBias);
        // Each chroma sample serves a pair of pixels.
        const SChannels first = ConvertEight(y0, _mm_unpacklo_epi16(d, d), _mm_unpacklo_epi16(e, e));
        const SChannels second = ConvertEight(y1, _mm_unpackhi_epi16(d, d), _mm_unpackhi_epi16(e, e));
        const __m128i b = _mm_packus_epi16(first.b, second.b);
        const __m128i g = _mm_packus_epi16(first.g, second.g);
        const __m128i r = _mm_packus_epi16(first.r, second.r);
        const __m128i bg0 = _mm_unpacklo_epi8(b, g);
        const __m128i bg1 = _mm_unpackhi_epi8(b, g);
        const __m128i ra0 = _mm_unpacklo_epi8(r, opaque);
        const __m128i ra1 = _mm_unpackhi_epi8(r, opaque);
        __m128i* target = reinterpret_cast<__m128i*>(out + 4 * x);
        _mm_storeu_si128(target, _mm_unpacklo_epi16(bg0, ra0));
        _mm_storeu_si128(target + 1, _mm_unpackhi_epi16(bg0, ra0));
        _mm_storeu_si128(target + 2, _mm_unpacklo_epi16(bg1, ra1));
        _mm_storeu_si128(target + 3, _mm_unpackhi_epi16(bg1, ra1));
    }
    return x;
}
#endif

void ConvertRow(uint8_t* out, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width)
{
    int32_t done = 0;
#ifdef LK_YUV_SSE2
    done = ConvertRowSse2(out, y, u, v, width);
#endif
    ConvertRowScalar(out, y, u, v, done, width);
}

bool IsUsable(const vpx_image_t* picture)
{
    return picture != nullptr && picture->fmt == VPX_IMG_FMT_I420 && picture->planes[0] != nullptr &&
           picture->planes[1] != nullptr && picture->planes[2] != nullptr && picture->x_chroma_shift == 1 &&
           picture->y_chroma_shift == 1;
}

// The displayed area clipped to the destination.
void Area(const vpx_image_t* picture, int32_t rowLength, int32_t rows, int32_t* width, int32_t* height)
{
    *width = std::min(static_cast<int32_t>(std::min<unsigned int>(picture->d_w, INT32_MAX)), std::max(rowLength, 0));
    *height = std::min(static_cast<int32_t>(std::min<unsigned int>(picture->d_h, INT32_MAX)), std::max(rows, 0));
}

const uint8_t* Row(const vpx_image_t* picture, int plane, int32_t row)
{
    return picture->planes[plane] + static_cast<std::ptrdiff_t>(row) * picture->stride[plane];
}
} // namespace

bool ConvertYuvFrame(uint8_t* destination, const vpx_image_t* picture, int32_t rowLength, int32_t rows)
{
    if (destination == nullptr || !IsUsable(picture))
        return false;
    int32_t width = 0;
    int32_t height = 0;
    Area(picture, rowLength, rows, &width, &height);
    for (int32_t y = 0; y < height; ++y)
        ConvertRow(destination + static_cast<std::ptrdiff_t>(y) * rowLength * 4, Row(picture, VPX_PLANE_Y, y),
                   Row(picture, VPX_PLANE_U, y >> 1), Row(picture, VPX_PLANE_V, y >> 1), width);
    return true;
}

bool ConvertYuvFrameWithAlpha(uint8_t* destination, const vpx_image_t* picture, const vpx_image_t* alpha,
                              int32_t rowLength, int32_t rows)
{
    if (destination == nullptr || !IsUsable(picture) || !IsUsable(alpha) || picture->d_w != alpha->d_w ||
        picture->d_h != alpha->d_h)
        return false;
    int32_t width = 0;
    int32_t height = 0;
    Area(picture, rowLength, rows, &width, &height);
    uint8_t last[3] = {0, 0, 0};
    for (int32_t y = 0; y < height; ++y)
    {
        uint8_t* out = destination + static_cast<std::ptrdiff_t>(y) * rowLength * 4;
        ConvertRow(out, Row(picture, VPX_PLANE_Y, y), Row(picture, VPX_PLANE_U, y >> 1),
                   Row(picture, VPX_PLANE_V, y >> 1), width);
        const uint8_t* luma = Row(alpha, VPX_PLANE_Y, y);
        for (int32_t x = 0; x < width; ++x, out += 4)
        {
            const int32_t a = (298 * (luma[x] - 16)) >> 8;
            if (a <= 0)
            {
                out[0] = last[0];
                out[1] = last[1];
                out[2] = last[2];
                out[3] = 0;
                continue;
            }
            out[3] = Clamp255(a);
            last[0] = out[0];
            last[1] = out[1];
            last[2] = out[2];
        }
    }
    return true;
}
} // namespace lk::graphics
