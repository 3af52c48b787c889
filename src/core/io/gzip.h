#pragma once
// gzip compression and decompression of whole files. The destination is written through a temporary file
// and replaces the target only when every write succeeded; on failure nothing is left behind.
#include <string>

namespace lk::misc
{

[[nodiscard]] bool GzipFile(const std::u16string& source, const std::u16string& destination);
[[nodiscard]] bool GunzipFile(const std::u16string& source, const std::u16string& destination);

} // namespace lk::misc
