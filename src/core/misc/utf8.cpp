/*
 * Converts text between UTF-8 bytes and 32-bit code points in one pass, writing straight into the
 * caller's buffer without checking its room. Decoding takes the sequence length from the lead byte
 * alone, while encoding leaves the byte layout to EncodeUtf8.
 */
#include "core/misc/utf8.h"

namespace lk
{

size_t Utf8ToCodePoints(uint32_t* out, const char* in, size_t length)
{
    const auto* s = reinterpret_cast<const uint8_t*>(in);
    size_t n = 0;
    size_t i = 0;
    while (i < length && s[i] != 0)
    {
        const uint32_t b = s[i];
        // A stray continuation byte such as 0x80, or a byte of 0xF8 and above, keeps length 1 and
        // passes through as its own value.
        size_t len = 1;
        if (b >= 0xC0 && b <= 0xDF)
            len = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            len = 3;
        else if (b >= 0xF0 && b <= 0xF7)
            len = 4;
        // Stop at the first byte that ends the text: nothing past the terminator may be read.
        bool cut = false;
        for (size_t k = 1; k < len && !cut; ++k)
            cut = i + k >= length || s[i + k] == 0;
        if (cut)
            break;
        // The masks drop the marker bits: C3 A9 gives 0xC0 | 0x29 = 0xE9.
        uint32_t cp = b;
        if (len == 2)
            cp = ((b << 6) & 0x7FF) | (s[i + 1] & 0x3F);
        else if (len == 3)
            cp = ((b << 12) & 0xFFFF) | ((s[i + 1] << 6) & 0xFFF) | (s[i + 2] & 0x3F);
        else if (len == 4)
            cp = ((b << 18) & 0x1FFFFF) | ((s[i + 1] << 12) & 0x3FFFF) | ((s[i + 2] << 6) & 0xFFF) | (s[i + 3] & 0x3F);
        out[n++] = cp;
        i += len;
    }
    out[n] = 0;
    return n;
}

void Utf8ToCodePoints(uint32_t* out, const char* in)
{
    Utf8ToCodePoints(out, in, static_cast<size_t>(-1));
}

char* CodePointsToUtf8(char* out, const uint32_t* in)
{
    for (; *in != 0; ++in)
        EncodeUtf8(*in, [&out](char byte) { *out++ = byte; });
    *out = 0;
    return out;
}

} // namespace lk
