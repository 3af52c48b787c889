#pragma once
// Little helpers shared by the clip and particle data tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lk::test
{

inline std::string XmlDoc(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body;
}

inline uint32_t U32At(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b.at(at)) | (static_cast<uint32_t>(b.at(at + 1)) << 8) |
           (static_cast<uint32_t>(b.at(at + 2)) << 16) | (static_cast<uint32_t>(b.at(at + 3)) << 24);
}

inline int32_t I32At(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int32_t>(U32At(b, at));
}

inline uint16_t U16At(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}

inline float F32At(const std::vector<uint8_t>& b, size_t at)
{
    const uint32_t bits = U32At(b, at);
    float v;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}

inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (size_t i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

// The text of a stored string image (length at +0, characters from +8).
inline std::string StringAt(const std::vector<uint8_t>& b, size_t at)
{
    const uint16_t length = U16At(b, at);
    return std::string(reinterpret_cast<const char*>(b.data() + at + 8), length);
}

// The four 16-bit channels r, g, b, a of a stored colour.
inline std::vector<uint16_t> ColorAt(const std::vector<uint8_t>& b, size_t at)
{
    return {U16At(b, at), U16At(b, at + 2), U16At(b, at + 4), U16At(b, at + 6)};
}

} // namespace lk::test
