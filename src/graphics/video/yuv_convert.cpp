#include "graphics/video/yuv_convert.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#define LK_YUV_SSE2 1
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Built beside the baseline and chosen at run time, so the program still runs on processors without it.
#define LK_YUV_AVX2 1
#define LK_AVX2 __attribute__((target("avx2")))
#endif
#endif

namespace lk::graphics
{
namespace
{
// The reference: the integer formula, one pixel at a time.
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

inline uint8_t AlphaOf(int32_t luma)
{
    return Clamp255((298 * (luma - 16)) >> 8);
}

// Pixels of alpha 0 take the colour of the last visible one, which `last` holds with alpha 0.
void Place(uint8_t* out, const uint8_t* pixels, int32_t count, uint8_t* last)
{
    for (int32_t i = 0; i < count; ++i, out += 4, pixels += 4)
    {
        if (pixels[3] == 0)
        {
            std::memcpy(out, last, 4);
            continue;
        }
        std::memcpy(out, pixels, 4);
        std::memcpy(last, pixels, 3);
    }
}

// Two picture rows that share a chroma row; the second is absent (null) for a lone last row.
struct SRowPair
{
    uint8_t* out[2];
    const uint8_t* y[2];
    const uint8_t* u;
    const uint8_t* v;
    int32_t width;
};

struct SAlphaRow
{
    uint8_t* out;
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
    const uint8_t* alpha;
    int32_t width;
    uint8_t* last;
};

void ConvertRowScalar(uint8_t* out, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t from, int32_t to)
{
    for (int32_t x = from; x < to; ++x)
        ConvertPixel(out + 4 * x, y[x], u[x >> 1], v[x >> 1]);
}

void ConvertPairScalar(const SRowPair& rows, int32_t from)
{
    for (int row = 0; row < 2 && rows.y[row] != nullptr; ++row)
        ConvertRowScalar(rows.out[row], rows.y[row], rows.u, rows.v, from, rows.width);
}

void ConvertAlphaRowScalar(const SAlphaRow& row, int32_t from)
{
    for (int32_t x = from; x < row.width; ++x)
    {
        uint8_t pixel[4];
        ConvertPixel(pixel, row.y[x], row.u[x >> 1], row.v[x >> 1]);
        pixel[3] = AlphaOf(row.alpha[x]);
        Place(row.out + 4 * x, pixel, 1, row.last);
    }
}

// A vector path's group of pixels at x that are all transparent: the colour is not even worked out.
void FillTransparent(const SAlphaRow& row, int32_t x, int32_t count)
{
    uint32_t fill = 0;
    std::memcpy(&fill, row.last, 4);
    for (uint8_t* out = row.out + 4 * x; count > 0; --count, out += 4)
        std::memcpy(out, &fill, 4);
}

// A vector path's group of pixels at x with their alpha: stored in place when all are visible, else converted
// into `group` and placed pixel by pixel.
void FinishAlphaGroup(const SAlphaRow& row, int32_t x, const uint8_t* group, int32_t count, bool visible)
{
    uint8_t* out = row.out + 4 * x;
    if (visible)
        std::memcpy(row.last, out + 4 * (count - 1), 3);
    else
        Place(out, group, count, row.last);
}

// The vector paths compute the formula exactly in 16-bit lanes, from the samples as they are (Y, U, V): with
// 298 = 256 + 42, each channel splits into a whole part and a rest that is shifted down,
//   B = Y + (2 U - 272) + ((42 Y + 4 U - 1056) >> 8)
//   G = Y + (112 - V)   + ((42 Y - 100 U + 48 V + 6112) >> 8)
//   R = Y + (V - 144)   + ((42 Y + 153 V - 20128) >> 8)
//   A = Y - 16          + ((42 Y - 672) >> 8)          (the alpha picture's luma)
// The sums before the shift lie within -20128 ... 29597 (a product on the way may wrap; the sum does not), and
// saturating packing to bytes is the clamp.
constexpr int16_t kLumaRest = 42;
constexpr int16_t kBlueWhole = -272;
constexpr int16_t kBlueRest = -1056;
constexpr int16_t kGreenWhole = 112;
constexpr int16_t kGreenRestU = -100;
constexpr int16_t kGreenRestV = 48;
constexpr int16_t kGreenRest = 6112;
constexpr int16_t kRedWhole = -144;
constexpr int16_t kRedRestV = 153;
constexpr int16_t kRedRest = -20128;
constexpr int16_t kAlphaWhole = -16;
constexpr int16_t kAlphaRest = -672;

#ifdef LK_YUV_SSE2
// A chroma term of one channel spread over the pixel pairs it serves: pixels 0-7 and 8-15.
struct STerm128
{
    __m128i whole[2];
    __m128i rest[2];
};

struct SChroma128
{
    STerm128 b, g, r;
};

// Luma and its rest, pixels 0-7 and 8-15.
struct SLuma128
{
    __m128i whole[2];
    __m128i rest[2];
};

struct SColour128
{
    __m128i b, g, r;
};

struct SFactors128
{
    __m128i luma, greenU, greenV, redV;
};

inline SFactors128 FactorsSse2()
{
    SFactors128 f = {_mm_set1_epi16(kLumaRest), _mm_set1_epi16(kGreenRestU), _mm_set1_epi16(kGreenRestV),
                     _mm_set1_epi16(kRedRestV)};
    // Hidden from the optimiser, which would spell each multiplication as a longer run of shifts and additions.
    __asm__("" : "+x"(f.luma), "+x"(f.greenU), "+x"(f.greenV), "+x"(f.redV));
    return f;
}

inline STerm128 SpreadSse2(__m128i whole, __m128i rest)
{
    return {{_mm_unpacklo_epi16(whole, whole), _mm_unpackhi_epi16(whole, whole)},
            {_mm_unpacklo_epi16(rest, rest), _mm_unpackhi_epi16(rest, rest)}};
}

// 8 chroma samples for 16 pixels, the terms worked out once per sample.
inline SChroma128 ChromaSse2(const uint8_t* u, const uint8_t* v, const SFactors128& f)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i us = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)), zero);
    const __m128i vs = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)), zero);
    const __m128i green = _mm_add_epi16(_mm_mullo_epi16(us, f.greenU), _mm_mullo_epi16(vs, f.greenV));
    return {
        SpreadSse2(_mm_add_epi16(_mm_add_epi16(us, us), _mm_set1_epi16(kBlueWhole)),
                   _mm_add_epi16(_mm_slli_epi16(us, 2), _mm_set1_epi16(kBlueRest))),
        SpreadSse2(_mm_sub_epi16(_mm_set1_epi16(kGreenWhole), vs), _mm_add_epi16(green, _mm_set1_epi16(kGreenRest))),
        SpreadSse2(_mm_add_epi16(vs, _mm_set1_epi16(kRedWhole)),
                   _mm_add_epi16(_mm_mullo_epi16(vs, f.redV), _mm_set1_epi16(kRedRest)))};
}

inline SLuma128 LumaSse2(const uint8_t* y, const SFactors128& f)
{
    const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    const __m128i low = _mm_unpacklo_epi8(luma, _mm_setzero_si128());
    const __m128i high = _mm_unpackhi_epi8(luma, _mm_setzero_si128());
    return {{low, high}, {_mm_mullo_epi16(low, f.luma), _mm_mullo_epi16(high, f.luma)}};
}

// 16 bytes of one channel in pixel order.
inline __m128i ChannelSse2(const SLuma128& y, const STerm128& term)
{
    const __m128i low = _mm_add_epi16(_mm_add_epi16(y.whole[0], term.whole[0]),
                                      _mm_srai_epi16(_mm_add_epi16(y.rest[0], term.rest[0]), 8));
    const __m128i high = _mm_add_epi16(_mm_add_epi16(y.whole[1], term.whole[1]),
                                       _mm_srai_epi16(_mm_add_epi16(y.rest[1], term.rest[1]), 8));
    return _mm_packus_epi16(low, high);
}

inline SColour128 ColourSse2(const uint8_t* y, const SChroma128& chroma, const SFactors128& f)
{
    const SLuma128 luma = LumaSse2(y, f);
    return {ChannelSse2(luma, chroma.b), ChannelSse2(luma, chroma.g), ChannelSse2(luma, chroma.r)};
}

inline __m128i AlphaSse2(const uint8_t* y, const SFactors128& f)
{
    const __m128i whole = _mm_set1_epi16(kAlphaWhole);
    const __m128i rest = _mm_set1_epi16(kAlphaRest);
    return ChannelSse2(LumaSse2(y, f), STerm128{{whole, whole}, {rest, rest}});
}

inline void StoreSse2(uint8_t* out, const SColour128& colour, __m128i alpha)
{
    const __m128i bg0 = _mm_unpacklo_epi8(colour.b, colour.g);
    const __m128i bg1 = _mm_unpackhi_epi8(colour.b, colour.g);
    const __m128i ra0 = _mm_unpacklo_epi8(colour.r, alpha);
    const __m128i ra1 = _mm_unpackhi_epi8(colour.r, alpha);
    __m128i* target = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(target, _mm_unpacklo_epi16(bg0, ra0));
    _mm_storeu_si128(target + 1, _mm_unpackhi_epi16(bg0, ra0));
    _mm_storeu_si128(target + 2, _mm_unpacklo_epi16(bg1, ra1));
    _mm_storeu_si128(target + 3, _mm_unpackhi_epi16(bg1, ra1));
}

// Whole groups of 16 pixels from x on; returns where they end.
int32_t ConvertPairSse2(const SRowPair& rows, int32_t x)
{
    const SFactors128 factors = FactorsSse2();
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(-1));
    for (; x + 16 <= rows.width; x += 16)
    {
        const SChroma128 chroma = ChromaSse2(rows.u + x / 2, rows.v + x / 2, factors);
        StoreSse2(rows.out[0] + 4 * x, ColourSse2(rows.y[0] + x, chroma, factors), opaque);
        if (rows.y[1] != nullptr)
            StoreSse2(rows.out[1] + 4 * x, ColourSse2(rows.y[1] + x, chroma, factors), opaque);
    }
    return x;
}

int32_t ConvertAlphaRowSse2(const SAlphaRow& row, int32_t x)
{
    const SFactors128 factors = FactorsSse2();
    for (; x + 16 <= row.width; x += 16)
    {
        const __m128i alpha = AlphaSse2(row.alpha + x, factors);
        const int transparent = _mm_movemask_epi8(_mm_cmpeq_epi8(alpha, _mm_setzero_si128()));
        if (transparent == 0xFFFF)
        {
            FillTransparent(row, x, 16);
            continue;
        }
        const SColour128 colour = ColourSse2(row.y + x, ChromaSse2(row.u + x / 2, row.v + x / 2, factors), factors);
        const bool visible = transparent == 0;
        alignas(16) uint8_t group[16 * 4];
        StoreSse2(visible ? row.out + 4 * x : group, colour, alpha);
        FinishAlphaGroup(row, x, group, 16, visible);
    }
    return x;
}
#endif

#ifdef LK_YUV_AVX2
// 32 pixels at a time. Byte shuffles stay within each 128-bit half, so the samples are gathered in the order that
// packing and interleaving turn back into pixel order without a move across halves: the first vector of a pair
// holds pixels 0-3, 8-11 | 4-7, 12-15, the second the same pixels 16 later.
struct STerm256
{
    __m256i whole[2];
    __m256i rest[2];
};

struct SChroma256
{
    STerm256 b, g, r;
};

struct SLuma256
{
    __m256i whole[2];
    __m256i rest[2];
};

struct SColour256
{
    __m256i b, g, r;
};

struct SFactors256
{
    __m256i luma, greenU, greenV, redV;
    // 16-bit samples from 16 bytes: luma in the order above, and chroma for each vector of a pair.
    __m256i lumaOrder, chromaOrder[2];
};

LK_AVX2 inline SFactors256 FactorsAvx2()
{
    const char z = -128; // a zero byte
    SFactors256 f = {_mm256_set1_epi16(kLumaRest),
                     _mm256_set1_epi16(kGreenRestU),
                     _mm256_set1_epi16(kGreenRestV),
                     _mm256_set1_epi16(kRedRestV),
                     _mm256_setr_epi8(0, z, 1, z, 2, z, 3, z, 8, z, 9, z, 10, z, 11, z, 4, z, 5, z, 6, z, 7, z, 12, z,
                                      13, z, 14, z, 15, z),
                     {_mm256_setr_epi8(0, z, 0, z, 1, z, 1, z, 4, z, 4, z, 5, z, 5, z, 2, z, 2, z, 3, z, 3, z, 6, z, 6,
                                       z, 7, z, 7, z),
                      _mm256_setr_epi8(8, z, 8, z, 9, z, 9, z, 12, z, 12, z, 13, z, 13, z, 10, z, 10, z, 11, z, 11, z,
                                       14, z, 14, z, 15, z, 15, z)}};
    __asm__("" : "+x"(f.luma), "+x"(f.greenU), "+x"(f.greenV), "+x"(f.redV));
    return f;
}

LK_AVX2 inline __m256i GatherAvx2(const uint8_t* samples, __m256i order)
{
    return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples))),
                               order);
}

// The chroma terms of one vector of a pair.
LK_AVX2 inline void ChromaHalfAvx2(__m256i us, __m256i vs, const SFactors256& f, SChroma256* chroma, int half)
{
    const __m256i green = _mm256_add_epi16(_mm256_mullo_epi16(us, f.greenU), _mm256_mullo_epi16(vs, f.greenV));
    chroma->b.whole[half] = _mm256_add_epi16(_mm256_add_epi16(us, us), _mm256_set1_epi16(kBlueWhole));
    chroma->b.rest[half] = _mm256_add_epi16(_mm256_slli_epi16(us, 2), _mm256_set1_epi16(kBlueRest));
    chroma->g.whole[half] = _mm256_sub_epi16(_mm256_set1_epi16(kGreenWhole), vs);
    chroma->g.rest[half] = _mm256_add_epi16(green, _mm256_set1_epi16(kGreenRest));
    chroma->r.whole[half] = _mm256_add_epi16(vs, _mm256_set1_epi16(kRedWhole));
    chroma->r.rest[half] = _mm256_add_epi16(_mm256_mullo_epi16(vs, f.redV), _mm256_set1_epi16(kRedRest));
}

// 16 chroma samples for 32 pixels, each already in the place of the pixels it serves.
LK_AVX2 inline SChroma256 ChromaAvx2(const uint8_t* u, const uint8_t* v, const SFactors256& f)
{
    const __m256i us = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u)));
    const __m256i vs = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)));
    SChroma256 chroma;
    ChromaHalfAvx2(_mm256_shuffle_epi8(us, f.chromaOrder[0]), _mm256_shuffle_epi8(vs, f.chromaOrder[0]), f, &chroma, 0);
    ChromaHalfAvx2(_mm256_shuffle_epi8(us, f.chromaOrder[1]), _mm256_shuffle_epi8(vs, f.chromaOrder[1]), f, &chroma, 1);
    return chroma;
}

LK_AVX2 inline SLuma256 LumaAvx2(const uint8_t* y, const SFactors256& f)
{
    const __m256i low = GatherAvx2(y, f.lumaOrder);
    const __m256i high = GatherAvx2(y + 16, f.lumaOrder);
    return {{low, high}, {_mm256_mullo_epi16(low, f.luma), _mm256_mullo_epi16(high, f.luma)}};
}

LK_AVX2 inline __m256i ChannelAvx2(const SLuma256& y, const STerm256& term)
{
    const __m256i low = _mm256_add_epi16(_mm256_add_epi16(y.whole[0], term.whole[0]),
                                         _mm256_srai_epi16(_mm256_add_epi16(y.rest[0], term.rest[0]), 8));
    const __m256i high = _mm256_add_epi16(_mm256_add_epi16(y.whole[1], term.whole[1]),
                                          _mm256_srai_epi16(_mm256_add_epi16(y.rest[1], term.rest[1]), 8));
    return _mm256_packus_epi16(low, high);
}

LK_AVX2 inline SColour256 ColourAvx2(const uint8_t* y, const SChroma256& chroma, const SFactors256& f)
{
    const SLuma256 luma = LumaAvx2(y, f);
    return {ChannelAvx2(luma, chroma.b), ChannelAvx2(luma, chroma.g), ChannelAvx2(luma, chroma.r)};
}

LK_AVX2 inline __m256i AlphaAvx2(const uint8_t* y, const SFactors256& f)
{
    const __m256i whole = _mm256_set1_epi16(kAlphaWhole);
    const __m256i rest = _mm256_set1_epi16(kAlphaRest);
    return ChannelAvx2(LumaAvx2(y, f), STerm256{{whole, whole}, {rest, rest}});
}

LK_AVX2 inline void StoreAvx2(uint8_t* out, const SColour256& colour, __m256i alpha)
{
    const __m256i bg0 = _mm256_unpacklo_epi8(colour.b, colour.g);
    const __m256i bg1 = _mm256_unpackhi_epi8(colour.b, colour.g);
    const __m256i ra0 = _mm256_unpacklo_epi8(colour.r, alpha);
    const __m256i ra1 = _mm256_unpackhi_epi8(colour.r, alpha);
    __m256i* target = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(target, _mm256_unpacklo_epi16(bg0, ra0));
    _mm256_storeu_si256(target + 1, _mm256_unpackhi_epi16(bg0, ra0));
    _mm256_storeu_si256(target + 2, _mm256_unpacklo_epi16(bg1, ra1));
    _mm256_storeu_si256(target + 3, _mm256_unpackhi_epi16(bg1, ra1));
}

// Whole groups of 32 pixels, then one of 16 where it fits.
LK_AVX2 int32_t ConvertPairAvx2(const SRowPair& rows, int32_t x)
{
    const SFactors256 factors = FactorsAvx2();
    const __m256i opaque = _mm256_set1_epi8(static_cast<char>(-1));
    for (; x + 32 <= rows.width; x += 32)
    {
        const SChroma256 chroma = ChromaAvx2(rows.u + x / 2, rows.v + x / 2, factors);
        StoreAvx2(rows.out[0] + 4 * x, ColourAvx2(rows.y[0] + x, chroma, factors), opaque);
        if (rows.y[1] != nullptr)
            StoreAvx2(rows.out[1] + 4 * x, ColourAvx2(rows.y[1] + x, chroma, factors), opaque);
    }
    return ConvertPairSse2(rows, x);
}

LK_AVX2 int32_t ConvertAlphaRowAvx2(const SAlphaRow& row, int32_t x)
{
    const SFactors256 factors = FactorsAvx2();
    for (; x + 32 <= row.width; x += 32)
    {
        const __m256i alpha = AlphaAvx2(row.alpha + x, factors);
        const uint32_t transparent =
            static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(alpha, _mm256_setzero_si256())));
        if (transparent == 0xFFFFFFFFu)
        {
            FillTransparent(row, x, 32);
            continue;
        }
        const SColour256 colour = ColourAvx2(row.y + x, ChromaAvx2(row.u + x / 2, row.v + x / 2, factors), factors);
        const bool visible = transparent == 0;
        alignas(32) uint8_t group[32 * 4];
        StoreAvx2(visible ? row.out + 4 * x : group, colour, alpha);
        FinishAlphaGroup(row, x, group, 32, visible);
    }
    return ConvertAlphaRowSse2(row, x);
}
#endif

int32_t NoPairGroups(const SRowPair&, int32_t x)
{
    return x;
}

int32_t NoAlphaGroups(const SAlphaRow&, int32_t x)
{
    return x;
}

// The vector part of a path; the scalar code finishes each row.
struct SKernels
{
    int32_t (*pair)(const SRowPair&, int32_t);
    int32_t (*alphaRow)(const SAlphaRow&, int32_t);
};

SKernels KernelsOf(YuvPath path)
{
    switch (path)
    {
#ifdef LK_YUV_SSE2
    case YuvPath::Sse2:
        return {ConvertPairSse2, ConvertAlphaRowSse2};
#endif
#ifdef LK_YUV_AVX2
    case YuvPath::Avx2:
        return {ConvertPairAvx2, ConvertAlphaRowAvx2};
#endif
    default:
        return {NoPairGroups, NoAlphaGroups};
    }
}

YuvPath WidestPath()
{
    static const YuvPath widest = IsYuvPathSupported(YuvPath::Avx2)   ? YuvPath::Avx2
                                  : IsYuvPathSupported(YuvPath::Sse2) ? YuvPath::Sse2
                                                                      : YuvPath::Scalar;
    return widest;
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

uint8_t* OutRow(uint8_t* destination, int32_t rowLength, int32_t row)
{
    return destination + static_cast<std::ptrdiff_t>(row) * rowLength * 4;
}
} // namespace

bool IsYuvPathSupported(YuvPath path)
{
    switch (path)
    {
    case YuvPath::Scalar:
        return true;
    case YuvPath::Sse2:
#ifdef LK_YUV_SSE2
        return true;
#else
        return false;
#endif
    case YuvPath::Avx2:
#ifdef LK_YUV_AVX2
        return __builtin_cpu_supports("avx2") != 0;
#else
        return false;
#endif
    }
    return false;
}

bool ConvertYuvFrameOn(YuvPath path, uint8_t* destination, const vpx_image_t* picture, int32_t rowLength, int32_t rows)
{
    if (destination == nullptr || !IsUsable(picture) || !IsYuvPathSupported(path))
        return false;
    const SKernels kernels = KernelsOf(path);
    int32_t width = 0;
    int32_t height = 0;
    Area(picture, rowLength, rows, &width, &height);
    // Both rows of a chroma row at once, so its terms are worked out once.
    for (int32_t y = 0; y < height; y += 2)
    {
        const bool pair = y + 1 < height;
        const SRowPair rowPair = {
            {OutRow(destination, rowLength, y), pair ? OutRow(destination, rowLength, y + 1) : nullptr},
            {Row(picture, VPX_PLANE_Y, y), pair ? Row(picture, VPX_PLANE_Y, y + 1) : nullptr},
            Row(picture, VPX_PLANE_U, y >> 1),
            Row(picture, VPX_PLANE_V, y >> 1),
            width};
        ConvertPairScalar(rowPair, kernels.pair(rowPair, 0));
    }
    return true;
}

bool ConvertYuvFrameWithAlphaOn(YuvPath path, uint8_t* destination, const vpx_image_t* picture,
                                const vpx_image_t* alpha, int32_t rowLength, int32_t rows)
{
    if (destination == nullptr || !IsUsable(picture) || !IsUsable(alpha) || picture->d_w != alpha->d_w ||
        picture->d_h != alpha->d_h || !IsYuvPathSupported(path))
        return false;
    const SKernels kernels = KernelsOf(path);
    int32_t width = 0;
    int32_t height = 0;
    Area(picture, rowLength, rows, &width, &height);
    // The colour carried into transparent pixels runs on from row to row, so rows go one by one.
    uint8_t last[4] = {0, 0, 0, 0};
    for (int32_t y = 0; y < height; ++y)
    {
        const SAlphaRow row = {OutRow(destination, rowLength, y),
                               Row(picture, VPX_PLANE_Y, y),
                               Row(picture, VPX_PLANE_U, y >> 1),
                               Row(picture, VPX_PLANE_V, y >> 1),
                               Row(alpha, VPX_PLANE_Y, y),
                               width,
                               last};
        ConvertAlphaRowScalar(row, kernels.alphaRow(row, 0));
    }
    return true;
}

bool ConvertYuvFrame(uint8_t* destination, const vpx_image_t* picture, int32_t rowLength, int32_t rows)
{
    return ConvertYuvFrameOn(WidestPath(), destination, picture, rowLength, rows);
}

bool ConvertYuvFrameWithAlpha(uint8_t* destination, const vpx_image_t* picture, const vpx_image_t* alpha,
                              int32_t rowLength, int32_t rows)
{
    return ConvertYuvFrameWithAlphaOn(WidestPath(), destination, picture, alpha, rowLength, rows);
}
} // namespace lk::graphics
