#pragma once
// The engine's checksum (core/misc/crc32.h) of a whole file, read through the file manager.
#include <cstdint>
#include <string>

namespace lk::misc
{

// 0xFFFFFFFF when the file can't be mapped (empty files included).
uint32_t GetFileCrc32(const std::u16string& path);

} // namespace lk::misc
