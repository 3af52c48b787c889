#pragma once
// Finding the next interesting byte of a text many bytes at a time: the XML reader spends most of its time
// looking for the next '<', quote or '&'.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lk::misc
{

// Which bytes a scan stops at: two bytes (give the same one twice for one) and, when `high` is set, every byte
// from 0x80 up (the lead and continuation bytes of UTF-8 sequences).
struct ByteSet
{
    char a;
    char b;
    bool high;

    bool Has(char c) const { return c == a || c == b || (high && static_cast<uint8_t>(c) >= 0x80); }
};

// One byte at a time: the reference the wide scans must agree with, and the tail they finish with.
inline const char* FindAnyBytewise(const char* p, const char* end, ByteSet set)
{
    while (p < end && !set.Has(*p))
        ++p;
    return p;
}

// Eight bytes at a time in a 64-bit word, for machines without a vector unit we know. A word holding a match is
// then searched byte by byte, which keeps the answer independent of byte order.
inline const char* FindAnyWordwise(const char* p, const char* end, ByteSet set)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    const uint64_t a = kOnes * static_cast<uint8_t>(set.a);
    const uint64_t b = kOnes * static_cast<uint8_t>(set.b);
    const uint64_t high = set.high ? kHighs : 0;
    // Non-zero when some byte of x is zero.
    const auto hasZero = [](uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    while (end - p >= 8)
    {
        uint64_t w;
        std::memcpy(&w, p, 8);
        if ((hasZero(w ^ a) | hasZero(w ^ b) | (w & high)) != 0)
            return FindAnyBytewise(p, p + 8, set);
        p += 8;
    }
    return FindAnyBytewise(p, end, set);
}

// Sixteen bytes at a time where SSE2 is there (every x86-64 processor), else eight. The set is spread over the
// vector once, when the finder is made: finders for the searches of a loop are made before it.
class ByteFinder
{
public:
    explicit ByteFinder(ByteSet set)
        : m_Set(set)
#if defined(__SSE2__)
          ,
          m_A(_mm_set1_epi8(set.a)), m_B(_mm_set1_epi8(set.b)), m_High(set.high ? 0xFFFF : 0)
#endif
    {
    }

    // The first byte of [p, end) in the set, or end. Loads stay inside [p, end).
    const char* Find(const char* p, const char* end) const
    {
#if defined(__SSE2__)
        while (end - p >= 16)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, m_A), _mm_cmpeq_epi8(v, m_B))) |
                             (_mm_movemask_epi8(v) & m_High);
            if (hits != 0)
                return p + __builtin_ctz(static_cast<unsigned>(hits));
            p += 16;
        }
        return FindAnyBytewise(p, end, m_Set);
#else
        return FindAnyWordwise(p, end, m_Set);
#endif
    }

private:
    ByteSet m_Set;
#if defined(__SSE2__)
    __m128i m_A;
    __m128i m_B;
    int m_High;
#endif
};

// Letters, digits and '_' (the ASCII "word" bytes, which make the names of XML elements and attributes).
constexpr bool IsWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

inline const char* FindNonWordBytewise(const char* p, const char* end)
{
    while (p < end && IsWordByte(*p))
        ++p;
    return p;
}

#if defined(__SSE2__)
// SSE2 compares only signed bytes: shifting the range [lo, lo + count) down to start at -128 turns the range test
// into one signed compare.
inline __m128i InByteRange(__m128i v, char lo, int count)
{
    const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - static_cast<uint8_t>(lo))));
    return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + count)));
}
#endif

// The first byte of [p, end) that is not a word byte, or end. Loads stay inside [p, end).
inline const char* FindNonWord(const char* p, const char* end)
{
#if defined(__SSE2__)
    while (end - p >= 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Setting bit 5 folds upper-case letters onto lower-case ones; digits are tested on the byte as it is.
        const __m128i letter = InByteRange(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 26);
        const __m128i digit = InByteRange(v, '0', 10);
        const __m128i underscore = _mm_cmpeq_epi8(v, _mm_set1_epi8('_'));
        const int word = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), underscore));
        if (word != 0xFFFF)
            return p + __builtin_ctz(static_cast<unsigned>(~word));
        p += 16;
    }
#endif
    return FindNonWordBytewise(p, end);
}

} // namespace lk::misc
