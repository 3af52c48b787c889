#include "core/misc/crc32.h"

#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LK_CRC32_FOLD 1
#endif

namespace lk::misc
{
namespace
{
// zlib's CRC-32 is the same polynomial, started at all ones and inverted at the end: starting it at the inverse of
// the engine's state and inverting its answer gives the engine's (started at 0, not inverted).
uint32_t ZlibContinue(uint32_t crc, const unsigned char* bytes, size_t count)
{
    return static_cast<uint32_t>(::crc32_z(crc ^ 0xFFFFFFFFul, bytes, count) ^ 0xFFFFFFFFul);
}

#if defined(LK_CRC32_FOLD)
// Carry-less multiplication folding of 64-byte blocks (Gopal et al., "Fast CRC Computation for Generic Polynomials
// Using PCLMULQDQ", with the constants of the bit-reflected polynomial 0xEDB88320), then a Barrett reduction. On the
// engine's state (not inverted); `count` is a multiple of 16 of at least 64. State files of megabytes are
// checksummed at every save and read.
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldContinue(uint32_t crc, const unsigned char* bytes, size_t count)
{
    alignas(16) static const uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const uint64_t poly[] = {0x01db710641, 0x01f7011641};
    const auto load = [](const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };

    __m128i x1 = load(bytes);
    __m128i x2 = load(bytes + 16);
    __m128i x3 = load(bytes + 32);
    __m128i x4 = load(bytes + 48);
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    bytes += 64;
    count -= 64;
    while (count >= 64)
    {
        const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        const __m128i x6 = _mm_clmulepi64_si128(x2, x0, 0x00);
        const __m128i x7 = _mm_clmulepi64_si128(x3, x0, 0x00);
        const __m128i x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
        x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, x0, 0x11), x5), load(bytes));
        x2 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x2, x0, 0x11), x6), load(bytes + 16));
        x3 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x3, x0, 0x11), x7), load(bytes + 32));
        x4 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x4, x0, 0x11), x8), load(bytes + 48));
        bytes += 64;
        count -= 64;
    }
    // Four lanes into one.
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    const __m128i lanes[] = {x2, x3, x4};
    for (const __m128i& next : lanes)
    {
        const __m128i low = _mm_clmulepi64_si128(x1, x0, 0x00);
        x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, x0, 0x11), next), low);
    }
    while (count >= 16)
    {
        const __m128i low = _mm_clmulepi64_si128(x1, x0, 0x00);
        x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, x0, 0x11), load(bytes)), low);
        bytes += 16;
        count -= 16;
    }
    // 128 bits to 64, then 32 by Barrett reduction.
    x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
    x3 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, x3), x0, 0x00), x2);
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, x3), x0, 0x10);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, x3), x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool CanFold()
{
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}
#endif
} // namespace

uint32_t Crc32(const void* bytes, uint32_t count)
{
    return Crc32Continue(0, bytes, count);
}

uint32_t Crc32Continue(uint32_t crc, const void* bytes, size_t count)
{
    const auto* at = static_cast<const unsigned char*>(bytes);
#if defined(LK_CRC32_FOLD)
    if (count >= 64 && CanFold())
    {
        const size_t folded = count & ~static_cast<size_t>(15);
        crc = FoldContinue(crc, at, folded);
        at += folded;
        count -= folded;
    }
#endif
    return count ? ZlibContinue(crc, at, count) : crc;
}
} // namespace lk::misc
