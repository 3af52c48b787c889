#pragma once
// The engine's checksum: table-driven CRC-32 of the reflected polynomial 0xEDB88320, started at 0 and not
// inverted at the end, so it differs from the usual CRC-32 of the same bytes ("abc" gives 0xCA6598D0).
#include <cstdint>

namespace lk::misc
{

uint32_t Crc32(const void* bytes, uint32_t count);
} // namespace lk::misc
