#pragma once
// Run-length opacity masks of images: one record per image (AlphaMaskInfo, 112 bytes as stored) and its runs of
// 16-bit words (bits 0-14 a length, bit 15 opaque). A textures alpha bindump ("APH", revision 2) holds the
// records of many images sorted by name, then their runs; a ".alphabindump" cache file holds one record (offset 0)
// followed directly by its runs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/misc/fixed_string.h"
#include "core/misc/result_codes.h"

namespace lk::res
{
constexpr uint32_t kAlphamasksMagic = 0x02485041;
constexpr uint8_t kAlphamasksRevision = 2;
constexpr uint32_t kAlphamasksHeaderSize = 8;
constexpr uint16_t kMaxMaskRun = 0x7FFF;

struct AlphaMaskInfo
{
    static constexpr size_t kSize = 112;

    lk::String<char, 88> name;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    uint8_t uniform = 0;
    uint8_t value = 0;
    uint8_t scanOrder = 1;
    uint8_t reserved = 0;

    // The stored image; the name's hash is computed and its tail written as zeros.
    void Write(uint8_t* out) const;
    // False when the buffer is short or the name is malformed.
    [[nodiscard]] bool Read(const uint8_t* in, size_t available);
};

// An image's pixels as the masks read them: 32-bit values row by row, a pixel opaque when its alpha (the top
// byte, the fourth byte in memory) is not zero.
struct MaskPixels
{
    const uint32_t* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
};

// A record and its run words.
struct EncodedMask
{
    AlphaMaskInfo info;
    std::vector<uint16_t> runs;
};

// Encodes an image row by row; a missing pixel block counts as all transparent.
EncodedMask EncodeMask(const lk::String<char, 88>& name, const MaskPixels& image);

// Checks a record's runs against its size: an even byte count, no run of length 0 and lengths adding up to
// exactly width x height; a uniform record holds none.
[[nodiscard]] bool CheckMaskRuns(const AlphaMaskInfo& info, const uint8_t* runs, size_t available);

// Checks a whole bindump before any query reads it: magic and revision (logged as the revision message), the
// records inside the block in ascending name order, every run block inside the block after the records and
// consistent with its record. 0, 0x80000004 for a wrong magic or revision, 0x80000006 for a malformed block.
[[nodiscard]] Result CheckAlphamasksBindump(const uint8_t* data, size_t size, const char* assetName);

// A query on a checked bindump: 0 when it holds no record of the name, 1 transparent, 2 opaque.
int32_t TestBindumpPixel(const uint8_t* data, size_t size, const lk::String<char, 88>& name, int32_t x, int32_t y);

// Builds a bindump from records and their runs (sorted by name here), filling in the run offsets.
std::vector<uint8_t> WriteAlphamasksBindump(std::vector<EncodedMask> masks);

// A cache file's bytes: the record (offset 0) and its runs.
std::vector<uint8_t> WriteMaskCacheFile(const EncodedMask& mask);
// Reads a cache file, refusing one whose size disagrees with its record, whose runs are inconsistent or that
// belongs to another image.
[[nodiscard]] bool ReadMaskCacheFile(const uint8_t* data, size_t size, const lk::String<char, 88>& name,
                                     EncodedMask& out);
} // namespace lk::res
