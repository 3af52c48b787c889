/*
 * Turns the record structs into their stored bytes and back, one fixed offset per field, and holds
 * the small conversions the format needs: kind names and sizes, guid texts, padded label lengths.
 * A WriteTo and its ReadFrom must name the same offsets and agree with the record size constants.
 * Neither gets a buffer length, so the caller provides room for the whole record before writing
 * and validates loaded data before reading. Counts and sizes are stored as the struct holds them.
 */
#include "qe/level_data.h"

#include <cstring>

#include "core/misc/little_endian.h"

namespace qe
{
using lk::misc::GetF32;
using lk::misc::GetI32;
using lk::misc::GetU16;
using lk::misc::GetU32;
using lk::misc::PutF32;
using lk::misc::PutI32;
using lk::misc::PutU16;
using lk::misc::PutU32;

namespace
{
void PutColor(uint8_t* p, const lk::misc::Color& c)
{
    PutU16(p, c.r);
    PutU16(p + 2, c.g);
    PutU16(p + 4, c.b);
    PutU16(p + 6, c.a);
}

lk::misc::Color GetColor(const uint8_t* p)
{
    return lk::misc::Color(GetU16(p), GetU16(p + 2), GetU16(p + 4), GetU16(p + 6));
}

// Texts of validated data: the length was checked against the field when the data was loaded.
template <class T> void ReadText(T& text, const uint8_t* src)
{
    static_cast<void>(text.ReadFrom(src, T::kByteSize));
}

// The kind records share their first 120 bytes: asset id, colour, position and size.
template <class R> void WriteAssetPart(uint8_t* dst, const LevelText& id, const R& r)
{
    // The id field is 8 header bytes and 88 characters, which puts the colour at 96; its four
    // 16-bit channels end at 104, where x starts. The id is its own argument because each record
    // type names that member differently.
    WriteTextField(dst, id);
    PutColor(dst + 96, r.color);
    PutF32(dst + 104, r.x);
    PutF32(dst + 108, r.y);
    PutF32(dst + 112, r.width);
    PutF32(dst + 116, r.height);
}

template <class R> void ReadAssetPart(const uint8_t* src, LevelText& id, R& r)
{
    ReadText(id, src);
    r.color = GetColor(src + 96);
    r.x = GetF32(src + 104);
    r.y = GetF32(src + 108);
    r.width = GetF32(src + 112);
    r.height = GetF32(src + 116);
}
} // namespace

void PutU64(uint8_t* p, uint64_t v)
{
    PutU32(p, static_cast<uint32_t>(v));
    PutU32(p + 4, static_cast<uint32_t>(v >> 32));
}

uint64_t GetU64(const uint8_t* p)
{
    return GetU32(p) | (static_cast<uint64_t>(GetU32(p + 4)) << 32);
}

ObjectKind ObjectKindFromName(std::string_view name)
{
    // Relies on the kinds being consecutive. Kind 0 is left out, as its name is the empty text;
    // the comparison is exact, so "Image" gives kObjectOther.
    for (uint32_t kind = kObjectGroup; kind <= kObjectVideo; ++kind)
    {
        if (name == ObjectKindName(kind))
            return static_cast<ObjectKind>(kind);
    }
    return kObjectOther;
}

const char* ObjectKindName(uint32_t kind)
{
    // Indexed by the ObjectKind value: a new kind needs its name at the matching place, and the
    // kObjectVideo bound here and in ObjectKindFromName has to move with it.
    static const char* const kNames[] = {"", "group", "area", "image", "clip", "video"};
    return kind <= kObjectVideo ? kNames[kind] : "";
}

uint32_t KindRecordSize(uint32_t kind)
{
    switch (kind)
    {
    case kObjectGroup:
        return kGroupRecordSize;
    case kObjectArea:
        return kAreaRecordSize;
    case kObjectImage:
        return kImageRecordSize;
    case kObjectClip:
        return kClipRecordSize;
    case kObjectVideo:
        return kVideoRecordSize;
    default:
        return 0;
    }
}

uint64_t ParseGuid(std::string_view text)
{
    uint64_t guid = 0;
    // Digits from the 11th on start at bit 66 and beyond: nothing of them is kept.
    const size_t count = text.size() < 11 ? text.size() : 11;
    // Example: "10" gives the digits 2 and 1, so the guid is 2 + (1 << 6) = 66. A '/' and an
    // unknown character both add 0, so "10/" gives 66 too.
    for (size_t i = 0; i < count; ++i)
    {
        const char c = text[i];
        uint64_t digit = 0;
        if (c >= '/' && c <= '9')
            digit = static_cast<uint64_t>(c - '/');
        else if (c >= 'A' && c <= 'Z')
            digit = static_cast<uint64_t>(c - 'A') + 11;
        else if (c >= 'a' && c <= 'z')
            digit = static_cast<uint64_t>(c - 'a') + 37;
        else if (c == '+')
            digit = 63;
        // With i at most 10 the shift is at most 60, so it stays defined for 64 bits. The digit
        // placed there keeps its four low bits: a 'z', 62, leaves 14.
        guid |= digit << (6 * i);
    }
    return guid;
}

uint32_t PaddedLabelLength(size_t textLength)
{
    if (textLength == 0)
        return 0;
    // 3 bytes give 4, but 4 and 5 both give 8: a length that is already a multiple of 4 gains a
    // whole zero word.
    return static_cast<uint32_t>((textLength & ~static_cast<size_t>(3)) + 4);
}

namespace
{
// The stored image of a String: its header words, then the characters and zeros up to the capacity.
template <uint16_t Capacity> void WriteField(uint8_t* dst, const lk::String<char, Capacity>& text, uint16_t hash)
{
    // Fills 8 + Capacity bytes whatever the text's length. The length must not exceed Capacity, or
    // the count given to memset wraps round.
    const size_t length = text.Length();
    PutU16(dst, static_cast<uint16_t>(length));
    PutU16(dst + 2, Capacity);
    PutU16(dst + 4, hash);
    PutU16(dst + 6, 0);
    std::memcpy(dst + 8, text.c_str(), length);
    std::memset(dst + 8 + length, 0, Capacity - length);
}
} // namespace

void WriteTextField(uint8_t* dst, const LevelText& text)
{
    WriteField(dst, text, text.GetHash());
}

void WritePackageField(uint8_t* dst, const PackageList& text)
{
    WriteField(dst, text, 0);
}

void LevelHeader::WriteTo(uint8_t* dst) const
{
    // Offsets count from the header itself, which lies 8 bytes into the file. The package field
    // takes 8 + 248 = 256 bytes, hence 96 + 256 = 352 for the next one.
    WriteTextField(dst, id);
    WritePackageField(dst + 96, packages);
    PutU32(dst + 352, sceneCount);
    PutU32(dst + 356, size);
}

void LevelHeader::ReadFrom(const uint8_t* src)
{
    ReadText(id, src);
    ReadText(packages, src + 96);
    sceneCount = GetU32(src + 352);
    size = GetU32(src + 356);
}

void SceneHeader::WriteTo(uint8_t* dst) const
{
    WriteTextField(dst, id);
    WritePackageField(dst + 96, packages);
    PutU64(dst + 352, guid);
    PutU32(dst + 360, flags);
    PutI32(dst + 364, width);
    PutI32(dst + 368, height);
    for (int i = 0; i < 4; ++i)
        PutI32(dst + 372 + 4 * i, workArea[i]);
    PutU32(dst + 388, objectCount);
    PutU32(dst + 392, size);
}

void SceneHeader::ReadFrom(const uint8_t* src)
{
    ReadText(id, src);
    ReadText(packages, src + 96);
    guid = GetU64(src + 352);
    flags = GetU32(src + 360);
    width = GetI32(src + 364);
    height = GetI32(src + 368);
    for (int i = 0; i < 4; ++i)
        workArea[i] = GetI32(src + 372 + 4 * i);
    objectCount = GetU32(src + 388);
    size = GetU32(src + 392);
}

void ObjectHeader::WriteTo(uint8_t* dst) const
{
    WriteTextField(dst, id);
    WriteTextField(dst + 96, customType);
    PutU32(dst + 192, flags);
    // Offset 196 is no multiple of 8; the guid goes out as two separate words, so it needs no
    // 64-bit alignment.
    PutU64(dst + 196, guid);
    PutU32(dst + 204, labelLength);
    PutU32(dst + 208, kind);
    PutU32(dst + 212, propertyCount);
}

void ObjectHeader::ReadFrom(const uint8_t* src)
{
    ReadText(id, src);
    ReadText(customType, src + 96);
    flags = GetU32(src + 192);
    guid = GetU64(src + 196);
    labelLength = GetU32(src + 204);
    kind = GetU32(src + 208);
    propertyCount = GetU32(src + 212);
}

void GroupRecord::WriteTo(uint8_t* dst) const
{
    // size counts this record too: a group without children stores 8, its default, and not 0.
    PutU32(dst, size);
    PutU32(dst + 4, childCount);
}

void GroupRecord::ReadFrom(const uint8_t* src)
{
    size = GetU32(src);
    childCount = GetU32(src + 4);
}

void AreaRecord::WriteTo(uint8_t* dst) const
{
    PutF32(dst, x);
    PutF32(dst + 4, y);
    PutF32(dst + 8, width);
    PutF32(dst + 12, height);
    PutF32(dst + 16, angle);
    PutU32(dst + 20, pointCount);
}

void AreaRecord::ReadFrom(const uint8_t* src)
{
    x = GetF32(src);
    y = GetF32(src + 4);
    width = GetF32(src + 8);
    height = GetF32(src + 12);
    angle = GetF32(src + 16);
    pointCount = GetU32(src + 20);
}

void ImageRecord::WriteTo(uint8_t* dst) const
{
    WriteAssetPart(dst, imageId, *this);
    PutF32(dst + 120, angle);
    PutU32(dst + 124, flipH);
    PutU32(dst + 128, flipV);
}

void ImageRecord::ReadFrom(const uint8_t* src)
{
    ReadAssetPart(src, imageId, *this);
    angle = GetF32(src + 120);
    flipH = GetU32(src + 124);
    flipV = GetU32(src + 128);
}

void ClipRecord::WriteTo(uint8_t* dst) const
{
    WriteAssetPart(dst, clipId, *this);
    PutF32(dst + 120, angle);
    PutU32(dst + 124, useAlpha);
    PutU32(dst + 128, playsFromStart);
    PutU32(dst + 132, flipH);
    PutU32(dst + 136, flipV);
}

void ClipRecord::ReadFrom(const uint8_t* src)
{
    ReadAssetPart(src, clipId, *this);
    angle = GetF32(src + 120);
    useAlpha = GetU32(src + 124);
    playsFromStart = GetU32(src + 128);
    flipH = GetU32(src + 132);
    flipV = GetU32(src + 136);
}

void VideoRecord::WriteTo(uint8_t* dst) const
{
    WriteAssetPart(dst, videoId, *this);
    // A clip and a video record are both 140 bytes but differ in order from offset 120 on: angle
    // is at 128 here and at 120 in a clip. The size cannot tell them apart, so the object header's
    // kind has to pick the reader.
    PutU32(dst + 120, plays);
    PutU32(dst + 124, loops);
    PutF32(dst + 128, angle);
    PutU32(dst + 132, flipH);
    PutU32(dst + 136, flipV);
}

void VideoRecord::ReadFrom(const uint8_t* src)
{
    ReadAssetPart(src, videoId, *this);
    plays = GetU32(src + 120);
    loops = GetU32(src + 124);
    angle = GetF32(src + 128);
    flipH = GetU32(src + 132);
    flipV = GetU32(src + 136);
}

} // namespace qe
