/*
 * Supplies the hash and the length count behind the fixed-size strings; both work on raw memory,
 * so they serve several character widths.
 */
#include "core/misc/fixed_string.h"

namespace lk
{

uint16_t CalcStringHash(const void* bytes, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint16_t h = 0;
    size_t i = 0;
    for (; i + 1 < count; i += 2)
    {
        // For "abc" the first pair gives 0x6261, which rotates to 0xB130; the odd 'c' then adds
        // 0x63, giving 0xB193.
        h = static_cast<uint16_t>((h >> 1) | (h << 15));
        h = static_cast<uint16_t>(h + (p[i] | (p[i + 1] << 8)));
    }
    if (i < count)
    {
        // A String's terminator would follow; other ranges are not read past their end.
        h = static_cast<uint16_t>((h >> 1) | (h << 15));
        h = static_cast<uint16_t>(h + p[i]);
    }
    // An empty range, or a sum that wraps to 0, hashes to 1.
    return h ? h : 1;
}

size_t GetTextLength(size_t charSize, const void* text)
{
    if (!text)
        return 0;
    size_t n = 0;
    switch (charSize)
    {
    case 1:
        for (const auto* p = static_cast<const uint8_t*>(text); p[n]; ++n)
        {
        }
        return n;
    case 2:
        for (const auto* p = static_cast<const uint16_t*>(text); p[n]; ++n)
        {
        }
        return n;
    case 4:
        for (const auto* p = static_cast<const uint32_t*>(text); p[n]; ++n)
        {
        }
        return n;
    default:
        return 0;
    }
}

} // namespace lk
