// Our own BMP reader: 1, 4 and 8 bits with a palette, 16 and 32 bits plain or with bit masks, 24 bits; bottom-up
// and top-down rows. Compressed (run-length) pictures are refused. Each pixel's alpha is 255 minus the reader's
// alpha value, which is the fourth byte of a plain 32-bit pixel (a reserved byte, normally 0: such pictures are
// opaque), the alpha mask's value where one is given, and 0 otherwise.
#include <algorithm>
#include <bit>

#include "core/diag/log.h"
#include "imagelib/decoders.h"

namespace lk::misc::imagelib
{
namespace
{
// Turns the bytes of a BMP file into 32-bit pixels, top row first. ReadLayout checks the headers
// and records in a BmpLayout where palette, masks and pixel rows lie. ConvertRow has no bounds
// checks beyond the palette index, so it may run only after ReadLayout succeeded with forPixels
// true. GetInfo needs just the size and stops ReadLayout early; Decode takes the full path and
// converts row by row.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;

// Built byte by byte, low byte first, so neither alignment nor the host's byte order matters. The
// caller must have checked that the bytes exist.
uint32_t ReadU16(const uint8_t* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8);
}

uint32_t ReadU32(const uint8_t* p)
{
    return ReadU16(p) | (ReadU16(p + 2) << 16);
}

// One channel under a bit mask, scaled to 8 bits.
struct Channel
{
    uint32_t mask = 0;
    uint32_t shift = 0;
    // Largest value the shifted channel can hold: mask 0x03E0 gives shift 5 and max 31.
    uint32_t max = 0;

    explicit Channel(uint32_t m = 0) : mask(m)
    {
        // An empty mask keeps max at 0, and Get returns before it would divide by it.
        if (m == 0)
            return;
        shift = static_cast<uint32_t>(std::countr_zero(m));
        max = m >> shift;
    }
    uint32_t Get(uint32_t pixel) const
    {
        if (mask == 0)
            return 0;
        // Adding max / 2 rounds to nearest: 16 of 31 gives (4080 + 15) / 31 = 132. The product is
        // 64-bit because a wide mask times 255 overflows 32 bits.
        return static_cast<uint32_t>((uint64_t{(pixel & mask) >> shift} * 255 + max / 2) / max);
    }
};

// Offsets count from the start of the file, not from the header.
struct BmpLayout
{
    uint32_t width = 0;
    uint32_t height = 0;
    bool topDown = false;
    uint32_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t dataOffset = 0;
    uint32_t stride = 0;
    uint32_t paletteOffset = 0;
    uint32_t paletteEntrySize = 4;
    uint32_t paletteCount = 0;
    Channel red, green, blue, alpha;
    bool plain32 = false;
};

bool Fail(const char* what)
{
    LK_LOG("imagelib", 3, "BMP: %s", what);
    return false;
}

bool ReadLayout(const uint8_t* data, uint32_t size, BmpLayout& layout, bool forPixels)
{
    if (data == nullptr || size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M')
        return Fail("not a BMP file");
    layout.dataOffset = ReadU32(data + 10);
    const uint32_t headerSize = ReadU32(data + kFileHeaderSize);
    // Written as a subtraction because adding to a huge headerSize could wrap; size is already
    // known to be at least 26.
    if (headerSize < 12 || headerSize > size - kFileHeaderSize)
        return Fail("bad header size");
    const uint8_t* h = data + kFileHeaderSize;
    int64_t width = 0;
    int64_t height = 0;
    if (headerSize == 12)
    {
        // This short header has unsigned 16-bit sizes, so its rows are always bottom-up.
        width = ReadU16(h + 4);
        height = ReadU16(h + 6);
        layout.bitCount = ReadU16(h + 10);
        layout.paletteEntrySize = 3;
    }
    else if (headerSize >= 40)
    {
        // The cast to int32_t keeps the sign when widening; in 64 bits even the lowest 32-bit
        // height can be negated below.
        width = static_cast<int32_t>(ReadU32(h + 4));
        height = static_cast<int32_t>(ReadU32(h + 8));
        layout.bitCount = ReadU16(h + 14);
        layout.compression = ReadU32(h + 16);
        layout.paletteCount = ReadU32(h + 32);
    }
    else
        return Fail("bad header size");
    layout.topDown = height < 0;
    if (height < 0)
        height = -height;
    if (width <= 0 || height <= 0 || width > kMaxImageDimension || height > kMaxImageDimension)
        return Fail("bad picture size");
    layout.width = static_cast<uint32_t>(width);
    layout.height = static_cast<uint32_t>(height);
    // GetInfo ends here, so it can succeed on a picture whose depth, compression or pixel data
    // Decode then refuses.
    if (!forPixels)
        return true;

    const uint32_t bits = layout.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Fail("unsupported bit count");
    if (layout.compression != kRgb && !(layout.compression == kBitFields && (bits == 16 || bits == 32)))
        return Fail("unsupported compression");

    uint64_t tableEnd = kFileHeaderSize + uint64_t{headerSize};
    if (layout.compression == kBitFields)
    {
        // A 40-byte header is followed by the three masks; longer headers hold them (and alpha from 56 bytes).
        const uint64_t masksAt = headerSize == 40 ? tableEnd : kFileHeaderSize + 40;
        if (headerSize == 40)
            tableEnd += 12;
        if (masksAt + 12 > size)
            return Fail("truncated bit masks");
        layout.red = Channel(ReadU32(data + masksAt));
        layout.green = Channel(ReadU32(data + masksAt + 4));
        layout.blue = Channel(ReadU32(data + masksAt + 8));
        // No further size check is needed: the alpha mask ends at byte 70, which is 14 + 56 and so
        // inside the header checked above.
        if (headerSize >= 56)
            layout.alpha = Channel(ReadU32(data + masksAt + 12));
        if (layout.red.mask == 0 && layout.green.mask == 0 && layout.blue.mask == 0)
            return Fail("empty bit masks");
    }
    else if (bits == 16)
    {
        layout.red = Channel(0x7C00);
        layout.green = Channel(0x03E0);
        layout.blue = Channel(0x001F);
    }
    layout.plain32 = bits == 32 && layout.compression == kRgb;

    if (bits <= 8)
    {
        // Without a declared count the palette fills the room before the pixels, up to 2^bits entries.
        const uint32_t most = 1u << bits;
        // With pixels at 118, the table at 54 and 4-byte entries, this gives 64 / 4 = 16 colours.
        if (layout.paletteCount == 0 && layout.dataOffset > tableEnd)
            layout.paletteCount = static_cast<uint32_t>((layout.dataOffset - tableEnd) / layout.paletteEntrySize);
        if (layout.paletteCount == 0 || layout.paletteCount > most)
            layout.paletteCount = most;
        layout.paletteOffset = static_cast<uint32_t>(tableEnd);
        const uint64_t paletteEnd = tableEnd + uint64_t{layout.paletteCount} * layout.paletteEntrySize;
        if (paletteEnd > size)
            return Fail("truncated palette");
    }
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits take 15 bytes and get a stride of
    // 16.
    layout.stride = static_cast<uint32_t>((uint64_t{layout.width} * bits + 31) / 32 * 4);
    if (uint64_t{layout.dataOffset} + uint64_t{layout.stride} * layout.height > size)
        return Fail("truncated pixel data");
    return true;
}

// Each argument must fit in 8 bits or it spills into its neighbour. The result has alpha in the
// top byte, then red, green and blue.
uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t readerAlpha)
{
    return ((255 - readerAlpha) << 24) | (r << 16) | (g << 8) | b;
}

void ConvertRow(const uint8_t* row, const BmpLayout& layout, const uint8_t* data, uint32_t* out)
{
    const uint32_t bits = layout.bitCount;
    for (uint32_t x = 0; x < layout.width; ++x)
    {
        if (bits <= 8)
        {
            const uint32_t bitPos = x * bits;
            // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 takes the upper half
            // of byte 1 (shift 4) and x = 3 the lower half (shift 0).
            const uint32_t index = (row[bitPos / 8] >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
            // A short palette can leave indices without an entry; these become opaque black
            // instead of reading past the table.
            if (index >= layout.paletteCount)
            {
                out[x] = Pack(0, 0, 0, 0);
                continue;
            }
            const uint8_t* entry = data + layout.paletteOffset + index * layout.paletteEntrySize;
            out[x] = Pack(entry[2], entry[1], entry[0], 0);
        }
        else if (bits == 24)
        {
            const uint8_t* p = row + 3 * x;
            out[x] = Pack(p[2], p[1], p[0], 0);
        }
        else if (layout.plain32)
        {
            const uint8_t* p = row + 4 * x;
            out[x] = Pack(p[2], p[1], p[0], p[3]);
        }
        else
        {
            const uint32_t pixel = bits == 16 ? ReadU16(row + 2 * x) : ReadU32(row + 4 * x);
            out[x] =
                Pack(layout.red.Get(pixel), layout.green.Get(pixel), layout.blue.Get(pixel), layout.alpha.Get(pixel));
        }
    }
}
} // namespace

bool CBmpDecoder::GetInfo(const lk::fs::FileData& data, uint32_t& width, uint32_t& height)
{
    SetData(data);
    BmpLayout layout;
    if (!ReadLayout(m_Data, m_DataSize, layout, false))
        return false;
    width = layout.width;
    height = layout.height;
    return true;
}

bool CBmpDecoder::Decode(const lk::fs::FileData& data, CImageData& image)
{
    image.Release();
    SetData(data);
    BmpLayout layout;
    // The size limit must be tested before the resize below allocates, and after ReadLayout has
    // filled in the size.
    if (!ReadLayout(m_Data, m_DataSize, layout, true) || !IsImageSizeAllowed(layout.width, layout.height))
        return false;
    image.m_Pixels.resize(static_cast<size_t>(layout.width) * layout.height);
    for (uint32_t y = 0; y < layout.height; ++y)
    {
        // Bottom-up files store the last row first: with 4 rows, output row 0 comes from stored
        // row 3.
        const uint32_t stored = layout.topDown ? y : layout.height - 1 - y;
        ConvertRow(m_Data + layout.dataOffset + static_cast<size_t>(stored) * layout.stride, layout, m_Data,
                   image.m_Pixels.data() + static_cast<size_t>(y) * layout.width);
    }
    image.m_Width = layout.width;
    image.m_Height = layout.height;
    image.m_FrameCount = 1;
    return true;
}
} // namespace lk::misc::imagelib
