/*
 * Converts clip data to and from its stored binary block. The field tables tie each member to a
 * name and a byte offset, and reader and writer both go through them, so the two directions share
 * one layout. ReadClipBlock checks the block's sizes, then takes it record by record: common part,
 * kind part, then the lists of path points, keys, sounds and markers. WriteClipBlock refuses what
 * the format cannot hold before it lays out the same order. ListsSize and the bare record sizes
 * serve both sides, so a change to either changes the format.
 */
#include "anim/clip_data.h"

#include <algorithm>

#include "core/diag/log.h"

namespace lk::misc::anim
{
namespace
{

constexpr const char* kChannel = "res";

// These fill bytes 8 to 23 of the header. The total size at 0 and the flags at 4 have no entry and
// are handled by hand.
constexpr StoredField<ClipData> kHeaderFields[] = {
    Field<&ClipData::x>("x", 8),
    Field<&ClipData::y>("y", 12),
    Field<&ClipData::width>("w", 16),
    Field<&ClipData::height>("h", 20),
};
constexpr uint32_t kFlagsOffset = 4;

using R = ClipObjectRecord;

// Offsets count from the start of the record. An 88-character string takes up 96 bytes, so id runs
// from 8 to 103 and position follows at 104.
constexpr StoredField<R> kCommonFields[] = {
    Field<&R::id>("id", 8),
    Field<&R::position>("p", 104),
    Field<&R::corners>("py", 112),
    Field<&R::angle>("a", 144),
    Field<&R::color>("c", 148),
    Field<&R::flip>("flip", 156),
    Field<&R::userFlags>("uflags", 160),
    Field<&R::repeatMode>("at", 164),
    Field<&R::direction>("ad", 168),
    Field<&R::path>("path", 172),
    Field<&R::snap>("snap", 268),
    Field<&R::additiveBlend>("add_b", 269),
    Field<&R::visible>("vis", 270),
};

// Offsets of the common part that are not fields of their own.
constexpr uint32_t kSizeOffset = 0;
constexpr uint32_t kKindOffset = 4;
// Each count is a single byte, which is where the limit of 255 entries per list comes from.
constexpr uint32_t kKeyCountOffset = 271;
constexpr uint32_t kSoundCountOffset = 272;
constexpr uint32_t kMarkerCountOffset = 273;
// Lies beyond the 276 common bytes and holds a count for paths alone: in the other kinds an asset
// id starts at 276 and covers this byte.
constexpr uint32_t kPathPointCountOffset = 277;

constexpr StoredField<R> kPathFields[] = {Field<&R::closed>("closed", 276, true)};
constexpr StoredField<R> kImageFields[] = {Field<&R::assetId>("i_id", 276)};
// The last field ends at byte 378 of a 380-byte record; the two bytes left over are written as
// zero and not read.
constexpr StoredField<R> kParticleFields[] = {
    Field<&R::assetId>("p_id", 276),
    Field<&R::warmUp>("adv_time", 372),
    Field<&R::fixedEmitter>("fix_emit", 376),
    Field<&R::scaleWithCorners>("scale", 377),
};
constexpr StoredField<R> kClipFields[] = {Field<&R::assetId>("clip_id", 276)};
// The fields follow each other without a gap up to the text at 512, whose 64 bytes end the
// 576-byte fixed part.
constexpr StoredField<R> kTextFields[] = {
    Field<&R::assetId>("ft", 276),    Field<&R::textFlags>("tx_fl", 372),      Field<&R::box>("bnd", 376),
    Field<&R::background>("bk", 392), Field<&R::backgroundColor>("bk_c", 488), Field<&R::insets>("ins", 496),
    Field<&R::text>("tx", 512),
};

constexpr StoredField<ClipKeyPoint> kKeyPointFields[] = {
    Field<&ClipKeyPoint::time>("t", 0),
    Field<&ClipKeyPoint::position>("p", 4),
    Field<&ClipKeyPoint::pathParameter>("k", 12),
    Field<&ClipKeyPoint::corners>("py", 16),
    Field<&ClipKeyPoint::angle>("a", 48),
    Field<&ClipKeyPoint::color>("c", 52),
    Field<&ClipKeyPoint::flags>("fl", 60),
    Field<&ClipKeyPoint::flags2>("cf", 64),
    Field<&ClipKeyPoint::interpolate>("itpl", 68),
};

constexpr StoredField<ClipSoundPoint> kSoundPointFields[] = {
    Field<&ClipSoundPoint::time>("k", 0),
    Field<&ClipSoundPoint::id>("id", 4),
};

constexpr StoredField<ClipPathPoint> kPathPointFields[] = {
    Field<&ClipPathPoint::p1>("p1", 0),
    Field<&ClipPathPoint::p2>("p2", 8),
    Field<&ClipPathPoint::anchor>("a", 16),
};

// Bytes taken by the lists alone: two keys and one sound point make 2 * 72 + 100 = 244. With byte
// counts the result stays far below the 32-bit limit.
uint32_t ListsSize(uint32_t pathPoints, uint32_t keys, uint32_t sounds, uint32_t markers)
{
    return pathPoints * kClipPathPointSize + keys * kClipKeyPointSize + (sounds + markers) * kClipSoundPointSize;
}

// Returns the error code so that a check can log and leave in one statement. The offset is that of
// the record, not of the bad field within it.
res::Result Damaged(const char* what, size_t at)
{
    LK_LOG(kChannel, 3, "Clip block is damaged: %s (offset %zu)", what, at);
    return res::kBadData;
}

// Moves p past the list, so the next call starts where this one ended. It does not check bounds:
// the caller must have matched the counts against the record size.
template <class T>
bool ReadList(std::span<const StoredField<T>> fields, uint32_t entrySize, uint32_t count, const uint8_t*& p,
              std::vector<T>& out)
{
    out.resize(count);
    for (T& entry : out)
    {
        if (!ReadFields(fields, entry, p))
            return false;
        p += entrySize;
    }
    return true;
}

template <class T>
void WriteList(std::span<const StoredField<T>> fields, uint32_t entrySize, const std::vector<T>& list, uint8_t*& p)
{
    for (const T& entry : list)
    {
        // Bytes of an entry that no field covers keep the zeros the block was filled with.
        WriteFields(fields, entry, p);
        p += entrySize;
    }
}

// The record image at rec, whose size (size bytes, inside the block) the caller has checked.
res::Result ReadRecord(const uint8_t* rec, uint32_t size, size_t at, ClipObjectRecord& out)
{
    out.kind = GetU32(rec + kKindOffset);
    const uint32_t bare = GetClipBareRecordSize(out.kind);
    if (bare == 0)
        return Damaged("unknown object kind", at);
    // Has to come before the counts: the caller vouches for 276 bytes, and the path-point count of
    // a path sits at 277.
    if (size < bare)
        return Damaged("record shorter than its kind", at);
    const uint32_t keys = rec[kKeyCountOffset];
    const uint32_t sounds = rec[kSoundCountOffset];
    const uint32_t markers = rec[kMarkerCountOffset];
    const uint32_t pathPoints = out.kind == kClipObjectPath ? rec[kPathPointCountOffset] : 0;
    // The size must match exactly, not just suffice: an image with two keys and one sound point
    // has to be 372 + 244 = 616 bytes. This is what lets ReadList run without bounds checks.
    if (size != bare + ListsSize(pathPoints, keys, sounds, markers))
        return Damaged("record size does not match its lists", at);
    if (!ReadFields(GetClipCommonFields(), out, rec) || !ReadFields(GetClipKindFields(out.kind), out, rec))
        return Damaged("invalid value in a record", at);
    const uint8_t* p = rec + bare;
    // The calls stand in the stored order of the lists, each moving p on; the first bad entry
    // stops the chain.
    if (!ReadList(GetClipPathPointFields(), kClipPathPointSize, pathPoints, p, out.pathPoints) ||
        !ReadList(GetClipKeyPointFields(), kClipKeyPointSize, keys, p, out.keys) ||
        !ReadList(GetClipSoundPointFields(), kClipSoundPointSize, sounds, p, out.sounds) ||
        !ReadList(GetClipSoundPointFields(), kClipSoundPointSize, markers, p, out.markers))
        return Damaged("invalid value in a list entry", at);
    return res::kOk;
}

bool CheckWritable(const ClipObjectRecord& record)
{
    if (GetClipBareRecordSize(record.kind) == 0)
    {
        LK_LOG(kChannel, 3, "Clip object '%s' has the unknown kind %u", record.id.c_str(), record.kind);
        return false;
    }
    const size_t most =
        std::max({record.keys.size(), record.sounds.size(), record.markers.size(), record.pathPoints.size()});
    // A longer list would lose its count in the cast to a byte, 256 turning into 0. Path points on
    // another kind have no place for their count, so they are refused rather than dropped.
    if (most > kClipMaxListEntries || (record.kind != kClipObjectPath && !record.pathPoints.empty()))
    {
        LK_LOG(kChannel, 3, "Clip object '%s' has lists the clip format cannot hold", record.id.c_str());
        return false;
    }
    return true;
}

res::Result ReadBlock(const uint8_t* data, size_t size, ClipData& out)
{
    if (data == nullptr || size < kClipHeaderSize + kClipEndMarkerSize)
        return Damaged("shorter than a header and an end marker", 0);
    const uint32_t total = GetU32(data);
    // The lower bound keeps the subtraction in the loop from wrapping. A total below size is
    // accepted, and the bytes after it are not looked at.
    if (total < kClipHeaderSize + kClipEndMarkerSize || total > size || total > kClipWorkAreaSize)
        return Damaged("total size outside the data", 0);
    out.flags = GetU32(data + kFlagsOffset);
    if (!ReadFields(GetClipHeaderFields(), out, data))
        return Damaged("asset rectangle is not finite", 8);
    size_t offset = kClipHeaderSize;
    for (;;)
    {
        if (offset + 4 > total)
            return Damaged("no end marker", offset);
        const uint32_t recordSize = GetU32(data + offset + kSizeOffset);
        if (recordSize == 0)
            break;
        // The upper bound leaves room for the end marker. In a block of 400 bytes the first
        // record, at 24, may take 400 - 4 - 24 = 372 bytes, just one image without lists. The
        // lower bound makes the common part readable and moves the loop forward.
        if (recordSize < kClipRecordCommonSize || recordSize > total - kClipEndMarkerSize - offset)
            return Damaged("record size outside the block", offset);
        ClipObjectRecord record;
        const res::Result result = ReadRecord(data + offset, recordSize, offset, record);
        if (result != res::kOk)
            return result;
        out.records.push_back(std::move(record));
        offset += recordSize;
    }
    // The marker must be the last four bytes: after that one image, 396 + 4 = 400.
    if (offset + kClipEndMarkerSize != total)
        return Damaged("end marker is not at the end of the block", offset);
    return res::kOk;
}

} // namespace

// Also the offset at which a record's lists begin, so each size must cover the fields of its kind:
// 276 + 96 = 372 for an image. The reader and the writer both take 0 as the sign of an unknown
// kind.
uint32_t GetClipBareRecordSize(uint32_t kind)
{
    switch (kind)
    {
    case kClipObjectPath:
        return 280;
    case kClipObjectImage:
    case kClipObjectClip:
        return 372;
    case kClipObjectParticle:
        return 380;
    case kClipObjectText:
        return 576;
    default:
        return 0;
    }
}

// The spans from this and the following getters view constant tables that last as long as the
// program, so they can be kept.
std::span<const StoredField<ClipData>> GetClipHeaderFields()
{
    return kHeaderFields;
}

std::span<const StoredField<ClipObjectRecord>> GetClipCommonFields()
{
    return kCommonFields;
}

// Has to know the same kinds as GetClipBareRecordSize: a kind with a size but no table would be
// written with its own part left zero.
std::span<const StoredField<ClipObjectRecord>> GetClipKindFields(uint32_t kind)
{
    switch (kind)
    {
    case kClipObjectPath:
        return kPathFields;
    case kClipObjectImage:
        return kImageFields;
    case kClipObjectParticle:
        return kParticleFields;
    case kClipObjectClip:
        return kClipFields;
    case kClipObjectText:
        return kTextFields;
    default:
        return {};
    }
}

std::span<const StoredField<ClipKeyPoint>> GetClipKeyPointFields()
{
    return kKeyPointFields;
}

std::span<const StoredField<ClipSoundPoint>> GetClipSoundPointFields()
{
    return kSoundPointFields;
}

std::span<const StoredField<ClipPathPoint>> GetClipPathPointFields()
{
    return kPathPointFields;
}

uint32_t ClipObjectRecord::GetStoredSize() const
{
    // Counted for paths alone, as ReadRecord does, so that the written size passes its exact
    // check.
    const uint32_t points = kind == kClipObjectPath ? static_cast<uint32_t>(pathPoints.size()) : 0;
    return GetClipBareRecordSize(kind) + ListsSize(points, static_cast<uint32_t>(keys.size()),
                                                   static_cast<uint32_t>(sounds.size()),
                                                   static_cast<uint32_t>(markers.size()));
}

uint32_t ClipData::GetStoredSize() const
{
    // 64 bits, so that no number of records can wrap the sum.
    uint64_t total = kClipHeaderSize + kClipEndMarkerSize;
    for (const ClipObjectRecord& record : records)
        total += record.GetStoredSize();
    // Capped instead of cut off, so an enormous clip still fails the work area check.
    return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

res::Result ReadClipBlock(const uint8_t* data, size_t size, ClipData& out)
{
    // Emptied first, because ReadBlock appends records, and again on failure, so that the caller
    // does not get half a clip.
    out = ClipData();
    const res::Result result = ReadBlock(data, size, out);
    if (result != res::kOk)
        out = ClipData();
    return result;
}

bool WriteClipBlock(const ClipData& clip, std::vector<uint8_t>& block)
{
    // All checks run before the block is touched; on false it keeps its old content. The size
    // computed below also relies on kinds and lists being valid.
    for (const ClipObjectRecord& record : clip.records)
    {
        if (!CheckWritable(record))
            return false;
    }
    const uint32_t total = clip.GetStoredSize();
    if (total > kClipWorkAreaSize)
    {
        LK_LOG(kChannel, 3, "Clip block of %u bytes is larger than the work area of %u bytes", total,
               kClipWorkAreaSize);
        return false;
    }
    // The zeros serve as padding and as the end marker. Nothing in the loop checks bounds: the
    // steps of p add up to total because both come from GetStoredSize.
    block.assign(total, 0);
    uint8_t* p = block.data();
    PutU32(p, total);
    PutU32(p + kFlagsOffset, clip.flags);
    WriteFields(GetClipHeaderFields(), clip, p);
    p += kClipHeaderSize;
    for (const ClipObjectRecord& record : clip.records)
    {
        PutU32(p + kSizeOffset, record.GetStoredSize());
        PutU32(p + kKindOffset, record.kind);
        WriteFields(GetClipCommonFields(), record, p);
        WriteFields(GetClipKindFields(record.kind), record, p);
        p[kKeyCountOffset] = static_cast<uint8_t>(record.keys.size());
        p[kSoundCountOffset] = static_cast<uint8_t>(record.sounds.size());
        p[kMarkerCountOffset] = static_cast<uint8_t>(record.markers.size());
        // In any other kind this byte belongs to the asset id just written.
        if (record.kind == kClipObjectPath)
            p[kPathPointCountOffset] = static_cast<uint8_t>(record.pathPoints.size());
        // A pointer of its own, since WriteList moves it; p has to stay at the record's start for
        // the step to the next one.
        uint8_t* list = p + GetClipBareRecordSize(record.kind);
        WriteList(GetClipPathPointFields(), kClipPathPointSize, record.pathPoints, list);
        WriteList(GetClipKeyPointFields(), kClipKeyPointSize, record.keys, list);
        WriteList(GetClipSoundPointFields(), kClipSoundPointSize, record.sounds, list);
        WriteList(GetClipSoundPointFields(), kClipSoundPointSize, record.markers, list);
        p += record.GetStoredSize();
    }
    // The end marker: the block was zero-filled.
    return true;
}

// Follows the sizes without decoding the records: one bare image gives 24 + 372 = 396. A result of
// 0 cannot be mistaken for an offset, as records start at 24.
size_t GetClipRecordsEnd(const uint8_t* block, size_t size)
{
    if (block == nullptr)
        return 0;
    size_t offset = kClipHeaderSize;
    while (offset + 4 <= size)
    {
        const uint32_t recordSize = GetU32(block + offset);
        if (recordSize == 0)
            return offset;
        // The loop condition keeps offset below size, so the subtraction cannot wrap.
        if (recordSize > size - offset)
            return 0;
        offset += recordSize;
    }
    return 0;
}

} // namespace lk::misc::anim
