/*
 * Searches glyph blocks in memory and converts them to and from their stored bytes. The stored
 * form is a header, the glyph records, then kerning pairs up to the declared size. A glyph's pairs
 * are located by a byte offset from the block's start when stored and by an index in memory.
 * Lookups are binary searches, so the reader refuses codes or pairs that are out of order.
 */
#include "graphics/fonts/geometry_block.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/diag/log.h"
#include "core/misc/little_endian.h"

namespace lk::fonts
{
namespace
{
using lk::misc::GetF32;
using lk::misc::GetI16;
using lk::misc::GetI32;
using lk::misc::GetU16;
using lk::misc::GetU32;
using lk::misc::PutF32;
using lk::misc::PutI16;
using lk::misc::PutI32;
using lk::misc::PutU16;
using lk::misc::PutU32;

bool Reject(const char* why)
{
    LK_LOG("font", 3, "Font geometry block rejected: %s", why);
    return false;
}
} // namespace

bool MetricsInRange(const FontMetrics& m)
{
    const auto inRange = [](int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; };
    // The difference is tested as well because CFont::SetMetrics stores it: 30000 and -10000 each
    // fit, but their difference of 40000 does not. It comes last, when both operands are known to
    // be small enough not to overflow.
    return inRange(m.pixHeight) && inRange(m.spaceWidth) && inRange(m.lineSpacing) && inRange(m.symbolGap) &&
           inRange(m.baseline) && inRange(m.padding[0]) && inRange(m.padding[1]) && inRange(m.padding[2]) &&
           inRange(m.padding[3]) && inRange(m.pixHeight - m.baseline);
}

const GlyphRecord* CGeometryBlock::Find(uint16_t code) const
{
    const auto it = std::lower_bound(glyphs.begin(), glyphs.end(), code,
                                     [](const GlyphRecord& record, uint16_t c) { return record.code < c; });
    // The search stops at the first code not below the wanted one, so equality still has to be
    // tested.
    return it != glyphs.end() && it->code == code ? &*it : nullptr;
}

int32_t CGeometryBlock::GetKerning(const GlyphRecord& record, uint16_t preceding) const
{
    // Comparing the count with what remains after the first index avoids a sum that could wrap in
    // 32 bits. A record whose range does not fit this block gets no kerning.
    if (record.kerningCount == 0 || record.kerningFirst >= kerning.size() ||
        record.kerningCount > kerning.size() - record.kerningFirst)
        return 0;
    const auto first = kerning.begin() + record.kerningFirst;
    const auto last = first + record.kerningCount;
    const auto it = std::lower_bound(first, last, preceding,
                                     [](const KerningPair& pair, uint16_t c) { return pair.preceding < c; });
    return it != last && it->preceding == preceding ? it->value : 0;
}

size_t CGeometryBlock::GetStoredSize() const
{
    // Two glyphs and three pairs take 48 + 72 + 12 = 132 bytes.
    return kGeometryHeaderSize + kGlyphRecordSize * glyphs.size() + kKerningPairSize * kerning.size();
}

bool ReadGeometryBlock(const uint8_t* data, size_t size, CGeometryBlock& out)
{
    if (!data || size < kGeometryHeaderSize)
        return Reject("shorter than its header");
    if (GetU32(data) != kGeometryMagic)
        return Reject("wrong magic");
    // Bytes after the declared size are ignored.
    const uint64_t total = GetU32(data + 4);
    if (total > size)
        return Reject("declared size beyond the data");
    // Held in 64 bits so that the multiplication by the record size cannot wrap. The check that
    // follows also bounds the allocation for the glyphs by the data really present.
    const uint64_t count = GetU32(data + 44);
    const uint64_t recordsEnd = kGeometryHeaderSize + kGlyphRecordSize * count;
    if (recordsEnd > total)
        return Reject("glyph count beyond the declared size");
    if ((total - recordsEnd) % kKerningPairSize != 0)
        return Reject("kerning area not a whole number of pairs");
    // No pair count is stored; it follows from the space left. With a total of 132 and two glyphs,
    // the records end at 120 and the remaining 12 bytes are three pairs.
    const uint64_t pairCount = (total - recordsEnd) / kKerningPairSize;

    CGeometryBlock block;
    FontMetrics& m = block.metrics;
    m.pixHeight = GetI32(data + 8);
    m.spaceWidth = GetI32(data + 12);
    m.lineSpacing = GetI32(data + 16);
    m.symbolGap = GetI32(data + 20);
    m.baseline = GetI32(data + 24);
    for (int i = 0; i < 4; ++i)
        m.padding[i] = GetI32(data + 28 + 4 * i);
    if (!MetricsInRange(m))
        return Reject("metrics out of range");

    block.glyphs.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < block.glyphs.size(); ++i)
    {
        const uint8_t* r = data + kGeometryHeaderSize + kGlyphRecordSize * i;
        GlyphRecord& g = block.glyphs[i];
        g.code = GetU16(r);
        g.advance = r[2];
        g.topOffset = static_cast<int8_t>(r[3]);
        g.x = GetI16(r + 4);
        g.y = GetI16(r + 6);
        g.width = GetI16(r + 8);
        g.height = GetI16(r + 10);
        g.u = GetF32(r + 12);
        g.v = GetF32(r + 16);
        g.rightU = GetF32(r + 20);
        g.bottomV = GetF32(r + 24);
        g.kerningCount = GetU32(r + 28);
        const uint64_t offset = GetU32(r + 32);
        // Equal codes are refused too, so each code has one record.
        if (i > 0 && g.code <= block.glyphs[i - 1].code)
            return Reject("glyph codes not ascending");
        // With records ending at 120, offset 128 is pair 2, while 130 falls inside a pair.
        const bool onPair = offset >= recordsEnd && (offset - recordsEnd) % kKerningPairSize == 0;
        const uint64_t first = onPair ? (offset - recordsEnd) / kKerningPairSize : 0;
        if (g.kerningCount == 0)
        {
            // The offset of an empty range is never followed; kept when it is plausible so blocks read back alike.
            g.kerningFirst = onPair && first <= pairCount ? static_cast<uint32_t>(first) : 0;
            continue;
        }
        if (!onPair)
            return Reject("kerning offset outside the pair area");
        // The first test keeps the subtraction in the second from wrapping below zero.
        if (first > pairCount || g.kerningCount > pairCount - first)
            return Reject("kerning pairs beyond the block");
        g.kerningFirst = static_cast<uint32_t>(first);
    }

    block.kerning.resize(static_cast<size_t>(pairCount));
    for (size_t i = 0; i < block.kerning.size(); ++i)
    {
        const uint8_t* p = data + recordsEnd + kKerningPairSize * i;
        block.kerning[i].preceding = GetU16(p);
        block.kerning[i].value = GetI16(p + 2);
    }
    // Order can be checked only now that the pairs are loaded; the indices used here were bounded
    // in the record loop.
    for (const GlyphRecord& g : block.glyphs)
    {
        for (uint32_t k = 1; k < g.kerningCount; ++k)
        {
            if (block.kerning[g.kerningFirst + k].preceding <= block.kerning[g.kerningFirst + k - 1].preceding)
                return Reject("kerning pairs not ascending");
        }
    }
    // The only change to out, made after every check has passed.
    out = std::move(block);
    return true;
}

void WriteGeometryBlock(const CGeometryBlock& block, std::vector<uint8_t>& out)
{
    const size_t recordsEnd = kGeometryHeaderSize + kGlyphRecordSize * block.glyphs.size();
    // Sized once before the data pointer is taken, so the pointer stays valid throughout the
    // writes.
    out.assign(block.GetStoredSize(), 0);
    uint8_t* data = out.data();
    const FontMetrics& m = block.metrics;
    PutU32(data, kGeometryMagic);
    PutU32(data + 4, static_cast<uint32_t>(out.size()));
    PutI32(data + 8, m.pixHeight);
    PutI32(data + 12, m.spaceWidth);
    PutI32(data + 16, m.lineSpacing);
    PutI32(data + 20, m.symbolGap);
    PutI32(data + 24, m.baseline);
    for (int i = 0; i < 4; ++i)
        PutI32(data + 28 + 4 * i, m.padding[i]);
    PutU32(data + 44, static_cast<uint32_t>(block.glyphs.size()));
    for (size_t i = 0; i < block.glyphs.size(); ++i)
    {
        uint8_t* r = data + kGeometryHeaderSize + kGlyphRecordSize * i;
        const GlyphRecord& g = block.glyphs[i];
        PutU16(r, g.code);
        r[2] = g.advance;
        // The cast keeps the bits: -3 is written as 253 and read back as -3.
        r[3] = static_cast<uint8_t>(g.topOffset);
        PutI16(r + 4, g.x);
        PutI16(r + 6, g.y);
        PutI16(r + 8, g.width);
        PutI16(r + 10, g.height);
        PutF32(r + 12, g.u);
        PutF32(r + 16, g.v);
        PutF32(r + 20, g.rightU);
        PutF32(r + 24, g.bottomV);
        PutU32(r + 28, g.kerningCount);
        // Turns the index back into the byte offset ReadGeometryBlock expects: with two glyphs,
        // pair 2 lies at 120 + 8 = 128.
        PutU32(r + 32, static_cast<uint32_t>(recordsEnd + kKerningPairSize * g.kerningFirst));
    }
    for (size_t i = 0; i < block.kerning.size(); ++i)
    {
        uint8_t* p = data + recordsEnd + kKerningPairSize * i;
        PutU16(p, block.kerning[i].preceding);
        PutI16(p + 2, block.kerning[i].value);
    }
}
} // namespace lk::fonts
