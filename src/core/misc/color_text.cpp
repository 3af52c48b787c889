#include "core/misc/color_text.h"

#include <charconv>
#include <cstdint>

namespace lk::misc
{
bool ParseColorText(const std::string& text, Color& color)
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
            while (p < end && *p == ' ')
                ++p;
            if (p == end)
                break;
            uint32_t value = 0;
            const std::from_chars_result r = std::from_chars(p, end, value);
            if (r.ec != std::errc() || value > 255)
                return false;
            channels[i] = static_cast<uint16_t>(value);
            p = r.ptr;
        }
        while (p < end && *p == ' ')
            ++p;
        if (p != end)
            return false;
        color = Color(channels[1], channels[2], channels[3], channels[0]);
        return true;
    }
    // Negative words are the same bits (-1 is opaque white).
    int64_t value = 0;
    const std::from_chars_result r = std::from_chars(p, end, value);
    if (r.ec != std::errc() || r.ptr != end || value < INT32_MIN || value > UINT32_MAX)
        return false;
    const uint32_t argb = static_cast<uint32_t>(value);
    color = Color(static_cast<uint16_t>((argb >> 16) & 0xFF), static_cast<uint16_t>((argb >> 8) & 0xFF),
                  static_cast<uint16_t>(argb & 0xFF), static_cast<uint16_t>(argb >> 24));
    return true;
}
} // namespace lk::misc
