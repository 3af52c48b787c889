/*
 * Extracts the top level of a PVR texture container, plain or LZO-compressed, in a format the
 * device layer takes. The bytes come from the caller or from the file, are unpacked if the name
 * asks for it, and are checked against the header before any pixel is used. Formats the device
 * takes are handed out as a pointer into the container; the others are converted into a copy held
 * by PvrPixels. The size query follows the same loading and checks but stops before conversion.
 * Small LZO results live in a buffer shared by the whole thread, so pointers into it last only
 * until that thread's next decompression.
 */
#include "imagelib/pvr_container.h"

#include <android/ETC1/etc1.h>
#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/diag/log.h"
#include "core/fs/file_access.h"
#include "imagelib/image_data.h"
#include "imagelib/image_decoder.h"

namespace lk::graphics
{
namespace
{
constexpr uint32_t kTagOffset = 44;

// Little-endian, put together byte by byte, so the address needs no alignment.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Texture formats of the device layer that the container may hold as they are.
enum : uint32_t
{
    // Zero is kept out of this list: PvrTypeToFormat returns it for a pixel type that is not
    // accepted.
    kBgra8 = 1,
    kRgba8 = 2,
    kBgra4 = 3,
    kRgba4 = 4,
    kRgb565 = 5,
    kBgra5551 = 6,
    kRgba5551 = 7,
    kPvrtc4 = 8,
    kPvrtc2 = 9,
    kEtc1 = 10,
    kDxt1 = 11,
    kDxt3 = 13,
    kDxt5 = 15,
    kA8 = 16,
};

// Bytes the top level of width x height pixels needs in the container's own layout.
uint64_t TopLevelSize(uint32_t pixelType, uint32_t format, uint64_t width, uint64_t height)
{
    // Partial blocks count as whole ones: 5x5 pixels take 2 * 2 = 4 blocks, which is 32 bytes at 8
    // bytes a block.
    const uint64_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
    switch (format)
    {
    case kBgra8:
    case kRgba8:
        return width * height * 4;
    case kBgra4:
    case kRgba4:
    case kRgb565:
    case kBgra5551:
    case kRgba5551:
        return width * height * 2;
    case kA8:
        return width * height;
    case kDxt1:
    case kEtc1:
        return blocks * 8;
    case kDxt3:
    case kDxt5:
        return blocks * 16;
    case kPvrtc4:
    case kPvrtc2: {
        // At least two blocks are counted each way: 4x4 pixels of type 25 give 2 * 2 * 8 = 32
        // bytes.
        const uint64_t blocksY = std::max<uint64_t>(height / 4, 2);
        const uint64_t blocksX = std::max<uint64_t>(pixelType == 25 ? width / 4 : width / 8, 2);
        return blocksX * blocksY * 8;
    }
    default:
        // Zero bytes stands for an unknown layout, and CheckTopLevel refuses it.
        return 0;
    }
}

// The name alone decides whether the bytes are unpacked; their content is not examined for it.
bool IsLzoName(const lk::fs::CPath& path)
{
    const std::u16string ext = lk::misc::imagelib::GetFileExtension(path);
    return lk::misc::imagelib::ExtensionIs(ext, "pvrlzo") || lk::misc::imagelib::ExtensionIs(ext, "lzo");
}

// Describes the level as stored, before any conversion. The data pointer leads into the container
// and owns nothing, and the size covers the top level only, not the smaller levels after it.
struct TopLevel
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;
    uint32_t size = 0;
    const uint8_t* data = nullptr;
};

// Header, tag, type, size limits and the pixel data against the container's real size.
bool CheckTopLevel(const uint8_t* container, uint32_t size, TopLevel& level)
{
    // Must come first: it establishes that the whole header is present, which the reads at offsets
    // 16 and 20 and the subtraction in the last message depend on.
    if (!ReadPvrHeader(container, size, &level.width, &level.height, &level.format))
    {
        LK_LOG("graphics", 3, "PVR: not a texture container of an accepted pixel type");
        return false;
    }
    if (level.format == kPvrtc4 || level.format == kPvrtc2)
    {
        LK_LOG("graphics", 3, "PVR: texture format %u is not supported by the device layer", level.format);
        return false;
    }
    if (level.width == 0 || level.height == 0 || level.width > lk::misc::imagelib::kMaxImageDimension ||
        level.height > lk::misc::imagelib::kMaxImageDimension)
    {
        LK_LOG("graphics", 3, "PVR: unsupported size %ux%u", level.width, level.height);
        return false;
    }
    // ETC1 is decoded to 32-bit pixels, which must fit the decoders' limits.
    if (level.format == kEtc1 && !lk::misc::imagelib::IsImageSizeAllowed(level.width, level.height))
    {
        LK_LOG("graphics", 3, "PVR: ETC1 picture of %ux%u is too large to decode", level.width, level.height);
        return false;
    }
    const uint32_t pixelType = container[16];
    // Computed in 64 bits so that large dimensions cannot wrap into a small size. A 256x256
    // picture at 2 bytes a pixel needs 131072 bytes; the declared size may be larger, since it
    // counts further levels.
    const uint64_t needed = TopLevelSize(pixelType, level.format, level.width, level.height);
    const uint32_t declared = ReadU32(container + 20);
    // The declared size covers every level the container holds: one beyond the file is a damaged container.
    if (needed == 0 || declared < needed || kPvrHeaderSize + uint64_t{declared} > size)
    {
        LK_LOG("graphics", 3,
               "PVR: %ux%u of format %u needs %llu bytes; the header declares %u, the container holds %u", level.width,
               level.height, level.format, static_cast<unsigned long long>(needed), declared, size - kPvrHeaderSize);
        return false;
    }
    // The narrowing loses nothing, because the needed size is at most the declared one, a 32-bit
    // value.
    level.size = static_cast<uint32_t>(needed);
    level.data = container + kPvrHeaderSize;
    return true;
}

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void WriteU16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// ETC1 blocks decoded by the ETC1 library into opaque blue-first pixels.
void DecodeEtc1(const uint8_t* in, uint32_t width, uint32_t height, uint8_t* out)
{
    // The library writes 3-byte pixels, red first, so they go through a temporary picture and are
    // then reordered and widened to 4 bytes.
    std::vector<uint8_t> rgb(size_t{width} * height * 3);
    etc1_decode_image(in, rgb.data(), width, height, 3, width * 3);
    for (size_t i = 0, n = size_t{width} * height; i < n; ++i)
    {
        out[i * 4] = rgb[i * 3 + 2];
        out[i * 4 + 1] = rgb[i * 3 + 1];
        out[i * 4 + 2] = rgb[i * 3];
        out[i * 4 + 3] = 255;
    }
}

// Red-first layouts turned into the device's blue-first ones with alpha on top.
void ConvertToDevice(uint32_t format, const uint8_t* in, uint32_t size, uint8_t* out)
{
    // Each conversion keeps the pixel size, so out needs as many bytes as in. A format without a
    // case leaves out untouched; GetPvrTopLevel calls this only for the three handled here.
    switch (format)
    {
    case kRgba8:
        for (uint32_t i = 0; i + 3 < size; i += 4)
        {
            out[i] = in[i + 2];
            out[i + 1] = in[i + 1];
            out[i + 2] = in[i];
            out[i + 3] = in[i + 3];
        }
        break;
    case kRgba4: // r g b a nibbles, high to low -> a r g b
        for (uint32_t i = 0; i + 1 < size; i += 2)
        {
            const uint32_t v = ReadU16(in + i);
            // Alpha moves from the lowest nibble to the highest: 0x1234 becomes 0x4123.
            WriteU16(out + i, ((v & 0xF) << 12) | (v >> 4));
        }
        break;
    case kRgba5551: // r5 g5 b5 a1 -> a1 r5 g5 b5
        for (uint32_t i = 0; i + 1 < size; i += 2)
        {
            const uint32_t v = ReadU16(in + i);
            // Alpha moves from the lowest bit to the highest: opaque red 0xF801 becomes 0xFC00.
            WriteU16(out + i, ((v & 1) << 15) | (v >> 1));
        }
        break;
    default:
        break;
    }
}

// The thread's decompression buffer, made on its first use.
uint8_t* StaticLzoBuffer()
{
    // Later calls on the same thread return the same address, so each small decompression
    // overwrites the one before it. The bytes start uninitialised.
    thread_local std::unique_ptr<uint8_t[]> buffer;
    if (!buffer)
        buffer = std::make_unique_for_overwrite<uint8_t[]>(kLzoStaticBufferSize);
    return buffer.get();
}
} // namespace

// A result equal to the argument means no conversion, and GetPvrTopLevel relies on exactly that
// test. A new mapping here needs a matching case in ConvertToDevice, or the converted pixels are
// never written.
uint32_t PvrDeliveredFormat(uint32_t format)
{
    switch (format)
    {
    case kRgba8:
        return kBgra8;
    case kRgba4:
        return kBgra4;
    case kRgba5551:
        return kBgra5551;
    case kEtc1:
        return kBgra8;
    default:
        return format;
    }
}

uint32_t PvrTypeToFormat(uint32_t pixelType)
{
    switch (pixelType)
    {
    case 0:
        return kBgra4;
    case 1:
        return kBgra5551;
    case 2:
    case 19:
        return kRgb565;
    case 5:
        return kBgra8;
    case 16:
        return kRgba4;
    case 17:
        return kRgba5551;
    case 18:
        return kRgba8;
    case 24:
        return kPvrtc2;
    case 25:
        return kPvrtc4;
    case 32:
        return kDxt1;
    case 34:
        return kDxt3;
    case 36:
        return kDxt5;
    case 54:
        return kEtc1;
    case 64:
        return kA8;
    default:
        return 0;
    }
}

// The outputs may be null and are written only on success. The height is stored before the width,
// and neither is limited here; CheckTopLevel does that.
bool ReadPvrHeader(const uint8_t* container, uint32_t size, uint32_t* width, uint32_t* height, uint32_t* format)
{
    if (container == nullptr || size < kPvrHeaderSize || std::memcmp(container + kTagOffset, "PVR!", 4) != 0)
        return false;
    const uint32_t textureFormat = PvrTypeToFormat(container[16]);
    if (textureFormat == 0)
        return false;
    if (width)
        *width = ReadU32(container + 8);
    if (height)
        *height = ReadU32(container + 4);
    if (format)
        *format = textureFormat;
    return true;
}

// On entry size is the block's length, on success the unpacked length. If allocated comes back
// true, the caller must release data with std::free; otherwise data is the thread's buffer and
// must not be freed. On failure data is null and size is unchanged.
bool DecompressLzoBlock(const uint8_t* block, uint32_t& size, uint8_t*& data, bool& allocated)
{
    static std::once_flag initOnce;
    static bool initialised = false;
    // Runs once for all threads. If it fails, every later call returns false.
    std::call_once(initOnce, [] { initialised = lzo_init() == LZO_E_OK; });
    data = nullptr;
    allocated = false;
    if (!initialised || block == nullptr || size < 8)
        return false;
    // The last 8 bytes are a trailer, not compressed data, and its final four hold the unpacked
    // size. A block of 108 bytes therefore has 100 bytes to decompress.
    const uint32_t declared = ReadU32(block + size - 4);
    if (declared > lk::misc::imagelib::kMaxImageBytes)
    {
        LK_LOG("graphics", 3, "LZO: declared size %u is too large", declared);
        return false;
    }
    uint8_t* out = nullptr;
    // A size equal to the buffer's still uses the buffer. The same comparison decides below
    // whether to free and what allocated reports, so all three must stay alike.
    if (declared > kLzoStaticBufferSize)
    {
        out = static_cast<uint8_t*>(std::malloc(declared));
        if (out == nullptr)
            return false;
    }
    else
        out = StaticLzoBuffer();
    // Goes in as the room available and comes out as the bytes written: a stream that unpacks to
    // more than it declared fails instead of running past the buffer.
    lzo_uint produced = declared;
    const int result = lzo1x_decompress_safe(block, size - 8, out, &produced, nullptr);
    if (result != LZO_E_OK)
    {
        LK_LOG("graphics", 3, "LZO: decompression failed (%d)", result);
        if (declared > kLzoStaticBufferSize)
            std::free(out);
        return false;
    }
    data = out;
    allocated = declared > kLzoStaticBufferSize;
    // The real length, which may be below the declared one; the container checks then measure
    // against it.
    size = static_cast<uint32_t>(produced);
    return true;
}

bool GetPvrTopLevel(const uint8_t* container, uint32_t size, PvrPixels& pixels)
{
    TopLevel level;
    if (!CheckTopLevel(container, size, level))
        return false;
    pixels.m_Width = level.width;
    pixels.m_Height = level.height;
    pixels.m_Size = level.size;
    pixels.m_Format = PvrDeliveredFormat(level.format);
    // The stored bytes are used directly, so the container must outlive pixels in this case.
    if (pixels.m_Format == level.format)
    {
        pixels.m_Pixels = level.data;
        return true;
    }
    if (level.format == kEtc1)
    {
        // The device has no ETC1 format: the blocks are decoded here.
        pixels.m_Size = level.width * level.height * 4;
        // ETC1 grows when decoded: 8x8 pixels go from 32 bytes to 256.
        pixels.m_Converted.resize(pixels.m_Size);
        DecodeEtc1(level.data, level.width, level.height, pixels.m_Converted.data());
    }
    else
    {
        pixels.m_Converted.resize(level.size);
        ConvertToDevice(level.format, level.data, level.size, pixels.m_Converted.data());
    }
    // Taken after the resize, which may move the storage.
    pixels.m_Pixels = pixels.m_Converted.data();
    return true;
}

namespace
{
// The container's bytes, read and decompressed as the name says; kept alive by pixels.
bool LoadContainer(const lk::fs::CPath& path, const uint8_t*& data, uint32_t& size, PvrPixels& pixels)
{
    // Bytes given by the caller take precedence; the file is read only when there are none. Both
    // data and size are replaced by what was loaded.
    if (data == nullptr || size == 0)
    {
        if (!lk::fs::GetFileAccess()->ReadFile(path, pixels.m_File))
            return false;
        data = pixels.m_File.data;
        size = pixels.m_File.size;
    }
    if (!IsLzoName(path))
        return true;
    uint8_t* decompressed = nullptr;
    bool allocated = false;
    if (!DecompressLzoBlock(data, size, decompressed, allocated))
        return false;
    // Only a block from malloc is handed over to pixels; the thread's buffer keeps its own owner.
    if (allocated)
        pixels.m_Decompressed.reset(decompressed);
    data = decompressed;
    return true;
}
} // namespace

bool LoadPvrPixels(const lk::fs::CPath& path, const uint8_t* data, uint32_t size, PvrPixels& pixels)
{
    // The order matters: loading rewrites the local data and size that the second call then reads.
    return LoadContainer(path, data, size, pixels) && GetPvrTopLevel(data, size, pixels);
}

bool GetPvrInfo(const lk::fs::CPath& path, uint32_t& width, uint32_t& height, uint32_t& format, const uint8_t* data,
                uint32_t size)
{
    // Holds the loaded bytes just long enough for the check. For an LZO name the whole container
    // is unpacked even though only the header's values are returned, and this can overwrite the
    // thread's buffer.
    PvrPixels pixels;
    TopLevel level;
    if (!LoadContainer(path, data, size, pixels) || !CheckTopLevel(data, size, level))
        return false;
    width = level.width;
    height = level.height;
    format = PvrDeliveredFormat(level.format);
    return true;
}
} // namespace lk::graphics
