#pragma once
// Random access to the bytes of one WebM file: a block of memory, a whole file or a window of an open file.
#include <cstdint>
#include <cstdio>

namespace lk::graphics
{
class LKMkvReader
{
public:
    LKMkvReader() = default;
    virtual ~LKMkvReader();
    LKMkvReader(const LKMkvReader&) = delete;
    LKMkvReader& operator=(const LKMkvReader&) = delete;

    // 0, or -1 when the file cannot be opened or measured.
    int32_t Open(const char* path);
    // 0, or -1 without data or while a file is set. The memory is not copied and must outlive the reader.
    int32_t OpenMemory(const uint8_t* data, uint32_t size);
    // Takes over an open file and reads [offset, offset + length) of it; it is closed with the reader.
    int32_t OpenWindow(std::FILE* file, uint32_t offset, uint32_t length);
    void Close();

    // Copies exactly length bytes from position: 0, or -1 when they are not all there. A short read is a
    // failure, so that no caller goes on with a buffer whose tail was never written.
    virtual int32_t Read(int64_t position, int64_t length, uint8_t* buffer);
    // Both values are the length: the whole source is at hand.
    virtual int32_t Length(int64_t* total, int64_t* available);

private:
    int64_t m_Length = 0;
    std::FILE* m_File = nullptr;
    int64_t m_FileOffset = 0;
    const uint8_t* m_Memory = nullptr;
};
} // namespace lk::graphics
