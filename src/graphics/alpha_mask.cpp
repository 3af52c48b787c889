/*
 * Turns images into run-length opacity masks, stores them singly or many to a block, and answers
 * whether a pixel is opaque straight from the stored bytes. EncodeMask makes a record and its
 * runs; WriteAlphamasksBindump or WriteMaskCacheFile lays them out through AlphaMaskInfo::Write,
 * and ReadMaskCacheFile brings a single mask back. TestBindumpPixel uses the run offsets as
 * stored, so a block must have passed CheckAlphamasksBindump first. That check and
 * ReadMaskCacheFile both rely on CheckMaskRuns, which holds the runs to the form EncodeMask
 * produces.
 */
#include "graphics/alpha_mask.h"

#include <algorithm>

#include "core/diag/log.h"
#include "core/misc/little_endian.h"

namespace lk::res
{
using lk::misc::GetU16;
using lk::misc::GetU32;
using lk::misc::PutU16;
using lk::misc::PutU32;

namespace
{
constexpr size_t kNameSize = lk::String<char, 88>::kByteSize;
constexpr uint16_t kRunLengthMask = 0x7FFF;
constexpr uint16_t kRunOpaque = 0x8000;

// A missing pixel block or a point outside the image counts as transparent, which lets EncodeMask
// ask for pixel (0, 0) even of an empty image.
bool IsOpaque(const MaskPixels& image, uint32_t x, uint32_t y)
{
    if (!image.pixels || x >= image.width || y >= image.height)
        return false;
    return (image.pixels[size_t{y} * image.width + x] >> 24) != 0;
}

// The count must not exceed 0x7FFF, or it would spill into the opaque bit; 5 opaque pixels give
// 0x8005, 5 transparent ones 0x0005.
uint16_t RunWord(uint32_t count, uint8_t value)
{
    return static_cast<uint16_t>(count | (value ? kRunOpaque : 0u));
}

// Fails when the record would reach past the block's end, so a caller may pass an index it has not
// compared with the record count.
bool RecordAt(const uint8_t* data, size_t size, uint32_t index, AlphaMaskInfo& info)
{
    const size_t at = kAlphamasksHeaderSize + size_t{index} * AlphaMaskInfo::kSize;
    return at + AlphaMaskInfo::kSize <= size && info.Read(data + at, size - at);
}

// The order of String::Compare between a stored record's name and a key, read in place: queries search many
// records and copy only the one they find. 2 when the record lies outside the block or its name is malformed.
int CompareStoredName(const uint8_t* data, size_t size, uint32_t index, const lk::String<char, 88>& key)
{
    const size_t at = kAlphamasksHeaderSize + size_t{index} * AlphaMaskInfo::kSize;
    if (at + AlphaMaskInfo::kSize > size)
        return 2;
    // The loop below reads the stored characters up to this length, so it has to be bounded first.
    const size_t length = GetU16(data + at);
    if (length > lk::String<char, 88>::kMaxLength)
        return 2;
    const uint8_t* chars = data + at + 8;
    const char* text = key.c_str();
    for (size_t i = 0;; ++i)
    {
        // Past its length the stored name reads as 0, like the key's terminator, so a shorter name
        // sorts first: "ab" against the key "abc" compares 0 with 'c' and gives -1. The loop ends
        // at the key's terminator at the latest, because there the bytes either differ or are both
        // 0.
        const uint8_t a = i < length ? chars[i] : 0;
        const auto b = static_cast<uint8_t>(text[i]);
        if (a != b)
            return a < b ? -1 : 1;
        if (a == 0)
            return 0;
    }
}

int32_t TestRecord(const AlphaMaskInfo& info, const uint8_t* runs, int32_t x, int32_t y)
{
    // A uniform record is answered before the runs pointer is touched, as it has no runs to read.
    if (info.uniform)
        return info.value ? 2 : 1;
    // Coordinates are not clipped: a point past the row's end reads on in the next row, a negative index is
    // huge as unsigned and lies past every run.
    const uint32_t ux = static_cast<uint32_t>(x);
    const uint32_t uy = static_cast<uint32_t>(y);
    // The pixel's position in scan order, row by row for 1 and column by column otherwise. In a
    // row-ordered mask 4 wide, (1, 2) is 4 * 2 + 1 = 9; with runs of 5 transparent and 7 opaque
    // the sums are 5 and 12, and 12 is the first above 9, so the answer is 2.
    const uint32_t index = info.scanOrder == 1 ? info.width * uy + ux : info.height * ux + uy;
    uint64_t sum = 0;
    for (uint32_t at = 0; at + 2 <= info.size; at += 2)
    {
        const uint16_t word = GetU16(runs + at);
        sum += word & kRunLengthMask;
        if (sum > index)
            return (word & kRunOpaque) ? 2 : 1;
    }
    // Positions behind the last run count as transparent, not as a missing mask.
    return 1;
}
} // namespace

// Writes exactly kSize bytes without a bounds check, so the caller must provide that much room.
// The layout has to stay in step with Read.
void AlphaMaskInfo::Write(uint8_t* out) const
{
    // The hash is refreshed first because WriteTo stores the name right after.
    name.UpdateHash();
    name.WriteTo(out);
    PutU16(out + 96, width);
    PutU16(out + 98, height);
    PutU32(out + 100, offset);
    PutU32(out + 104, size);
    out[108] = uniform;
    out[109] = value;
    out[110] = scanOrder;
    out[111] = reserved;
}

// The numbers are read only once the length and the name have passed, so a failed read leaves them
// as they were.
bool AlphaMaskInfo::Read(const uint8_t* in, size_t available)
{
    if (!in || available < kSize || !name.ReadFrom(in, kNameSize))
        return false;
    width = GetU16(in + 96);
    height = GetU16(in + 98);
    offset = GetU32(in + 100);
    size = GetU32(in + 104);
    uniform = in[108];
    value = in[109];
    scanOrder = in[110];
    reserved = in[111];
    return true;
}

// Runs go on across row ends. A 4 x 2 image with two transparent, three opaque and three
// transparent pixels in row order becomes 0x0002, 0x8003, 0x0003, whose lengths add up to the 8
// pixels CheckMaskRuns expects.
EncodedMask EncodeMask(const lk::String<char, 88>& name, const MaskPixels& image)
{
    EncodedMask mask;
    uint8_t value = IsOpaque(image, 0, 0) ? 1 : 0;
    // The value variable changes with each run, so the first pixel's is kept apart; for a uniform
    // image it stands for every pixel.
    const uint8_t first = value;
    uint32_t count = 0;
    bool uniform = true;
    for (uint32_t y = 0; y < image.height; ++y)
    {
        for (uint32_t x = 0; x < image.width; ++x)
        {
            // A full run is written before the next pixel is counted. 40000 opaque pixels in a
            // mixed image become 0xFFFF (32767) and 0x9C41 (7233), two neighbouring runs of the
            // same value.
            if (count == kMaxMaskRun)
            {
                mask.runs.push_back(RunWord(count, value));
                count = 0;
            }
            const uint8_t pixel = IsOpaque(image, x, y) ? 1 : 0;
            if (pixel == value)
            {
                ++count;
                continue;
            }
            uniform = false;
            // The count is 0 here when a full run was just written and the pixel value changes at
            // once; a run of length 0 would be refused by CheckMaskRuns.
            if (count > 0)
                mask.runs.push_back(RunWord(count, value));
            value = pixel;
            count = 1;
        }
    }
    if (count > 0)
        mask.runs.push_back(RunWord(count, value));
    // Even a uniform image has collected runs by now, unless it is empty; its record's value alone
    // answers queries, so they are dropped.
    if (uniform)
        mask.runs.clear();
    mask.info.name = name;
    mask.info.width = image.width;
    mask.info.height = image.height;
    mask.info.uniform = uniform ? 1 : 0;
    mask.info.value = first;
    mask.info.scanOrder = 1;
    mask.info.size = static_cast<uint32_t>(mask.runs.size() * 2);
    return mask;
}

bool CheckMaskRuns(const AlphaMaskInfo& info, const uint8_t* runs, size_t available)
{
    if (info.uniform)
        return true;
    // The size is held against the available bytes before any word is read.
    if (info.size == 0 || info.size % 2 != 0 || info.size > available)
        return false;
    uint64_t sum = 0;
    for (uint32_t at = 0; at < info.size; at += 2)
    {
        const uint16_t length = GetU16(runs + at) & kRunLengthMask;
        if (length == 0)
            return false;
        sum += length;
    }
    return sum == uint64_t{info.width} * info.height;
}

Result CheckAlphamasksBindump(const uint8_t* data, size_t size, const char* assetName)
{
    if (!data || size < 4)
    {
        LK_LOG("res", 3, "Textures alpha bindump '%s' is too short to hold its header (%zu bytes)",
               assetName ? assetName : "", data ? size : size_t{0});
        return kInvalidAsset;
    }
    // The magic covers all four bytes and its top byte is the revision, so a block of another
    // revision fails here too; data[3] is that byte.
    if (GetU32(data) != kAlphamasksMagic)
    {
        LK_LOG("res", 3,
               "Textures alpha bindump is corrupted or has another version. Current revision: %u, bindump's "
               "revision%u",
               static_cast<unsigned>(kAlphamasksRevision), static_cast<unsigned>(data[3]));
        return kInvalidAsset;
    }
    Result result = kOk;
    // A block of 4 to 7 bytes can match the magic yet has no room for the count, so the count is
    // not read and the block is refused below. With 64 bits, the largest 32-bit count times the
    // record size cannot wrap.
    const uint64_t count = size >= kAlphamasksHeaderSize ? GetU32(data + 4) : 0;
    const uint64_t runsStart = kAlphamasksHeaderSize + count * AlphaMaskInfo::kSize;
    if (size < kAlphamasksHeaderSize || runsStart > size)
        result = kBadData;
    AlphaMaskInfo previous;
    for (uint32_t i = 0; result == kOk && i < count; ++i)
    {
        AlphaMaskInfo info;
        // The binary search in TestBindumpPixel depends on this order. Equal neighbouring names
        // are accepted.
        if (!RecordAt(data, size, i, info) || (i > 0 && info.name.Compare(previous.name) < 0))
        {
            result = kBadData;
            break;
        }
        // The end of the runs is tested before CheckMaskRuns is called, so that size - info.offset
        // cannot wrap. A uniform record's offset and size are not examined.
        if (!info.uniform && (info.offset < runsStart || uint64_t{info.offset} + info.size > size ||
                              !CheckMaskRuns(info, data + info.offset, size - info.offset)))
            result = kBadData;
        previous = info;
    }
    if (result != kOk)
        LK_LOG("res", 3, "Textures alpha bindump '%s' is malformed", assetName ? assetName : "");
    return result;
}

int32_t TestBindumpPixel(const uint8_t* data, size_t size, const lk::String<char, 88>& name, int32_t x, int32_t y)
{
    if (!data || size < kAlphamasksHeaderSize)
        return 0;
    const uint32_t count = GetU32(data + 4);
    if (count == 0)
        return 0;
    int64_t lo = 0;
    // Signed 64-bit bounds let hi drop to -1 when the name sorts before the first record.
    int64_t hi = int64_t{count} - 1;
    int64_t found = -1;
    while (lo <= hi)
    {
        const int64_t mid = (lo + hi) / 2;
        const int order = CompareStoredName(data, size, static_cast<uint32_t>(mid), name);
        if (order == 2)
            return 0;
        if (order == 0)
        {
            found = mid;
            break;
        }
        if (order > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    if (found < 0 && lo < count && CompareStoredName(data, size, static_cast<uint32_t>(lo), name) == 0)
        found = lo;
    AlphaMaskInfo info;
    if (found < 0 || !RecordAt(data, size, static_cast<uint32_t>(found), info))
        return 0;
    return TestRecord(info, data + info.offset, x, y);
}

std::vector<uint8_t> WriteAlphamasksBindump(std::vector<EncodedMask> masks)
{
    // A stable sort keeps masks of equal name in the order they were given.
    std::stable_sort(masks.begin(), masks.end(),
                     [](const EncodedMask& a, const EncodedMask& b) { return a.info.name.Compare(b.info.name) < 0; });
    size_t total = kAlphamasksHeaderSize + masks.size() * AlphaMaskInfo::kSize;
    for (const EncodedMask& mask : masks)
        total += mask.runs.size() * 2;
    std::vector<uint8_t> out(total, 0);
    PutU32(out.data(), kAlphamasksMagic);
    PutU32(out.data() + 4, static_cast<uint32_t>(masks.size()));
    // Runs are packed behind the last record in record order. Two masks with 3 and 0 runs start
    // them at 8 + 2 * 112 = 232; the first gets offset 232 and size 6, the second offset 0 and
    // size 0.
    size_t end = kAlphamasksHeaderSize + masks.size() * AlphaMaskInfo::kSize;
    for (size_t i = 0; i < masks.size(); ++i)
    {
        AlphaMaskInfo info = masks[i].info;
        info.size = static_cast<uint32_t>(masks[i].runs.size() * 2);
        info.offset = 0;
        if (!masks[i].runs.empty())
        {
            info.offset = static_cast<uint32_t>(end);
            for (uint16_t word : masks[i].runs)
            {
                PutU16(out.data() + end, word);
                end += 2;
            }
        }
        info.Write(out.data() + kAlphamasksHeaderSize + i * AlphaMaskInfo::kSize);
    }
    return out;
}

std::vector<uint8_t> WriteMaskCacheFile(const EncodedMask& mask)
{
    std::vector<uint8_t> out(AlphaMaskInfo::kSize + mask.runs.size() * 2, 0);
    AlphaMaskInfo info = mask.info;
    info.offset = 0;
    info.size = static_cast<uint32_t>(mask.runs.size() * 2);
    info.Write(out.data());
    for (size_t i = 0; i < mask.runs.size(); ++i)
        PutU16(out.data() + AlphaMaskInfo::kSize + 2 * i, mask.runs[i]);
    return out;
}

bool ReadMaskCacheFile(const uint8_t* data, size_t size, const lk::String<char, 88>& name, EncodedMask& out)
{
    // Cleared first, so after a refusal the caller holds an empty mask rather than an earlier one.
    out = EncodedMask();
    AlphaMaskInfo info;
    // Read comes first because the comparison with the file size needs the record's size field.
    if (!info.Read(data, size) || size != AlphaMaskInfo::kSize + uint64_t{info.size} || !info.name.Equals(name))
        return false;
    const uint8_t* runs = data + AlphaMaskInfo::kSize;
    if (info.uniform)
    {
        // A uniform record keeps no runs, whatever its size field says.
        info.size = 0;
    }
    else if (!CheckMaskRuns(info, runs, size - AlphaMaskInfo::kSize))
    {
        return false;
    }
    out.info = info;
    out.info.offset = 0;
    out.runs.resize(info.size / 2);
    for (size_t i = 0; i < out.runs.size(); ++i)
        out.runs[i] = GetU16(runs + 2 * i);
    return true;
}
} // namespace lk::res
