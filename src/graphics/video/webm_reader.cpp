/*
 * Gives bounded random access to bytes in memory, in a whole file or in a window of a file. One of
 * the open calls sets the source and its length; positions then count from the start of that
 * source. Results are 0 for success and -1 for failure.
 */
#include "graphics/video/webm_reader.h"

#include <cstring>

namespace lk::graphics
{
LKMkvReader::~LKMkvReader()
{
    Close();
}

// The members are set only once the size is known, so a failure leaves the reader unopened.
int32_t LKMkvReader::Open(const char* path)
{
    if (path == nullptr || m_File != nullptr || m_Memory != nullptr)
        return -1;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return -1;
    if (std::fseek(file, 0, SEEK_END) != 0)
    {
        std::fclose(file);
        return -1;
    }
    const int64_t size = ftello(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)
    {
        std::fclose(file);
        return -1;
    }
    m_File = file;
    m_Length = size;
    m_FileOffset = 0;
    return 0;
}

int32_t LKMkvReader::OpenMemory(const uint8_t* data, uint32_t size)
{
    if (data == nullptr || m_File != nullptr)
        return -1;
    m_Memory = data;
    m_Length = size;
    return 0;
}

// On success the reader owns the file, and Close closes it; memory is only borrowed.
int32_t LKMkvReader::OpenWindow(std::FILE* file, uint32_t offset, uint32_t length)
{
    if (file == nullptr || m_File != nullptr)
        return -1;
    m_File = file;
    m_FileOffset = offset;
    m_Length = length;
    return 0;
}

void LKMkvReader::Close()
{
    if (m_File != nullptr)
        std::fclose(m_File);
    m_File = nullptr;
    m_Memory = nullptr;
    m_Length = 0;
    m_FileOffset = 0;
}

int32_t LKMkvReader::Read(int64_t position, int64_t length, uint8_t* buffer)
{
    if (m_File == nullptr && m_Memory == nullptr)
        return -1;
    // A position at the end fails even for zero bytes.
    if (position < 0 || length < 0 || position >= m_Length)
        return -1;
    if (length == 0)
        return 0;
    // Subtracting avoids overflow in position + length. Of 100 bytes, 20 from position 90 are
    // refused whole, not cut to 10.
    if (buffer == nullptr || length > m_Length - position)
        return -1;
    if (m_Memory != nullptr)
    {
        std::memcpy(buffer, m_Memory + position, static_cast<size_t>(length));
        return 0;
    }
    if (fseeko(m_File, m_FileOffset + position, SEEK_SET) != 0)
        return -1;
    const size_t wanted = static_cast<size_t>(length);
    return std::fread(buffer, 1, wanted, m_File) == wanted ? 0 : -1;
}

int32_t LKMkvReader::Length(int64_t* total, int64_t* available)
{
    if (m_File == nullptr && m_Memory == nullptr)
        return -1;
    if (total != nullptr)
        *total = m_Length;
    if (available != nullptr)
        *available = m_Length;
    return 0;
}
} // namespace lk::graphics
