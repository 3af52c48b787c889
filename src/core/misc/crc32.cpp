#include "core/misc/crc32.h"

#include <zlib.h>

namespace lk::misc
{
uint32_t Crc32(const void* bytes, uint32_t count)
{
    return Crc32Continue(0, bytes, count);
}

uint32_t Crc32Continue(uint32_t crc, const void* bytes, size_t count)
{
    // zlib's CRC-32 is the same polynomial, started at all ones and inverted at the end: starting it at the
    // inverse of the engine's state and inverting its answer gives the engine's (started at 0, not inverted), at
    // zlib's speed.
    const auto next = ::crc32_z(crc ^ 0xFFFFFFFFul, static_cast<const Bytef*>(bytes), count);
    return static_cast<uint32_t>(next ^ 0xFFFFFFFFul);
}
} // namespace lk::misc
