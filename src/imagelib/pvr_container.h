#pragma once
// PowerVR texture containers (version 2 header), plain or LZO1X-compressed as a whole: header facts and the top
// level's pixel data, ready to be written into a surface. No decoding to 32-bit pixels takes place.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/fs/file_data.h"
#include "core/fs/path.h"

namespace lk::graphics
{
constexpr uint32_t kPvrHeaderSize = 52;
// Decompressed containers up to this size go to a buffer kept for the thread, without allocation.
constexpr uint32_t kLzoStaticBufferSize = 262144;

// The texture format a pixel type becomes; 0 for a refused type.
uint32_t PvrTypeToFormat(uint32_t pixelType);
// The format the top level of a container of that texture format is delivered in (see GetPvrTopLevel): a packed
// description may name the container's own format.
uint32_t PvrDeliveredFormat(uint32_t format);

// Reads width, height and the texture format of the pixel type from a container of size bytes; the outputs given
// may be null. False when the block is shorter than the header, the tag is not "PVR!" or the type is refused.
[[nodiscard]] bool ReadPvrHeader(const uint8_t* container, uint32_t size, uint32_t* width, uint32_t* height,
                                 uint32_t* format);

// Decompresses a block: the LZO1X stream followed by 4 unused bytes and the uncompressed size. On success data
// points to size bytes: the thread's buffer (allocated false; valid until the thread's next decompression) or a
// heap block the caller frees with std::free (allocated true).
[[nodiscard]] bool DecompressLzoBlock(const uint8_t* block, uint32_t& size, uint8_t*& data, bool& allocated);

// The top level of a container in a layout the device maps: pixels, byte size, width, height and texture
// format. It keeps alive the file it read, a decompressed heap block and converted pixels; pixels in the thread's
// decompression buffer stay valid until the thread's next decompression.
struct PvrPixels
{
    PvrPixels() = default;
    ~PvrPixels() { lk::fs::ReleaseFileData(&m_File); }
    PvrPixels(const PvrPixels&) = delete;
    PvrPixels& operator=(const PvrPixels&) = delete;

    const uint8_t* m_Pixels = nullptr;
    uint32_t m_Size = 0;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_Format = 0;

    lk::fs::FileData m_File;
    std::unique_ptr<uint8_t, decltype(&std::free)> m_Decompressed{nullptr, &std::free};
    std::vector<uint8_t> m_Converted;
};

// Checks a container against its real size and takes its top level: the pixel data must hold every byte that
// width x height pixels of the type need, and the file every byte the header declares. Types whose layout the
// device does not map are converted (RGBA 8888, RGBA 4444 and RGBA 5551 to their BGRA forms, ETC1 decoded to
// BGRA 8888); PVRTC is refused with a log line.
[[nodiscard]] bool GetPvrTopLevel(const uint8_t* container, uint32_t size, PvrPixels& pixels);

// The container of a file: the given data when there is some, else the file read through the file sources.
// Decompressed first when the extension is "pvrlzo" or "lzo" (ASCII case ignored).
[[nodiscard]] bool LoadPvrPixels(const lk::fs::CPath& path, const uint8_t* data, uint32_t size, PvrPixels& pixels);

// Width, height and the texture format the top level is delivered in (see GetPvrTopLevel).
[[nodiscard]] bool GetPvrInfo(const lk::fs::CPath& path, uint32_t& width, uint32_t& height, uint32_t& format,
                              const uint8_t* data, uint32_t size);
} // namespace lk::graphics
