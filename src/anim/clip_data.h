#pragma once
// A clip asset's data: a header and one record per object, each with its key points, sound points and key
// markers. Packed packages store it as one binary block (little-endian, header of 24 bytes, records back to
// back, a zero size as end marker); in memory it is an ordinary ClipData that clip objects point into.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "anim/stored_fields.h"
#include "core/misc/color.h"
#include "core/misc/fixed_string.h"
#include "core/misc/result_codes.h"

namespace lk::misc::anim
{

enum ClipObjectKind : uint32_t
{
    kClipObjectPath = 1,
    kClipObjectImage = 2,
    kClipObjectParticle = 3,
    kClipObjectClip = 4,
    kClipObjectText = 5,
};

// Header flag bits.
constexpr uint32_t kClipAbsoluteTransform = 1;

constexpr uint32_t kClipHeaderSize = 24;
constexpr uint32_t kClipEndMarkerSize = 4;
constexpr uint32_t kClipRecordCommonSize = 276;
constexpr uint32_t kClipKeyPointSize = 72;
constexpr uint32_t kClipSoundPointSize = 100; // key markers too
constexpr uint32_t kClipPathPointSize = 24;
// A block is built in a work area of this size and never exceeds it.
constexpr uint32_t kClipWorkAreaSize = 1048576;
// Most entries of one list (key points, sound points, key markers, path points): their counts are bytes.
constexpr uint32_t kClipMaxListEntries = 255;

struct ClipKeyPoint
{
    int32_t time = 0; // ms
    float position[2] = {};
    float pathParameter = 0.0f;
    float corners[8] = {};
    float angle = 0.0f;      // radians
    Color color{0, 0, 0, 0}; // no white default: a key without "c" is fully transparent
    int32_t flags = 0;
    int32_t flags2 = 0;
    bool interpolate = false;
};

// A sound point names a sound asset, a key marker a marker; both are a key time and a name.
struct ClipSoundPoint
{
    int32_t time = 0; // ms
    String<char, 88> id;
};
using ClipKeyMarker = ClipSoundPoint;

struct ClipPathPoint
{
    float p1[2] = {};
    float p2[2] = {};
    float anchor[2] = {};
};

struct ClipObjectRecord
{
    uint32_t kind = 0;
    String<char, 88> id;
    float position[2] = {};
    float corners[8] = {};
    float angle = 0.0f;
    Color color;      // white when absent
    int32_t flip = 0; // the kind's mirror bits
    int32_t userFlags = 0;
    int32_t repeatMode = 0; // 0 once, 1 loop, 2 ping-pong
    int32_t direction = 0;  // 0 forward, 1 backward
    String<char, 88> path;  // id of the followed path, empty for none
    bool snap = false;
    bool additiveBlend = false;
    bool visible = false;

    // Kind parts. Path:
    bool closed = false;
    std::vector<ClipPathPoint> pathPoints;
    // Image, particle, nested clip and text: the asset shown ("i_id", "p_id", "clip_id", the font "ft").
    String<char, 88> assetId;
    // Particle:
    int32_t warmUp = 0; // ms
    bool fixedEmitter = false;
    bool scaleWithCorners = false;
    // Text:
    int32_t textFlags = 0;
    float box[4] = {};
    String<char, 88> background;
    Color backgroundColor; // white when absent
    float insets[4] = {};
    String<char, 56> text; // ANSI code page

    std::vector<ClipKeyPoint> keys;
    std::vector<ClipSoundPoint> sounds;
    std::vector<ClipKeyMarker> markers;

    // Size of the stored record: the bare size of the kind and its lists.
    uint32_t GetStoredSize() const;
};

struct ClipData
{
    uint32_t flags = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    std::vector<ClipObjectRecord> records;

    bool IsAbsoluteTransform() const { return (flags & kClipAbsoluteTransform) != 0; }
    // Size of the stored block: header, records and end marker.
    uint32_t GetStoredSize() const;
};

// The bare record size of a kind (280, 372, 380, 372, 576), 0 for a kind the engine does not know.
uint32_t GetClipBareRecordSize(uint32_t kind);

// The fields of each part of the format, shared by the XML reader and the block reader and writer: the common
// part of every record, the kind part of a kind (empty for an unknown kind), and the list entries.
std::span<const StoredField<ClipData>> GetClipHeaderFields(); // the asset rectangle
std::span<const StoredField<ClipObjectRecord>> GetClipCommonFields();
std::span<const StoredField<ClipObjectRecord>> GetClipKindFields(uint32_t kind);
std::span<const StoredField<ClipKeyPoint>> GetClipKeyPointFields();
std::span<const StoredField<ClipSoundPoint>> GetClipSoundPointFields();
std::span<const StoredField<ClipPathPoint>> GetClipPathPointFields();

// Decodes a stored block, checking every size, count, string and value against the layout; 0x80000006 with a log
// line on "res" when the block is damaged. Bytes after the block's total size are ignored.
res::Result ReadClipBlock(const uint8_t* data, size_t size, ClipData& out);

// Encodes a clip; false (and a log line) when it breaks a list limit or the work area.
[[nodiscard]] bool WriteClipBlock(const ClipData& clip, std::vector<uint8_t>& block);

// The offset of the end marker of a stored block: from offset 24, each record's size is added until a size of
// 0. 0 when a size leads outside the block.
size_t GetClipRecordsEnd(const uint8_t* block, size_t size);

// Turns clip XML into clip data; false, with a log line, for a malformed document, a limit broken, a block that
// would outgrow the work area, or elements nested or ordered against the format.
[[nodiscard]] bool ParseClipsXml(const char* text, size_t size, ClipData& out);
// The same, encoded as the stored block.
[[nodiscard]] bool ParseClipsXml(const char* text, size_t size, std::vector<uint8_t>& block);

} // namespace lk::misc::anim
