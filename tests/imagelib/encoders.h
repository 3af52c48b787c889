#pragma once
// Pictures made with the same libraries' encoders the decoders use, held in memory (tests and benchmarks).
#include <cstdint>
#include <string>
#include <vector>

#include "core/fs/file_data.h"

namespace lk::test
{
using Bytes = std::vector<uint8_t>;

// A record over bytes that the test keeps (kind 1, never released through the record).
inline lk::fs::FileData View(const Bytes& bytes)
{
    return {bytes.data(), static_cast<uint32_t>(bytes.size()), lk::fs::kFileDataHeap};
}

// libpng: rows of packed samples for the colour type and bit depth; a palette (RGB triples) and tRNS entries.
Bytes EncodePng(uint32_t width, uint32_t height, int colorType, int bitDepth, const Bytes& samples,
                const Bytes& palette = {}, const Bytes& transparency = {}, bool interlaced = false);
// How 4 samples per pixel are stored: CMYK with Adobe's marker (the samples given as stored: Adobe's writers store
// the inks inverted), CMYK without the marker (the inks themselves), or Adobe's YCCK made from the samples.
enum class JpegInks
{
    AdobeCmyk,
    PlainCmyk,
    AdobeYcck
};
// libjpeg: components 1 (grey), 3 (RGB) or 4 (CMYK) samples per pixel.
Bytes EncodeJpeg(uint32_t width, uint32_t height, int components, const Bytes& samples, int quality = 95,
                 JpegInks inks = JpegInks::AdobeCmyk);

struct GifFrame
{
    int left = 0, top = 0, width = 0, height = 0;
    Bytes indexes;
    Bytes localPalette; // RGB triples; empty for the global one
    bool interlaced = false;
    // Graphic control extension: written when hasControl.
    bool hasControl = false;
    uint8_t flags = 0;
    uint16_t delay = 0;
    uint8_t transparentIndex = 0;
};
// giflib: a GIF89a screen with a global palette (RGB triples, a power of two entries) and frames.
Bytes EncodeGif(int width, int height, const Bytes& globalPalette, const std::vector<GifFrame>& frames,
                int background = 0);

// A BMP of 24 or 32 bits from 0xAARRGGBB words (32 bits store the words' bytes as they are).
Bytes EncodeBmp(uint32_t width, uint32_t height, int bits, const std::vector<uint32_t>& pixels, bool topDown);

// A BMP with a 40-byte header (or the 12-byte core header): masks (after a 40-byte header, for bit fields) and
// palette entries (4 bytes each, 3 with the core header) as given, then the stored rows, each padded to 4 bytes.
Bytes EncodeBmpRaw(uint32_t headerSize, int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                   const std::vector<uint32_t>& masks, const Bytes& palette, const std::vector<Bytes>& storedRows);

struct J2kComponent
{
    uint32_t dx = 1, dy = 1;
    // ceil((x0 + width) / dx) - ceil(x0 / dx) by ceil((y0 + height) / dy) - ceil(y0 / dy): the codec's own count
    std::vector<int32_t> samples;
    uint32_t precision = 8;
};
// OpenJPEG: a JP2 file (or a codestream) of unsigned components in the given colour space, losslessly; the
// picture's area starts at (x0, y0) on the reference grid.
Bytes EncodeJpeg2k(uint32_t width, uint32_t height, const std::vector<J2kComponent>& components, int colorSpace,
                   bool jp2 = true, uint32_t x0 = 0, uint32_t y0 = 0);

// The reference library's own view of a JPEG 2000 file: its components' placement and size after decoding.
struct J2kComponentGeometry
{
    uint32_t x0, y0, w, h;
    bool operator==(const J2kComponentGeometry&) const = default;
};
std::vector<J2kComponentGeometry> DecodeJpeg2kGeometry(const Bytes& file, bool jp2 = true);

// A version 2 PVR container: header, then the data; declaredSize defaults to the data's size.
Bytes MakePvr(uint32_t pixelType, uint32_t width, uint32_t height, const Bytes& data, int64_t declaredSize = -1);
// The ETC1 library: blocks of width x height RGB samples.
Bytes EncodeEtc1(uint32_t width, uint32_t height, const Bytes& rgb);
// LZO1X-compressed block with the 8-byte trailer (4 unused bytes, the uncompressed size).
Bytes CompressLzo(const Bytes& data);

} // namespace lk::test
