#include "core/misc/crc32.h"

#include "core/diag/log.h"
#include "core/misc/text.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lk::misc
{
namespace
{

constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

} // namespace

uint32_t Crc32(const void* bytes, uint32_t count)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t crc = 0;
    for (uint32_t i = 0; i < count; ++i)
        crc = (crc >> 8) ^ kTable[(crc ^ p[i]) & 0xFF];
    return crc;
}

uint32_t GetFileCrc32(const std::u16string& path)
{
    const std::string utf8 = lk::WideToUtf8(path);
    const int fd = ::open(utf8.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        LK_LOG("core", 3, "Cannot open file %s: %s", utf8.c_str(), std::strerror(errno));
        return 0xFFFFFFFF;
    }
    uint32_t crc = 0xFFFFFFFF;
    struct stat info;
    if (::fstat(fd, &info) == 0 && info.st_size > 0 && static_cast<uint64_t>(info.st_size) <= UINT32_MAX)
    {
        const size_t size = static_cast<size_t>(info.st_size);
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED)
        {
            crc = Crc32(mapped, static_cast<uint32_t>(size));
            ::munmap(mapped, size);
        }
    }
    ::close(fd);
    return crc;
}

} // namespace lk::misc
