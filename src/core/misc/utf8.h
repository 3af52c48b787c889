#pragma once
// UTF-8 bytes <-> 32-bit code points. Lenient: continuation bytes are not checked, overlong forms and
// surrogates pass, so every lead byte yields one code point and nothing fails.
#include <cstddef>
#include <cstdint>

namespace lk
{

// Decodes a zero-terminated UTF-8 text into out, ended with a 0 code point. out needs room for one code
// point per input byte plus the terminator. A sequence cut short by the terminator ends the text.
void Utf8ToCodePoints(uint32_t* out, const char* in);

// Decodes at most length bytes of in (stopping early at a zero byte), for texts that are not terminated.
// out needs room for length + 1 code points; a sequence cut short by the end ends the text. Returns the
// number of code points written before the terminating 0.
size_t Utf8ToCodePoints(uint32_t* out, const char* in, size_t length);

// Encodes zero-terminated code points into out (room for four bytes per code point plus the terminator)
// and returns a pointer to the terminating zero byte.
char* CodePointsToUtf8(char* out, const uint32_t* in);

// Passes the one to four UTF-8 bytes of a code point to put, one char at a time.
template <class Put> void EncodeUtf8(uint32_t c, Put put)
{
    if (c <= 0x7F)
        put(static_cast<char>(c));
    else if (c <= 0x7FF)
    {
        put(static_cast<char>(0xC0 | (c >> 6)));
        put(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c <= 0xFFFF)
    {
        put(static_cast<char>(0xE0 | (c >> 12)));
        put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        put(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
        put(static_cast<char>(0xF0 | (c >> 18)));
        put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        put(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace lk
