#pragma once
// The geometry block of a bitmap font: metrics, padding, the glyph records sorted by code and each glyph's
// kerning pairs. Packed packages store it as the font's geometry file (little-endian, 48-byte header, 36-byte glyph
// records, 4-byte kerning pairs); here it is an ordinary object, read from and written to that form field by field.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lk::fonts
{
constexpr uint32_t kGeometryMagic = 0x02544E46; // "FNT" and version 2
constexpr uint32_t kGeometryHeaderSize = 48;
constexpr uint32_t kGlyphRecordSize = 36;
constexpr uint32_t kKerningPairSize = 4;

struct FontMetrics
{
    int32_t pixHeight = 0;
    int32_t spaceWidth = 0;
    int32_t lineSpacing = 0;
    int32_t symbolGap = 0;
    int32_t baseline = 0;
    // Left, right, top, bottom.
    int32_t padding[4] = {0, 0, 0, 0};
};

// Metrics and padding are pixel sizes: a value beyond 16 bits is damaged data, and layout adds them up per line.
[[nodiscard]] bool MetricsInRange(const FontMetrics& metrics);

struct GlyphRecord
{
    uint16_t code = 0;
    uint8_t advance = 0;
    int8_t topOffset = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    float u = 0.0f;
    float v = 0.0f;
    float rightU = 0.0f;
    float bottomV = 0.0f;
    uint32_t kerningCount = 0;
    // Index of the glyph's first pair in the block's pair list (the stored form holds its byte offset).
    uint32_t kerningFirst = 0;
};

struct KerningPair
{
    uint16_t preceding = 0;
    int16_t value = 0;
};

class CGeometryBlock
{
public:
    FontMetrics metrics;
    // Ascending codes, no duplicates.
    std::vector<GlyphRecord> glyphs;
    // Glyph after glyph in record order, each glyph's pairs ascending by the preceding code.
    std::vector<KerningPair> kerning;

    // The record of a code, or null.
    const GlyphRecord* Find(uint16_t code) const;
    // The kerning of a record of this block when the character precedes it; 0 when the pair is not listed.
    int32_t GetKerning(const GlyphRecord& record, uint16_t preceding) const;
    // Size of the stored form.
    size_t GetStoredSize() const;
};

// Reads a stored block after checking it all: magic, the declared size against the bytes, metrics in range, the
// glyph count against the size, ascending codes, each glyph's kerning range inside the pair area on a pair boundary,
// ascending pairs. False (logged on "font") and the block untouched when any of that fails.
[[nodiscard]] bool ReadGeometryBlock(const uint8_t* data, size_t size, CGeometryBlock& out);
// The stored form of a block.
void WriteGeometryBlock(const CGeometryBlock& block, std::vector<uint8_t>& out);
} // namespace lk::fonts
