/*
 * Turns colour text into four channels by a route picked from its start: a '#' list is read number
 * by number, and other non-empty text must be one whole decimal number whose bits are split. The
 * output is written only once the full text is accepted.
 */
#include "core/misc/color_text.h"

#include <charconv>
#include <cstdint>

namespace lk::misc
{
namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One channel number as C reads an integer of base 0: "0x" and hexadecimal digits, a leading 0 and octal digits,
// else decimal.
bool ReadChannel(const char*& p, const char* end, uint32_t& value)
{
    int base = 10;
    // from_chars takes no base prefix, so it is skipped by hand. A lone "0" stays decimal, and
    // "08" fails because no octal digit follows the 0.
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        base = 16;
        p += 2;
    }
    else if (end - p >= 2 && p[0] == '0' && p[1] >= '0' && p[1] <= '9')
    {
        base = 8;
        ++p;
    }
    const std::from_chars_result r = std::from_chars(p, end, value, base);
    if (r.ec != std::errc())
        return false;
    p = r.ptr;
    return true;
}
} // namespace

bool ParseColor(const std::string& text, Color& color)
{
    if (text.empty())
    {
        color = Color(0, 0, 0, 0);
        return true;
    }
    const char* p = text.data();
    const char* end = p + text.size();
    if (*p == '#')
    {
        ++p;
        uint16_t channels[4] = {255, 255, 255, 255};
        for (int i = 0; i < 4; ++i)
        {
            while (p < end && IsBlank(*p))
                ++p;
            if (p == end)
                break;
            uint32_t value = 0;
            // A number must end at a blank or the end of the text, so "12,5" is refused.
            if (!ReadChannel(p, end, value) || value > 255 || (p < end && !IsBlank(*p)))
                return false;
            channels[i] = static_cast<uint16_t>(value);
        }
        while (p < end && IsBlank(*p))
            ++p;
        if (p != end)
            return false;
        // Alpha comes first in the text but last in Color: "#128 0" gives alpha 128, red 0, green
        // and blue 255.
        color = Color(channels[1], channels[2], channels[3], channels[0]);
        return true;
    }
    // Negative words are the same bits (-1 is opaque white).
    int64_t value = 0;
    // 64 bits hold both the negative and the unsigned 32-bit range.
    const std::from_chars_result r = std::from_chars(p, end, value);
    if (r.ec != std::errc() || r.ptr != end || value < INT32_MIN || value > UINT32_MAX)
        return false;
    const uint32_t argb = static_cast<uint32_t>(value);
    color = Color(static_cast<uint16_t>((argb >> 16) & 0xFF), static_cast<uint16_t>((argb >> 8) & 0xFF),
                  static_cast<uint16_t>(argb & 0xFF), static_cast<uint16_t>(argb >> 24));
    return true;
}
} // namespace lk::misc
