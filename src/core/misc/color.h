#pragma once
// A colour of four channels, each 0 to 255, kept in 16-bit fields; drawn as a 0xAARRGGBB word.
#include <algorithm>
#include <cstdint>

namespace lk::misc
{
struct Color
{
    uint16_t r = 255;
    uint16_t g = 255;
    uint16_t b = 255;
    uint16_t a = 255;

    constexpr Color() = default;
    constexpr Color(uint16_t red, uint16_t green, uint16_t blue, uint16_t alpha) : r(red), g(green), b(blue), a(alpha)
    {
    }
    bool operator==(const Color&) const = default;

    constexpr uint32_t ToArgb() const
    {
        return (static_cast<uint32_t>(std::min<uint16_t>(a, 255)) << 24) |
               (static_cast<uint32_t>(std::min<uint16_t>(r, 255)) << 16) |
               (static_cast<uint32_t>(std::min<uint16_t>(g, 255)) << 8) | std::min<uint16_t>(b, 255);
    }
};

// The channel-wise product of two colours, as a tint on a tint: each channel taken as at most 255.
constexpr Color Modulate(const Color& x, const Color& y)
{
    auto channel = [](uint16_t p, uint16_t q) {
        return static_cast<uint16_t>(uint32_t{std::min<uint16_t>(p, 255)} * std::min<uint16_t>(q, 255) / 255u);
    };
    return Color(channel(x.r, y.r), channel(x.g, y.g), channel(x.b, y.b), channel(x.a, y.a));
}
} // namespace lk::misc
