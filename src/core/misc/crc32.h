#pragma once
// The engine's checksum: table-driven CRC-32 of the reflected polynomial 0xEDB88320, started at 0 and not
// inverted at the end, so it differs from the usual CRC-32 of the same bytes ("abc" gives 0xCA6598D0).
#include <cstddef>
#include <cstdint>

namespace lk::misc
{

uint32_t Crc32(const void* bytes, uint32_t count);
// The checksum of what `crc` covered followed by the bytes: a text checksummed in pieces (0 to start).
uint32_t Crc32Continue(uint32_t crc, const void* bytes, size_t count);
} // namespace lk::misc
