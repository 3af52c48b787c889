/*
 * Checks compiled level data in one pass, then reads it through views that use plain offset
 * arithmetic. The validator goes from the file header to the level, its scenes and their objects,
 * and hands each step the offset where the parent record ends, so that no child can claim bytes
 * beyond its parent. The views find properties, label and kind record by adding up counts and
 * lengths stored in the record. They may therefore be used only on data that passed, and only
 * while its buffer is alive.
 */
#include "qe/level_reader.h"

#include <cmath>
#include <vector>

#include "core/diag/log.h"
#include "core/misc/little_endian.h"
#include "core/misc/result_codes.h"
#include "qe/record_check.h"

namespace qe
{
using lk::misc::GetU16;
using lk::misc::GetU32;

namespace
{
// One checked walk over the records, in the order the views read them.
class CLevelValidator : public CRecordCheck
{
public:
    using CRecordCheck::CRecordCheck;

    bool Run()
    {
        // The reads of the magic, the version and the size at offset 4 rely on this test, so it
        // has to come first.
        if (m_Size < kFileHeaderSize)
            return Fail(0, "%zu bytes are too few for the file header", m_Size);
        if (m_Data[0] != 'Q' || m_Data[1] != 'S' || m_Data[2] != 'T')
            return Fail(0, "no level data (magic 0x%08X)", GetU32(m_Data));
        if (m_Data[3] != kLevelVersion)
            return Fail(3, "version %u, expected %u", m_Data[3], kLevelVersion);
        const uint64_t dataSize = GetU32(m_Data + 4);
        // A size below the file's is accepted, since script data may follow: 5000 bytes of level
        // data in a file of 7000 pass. From here on dataSize is the limit instead of m_Size, which
        // keeps level records out of the script data.
        if (dataSize > m_Size)
            return Fail(4, "level data of %llu bytes in a file of %zu", Ull(dataSize), m_Size);
        if (dataSize < kLevelHeaderOffset + kLevelHeaderSize)
            return Fail(4, "level data of %llu bytes has no room for the level header", Ull(dataSize));

        const uint64_t level = kLevelHeaderOffset;
        if (!CheckText(level, 88, "level id") || !CheckText(level + 96, 248, "level packages"))
            return false;
        const uint32_t sceneCount = GetU32(m_Data + level + 352);
        const uint64_t levelSize = GetU32(m_Data + level + 356);
        // The stored size has 32 bits but is added in 64, so 0xFFFFFFFF gives a large sum that is
        // refused instead of wrapping round to a small one.
        if (levelSize < kLevelHeaderSize || level + levelSize > dataSize)
            return Fail(level + 356, "level size %llu outside the level data", Ull(levelSize));
        const uint64_t levelEnd = level + levelSize;
        uint64_t scene = level + kLevelHeaderSize;
        // The lower bound on levelSize keeps this subtraction from going below zero. The test
        // stops an absurd count before the loop, but it proves room for bare headers only, so
        // Scene measures the remaining space again.
        if (uint64_t{sceneCount} * kSceneHeaderSize > levelEnd - scene)
            return Fail(level + 352, "%u scenes do not fit the level", sceneCount);
        for (uint32_t i = 0; i < sceneCount; ++i)
        {
            uint64_t next = 0;
            if (!Scene(scene, levelEnd, next))
                return false;
            scene = next;
        }
        return true;
    }

private:
    // One open depth of the walk: the objects still to be read there, and the offset where their
    // scene or group ends.
    struct Frame
    {
        uint32_t left;
        uint64_t end;
    };

    bool Scene(uint64_t scene, uint64_t levelEnd, uint64_t& next)
    {
        if (levelEnd - scene < kSceneHeaderSize)
            return Fail(scene, "scene record cut by the end of the level");
        if (!CheckText(scene, 88, "scene id") || !CheckText(scene + 96, 248, "scene packages"))
            return false;
        const uint32_t objectCount = GetU32(m_Data + scene + 388);
        const uint64_t size = GetU32(m_Data + scene + 392);
        if (size < kSceneHeaderSize || size > levelEnd - scene)
            return Fail(scene + 392, "scene size %llu outside the level", Ull(size));
        const uint64_t end = scene + size;
        if (!Objects(scene + kSceneHeaderSize, objectCount, end, scene + 388))
            return false;
        // The next scene starts where the size says, even if the objects ended earlier, because
        // CSceneDataView::GetNext steps the same way.
        next = end;
        return true;
    }

    // The objects of a scene and, through a stack instead of recursion, of every group inside it.
    bool Objects(uint64_t pos, uint32_t count, uint64_t end, uint64_t countOffset)
    {
        if (uint64_t{count} * kObjectHeaderSize > end - pos)
            return Fail(countOffset, "%u objects do not fit their record", count);
        m_Stack.clear();
        // For a scene of two objects, the first a group of three, the counts on the stack go from
        // 2 to 1 and 3. The group's count runs down to 0, its frame is popped, and the second
        // object is read against the scene's end.
        m_Stack.push_back({count, end});
        while (!m_Stack.empty())
        {
            Frame& top = m_Stack.back();
            if (top.left == 0)
            {
                // A group's next sibling starts where its size says.
                pos = top.end;
                // top refers to the frame that goes away here, so its end has to be taken before
                // the pop.
                m_Stack.pop_back();
                continue;
            }
            // The count drops before the call because a group pushes a frame, which may move the
            // vector's storage and leave top dangling. top.end is passed by value, and top is not
            // used after the call.
            --top.left;
            if (!Object(pos, top.end))
                return false;
        }
        return true;
    }

    // One object record at pos, inside end; pos moves past it, or into it for a group.
    bool Object(uint64_t& pos, uint64_t end)
    {
        const uint64_t at = pos;
        // pos never lies past end: every branch below leaves it inside the parent, and a closed
        // group ends inside its own. The unsigned difference therefore cannot wrap.
        if (end - at < kObjectHeaderSize)
            return Fail(at, "object record cut by the end of its parent");
        if (!CheckText(at, 88, "object id") || !CheckText(at + 96, 88, "object type"))
            return false;
        const uint32_t labelLength = GetU32(m_Data + at + 204);
        const uint32_t kind = GetU32(m_Data + at + 208);
        const uint32_t propertyCount = GetU32(m_Data + at + 212);
        // The default branch of the switch reads whatever reaches it as an image, clip or video,
        // so unknown kinds must stop here.
        if (kind < kObjectGroup || kind > kObjectVideo)
            return Fail(at + 208, "object kind %u", kind);
        uint64_t p = at + kObjectHeaderSize;
        if (uint64_t{propertyCount} * kPropertySize > end - p)
            return Fail(at + 212, "%u properties do not fit the object's parent", propertyCount);
        for (uint32_t i = 0; i < propertyCount; ++i, p += kPropertySize)
        {
            if (!CheckText(p, 88, "property key") || !CheckText(p + 96, 88, "property value"))
                return false;
        }
        if (labelLength > end - p)
            return Fail(at + 204, "label of %u bytes past the object's parent", labelLength);
        // The length counts the terminator, since GetLabel hands out a C string: "Start" needs 6
        // bytes and is refused with 5. A length of 0 means no label and needs no zero byte.
        if (labelLength != 0 && !HasZero(p, labelLength))
            return Fail(p, "label not terminated inside its %u bytes", labelLength);
        p += labelLength;
        const uint32_t recordSize = KindRecordSize(kind);
        if (end - p < recordSize)
            return Fail(p, "%s record cut by the end of its parent", ObjectKindName(kind));
        switch (kind)
        {
        case kObjectGroup: {
            const uint64_t size = GetU32(m_Data + p);
            const uint32_t children = GetU32(m_Data + p + 4);
            // The size counts from the start of the group record and includes it, so a group
            // without children still has kGroupRecordSize. The upper bound keeps the frame pushed
            // below inside its parent's.
            if (size < kGroupRecordSize || size > end - p)
                return Fail(p, "group size %llu outside its parent", Ull(size));
            if (uint64_t{children} * kObjectHeaderSize > size - kGroupRecordSize)
                return Fail(p + 4, "%u children do not fit their group", children);
            m_Stack.push_back({children, p + size});
            // pos enters the group instead of passing it; the loop in Objects reads the first
            // child next, from the new frame.
            pos = p + kGroupRecordSize;
            return true;
        }
        case kObjectArea: {
            const uint32_t points = GetU32(m_Data + p + 20);
            if (uint64_t{points} * kPointSize > end - p - kAreaRecordSize)
                return Fail(p + 20, "%u points do not fit the area's parent", points);
            if (!CheckFinite(p, 5, "area offset, size or angle"))
                return false;
            for (uint32_t i = 0; i < points; ++i)
            {
                if (!CheckFinite(p + kAreaRecordSize + uint64_t{i} * kPointSize, 2, "area point"))
                    return false;
            }
            pos = p + kAreaRecordSize + uint64_t{points} * kPointSize;
            return true;
        }
        default:
            // Image, clip and video ids sit at the start of their records, then the colour, offset and size; the
            // angle follows, after the two play flags of a video.
            if (!CheckText(p, 88, "asset id") || !CheckFinite(p + 104, 4, "offset or size") ||
                !CheckFinite(p + (kind == kObjectVideo ? 128 : 120), 1, "angle"))
                return false;
            pos = p + recordSize;
            return true;
        }
    }

    // Scene geometry must be finite: a NaN or an infinity reaches the hit tests, the cheat overlay and the drawing.
    bool CheckFinite(uint64_t at, uint32_t count, const char* what)
    {
        // Only the values are tested, so the caller must have proved that the floats lie inside
        // the data. The first bad one is reported: with at 400, a bad third float is logged at
        // 408.
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!std::isfinite(lk::misc::GetF32(m_Data + at + 4 * i)))
                return Fail(at + 4 * i, "%s is not a finite number", what);
        }
        return true;
    }

    // Nesting is kept on the heap, so deeply nested groups cannot exhaust the call stack.
    std::vector<Frame> m_Stack;
};
} // namespace

uint32_t ValidateLevelData(const uint8_t* data, size_t size, const char* source, std::string* error)
{
    // Null data counts as zero bytes, so Run refuses it at the header test without reading it.
    CLevelValidator validator(data, data != nullptr ? size : 0);
    if (validator.Run())
        return 0;
    LK_LOG("qe", 3, "level data '%s' refused: %s", source ? source : "", validator.GetError().c_str());
    if (error != nullptr)
        *error = "level data '" + std::string(source ? source : "") + "' refused: " + validator.GetError();
    return lk::res::kBadData;
}

uint64_t CObjectView::GetGuid() const
{
    // The low half is stored first. It is widened before the shift, as shifting a 32-bit value by
    // 32 is undefined: halves 2 and 1 give 0x0000000100000002.
    return GetU32(m_Record + 196) | (static_cast<uint64_t>(GetU32(m_Record + 200)) << 32);
}

CTextField CObjectView::GetPropertyKey(uint32_t index) const
{
    // The index is not checked; it must be below GetPropertyCount, or the bytes of the label or
    // kind record are read as a key.
    return CTextField(m_Record + kObjectHeaderSize + kPropertySize * index);
}

CTextField CObjectView::GetPropertyValue(uint32_t index) const
{
    return CTextField(m_Record + kObjectHeaderSize + kPropertySize * index + kTextFieldSize);
}

const char* CObjectView::GetLabel() const
{
    // Without a label the address computed below would be that of the kind record, so the empty
    // string is returned instead.
    if (GetLabelLength() == 0)
        return "";
    return reinterpret_cast<const char*>(m_Record + kObjectHeaderSize + kPropertySize * GetPropertyCount());
}

const uint8_t* CObjectView::GetKindRecord() const
{
    // The label is not padded, so the kind record can start at any address: two properties and a
    // 6-byte label put it at kObjectHeaderSize + 2 * kPropertySize + 6.
    return m_Record + kObjectHeaderSize + size_t{kPropertySize} * GetPropertyCount() + GetLabelLength();
}

CObjectView CObjectView::GetNext() const
{
    // A group is passed with all its children by its stored size, an area by its point count.
    // Nothing marks the last sibling, so callers must count with GetObjectCount or GetChildCount.
    const uint8_t* record = GetKindRecord();
    switch (GetKind())
    {
    case kObjectGroup:
        return CObjectView(record + GetU32(record));
    case kObjectArea:
        return CObjectView(record + kAreaRecordSize + size_t{kPointSize} * GetU32(record + 20));
    default:
        return CObjectView(record + KindRecordSize(GetKind()));
    }
}

// Returns a copy. The kind is not checked here or in GetImage, GetClip and GetVideo, so test
// GetKind first; another kind's bytes would be misread.
AreaRecord CObjectView::GetArea() const
{
    AreaRecord area;
    area.ReadFrom(GetKindRecord());
    return area;
}

float CObjectView::GetPointX(uint32_t index) const
{
    // Points are pairs of floats, x then y, right after the area record; index must be below the
    // area's point count.
    return lk::misc::GetF32(GetKindRecord() + kAreaRecordSize + size_t{kPointSize} * index);
}

float CObjectView::GetPointY(uint32_t index) const
{
    return lk::misc::GetF32(GetKindRecord() + kAreaRecordSize + size_t{kPointSize} * index + 4);
}

ImageRecord CObjectView::GetImage() const
{
    ImageRecord image;
    image.ReadFrom(GetKindRecord());
    return image;
}

ClipRecord CObjectView::GetClip() const
{
    ClipRecord clip;
    clip.ReadFrom(GetKindRecord());
    return clip;
}

VideoRecord CObjectView::GetVideo() const
{
    VideoRecord video;
    video.ReadFrom(GetKindRecord());
    return video;
}

SceneHeader CSceneDataView::GetHeader() const
{
    SceneHeader header;
    header.ReadFrom(m_Record);
    return header;
}

} // namespace qe
