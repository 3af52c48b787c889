#pragma once
// Compiled level data: one buffer of fixed-layout little-endian records (file header, level header, scene records,
// object records with their kind records) that scenes and objects point into. The record types below are the
// in-memory form used to write the records and to read them back; each keeps the stored byte layout.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/misc/color.h"
#include "core/misc/fixed_string.h"

namespace qe
{
using LevelText = lk::String<char, 88>;
using PackageList = lk::String<char, 248>;

// 'Q', 'S', 'T' and the version byte.
constexpr uint32_t kLevelMagic = 0x02545351;
constexpr uint8_t kLevelVersion = 2;

constexpr uint32_t kFileHeaderSize = 8;
constexpr uint32_t kLevelHeaderOffset = 8;
constexpr uint32_t kLevelHeaderSize = 360;
constexpr uint32_t kSceneHeaderSize = 396;
constexpr uint32_t kObjectHeaderSize = 216;
constexpr uint32_t kPropertySize = 192;
constexpr uint32_t kGroupRecordSize = 8;
constexpr uint32_t kAreaRecordSize = 24;
constexpr uint32_t kPointSize = 8;
constexpr uint32_t kImageRecordSize = 132;
constexpr uint32_t kClipRecordSize = 140;
constexpr uint32_t kVideoRecordSize = 140;
constexpr uint32_t kTextFieldSize = static_cast<uint32_t>(LevelText::kByteSize);
constexpr uint32_t kPackageFieldSize = static_cast<uint32_t>(PackageList::kByteSize);

// Scene flags.
constexpr uint32_t kSceneStart = 1;
constexpr uint32_t kSceneMiniscene = 2;

enum ObjectKind : uint32_t
{
    kObjectOther = 0, // an element of another name; never stored by the compiler
    kObjectGroup = 1,
    kObjectArea = 2,
    kObjectImage = 3,
    kObjectClip = 4,
    kObjectVideo = 5,
};

// The kind named by an object element ("group", "area", "image", "clip", "video"), kObjectOther for another name.
ObjectKind ObjectKindFromName(std::string_view name);
// The element name of a kind; "" for another value.
const char* ObjectKindName(uint32_t kind);
// Size of a kind's own record without what follows it (children, points); 0 for another value.
uint32_t KindRecordSize(uint32_t kind);

// A guid text: each character a 6-bit digit ('/'..'9' 0-10, 'A'..'Z' 11-36, 'a'..'z' 37-62, '+' 63, any other 0),
// the first character the least significant; digits past the 64th bit are lost.
uint64_t ParseGuid(std::string_view text);

// Guids and other 64-bit fields: two little-endian words, the low one first.
void PutU64(uint8_t* p, uint64_t v);
uint64_t GetU64(const uint8_t* p);

// Stored length of a label of that many bytes: 0 for none, else the length with its two low bits cleared plus 4, so
// at least one zero always follows the text.
uint32_t PaddedLabelLength(size_t textLength);

// Text fields as the engine keeps them: an 88-character field carries its hash, a package list carries 0.
void WriteTextField(uint8_t* dst, const LevelText& text);
void WritePackageField(uint8_t* dst, const PackageList& text);

struct LevelHeader
{
    LevelText id;
    PackageList packages;
    uint32_t sceneCount = 0;
    // The level header and all scene records.
    uint32_t size = 0;

    void WriteTo(uint8_t* dst) const;
    void ReadFrom(const uint8_t* src);
};

struct SceneHeader
{
    LevelText id;
    PackageList packages;
    uint64_t guid = 0;
    uint32_t flags = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t workArea[4] = {0, 0, 0, 0};
    uint32_t objectCount = 0;
    // The header and all its object records.
    uint32_t size = 0;

    void WriteTo(uint8_t* dst) const;
    void ReadFrom(const uint8_t* src);
};

// The fixed 216 bytes of an object record; its properties and label follow.
struct ObjectHeader
{
    LevelText id;
    LevelText customType;
    uint32_t flags = 0;
    uint64_t guid = 0;
    uint32_t labelLength = 0;
    uint32_t kind = kObjectOther;
    uint32_t propertyCount = 0;

    void WriteTo(uint8_t* dst) const;
    void ReadFrom(const uint8_t* src);
};

struct GroupRecord
{
    // This record and all its children's records.
    uint32_t size = kGroupRecordSize;
    uint32_t childCount = 0;

    void WriteTo(uint8_t* dst) const;
    void ReadFrom(const uint8_t* src);
};

struct AreaRecord
{
    float x = 0, y = 0;
    float width = 0, height = 0;
    float angle = 0;
    uint32_t pointCount = 0;

    void WriteTo(uint8_t* dst) const;
    void ReadFrom(const uint8_t* src);
};

struct ImageRecord
{
    LevelText imageId;
    lk::misc::Color color{255, 255, 255, 255};
    float x = 0, y = 0;
    float width = 0, height = 0;
    float angle = 0;
    uint32_t flipH = 0;
    uint32_t flipV = 0;

    void WriteTo(uint8_t* dst) const;
    void ReadFrom(const uint8_t* src);
};

struct ClipRecord
{
    LevelText clipId;
    lk::misc::Color color{255, 255, 255, 255};
    float x = 0, y = 0;
    float width = 0, height = 0;
    float angle = 0;
    uint32_t useAlpha = 0;
    uint32_t playsFromStart = 0;
    uint32_t flipH = 0;
    uint32_t flipV = 0;

    void WriteTo(uint8_t* dst) const;
    void ReadFrom(const uint8_t* src);
};

struct VideoRecord
{
    LevelText videoId;
    lk::misc::Color color{255, 255, 255, 255};
    float x = 0, y = 0;
    float width = 0, height = 0;
    uint32_t plays = 0;
    uint32_t loops = 0;
    float angle = 0;
    uint32_t flipH = 0;
    uint32_t flipV = 0;

    void WriteTo(uint8_t* dst) const;
    void ReadFrom(const uint8_t* src);
};

} // namespace qe
