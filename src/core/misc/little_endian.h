#pragma once
// Little-endian fields of stored records, written and read byte by byte whatever the machine's order.
// The caller checks that the field lies inside its buffer.
#include <bit>
#include <cstdint>

namespace lk::misc
{
inline void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

inline uint16_t GetU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t GetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline int16_t GetI16(const uint8_t* p)
{
    return static_cast<int16_t>(GetU16(p));
}

inline int32_t GetI32(const uint8_t* p)
{
    return static_cast<int32_t>(GetU32(p));
}

inline float GetF32(const uint8_t* p)
{
    return std::bit_cast<float>(GetU32(p));
}

inline void PutI16(uint8_t* p, int16_t v)
{
    PutU16(p, static_cast<uint16_t>(v));
}

inline void PutI32(uint8_t* p, int32_t v)
{
    PutU32(p, static_cast<uint32_t>(v));
}

inline void PutF32(uint8_t* p, float v)
{
    PutU32(p, std::bit_cast<uint32_t>(v));
}
} // namespace lk::misc
